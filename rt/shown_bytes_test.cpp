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

}  // namespace
}  // namespace accredate::rt
