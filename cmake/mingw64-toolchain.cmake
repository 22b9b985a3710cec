# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers (the POSIX thread
# model, so std::thread and std::mutex work). Programs link statically: nothing of the
# compiler's runtime has to be shipped beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOVAMO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOVAMO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOVAMO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TOVAMO_MINGW_TRIPLE}-windres)

# Look for libraries and headers in the MinGW sysroot only: the host's /usr/include must
# never leak into a Windows build. Header-only packages are added by their own folder.
set(CMAKE_FIND_ROOT_PATH /usr/${TOVAMO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
