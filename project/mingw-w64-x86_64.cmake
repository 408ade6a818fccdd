# Cross-builds the 64-bit Windows module on Debian with MinGW-w64:
#   cmake -S . -B build-win -G Ninja --toolchain project/mingw-w64-x86_64.cmake
# The posix thread model is needed: the win32 one has no std::mutex or std::thread.
set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR x86_64)

set (mingw_triplet x86_64-w64-mingw32)
set (CMAKE_C_COMPILER   ${mingw_triplet}-gcc-posix)
set (CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set (CMAKE_RC_COMPILER  ${mingw_triplet}-windres)

set (CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# JUCE's CMake package lives on the build machine and serves both builds; its prebuilt Linux
# juceaide runs here as the host tool.
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set (JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "JUCE's CMake package")

# Everything, the C and C++ runtimes and winpthreads included, is linked in, so the module and
# the test programs import system DLLs only.
set (CMAKE_EXE_LINKER_FLAGS_INIT    "-static")
set (CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set (CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
# A plug-in module ships without its symbol table, which only doubles its size.
set (CMAKE_MODULE_LINKER_FLAGS_RELEASE_INIT "-s")

# Test programs run under Wine (64-bit), in the prefix that the tests' environment names.
set (CMAKE_CROSSCOMPILING_EMULATOR wine)
