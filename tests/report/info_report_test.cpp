#include "report/info_report.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "support/print_records.h"

namespace league {
namespace {

const std::string kHeader =
    "Name            Age Pos St Tk Ps Sh Wage     Sta  Value   Information\r\n";
// As wide as the header without its line end: 69 characters.
const std::string kRule = std::string(69, '-') + "\r\n";

// The records point into `report`, which must outlive them.
std::vector<InfoRecord> notes_of(const std::string& report,
                                 int capacity = kMaxNotes) {
  return read_info_notes(report, capacity);
}

// With a name and a note of one word each this makes exactly eleven words, the fewest that the
// reader takes as a note line. A blank in either adds a twelfth: in the note it comes after the
// word that is read, in the name it moves every later cell on by one.
std::string note_line(const std::string& name, const std::string& note) {
  return name + " 24  DF  1 15  9  4 $10,070  INJ  1.5M    " + note + "\r\n";
}

// A player's two halves side by side; compose() splits them into the two vectors, where the same
// index means the same player.
struct Player {
  PlayerRecord record;
  PlayerValuation valuation;
};

Player player(const std::string& name, int age, Position position, int st,
              int tk, int ps, int sh, int wage, int inj, int sus, int value) {
  Player p;
  p.record.name = name;
  p.record.age = age;
  p.record.st = st;
  p.record.tk = tk;
  p.record.ps = ps;
  p.record.sh = sh;
  p.record.inj = inj;
  p.record.sus = sus;
  p.valuation.ranking.position = position;
  p.valuation.wage = wage;
  p.valuation.value = value;
  return p;
}

// The notes must come from a string that is still alive here, since composing reads their text.
std::string compose(const std::vector<Player>& team,
                    const std::vector<InfoRecord>& notes) {
  std::vector<PlayerRecord> players;
  std::vector<PlayerValuation> valuations;
  for (const Player& p : team) {
    players.push_back(p.record);
    valuations.push_back(p.valuation);
  }
  // Filled beforehand so that the comparisons of whole reports fail if composing appends to the
  // string instead of replacing what it holds.
  std::string report = "left over from another team";
  compose_info_report(players, valuations, notes, report);
  return report;
}

// Copies each note, so the result may outlive the report. It goes through the reader and has its
// limits: at most kMaxNotes rows, only the first word of a note, and no row whose cells run
// together into fewer than eleven words.
std::vector<std::string> information_column(const std::string& report) {
  std::vector<std::string> notes;
  for (const InfoRecord& note : notes_of(report)) {
    notes.emplace_back(note.information);
  }
  return notes;
}

TEST(InfoReportTest, WritesTheExampleReportByteForByte) {
  // The old lines all say age 24 and $10,070, while the new rows show the players' own numbers:
  // only the note is carried over. Striker_Four has no old line and gets N/A.
  const std::string previous =
      kHeader + kRule + note_line("Keeper_One", "N/A") +
      note_line("Back_Two", "captain") + note_line("Mid_Three", "loan");
  const std::vector<Player> team = {
      player("Keeper_One", 27, Position::GK, 16, 3, 5, 2, 1250, 0, 0, 325000),
      player("Back_Two", 24, Position::DF, 1, 15, 9, 4, 10070, 2, 0, 1550000),
      player("Mid_Three", 31, Position::MF, 1, 8, 17, 11, 640, 0, 1, 87000),
      player("Striker_Four", 19, Position::FW, 1, 2, 9, 18, 123045, 0, 0,
             12600000),
  };
  // Values in millions are cut down to a quarter, not rounded: 1550000 gives 1.5M and 12600000
  // gives 12.5M. Those below a million are in thousands, 87000 as 87K.
  EXPECT_EQ(
      compose(team, notes_of(previous)),
      "Name            Age Pos St Tk Ps Sh Wage     Sta  Value   "
      "Information\r\n"
      "-----------------------------------------------------------------"
      "----\r\n"
      "Keeper_One       27  GK 16  3  5  2 $1,250   OK   325K    N/A\r\n"
      "Back_Two         24  DF  1 15  9  4 $10,070  INJ  1.5M    "
      "captain\r\n"
      "Mid_Three        31  MF  1  8 17 11 $640     SUS  87K     loan\r\n"
      "Striker_Four     19  FW  1  2  9 18 $123,045 OK   12.5M   N/A\r\n");
}

TEST(InfoReportTest, AReportWithoutPlayersIsItsHeaderAndRule) {
  EXPECT_EQ(compose({}, {}), kHeader + kRule);
}

// A has both counts at 1 and shows INJ; B has only a suspension and shows SUS; C has -1 for both
// and shows OK, since only a count above zero matters. Each status stands in one row alone, so
// finding it anywhere in the report is enough.
TEST(InfoReportTest, StatusTakesInjuryBeforeSuspensionAndSignedCounts) {
  const std::vector<Player> team = {
      player("A", 20, Position::DF, 1, 9, 1, 1, 0, 1, 1, 0),
      player("B", 20, Position::DF, 1, 9, 1, 1, 0, 0, 3, 0),
      player("C", 20, Position::DF, 1, 9, 1, 1, 0, -1, -1, 0),
  };
  const std::string report = compose(team, {});
  EXPECT_NE(report.find("$0       INJ  0K      N/A"), std::string::npos);
  EXPECT_NE(report.find("$0       SUS  0K      N/A"), std::string::npos);
  EXPECT_NE(report.find("$0       OK   0K      N/A"), std::string::npos);
}

constexpr int kMin = std::numeric_limits<std::int32_t>::min();
constexpr int kMax = std::numeric_limits<std::int32_t>::max();

// Cells at the edges of their widths: a name of 15 characters keeps one
// blank, one of 16 none; a number of one, two or three digits, and a minus
// sign and one digit, keep the blanks before them; four digits take the
// blank before them.
TEST(InfoReportTest, NarrowCellsKeepTheirBlanks) {
  const std::string report = compose(
      {player("Fifteen_Chars_X", 24, Position::DF, -1, -9, 5, 2, 640, 0, 0,
              87000),
       player("Sixteen_Chars_XY", 9, Position::FW, 1, 2, 3, 4, 640, 0, 0,
              87000),
       player("Edges", 10, Position::MF, 99, 100, 999, 1000, 640, 0, 0, 87000)},
      {});
  // A skill cell is three characters wide, its leading blank included. In the last row " 99",
  // "100", "999" and "1000" therefore run together as one word, and the fourth digit of 1000 moves
  // the rest of the row by one.
  EXPECT_EQ(
      report.substr(kHeader.size() + kRule.size()),
      "Fifteen_Chars_X  24  DF -1 -9  5  2 $640     OK   87K     N/A\r\n"
      "Sixteen_Chars_XY  9  FW  1  2  3  4 $640     OK   87K     N/A\r\n"
      "Edges            10  MF 991009991000 $640     OK   87K     N/A\r\n");
}

TEST(InfoReportTest, LongNamesAndWideNumbersShiftTheirLine) {
  const std::string name(20, 'L');
  const std::vector<Player> team = {
      player(name, 17, Position::FW, 1, 2, 9, 18, 1234567, 0, 0, 123456789),
      player("Old", 105, Position::GK, 100, -10, 5, 2, -1000000, 0, 0, 0),
      // Every cell at its widest.
      player("Wide", kMin, Position::DF, kMin, kMin, kMin, kMin, kMax, 0, 0,
             kMin),
  };
  const std::string report = compose(team, {});
  // Only the last three digits of a wage are set apart, so 1234567 has one comma. The value
  // 123456789 is 123 million and a rest of 0.456789, cut down to .25.
  EXPECT_NE(
      report.find(name + " 17  FW  1  2  9 18 $1234,567 OK   123.25M  N/A\r\n"),
      std::string::npos);
  // A negative wage gets no comma, and the eight characters of -1000000 fill the cell, so the
  // status follows without a blank. The same happens to 100 and -10 in their cells of three.
  EXPECT_NE(
      report.find(
          "Old             105  GK100-10  5  2 $-1000000OK   0K      N/A\r\n"),
      std::string::npos);
  // The smallest value has eleven characters, in cells of three. As a player's value it is divided
  // by 1000 towards zero, giving -2147483K: a negative value is shown in thousands however large
  // it is.
  const std::string min = std::to_string(kMin);
  EXPECT_NE(report.find("Wide            " + min + "  DF" + min + min + min +
                        min + " $2147483,647 OK   -2147483K      N/A\r\n"),
            std::string::npos);
}

TEST(InfoNotesTest, CarriesEveryNoteOfTheSameNameInFileOrder) {
  const std::string previous =
      kHeader + kRule + note_line("Ana", "fast") + note_line("Bo", "N/A") +
      note_line("Ana", "loan") + note_line("ana", "lower");
  const std::string report = compose(
      {player("Ana", 24, Position::DF, 1, 15, 9, 4, 10070, 2, 0, 1550000),
       player("Bo", 24, Position::DF, 1, 15, 9, 4, 10070, 2, 0, 1550000),
       player("Cy", 24, Position::DF, 1, 15, 9, 4, 10070, 2, 0, 1550000)},
      notes_of(previous));
  // Ana's two notes are joined with nothing between them, which keeps them one word for the
  // reader. The line of "ana" adds nothing, as names are compared with their case.
  EXPECT_EQ(information_column(report),
            (std::vector<std::string>{"fastloan", "N/A", "N/A"}));
}

// The notes are found through a table of their names that must keep a
// free entry: full, a name it lacks would be looked for for ever. Teams of
// 16 and 32 note lines, the sizes such a table comes in, sign a player.
TEST(InfoNotesTest, ANewPlayerOfATeamOfAnyNumberOfNotesGetsNone) {
  // One below, at and one above each of the two sizes. With the newcomer the largest team has 34
  // rows, still under kMaxNotes, so information_column() sees them all.
  for (const int lines : {15, 16, 17, 31, 32, 33}) {
    std::string previous = kHeader + kRule;
    std::vector<Player> team;
    std::vector<std::string> expected;
    for (int i = 0; i < lines; ++i) {
      const std::string name = "Player" + std::to_string(i);
      previous += note_line(name, "note" + std::to_string(i));
      team.push_back(
          player(name, 24, Position::DF, 1, 15, 9, 4, 10070, 0, 0, 1550000));
      expected.push_back("note" + std::to_string(i));
    }
    // The only name without an old line, so the only lookup that has to end by finding nothing.
    team.push_back(
        player("Newcomer", 19, Position::FW, 1, 2, 3, 9, 900, 0, 0, 90000));
    expected.emplace_back("N/A");
    EXPECT_EQ(information_column(compose(team, notes_of(previous))), expected)
        << lines << " note lines";
  }
}

TEST(InfoNotesTest, TakesOnlyLinesOfElevenTokensOrMore) {
  const std::string previous =
      kHeader + kRule + note_line("Ana", "needs rest") +  // twelve tokens
      "Bo 24  DF  1 15  9  4 $10,070  INJ  1.5M\r\n" +    // note deleted
      "\r\n" + "Cy 24  GK100-10  9  4 $10,070  INJ  1.5M    joined\r\n" +
      "Dee 24  DF  1 15  9  4 $10,070 INJ 1.5M last";  // no line end
  // Ana's note is the eleventh word alone, "needs". Bo has ten words and Cy nine, because GK100-10
  // counts as one, so neither gives a record; Dee's line counts although the text ends without a
  // line end.
  const std::vector<InfoRecord> notes = notes_of(previous);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].name, "Ana");
  EXPECT_EQ(notes[0].information, "needs");
  EXPECT_EQ(notes[0].age, "24");
  EXPECT_EQ(notes[0].pos, "DF");
  EXPECT_EQ(notes[0].wage, "$10,070");
  EXPECT_EQ(notes[0].sta, "INJ");
  EXPECT_EQ(notes[0].value, "1.5M");
  EXPECT_EQ(notes[1].name, "Dee");
  EXPECT_EQ(notes[1].information, "last");
}

TEST(InfoNotesTest, SkipsTheFirstTwoLinesWhateverTheyHold) {
  // The staff deleted the header and the rule: two players lose their note.
  const std::string previous = note_line("Ana", "one") +
                               note_line("Bo", "two") +
                               note_line("Cy", "three");
  const std::vector<InfoRecord> notes = notes_of(previous);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].name, "Cy");
  // The header itself has eleven words and would pass for a note line. Only its place among the
  // first two lines keeps it from becoming a record, which the text with the header alone shows.
  for (const std::string& bytes : {std::string(), kHeader, kHeader + kRule}) {
    EXPECT_TRUE(notes_of(bytes).empty());
  }
}

TEST(InfoNotesTest, ReadsAtMostTheCapacity) {
  std::string previous = kHeader + kRule;
  for (int i = 1; i <= 50; ++i) {
    previous += note_line("P" + std::to_string(i), "n" + std::to_string(i));
  }
  previous += note_line("P51", "late");
  const std::vector<InfoRecord> notes = read_info_notes(previous, kMaxNotes);
  ASSERT_EQ(notes.size(), 50u);
  EXPECT_EQ(notes.back().information, "n50");
}

// With notices, the note lines after the 50th are counted, from the first
// of them, with how many hold a note other than N/A: a single one as well
// as many; lines of fewer than eleven words do not count.
TEST(InfoNotesTest, CountsTheNoteLinesPastTheCapacity) {
  std::string fifty = kHeader + kRule;
  for (int i = 1; i <= 50; ++i) {
    fifty += note_line("P" + std::to_string(i), "n" + std::to_string(i));
  }
  struct Case {
    const char* what;
    std::string rest;
    std::size_t line;  // 0: no notice
    std::string lines;
    std::string notes;
  };
  const Case cases[] = {
      {"nothing after the 50th", "", 0, "", ""},
      {"lines that are no note lines",
       "\r\nP51 24  DF  1 15  9  4 $10,070  INJ  1.5M\r\n", 0, "", ""},
      {"one line without a note", note_line("P51", "N/A"), 53, "1", "0"},
      {"one note", note_line("P51", "late"), 53, "1", "1"},
      {"one note after other lines", "\r\n" + note_line("P51", "late"), 54, "1",
       "1"},
      {"three lines, two notes",
       note_line("P51", "a") + note_line("P52", "N/A") + note_line("P53", "b"),
       53, "3", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string report = fifty + c.rest;
    ReadNotices notices;
    EXPECT_EQ(read_info_notes(report, kMaxNotes, &notices).size(), 50u);
    // A line of ten words brings a notice of its own kind, which is not what these cases are
    // about.
    std::erase_if(notices, [](const ReadNotice& notice) {
      return notice.kind != NoticeKind::kNotePastLimit;
    });
    if (c.line == 0) {
      EXPECT_TRUE(notices.empty());
      continue;
    }
    ASSERT_EQ(notices.size(), 1u);
    // The line is that of the first note line past the limit, not of the first line after the
    // 50th: with an empty line on 53 it is 54.
    EXPECT_EQ(notices[0].line, c.line);
    EXPECT_EQ(notices[0].detail, c.lines);
    EXPECT_EQ(notices[0].extra, c.notes);
  }
}

// With notices, the reader tells of each line what the run will make of
// its note: lines that are no note lines, and whether they end in a note
// or in a value cell; a note of several words; a name of several words and
// a blank inside a cell, with the note they lose and what is read instead.
TEST(InfoNotesTest, NoticesWhatTheRunMakesOfEachLine) {
  // Builds the notice expected for a case. The line is always 3, as each case puts its one line
  // straight after the header and the rule.
  const auto notice = [](NoticeKind kind, std::string detail,
                         std::string extra = "", std::string third = "") {
    ReadNotice expected;
    expected.line = 3;
    expected.kind = kind;
    expected.detail = std::move(detail);
    expected.extra = std::move(extra);
    expected.third = std::move(third);
    // These two kinds are the ones where an extra word shifts the cells after it, so that the
    // words no longer match their columns.
    expected.affects_values = kind == NoticeKind::kBlankInReportName ||
                              kind == NoticeKind::kSplitReportCell;
    return expected;
  };
  struct Case {
    std::string line;
    std::vector<ReadNotice> notices;
  };
  // For a line of too few words the detail is their number, and the extra is the last word when it
  // looks like a note: "joined" after eight words or nine, but nothing for N/A, for a value such
  // as 9K, or when only seven words are left. For a shifted line the third text is the eleventh
  // word, read in place of the note: "Ty Lee" takes two words, so 1.5M lands there and "loan" is
  // lost.
  const Case cases[] = {
      {note_line("Ana", "fast"), {}},
      {"Ana 27  GK 16  3  5  2 $5,320   OK   650K    captain\r\n", {}},
      {"Mo 31  MF  1  8 17 11 $640     SUS  87K     loan\r\n", {}},
      {"Si 19  FW  1  2  9 18 $123,045 OK   12.5M   fast\r\n", {}},
      {"a b c d e f g h i j k\r\n", {}},
      {"a b c d e f g h i j k l\r\n",
       {notice(NoticeKind::kSeveralWordsInNote, "l")}},
      {"Bo 24  DF  1 15  9  4 $10,070  INJ  9K\r\n",
       {notice(NoticeKind::kNotANoteLine, "10")}},
      {"Bo 24  DF  1 15  9  4 $10,070  INJ  1.5M\r\n",
       {notice(NoticeKind::kNotANoteLine, "10")}},
      {"Bo 24  DF  1 15  9  4 $10,070  INJ  -2147483K\r\n",
       {notice(NoticeKind::kNotANoteLine, "10")}},
      {"Cy 24  GK100-10  9  4 $10,070  INJ  1.5M    joined\r\n",
       {notice(NoticeKind::kNotANoteLine, "9", "joined")}},
      {"Cy 24  GK100-10  9  4 $10,070  INJ  1.5M    N/A\r\n",
       {notice(NoticeKind::kNotANoteLine, "9")}},
      {"Cy 24  GK100-10  94 $10,070  INJ  1.5M    joined\r\n",
       {notice(NoticeKind::kNotANoteLine, "8", "joined")}},
      {"Cy 24  GK100-10  94$10,070  INJ  1.5M    joined\r\n",
       {notice(NoticeKind::kNotANoteLine, "7")}},
      {note_line("Ana", "needs rest"),
       {notice(NoticeKind::kSeveralWordsInNote, "rest")}},
      {note_line("Ty Lee", "loan"),
       {notice(NoticeKind::kBlankInReportName, "Ty Lee", "loan", "1.5M")}},
      {note_line("Ty Lee", "N/A"),
       {notice(NoticeKind::kBlankInReportName, "Ty Lee", "", "1.5M")}},
      {"Ty Lee 24  DF  1 15  9  4 $10,070  INJ  1.5M\r\n",
       {notice(NoticeKind::kBlankInReportName, "Ty Lee", "", "1.5M")}},
      {"Ty 24  DF  1 10  8  6 $ 2,000   OK   100K    loan\r\n",
       {notice(NoticeKind::kSplitReportCell, "", "loan", "100K")}},
      {"Ty 24  DF  1 10  8  6 $ 2,000   SUS  100K    N/A\r\n",
       {notice(NoticeKind::kSplitReportCell, "", "", "100K")}},
      {"Ty 24  DF  1 10  8  6 $ 2,000   INJ  100K    loan\r\n",
       {notice(NoticeKind::kSplitReportCell, "", "loan", "100K")}},
      {"Ty 24  DF  1 10  8  6 $2,000   XX  100K    loan more\r\n",
       {notice(NoticeKind::kSeveralWordsInNote, "more")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ReadNotices notices;
    // The records are dropped at once, since the text they point into is a temporary that ends
    // with this statement; only the notices are compared.
    read_info_notes(kHeader + kRule + c.line, kMaxNotes, &notices);
    EXPECT_EQ(notices, c.notices);
  }
}

// A report's lines are read whole, however long: a note typed after many
// blanks, or straddling the 254th character, carries over whole, and the
// line has no notice. The notes after a byte 26 that ends the report are
// counted, N/A not.
TEST(InfoNotesTest, ReadsLongLinesWholeAndCountsNotesAfterAByte26) {
  for (const std::size_t blanks : {240u, 226u, 227u, 228u, 1000u}) {
    SCOPED_TRACE(blanks);
    std::string report = kHeader + kRule;
    report += "Ana 24  DF  1 15  9  4 $10,070  INJ  1.5M";
    report.append(blanks, ' ');
    report += "n0_11\r\n";
    report += note_line("Bo", "loan");
    ReadNotices notices;
    const std::vector<InfoRecord> notes =
        read_info_notes(report, kMaxNotes, &notices);
    EXPECT_TRUE(notices.empty());
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].information, "n0_11");
    EXPECT_EQ(notes[1].name, "Bo");
    EXPECT_EQ(notes[1].line, 4u);
  }
  ReadNotices notices;
  read_info_notes(kHeader + kRule + "\x1a" + note_line("Ana", "fast") +
                      note_line("Bo", "N/A") + note_line("Cy", "loan"),
                  kMaxNotes, &notices);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, NoticeKind::kEndOfInputByte);
  EXPECT_EQ(notices[0].detail, "3");
  // "fast" and "loan"; Bo's N/A is no note to lose.
  EXPECT_EQ(notices[0].extra, "2");
}

// The reader does not hold a name to the 16 characters of its column, so a long name still finds
// its note in the next run.
TEST(InfoNotesTest, KeepsLongTokensWhole) {
  const std::string name(40, 'N');
  const std::string note(30, 'x');
  const std::string previous = kHeader + kRule + note_line(name, note);
  const std::vector<InfoRecord> notes = notes_of(previous);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].name, name);
  EXPECT_EQ(notes[0].information, note);
}

}  // namespace
}  // namespace league
