# The code both 32-bit x86 trees are compiled for: the 32-bit Windows program
# (mingw-w64-i686.cmake) and the plain computation built for i386 Linux
# (linux-i686.cmake). Named here once, so the i386 tests run the same kind of
# code as the program (x87 floating point, no SSE). These are the i686
# mingw-w64 compiler's own defaults, spelt out: the Windows build's bytes do
# not change for being named (-mtune is given too, as an -march alone would
# also set the tuning).
set(TUVALEN_I686_CODE_FLAGS "-march=pentiumpro -mtune=generic -mfpmath=387")
