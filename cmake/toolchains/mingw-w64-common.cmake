# Shared part of the mingw-w64 toolchain files: set VEMO_MINGW_TRIPLET first.
set(CMAKE_SYSTEM_NAME Windows)
if(VEMO_MINGW_TRIPLET MATCHES "^x86_64")
  set(CMAKE_SYSTEM_PROCESSOR AMD64)
else()
  set(CMAKE_SYSTEM_PROCESSOR x86)
endif()

set(CMAKE_C_COMPILER ${VEMO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VEMO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VEMO_MINGW_TRIPLET}-windres)
set(CMAKE_ASM_COMPILER ${VEMO_MINGW_TRIPLET}-gcc-posix)

set(CMAKE_FIND_ROOT_PATH /usr/${VEMO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# zlib from libz-mingw-w64-dev, linked statically.
set(ZLIB_USE_STATIC_LIBS ON)

# The GCC, C++ and winpthreads runtimes go into every DLL and program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# 64-bit programs run here under wine64: the build-time generators and the
# tests. (This kernel runs no 32-bit code, so the i686 build has none.)
if(VEMO_MINGW_TRIPLET MATCHES "^x86_64")
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
endif()
