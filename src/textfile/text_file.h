// The rules for reading and writing the league's text files.
//
// Every file is opened in binary mode and the text-mode rules are applied
// here, so that every platform reads and writes the same bytes:
//   - on reading, CR LF is one line end (delivered as LF), a lone CR is an
//     ordinary character (white space between tokens), and a byte of value
//     26 ends the input;
//   - a line is read in pieces of at most 254 characters, each piece keeping
//     the line end that stops it (a previous report's lines, which hold the
//     officials' notes, are read whole);
//   - a UTF-8 byte-order mark at the very start is skipped;
//   - on writing, every line end is CR LF.
#ifndef LEAGUE_TEXTFILE_TEXT_FILE_H_
#define LEAGUE_TEXTFILE_TEXT_FILE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "textfile/ascii.h"
#include "textfile/read_notice.h"

namespace league {

// The most characters one line read takes, its line end included.
inline constexpr std::size_t kLinePieceMax = 254;

// What every writer puts at the end of a line.
inline constexpr std::string_view kLineEnd = "\r\n";

// Reads a file's bytes by the text-file rules above. The pieces it
// delivers are views into those bytes, which must outlive them.
class TextReader {
 public:
  static constexpr int kEnd = -1;

  // With `notices`, the reader records there a byte-order mark, a byte 26
  // before the end of the input and each line read in pieces.
  explicit TextReader(std::string_view bytes, ReadNotices* notices = nullptr);

  // The next character after the line-end translation, as an unsigned byte
  // value, or kEnd once the input has ended.
  int get();

  // Takes the next line piece. It keeps the line end that stops it as the
  // file has it, LF or CR LF; a CR LF counts as one character toward the
  // 254. Returns false, with `line` empty, at the end of the input.
  bool read_line(std::string_view& line);

  // Takes the rest of the line whole, whatever its length, with the line
  // end that stops it; as read_line() otherwise. A long line read so has
  // no notice: nothing of it is lost.
  bool read_whole_line(std::string_view& line);

  // The line, counted from 1, on which the last piece read starts, or on
  // which the next character from get() stands.
  std::size_t line_number() const { return piece_line_; }
  std::size_t next_line_number() const { return line_ends_ + 1; }

  // Whether the last piece read is part of a line that is read in pieces,
  // which has its own notice.
  bool piece_of_long_line() const { return piece_of_long_line_; }

  // What follows a byte 26 that ends the input early: bytes that are never
  // read. Empty when there is none.
  std::string_view after_end_byte() const { return after_end_byte_; }

  // Records a notice, when the reader has somewhere to put it.
  void notice(std::size_t line, NoticeKind kind, std::string detail = {},
              std::string extra = {});
  void notice(ReadNotice notice);
  bool takes_notices() const { return notices_ != nullptr; }

 private:
  // Called when a read goes past the last byte.
  void reach_end();

  std::string_view bytes_;           // up to a byte 26, if there is one
  std::string_view after_end_byte_;  // what follows that byte
  std::size_t next_ = 0;             // the next byte to deliver
  bool cut_at_end_byte_ = false;
  bool end_byte_noticed_ = false;
  ReadNotices* notices_;
  std::size_t line_ends_ = 0;   // line feeds delivered so far
  std::size_t piece_line_ = 0;  // where the last piece starts
  std::size_t long_line_ = 0;   // the last line noticed as long
  bool line_goes_on_ = false;   // the last piece ended inside its line
  bool piece_of_long_line_ = false;
};

namespace detail {
constexpr std::array<bool, 256> white_space_table() {
  std::array<bool, 256> table{};
  for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) table[c] = true;
  return table;
}
inline constexpr std::array<bool, 256> kWhiteSpace = white_space_table();
}  // namespace detail

// Blank, tab, line feed, vertical tab, form feed and carriage return.
// Every other byte, those above 127 included, is an ordinary character.
constexpr bool is_white_space(char c) {
  return detail::kWhiteSpace[static_cast<unsigned char>(c)];
}

// Walks the tokens of `text` (longest runs of non-white-space characters)
// one after another. The views point into `text`.
class TokenCursor {
 public:
  explicit TokenCursor(std::string_view text)
      : next_(text.data()), end_(text.data() + text.size()) {}

  // Takes the next token; false when there is none left.
  bool next(std::string_view& token) {
    while (next_ != end_ && is_white_space(*next_)) ++next_;
    if (next_ == end_) return false;
    const char* const start = next_;
    while (next_ != end_ && !is_white_space(*next_)) ++next_;
    token = std::string_view(start, static_cast<std::size_t>(next_ - start));
    return true;
  }

 private:
  const char* next_;
  const char* end_;
};

// Splits `text` into its tokens (longest runs of non-white-space
// characters), keeping at most `max_tokens` of them. The views point into
// `text`. `tokens` is cleared first.
void split_tokens(std::string_view text, std::size_t max_tokens,
                  std::vector<std::string_view>& tokens);

// For a reader that stops at a limit: reads on to the end of the input and
// records one notice of `kind` at the first of the lines for which
// `counts` holds, with their number as the detail, if there are any.
template <typename Counts>
void notice_lines_past_limit(TextReader& reader, NoticeKind kind,
                             Counts counts) {
  std::string_view line;
  std::size_t first_line = 0;
  std::size_t count = 0;
  while (reader.read_line(line)) {
    if (!counts(line)) continue;
    if (count++ == 0) first_line = reader.line_number();
  }
  if (count > 0) reader.notice(first_line, kind, std::to_string(count));
}

// How many lines of `text` hold more than white space.
std::size_t lines_with_text(std::string_view text);

// Whether `bytes` hold a file saved as Unicode (UTF-16): it starts with
// the byte-order mark FF FE or FE FF, or a NUL byte comes before its end
// (a byte 26 ends it). No league file is such a file: read as text, it
// would be a string of one-letter words and NULs.
bool saved_as_utf16(std::string_view bytes);

// Whether the lines of `bytes` end in CR alone, as old Mac programs save
// them: there is a CR and no LF before the end (a byte 26 ends it). Read
// by the rules above, such a file is one long line read in pieces: a
// roster would give no player, a report no note.
bool saved_with_cr_line_ends(std::string_view bytes);

// A cell of a CSV line without the blanks and the double quotes around it.
std::string_view csv_cell(std::string_view cell);

// The separator of a spreadsheet's CSV, ',' or ';', when the first line
// of `bytes` is the column names `names` joined by it (cells perhaps in
// double quotes, blanks around them); 0 otherwise. At least three cells
// must be such names, so a header typed with a comma or two in it is
// still a header.
char csv_separator(std::string_view bytes,
                   const std::vector<std::string_view>& names);

// Whether `text` holds at least `count` tokens.
bool has_tokens(std::string_view text, std::size_t count);

// Removes one trailing line end (LF or CR LF), if there is one.
std::string_view without_line_end(std::string_view line);

enum class IntStatus {
  kNoDigits,    // no digit after the optional sign
  kOk,          // a value within the 32-bit signed range
  kOutOfRange,  // digits whose value does not fit 32 bits
};

struct IntScan {
  IntStatus status = IntStatus::kNoDigits;
  std::int32_t value = 0;
  std::size_t end = 0;  // index just past the last character taken
};

// Scans an integer field starting at `pos`: skips white space, takes an
// optional sign and the decimal digits up to the first other character.
// Leading zeros do not count toward the range.
IntScan scan_int(std::string_view text, std::size_t pos);

namespace detail {
// leading_int() for a token that starts with a sign, has no digit, or has
// more than nine digits.
IntScan leading_int_in_full(std::string_view token);
}  // namespace detail

// The leading integer of a token: its optional sign and the digits that
// follow, with no white space skipped. The value is 0 when no digit comes.
// Inline, as a roster converts most of its tokens through it.
inline IntScan leading_int(std::string_view token) {
  // Up to nine digits, the usual token, always fit 32 bits.
  constexpr std::size_t kAlwaysFits = 9;
  std::uint32_t magnitude = 0;
  std::size_t end = 0;
  while (end < token.size() && end < kAlwaysFits && is_digit(token[end])) {
    magnitude = magnitude * 10 + static_cast<std::uint32_t>(token[end] - '0');
    ++end;
  }
  if (end == 0 || (end == kAlwaysFits && end < token.size())) {
    return detail::leading_int_in_full(token);
  }
  return {IntStatus::kOk, static_cast<std::int32_t>(magnitude), end};
}

}  // namespace league

#endif  // LEAGUE_TEXTFILE_TEXT_FILE_H_
