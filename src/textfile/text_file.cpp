/*
 * Reads text held in memory and takes it apart into lines, words and numbers. TextReader steps
 * through the bytes by character, by piece or by whole line; these reads share one position and
 * one count of line ends, so each goes on where the last one stopped. Its text stops before the
 * first byte 26, and what it meets on the way goes to the notices, when the caller gave a list.
 * The free functions split a line into tokens, scan integers, and tell from the bytes whether a
 * file was saved in another format.
 */
#include "textfile/text_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace league {

namespace {

constexpr int kEndOfInputByte = 26;
constexpr int kCarriageReturn = '\r';
constexpr int kLineFeed = '\n';
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Takes an optional sign and the digits after it, starting at `pos`.
IntScan scan_signed_digits(std::string_view text, std::size_t pos) {
  IntScan scan;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  // The magnitude stops growing once it is past every 32-bit value, so it
  // cannot overflow however many digits follow.
  constexpr std::int64_t kLimit =
      std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  std::size_t digits = 0;
  while (pos < text.size() && is_digit(text[pos])) {
    // The largest magnitude still multiplied is 2147483648, and ten times that plus 9 fits in 64
    // bits. That value itself must pass, since "-2147483648" is in range while "2147483648" is
    // not.
    if (magnitude <= kLimit) magnitude = magnitude * 10 + (text[pos] - '0');
    ++digits;
    ++pos;
  }
  // Set before the checks, so that the end is known for a failed scan too: after all the digits of
  // a number out of range, or just after a sign without digits.
  scan.end = pos;
  if (digits == 0) return scan;
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    scan.status = IntStatus::kOutOfRange;
    return scan;
  }
  scan.status = IntStatus::kOk;
  scan.value = static_cast<std::int32_t>(value);
  return scan;
}

}  // namespace

// The reader keeps views into `bytes`, which must outlive it and the lines it returns.
TextReader::TextReader(std::string_view bytes, ReadNotices* notices)
    : bytes_(bytes), notices_(notices) {
  // Notepad may save a file with a UTF-8 byte-order mark in front.
  if (bytes_.starts_with(kByteOrderMark)) {
    next_ = kByteOrderMark.size();
    notice(1, NoticeKind::kByteOrderMark);
  }
  const std::size_t end_byte = bytes_.find(static_cast<char>(kEndOfInputByte));
  if (end_byte != std::string_view::npos) {
    // Noticed only when something follows it.
    end_byte_noticed_ = end_byte + 1 == bytes_.size();
    cut_at_end_byte_ = true;
    after_end_byte_ = bytes_.substr(end_byte + 1);
    bytes_ = bytes_.substr(0, end_byte);
  }
}

// Every read that meets the end comes here, so the flag keeps the notice to one. The lines after
// the byte are counted only when there is a list to report to.
void TextReader::reach_end() {
  if (cut_at_end_byte_ && !end_byte_noticed_) {
    end_byte_noticed_ = true;
    if (notices_ != nullptr) {
      notice(next_line_number(), NoticeKind::kEndOfInputByte,
             std::to_string(lines_with_text(after_end_byte_)));
    }
  }
}

int TextReader::get() {
  if (next_ >= bytes_.size()) {
    reach_end();
    return kEnd;
  }
  // Without the cast a byte from 128 on could come out negative where char is signed.
  const int byte = static_cast<unsigned char>(bytes_[next_++]);
  // CR LF comes out as one line feed and counts as one line end; a CR alone is returned as it is.
  if (byte == kCarriageReturn && next_ < bytes_.size() &&
      bytes_[next_] == '\n') {
    ++next_;
  } else if (byte != kLineFeed) {
    return byte;
  }
  ++line_ends_;
  return kLineFeed;
}

// Returns the next piece with its line end, if it has one. A line of kLinePieceMax letters and
// then a line feed takes two pieces, the second holding the line feed alone.
bool TextReader::read_line(std::string_view& line) {
  line = {};
  piece_line_ = next_line_number();
  piece_of_long_line_ = false;
  if (next_ >= bytes_.size()) {
    reach_end();
    return false;
  }
  const char* const start = bytes_.data() + next_;
  const std::size_t rest = bytes_.size() - next_;
  const std::size_t window = std::min(rest, kLinePieceMax);
  const void* line_feed = std::memchr(start, '\n', window);
  std::size_t length = window;
  if (line_feed != nullptr) {
    length =
        static_cast<std::size_t>(static_cast<const char*>(line_feed) - start) +
        1;
  } else if (window == kLinePieceMax && rest > window &&
             start[window - 1] == '\r' && start[window] == '\n') {
    length = window + 1;  // the CR LF is one character, the 254th
  }
  next_ += length;
  line = std::string_view(start, length);
  const bool continues_a_line = line_goes_on_;
  line_goes_on_ = false;
  if (line.back() == '\n') {
    ++line_ends_;
  } else if (length < kLinePieceMax) {
    reach_end();  // the piece ends where the input does
  } else if (next_ < bytes_.size() || cut_at_end_byte_) {
    // A full piece without its line end, and more of the line to come.
    line_goes_on_ = next_ < bytes_.size();
    // One notice a line, however many pieces it takes.
    if (long_line_ != piece_line_) {
      long_line_ = piece_line_;
      notice(piece_line_, NoticeKind::kLongLine);
    }
  }
  // True for the last piece of a long line too, which ends the line but continues an earlier
  // piece.
  piece_of_long_line_ = continues_a_line || line_goes_on_;
  return true;
}

// Takes the line whatever its length, without a notice of a long one. After a read_line that
// stopped inside a line, it returns the rest of that line.
bool TextReader::read_whole_line(std::string_view& line) {
  line = {};
  piece_line_ = next_line_number();
  piece_of_long_line_ = false;
  line_goes_on_ = false;
  if (next_ >= bytes_.size()) {
    reach_end();
    return false;
  }
  const std::size_t line_feed = bytes_.find('\n', next_);
  const std::size_t end =
      line_feed == std::string_view::npos ? bytes_.size() : line_feed + 1;
  line = bytes_.substr(next_, end - next_);
  next_ = end;
  if (line_feed == std::string_view::npos) {
    reach_end();
  } else {
    ++line_ends_;
  }
  return true;
}

void TextReader::notice(std::size_t line, NoticeKind kind, std::string detail,
                        std::string extra) {
  if (notices_ != nullptr) {
    ReadNotice notice;
    notice.line = line;
    notice.kind = kind;
    notice.detail = std::move(detail);
    notice.extra = std::move(extra);
    notices_->push_back(std::move(notice));
  }
}

void TextReader::notice(ReadNotice notice) {
  if (notices_ != nullptr) notices_->push_back(std::move(notice));
}

void split_tokens(std::string_view text, std::size_t max_tokens,
                  std::vector<std::string_view>& tokens) {
  tokens.clear();
  TokenCursor cursor(text);
  std::string_view token;
  while (tokens.size() < max_tokens && cursor.next(token)) {
    tokens.push_back(token);
  }
}

// True for `count` tokens or more, since the split stops at `count`: "a b c" has 2 tokens here.
bool has_tokens(std::string_view text, std::size_t count) {
  std::vector<std::string_view> tokens;
  split_tokens(text, count, tokens);
  return tokens.size() == count;
}

std::size_t lines_with_text(std::string_view text) {
  std::size_t lines = 0;
  bool text_on_line = false;
  for (const char c : text) {
    if (c == '\n') {
      lines += text_on_line ? 1 : 0;
      text_on_line = false;
    } else if (!is_white_space(c)) {
      text_on_line = true;
    }
  }
  // The last line may lack a line feed: "a\n\nb" gives 2.
  return lines + (text_on_line ? 1 : 0);
}

bool saved_with_cr_line_ends(std::string_view bytes) {
  // Without a byte 26, find gives npos and substr keeps the whole text.
  const std::string_view text =
      bytes.substr(0, bytes.find(static_cast<char>(kEndOfInputByte)));
  // A line feed comes at the end of the first line of nearly every file.
  return text.find('\n') == std::string_view::npos &&
         text.find('\r') != std::string_view::npos;
}

bool saved_as_utf16(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    return true;
  }
  const std::string_view text =
      bytes.substr(0, bytes.find(static_cast<char>(kEndOfInputByte)));
  // UTF-16 without a mark still shows, because its ASCII characters each carry a zero byte.
  return text.find('\0') != std::string_view::npos;
}

std::string_view csv_cell(std::string_view cell) {
  const auto is_padding = [](char c) { return c == '"' || is_white_space(c); };
  while (!cell.empty() && is_padding(cell.front())) cell.remove_prefix(1);
  while (!cell.empty() && is_padding(cell.back())) cell.remove_suffix(1);
  return cell;
}

// Judges by the first line, or its first piece if that is long. "Name;Age;St" is one unknown cell
// when split at commas but three cells at semicolons, so with those names in `names` the answer is
// ';'. It is 0 when neither separator gives enough known names.
char csv_separator(std::string_view bytes,
                   const std::vector<std::string_view>& names) {
  constexpr std::size_t kMinNamedCells = 3;
  TextReader reader(bytes);
  std::string_view line;
  reader.read_line(line);
  line = without_line_end(line);
  for (const char separator : {',', ';'}) {
    std::size_t named_cells = 0;
    std::size_t start = 0;
    for (;;) {
      const std::size_t end =
          std::min(line.find(separator, start), line.size());
      const std::string_view cell = csv_cell(line.substr(start, end - start));
      if (std::find(names.begin(), names.end(), cell) != names.end()) {
        ++named_cells;
      }
      if (end == line.size()) break;
      start = end + 1;
    }
    if (named_cells >= kMinNamedCells) return separator;
  }
  return 0;
}

// Takes off one line end at most; a CR without a line feed stays.
std::string_view without_line_end(std::string_view line) {
  if (line.ends_with("\r\n")) {
    line.remove_suffix(2);
  } else if (line.ends_with('\n')) {
    line.remove_suffix(1);
  }
  return line;
}

// The scan's end counts from the start of `text`, not from `pos`.
IntScan scan_int(std::string_view text, std::size_t pos) {
  while (pos < text.size() && is_white_space(text[pos])) ++pos;
  return scan_signed_digits(text, pos);
}

namespace detail {

// Skips no white space, so a token that starts with anything but a sign or a digit yields no
// number.
IntScan leading_int_in_full(std::string_view token) {
  return scan_signed_digits(token, 0);
}

}  // namespace detail

}  // namespace league
