// One finding of the checker: where, how much it weighs, what it says, and
// its kind, by which findings are folded.
#ifndef LEAGUE_CHECK_FINDING_H_
#define LEAGUE_CHECK_FINDING_H_

#include <cstddef>
#include <string>

namespace league {

enum class Severity { kError, kWarning, kNote };

// Every kind of finding: one for each kind of the readers' notices
// (`NoticeKind`), then the checker's own. A number out of range or written
// with a separator stops the run, and is a kStop.
enum class FindingKind {
  // The readers' notices.
  kByteOrderMark,
  kEndOfInputByte,
  kLongLine,
  kLongPlayerLine,
  kMissingColumn,
  kUnknownColumn,
  kRepeatedColumn,
  kColumnPastLimit,
  kNoKnownColumn,
  kHeaderMissesAName,
  kWordsPastLastName,
  kLinesMissAColumn,
  kWordsInNumberColumn,
  kNoPlayerLine,
  kNotAPlayerLine,
  kBlankCell,
  kBlankInName,
  kExtraWords,
  kPlayerPastLimit,
  kKeyMissing,
  kKeyWithoutNumber,
  kKeyRepeated,
  kUnknownKeyLine,
  kNoValuesLine,
  kShortRow,
  kRepeatedRow,
  kRowPastLimit,
  kHeaderIsAPlayerLine,
  kNotANoteLine,
  kSeveralWordsInNote,
  kBlankInReportName,
  kSplitReportCell,
  kNotePastLimit,
  // The checker's own.
  kStop,  // an error at which the run stops, in the run's words
  kEmptyTeamList,
  kNotAWindowsName,
  kListedAgain,
  kCapitals,
  kColumnsInCapitals,
  kLongName,
  kNamedAgain,
  kGonePlayer,
  kNotesAtRisk,
  kSettingChanged,  // each is told, none folded
};

struct Finding {
  std::string file;      // as the league names it: "teams.dir", a roster
  std::size_t line = 0;  // from 1, as an editor counts; 0 when none fits
  Severity severity = Severity::kWarning;
  std::string text;
  // An error at which the run stops; the other errors let it complete with
  // something certainly wrong in what it writes.
  bool stops_run = false;
  // Findings of one kind in one file are folded after the first few into
  // one line that stands for `folded` of them.
  FindingKind kind = FindingKind::kStop;
  std::size_t folded = 0;

  friend bool operator==(const Finding& a, const Finding& b) {
    return a.file == b.file && a.line == b.line && a.severity == b.severity &&
           a.text == b.text && a.stops_run == b.stops_run;
  }
};

}  // namespace league

#endif  // LEAGUE_CHECK_FINDING_H_
