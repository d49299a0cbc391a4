# SPDX-License-Identifier: MIT
# The compiler warnings that every build of the project's code asks for: the
# hosted and web targets, the build machine's tools and ADVERT.COM.
# -Wshadow: a name that hides another; -Wconversion: an implicit conversion
# that may change a value.
set(advert_warning_flags -Wall -Wextra -Wshadow -Wconversion)
# Clang's -Wconversion also takes in -Wsign-conversion, which GCC's leaves out
# in C++: the same warnings from both (an int index into an array is right).
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  list(APPEND advert_warning_flags -Wno-sign-conversion)
endif()
