/*
 * Opens master files held in memory by a fake platform and reads values from them, checking the
 * values, the run-time errors, the platform calls and the room taken from the budget. Session
 * bundles the platform, the runtime and the registry for one run; the tests with tables build a
 * new one for each row, so that no open channel or call count carries over. A table row usually
 * ends by asking for one value more, which must meet the end of data: this shows that the values
 * before it used up the whole input. The last tests place values across the 128-byte block
 * boundary.
 */
#include "files/text_channel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "rt/error_number.h"
#include "testing/fake_platform.h"
#include "testing/run_error_of.h"

namespace accredate::files {
namespace {

using rt::error_of;

using platform::DeviceFailure;
using platform::Failure;
using platform::FakePlatform;
using platform::SystemFailure;
namespace error = rt::error;

// A run with a master file of `bytes`, not yet opened.
struct Session {
  explicit Session(std::string bytes = {}) { fake.files["ACCMST.DAT"] = std::move(bytes); }
  void open() { open_text_channel(runtime, channels, 1, "ACCMST.DAT"); }
  rt::Number number() { return read_number_value(runtime, channels, 1); }
  // Copies the bytes into a string while the temporary text that holds them still lives.
  std::string text() { return std::string(read_text_value(runtime, channels, 1).bytes()); }

  FakePlatform fake;
  rt::Runtime runtime{fake};
  ChannelRegistry channels;  // after runtime: its buffers give their room back first
};

// Inherits Session so that a test can name its members directly; the file starts empty until a
// test sets it.
class TextChannelTest : public testing::Test, public Session {
 protected:
  // This overload hides the one without arguments, so the call below has to name Session.
  void open(std::string bytes) {
    fake.files["ACCMST.DAT"] = std::move(bytes);
    Session::open();
  }
};

// --- Opening ---------------------------------------------------------------------------

TEST_F(TextChannelTest, OpensForReadingOnlyAndReadsTheFirstBlock) {
  fake.files["ACCMST.DAT"] = "1,2";
  fake.read_only.insert("ACCMST.DAT");  // refuses to be opened for writing
  // A channel registered earlier, to show that the new one goes behind it. It holds no room, so
  // the budget below counts the text channel's buffer alone.
  channels.add(FileChannel{2, {}, RecordChannelState{}, {}});

  open_text_channel(runtime, channels, 1, "accmst.Dat");

  // One opening and one read: nothing is created, and no second block is fetched ahead of need.
  ASSERT_EQ(fake.calls.size(), 2u);
  EXPECT_EQ(fake.calls[0].call, FakePlatform::Call::open_existing);
  EXPECT_EQ(fake.calls[0].name, "ACCMST.DAT");
  EXPECT_EQ(fake.calls[1].call, FakePlatform::Call::read_next);
  EXPECT_EQ(fake.calls[1].size, TextChannelState::kBlockSize);
  ASSERT_EQ(channels.TEST_channels().size(), 2u);
  EXPECT_EQ(channels.TEST_channels().back().number, 1);  // registered at the end
  EXPECT_EQ(runtime.budget().in_use(), TextChannelState::kBlockSize);
}

TEST_F(TextChannelTest, UsesAtMostTheFirst255CharactersOfTheName) {
  const std::string name = std::string(250, 'a') + "bcdefghij";
  // 250 letters and the first five of the other nine make 255; \"ghij\" is cut off. Only the
  // shortened name exists in the fake, so the 7 read below comes from it.
  const std::string used = std::string(250, 'A') + "BCDEF";
  fake.files[used] = "7,";

  open_text_channel(runtime, channels, 1, name);

  EXPECT_EQ(fake.calls[0].name, used);
  EXPECT_EQ(number(), 7);
}

TEST_F(TextChannelTest, CapitalsOnlyTheLettersAToZ) {
  const std::string name = "m\xe4st-1_z.dat";
  // The byte 0xE4 is outside a to z and stays as it is, as do the digit, the hyphen and the
  // underscore.
  fake.files["M\xe4ST-1_Z.DAT"] = "";
  open_text_channel(runtime, channels, 1, name);
  EXPECT_EQ(fake.calls[0].name, "M\xe4ST-1_Z.DAT");
}

TEST_F(TextChannelTest, RefusesAnEmptyNameBeforeAnythingElse) {
  open("");
  EXPECT_EQ(error_of([&] { open_text_channel(runtime, channels, 1, ""); }), error::empty_file_name);
  // Channel 1 is open and channel 3 is not, yet both give the same error: the name is checked
  // before the number. The single opening counted below is the one that succeeded.
  EXPECT_EQ(error_of([&] { open_text_channel(runtime, channels, 3, ""); }), error::empty_file_name);
  EXPECT_EQ(fake.count(FakePlatform::Call::open_existing), 1u);
}

TEST_F(TextChannelTest, RefusesANumberThatIsAlreadyOpen) {
  open("1,");
  EXPECT_EQ(error_of([&] { open_text_channel(runtime, channels, 1, "ACCMST.DAT"); }),
            error::channel_already_open);
  EXPECT_EQ(fake.count(FakePlatform::Call::open_existing), 1u);
  EXPECT_EQ(channels.TEST_channels().size(), 1u);
  // The number is checked before room is reserved, so the refused opening leaves the 128 bytes of
  // the first channel as the only room in use.
  EXPECT_EQ(runtime.budget().in_use(), TextChannelState::kBlockSize);
}

TEST_F(TextChannelTest, NeedsRoomForTheReadBuffer) {
  fake.files["ACCMST.DAT"] = "1,";
  // The first request is the one for the read buffer. It comes before the file is opened, so a
  // refusal leaves no file call behind.
  runtime.budget().TEST_refuse_request(1);
  EXPECT_EQ(error_of([&] { open_text_channel(runtime, channels, 1, "ACCMST.DAT"); }),
            error::budget_exhausted);
  EXPECT_EQ(fake.file_calls(), 0u);
  EXPECT_TRUE(channels.TEST_empty());
}

TEST_F(TextChannelTest, AFailedOpeningLeavesNothingBehind) {
  struct Case {
    const char* name;
    bool folder;
    std::optional<Failure> failure;
    int error;
  };
  // Without a `failure`, the error comes from what the fake holds: no file, or a folder of that
  // name. The other rows arm a failure of the opening.
  const Case cases[] = {
      {"missing file", false, std::nullopt, error::file_not_found},
      {"folder of that name", true, std::nullopt, error::access_denied},
      {"path not found", false, Failure::system(SystemFailure::path_not_found),
       error::path_not_found},
      {"too many open files", false, Failure::system(SystemFailure::too_many_open_files),
       error::too_many_open_files},
      {"drive not ready", false, Failure::device(DeviceFailure::drive_not_ready),
       error::drive_not_ready},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.fake.files.clear();
    if (c.folder) s.fake.folders.insert("ACCMST.DAT");
    if (c.failure) {
      // The file exists here, so the error can come only from the armed failure and not from a
      // missing file.
      s.fake.files["ACCMST.DAT"] = "1,";
      s.fake.fail_next(FakePlatform::Call::open_existing, *c.failure);
    }

    EXPECT_EQ(error_of([&] { s.open(); }), c.error);

    EXPECT_TRUE(s.channels.TEST_empty());
    EXPECT_EQ(s.runtime.budget().in_use(), 0u);
    EXPECT_EQ(s.fake.file_calls(), 1u);  // no creation, no read
    // The file is there only in the rows that put it there: a failed opening creates none.
    EXPECT_EQ(s.fake.files.contains("ACCMST.DAT"), c.failure.has_value());
    EXPECT_EQ(s.fake.open_handles(), 0u);
  }
}

TEST_F(TextChannelTest, AFailureReadingTheFirstBlockLeavesTheChannelToBeClosed) {
  fake.files["ACCMST.DAT"] = "1,";
  fake.fail_next(FakePlatform::Call::read_next, Failure::device(DeviceFailure::read_fault));
  EXPECT_EQ(error_of([&] { open_text_channel(runtime, channels, 1, "ACCMST.DAT"); }),
            error::medium_failure);
  // Unlike after a failed opening, the channel stays registered: it is added before its first
  // block is read, so that its open file can still be found and closed.
  EXPECT_NE(channels.find(1), nullptr);
}

// --- Reading values on the wrong channel -----------------------------------------------

TEST_F(TextChannelTest, ReadsOnlyFromAnOpenTextChannel) {
  open("1,\"A\",");
  channels.add(FileChannel{2, {}, RecordChannelState{}, {}});
  // 0 and 3 were never registered, and 2 is a record channel, which counts as no text channel.
  for (std::int16_t n : std::initializer_list<std::int16_t>{0, 2, 3}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(error_of([&] { read_number_value(runtime, channels, n); }), error::wrong_channel);
    EXPECT_EQ(error_of([&] { read_text_value(runtime, channels, n); }), error::wrong_channel);
  }
  // The refused reads took nothing from channel 1, which still delivers its first value.
  EXPECT_EQ(number(), 1);
  EXPECT_EQ(text(), "A");
}

// --- Splitting values ------------------------------------------------------------------

// Reads `numbers` in turn from `bytes`; the next value then meets the end of data.
TEST_F(TextChannelTest, SplitsNumberFieldsAtCommasBlanksAndLineEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<rt::Number> numbers;
  };
  // An empty field converts to 0. In \"1,\\n2\" the comma alone is the separator after 1, so the
  // line feed ends an empty field. In \"1\\n\\r\\r2\" the line feed takes the first carriage
  // return with it, and the second one ends an empty field. In the last row, 5 and 254 letters
  // fill the 255 characters, so 7 begins the next value without any separator. The literal with
  // 0x1A before a 3 is split because the hex escape would otherwise take in that digit.
  const Case cases[] = {
      {"commas", "1,2,,3", {1, 2, 0, 3}},
      {"comma then line end", "1,2,\r\n3\r\n", {1, 2, 0, 3}},
      {"a line feed after a comma begins an empty value", "1,\n2", {1, 0, 2}},
      {"empty line", "1\r\n\r\n2\r\n", {1, 0, 2}},
      {"blanks", "  1   2 ,3 , 4\r\n", {1, 2, 3, 4}},
      {"blanks and tabs before a comma", "1 \t ,2\t \r\n3", {1, 2, 3}},
      {"a tab after the digits stays in the field", "1\t,2", {1, 2}},
      {"CR LF LF is one line end", "1\r\n\n2", {1, 2}},
      {"CR CR is a line end and an empty value", "1\r\r2", {1, 0, 2}},
      {"CR LF CR", "1\r\n\r2", {1, 0, 2}},
      {"LF", "1\n2", {1, 2}},
      {"LF CR", "1\n\r2", {1, 2}},
      {"LF LF LF", "1\n\n\n2", {1, 2}},
      {"LF CR LF LF", "1\n\r\n\n2", {1, 2}},
      {"LF CR CR", "1\n\r\r2", {1, 0, 2}},
      {"sign, blank, digit", "- 5", {0, 5}},
      {"a quote does not quote a number", "\"5\",6", {0, 6}},
      {"blanks at the end of data", "7   ", {7}},
      {"0x1A ends the data",
       "1,2\x1A"
       ",3",
       {1, 2}},
      {"0x1A inside a field",
       "12\x1A"
       "3",
       {12}},
      {"the 256th character begins the next value", "5" + std::string(254, 'x') + "7,", {5, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s(c.bytes);
    s.open();
    for (rt::Number expected : c.numbers) EXPECT_EQ(s.number(), expected);
    // A value too many left in the input, or an empty one after the last separator, would be
    // delivered here instead of the error.
    EXPECT_EQ(error_of([&] { s.number(); }), error::end_of_data);
  }
}

TEST_F(TextChannelTest, ConvertsANumberFieldFromItsFirstCharacter) {
  struct Case {
    std::string field;
    rt::Number value;
  };
  // Text after a valid number is ignored, as in \"12abc\", but an exponent letter without digits
  // makes the whole field 0. A tab is not skipped, so \"\\t5\" gives 0. \"&17\" is octal, 1 * 8 +
  // 7 = 15. Hexadecimal values are signed 16-bit numbers: \"&HFFFF\" is -1, and \"&H10000\", which
  // does not fit, gives 0.
  const Case cases[] = {
      {"12abc", 12},
      {"abc", 0},
      {"$5", 0},
      {"\t5", 0},
      {"-5", -5},
      {"+1", 1},
      {"1E5", 100000},
      {"2.5D1", 25},
      {".5", 0.5},
      {"5.", 5},
      {".", 0},
      {"12E", 0},
      {"1E-307", 0},
      {"123456789012345678", 123456789012345678.0L},
      {".123456789012345678", 0},
      {"&H1F", 31},
      {"&h1f", 31},
      {"&17", 15},
      {"&B101", 5},
      {"&HFFFF", -1},
      {"&H10000", 0},
      {"&H", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // The 9 shows that the whole field was consumed, including the part that the conversion
    // ignored: \"12abc,9\" gives 12 and then 9, not a value from \"abc\".
    Session s(c.field + ",9");
    s.open();
    EXPECT_EQ(s.number(), c.value);
    EXPECT_EQ(s.number(), 9);
  }
}

// Reads `texts` in turn from `bytes`; the next value then meets the end of data (or, for
// an unfinished text, the first one does).
TEST_F(TextChannelTest, SplitsTextsAtQuotesCommasAndLineEnds) {
  const std::string x45(45, 'x');
  const std::string x254(254, 'x');
  const std::string x255(255, 'x');
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> texts;
  };
  // An unquoted text needs its comma or line end: 254 characters at the end of data are error 62,
  // while 255 reach the limit and are returned before another character is asked for. Of 300
  // quoted characters the first 255 form one text; the other 45 are then read as an unquoted text,
  // which keeps the closing quote and runs to the comma. Rows without texts fail at the first
  // value.
  const Case cases[] = {
      {"quoted with a comma inside", "\"A,B\"\r\n", {"A,B"}},
      {"quoted back to back", "\"A\"\"B\"\r\n", {"A", "B"}},
      {"line ends, tabs and blanks inside quotes", "\"A\r\n\tB \",", {"A\r\n\tB "}},
      {"blanks and tabs after the closing quote", "\"A\" \t ,B\r\n", {"A", "B"}},
      {"blanks before the opening quote", "   \"A\",", {"A"}},
      {"quoted then line ends", "\"A\"\r\n\n\"B\"", {"A", "B"}},
      {"empty quoted", "\"\",\"\"", {"", ""}},
      {"unquoted keeps blanks, tabs and quotes", "  AB\tC\"D  ,E\n", {"AB\tC\"D  ", "E"}},
      {"a tab begins an unquoted text", "\tA,", {"\tA"}},
      {"empty values", ",\r\n\r\n", {"", "", ""}},
      {"CR CR", "A\r\rB\r", {"A", "", "B"}},
      {"unquoted at the end of data", "ABC", {}},
      {"no closing quote", "\"ABC", {}},
      {"0x1A before the closing quote", "\"AB\x1A\",", {}},
      {"only blanks", "   ", {}},
      {"254 characters at the end of data", x254, {}},
      {"255 characters at the end of data", x255, {x255}},
      {"300 characters unquoted", x255 + x45 + ",", {x255, x45}},
      {"300 characters quoted", "\"" + x255 + x45 + "\",", {x255, x45 + "\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s(c.bytes);
    s.open();
    for (const std::string& expected : c.texts) EXPECT_EQ(s.text(), expected);
    EXPECT_EQ(error_of([&] { s.text(); }), error::end_of_data);
  }
}

TEST_F(TextChannelTest, NumbersAndTextsShareTheSeparators) {
  // The blank after 1 and the one after the closing quote are separators, so each kind of read
  // leaves the position at the start of the next value, whichever kind that is.
  open("1 \"A\" 2,B\r\n3");
  EXPECT_EQ(number(), 1);
  EXPECT_EQ(text(), "A");
  EXPECT_EQ(number(), 2);
  EXPECT_EQ(text(), "B");
  EXPECT_EQ(number(), 3);
}

TEST_F(TextChannelTest, NeedsRoomForATextButNotForAnEmptyOne) {
  open("\"\",ABC,");
  runtime.budget().TEST_refuse_request(2);  // the first request was the read buffer
  // The empty text makes no request, so the refused second request is the one for \"ABC\".
  EXPECT_EQ(text(), "");
  EXPECT_EQ(error_of([&] { text(); }), error::budget_exhausted);
}

// --- Blocks ----------------------------------------------------------------------------

TEST_F(TextChannelTest, AValueCanSpanTwoBlocks) {
  // The blanks and \"12\" fill the 128 bytes of the first block; \"34,5\" is the second. That
  // block is shorter than the buffer, so the end after 5 is met without a third read.
  open(std::string(126, ' ') + "1234,5");
  EXPECT_EQ(number(), 1234);
  EXPECT_EQ(number(), 5);
  EXPECT_EQ(fake.count(FakePlatform::Call::read_next), 2u);
}

TEST_F(TextChannelTest, PutsBackTheFirstCharacterOfTheNextBlock) {
  // The line feed is byte 128, the last of its block. Looking for what follows it loads the next
  // block and takes the 2, which is then put back at position 0 of the new block.
  open(std::string(126, ' ') + "1\n" + "2");
  EXPECT_EQ(number(), 1);
  EXPECT_EQ(number(), 2);
}

TEST_F(TextChannelTest, AFullLastBlockIsFollowedByAnEmptyOne) {
  // The 7 is the last byte of a full block, so only another read can tell that the data ends. That
  // read leaves an empty block at position 0, and the later calls find the end there without
  // reading again.
  open(std::string(127, ' ') + "7");
  EXPECT_EQ(number(), 7);
  EXPECT_EQ(error_of([&] { number(); }), error::end_of_data);
  EXPECT_EQ(error_of([&] { number(); }), error::end_of_data);
  ASSERT_EQ(fake.count(FakePlatform::Call::read_next), 2u);  // the second delivered 0 bytes
  for (const auto& call : fake.calls) {
    if (call.call == FakePlatform::Call::read_next) {
      EXPECT_EQ(call.size, 128u);
    }
  }
}

TEST_F(TextChannelTest, TheEndOfDataStaysMetWithoutReadingOn) {
  // The file has 203 bytes, enough for a second block, but the position stays on the 0x1A in the
  // first one, so neither kind of read goes past it.
  open("1,\x1A" + std::string(200, '2'));
  EXPECT_EQ(number(), 1);
  EXPECT_EQ(error_of([&] { number(); }), error::end_of_data);
  EXPECT_EQ(error_of([&] { text(); }), error::end_of_data);
  EXPECT_EQ(fake.count(FakePlatform::Call::read_next), 1u);
}

TEST_F(TextChannelTest, AFailureReadingALaterBlockEndsTheRun) {
  open("1," + std::string(126, ' ') + "2");
  // Armed after the opening, so that it strikes the second block. The value 1 ends at its comma
  // within the first block; the next read skips 126 blanks to the block's end and meets the
  // failure.
  fake.fail_next(FakePlatform::Call::read_next, Failure::device(DeviceFailure::data_error));
  EXPECT_EQ(number(), 1);
  EXPECT_EQ(error_of([&] { number(); }), error::medium_failure);
}

}  // namespace
}  // namespace accredate::files
