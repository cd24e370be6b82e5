# Cross-compiles for 32-bit Windows (x86) with Debian's mingw-w64 toolchain.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TOOLCHAIN_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/i686-code.cmake)
set(CMAKE_C_FLAGS_INIT "${TUVALEN_I686_CODE_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${TUVALEN_I686_CODE_FLAGS}")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
