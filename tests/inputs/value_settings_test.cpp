#include "inputs/value_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace league {
namespace {

using Lines = std::vector<std::string>;

std::string join(const Lines& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

SettingsRead read_lines(const Lines& lines) {
  return read_value_settings(join(lines));
}

// The 21 keys, each set to a value that tells it apart.
Lines all_keys() {
  Lines keys = {"Second_Skill 300", "Third_Skill 150"};
  for (int age : {17, 18, 19, 21, 23, 24, 25, 26, 27, 28, 29, 31, 32, 33, 34,
                  35, 36, 37, 38}) {
    keys.push_back(std::to_string(age) + " " + std::to_string(age * 10));
  }
  return keys;
}

const Lines kHeader = {"League value settings", "Key        Number"};
const Lines kTableHeader = {"Skill  V16  V20  V22  V30  Wage",
                            "-------------------------------"};

Lines concat(std::initializer_list<Lines> sections) {
  Lines all;
  for (const Lines& section : sections)
    all.insert(all.end(), section.begin(), section.end());
  return all;
}

TEST(ValueSettingsTest, ReadsEveryKeyAndTheTableAfterVALUES) {
  const SettingsRead read = read_lines(
      concat({kHeader,
              all_keys(),
              {"VALUES"},
              kTableHeader,
              {"9 150 250 300 200 1000", "12 300 450 600 350 1200"}}));
  ASSERT_TRUE(read.ok());
  const ValueSettings& s = read.settings;
  EXPECT_EQ(s.second_skill_factor, 0.3);
  EXPECT_EQ(s.third_skill_factor, 0.15);
  for (int age : {17, 18, 19, 21, 23, 29, 31, 38}) {
    EXPECT_EQ(s.age_multiplier[age], age * 10) << age;
  }
  for (int age : {16, 20, 22, 30}) EXPECT_EQ(s.age_multiplier[age], 0);
  ASSERT_EQ(s.row_count(), 2);
  EXPECT_EQ(s.rows[0], (ValueRow{9, 150, 250, 300, 200, 1000}));
  EXPECT_EQ(s.rows[1], (ValueRow{12, 300, 450, 600, 350, 1200}));
}

TEST(ValueSettingsTest, TheKeySectionEndsAtVALUESAt22LinesOrAtTheEnd) {
  const Lines rows = {"5 1 2 3 4 100", "6 1 2 3 4 200"};
  struct Case {
    const char* what;
    Lines file;
    int first_row_key;  // main skill of the first row stored
    int rows;
  };
  const Case cases[] = {
      {"VALUES on line 3",
       concat({kHeader, {"VALUES"}, {"17 950"}, {"7 1 1 1 1 1"}, rows}), 5, 2},
      {"no VALUES line: 22 key lines, then two skipped",
       concat({kHeader, Lines(22, "x"), {"7 1 1 1 1 1", "8 1 1 1 1 1"}, rows}),
       5, 2},
      {"VALUES after 22 key lines is a skipped line",
       concat({kHeader, Lines(22, "x"), {"VALUES", "7 1 1 1 1 1"}, rows}), 5,
       2},
      {"VALUES with a trailing blank is a key line",
       concat({kHeader, {"VALUES "}, Lines(21, "x"), kTableHeader, rows}), 5,
       2},
      {"VALUES and other text is a key line",
       concat({kHeader, {"VALUES x"}, Lines(21, "x"), kTableHeader, rows}), 5,
       2},
  };
  for (const Case& c : cases) {
    const SettingsRead read = read_lines(c.file);
    ASSERT_EQ(read.settings.row_count(), c.rows) << c.what;
    EXPECT_EQ(read.settings.rows[0].main_skill, c.first_row_key) << c.what;
  }
}

// Without VALUES the line after the last key line is taken as the table's
// header, and is told of; a file that ends there has no such line.
TEST(ValueSettingsTest, NoVALUESIsToldAtTheLineTakenAsTheHeader) {
  const Lines keys = concat({kHeader, Lines(kMaxKeyLines, "x")});
  struct Case {
    const char* what;
    Lines rest;
    std::size_t line;  // 0: no notice
  };
  const Case cases[] = {
      {"the file ends after the key lines", {}, 0},
      {"a row after them", {"7 1 1 1 1 1"}, 25},
      {"a blank line after them", {""}, 25},
      {"VALUES after them is no key line", {"VALUES"}, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReadNotices notices;
    read_value_settings(join(concat({keys, c.rest})), &notices);
    std::erase_if(notices, [](const ReadNotice& notice) {
      return notice.kind != NoticeKind::kNoValuesLine;
    });
    if (c.line == 0) {
      EXPECT_TRUE(notices.empty());
      continue;
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].line, c.line);
  }
  // With VALUES among the key lines, none.
  ReadNotices notices;
  read_value_settings(join(concat({kHeader, {"VALUES"}, kTableHeader})),
                      &notices);
  for (const ReadNotice& notice : notices) {
    EXPECT_NE(notice.kind, NoticeKind::kNoValuesLine);
  }
}

// Only a line that is "VALUES" and its line end ends the keys: with a
// blank, a tab, a lone CR or anything else on it, it is a key line that
// matches no key, and the key after it is read.
TEST(ValueSettingsTest, OnlyTheWordVALUESAloneEndsTheKeys) {
  struct Case {
    std::string bytes;  // the line after the header
    bool ends_the_keys;
  };
  const Case cases[] = {
      {"VALUES\r\n", true},    {"VALUES\n", true},      {"VALUES \r\n", false},
      {"VALUES\t\r\n", false}, {"VALUES\r\r\n", false}, {" VALUES\r\n", false},
      {"VALUES x\r\n", false}, {"VALUESX\r\n", false},  {"values\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    // After VALUES the key line and the line after it are the two skipped
    // lines, and the table follows; otherwise the key is read, and the
    // second VALUES ends the keys.
    const SettingsRead read = read_value_settings(
        join(kHeader) + c.bytes +
        join(concat({{"17 950", "VALUES"}, kTableHeader, {"5 1 2 3 4 100"}})));
    EXPECT_EQ(read.settings.age_multiplier[17], c.ends_the_keys ? 0 : 950);
    EXPECT_EQ(read.settings.row_count(), 1);
  }
}

TEST(ValueSettingsTest, AShortKeySectionReadsOnIntoTheTable) {
  // Without "VALUES" the table's lines are key lines until 22 are read, so
  // a row written as "17 ..." sets age 17's multiplier.
  Lines file = concat({kHeader, {"Second_Skill 300"}, kTableHeader});
  for (int skill : {17, 5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                    16, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28}) {
    file.push_back(std::to_string(skill) + " 700 1100 1400 800 3000");
  }
  const SettingsRead read = read_lines(file);
  const ValueSettings& s = read.settings;
  EXPECT_EQ(s.age_multiplier[17], 700);
  EXPECT_EQ(s.age_multiplier[18], 700);
  // Key lines 1 to 22 are the file's lines 3 to 24 (up to the row for 23);
  // the rows for 24 and 25 are the two skipped lines.
  ASSERT_EQ(s.row_count(), 3);
  EXPECT_EQ(s.rows[0].main_skill, 26);
}

TEST(ValueSettingsTest, KeysMatchExactlyAndTheLaterLineWins) {
  const SettingsRead read = read_lines(
      concat({kHeader,
              {"second_skill 500", "Third_Skill 100", "Third_Skill -250",
               "  24   1100 extra", "25", "25 abc", "26 -", "", "   ",
               "Second_Skill_But_Much_Longer 999", "27 +990"},
              {"VALUES"}}));
  ASSERT_TRUE(read.ok());
  const ValueSettings& s = read.settings;
  EXPECT_EQ(s.second_skill_factor, 0.0);
  EXPECT_EQ(s.third_skill_factor, -0.25);
  EXPECT_EQ(s.age_multiplier[24], 1100);
  EXPECT_EQ(s.age_multiplier[25], 0);  // no readable number: unchanged
  EXPECT_EQ(s.age_multiplier[26], 0);
  EXPECT_EQ(s.age_multiplier[27], 990);
  EXPECT_EQ(s.row_count(), 0);
}

TEST(ValueSettingsTest, AKeyWithoutANumberKeepsItsEarlierValue) {
  const SettingsRead read =
      read_lines(concat({kHeader, {"31 955", "31", "31 x"}, {"VALUES"}}));
  EXPECT_EQ(read.settings.age_multiplier[31], 955);
}

TEST(ValueSettingsTest, StoresRowsOfSixIntegersOnly) {
  const SettingsRead read = read_lines(
      concat({kHeader,
              {"VALUES"},
              kTableHeader,
              {"1 2 3 4 5", "", "Goalkeepers", "  7  8\t9 10 11 12 13 14",
               "x 1 2 3 4 5 6", "3 3 3 3 3 3 trailing", "-2 -1 0 1 2 3",
               "7 8 9 10 11 12"}}));
  ASSERT_TRUE(read.ok());
  const std::vector<ValueRow> expected = {{7, 8, 9, 10, 11, 12},
                                          {3, 3, 3, 3, 3, 3},
                                          {-2, -1, 0, 1, 2, 3},
                                          {7, 8, 9, 10, 11, 12}};
  EXPECT_EQ(read.settings.rows, expected);
}

TEST(ValueSettingsTest, StopsAfter50Rows) {
  Lines file = concat({kHeader, {"VALUES"}, kTableHeader});
  for (int skill = 1; skill <= 50; ++skill) {
    file.push_back(std::to_string(skill) + " 1 2 3 4 5");
    file.push_back("");  // a line between rows does not count
  }
  std::string rest;
  for (int skill = 51; skill <= 60; ++skill) {
    rest += std::to_string(skill) + " 1 2 3 4 5\r\n";
  }
  const SettingsRead read = read_value_settings(join(file) + rest);
  ASSERT_EQ(read.settings.row_count(), 50);
  EXPECT_EQ(read.settings.rows.back().main_skill, 50);
}

// With notices, the rows after the 50th are counted, from the first of
// them: a single one as well as many; lines that are no rows do not count.
TEST(ValueSettingsTest, CountsTheRowsPastTheFiftieth) {
  Lines fifty = concat({kHeader, {"VALUES"}, kTableHeader});
  for (int skill = 1; skill <= 50; ++skill) {
    fifty.push_back(std::to_string(skill) + " 1 2 3 4 5");
  }
  struct Case {
    const char* what;
    Lines rest;
    std::size_t line;  // 0: no notice
    std::string count;
  };
  const Case cases[] = {
      {"nothing after the 50th", {}, 0, ""},
      {"lines that are no rows", {"", "51 1 2 3 4", "Total"}, 0, ""},
      {"one row", {"51 1 2 3 4 5"}, 56, "1"},
      {"one row after others", {"", "51 1 2 3 4", "52 1 2 3 4 5"}, 58, "1"},
      {"three rows",
       {"51 1 2 3 4 5", "", "52 1 2 3 4 5", "53 1 2 3 4 5"},
       56,
       "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReadNotices notices;
    const SettingsRead read =
        read_value_settings(join(concat({fifty, c.rest})), &notices);
    EXPECT_EQ(read.settings.row_count(), 50);
    std::erase_if(notices, [](const ReadNotice& notice) {
      return notice.kind != NoticeKind::kRowPastLimit;
    });
    if (c.line == 0) {
      EXPECT_TRUE(notices.empty());
      continue;
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].line, c.line);
    EXPECT_EQ(notices[0].detail, c.count);
  }
}

TEST(ValueSettingsTest, ALongHeaderLineCountsAsTwoLines) {
  // The second piece of the first header line is the second header line,
  // so the real second header line is read as a key line.
  const SettingsRead read = read_lines(
      {std::string(300, '='), "Third_Skill 400", "Second_Skill 200", "VALUES"});
  EXPECT_EQ(read.settings.third_skill_factor, 0.4);
  EXPECT_EQ(read.settings.second_skill_factor, 0.2);
}

TEST(ValueSettingsTest, ShortFilesAreNoError) {
  for (const Lines& file :
       {Lines{}, kHeader, concat({kHeader, {"Second_Skill 300"}})}) {
    const SettingsRead read = read_lines(file);
    EXPECT_TRUE(read.ok());
    EXPECT_EQ(read.settings.row_count(), 0);
    EXPECT_EQ(read.settings.third_skill_factor, 0.0);
  }
}

TEST(ValueSettingsTest, ReportsTheLineOfANumberOutOfRange) {
  struct Case {
    Lines file;
    std::string line;
  };
  const Case cases[] = {
      {concat({kHeader, {"Second_Skill 2147483648 "}}),
       "Second_Skill 2147483648 "},
      {concat({kHeader, {"VALUES"}, kTableHeader, {"1 2 3 4 5 -9999999999"}}),
       "1 2 3 4 5 -9999999999"},
      // A first integer out of range stops a line that is no row as well.
      {concat({kHeader, {"VALUES"}, kTableHeader, {"99999999999 text"}}),
       "99999999999 text"},
  };
  for (const Case& c : cases) {
    const SettingsRead read = read_lines(c.file);
    EXPECT_FALSE(read.ok()) << c.line;
    EXPECT_EQ(read.out_of_range_line, c.line);
  }
  // Numbers that are not scanned do not count: an unknown key, a seventh
  // integer, and digits after a field that failed.
  EXPECT_TRUE(
      read_lines(concat({kHeader,
                         {"Other 99999999999", "VALUES"},
                         kTableHeader,
                         {"1 2 3 4 5 6 99999999999", "1 2 x 99999999999"}}))
          .ok());
  // Leading zeros do not count toward the range.
  EXPECT_EQ(read_lines(concat({kHeader, {"17 000000000000950"}}))
                .settings.age_multiplier[17],
            950);
}

// The file's bytes are a view into a buffer that goes on after them: a
// number at the very end is read as far as the file goes.
TEST(ValueSettingsTest, ReadsNothingPastTheEndOfItsBytes) {
  const std::string start = join(kHeader);
  {
    const std::string buffer = start + "17 1150%";
    const SettingsRead read = read_value_settings(
        std::string_view(buffer).substr(0, buffer.size() - 1));
    EXPECT_TRUE(read.ok());
    EXPECT_EQ(read.settings.age_multiplier[17], 1150);
  }
  {
    const std::string buffer = start + "17 1.55";
    const SettingsRead read = read_value_settings(
        std::string_view(buffer).substr(0, buffer.size() - 1));
    EXPECT_EQ(read.separated.written, "1.5");
    EXPECT_EQ(read.separated.meant, "1500");
  }
}

// A number with a point or a comma stops the run, with what it probably
// means; the keys are in thousandths.
TEST(ValueSettingsTest, StopsAtANumberWithAPointOrAComma) {
  struct Case {
    Lines file;
    std::size_t line;
    std::string written;
    std::string meant;
    char joined_by;
    bool key;
  };
  const Case cases[] = {
      {concat({kHeader, {"Second_Skill 0.3"}}), 3, "0.3", "300", 0, true},
      {concat({kHeader, {"Second_Skill 0,25"}}), 3, "0,25", "250", 0, true},
      {concat({kHeader, {"17 1.150"}}), 3, "1.150", "1150", 0, true},
      {concat({kHeader, {"17 -0.5"}}), 3, "-0.5", "-500", 0, true},
      {concat({kHeader, {"17 2.5"}}), 3, "2.5", "2500", 0, true},
      {concat({kHeader, {"Third_Skill 1.1505"}}), 3, "1.1505", "", 0, true},
      {concat({kHeader, {"18 1,300,000"}}), 3, "1,300,000", "1300000", 0, true},
      {concat({kHeader, {"17,1150"}}), 3, "17,1150", "17 1150", ',', false},
      {concat({kHeader, {"VALUES"}, kTableHeader, {"9 1,500 2 3 4 5"}}), 6,
       "1,500", "1500", 0, false},
      {concat({kHeader, {"VALUES"}, kTableHeader, {"9 150 250 300 200 2.990"}}),
       6, "2.990", "2990", 0, false},
      {concat({kHeader, {"VALUES"}, kTableHeader, {"9 150 250 300 200.5 9"}}),
       6, "200.5", "", 0, false},
      {concat({kHeader, {"VALUES"}, kTableHeader, {"9,150,250,300,200,1000"}}),
       6, "9,150,250,300,200,1000", "9 150 250 300 200 1000", ',', false},
      {concat({kHeader,
               {"VALUES"},
               kTableHeader,
               {"\"9\";\"150\";\"250\";\"300\";\"200\";\"1000\";;"}}),
       6, "\"9\";\"150\";\"250\";\"300\";\"200\";\"1000\";;",
       "9 150 250 300 200 1000", ';', false},
  };
  for (const Case& c : cases) {
    const SettingsRead read = read_lines(c.file);
    EXPECT_FALSE(read.ok()) << c.written;
    EXPECT_EQ(read.separated.line, c.line) << c.written;
    EXPECT_EQ(read.separated.written, c.written);
    EXPECT_EQ(read.separated.meant, c.meant) << c.written;
    EXPECT_EQ(read.separated.joined_by, c.joined_by) << c.written;
    EXPECT_EQ(read.separated.key, c.key) << c.written;
  }
  // Not numbers of the settings: an unknown key's, a seventh number, the
  // text after a row, the header lines, a point with no digit after it.
  EXPECT_TRUE(read_lines(concat({{"Values, in 1,000s", "Key 0.5"},
                                 {"Bonus 0.5", "17 1150 .", "VALUES"},
                                 {"Skill, 1.5", "-----"},
                                 {"9 150 250 300 200 1000 2.5",
                                  "9 150 250 300 200 1000 (1,000 a week)",
                                  "Total: 1,500"}}))
                  .ok());
}

// A number that the run reads, directly followed by other characters,
// stops the run too: read as it stands, "15%" would be 15 and "300k" 300.
// What it probably means: a key's percent in thousandths, a value's k in
// thousands, else the number alone.
TEST(ValueSettingsTest, StopsAtANumberFollowedByOtherCharacters) {
  using Followed = SeparatedNumber::Followed;
  struct Case {
    Lines file;
    std::size_t line;
    std::string written;
    std::string meant;
    bool key;
    Followed followed;
  };
  const Lines table = concat({kHeader, {"VALUES"}, kTableHeader});
  const Case cases[] = {
      {concat({kHeader, {"Third_Skill 15%"}}), 3, "15%", "150", true,
       Followed::kByPercent},
      {concat({kHeader, {"Second_Skill   300x  # note"}}), 3, "300x", "300",
       true, Followed::kByOther},
      {concat({kHeader, {"17 1150."}}), 3, "1150.", "1150", true,
       Followed::kByOther},
      {concat({kHeader, {"17 -5%"}}), 3, "-5%", "-50", true,
       Followed::kByPercent},
      {concat({kHeader, {"17 2147483647%"}}), 3, "2147483647%", "", true,
       Followed::kByPercent},
      {concat({table, {"9 300k 250 300 200 1000"}}), 6, "300k", "300", false,
       Followed::kByThousands},
      {concat({table, {"9 150 250 300 200 1000K"}}), 6, "1000K", "1000", false,
       Followed::kByThousands},
      {concat({table, {"9 150 250 300 200 3trailing"}}), 6, "3trailing", "3",
       false, Followed::kByOther},
      {concat({table, {"9% 150 250 300 200 1000"}}), 6, "9%", "9", false,
       Followed::kByOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    const SettingsRead read = read_lines(c.file);
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.separated.line, c.line);
    EXPECT_EQ(read.separated.written, c.written);
    EXPECT_EQ(read.separated.meant, c.meant);
    EXPECT_EQ(read.separated.key, c.key);
    EXPECT_EQ(read.separated.followed, c.followed);
  }
  // Not numbers that the run reads: an unknown key's, a seventh number, a
  // row that ends before its sixth number.
  EXPECT_TRUE(read_lines(concat({{"Header", "Header"},
                                 {"Bonus 15%", "VALUES"},
                                 {"Skill 15%", "-----"},
                                 {"9 150 250 300 200 1000 2k",
                                  "9 150 250 300 200 1000 50%"}}))
                  .ok());
}

}  // namespace
}  // namespace league
