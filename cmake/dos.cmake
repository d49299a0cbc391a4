# SPDX-License-Identifier: MIT
# ADVERT.COM, a build of its own (cmake/dos, tool chain cmake/dos/toolchain.cmake)
# that configure sets up in the build folder's dos/ and the target advert_com
# builds. It needs a g++ that generates 16-bit code (-m16) with the 32-bit
# multilib headers and GNU ld; asked for (ADVERT_BUILD_DOS, on by default)
# where they are missing, configure fails and says why.
#
# For the rest of the build: advert_dos_ok, and the paths advert_com (the
# program), advert_com_elf (its linked image, with symbols), advert_com_map
# (the linker's map) and advert_com_symbols (every symbol by address, with its
# size: where each item lies in the file, at its address less 100h). All four
# are outputs of the target advert_com: a target that reads one depends on it
# (add_dependencies, or the path in a custom command's DEPENDS).
include(ExternalProject)

option(ADVERT_BUILD_DOS "Build ADVERT.COM (needs a g++ that generates 16-bit code: Debian's g++-multilib)" ON)

set(advert_dos_dir "${PROJECT_BINARY_DIR}/dos")
set(advert_com "${PROJECT_BINARY_DIR}/ADVERT.COM")
set(advert_com_elf "${advert_dos_dir}/advert_com.elf")
set(advert_com_map "${advert_dos_dir}/advert_com.map")
set(advert_com_symbols "${advert_dos_dir}/advert_com.symbols")

# The compiler of ADVERT.COM: the build's own, or in a cross build (the web
# page's, which embeds the program in maker.html, and the Windows programs',
# which ship it beside them) the build machine's.
if(NOT DEFINED advert_dos_cxx)
  set(advert_dos_cxx "${CMAKE_CXX_COMPILER}")
endif()

set(advert_dos_ok FALSE)
if(NOT ADVERT_BUILD_DOS)
  message(STATUS "ADVERT.COM is not built: ADVERT_BUILD_DOS is OFF")
  return()
endif()

# Set up here rather than when first built, so that a missing tool chain
# stops configure and the compile database is there at once. Its own build
# files rerun its configure when its sources change.
execute_process(
  COMMAND ${CMAKE_COMMAND} -S "${PROJECT_SOURCE_DIR}/cmake/dos" -B "${advert_dos_dir}" -G "${CMAKE_GENERATOR}"
          -DCMAKE_MAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}
          -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/dos/toolchain.cmake
          -DCMAKE_CXX_COMPILER=${advert_dos_cxx}
          "-DADVERT_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
          "-DADVERT_CORE_SOURCES=${advert_core_sources}"
          "-DADVERT_COM=${advert_com}" "-DADVERT_COM_ELF=${advert_com_elf}" "-DADVERT_COM_MAP=${advert_com_map}"
          "-DADVERT_COM_SYMBOLS=${advert_com_symbols}"
          -DADVERT_COM_SIZE_LIMIT=${ADVERT_DOS_SIZE_LIMIT}
  RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT rc EQUAL 0)
  # The first error's text, its lines joined.
  string(REGEX MATCH "CMake Error[^\n]*\n(( [^\n]*\n)+)" found "${output}")
  if(found)
    string(REGEX REPLACE "[ \n]+" " " reason "${CMAKE_MATCH_1}")
    string(STRIP "${reason}" reason)
  else()
    set(reason "see ${advert_dos_dir}/CMakeFiles/CMakeOutput.log")
  endif()
  message(FATAL_ERROR "ADVERT.COM cannot be built: ${reason}\n"
                      "Install g++-multilib, or configure with -DADVERT_BUILD_DOS=OFF to build without it.")
endif()
message(STATUS "ADVERT.COM is built: ${advert_dos_cxx} generates 16-bit code")
set(advert_dos_ok TRUE)

ExternalProject_Add(advert_com
  SOURCE_DIR "${PROJECT_SOURCE_DIR}/cmake/dos"
  BINARY_DIR "${advert_dos_dir}"
  CONFIGURE_COMMAND ""
  BUILD_COMMAND ${CMAKE_COMMAND} --build "${advert_dos_dir}"
  INSTALL_COMMAND ""
  # Its own build decides what is out of date.
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS "${advert_com}" "${advert_com_elf}" "${advert_com_map}" "${advert_com_symbols}")
