// What a step of a tool gives back: go on, or the stop that ends the run,
// with what stopped it, where, and the message the run ends with. The
// checker, which goes on after a stop, tells of a file's form on the line
// the stop names (a CSV on its first); the text is only ever shown, never
// searched.
#ifndef LEAGUE_MESSAGES_STOP_H_
#define LEAGUE_MESSAGES_STOP_H_

#include <cstddef>
#include <string>

namespace league {

enum class StopKind {
  kNone,  // no stop: go on
  // A league file that cannot be opened (the team list, the settings, a
  // roster), or a previous report that is there and cannot be read.
  kFileMissing,
  kReportUnreadable,
  // A file in a form that no reader takes.
  kSavedAsUnicode,
  kSavedAsCsv,
  kSavedWithOldMacLineEnds,
  // A number of the settings or of a roster that does not fit, or one of
  // the settings written with a point, a comma or characters after it.
  kNumberOutOfRange,
  kSeparatedNumber,
  // A player that cannot be valued.
  kNoValueRow,
  kAmountOutOfRange,
  // A report that could not be put in place, or whose old one could not
  // be kept first.
  kReportUnwritable,
  kReportNotKept,
  // The history's folder: no folder, or an --undo or --redo stopped in it.
  kKeptFolderNotAFolder,
  kUnfinishedSwap,
};

struct Stop {
  StopKind kind = StopKind::kNone;
  std::string file;      // the file it stops at; empty where none is known
  std::size_t line = 0;  // its line, from 1; 0 for no one line of it
  std::string text;      // the message the run ends with

  // Whether the run ends here.
  bool stops() const { return kind != StopKind::kNone; }
  friend bool operator==(const Stop&, const Stop&) = default;
};

}  // namespace league

#endif  // LEAGUE_MESSAGES_STOP_H_
