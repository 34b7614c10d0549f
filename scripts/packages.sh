# The Debian packages that the project's scripts need, and how each script finds out
# which are missing: the one place that knows them. Sourced by scripts/test and
# scripts/demo (not run on its own).
#
#   need_build     configuring and building the utility as the scripts do, with its tests
#                  (so GoogleTest's sources too; a user's build without them needs none)
#   need_clock     setting today's date for a run (the faketime library)
#   need_tests     the unit and end-to-end tests of the four CI presets
#   need_bench     counting the instructions that a record costs (callgrind)
#   need_lint      the format and lint checks (the manual page's with mandoc too)
#   need_package   making and checking the Debian package and the Windows zip
#   need_windows   the Windows build and its tests under Wine
#   install_missing WHO
#                  installs what the need_* calls found missing (apt-get, as root), or, for
#                  a user who is not root, says what to install and fails; WHO names the
#                  script in its messages
#
# A new package is one `want` line in the group that needs it; a new group is a need_*
# function here and a call in the script that needs it.

# shellcheck source=scripts/faketime.sh
source scripts/faketime.sh

missing_packages=()

# want PACKAGE CHECK...: PACKAGE is missing unless the command CHECK... succeeds.
want() {
  local package=$1
  shift
  if ! "$@" >/dev/null 2>&1; then
    [[ " ${missing_packages[*]} " == *" $package "* ]] || missing_packages+=("$package")
  fi
}
have() { command -v "$1"; }
have_clang_asan() {
  compgen -G '/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.asan-x86_64.a'
}

need_build() {
  want cmake have cmake
  want ninja-build have ninja
  want g++ have g++
  want googletest test -e /usr/src/googletest/CMakeLists.txt
}
need_clock() {
  want faketime faketime_library
}
need_tests() {
  need_build
  need_clock
  want clang have clang++
  want libclang-rt-14-dev have_clang_asan
  want strace have strace
  want util-linux eval 'command -v prlimit && command -v setpriv'
  # The JSON previews' end-to-end test reads their documents with Python's JSON parser.
  want python3 python3 -c 'import json, unittest'
}
need_bench() {
  need_build
  want valgrind have valgrind
}
need_lint() {
  want clang-format have clang-format
  want clang-tidy have clang-tidy
  want mandoc have mandoc
}
need_cross_build() {
  want g++-mingw-w64-x86-64 have x86_64-w64-mingw32-g++-posix
}
need_package() {
  # CPack's Debian generator finds the dependencies with dpkg-shlibdeps; the checks read
  # the changelog with dpkg-parsechangelog, the manual page with mandoc, the zip with unzip.
  want dpkg-dev eval 'command -v dpkg-shlibdeps && command -v dpkg-parsechangelog'
  want lintian have lintian
  want mandoc have mandoc
  want unzip have unzip
  need_cross_build
}
need_windows() {
  need_cross_build
  # Debian's wine64 keeps its loader at /usr/lib/wine/wine64, out of PATH.
  want wine64 eval '[[ -x /usr/lib/wine/wine64 ]] || command -v wine64'
}

install_missing() {
  local who=$1
  if [[ ${#missing_packages[@]} -eq 0 ]]; then
    return 0
  fi
  if [[ $(id -u) -ne 0 ]]; then
    echo "$who: missing Debian packages: ${missing_packages[*]}" >&2
    echo "install them as root: apt-get install --no-install-recommends ${missing_packages[*]}" >&2
    return 1
  fi
  echo "$who: installing ${missing_packages[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing_packages[@]}"
}
