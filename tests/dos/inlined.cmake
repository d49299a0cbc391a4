# SPDX-License-Identifier: MIT
# Every platform call and every band routine of ADVERT.COM is inlined into
# the frame loop: no routine of either is left in the program, so a frame
# makes no call. Arguments: NM, ELF.

execute_process(COMMAND "${NM}" -C "${ELF}" OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot list the symbols of ${ELF}")
endif()
string(REGEX MATCHALL "[^\n]* [Tt] (platform::|advert::draw_)[^\n]*" out_of_line "${symbols}")
if(out_of_line)
  list(JOIN out_of_line "\n  " listed)
  message(FATAL_ERROR "routines that were not inlined:\n  ${listed}")
endif()
message(STATUS "all platform calls and band passes are inlined")
