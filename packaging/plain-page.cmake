# cmake -DSOURCE=<Markdown page> -DOUTPUT=<file> -P plain-page.cmake
# Writes the page as a reader gets it installed: with its passages for Linux and without
# those for the zip (zip-passages.cmake), and without the lines that hold an HTML comment
# alone (the marks that the docs test reads), so that it reads as plain text.
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/zip-passages.cmake)
file(READ "${SOURCE}" text)
accredate_zip_passages(text OFF)
string(REGEX REPLACE "(^|\n)<!--[^\n]*-->\n" "\\1" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
