# SPDX-License-Identifier: MIT
# Writes the symbols of ADVERT.COM's linked image, local ones included, by
# address, with their sizes and names demangled: where each item of the
# program lies in the file (its address less 100h). Arguments: NM, ELF, OUT.

execute_process(COMMAND "${NM}" -C -n -S --defined-only "${ELF}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "cannot list the symbols of ${ELF}")
endif()
