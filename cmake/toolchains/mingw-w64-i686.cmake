# Cross-building the suite for 32-bit Windows with Debian's mingw-w64 (posix
# thread model). This builds and links; nothing 32-bit runs on this machine.
set(VEMO_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
