# SPDX-License-Identifier: MIT
# The last install step: with ADVERT_DEBIAN_PACKAGE set (the Debian package
# sets it through CPACK_CUSTOM_INSTALL_VARIABLES) the installed tree is laid
# out as Debian wants it: the programs in /usr/games, a game's place, and the
# manual pages and change log compressed with gzip -9n.
#   ADVERT_PROGRAMS                          the programs' names
#   ADVERT_BIN_DIR_NAME, ADVERT_COMPRESSED  folder and files below the prefix
if(NOT ADVERT_DEBIAN_PACKAGE)
  return()
endif()
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
file(MAKE_DIRECTORY "${root}/games")
foreach(program IN LISTS ADVERT_PROGRAMS)
  file(RENAME "${root}/${ADVERT_BIN_DIR_NAME}/${program}" "${root}/games/${program}")
  list(REMOVE_ITEM CMAKE_INSTALL_MANIFEST_FILES "${root}/${ADVERT_BIN_DIR_NAME}/${program}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${root}/games/${program}")
endforeach()
file(GLOB left "${root}/${ADVERT_BIN_DIR_NAME}/*")
if(NOT left)
  file(REMOVE_RECURSE "${root}/${ADVERT_BIN_DIR_NAME}")
endif()
find_program(ADVERT_GZIP gzip REQUIRED)
foreach(name IN LISTS ADVERT_COMPRESSED)
  if(EXISTS "${root}/${name}")
    execute_process(COMMAND "${ADVERT_GZIP}" -9nf "${root}/${name}" COMMAND_ERROR_IS_FATAL ANY)
    list(REMOVE_ITEM CMAKE_INSTALL_MANIFEST_FILES "${root}/${name}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${root}/${name}.gz")
  endif()
endforeach()
