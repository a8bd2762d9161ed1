#include "overview/page_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace league {
namespace {

TEST(PageTextTest, MakesEveryByteUtf8) {
  const struct {
    std::string bytes;
    std::string utf8;
  } kCases[] = {
      {"Ana", "Ana"},
      {"J\xC3\xBCrgen", "J\xC3\xBCrgen"},  // UTF-8 stays
      {"J\xFCrgen", "J\xC3\xBCrgen"},      // Windows-1252 ü
      {"\x80uro",
       "\xE2\x82\xAC"
       "uro"},                               // Windows-1252 €
      {"a\x81z", "a\xEF\xBF\xBDz"},          // undefined in the code page
      {"a\x01z\tb", "a\xEF\xBF\xBDz\tb"},    // a control byte; a tab stays
      {"a\x7Fz", "a\xEF\xBF\xBDz"},          // DEL is one too
      {"\xFC\x7F", "\xC3\xBC\xEF\xBF\xBD"},  // also in Windows-1252
      {std::string("a\0z", 3), "a\xEF\xBF\xBDz"},
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // no surrogates
      {"\xC3", "\xC3\x83"},                              // cut short: not UTF-8
      {"\xF0\x9F\x8E\x89", "\xF0\x9F\x8E\x89"},          // four bytes
      {"\xF4\x90\x80\x80", "\xC3\xB4\xEF\xBF\xBD\xE2\x82\xAC\xE2\x82\xAC"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(to_utf8(c.bytes), c.utf8) << c.bytes;
  }
}

TEST(PageTextTest, EscapesMarkupInTextAndAttributes) {
  EXPECT_EQ(html_text("<script>alert('x')</script>&\"\xFC"),
            "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&amp;&quot;"
            "\xC3\xBC");
  // Each character alone in plain ASCII, where the escape takes its
  // shortest way: a name that opens a tag and never closes it is still
  // an element to the browser.
  const struct {
    std::string bytes;
    std::string html;
  } kCases[] = {
      {"Ana_Lind", "Ana_Lind"},
      {"<meta", "&lt;meta"},
      {"a>b", "a&gt;b"},
      {"R&D", "R&amp;D"},
      {"x\"y", "x&quot;y"},
      {"O'Neil", "O&#39;Neil"},
      {"a\x7Fz", "a\xEF\xBF\xBDz"},  // DEL, which no page should hold
      {"a\x1Fz", "a\xEF\xBF\xBDz"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(html_text(c.bytes), c.html) << c.bytes;
  }
}

TEST(PageTextTest, Numbers) {
  EXPECT_EQ(group_thousands(0), "0");
  EXPECT_EQ(group_thousands(999), "999");
  EXPECT_EQ(group_thousands(1000), "1,000");
  EXPECT_EQ(group_thousands(-1234567), "-1,234,567");
  EXPECT_EQ(group_thousands(std::numeric_limits<std::int64_t>::min()),
            "-9,223,372,036,854,775,808");

  EXPECT_EQ(format_tenths(273, 10), "27.3");
  EXPECT_EQ(format_tenths(2, 3), "0.7");   // rounded, not cut
  EXPECT_EQ(format_tenths(1, 20), "0.1");  // half away from zero
  EXPECT_EQ(format_tenths(-1, 20), "-0.1");
  EXPECT_EQ(format_tenths(-1, 30), "0.0");
  EXPECT_EQ(format_tenths(5, 0), "");

  EXPECT_EQ(short_amount(0), "0");
  EXPECT_EQ(short_amount(500), "500");
  EXPECT_EQ(short_amount(250000), "250K");
  EXPECT_EQ(short_amount(1500000), "1.5M");
  EXPECT_EQ(short_amount(48259999), "48.25M");  // rounded down
  EXPECT_EQ(short_amount(-2000), "-2K");
}

TEST(PageTextTest, ShortensByCharactersNotBytes) {
  EXPECT_EQ(shortened("harbour", 7), "harbour");
  EXPECT_EQ(shortened("harbours", 7), "harbou\xE2\x80\xA6");
  EXPECT_EQ(shortened("\xC3\xBC\xC3\xBC\xC3\xBC", 2), "\xC3\xBC\xE2\x80\xA6");
  EXPECT_EQ(shortened("\xFC\xFC", 2), "\xC3\xBC\xC3\xBC");
}

}  // namespace
}  // namespace league
