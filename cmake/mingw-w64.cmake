# Cross-build for 64-bit Windows with MinGW-w64 (Debian: g++-mingw-w64-x86-64).
#
# Programs are linked statically, so that each .exe needs no DLL beyond those Windows
# itself has. The posix thread model of the compiler is taken: GoogleTest needs the
# standard library's threads and locks. Test programs run under Wine, each with a deadline
# and quiet, in a prefix of the build's own (build/<preset>/wine).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ACCREDATE_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ACCREDATE_MINGW}-gcc-posix)  # GoogleTest's project enables C
set(CMAKE_CXX_COMPILER ${ACCREDATE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ACCREDATE_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ACCREDATE_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Debian's wine64 keeps its loader out of PATH; the wine package adds /usr/bin/wine.
# A new prefix is made without the .NET and HTML engines, which nothing here needs.
find_program(ACCREDATE_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(ACCREDATE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env WINEDEBUG=-all WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDLLOVERRIDES=mscoree,mshtml=
      timeout 120 ${ACCREDATE_WINE})
else()
  # The tests cannot run on this machine: only the programs are built.
  set(ACCREDATE_TESTS OFF CACHE BOOL "Build the unit and end-to-end tests")
endif()
