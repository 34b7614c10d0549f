# cmake -DSOURCE=<Markdown page> -DOUTPUT=<file> -P zip-page.cmake
# Writes a reference page as the Windows zip holds it: with its passages for the zip
# (zip-passages.cmake), without the lines that hold an HTML comment alone (the marks that
# the docs test reads), and with CR LF line ends.
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/zip-passages.cmake)
file(READ "${SOURCE}" text)
string(REPLACE "\r\n" "\n" text "${text}")
accredate_zip_passages(text ON)
string(REGEX REPLACE "(^|\n)<!--[^\n]*-->\n" "\\1" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
