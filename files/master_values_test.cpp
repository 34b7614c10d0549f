#include "files/master_values.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "files/text_channel.h"
#include "rt/error_number.h"
#include "testing/fake_platform.h"
#include "testing/run_error_of.h"

namespace accredate::files {
namespace {

using rt::error_of;

using platform::FakePlatform;
namespace error = rt::error;

// The 23 numbers of `v` in the file's order, widened.
std::vector<rt::Number> numbers_of(const MasterValues& v) {
  std::vector<rt::Number> n;
  n.push_back(v.value_1);
  for (float x : v.values_2_to_6) n.push_back(x);
  n.push_back(v.auto_entry_count);
  n.push_back(v.value_8);
  n.push_back(v.value_9);
  n.push_back(v.value_10);
  n.push_back(v.value_11);
  n.push_back(v.value_12);
  n.push_back(v.value_13);
  for (std::int16_t x : v.values_14_to_23) n.push_back(x);
  return n;
}

// A distinct value at every position, each exact in its position's type; value 7 is 12.
const std::vector<std::string> kNumberFields = {
    "1",  "2.5", "3.25", "4",  "5",  "6",  "12", "8",  "9.125", "10", "11", "12.5",
    "13", "14",  "15",   "16", "17", "18", "19", "20", "21",    "22", "23"};
const std::vector<rt::Number> kNumbers = {1,  2.5, 3.25, 4,  5,  6,  12, 8,  9.125, 10, 11, 12.5,
                                          13, 14,  15,   16, 17, 18, 19, 20, 21,    22, 23};

const std::vector<std::string> kTexts = {"\"FIRST, TEXT\"", "\"SECOND\""};

// The number fields with `texts` after them, each followed by `separator`.
std::string file_of(const std::vector<std::string>& numbers, const std::string& separator,
                    const std::vector<std::string>& texts = {}) {
  std::string bytes;
  for (const std::string& field : numbers) bytes += field + separator;
  for (const std::string& field : texts) bytes += field + separator;
  return bytes;
}

// kNumberFields with the field at `position` (1-based) replaced.
std::vector<std::string> with_field(std::size_t position, std::string field) {
  std::vector<std::string> fields = kNumberFields;
  fields.at(position - 1) = std::move(field);
  return fields;
}

// A run that reads the master values of a file of `bytes`.
struct Session {
  explicit Session(std::string bytes) {
    fake.files["ACCMST.DAT"] = std::move(bytes);
    open_text_channel(runtime, channels, 1, "ACCMST.DAT");
  }
  MasterValues read() { return read_master_values(runtime, channels, 1); }

  FakePlatform fake;
  rt::Runtime runtime{fake};
  ChannelRegistry channels;
};

TEST(MasterValuesTest, ReadsTheSameValuesWhateverTheLayout) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text_24 = "FIRST, TEXT";
  };
  const Case cases[] = {
      {"commas, then a line end", file_of(kNumberFields, ",") + "\"FIRST, TEXT\",\"SECOND\"\r\n"},
      {"one per line", file_of(kNumberFields, "\r\n", kTexts)},
      {"CR LF LF", file_of(kNumberFields, "\r\n\n", kTexts)},
      {"LF CR", file_of(kNumberFields, "\n\r", kTexts)},
      {"LF", file_of(kNumberFields, "\n", kTexts)},
      {"blanks and tabs around commas", file_of(kNumberFields, " \t,  ", kTexts)},
      {"several per line",
       "1 2.5 3.25,4 5\r\n6 12   8 9.125 10\r\n11,12.5,13 14 15 16\r\n"
       "17 18 19 20 21 22 23\r\n\"FIRST, TEXT\",\"SECOND\"\r\n"},
      {"texts unquoted", file_of(kNumberFields, "\r\n", {"FIRST TEXT  ", "SECOND"}),
       "FIRST TEXT  "},
      {"bytes after the 25th value", file_of(kNumberFields, ",", kTexts) + "99,\"X\r\n\x1A"
                                                                           "garbage"},
      {"quoted last text at the end of data",
       file_of(kNumberFields, ",") + "\"FIRST, TEXT\",\"SECOND\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s(c.bytes);
    const MasterValues v = s.read();
    EXPECT_EQ(numbers_of(v), kNumbers);
    EXPECT_EQ(v.auto_entry_count, 12.0f);
    EXPECT_EQ(v.value_24.bytes(), c.text_24);
    EXPECT_EQ(v.value_25.bytes(), "SECOND");
    EXPECT_EQ(s.runtime.pending_fault(), 0);
  }
}

TEST(MasterValuesTest, EmptyValuesCountAsValues) {
  std::vector<rt::Number> expected = kNumbers;
  expected[1] = 0;
  expected[3] = 0;
  // "1,,3.25\r\n\r\n5,..." and "1\r\r3.25\r\r5\r..."
  std::string commas = "1,,3.25\r\n\r\n";
  std::string returns = "1\r\r3.25\r\r";
  for (std::size_t i = 4; i < kNumberFields.size(); ++i) {
    commas += kNumberFields[i] + ",";
    returns += kNumberFields[i] + "\r";
  }
  for (const std::string& bytes : {commas + "\"A\",\r\n", returns + "\"A\"\r\r"}) {
    SCOPED_TRACE(bytes);
    Session s(bytes);
    const MasterValues v = s.read();
    EXPECT_EQ(numbers_of(v), expected);
    EXPECT_EQ(v.value_24.bytes(), "A");
    EXPECT_EQ(v.value_25.bytes(), "");
  }
}

// Each number is stored in its position's type: integers rounded to nearest with ties to
// even, singles and doubles rounded to their type; a value that does not fit is a pending
// fault 6, and the reading goes on to the 25th value.
TEST(MasterValuesTest, StoresEachNumberInItsPositionsType) {
  struct Case {
    std::size_t position;
    std::string field;
    std::optional<rt::Number> stored;  // none: overflows
  };
  const Case cases[] = {
      {1, "2.5", 2},
      {1, "3.5", 4},
      {1, "-2.5", -2},
      {1, "-32768.5", -32768},
      {1, "32767.4", 32767},
      {1, "&HFFFF", -1},
      {1, "32767.5", std::nullopt},
      {1, "40000", std::nullopt},
      {1, "-32769", std::nullopt},
      {11, "40000", std::nullopt},
      {13, "-40000", std::nullopt},
      {23, "32767.5", std::nullopt},
      {7, "2.5", 2.5},
      {7, "-1", -1},
      {7, "0", 0},
      {3, "16777217", 16777216},  // halfway between two singles: the even one
      {3, "16777219", 16777220},
      {2, "1E-45", std::numeric_limits<float>::denorm_min()},
      {2, "1E-46", 0},
      {2, "1E39", std::nullopt},
      {10, "1E39", std::nullopt},
      {7, "-1E39", std::nullopt},
      {9, "9007199254740993", 9007199254740992.0},  // halfway between two doubles
      {9, "100000E305", std::nullopt},
      {12, "-100000E305", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.position << " written as " << c.field);
    Session s(file_of(with_field(c.position, c.field), ",", kTexts));
    const MasterValues v = s.read();
    EXPECT_EQ(v.value_25.bytes(), "SECOND");  // read to the end
    if (c.stored) {
      EXPECT_EQ(numbers_of(v)[c.position - 1], *c.stored);
      EXPECT_EQ(s.runtime.pending_fault(), 0);
    } else {
      EXPECT_EQ(s.runtime.pending_fault(), error::does_not_fit);
    }
  }
}

TEST(MasterValuesTest, ALargeValueFitsADoublePosition) {
  Session s(file_of(with_field(9, "1E39"), ",", kTexts));
  const MasterValues v = s.read();
  EXPECT_EQ(s.runtime.pending_fault(), 0);
  EXPECT_NEAR(v.value_9 / 1e39, 1.0, 1e-15);
}

TEST(MasterValuesTest, FailsWhenTheDataEndsTooEarly) {
  const std::string numbers = file_of(kNumberFields, ",");
  std::string nineteen;  // the data ends at value 20
  for (std::size_t i = 0; i < 19; ++i) nineteen += kNumberFields[i] + ",";
  const std::string overflow_then_nineteen = "40000" + nineteen.substr(1);  // was "1"
  const std::size_t value_11 = numbers.find("11,");
  struct Case {
    const char* name;
    std::string bytes;
    int error;
  };
  const Case cases[] = {
      {"empty file", "", error::end_of_data},
      {"only blanks and a 0x1A",
       "   \x1A"
       "1,2,3",
       error::end_of_data},
      {"nineteen values", nineteen, error::end_of_data},
      {"twenty-four values", numbers + "\"FIRST, TEXT\",", error::end_of_data},
      {"0x1A after value 10",
       numbers.substr(0, value_11) + "\x1A" + numbers.substr(value_11) + "\"A\",\"B\"",
       error::end_of_data},
      {"unquoted last text at the end of data", numbers + "\"A\",SECOND", error::end_of_data},
      {"unclosed last text", numbers + "\"A\",\"SECOND", error::end_of_data},
      {"overflow in value 1, then the end of data at value 20", overflow_then_nineteen,
       error::does_not_fit},
      {"overflow in value 1, then a last text without its line end",
       "40000" + numbers.substr(1) + "\"A\",SECOND", error::does_not_fit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s(c.bytes);
    EXPECT_EQ(error_of([&] { s.read(); }), c.error);
    EXPECT_EQ(s.runtime.pending_fault(), 0);  // reported, so no longer pending
  }
}

TEST(MasterValuesTest, ALastTextOf255CharactersNeedsNoLineEnd) {
  const std::string x255(255, 'x');
  Session s(file_of(kNumberFields, ",") + "\"A\"," + x255);
  const MasterValues v = s.read();
  EXPECT_EQ(v.value_25.bytes(), x255);
}

TEST(MasterValuesTest, ATextOf300CharactersSpillsIntoTheNextValue) {
  const std::string x255(255, 'x');
  const std::string x45(45, 'x');
  Session s(file_of(kNumberFields, ",") + x255 + x45 + ",\r\n");
  const MasterValues v = s.read();
  EXPECT_EQ(v.value_24.bytes(), x255);
  EXPECT_EQ(v.value_25.bytes(), x45);
}

// About 1 KB of file, each block read with one request of 128 bytes, and only as many
// blocks as the values reach.
TEST(MasterValuesTest, ReadsOnlyTheBlocksTheValuesReach) {
  const std::string values = file_of(kNumberFields, ",") + "\"FIRST, TEXT\",\"SECOND\"\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t blocks;
  };
  // The line end after the 25th value ends just before byte 300, in the third block;
  // the character after it is looked at and put back, so three blocks are read.
  const std::string early = std::string(300 - values.size(), ' ') + values;
  // The line end ends the file of 1024 bytes: the empty ninth block ends the data.
  const std::string late = std::string(1024 - values.size(), ' ') + values;
  const Case cases[] = {
      {"values in the first 300 bytes", early + std::string(1024 - 300, '9'), 3},
      {"values up to the last byte", late, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.bytes.size(), 1024u);
    Session s(c.bytes);
    const MasterValues v = s.read();
    EXPECT_EQ(v.auto_entry_count, 12.0f);
    EXPECT_EQ(v.value_25.bytes(), "SECOND");
    EXPECT_EQ(s.fake.count(FakePlatform::Call::read_next), c.blocks);
    for (const auto& call : s.fake.calls) {
      if (call.call == FakePlatform::Call::read_next) {
        EXPECT_EQ(call.size, 128u);
      }
    }
  }
}

}  // namespace
}  // namespace accredate::files
