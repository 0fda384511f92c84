# Cross-compiling for 64-bit Windows with Debian's MinGW-w64, in its POSIX
# threads flavour (std::thread and std::mutex need it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(OKANDU_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${OKANDU_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OKANDU_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${OKANDU_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${OKANDU_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${OKANDU_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")
set(CMAKE_STRIP ${OKANDU_MINGW_TRIPLET}-strip CACHE FILEPATH "")
set(CMAKE_OBJCOPY ${OKANDU_MINGW_TRIPLET}-objcopy CACHE FILEPATH "")

# Headers and libraries only from the cross sysroot and the roots a build
# adds (the cross-built libraries); programs from the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${OKANDU_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and the programs the build runs go through Wine.
find_program(OKANDU_WINE NAMES wine wine64)
if(OKANDU_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${OKANDU_WINE})
endif()
