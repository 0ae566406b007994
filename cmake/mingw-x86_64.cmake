# Cross build for 64-bit Windows with Debian's mingw-w64: a test build, whose
# programs run under Wine's 64-bit loader; the release is the 32-bit one.
set(MINGW_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
