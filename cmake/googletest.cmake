# GoogleTest is built from the distribution's sources when they are there, so that it is
# compiled by the same compiler and with the same sanitizers as the tests.
if(EXISTS /usr/src/googletest/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # g++ 12 at -O2 and above reports false overlaps inside std::string's own appends, in
  # googletest's sources as in the project's (accredate_warnings).
  foreach(target IN ITEMS gtest gtest_main)
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()
