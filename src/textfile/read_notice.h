// What a reader passed over, or took otherwise than its file's author may
// have meant, and where. The valuation ignores these notices; the checker
// reports them.
#ifndef LEAGUE_TEXTFILE_READ_NOTICE_H_
#define LEAGUE_TEXTFILE_READ_NOTICE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace league {

enum class NoticeKind {
  // Any file.
  kByteOrderMark,   // skipped at the start
  kEndOfInputByte,  // a byte 26 with more bytes after it, which are not read;
                    // detail: how many lines after it hold text; extra (a
                    // report): how many notes they hold
  kLongLine,        // longer than a piece (kLinePieceMax), read in pieces
  kLongPlayerLine,  // the same, of a player line whose first piece is too
                    // short to be one: the player is skipped; detail: the
                    // name
  // Rosters.
  kMissingColumn,    // detail: a column the run uses (Name, Age, St, Tk, Ps,
                     // Sh, Inj, Sus); affects_values for the first six
  kUnknownColumn,    // detail: the name
  kRepeatedColumn,   // detail: the name; the rightmost column counts
  kColumnPastLimit,  // detail: the first name after the 31st
  kNoKnownColumn,    // the header names no column the reader knows;
                     // detail: "player" when it is a player line itself
  // Most player lines have `words` words where the header has `names`
  // names, so that every player is read wrong. detail: the column before
  // which a name is probably missing, if it shows; extra: words in its
  // cells, if they hold words; third: the name probably missing, if it
  // shows (a column the header lacks); after_needed: the place, or the
  // name's place in the guide's roster, comes after every column the
  // valuation needs, so that only the later columns, the status among
  // them, are read wrong.
  kHeaderMissesAName,
  // The same, but the header's names stand over the first words of the
  // lines: the words after the last name are ignored. detail: that name.
  kWordsPastLastName,
  // Most player lines have `words` words, fewer than the header's `names`:
  // a column was taken out of the lines. As kBlankCell, for all of them.
  kLinesMissAColumn,
  // Most player lines hold a word where the header names a number column
  // that the run uses; detail: the column, extra: some of the words.
  kWordsInNumberColumn,
  kNoPlayerLine,    // lines were skipped and none is a player line;
                    // detail: how many were skipped
  kNotAPlayerLine,  // fewer than 19 words, not blank and not dashes;
                    // extra: the column whose cell is probably blank;
                    // third: kSomeCellBlank when the line is one word
                    // short of the header's names, whichever cell it is
  // Fewer words than the header has names. detail: the column whose cell
  // is probably blank, if it shows; third: "end" when the words stand
  // under the first names, so that the cells of the last columns are
  // missing or a column was deleted with its blanks; extra: what the run
  // reads from the blank column on; affects_values unless only columns
  // after the last one the run uses move.
  kBlankCell,
  kBlankInName,      // more words than names, the name's second word is
                     // no number; detail: the words; extra: as above
  kExtraWords,       // more words than the header has names; detail and
                     // extra, with affects_values: a column that the run
                     // uses and the word that it holds there
  kPlayerPastLimit,  // detail: how many player lines past kMaxPlayers
  // Rosters and the value settings.
  kNumberOutOfRange,  // detail: the token (roster) or the line (settings)
  // The value settings.
  kKeyMissing,        // detail: the keys, "17, 18"; words: how many
  kKeyWithoutNumber,  // detail: the key
  // A number written with a point or a comma, or numbers joined by commas
  // as a spreadsheet's CSV joins them: the run stops here (the settings'
  // `separated` tells what it found).
  kNumberWithSeparator,
  kKeyRepeated,     // detail: the key; the later one counts
  kUnknownKeyLine,  // detail: its first word
  kNoValuesLine,    // all key lines read, no VALUES; this line is a header
  kShortRow,        // detail: how many numbers the row begins with
  kRepeatedRow,     // detail: the main skill; the first row counts
  kRowPastLimit,    // detail: how many rows past kMaxValueRows
  // Previous reports.
  kHeaderIsAPlayerLine,  // one of the two first lines, always skipped
  kNotANoteLine,         // detail: its number of words, under eleven
  kSeveralWordsInNote,   // detail: the words after the first
  // A player's name of several words: the run reads its first word as the
  // name and the Value cell as the note. detail: the name as written;
  // extra: the note that is lost, if there is one; third: what the run
  // reads as the note.
  kBlankInReportName,
  // A blank inside a cell before the note ("$ 2,000"): the run reads the
  // cell before the note as the note. extra and third as above.
  kSplitReportCell,
  kNotePastLimit,  // detail: how many note lines past kMaxNotes
};

// The third of a line one word short of the header's names.
inline constexpr std::string_view kSomeCellBlank = "blank";

struct ReadNotice {
  std::size_t line = 0;  // from 1, as an editor counts; 0: the whole file
  NoticeKind kind = NoticeKind::kByteOrderMark;
  std::string detail;
  std::string extra;
  std::string third;
  std::size_t words = 0;  // for the kinds that compare words and names
  std::size_t names = 0;
  // Whether what the run reads differs from what the file means in a
  // column that the valuation or the report uses.
  bool affects_values = false;
  bool after_needed = false;

  friend bool operator==(const ReadNotice&, const ReadNotice&) = default;
};

using ReadNotices = std::vector<ReadNotice>;

}  // namespace league

#endif  // LEAGUE_TEXTFILE_READ_NOTICE_H_
