#include "textfile/text_file.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>

namespace league {

namespace {

constexpr int kEndOfInputByte = 26;
constexpr int kCarriageReturn = '\r';
constexpr int kLineFeed = '\n';
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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

TextReader::TextReader(std::istream& in, ReadNotices* notices)
    : in_(in), source_(in.rdbuf()), notices_(notices) {
  if (source_ == nullptr) ended_ = true;
}

TextReader::~TextReader() {
  if (source_ != nullptr && next_ < end_) {
    source_->pubseekoff(-static_cast<std::streamoff>(end_ - next_),
                        std::ios::cur, std::ios::in);
  }
}

bool TextReader::fill() {
  while (next_ == end_) {
    if (ended_) return false;
    read_chunk();
  }
  return true;
}

void TextReader::read_chunk() {
  next_ = 0;
  end_ = 0;
  try {
    end_ = static_cast<std::size_t>(source_->sgetn(
        chunk_.data(), static_cast<std::streamsize>(chunk_.size())));
  } catch (const std::exception&) {
    // A file buffer throws when the system fails a read (a folder, a
    // failing disk).
    in_.setstate(std::ios::badbit);
  }
  if (end_ == 0) {
    ended_ = true;
    return;
  }
  if (at_start_) {
    at_start_ = false;
    // Notepad may save a file with a UTF-8 byte-order mark in front.
    if (std::string_view(chunk_.data(), end_).starts_with(kByteOrderMark)) {
      next_ = kByteOrderMark.size();
      notice(1, NoticeKind::kByteOrderMark);
    }
  }
}

int TextReader::get() {
  if (ended_ || !fill()) return kEnd;
  const int byte = static_cast<unsigned char>(chunk_[next_++]);
  if (byte == kEndOfInputByte) {
    if (takes_notices() && (next_ < end_ || (read_chunk(), end_ > 0))) {
      notice(next_line_number(), NoticeKind::kEndOfInputByte);
    }
    ended_ = true;
    return kEnd;
  }
  if (byte == kCarriageReturn && fill() && chunk_[next_] == '\n') {
    ++next_;
  } else if (byte != kLineFeed) {
    return byte;
  }
  ++line_ends_;
  return kLineFeed;
}

bool TextReader::read_line(std::string& line) {
  line.clear();
  piece_line_ = next_line_number();
  while (line.size() < kLinePieceMax && !ended_ && fill()) {
    // Ordinary bytes go in one run; the others take the rules of get().
    const std::size_t stop =
        std::min(end_, next_ + (kLinePieceMax - line.size()));
    std::size_t run_end = stop;
    for (char special : {'\n', '\r', static_cast<char>(kEndOfInputByte)}) {
      const void* found =
          std::memchr(chunk_.data() + next_, special, run_end - next_);
      if (found != nullptr) {
        run_end = static_cast<std::size_t>(static_cast<const char*>(found) -
                                           chunk_.data());
      }
    }
    line.append(chunk_.data() + next_, run_end - next_);
    next_ = run_end;
    if (run_end == stop) continue;
    const int c = get();
    if (c == kEnd) break;
    line.push_back(static_cast<char>(c));
    if (c == kLineFeed) break;
  }
  // A full piece without its line end, and more of the line to come.
  if (line.size() == kLinePieceMax && line.back() != '\n' && !ended_ &&
      fill() && long_line_ != piece_line_) {
    long_line_ = piece_line_;
    notice(piece_line_, NoticeKind::kLongLine);
  }
  return !line.empty();
}

void TextReader::notice(std::size_t line, NoticeKind kind, std::string detail) {
  if (notices_ != nullptr) notices_->push_back({line, kind, std::move(detail)});
}

void split_tokens(std::string_view text, std::size_t max_tokens,
                  std::vector<std::string_view>& tokens) {
  tokens.clear();
  const char* next = text.data();
  const char* const end = next + text.size();
  while (tokens.size() < max_tokens) {
    while (next != end && is_white_space(*next)) ++next;
    if (next == end) break;
    const char* const start = next;
    while (next != end && !is_white_space(*next)) ++next;
    tokens.emplace_back(start, static_cast<std::size_t>(next - start));
  }
}

bool has_tokens(std::string_view text, std::size_t count) {
  std::vector<std::string_view> tokens;
  split_tokens(text, count, tokens);
  return tokens.size() == count;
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
