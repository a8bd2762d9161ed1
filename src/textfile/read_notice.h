// What a reader passed over, or took otherwise than its file's author may
// have meant, and where. The valuation ignores these notices; the checker
// reports them.
#ifndef LEAGUE_TEXTFILE_READ_NOTICE_H_
#define LEAGUE_TEXTFILE_READ_NOTICE_H_

#include <cstddef>
#include <string>
#include <vector>

namespace league {

enum class NoticeKind {
  // Any file.
  kByteOrderMark,   // skipped at the start
  kEndOfInputByte,  // a byte 26 with more bytes after it, which are not read
  kLongLine,        // over 253 characters, read in pieces
  // Rosters.
  kMissingColumn,    // detail: the column name (Name, Age, St, Tk, Ps, Sh)
  kUnknownColumn,    // detail: the name
  kRepeatedColumn,   // detail: the name; the rightmost column counts
  kColumnPastLimit,  // detail: the first name after the 31st
  kNotAPlayerLine,   // fewer than 19 words, not blank and not dashes;
                     // extra: the column whose cell is probably blank
  kBlankCell,        // fewer words than the header has names; detail:
                     // the column whose cell is probably blank, if it
                     // shows; extra: what the run reads after it
  kBlankInName,      // more words than names, the name's second word is
                     // no number; detail: the words; extra: as above
  kExtraWords,       // more words than the header has names
  kPlayerPastLimit,  // detail: how many player lines after the 50th
  // Rosters and the value settings.
  kNumberOutOfRange,  // detail: the token (roster) or the line (settings)
  // The value settings.
  kKeyMissing,        // detail: the key
  kKeyWithoutNumber,  // detail: the key
  // A number written with a point or a comma; detail: as written, extra:
  // the whole number it probably means.
  kNotAWholeNumber,
  kRowCutBySeparator,  // the same, where it cuts a value row short
  kKeyRepeated,        // detail: the key; the later one counts
  kUnknownKeyLine,     // detail: its first word
  kNoValuesLine,       // 22 key lines without VALUES; this line is a header
  kShortRow,           // detail: how many numbers the row begins with
  kRepeatedRow,        // detail: the main skill; the first row counts
  kRowPastLimit,       // detail: how many rows after the 50th
  // Previous reports.
  kHeaderIsAPlayerLine,  // one of the two first lines, always skipped
  kNotANoteLine,         // detail: its number of words, under eleven
  kSeveralWordsInNote,   // detail: the words after the first
  kNotePastLimit,        // detail: how many note lines after the 50th
};

struct ReadNotice {
  std::size_t line = 0;  // from 1, as an editor counts; 0: the whole file
  NoticeKind kind = NoticeKind::kByteOrderMark;
  std::string detail;
  std::string extra;

  friend bool operator==(const ReadNotice&, const ReadNotice&) = default;
};

using ReadNotices = std::vector<ReadNotice>;

}  // namespace league

#endif  // LEAGUE_TEXTFILE_READ_NOTICE_H_
