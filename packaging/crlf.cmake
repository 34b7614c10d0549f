# cmake -DSOURCE=<text file> -DOUTPUT=<file> -P crlf.cmake
# Writes the text with CR LF line ends, whatever line ends it had.
file(READ "${SOURCE}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
