# SPDX-License-Identifier: MIT
# ADVERT.COM keeps the video segment as a data word of its own, and its
# start-up loads the segment register for video memory from that word.
# Arguments: MAP (the linker's map), OBJDUMP, ELF.

file(READ "${MAP}" map)
string(REGEX MATCH "\n\\.data +0x[0-9a-f]+ +0x[0-9a-f]+\n([ ][^\n]*\n)*[ ]+0x0*([0-9a-f]+) +advert::video_segment\n" found "${map}")
if(NOT found)
  message(FATAL_ERROR "advert::video_segment is not a data word in ${MAP}")
endif()
set(address "${CMAKE_MATCH_2}")

execute_process(COMMAND "${OBJDUMP}" -d -m i8086 "${ELF}" OUTPUT_VARIABLE code RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot disassemble ${ELF}")
endif()
if(NOT code MATCHES "\tmov +0x0*${address},%fs\n")
  message(FATAL_ERROR "no load of the video segment register from advert::video_segment at ${address}h")
endif()
message(STATUS "advert::video_segment is the data word at ${address}h that the start-up loads")
