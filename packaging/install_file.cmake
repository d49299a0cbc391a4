# SPDX-License-Identifier: MIT
# Installs one file whose text depends on where things are installed, at
# install time, so that the prefix is the one installed to (cmake --install
# --prefix, or /usr for the Debian package), not the one configured. Set
# before include():
#   ADVERT_SOURCE  the file, with @VARIABLES@ to replace (configure_file)
#   ADVERT_DIR     the folder below the prefix to install it to
#   ADVERT_NAME    its installed name
#   PROJECT_VERSION, ADVERT_DATA_DIR_NAME and ADVERT_BIN_DIR_NAME (folders
#   below the prefix)
#   ADVERT_ID, the name the desktop entry and the window go by
#   ADVERT_LOOP_FIRST_FRAME, ADVERT_LOOP_LAST_FRAME, ADVERT_LOOP_PERIOD and
#   ADVERT_LOOP_SECONDS, the loop's facts, and ADVERT_FRAME_RATE
#   ("60000/1001") and ADVERT_FRAMES_PER_SECOND ("59.94"), the display's
#   refresh rate: packaging/manual_facts.cpp's output
# It may name ADVERT_DATA_DIR (the data folder), ADVERT_PROGRAM (advert,
# installed, see debian_layout.cmake) and, with ADVERT_HACK_DIR_NAME set,
# ADVERT_HACK_DIR (where XScreenSaver finds it).
set(ADVERT_DATA_DIR "${CMAKE_INSTALL_PREFIX}/${ADVERT_DATA_DIR_NAME}")
if(ADVERT_DEBIAN_PACKAGE)
  set(ADVERT_PROGRAM "${CMAKE_INSTALL_PREFIX}/games/advert")
else()
  set(ADVERT_PROGRAM "${CMAKE_INSTALL_PREFIX}/${ADVERT_BIN_DIR_NAME}/advert")
endif()
if(ADVERT_HACK_DIR_NAME)
  set(ADVERT_HACK_DIR "${CMAKE_INSTALL_PREFIX}/${ADVERT_HACK_DIR_NAME}")
endif()
set(file "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${ADVERT_DIR}/${ADVERT_NAME}")
message(STATUS "Installing: ${file}")
configure_file("${ADVERT_SOURCE}" "${file}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${file}")
