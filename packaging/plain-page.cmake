# cmake -DSOURCE=<Markdown page> -DOUTPUT=<file> -P plain-page.cmake
# Writes the page as a reader gets it installed: without the lines that hold an HTML
# comment alone (the marks that the docs test reads), so that it reads as plain text.
file(READ "${SOURCE}" text)
string(REGEX REPLACE "(^|\n)<!--[^\n]*-->\n" "\\1" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
