# SPDX-License-Identifier: MIT
# Installs ADVERT_HACK_DIR_NAME/advert, a relative link to the installed
# advert (in ADVERT_BIN_DIR_NAME, or games in the Debian package, see
# debian_layout.cmake), for XScreenSaver's daemon, which runs its programs
# from that folder.
if(ADVERT_DEBIAN_PACKAGE)
  set(program_dir games)
else()
  set(program_dir "${ADVERT_BIN_DIR_NAME}")
endif()
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
file(RELATIVE_PATH target "${root}/${ADVERT_HACK_DIR_NAME}" "${root}/${program_dir}/advert")
set(link "${root}/${ADVERT_HACK_DIR_NAME}/advert")
message(STATUS "Installing: ${link} -> ${target}")
file(MAKE_DIRECTORY "${root}/${ADVERT_HACK_DIR_NAME}")
file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${link}")
