#include "textfile/text_file.h"

#include <limits>

namespace league {

namespace {

constexpr int kEndOfInputByte = 26;
constexpr int kCarriageReturn = '\r';
constexpr int kLineFeed = '\n';

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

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
    if (magnitude <= kLimit) magnitude = magnitude * 10 + (text[pos] - '0');
    ++digits;
    ++pos;
  }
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

TextReader::TextReader(std::istream& in) : buffer_(in.rdbuf()) {
  if (buffer_ == nullptr) ended_ = true;
}

int TextReader::get() {
  using Traits = std::streambuf::traits_type;
  if (ended_) return kEnd;
  const auto next = buffer_->sbumpc();
  if (Traits::eq_int_type(next, Traits::eof())) {
    ended_ = true;
    return kEnd;
  }
  const int byte = static_cast<unsigned char>(Traits::to_char_type(next));
  if (byte == kEndOfInputByte) {
    ended_ = true;
    return kEnd;
  }
  if (byte == kCarriageReturn &&
      Traits::eq_int_type(buffer_->sgetc(), Traits::to_int_type('\n'))) {
    buffer_->sbumpc();
    return kLineFeed;
  }
  return byte;
}

bool TextReader::read_line(std::string& line) {
  line.clear();
  while (line.size() < kLinePieceMax) {
    const int c = get();
    if (c == kEnd) break;
    line.push_back(static_cast<char>(c));
    if (c == kLineFeed) break;
  }
  return !line.empty();
}

void split_tokens(std::string_view text, std::size_t max_tokens,
                  std::vector<std::string_view>& tokens) {
  tokens.clear();
  std::size_t pos = 0;
  while (tokens.size() < max_tokens) {
    while (pos < text.size() && is_white_space(text[pos])) ++pos;
    if (pos == text.size()) break;
    const std::size_t start = pos;
    while (pos < text.size() && !is_white_space(text[pos])) ++pos;
    tokens.push_back(text.substr(start, pos - start));
  }
}

std::string_view without_line_end(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  return line;
}

IntScan scan_int(std::string_view text, std::size_t pos) {
  while (pos < text.size() && is_white_space(text[pos])) ++pos;
  return scan_signed_digits(text, pos);
}

IntScan leading_int(std::string_view token) {
  return scan_signed_digits(token, 0);
}

}  // namespace league
