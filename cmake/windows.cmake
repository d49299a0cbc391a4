# SPDX-License-Identifier: MIT
# The tool chain of the Windows programs: Debian's mingw-w64 cross compiler
# for x86-64 Windows with POSIX threads (g++-mingw-w64-x86-64-posix), whose
# C++ runtime (std::thread, std::mutex) needs them. The programs are linked
# statically, so that they need no DLL beyond Windows' own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(advert_mingw x86_64-w64-mingw32)
set(CMAKE_CXX_COMPILER ${advert_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${advert_mingw}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${advert_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Windows 10 and later; the Unicode forms of the system's calls.
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0A00 -DWINVER=0x0A00 -DUNICODE -D_UNICODE")
# The stack protector's run-time (libssp) comes with it, linked in too.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -fstack-protector-strong")
# Release programs without their symbols, which are half their size.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
# Only the system's libraries that the programs call.
set(CMAKE_CXX_STANDARD_LIBRARIES "-lkernel32 -luser32 -lgdi32 -ladvapi32 -lcomdlg32")
