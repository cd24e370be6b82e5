# The plain computation and its tests built for 32-bit x86 Linux (the
# build/native-i386 tree): the host's g++ with -m32 (Debian's g++-multilib),
# the same code flags as the 32-bit Windows program, UBSan. The tests meet
# 32-bit sizes as the program does: a 32-bit size_t, 32-bit pointers and
# addresses. Linux i386 is not Win32 all the same: 8-byte members are 4-byte
# aligned there, and wchar_t is 4 bytes.
#
# CMake runs tests through CMAKE_CROSSCOMPILING_EMULATOR only when it
# cross-compiles, which naming the system here makes it do. On a host that
# executes 32-bit x86 programs the tests run directly; on one that does not
# (tools/runs-32bit.sh), under qemu-i386 (Debian's qemu-user, called
# directly, no kernel registration).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)

include(${CMAKE_CURRENT_LIST_DIR}/i686-code.cmake)
set(CMAKE_C_FLAGS_INIT "-m32 ${TUVALEN_I686_CODE_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "-m32 ${TUVALEN_I686_CODE_FLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")

# The host's libraries are 64-bit: GoogleTest is built from its sources in the
# tree, and nothing is looked up among the host's packages.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(TUVALEN_GTEST_FROM_SOURCE ON)
# AddressSanitizer does not finish under the emulator; UBSan does, and a
# finding aborts the test program after it is printed.
set(TUVALEN_SANITIZERS undefined)

execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../tools/runs-32bit.sh
                RESULT_VARIABLE tuvalen_runs_32bit OUTPUT_QUIET ERROR_QUIET)
if(NOT tuvalen_runs_32bit EQUAL 0)
  find_program(TUVALEN_QEMU_I386 qemu-i386 REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TUVALEN_QEMU_I386})
endif()
