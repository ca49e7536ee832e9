# Cross-building the suite for 64-bit Windows with Debian's mingw-w64 (posix
# thread model). The runtime is linked statically, so the DLLs and programs
# import only system libraries. Build-time generators and test discovery run
# through wine (CMAKE_CROSSCOMPILING_EMULATOR).
set(VEMO_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
