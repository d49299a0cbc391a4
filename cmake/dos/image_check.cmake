# SPDX-License-Identifier: MIT
# Checks the written ADVERT.COM: it must hold the whole image (the data that
# starts at zero included) and stay within the size limit. A rejected file is
# removed so that the next build tries again.
# Arguments: COM, ELF, NM, LIMIT.

execute_process(COMMAND "${NM}" "${ELF}" OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT symbols MATCHES "([0-9a-fA-F]+) [A-Za-z] com_end\n")
  file(REMOVE "${COM}")
  message(FATAL_ERROR "com_end not found in ${ELF}")
endif()
math(EXPR image_size "0x${CMAKE_MATCH_1} - 0x100")
file(SIZE "${COM}" size)

if(NOT size EQUAL image_size)
  file(REMOVE "${COM}")
  message(FATAL_ERROR "ADVERT.COM has ${size} bytes but its image ends ${image_size} bytes after 100h")
endif()
if(size GREATER LIMIT)
  file(REMOVE "${COM}")
  message(FATAL_ERROR "ADVERT.COM has ${size} bytes, more than the limit of ${LIMIT}")
endif()
message(STATUS "ADVERT.COM: ${size} bytes (limit ${LIMIT})")
