# Cross-compiling for 64-bit Windows with Debian's MinGW-w64, the posix
# thread model (the win32 one has no std::mutex or std::thread). Used for
# the libraries of the cross prefix and for the game.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VANTAR_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VANTAR_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VANTAR_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VANTAR_MINGW}-windres)
# The prefix of our own libraries, when given, comes before the compiler's.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VANTAR_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The compiler's own run-time goes into each program and DLL, so that none
# of them needs libgcc_s_seh-1.dll beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static-libgcc)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static-libgcc)
