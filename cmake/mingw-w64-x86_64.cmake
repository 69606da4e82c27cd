# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the -posix thread flavour, which has std::mutex
# and std::thread). Use: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake, or scripts/build-windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PONDWICK_MINGW_TRIPLET x86_64-w64-mingw32)
# Called by their full names: with both thread flavours installed, the unsuffixed names may point at either.
set(CMAKE_C_COMPILER ${PONDWICK_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PONDWICK_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${PONDWICK_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PONDWICK_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages cross-built into the build tree (GoogleTest) are found through their own *_DIR settings.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Test programs run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# One self-contained executable: the C and C++ run times and winpthreads are linked in, so a program imports
# only the system's own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# The platform's wide-character calls are the only ones the program uses.
add_compile_definitions(UNICODE _UNICODE)
