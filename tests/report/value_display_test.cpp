/*
 * Checks the texts that stand for wages and market values in a report, trailing blanks included,
 * since the next cell follows directly. Two tables compare exact cells around each point where the
 * form changes. Two more tests look only at lengths: one holds extreme amounts against the
 * declared bounds, the other sweeps the usual range for cells of eight characters.
 */
#include "report/value_display.h"

#include <gtest/gtest.h>

#include <limits>

namespace league {
namespace {

struct CellCase {
  std::int32_t amount;
  const char* cell;  // the text and its trailing blanks, exactly
};

TEST(FormatWageTest, WritesUnitsWithOneCommaAndTheLiteralsBlanks) {
  // Positive amounts from 1000 on get a single comma before the last three digits, so 1234567 is
  // "1234,567 " and has no second one. Negative amounts get none. Short texts are filled up to
  // eight characters; longer positive ones still end in a blank, while -1000000 has none.
  const CellCase cases[] = {
      {-5, "-5      "},
      {0, "0       "},
      {999, "999     "},
      {1000, "1,000   "},
      {1005, "1,005   "},
      {1009, "1,009   "},
      {1010, "1,010   "},
      {1050, "1,050   "},
      {1099, "1,099   "},
      {1100, "1,100   "},
      {9999, "9,999   "},
      {10007, "10,007  "},
      {10070, "10,070  "},
      {12345, "12,345  "},
      {99999, "99,999  "},
      {100000, "100,000 "},
      {100001, "100,001 "},
      {123045, "123,045 "},
      {999999, "999,999 "},
      {1000000, "1000,000 "},
      {1234567, "1234,567 "},
      {-999999, "-999999 "},
      {-1000000, "-1000000"},
      {-2147483647 - 1, "-2147483648"},
      {2147483647, "2147483,647 "},
  };
  for (const CellCase& c : cases) {
    EXPECT_EQ(format_wage(c.amount), c.cell) << c.amount;
  }
}

TEST(FormatValueTest, RoundsDownToStepsTenthsAndQuarters) {
  // The step grows with the amount: 1000 below 100000, then 25000, 50000 from 400000 and 100000
  // from 700000. Millions go by tenths up to 10M and by quarters after that, so 12300000 becomes
  // 12.25M. Zeros at the end of a fraction are left out, and -1 is cut towards zero to 0K.
  const CellCase cases[] = {
      {0, "0K      "},
      {999, "0K      "},
      {9999, "9K      "},
      {10000, "10K     "},
      {99999, "99K     "},
      {100000, "100K    "},
      {124999, "100K    "},
      {125000, "125K    "},
      {174999, "150K    "},
      {175000, "175K    "},
      {399999, "375K    "},
      {400000, "400K    "},
      {449999, "400K    "},
      {450000, "450K    "},
      {699999, "650K    "},
      {700000, "700K    "},
      {799999, "700K    "},
      {899999, "800K    "},
      {900000, "900K    "},
      {999999, "900K    "},
      {1000000, "1M      "},
      {1099999, "1M      "},
      {1100000, "1.1M    "},
      {1999999, "1.9M    "},
      {9999999, "9.9M    "},
      {10000000, "10M     "},
      {10249999, "10M     "},
      {10250000, "10.25M  "},
      {10499999, "10.25M  "},
      {10500000, "10.5M   "},
      {10749999, "10.5M   "},
      {10750000, "10.75M  "},
      {10999999, "10.75M  "},
      {12300000, "12.25M  "},
      {12600000, "12.5M   "},
      {99999999, "99.75M  "},
      {100000000, "100M     "},
      {123456789, "123.25M  "},
      {2147483647, "2147.25M  "},
      {-1, "0K      "},
      {-2147483647 - 1, "-2147483K      "},
  };
  for (const CellCase& c : cases) {
    EXPECT_EQ(format_value(c.amount), c.cell) << c.amount;
  }
}

TEST(FormatValueTest, NoCellIsLongerThanItsBound) {
  // A report line is written into a buffer sized by these bounds.
  for (std::int32_t amount :
       {std::numeric_limits<std::int32_t>::min(), -1000000, -999999, -1000, -1,
        0, 999, 999999, 1000000, 9999999, 10000000, 999999999,
        std::numeric_limits<std::int32_t>::max()}) {
    EXPECT_LE(format_wage(amount).size(), kMaxWageChars) << amount;
    EXPECT_LE(format_value(amount).size(), kMaxValueChars) << amount;
  }
}

TEST(FormatValueTest, EveryUsualAmountFillsEightCharacters) {
  // Ends at 999999 because 1000000 already takes nine characters. The step is no multiple of ten,
  // so the last digits vary on the way.
  for (std::int32_t wage = -9999999; wage <= 999999; wage += 997) {
    ASSERT_EQ(format_wage(wage).size(), 8u) << wage;
  }
  // Stops short of 100000000, whose cell "100M     " has nine characters.
  for (std::int32_t value = 0; value < 100000000; value += 4999) {
    ASSERT_EQ(format_value(value).size(), 8u) << value;
  }
}

}  // namespace
}  // namespace league
