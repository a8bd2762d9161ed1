/*
 * Turns raw bytes into clean UTF-8, escaped HTML and shortened labels, and formats integers for
 * display. The byte-to-text paths rest on to_utf8, which settles the encoding for the whole input
 * and replaces control characters; only the plain ASCII shortcut in append_html_text goes round
 * it. Shortening does not escape, so a label is shortened first and escaped after: the other way
 * round, the cut could split an entity. The number formatters stand apart from this, and nothing
 * here keeps state between calls.
 */
#include "overview/page_text.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace league {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 from 0x80 to 0x9F; 0 where the code page defines nothing.
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

unsigned byte_at(std::string_view bytes, std::size_t i) {
  return static_cast<unsigned char>(bytes[i]);
}

// The length of the well-formed UTF-8 sequence at `i`, or 0.
std::size_t utf8_sequence(std::string_view bytes, std::size_t i) {
  const unsigned lead = byte_at(bytes, i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned low = 0x80;
  unsigned high = 0xBF;  // the range of the second byte
  // 0x80 to 0xBF only continue a character, and 0xC0 and 0xC1 could only begin overlong forms, so
  // none of them counts as a lead byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // A smaller second byte would spell a code below U+0800, which has a shorter form.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // Rejects a sequence cut off by the end of the input before the loop reads past it. The
  // subtraction cannot wrap, since callers keep `i` below the size.
  if (bytes.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned next = byte_at(bytes, i + k);
    if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) {
      return 0;
    }
  }
  return length;
}

bool is_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = utf8_sequence(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// Tab is kept, but LF and CR count as controls. Bytes from 0x80 up do not, so testing UTF-8 byte
// by byte cannot break a multi-byte character.
bool is_control(unsigned byte) {
  return (byte < 0x20 && byte != '\t') || byte == 0x7F;
}

// Writes at most three bytes, so `code` must not exceed 0xFFFF; the callers' table values, single
// bytes and U+FFFD all fit. For example, 0x20AC becomes E2 82 AC.
void append_utf8(std::string& out, char32_t code) {
  const auto put = [&out](unsigned bits) {
    out += static_cast<char>(static_cast<unsigned char>(bits));
  };
  if (code < 0x80) {
    put(code);
  } else if (code < 0x800) {
    put(0xC0 | (code >> 6));
    put(0x80 | (code & 0x3F));
  } else {
    put(0xE0 | (code >> 12));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  }
}

}  // namespace

// One malformed sequence makes the whole input Windows-1252. "Caf" followed by a lone 0xE9 fails
// the UTF-8 check, so that byte becomes U+00E9, written C3 A9. Empty input passes as UTF-8 and
// stays empty.
std::string to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  if (is_utf8(bytes)) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (is_control(byte_at(bytes, i))) {
        append_utf8(out, kReplacement);
      } else {
        out += bytes[i];
      }
    }
    return out;
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned byte = byte_at(bytes, i);
    // From 0xA0 up, Windows-1252 and Unicode agree, so the byte is already the code.
    char32_t code = byte;
    if (is_control(byte)) {
      code = kReplacement;
    } else if (byte >= 0x80 && byte < 0xA0) {
      code = kWindows1252High[byte - 0x80];
      if (code == 0) code = kReplacement;
    }
    append_utf8(out, code);
  }
  return out;
}

void append_html_text(std::string& out, std::string_view bytes) {
  // Most names and notes are plain ASCII with nothing to escape.
  const bool plain = std::all_of(bytes.begin(), bytes.end(), [](char c) {
    const unsigned byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x7F && c != '&' && c != '<' && c != '>' &&
           c != '"' && c != '\'';
  });
  if (plain) {
    out += bytes;
    return;
  }
  // Escaping single bytes is sound here because every byte of a multi-byte UTF-8 character is 0x80
  // or more and cannot match these cases.
  for (char c : to_utf8(bytes)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
}

std::string html_text(std::string_view bytes) {
  std::string out;
  append_html_text(out, bytes);
  return out;
}

std::string group_thousands(std::int64_t number) {
  // The magnitude as unsigned: the most negative number has no positive.
  std::uint64_t magnitude = number < 0 ? 0 - static_cast<std::uint64_t>(number)
                                       : static_cast<std::uint64_t>(number);
  std::string reversed;
  int digits = 0;
  // Digits come out lowest first, with a comma before every further group of three: 1234567 builds
  // "765,432,1", which is reversed at the end. The body runs once even for zero, giving "0".
  do {
    if (digits > 0 && digits % 3 == 0) reversed += ',';
    reversed += static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
    ++digits;
  } while (magnitude > 0);
  if (number < 0) reversed += '-';
  return {reversed.rbegin(), reversed.rend()};
}

std::string format_tenths(std::int64_t numerator, std::int64_t denominator) {
  if (denominator == 0) return "";
  const bool negative = (numerator < 0) != (denominator < 0);
  // Page figures are far below the range where these products overflow.
  const std::uint64_t n = numerator < 0
                              ? 0 - static_cast<std::uint64_t>(numerator)
                              : static_cast<std::uint64_t>(numerator);
  const std::uint64_t d = denominator < 0
                              ? 0 - static_cast<std::uint64_t>(denominator)
                              : static_cast<std::uint64_t>(denominator);
  // Adding half the denominator rounds halves away from zero: 2/3 gives (20 + 1) / 3 = 7, so
  // "0.7".
  const std::uint64_t tenths = (n * 10 + d / 2) / d;
  // A negative value that rounds to nothing, such as -1/30, shows as "0.0" without a sign.
  std::string text = negative && tenths > 0 ? "-" : "";
  text += std::to_string(tenths / 10);
  text += '.';
  text += static_cast<char>('0' + tenths % 10);
  return text;
}

// Cuts extra digits instead of rounding, so 1999999 with one decimal is "1.9M". Decimals stop once
// the remainder is used up: 1500 with two is "1.5K".
std::string short_amount(std::int64_t amount, int decimals) {
  constexpr std::int64_t kThousand = 1000;
  constexpr std::int64_t kMillion = 1000 * kThousand;
  const auto scaled = [decimals](std::int64_t value, std::int64_t unit,
                                 const char* suffix) {
    std::string text = std::to_string(value / unit);
    std::int64_t rest = value % unit;
    if (rest != 0 && decimals > 0) {
      text += '.';
      for (int place = 0; place < decimals && rest != 0; ++place) {
        rest *= 10;
        text += static_cast<char>('0' + rest / unit);
        rest %= unit;
      }
    }
    return text + suffix;
  };
  if (amount < 0) return "-" + short_amount(-amount, decimals);
  if (amount >= kMillion) return scaled(amount, kMillion, "M");
  if (amount >= kThousand) return scaled(amount, kThousand, "K");
  return std::to_string(amount);
}

// Counts code points, and the ellipsis takes up one of the `most`: "abcdef" with 4 gives "abc…",
// while "abcd" stays whole. A `most` of 0 means no limit.
std::string shortened(std::string_view text, std::size_t most) {
  std::string utf8 = to_utf8(text);
  std::size_t characters = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if ((byte_at(utf8, i) & 0xC0) == 0x80) continue;  // inside a character
    if (++characters == most && most > 0) {
      // The rest, if it is more than this character, gives way to "…".
      const std::size_t next = i + utf8_sequence(utf8, i);
      if (next < utf8.size()) return utf8.substr(0, i) + "\xE2\x80\xA6";  // …
    }
  }
  return utf8;
}

}  // namespace league
