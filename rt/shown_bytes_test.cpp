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

// A name keeps its backslashes and its letters, but no quote, control or byte that is not
// UTF-8 can end its quotes, start a line of its own or turn the text around.
TEST(ShownBytesTest, NamesKeepTheirBackslashesAndTheirLetters) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\Books\\Acme", R"("C:\Books\Acme")"},
      {"\\\\server\\share\\", R"("\\server\share\")"},
      {"a\"b", R"("a\"b")"},
      {"x\n2026-04-10 06:30:00 run"s, R"("x\x0a2026-04-10 06:30:00 run")"},
      // Latin-1 bytes are not UTF-8.
      {"\xE9t\xE9", R"("\xe9t\xe9")"},
      // Letters of two, three and four bytes.
      {"B\xC3\xBC"
       "cher/\xD0\xBA\xD0\xBD\xD0\xB8/\xE2\x80\x94/\xF0\x9F\x93\x9A",
       "\"B\xC3\xBC"
       "cher/\xD0\xBA\xD0\xBD\xD0\xB8/\xE2\x80\x94/\xF0\x9F\x93\x9A\""},
      // Controls: DEL, a C1 control (U+0085, a line break to some terminals), and the
      // controls of the direction of the text, at both ends of both of their ranges.
      {"a\x7F\xC2\x85\xC2\xA0z", "\"a\\x7f\\xc2\\x85\xC2\xA0z\""},
      {"\xE2\x80\xA9\xE2\x80\xAA\xE2\x80\xAE\xE2\x80\xAF",
       "\"\xE2\x80\xA9\\xe2\\x80\\xaa\\xe2\\x80\\xae\xE2\x80\xAF\""},
      {"\xE2\x81\xA5\xE2\x81\xA6\xE2\x81\xA9\xE2\x81\xAA",
       "\"\xE2\x81\xA5\\xe2\\x81\\xa6\\xe2\\x81\\xa9\xE2\x81\xAA\""},
      // What is not UTF-8: an overlong form, a surrogate, past U+10FFFF, a lead byte
      // without its continuation, a continuation alone, and a character cut short.
      {"\xC0\xAF", R"("\xc0\xaf")"},
      {"\xE0\x80\xAF", R"("\xe0\x80\xaf")"},
      {"\xED\xA0\x80", R"("\xed\xa0\x80")"},
      {"\xF4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},
      {"\xC3z\xBC", R"("\xc3z\xbc")"},
      {"\xE2\x80", R"("\xe2\x80")"},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(shown_name(name), shown) << shown_bytes(name);
}

// In a JSON document a name is its characters, in ASCII; what is not UTF-8 is U+FFFD, once
// for each longest start of a character that is not completed.
TEST(ShownBytesTest, JsonNamesHoldTheCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {"/srv/books", R"("/srv/books")"},
      {"a\"b\\c\x01\x7F"s, R"("a\"b\\c\u0001\u007f")"},
      {"B\xC3\xBC"
       "cher \xE2\x80\x94 \xF0\x9F\x93\x9A",
       R"("B\u00fccher \u2014 \ud83d\udcda")"},
      {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", R"("\uffff\udbff\udfff")"},
      {"\xE9t\xE9", R"("\ufffdt\ufffd")"},
      {"\xE2\x80z\xE2\x80", R"("\ufffdz\ufffd")"},
      {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},
      {"\xF0\x9F\x93", R"("\ufffd")"},
      {"\x80\xBF", R"("\ufffd\ufffd")"},
  };
  for (const auto& [name, json] : cases) {
    std::string out;
    append_json_name(out, name);
    EXPECT_EQ(out, json) << shown_bytes(name);
  }
}

}  // namespace
}  // namespace accredate::rt
