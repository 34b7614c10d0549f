/*
 * Checks cutting, joining, comparing and storing texts, both for the bytes they give and for the
 * room they hold. The budget's size is chosen per test: the default where room does not matter, 0
 * where an argument must be refused before room is asked for, and a few bytes where the room must
 * run out at a known point. Reading in_use afterwards shows whether a temporary, a replaced value
 * or a failed call left room behind.
 */
#include "rt/text_ops.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/error_number.h"
#include "testing/fake_platform.h"
#include "testing/run_error_of.h"

namespace accredate::rt {
namespace {

using platform::FakePlatform;

TEST(LeftAndRightPart, CutTheFirstOrLastCharacters) {
  FakePlatform fake;
  Runtime runtime(fake);
  struct Case {
    std::string_view t;
    int n;
    std::string_view left, right;
  };
  for (const Case& c : std::vector<Case>{{"03-07-2026", 2, "03", "26"},
                                         {"03-07-2026", 4, "03-0", "2026"},
                                         {"03-07-2026", 7, "03-07-2", "07-2026"},
                                         {"07-2026", 2, "07", "26"},
                                         {"AB", 5, "AB", "AB"},
                                         {"AB", 2, "AB", "AB"},
                                         {"AB", 0, "", ""},
                                         {"", 3, "", ""},
                                         {"", 0, "", ""}}) {
    // The text made here is a temporary that outlives the comparison of its bytes and then gives
    // its room back, which is why in_use is 0 after the loop.
    EXPECT_EQ(left_part(runtime, c.t, c.n).bytes(), c.left) << c.t << ", " << c.n;
    EXPECT_EQ(right_part(runtime, c.t, c.n).bytes(), c.right) << c.t << ", " << c.n;
  }
  EXPECT_EQ(runtime.budget().in_use(), 0u);
}

TEST(LeftAndRightPart, NegativeCountRaisesError5BeforeTakingRoom) {
  FakePlatform fake;
  Runtime runtime(fake, 0);  // no room at all: error 14 would come from the store
  for (const std::string_view t : {"", "AB", "03-07-2026"}) {
    for (const int n : {-1, -32768}) {
      const auto left = run_error_of([&] { left_part(runtime, t, n); });
      const auto right = run_error_of([&] { right_part(runtime, t, n); });
      ASSERT_TRUE(left.has_value() && right.has_value());
      EXPECT_EQ(left->number, error::bad_argument);
      EXPECT_EQ(right->number, error::bad_argument);
    }
  }
  // in_use would be 0 here in any case, since the budget has no room to give; the count of
  // requests shows that none was even tried.
  EXPECT_EQ(runtime.budget().TEST_requests(), 0u);
}

TEST(Join, AppendsTheSecondTextToTheFirst) {
  FakePlatform fake;
  Runtime runtime(fake);
  EXPECT_EQ(join(runtime, "", "").bytes(), "");
  const Text month = join(runtime, "12", "-");
  // bytes() is a view into `month`, so that text has to stay alive while the join reads it.
  const Text date = join(runtime, month.bytes(), "05");
  EXPECT_EQ(date.bytes(), "12-05");
  EXPECT_EQ(month.bytes(), "12-");  // the pieces are unchanged
  const std::string longest(Text::kMaxLength, 'x');
  // 32767 + 0 is still accepted: the limit itself is a valid length.
  EXPECT_EQ(join(runtime, longest, "").size(), Text::kMaxLength);
  EXPECT_EQ(join(runtime, "", longest).size(), Text::kMaxLength);
}

TEST(Join, TooLongRaisesError15BeforeTakingRoom) {
  FakePlatform fake;
  Runtime runtime(fake, 0);
  const std::string longest(Text::kMaxLength, 'x');
  // 32767 / 2 + 1 = 16384, so two halves make 32768, one byte over the limit, though each alone is
  // well within it.
  const std::string half(Text::kMaxLength / 2 + 1, 'y');
  struct Pieces {
    std::string_view a, b;
  };
  for (const Pieces& c : std::vector<Pieces>{{longest, "z"}, {"z", longest}, {half, half}}) {
    const auto error = run_error_of([&] { join(runtime, c.a, c.b); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->number, error::text_too_long);
  }
  EXPECT_EQ(runtime.budget().TEST_requests(), 0u);
}

TEST(CompareText, ComparesUnsignedBytesAndAPrefixIsSmaller) {
  struct Case {
    std::string_view a, b;
    Order expected;
  };
  // The first differing byte decides, before length does: "5" is greater than "10" because 0x35 is
  // above 0x31, and a space (0x20) sorts below "0" (0x30). The bytes 0xC8 and 0xFF would be
  // negative as signed chars and sort below the digits. The zero byte is given with its length,
  // since a view made from the bare literal would stop at it and be empty.
  for (const Case& c : std::vector<Case>{{"05", "10", Order::less},
                                         {"10", "09", Order::greater},
                                         {"10", "10", Order::equal},
                                         {" 5", "05", Order::less},
                                         {"5", "10", Order::greater},
                                         {"1", "10", Order::less},
                                         {"10", "1", Order::greater},
                                         {"", "", Order::equal},
                                         {"", "0", Order::less},
                                         {"ab", "AB", Order::greater},
                                         {"\xC8", "9", Order::greater},
                                         {std::string_view("\0", 1), "", Order::greater},
                                         {"12", "1\xFF", Order::less}}) {
    EXPECT_EQ(compare_text(c.a, c.b), c.expected) << '"' << c.a << "\" vs \"" << c.b << '"';
  }
}

TEST(TextOps, NoRoomRaisesError14AndLeavesTheStoreAsItWas) {
  FakePlatform fake;
  Runtime runtime(fake, 4);
  // This takes 3 of the 4 bytes and keeps them to the end of the test, leaving 1; the results
  // tried below need 2 or 4.
  const Text held = left_part(runtime, "ABC", 3);
  for (const auto& make :
       std::vector<std::function<Text()>>{[&] { return left_part(runtime, "03-07-2026", 2); },
                                          [&] { return right_part(runtime, "03-07-2026", 4); },
                                          [&] { return join(runtime, "1", "2"); }}) {
    const auto error = run_error_of(make);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->number, error::budget_exhausted);
    EXPECT_EQ(runtime.budget().in_use(), 3u);
  }
  EXPECT_EQ(held.bytes(), "ABC");
  // The count of 5 is cut to the text's length before room is reserved, so the request is for 1
  // byte and fits.
  EXPECT_EQ(left_part(runtime, "A", 5).bytes(), "A");  // the last byte of room still serves
}

TEST(StoreText, AFreshResultMovesInAndTheOldValueGivesBackItsRoom) {
  FakePlatform fake;
  Runtime runtime(fake, 10);
  Text v;
  store_text(v, join(runtime, "12", "-05"));
  EXPECT_EQ(v.bytes(), "12-05");
  EXPECT_EQ(runtime.budget().in_use(), 5u);
  // The new text is made while `v` still holds its 5 bytes, so 7 of the 10 are in use for a moment
  // before the old 5 go back.
  store_text(v, left_part(runtime, v.bytes(), 2));
  EXPECT_EQ(v.bytes(), "12");
  EXPECT_EQ(runtime.budget().in_use(), 2u);
}

TEST(StoreText, ACopyReservesRoomOrRaisesError14LeavingTheVariable) {
  FakePlatform fake;
  Runtime runtime(fake, 8);
  Text source;
  store_text(source, left_part(runtime, "ABCD", 4));
  Text v;
  // The copy takes room of its own beside the source: 4 + 4 = 8 fills the budget exactly.
  store_text(runtime, v, source.bytes());
  EXPECT_EQ(v.bytes(), "ABCD");
  EXPECT_EQ(runtime.budget().in_use(), 8u);
  // The copy is the variable's own: the source going away leaves it intact.
  source = Text();
  EXPECT_EQ(v.bytes(), "ABCD");
  EXPECT_EQ(runtime.budget().in_use(), 4u);

  // The copy is made before the old value gives its room back, so that a failed store
  // leaves the variable as it was; a copy of the variable itself works the same way.
  store_text(runtime, v, v.bytes());
  EXPECT_EQ(v.bytes(), "ABCD");
  EXPECT_EQ(runtime.budget().in_use(), 4u);
  // Five bytes are asked for with 4 of 8 free. Giving up the old value first would have made room,
  // but `v` would then be lost if the store failed.
  const auto error = run_error_of([&] { store_text(runtime, v, "FIVE!"); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->number, error::budget_exhausted);
  EXPECT_EQ(v.bytes(), "ABCD");
  EXPECT_EQ(runtime.budget().in_use(), 4u);
}

// Only the 52 ASCII letters change case: the bytes next to them, digits and the bytes
// above 0x7F (such as a Latin-1 letter) stay as they are.
TEST(AsciiCase, TurnsOnlyTheAsciiLetters) {
  struct Case {
    char c, lower, upper;
  };
  // The neighbours of the letters catch a bound that is off by one: '@' (64) would become '`' (96)
  // in lower case, and '{' (123) would become '[' (91) in upper case.
  const Case cases[] = {{'A', 'a', 'A'},          {'Z', 'z', 'Z'},         {'a', 'a', 'A'},
                        {'z', 'z', 'Z'},          {'@', '@', '@'},         {'[', '[', '['},
                        {'`', '`', '`'},          {'{', '{', '{'},         {'0', '0', '0'},
                        {'\xC4', '\xC4', '\xC4'}, {'\xE4', '\xE4', '\xE4'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.c));
    EXPECT_EQ(ascii_lower(c.c), c.lower);
    EXPECT_EQ(ascii_upper(c.c), c.upper);
  }
}

}  // namespace
}  // namespace accredate::rt
