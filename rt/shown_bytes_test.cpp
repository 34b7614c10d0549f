#include "rt/shown_bytes.h"

#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace accredate::rt {
namespace {

using namespace std::string_literals;

TEST(ShownBytesTest, BytesAreShownQuotedWithEveryUnprintableByteEscaped) {
  const std::pair<std::string, std::string> cases[] = {
      {"04-05-2026", R"("04-05-2026")"},
      {"", R"("")"},
      {"  ~ ", R"("  ~ ")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\ACC", R"("C:\\ACC")"},
      {"\0\0-\x1A"s, R"("\x00\x00-\x1a")"},
      {"\x7F\x80\xE9\xFF\t\r\n"s, R"("\x7f\x80\xe9\xff\x09\x0d\x0a")"},
  };
  for (const auto& [bytes, shown] : cases) EXPECT_EQ(shown_bytes(bytes), shown);
}

// A name keeps its backslashes, but no quote or unprintable byte of it can end its quotes or
// start a line of its own.
TEST(ShownBytesTest, NamesKeepTheirBackslashes) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\Books\\Acme", R"("C:\Books\Acme")"},
      {"\\\\server\\share\\", R"("\\server\share\")"},
      {"a\"b", R"("a\"b")"},
      {"x\n2026-04-10 06:30:00 run"s, R"("x\x0a2026-04-10 06:30:00 run")"},
      {"\xE9t\xE9", R"("\xe9t\xe9")"},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(shown_name(name), shown);
}

}  // namespace
}  // namespace accredate::rt
