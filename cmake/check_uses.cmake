# Holds a library of the utility to the layers and rooms that it uses (accredate_check_uses,
# CMakeLists.txt); the build runs it before it compiles the library, whenever a source of
# it changes:
#
#   cmake -DTARGET=<library> -DOWN=<its room> -DUSES=<room|room...>
#         -DSOURCES=<path|path...> -DSTAMP=<file> -P cmake/check_uses.cmake
#
# Fails when a source includes a header of a layer or room (its folder, or under run/ its
# room) that is neither the library's own nor one it uses, naming the file and the line,
# and when the library uses one that none of its sources includes. Touches STAMP when
# everything holds.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" uses "${USES}")
string(REPLACE "|" ";" sources "${SOURCES}")
set(included "")
set(findings "")
foreach(source IN LISTS sources)
  file(STRINGS ${source} lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^#include \"(run/)?([a-z_]+)/")
      continue()
    endif()
    set(room ${CMAKE_MATCH_2})
    list(APPEND included ${room})
    if(NOT room STREQUAL OWN AND NOT room IN_LIST uses)
      string(APPEND findings
             "${source}:${number}: error: ${TARGET} does not use ${room}: ${line}\n")
    endif()
  endforeach()
endforeach()
foreach(room IN LISTS uses)
  if(NOT room IN_LIST included)
    string(APPEND findings "error: ${TARGET} uses ${room}, which none of its sources includes\n")
  endif()
endforeach()
if(findings)
  message(NOTICE "${findings}")
  message(FATAL_ERROR "${TARGET}: its includes do not match the layers and rooms that it "
                      "uses (USES, in its CMakeLists.txt)")
endif()
file(TOUCH ${STAMP})
