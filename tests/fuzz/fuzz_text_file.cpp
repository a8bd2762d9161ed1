// The line reader, the splitter and the integer scans against plain
// reference versions of the same rules.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "textfile/text_file.h"

namespace {

using league::IntScan;
using league::IntStatus;

// The input after the text rules: without a leading UTF-8 byte-order
// mark, up to byte 26, CR LF as LF.
std::string translated(const std::string& bytes) {
  std::string text;
  const std::size_t start = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  for (std::size_t i = start; i < bytes.size() && bytes[i] != '\x1a'; ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      continue;
    }
    text += bytes[i];
  }
  return text;
}

void check_int_scan(std::string_view token) {
  const IntScan scan = league::leading_int(token);
  std::size_t digits_start = 0;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) digits_start = 1;
  const bool has_digit = token.size() > digits_start &&
                         token[digits_start] >= '0' &&
                         token[digits_start] <= '9';
  if (!has_digit) {
    FUZZ_CHECK(scan.status == IntStatus::kNoDigits && scan.value == 0);
    return;
  }
  const std::string number(token.substr(0, scan.end));
  errno = 0;
  const long long reference = std::strtoll(number.c_str(), nullptr, 10);
  const bool fits = errno != ERANGE &&
                    reference >= std::numeric_limits<std::int32_t>::min() &&
                    reference <= std::numeric_limits<std::int32_t>::max();
  if (fits) {
    FUZZ_CHECK(scan.status == IntStatus::kOk && scan.value == reference);
  } else {
    FUZZ_CHECK(scan.status == IntStatus::kOutOfRange);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  league::TextReader reader(bytes);
  std::string_view piece;
  std::string joined;
  std::vector<std::string_view> tokens;
  bool had_last_piece = false;
  while (reader.read_line(piece)) {
    // A piece keeps its line end as the file has it; CR LF counts as one
    // character.
    const std::string line =
        piece.ends_with("\r\n")
            ? std::string(piece.substr(0, piece.size() - 2)) + "\n"
            : std::string(piece);
    // Only the input's last piece stops short without a line end.
    FUZZ_CHECK(!had_last_piece);
    FUZZ_CHECK(!line.empty() && line.size() <= league::kLinePieceMax);
    FUZZ_CHECK(line.find('\n') == std::string::npos ||
               line.find('\n') == line.size() - 1);
    had_last_piece = line.back() != '\n' && line.size() < league::kLinePieceMax;
    joined += line;
    league::split_tokens(line, 31, tokens);
    FUZZ_CHECK(tokens.size() <= 31);
    for (std::string_view token : tokens) {
      FUZZ_CHECK(!token.empty());
      for (char c : token) FUZZ_CHECK(!league::is_white_space(c));
      check_int_scan(token);
    }
  }
  FUZZ_CHECK(joined == translated(bytes));
  // A file whose text holds a NUL byte, or that starts with a UTF-16
  // byte-order mark, is never taken for a text file of the league.
  const bool nul_in_text = translated(bytes).find('\0') != std::string::npos;
  const bool utf16_mark =
      bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0;
  FUZZ_CHECK(league::saved_as_utf16(bytes) == (nul_in_text || utf16_mark));
  // A CSV header is the first line's names joined by its separator.
  const char separator = league::csv_separator(bytes, {"a", "b", "c"});
  FUZZ_CHECK(separator == 0 || separator == ',' || separator == ';');
  if (separator != 0) {
    const std::string first_line =
        translated(bytes).substr(0, translated(bytes).find('\n'));
    FUZZ_CHECK(first_line.find(separator) != std::string::npos);
  }
  return 0;
}
