// Text for a web page and a spreadsheet from the league's files: their
// bytes made UTF-8 and escaped, and the page's numbers. A name in a league
// file is any run of bytes, saved by Notepad in the system's code page or
// as UTF-8; on the page it is always text, never markup.
#ifndef LEAGUE_OVERVIEW_PAGE_TEXT_H_
#define LEAGUE_OVERVIEW_PAGE_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace league {

// `bytes` as UTF-8: kept as they are where they already are UTF-8, else
// read as Windows-1252, the code page of Notepad's "ANSI" in Western
// Europe. Control characters, and the bytes that code page leaves
// undefined, become U+FFFD; tabs stay.
std::string to_utf8(std::string_view bytes);

// to_utf8(bytes) with & < > " ' as character references: safe as an HTML
// element's text and inside a quoted attribute.
std::string html_text(std::string_view bytes);

// The same, appended to `out`.
void append_html_text(std::string& out, std::string_view bytes);

// `number` with a comma before each group of three digits: "-12,345,678".
std::string group_thousands(std::int64_t number);

// numerator / denominator rounded to one decimal, half away from zero
// ("27.3", "-0.5"); "" when the denominator is 0.
std::string format_tenths(std::int64_t numerator, std::int64_t denominator);

// An amount in few characters, rounded down to at most `decimals` decimals
// of its unit (two unless said): "500", "250K", "1.5M", "48.25M".
std::string short_amount(std::int64_t amount, int decimals = 2);

// `text`, made UTF-8, cut to at most `most` characters: the last one kept
// is then "…".
std::string shortened(std::string_view text, std::size_t most);

}  // namespace league

#endif  // LEAGUE_OVERVIEW_PAGE_TEXT_H_
