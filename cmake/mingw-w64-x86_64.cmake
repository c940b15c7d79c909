# Cross-compiles a static 64-bit Windows quib.exe with mingw-w64 (the POSIX
# threads variant: std::thread and GoogleTest need it). Tests run under Wine
# through cmake/wine-run.sh, which keeps the Wine prefix inside the build tree.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C99 printf family (%lld, %Lf, %zu as on Linux) and the POSIX reentrant
# time functions (gmtime_r) of the runtime headers. The compiler would check
# format(printf) attributes against the older Microsoft printf instead; the
# Linux builds check the same format strings against the family used here.
set(CMAKE_CXX_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1 -D_POSIX_THREAD_SAFE_FUNCTIONS=200112L -Wno-format")

# Without -static the program needs the compiler's runtime DLLs next to it and
# exits at once (code 53, no message) where they are missing.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh")
