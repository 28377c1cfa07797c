# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix threads, so that std::thread
# and Qt's threads share one model). Used to build Qt itself and, chained from the cross-built
# Qt's qt.toolchain.cmake, the workbench.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(VIREO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VIREO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VIREO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VIREO_MINGW_TRIPLET}-windres)

# Headers and libraries come from the mingw sysroot (and the prefixes added to this list, such
# as the cross-built Qt's); programs run during the build are the host's.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VIREO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
