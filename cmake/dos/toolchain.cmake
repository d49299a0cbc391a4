# SPDX-License-Identifier: MIT
# The tool chain of ADVERT.COM: the build machine's g++ generating real-mode
# code for an 80386 (-m16: 32-bit instructions behind operand and address
# size prefixes) with no operating system's libraries, start files or
# position-independent code. It needs the 32-bit multilib headers
# (g++-multilib) for <cstdint>.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)

if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER g++)
endif()
# The same driver assembles the entry, through the C preprocessor.
if(NOT CMAKE_ASM_COMPILER)
  set(CMAKE_ASM_COMPILER "${CMAKE_CXX_COMPILER}")
endif()

set(CMAKE_CXX_FLAGS_INIT "-m16 -march=i386 -ffreestanding -fno-pic -fno-pie")
set(CMAKE_ASM_FLAGS_INIT "-m16 -march=i386")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nostdlib -static")
# Nothing links against a C library: the compiler checks compile only.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
