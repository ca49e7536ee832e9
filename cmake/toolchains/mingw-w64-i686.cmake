# Cross-building the suite for 32-bit Windows with Debian's mingw-w64 (posix
# thread model). This builds and links; nothing 32-bit runs on this machine.
set(VEMO_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

# The DSP code is written for SSE2 vectors (every 32-bit host CPU has them)
# and its floating point is SSE, as on x86_64, not x87. Hosts built with other
# compilers call us with a stack aligned to 4 bytes only: functions that keep
# SSE values on the stack realign it themselves.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
