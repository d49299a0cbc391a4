# ADVERT.COM: the core sources compiled once more, unchanged, with the DOS
# platform and its band passes into a 16-bit .COM program for a 386 with VGA.
# It needs a g++ that generates 16-bit code (-m16) with the 32-bit multilib
# headers and GNU ld;
# without them configure says why and builds the hosted targets alone.
#
# The objects are built by custom commands, not by a CMake target, so that
# no host flags (sanitizers, debug info, the host's LTO settings) reach them.

option(ADVERT_BUILD_DOS "Build ADVERT.COM when the compiler can generate 16-bit code" ON)

# The largest ADVERT.COM the build accepts, in bytes.
set(ADVERT_DOS_SIZE_LIMIT 7168)

# The band passes written for the 386 take the place of the core's.
set(advert_dos_sources ${advert_core_sources} platform/dos/platform_dos.cpp bands/passes_386.cpp)
list(REMOVE_ITEM advert_dos_sources bands/passes.cpp)

set(advert_dos_cxx_flags
  -std=c++20 -m16 -march=i386 -ffreestanding -Os -fomit-frame-pointer
  -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables
  -fno-stack-protector -fno-pic -fno-pie -fno-threadsafe-statics
  # Video memory starts at offset 0 of its segment: address 0 is a valid store.
  -fno-delete-null-pointer-checks
  # Nothing in real mode needs a 16-byte aligned stack or 32-byte aligned arrays.
  -mpreferred-stack-boundary=2 -malign-data=abi
  -fno-ident
  # The platform calls live in their own file; link-time optimisation inlines
  # them into the band passes.
  -flto
  -Wall -Wextra)
set(advert_dos_asm_flags -m16 -march=i386 -Wa,--noexecstack)
set(advert_dos_link_flags
  -nostdlib -static
  -Wl,-T,${PROJECT_SOURCE_DIR}/platform/dos/com.ld
  -Wl,--gc-sections -Wl,--build-id=none -Wl,--no-warn-rwx-segments
  # Every section must have its place in the image.
  -Wl,--orphan-handling=error)

set(advert_dos_dir "${PROJECT_BINARY_DIR}/dos")
set(advert_com "${PROJECT_BINARY_DIR}/ADVERT.COM")
set(advert_com_elf "${advert_dos_dir}/advert_com.elf")

# Tries the whole tool chain on a small program: 16-bit compile with
# <cstdint>, link-time optimised link with the linker script, flat binary.
function(advert_probe_dos_toolchain result reason)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(${reason} "the compiler is ${CMAKE_CXX_COMPILER_ID}, not GCC" PARENT_SCOPE)
    return()
  endif()
  if(NOT CMAKE_OBJCOPY OR NOT CMAKE_NM)
    set(${reason} "objcopy or nm was not found" PARENT_SCOPE)
    return()
  endif()
  set(dir "${advert_dos_dir}/probe")
  file(MAKE_DIRECTORY "${dir}")
  file(WRITE "${dir}/probe.cpp"
    "#include <cstdint>\n"
    "std::uint16_t code = 0x4C00;\n"
    "[[noreturn]] void start() asm(\"advert_start\");\n"
    "void start() {\n"
    "  asm volatile(\"int $0x21\" : : \"a\"(code));\n"
    "  __builtin_unreachable();\n"
    "}\n")
  file(WRITE "${dir}/entry.S" ".code16\n.section .entry, \"ax\"\n.globl com_entry\ncom_entry:\njmp advert_start\n")
  execute_process(
    COMMAND ${CMAKE_CXX_COMPILER} ${advert_dos_cxx_flags} -c probe.cpp -o probe.o
    WORKING_DIRECTORY "${dir}" RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(rc EQUAL 0)
    execute_process(
      COMMAND ${CMAKE_CXX_COMPILER} ${advert_dos_asm_flags} -c entry.S -o entry.o
      WORKING_DIRECTORY "${dir}" RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  endif()
  if(rc EQUAL 0)
    execute_process(
      COMMAND ${CMAKE_CXX_COMPILER} ${advert_dos_cxx_flags} ${advert_dos_link_flags}
              -o probe.elf entry.o probe.o
      WORKING_DIRECTORY "${dir}" RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  endif()
  if(rc EQUAL 0)
    execute_process(
      COMMAND ${CMAKE_OBJCOPY} -O binary probe.elf probe.com
      WORKING_DIRECTORY "${dir}" RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  endif()
  if(NOT rc EQUAL 0)
    # The first error line says most; missing headers mean no multilib.
    string(REGEX MATCH "[^\n]*error[^\n]*" line "${err}")
    if(NOT line)
      string(REGEX REPLACE "\n.*" "" line "${err}")
    endif()
    if(line MATCHES "No such file")
      string(APPEND line " (install g++-multilib)")
    endif()
    set(${reason} "a 16-bit test program does not build: ${line}" PARENT_SCOPE)
    return()
  endif()
  set(${result} TRUE PARENT_SCOPE)
endfunction()

set(advert_dos_ok FALSE)
if(ADVERT_BUILD_DOS)
  advert_probe_dos_toolchain(advert_dos_ok advert_dos_reason)
  if(advert_dos_ok)
    message(STATUS "ADVERT.COM is built: ${CMAKE_CXX_COMPILER} generates 16-bit code")
  else()
    message(STATUS "ADVERT.COM is not built: ${advert_dos_reason}")
  endif()
else()
  message(STATUS "ADVERT.COM is not built: ADVERT_BUILD_DOS is OFF")
endif()

if(advert_dos_ok)
  set(objects)
  foreach(source IN LISTS advert_dos_sources)
    set(object "${advert_dos_dir}/${source}.o")
    get_filename_component(object_dir "${object}" DIRECTORY)
    file(MAKE_DIRECTORY "${object_dir}")
    add_custom_command(
      OUTPUT "${object}"
      COMMAND ${CMAKE_CXX_COMPILER} ${advert_dos_cxx_flags} -I${PROJECT_SOURCE_DIR}
              -MD -MF "${object}.d" -c "${PROJECT_SOURCE_DIR}/${source}" -o "${object}"
      DEPENDS "${PROJECT_SOURCE_DIR}/${source}"
      DEPFILE "${object}.d"
      COMMENT "Compiling ${source} for DOS"
      VERBATIM)
    list(APPEND objects "${object}")
  endforeach()

  set(entry_object "${advert_dos_dir}/platform/dos/entry.S.o")
  add_custom_command(
    OUTPUT "${entry_object}"
    COMMAND ${CMAKE_CXX_COMPILER} ${advert_dos_asm_flags} -c "${PROJECT_SOURCE_DIR}/platform/dos/entry.S"
            -o "${entry_object}"
    DEPENDS "${PROJECT_SOURCE_DIR}/platform/dos/entry.S"
    COMMENT "Assembling the DOS entry"
    VERBATIM)

  # The entry object comes first: its section opens the image at 100h.
  add_custom_command(
    OUTPUT "${advert_com_elf}"
    COMMAND ${CMAKE_CXX_COMPILER} ${advert_dos_cxx_flags} ${advert_dos_link_flags}
            -Wl,-Map,${advert_dos_dir}/advert_com.map -o "${advert_com_elf}" "${entry_object}" ${objects}
    DEPENDS "${entry_object}" ${objects} "${PROJECT_SOURCE_DIR}/platform/dos/com.ld"
    COMMENT "Linking ADVERT.COM"
    VERBATIM)

  # Zero-initialised data is stored in the file: DOS does not clear memory.
  add_custom_command(
    OUTPUT "${advert_com}"
    COMMAND ${CMAKE_OBJCOPY} -O binary --set-section-flags .data=alloc,load,contents
            "${advert_com_elf}" "${advert_com}"
    COMMAND ${CMAKE_COMMAND} -DCOM=${advert_com} -DELF=${advert_com_elf} -DNM=${CMAKE_NM}
            -DLIMIT=${ADVERT_DOS_SIZE_LIMIT} -P "${PROJECT_SOURCE_DIR}/cmake/dos_image_check.cmake"
    DEPENDS "${advert_com_elf}" "${PROJECT_SOURCE_DIR}/cmake/dos_image_check.cmake"
    COMMENT "Writing ADVERT.COM"
    VERBATIM)

  add_custom_target(advert_com ALL DEPENDS "${advert_com}")
endif()
