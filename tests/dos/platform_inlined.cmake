# Every platform call of ADVERT.COM is inlined into its caller: no routine of
# the platform is left in the program. Arguments: NM, ELF.

execute_process(COMMAND "${NM}" -C "${ELF}" OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot list the symbols of ${ELF}")
endif()
string(REGEX MATCHALL "[^\n]*platform::[^\n]*" out_of_line "${symbols}")
if(out_of_line)
  list(JOIN out_of_line "\n  " listed)
  message(FATAL_ERROR "platform calls that were not inlined:\n  ${listed}")
endif()
message(STATUS "all platform calls are inlined")
