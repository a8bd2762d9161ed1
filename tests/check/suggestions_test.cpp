/*
 * Checks the helpers that turn a file name that was not found into advice: whether Windows can
 * open a name, whether two names are nearly the same, and how a name looks without regard to its
 * encoding. The hint tests compare whole messages, so any change of wording in them has to be made
 * here too. An empty hint means that nothing in the folder is worth suggesting.
 */
#include "check/suggestions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace league {
namespace {

// Device names are refused in any capitals and with an extension, as "Nul.txt" shows, but not as
// the beginning of a longer word such as "CONSOLE". A blank inside a name is allowed, one at its
// end is not, and a byte above 127 does no harm.
TEST(SuggestionsTest, WindowsNames) {
  const struct {
    const char* name;
    bool opens;
  } kCases[] = {
      {"lions", true},    {"", true},
      {"COM0", true},  // COM and LPT devices are numbered from 1
      {"LPT0.txt", true}, {"COM1", false},
      {"com9", false},    {"LPT1.dat", false},
      {"con", false},     {"Nul.txt", false},
      {"CONSOLE", true},  {"sub/aux", false},  // every part of the path
      {"aux\\x", false},  {"a|b", false},
      {"a:b", false},     {"a*b", false},
      {"a?b", false},     {"a\"b", false},
      {"a<b", false},     {"a>b", false},
      {"a\tb", false},    {"lions.", false},
      {"lions ", false},  // Windows drops a trailing blank
      {"li ons", true},   {"M\xFCller", true},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(opens_on_windows(c.name), c.opens) << '"' << c.name << '"';
  }
}

// Two changed, added or dropped letters still count as close, three do not: "tige" lacks two
// letters of "tigers", "tig" lacks three. The swap in "itgers" stays within the limit, as it is
// two changed letters.
TEST(SuggestionsTest, TwoEditsApart) {
  const struct {
    const char* a;
    const char* b;
    bool close;
  } kCases[] = {
      {"tigers", "tigers", true},
      {"tigers", "tixxrs", true},
      {"tigers", "txxxrs", false},
      {"tigers", "tige", true},
      {"tigers", "tig", false},
      {"tigers", "tigersxx", true},
      {"tigers", "tigersxxx", false},
      {"tigers", "itgers", true},
      {"", "ab", true},
      {"", "abc", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(within_two_edits(c.a, c.b), c.close) << c.a << " " << c.b;
    // The answer must not depend on which name comes first, so the longer one is tried on both
    // sides.
    EXPECT_EQ(within_two_edits(c.b, c.a), c.close) << c.b << " " << c.a;
  }
}

// The hint for a roster that is not there, from the names in its folder.
TEST(SuggestionsTest, RosterHints) {
  // A name that differs only in capitals or by an added .txt wins over a near spelling, even when
  // "tigerz" is listed first. Names come without their folder, and the hint puts the roster's own
  // folder back: "tigerz" becomes "sub/tigerz". At two letters "ac" is not offered for "ab",
  // though one edit apart; from three letters on, "abd" is offered for "abc".
  const struct {
    const char* roster;
    std::vector<std::string> names;
    const char* hint;
  } kCases[] = {
      {"tigers", {}, ""},
      {"tigers", {"tixxrs"}, "; the folder has tixxrs: is that the roster?"},
      {"tigers", {"txxxrs"}, ""},
      {"tigers", {"tig"}, ""},
      {"abc", {"abd"}, "; the folder has abd: is that the roster?"},
      {"ab", {"ac"}, ""},  // too short to guess at
      {"tigers",
       {"~league-12-0a1b2c3d-1.tmp", "tigerz"},
       "; the folder has tigerz: is that the roster?"},
      {"tigers",
       {"tigerz", "Tigers"},
       "; the folder has Tigers, in other capitals: name it in teams.dir "
       "exactly as the file is named"},
      {"tigers",
       {"tigerz", "tigers.txt"},
       "; the folder has tigers.txt (Windows may hide its extension): name "
       "it so in teams.dir, or rename the file"},
      {"tigers", {"tigers.txt.bak"}, ""},
      {"sub/tigers",
       {"tigerz"},
       "; the folder has sub/tigerz: is that the roster?"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(roster_hint(c.roster, c.names), c.hint)
        << c.roster << " " << testing::PrintToString(c.names);
  }
}

// The folder is mentioned only when its name is given, and no files means no hint.
TEST(SuggestionsTest, TeamListHints) {
  EXPECT_EQ(team_list_hint("", {}), "");
  EXPECT_EQ(team_list_hint("/league", {"teams.dir.txt"}),
            " in the folder /league; the folder has teams.dir.txt: rename it "
            "teams.dir (Windows may hide an extension such as .txt)");
  EXPECT_EQ(team_list_hint("", {"teams.dri"}),
            "; the folder has teams.dri: rename it teams.dir (Windows may hide "
            "an extension such as .txt)");
}

TEST(SuggestionsTest, SkeletonsOfNamesInTwoEncodings) {
  // M\xFCller in Windows-1252 and in UTF-8.
  EXPECT_EQ(ascii_skeleton("M\xFCller"), ascii_skeleton("M\xC3\xBCller"));
  // One l fewer must still make a difference: the skeleton evens out the encoding of the \xFC
  // letter, not the plain letters around it.
  EXPECT_NE(ascii_skeleton("M\xFCller"), ascii_skeleton("M\xFCler"));
  EXPECT_EQ(ascii_skeleton("Muller"), "Muller");
  EXPECT_TRUE(has_high_bytes("M\xFCller"));
  EXPECT_FALSE(has_high_bytes("Muller"));
}

}  // namespace
}  // namespace league
