# Cross build for 64-bit Windows with Debian's mingw-w64 (the POSIX thread
# model, which std::thread needs):
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64.cmake
# Tests run under Wine when it is installed (CMake's cross-compiling emulator).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TE_MINGW_TRIPLE}-windres)

# Headers and libraries of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime, libgcc and winpthreads linked in: the executables need no
# DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")  # no symbol tables in what is handed out

find_program(TE_WINE wine)
if(TE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TE_WINE})
endif()
