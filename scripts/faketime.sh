# Sourced by the scripts that set the date of a program they run: where this system keeps
# the clock library that is preloaded for that (Debian package faketime).
#
#   faketime_library    prints the library's path; prints nothing and fails when it is not
#                       installed

faketime_library() {
  local candidate
  # The library of this machine's own architecture first, then the other usual places.
  for candidate in /usr/lib/"$(uname -m)"-*/faketime/libfaketime.so.1 \
                   /usr/lib64/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1 \
                   /usr/local/lib/faketime/libfaketime.so.1; do
    if [[ -e $candidate ]]; then
      printf '%s\n' "$candidate"
      return 0
    fi
  done
  return 1
}
