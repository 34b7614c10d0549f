// Property checks for the fuzz targets. A broken property prints where it broke, what
// it expected and the input in hex, then aborts, so that libFuzzer keeps the input as a
// crash. The detail is only built when the check fails.
#ifndef ACCREDATE_FUZZ_FUZZ_CHECK_H_
#define ACCREDATE_FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace accredate::fuzz {

// The input under test, for the report of a broken property.
inline std::string_view& current_input() {
  static std::string_view input;
  return input;
}

// Bytes as two hex digits each.
inline std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

[[noreturn]] inline void fail(const char* file, int line, const char* condition,
                              const std::string& detail) {
  std::fprintf(
      stderr,
      "\n==== broken property at %s:%d\n  check:  %s\n  detail: %s\n  input (%zu bytes, hex): %s\n",
      file, line, condition, detail.c_str(), current_input().size(), hex(current_input()).c_str());
  std::abort();
}

}  // namespace accredate::fuzz

// FUZZ_CHECK(condition, detail): `detail` is any expression giving a std::string.
#define FUZZ_CHECK(condition, detail)                                                    \
  do {                                                                                   \
    if (!(condition)) ::accredate::fuzz::fail(__FILE__, __LINE__, #condition, (detail)); \
  } while (false)

#endif  // ACCREDATE_FUZZ_FUZZ_CHECK_H_
