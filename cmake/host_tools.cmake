# SPDX-License-Identifier: MIT
# Tools that a cross build runs on the build machine, built there by the
# build machine's own compiler: the console font generator, the message's
# plain-text extractor, the manual pages' facts and the tool that embeds
# ADVERT.COM. Sets ADVERT_HOST_FONT_GEN, ADVERT_HOST_MESSAGE_TEXT,
# ADVERT_HOST_MANUAL_FACTS and ADVERT_HOST_DOS_IMAGE_GEN and the target
# host_tools that builds them; included wherever they are used.
include(ExternalProject)

set(ADVERT_HOST_CXX "c++" CACHE STRING "C++ compiler of the build machine, for the tools a cross build runs")

set(_host_tools_dir "${CMAKE_BINARY_DIR}/host_tools")
set(ADVERT_HOST_FONT_GEN "${_host_tools_dir}/font_gen")
set(ADVERT_HOST_MESSAGE_TEXT "${_host_tools_dir}/message_text")
set(ADVERT_HOST_MANUAL_FACTS "${_host_tools_dir}/manual_facts")
set(ADVERT_HOST_DOS_IMAGE_GEN "${_host_tools_dir}/dos_image_gen")

if(TARGET host_tools)
  return()
endif()
ExternalProject_Add(host_tools
  SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/host_tools"
  BINARY_DIR "${_host_tools_dir}"
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=${ADVERT_HOST_CXX} -DCMAKE_BUILD_TYPE=Release
             -DADVERT_SOURCE_DIR=${CMAKE_CURRENT_LIST_DIR}/..
  INSTALL_COMMAND ""
  # Its own build decides whether the tools are out of date.
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS "${ADVERT_HOST_FONT_GEN}" "${ADVERT_HOST_MESSAGE_TEXT}" "${ADVERT_HOST_MANUAL_FACTS}"
                   "${ADVERT_HOST_DOS_IMAGE_GEN}")
