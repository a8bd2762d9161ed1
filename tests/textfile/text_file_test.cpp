#include "textfile/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace league {
namespace {

std::vector<std::string> read_all_lines(const std::string& bytes) {
  TextReader reader(bytes);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.read_line(line)) lines.emplace_back(line);
  EXPECT_FALSE(reader.read_line(line)) << "the end of input stays the end";
  EXPECT_TRUE(line.empty());
  return lines;
}

using Lines = std::vector<std::string>;

TEST(TextReaderTest, AppliesTheLineEndRules) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a\nb\n", {"a\n", "b\n"}},
      {"a\r\nb\r\n", {"a\r\n", "b\r\n"}},  // a piece keeps its line end
      {"last line without end", {"last line without end"}},
      {"a\rb\r\n", {"a\rb\r\n"}},  // a lone CR is an ordinary byte
      {"a\r\r\n", {"a\r\r\n"}},
      {"ends in CR\r", {"ends in CR\r"}},  // nothing follows it
      {"\n\n", {"\n", "\n"}},
      {"a\nb\x1a"
       "c\nd\n",
       {"a\n", "b"}},  // byte 26 ends the input
      {"\x1a"
       "after",
       {}},
      {"a\r\x1a\n", {"a\r"}},
      {std::string("nul\0byte\n", 9), {std::string("nul\0byte\n", 9)}},
      {"\xe9t\xe9\xff\n", {"\xe9t\xe9\xff\n"}},
      // A UTF-8 byte-order mark is skipped at the very start only.
      {"\xEF\xBB\xBF"
       "a\n",
       {"a\n"}},
      {"\xEF\xBB\xBF", {}},
      {"\xEF\xBB"
       "a\n",
       {"\xEF\xBB"
        "a\n"}},
      {"a\n\xEF\xBB\xBF\n", {"a\n", "\xEF\xBB\xBF\n"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_all_lines(c.bytes), c.lines) << "input: " << c.bytes;
  }
}

TEST(WithoutLineEndTest, RemovesOneLfOrCrLf) {
  for (const auto& [piece, text] :
       std::vector<std::pair<std::string_view, std::string_view>>{
           {"a\n", "a"},
           {"a\r\n", "a"},
           {"a\r\r\n", "a\r"},  // only the CR before LF goes
           {"a\r", "a\r"},
           {"a\n\n", "a\n"},
           {"", ""}}) {
    EXPECT_EQ(without_line_end(piece), text) << piece;
  }
}

TEST(TextReaderTest, CutsLongLinesIntoPiecesOf254Characters) {
  const std::string a253(253, 'a');
  const std::string a254(254, 'a');
  // 253 characters and the line end fit one read.
  EXPECT_EQ(read_all_lines(a253 + "\n" + "x\n"), (Lines{a253 + "\n", "x\n"}));
  // CR LF counts as one character.
  EXPECT_EQ(read_all_lines(a253 + "\r\n"), (Lines{a253 + "\r\n"}));
  EXPECT_EQ(read_all_lines(a253 + "\r\r\n"), (Lines{a253 + "\r", "\r\n"}));
  // 254 characters leave the line end to a piece of its own.
  EXPECT_EQ(read_all_lines(a254 + "\n"), (Lines{a254, "\n"}));
  EXPECT_EQ(read_all_lines(a254 + "\r\n"), (Lines{a254, "\r\n"}));
  EXPECT_EQ(read_all_lines(std::string(600, 'b') + "\n"),
            (Lines{std::string(254, 'b'), std::string(254, 'b'),
                   std::string(92, 'b') + "\n"}));
}

// A file of several KiB: a CR LF that ends its 8 KiB is one line end like
// any other, and a byte 26 at its 16 KiB still ends the input.
TEST(TextReaderTest, LineEndsAndByte26DeepInALongFile) {
  constexpr std::size_t kChunk = 8192;
  const std::string line(99, 'a');  // 101 bytes with CR LF
  std::string text;
  while (text.size() + 101 < kChunk - 1) text += line + "\r\n";
  text += std::string(kChunk - 1 - text.size(), 'b') + "\r\n";  // CR last
  const std::size_t lines_before_edge = text.size() / 101 + 1;
  while (text.size() + 101 <= 2 * kChunk) text += line + "\r\n";
  text += std::string(2 * kChunk - text.size(), 'c');
  text +=
      "\x1a"
      "not read\r\n";
  ASSERT_EQ(text[kChunk - 1], '\r');
  ASSERT_EQ(text[2 * kChunk], '\x1a');

  const Lines lines = read_all_lines(text);
  ASSERT_EQ(lines.size(), lines_before_edge + (kChunk - 2) / 101 + 1);
  EXPECT_EQ(lines[lines_before_edge - 1].find('\r'),
            lines[lines_before_edge - 1].size() - 2);
  EXPECT_EQ(lines[lines_before_edge], line + "\r\n");
  EXPECT_EQ(lines.back().find_first_not_of('c'), std::string::npos);
}

// Each piece of a line read in pieces counts as a line of its own, and
// all of them stand on the line where the line starts.
TEST(TextReaderTest, TellsThePiecesOfALongLineAndWhereTheyStand) {
  // The piece, its line, and whether it is a piece of a long line.
  using Piece = std::tuple<std::string, std::size_t, bool>;
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Piece> pieces;
  };
  const std::string a253(253, 'a');
  const std::string a254(254, 'a');
  const Case cases[] = {
      {"253 characters and CR LF",
       a253 + "\r\nx\n",
       {{a253 + "\r\n", 1, false}, {"x\n", 2, false}}},
      {"254 characters and LF",
       a254 + "\nx\n",
       {{a254, 1, true}, {"\n", 1, true}, {"x\n", 2, false}}},
      {"254 characters at the end of the input",
       "x\n" + a254,
       {{"x\n", 1, false}, {a254, 2, false}}},
      {"254 characters and a byte 26",
       a254 + "\x1a" + "not read\r\n",
       {{a254, 1, false}}},
      {"600 characters",
       std::string(600, 'b') + "\r\n\r\n",
       {{std::string(254, 'b'), 1, true},
        {std::string(254, 'b'), 1, true},
        {std::string(92, 'b') + "\r\n", 1, true},
        {"\r\n", 2, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextReader reader(c.bytes);
    std::vector<Piece> pieces;
    for (std::string_view line; reader.read_line(line);) {
      pieces.emplace_back(line, reader.line_number(),
                          reader.piece_of_long_line());
    }
    EXPECT_EQ(pieces, c.pieces);
  }
}

// A whole line is what the pieces of one line make together, with its
// line numbers and its line end, and no notice however long it is.
TEST(TextReaderTest, ReadsWholeLinesOfAnyLength) {
  const std::string a600(600, 'a');
  const std::string bytes = "x\r\n" + a600 + "\r\n\r\n" + a600 + "\x1a" + "z";
  ReadNotices notices;
  TextReader reader(bytes, &notices);
  std::vector<std::pair<std::string, std::size_t>> lines;
  for (std::string_view line; reader.read_whole_line(line);) {
    lines.emplace_back(line, reader.line_number());
    EXPECT_FALSE(reader.piece_of_long_line());
  }
  const std::vector<std::pair<std::string, std::size_t>> expected = {
      {"x\r\n", 1}, {a600 + "\r\n", 2}, {"\r\n", 3}, {a600, 4}};
  EXPECT_EQ(lines, expected);
  ASSERT_EQ(notices.size(), 1u);  // the byte 26, and no long line
  EXPECT_EQ(notices[0].kind, NoticeKind::kEndOfInputByte);
  EXPECT_EQ(notices[0].line, 4u);
}

// The notices a reader records: a byte-order mark, each line read in
// pieces once, and a byte 26 only when something follows it.
TEST(TextReaderTest, NoticesWhatItPassesOver) {
  struct Expected {
    NoticeKind kind;
    std::size_t line;
    std::string detail;
  };
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Expected> notices;
  };
  const Case cases[] = {
      {"a plain file", "a\r\nb\r\n", {}},
      {"a byte-order mark",
       "\xEF\xBB\xBF"
       "a\r\n",
       {{NoticeKind::kByteOrderMark, 1, ""}}},
      {"a byte 26 that ends the file", "a\r\n\x1a", {}},
      {"a byte 26 with a line end after it",
       "a\r\n\x1a\r\n",
       {{NoticeKind::kEndOfInputByte, 2, "0"}}},
      {"a byte 26 inside the second line",
       "a\r\nb\x1a"
       "c\r\nd\r\n",
       {{NoticeKind::kEndOfInputByte, 2, "2"}}},
      {"253 characters and CR LF", std::string(253, 'a') + "\r\n", {}},
      {"254 characters at the end", "x\n" + std::string(254, 'a'), {}},
      {"254 characters and LF, twice",
       "x\n" + std::string(254, 'a') + "\n" + std::string(254, 'a') + "\n",
       {{NoticeKind::kLongLine, 2, ""}, {NoticeKind::kLongLine, 3, ""}}},
      {"a line of three pieces",
       std::string(600, 'a') + "\n",
       {{NoticeKind::kLongLine, 1, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReadNotices notices;
    TextReader reader(c.bytes, &notices);
    for (std::string_view line; reader.read_line(line);) {
    }
    ASSERT_EQ(notices.size(), c.notices.size());
    for (std::size_t i = 0; i < notices.size(); ++i) {
      EXPECT_EQ(notices[i].kind, c.notices[i].kind) << i;
      EXPECT_EQ(notices[i].line, c.notices[i].line) << i;
      EXPECT_EQ(notices[i].detail, c.notices[i].detail) << i;
    }
  }
}

// A reader that stops at its limit tells how many of the lines after it
// count, at the first of them: one line as well as many.
TEST(NoticeLinesPastLimitTest, CountsTheLinesThatCountFromTheFirst) {
  struct Case {
    std::string rest;  // what follows the limit's line
    std::size_t line;  // 0: no notice
    std::string count;
  };
  const Case cases[] = {
      {"", 0, ""},
      {"skip\r\n", 0, ""},
      {"count\r\n", 2, "1"},
      {"count", 2, "1"},
      {"skip\r\n\r\ncount\r\n", 4, "1"},
      {"skip\r\ncount\r\nskip\r\ncount\r\ncount\r\n", 3, "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rest);
    ReadNotices notices;
    const std::string bytes = "the limit's line\r\n" + c.rest;
    TextReader reader(bytes, &notices);
    std::string_view line;
    reader.read_line(line);
    notice_lines_past_limit(
        reader, NoticeKind::kPlayerPastLimit,
        [](std::string_view rest) { return rest.starts_with("count"); });
    if (c.line == 0) {
      EXPECT_TRUE(notices.empty());
      continue;
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, NoticeKind::kPlayerPastLimit);
    EXPECT_EQ(notices[0].line, c.line);
    EXPECT_EQ(notices[0].detail, c.count);
  }
}

// The bytes of a file are a view into a buffer that goes on after them
// (one buffer is kept from file to file): what lies beyond is never read.
TEST(TextReaderTest, ReadsNothingPastTheEndOfItsBytes) {
  {
    const std::string buffer = "a\r\n";
    TextReader reader(std::string_view(buffer).substr(0, 2));
    EXPECT_EQ(reader.get(), 'a');
    EXPECT_EQ(reader.get(), '\r');  // a CR at the end is no line end
    EXPECT_EQ(reader.get(), TextReader::kEnd);
  }
  {
    const std::string piece = std::string(253, 'a') + "\r";
    const std::string buffer = piece + "\nmore";
    TextReader reader(std::string_view(buffer).substr(0, piece.size()));
    std::string_view line;
    ASSERT_TRUE(reader.read_line(line));
    EXPECT_EQ(line, piece);
    EXPECT_FALSE(reader.read_line(line));
  }
}

TEST(TextReaderTest, GetDeliversUnsignedBytes) {
  TextReader reader("\xff\r\n");
  EXPECT_EQ(reader.get(), 0xff);
  EXPECT_EQ(reader.get(), '\n');
  EXPECT_EQ(reader.get(), TextReader::kEnd);
}

TEST(SplitTokensTest, SplitsAtTheSixWhiteSpaceBytesOnly) {
  std::vector<std::string_view> tokens;
  split_tokens(" a\tb\nc\vd\fe\rf  g\xa0h \x1b ", 100, tokens);
  EXPECT_EQ(tokens, (std::vector<std::string_view>{"a", "b", "c", "d", "e", "f",
                                                   "g\xa0h", "\x1b"}));
  split_tokens("one two three", 2, tokens);
  EXPECT_EQ(tokens, (std::vector<std::string_view>{"one", "two"}));
  split_tokens(" \t\r\n", 5, tokens);
  EXPECT_TRUE(tokens.empty());
}

// What a scan of `text` gives.
struct ScanCase {
  std::string_view text;
  IntStatus status;
  std::int32_t value;
  std::size_t end;
};

template <typename Scan>
void expect_scans(Scan scan, const std::vector<ScanCase>& cases) {
  for (const ScanCase& c : cases) {
    const IntScan got = scan(c.text);
    EXPECT_EQ(got.status, c.status) << c.text;
    EXPECT_EQ(got.value, c.value) << c.text;
    EXPECT_EQ(got.end, c.end) << c.text;
  }
}

TEST(IntegerScanTest, ScanIntSkipsWhiteSpaceAndStopsAtTheFirstOtherCharacter) {
  expect_scans(
      [](std::string_view text) { return scan_int(text, 0); },
      {
          {"42", IntStatus::kOk, 42, 2},
          {" \t-17 x", IntStatus::kOk, -17, 5},
          {"+8abc", IntStatus::kOk, 8, 2},
          {"0000000000012", IntStatus::kOk, 12, 13},
          {"2147483647", IntStatus::kOk, 2147483647, 10},
          {"-2147483648", IntStatus::kOk, -2147483647 - 1, 11},
          {"2147483648", IntStatus::kOutOfRange, 0, 10},
          {"-2147483649", IntStatus::kOutOfRange, 0, 11},
          {"-21474836480", IntStatus::kOutOfRange, 0, 12},
          {"99999999999999999999999", IntStatus::kOutOfRange, 0, 23},
          // 2^64 + 32 and its negative: 32 and -32 to a scan that lets the
          // magnitude wrap.
          {"18446744073709551648", IntStatus::kOutOfRange, 0, 20},
          {"-18446744073709551648", IntStatus::kOutOfRange, 0, 21},
          {"", IntStatus::kNoDigits, 0, 0},
          {"   ", IntStatus::kNoDigits, 0, 3},
          {"-", IntStatus::kNoDigits, 0, 1},
          {"- 5", IntStatus::kNoDigits, 0, 1},
          {"abc", IntStatus::kNoDigits, 0, 0},
          // Views that the same line goes on after.
          {std::string_view("  5", 1), IntStatus::kNoDigits, 0, 1},
          {std::string_view("-5").substr(0, 0), IntStatus::kNoDigits, 0, 0},
          {std::string_view("125", 2), IntStatus::kOk, 12, 2},
      });
}

TEST(IntegerScanTest, LeadingIntSkipsNothing) {
  // Short runs of digits take a quicker way than long ones, signs and
  // tokens without digits; both must agree at the edge of nine digits.
  expect_scans(leading_int,
               {
                   {"12abc", IntStatus::kOk, 12, 2},
                   {"-3", IntStatus::kOk, -3, 2},
                   {"+7", IntStatus::kOk, 7, 2},
                   {" 5", IntStatus::kNoDigits, 0, 0},
                   {"abc", IntStatus::kNoDigits, 0, 0},
                   {"", IntStatus::kNoDigits, 0, 0},
                   {"12345678", IntStatus::kOk, 12345678, 8},
                   {"123456789", IntStatus::kOk, 123456789, 9},
                   {"123456789x", IntStatus::kOk, 123456789, 9},
                   {"1234567890", IntStatus::kOk, 1234567890, 10},
                   {"000000000012", IntStatus::kOk, 12, 12},
                   {"2147483647", IntStatus::kOk, 2147483647, 10},
                   {"3000000000", IntStatus::kOutOfRange, 0, 10},
                   {"18446744073709551648", IntStatus::kOutOfRange, 0, 20},
                   {std::string_view("125", 2), IntStatus::kOk, 12, 2},
               });
}

TEST(SavedAsUtf16Test, ByteOrderMarksAndNulBytesBeforeTheEnd) {
  const std::pair<std::string, bool> cases[] = {
      {"\xFF\xFEl\0i\0", true},
      {"\xFE\xFF\0l\0i", true},
      {std::string("l\0i\0o\0n\0", 8), true},    // no byte-order mark
      {"\xEF\xBB\xBFlions\r\n", false},          // UTF-8 is text
      {"caf\xE9 \xFF\r\n", false},               // so are ANSI letters
      {std::string("lions\x1a\0\0", 8), false},  // after the end byte
      {"", false},
  };
  for (const auto& [bytes, utf16] : cases) {
    EXPECT_EQ(saved_as_utf16(bytes), utf16) << bytes;
  }
}

TEST(CsvSeparatorTest, OnlyColumnNamesJoinedBySeparators) {
  const std::vector<std::string_view> names = {"Name", "Age", "St", "Tk"};
  const std::pair<std::string, char> cases[] = {
      {"Name,Age,St,Tk\r\nAna,24,1,10\r\n", ','},
      {"\"Name\";\"Age\";\"St\";\"Tk\"\r\n", ';'},
      {"\xEF\xBB\xBFName, Age, St\n", ','},
      {"Name,Age\r\n", 0},                       // two names are too few
      {"Name  Age  St  Tk\r\n", 0},              // the league's own form
      {"Name Age, St, Tk (one word)\r\n", 0},    // commas typed by hand
      {"Ana,24,1,10\r\nName,Age,St,Tk\r\n", 0},  // only the first line
      {"", 0},
  };
  for (const auto& [bytes, separator] : cases) {
    EXPECT_EQ(csv_separator(bytes, names), separator) << bytes;
  }
}

TEST(CrLineEndsTest, ACrAndNoLfBeforeTheEnd) {
  const std::pair<std::string, bool> cases[] = {
      {"Name Age\rAna 24\r", true},
      {"lions\r", true},
      {"Name Age\r\nAna 24\r\n", false},  // Windows
      {"Name Age\nAna 24\n", false},      // Linux
      {"Name Age\rAna 24\r\n", false},    // a lone CR among line ends
      {"Name Age\x1a\r\n", false},        // not before the end byte...
      {"Name\rAge\x1a\n", true},          // ...where the file ends
      {"lions", false},
      {"", false},
  };
  for (const auto& [bytes, cr_only] : cases) {
    EXPECT_EQ(saved_with_cr_line_ends(bytes), cr_only) << bytes;
  }
}

TEST(TextReaderTest, TellsWhatFollowsAnEndByte) {
  ReadNotices notices;
  TextReader reader("one\r\n\x1atwo\r\n\r\nthree", &notices);
  std::string_view line;
  while (reader.read_line(line)) {
  }
  EXPECT_EQ(reader.after_end_byte(), "two\r\n\r\nthree");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, NoticeKind::kEndOfInputByte);
  EXPECT_EQ(notices[0].line, 2u);
  EXPECT_EQ(notices[0].detail, "2");  // lines with text after it
  EXPECT_EQ(lines_with_text(" \r\n\t\n"), 0u);
}
}  // namespace
}  // namespace league
