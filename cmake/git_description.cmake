# SPDX-License-Identifier: MIT
# Writes OUTPUT, a header that defines ADVERT_GIT_DESCRIPTION as the
# description of the git checkout SOURCE_DIR (tag or commit, "-dirty" with
# changes not committed), or as "" when SOURCE_DIR is not the top of a
# checkout (a source tarball, say). Runs at every build; the header is
# rewritten only when its text changes, so that only what includes it is
# built again.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -P git_description.cmake
set(description "")
find_program(GIT git)
if(GIT)
  execute_process(
    COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --show-toplevel
    RESULT_VARIABLE rc OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(rc EQUAL 0)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
  endif()
  if(rc EQUAL 0 AND top STREQUAL source)
    execute_process(
      COMMAND "${GIT}" -C "${SOURCE_DIR}" describe --tags --always --dirty
      RESULT_VARIABLE rc OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(rc EQUAL 0)
      set(description "${found}")
    endif()
  endif()
endif()
set(text "// Written by cmake/git_description.cmake at build time.\n#define ADVERT_GIT_DESCRIPTION \"${description}\"\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
