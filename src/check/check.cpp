#include "check/check.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "inputs/roster.h"
#include "inputs/team_list.h"
#include "inputs/value_settings.h"
#include "messages/messages.h"
#include "pipeline/team_pipeline.h"
#include "report/info_report.h"
#include "textfile/text_file.h"
#include "valuation/wage_value.h"

namespace league {

namespace {

// Findings of one kind in one file shown before the rest are folded.
constexpr std::size_t kShownBeforeFolding = 3;

// The kinds of the checker's own findings, after those of the readers'
// notices, for folding.
enum OwnKind : int {
  kStopKind = 1000,
  kEmptyTeamListKind,
  kNotAWindowsNameKind,
  kListedAgainKind,
  kCapitalsKind,
  kLongNameKind,
  kNamedAgainKind,
  kGonePlayerKind,
  kNotesAtRiskKind,
};

// The text of a stop message for a finding: without its "ERROR!! ".
std::string error_text(const std::string& message) {
  constexpr std::string_view kPrefix = "ERROR!! ";
  return message.starts_with(kPrefix) ? message.substr(kPrefix.size())
                                      : message;
}

std::string plural(std::size_t count, const std::string& word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// How a reader's notice weighs: what the official loses by it.
Severity severity_of(const ReadNotice& notice) {
  switch (notice.kind) {
    case NoticeKind::kByteOrderMark:
      return Severity::kNote;
    case NoticeKind::kEndOfInputByte:
      // What follows it is lost, unless it is blanks only.
      return notice.detail == "0" ? Severity::kNote : Severity::kError;
    case NoticeKind::kMissingColumn:
    case NoticeKind::kExtraWords:
      return notice.affects_values ? Severity::kError : Severity::kWarning;
    case NoticeKind::kLinesMissAColumn:
    case NoticeKind::kBlankCell:
      // Cells missing only where the run reads nothing it uses are
      // harmless; the last cells missing may also be a column deleted
      // from the middle.
      if (notice.affects_values) return Severity::kError;
      return notice.third == "end" ? Severity::kWarning : Severity::kNote;
    case NoticeKind::kNoKnownColumn:
    case NoticeKind::kHeaderMissesAName:
    case NoticeKind::kWordsInNumberColumn:
    case NoticeKind::kNoPlayerLine:
    case NoticeKind::kBlankInName:
    case NoticeKind::kNumberOutOfRange:
    case NoticeKind::kNumberWithSeparator:
    case NoticeKind::kKeyMissing:
    case NoticeKind::kKeyWithoutNumber:
    case NoticeKind::kBlankInReportName:
    case NoticeKind::kSplitReportCell:
      return Severity::kError;
    case NoticeKind::kLongLine:
    case NoticeKind::kUnknownColumn:
    case NoticeKind::kRepeatedColumn:
    case NoticeKind::kColumnPastLimit:
    case NoticeKind::kWordsPastLastName:
    case NoticeKind::kNotAPlayerLine:
    case NoticeKind::kPlayerPastLimit:
    case NoticeKind::kKeyRepeated:
    case NoticeKind::kUnknownKeyLine:
    case NoticeKind::kNoValuesLine:
    case NoticeKind::kShortRow:
    case NoticeKind::kRepeatedRow:
    case NoticeKind::kRowPastLimit:
    case NoticeKind::kHeaderIsAPlayerLine:
    case NoticeKind::kNotANoteLine:
    case NoticeKind::kSeveralWordsInNote:
    case NoticeKind::kNotePastLimit:
      break;
  }
  return Severity::kWarning;
}

std::string missing_column_text(const std::string& column) {
  std::string text = "the header has no column " + column + ": every player ";
  if (column == "Name") return text + "has a blank name";
  if (column == "Inj") return text + "counts as not injured";
  if (column == "Sus") return text + "counts as not suspended";
  return text + "has 0 there";
}

std::string end_byte_text(const ReadNotice& notice) {
  if (notice.detail == "0") {
    return "a byte of value 26 (Ctrl+Z) ends the file here, with only blanks "
           "after it";
  }
  const std::size_t lines = std::stoul(notice.detail);
  std::string text =
      "a byte of value 26 (Ctrl+Z) ends the file here: " +
      std::string(lines == 1 ? "the line"
                             : "the " + std::to_string(lines) + " lines") +
      " after it " + (lines == 1 ? "is" : "are") + " not read";
  if (!notice.extra.empty() && notice.extra != "0") {
    text += ", and " + plural(std::stoul(notice.extra), "note") + " there " +
            (notice.extra == "1" ? "is" : "are") + " lost";
  }
  return text + ": remove the Ctrl+Z character";
}

std::string header_misses_text(const ReadNotice& notice) {
  const std::size_t missing = notice.words - notice.names;
  std::string text = "the header names " + plural(notice.names, "column") +
                     " but the player lines have " +
                     std::to_string(notice.words) + " words: ";
  if (missing == 1) {
    text += notice.third.empty()
                ? "a column name is probably missing"
                : "a column name, probably " + notice.third + ", is missing";
  } else {
    text += std::to_string(missing) + " column names are probably missing";
    if (!notice.third.empty()) text += ", " + notice.third + " among them";
  }
  if (!notice.detail.empty()) text += " before " + notice.detail;
  if (!notice.extra.empty()) {
    text += ", whose cells hold words (" + notice.extra + ")";
  }
  return text +
         ": the run reads each word as the column named at its place, so "
         "every player is valued wrong; add the missing name to the header";
}

std::string lines_miss_text(const ReadNotice& notice) {
  std::string text = "the player lines have " + std::to_string(notice.words) +
                     " words where the header names " +
                     plural(notice.names, "column") + ": ";
  text += notice.detail.empty() ? "a column is probably missing from them"
                                : "the cells under " + notice.detail +
                                      " are probably missing from them";
  if (notice.words < kMinPlayerTokens) {
    return text +
           ", and a player line needs at least 19 words: the run skips every "
           "one of them, so those players get no report line; put the "
           "column back in every line";
  }
  if (notice.third == "end" && !notice.affects_values) {
    return "the player lines have " + std::to_string(notice.words) +
           " words where the header names " + plural(notice.names, "column") +
           ": the cells of " + notice.detail +
           " and the columns after it are probably missing from them, which "
           "the run does not use; but if a column was deleted from the "
           "middle of each line, every later cell is read one column to the "
           "left: put the cells back, or take the names out of the header";
  }
  if (!notice.affects_values) {
    return text +
           ", which moves only columns that the run does not use, so nothing "
           "it writes is wrong; put the cells back, or take the names out of "
           "the header";
  }
  text += ", and the run reads each later cell one column to the left";
  if (!notice.extra.empty()) text += " (" + notice.extra + ")";
  return text +
         ": put the column back in every line, or take its name out of the "
         "header";
}

std::string blank_in_report_name_text(const ReadNotice& notice) {
  const std::string first = notice.detail.substr(0, notice.detail.find(' '));
  std::string text = "the name " + notice.detail +
                     " holds a blank: the run reads " + first +
                     " as the name and " + notice.third + " as the note";
  if (!notice.extra.empty())
    text += ", and the note " + notice.extra + " is lost";
  return text + ": join the words with _, here and in the roster";
}

std::string notice_text(const ReadNotice& notice) {
  const std::string& d = notice.detail;
  switch (notice.kind) {
    case NoticeKind::kByteOrderMark:
      return "the file starts with a UTF-8 byte-order mark, which is skipped";
    case NoticeKind::kEndOfInputByte:
      return end_byte_text(notice);
    case NoticeKind::kLongLine:
      return "the line is longer than 253 characters and is read in pieces, "
             "each taken as a line of its own";
    case NoticeKind::kMissingColumn:
      return missing_column_text(d);
    case NoticeKind::kUnknownColumn:
      return "the tool knows no column " + d + ": it is ignored";
    case NoticeKind::kRepeatedColumn:
      return "the column " + d + " is named twice: the rightmost one counts";
    case NoticeKind::kColumnPastLimit:
      return "only 31 columns are read: " + d +
             " and the columns after it are ignored";
    case NoticeKind::kNoKnownColumn:
      if (d == "player") {
        return "the first line is a player line, not the header: the run "
               "finds no column it knows there, so every player has a blank "
               "name and 0 in every column; put the header and the rule of "
               "dashes back above the players";
      }
      return "the header names no column the tool knows: every player has a "
             "blank name and 0 in every column; write the column names of "
             "the guide's section 4 on the first line";
    case NoticeKind::kHeaderMissesAName:
      return header_misses_text(notice);
    case NoticeKind::kWordsPastLastName:
      return "the player lines have " + std::to_string(notice.words) +
             " words but the header names only " +
             plural(notice.names, "column") +
             ": the words after the last named column, " + d +
             ", are ignored; name their columns in the header, or remove "
             "them";
    case NoticeKind::kLinesMissAColumn:
      return lines_miss_text(notice);
    case NoticeKind::kWordsInNumberColumn:
      return "the cells under " + d + " hold words in most player lines (" +
             notice.extra +
             "), which the run reads as 0: put the header's names in the "
             "order of the columns, or numbers in the cells";
    case NoticeKind::kNoPlayerLine:
      return "no line of this roster is a player line (" +
             (d == "1" ? std::string("1 line is") : d + " lines are") +
             " skipped, see there): the team's report lists no player, and "
             "the notes of its players are lost";
    case NoticeKind::kNotAPlayerLine:
      return "not a player line: it has " + d +
             " words where a player line needs at least 19, and is skipped" +
             (notice.extra.empty() ? std::string()
                                   : "; the cell under " + notice.extra +
                                         " is probably blank: type 0 in it");
    case NoticeKind::kBlankCell:
      if (notice.third == "end" && !notice.affects_values) {
        return "this line has fewer words than the header has names: its "
               "cells from " +
               d +
               " on are probably missing, which the run does not use; but if "
               "a cell before them is blank, the run reads each later cell one "
               "column to the left: type 0 in an empty cell";
      }
      return "this line has fewer words than the header has names: " +
             (d.empty() ? std::string("a cell is blank")
                        : "the cell under " + d + " is probably blank") +
             ", and the run reads each later cell one column to the left" +
             (notice.extra.empty() ? "" : " (" + notice.extra + ")") +
             ": type 0 in an empty cell";
    case NoticeKind::kBlankInName:
      return "the name " + d +
             " holds a blank: the run takes its first word as the name and "
             "reads each later cell one column to the right" +
             (notice.extra.empty() ? "" : " (" + notice.extra + ")") +
             ": join the words with _";
    case NoticeKind::kExtraWords:
      if (notice.affects_values) {
        return "this line has more words than the header has names, and "
               "the cell under " +
               d + " holds a word (" + notice.extra +
               "): a word too many before it (a name of two words?) moves "
               "each later cell one column to the right; remove the word, or "
               "join the name's words with _";
      }
      return "this line has more words than the header has names: the "
             "last ones are ignored";
    case NoticeKind::kPlayerPastLimit:
      return d +
             " more player lines from here on: only 50 players are "
             "valued, the rest get no report line";
    case NoticeKind::kNumberOutOfRange:
    case NoticeKind::kNumberWithSeparator:
      return error_text(d);  // an error: its message, as add_stop words it
    case NoticeKind::kKeyMissing:
      return (notice.words > 1
                  ? "there are no lines for the keys " + d +
                        ": each counts as 0"
                  : "there is no line for the key " + d + ": it counts as 0") +
             "; add the lines, with their numbers (the guide's section 5 has "
             "a whole file to copy)";
    case NoticeKind::kKeyWithoutNumber:
      return "the key " + d +
             " has no number after it: the line changes nothing, and the "
             "key counts as 0; put the number after the key";
    case NoticeKind::kKeyRepeated:
      return "the key " + d + " is given again: this later line counts";
    case NoticeKind::kUnknownKeyLine:
      return d + " is no key the tool knows: the line is ignored";
    case NoticeKind::kNoValuesLine:
      return "no VALUES line among the 22 lines of keys: this line and the "
             "next are taken as the table's header";
    case NoticeKind::kShortRow:
      return "a value row needs six numbers and this line begins with " + d +
             ": it is ignored";
    case NoticeKind::kRepeatedRow:
      return "a second row for main skill " + d + ": only the first counts";
    case NoticeKind::kRowPastLimit:
      return d + " more rows from here on: only 50 rows are read";
    case NoticeKind::kHeaderIsAPlayerLine:
      return "this line is always skipped, and it is a player line: keep "
             "the header and the rule of dashes above the players";
    case NoticeKind::kNotANoteLine:
      if (!notice.extra.empty()) {
        return "not read for its note: it has " + d +
               " words where a report line has 11, since its cells ran "
               "together: the note " +
               notice.extra + " is lost";
      }
      return "not read for its note: it has " + d +
             " words where a report line has 11 (its cells ran together, or "
             "the note is missing), so a note here is lost";
    case NoticeKind::kSeveralWordsInNote:
      return "the note has several words and only the first is kept: join "
             "them with _ (dropped: " +
             d + ")";
    case NoticeKind::kBlankInReportName:
      return blank_in_report_name_text(notice);
    case NoticeKind::kSplitReportCell:
      return "a blank splits one of this line's cells, so that the run reads " +
             notice.third + " as the note" +
             (notice.extra.empty()
                  ? std::string()
                  : ", and the note " + notice.extra + " is lost") +
             ": remove the blank";
    case NoticeKind::kNotePastLimit:
      return d +
             " more report lines from here on: only 50 notes are read "
             "back, the rest are lost";
  }
  return d;
}

// Names that Windows keeps for its devices, with or without an extension.
bool is_reserved_on_windows(std::string_view name) {
  const std::string_view stem = name.substr(0, name.find('.'));
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL"}) {
    if (same_ignoring_case(stem, device)) return true;
  }
  if (stem.size() == 4 && stem[3] >= '1' && stem[3] <= '9') {
    return same_ignoring_case(stem.substr(0, 3), "COM") ||
           same_ignoring_case(stem.substr(0, 3), "LPT");
  }
  return false;
}

bool opens_on_windows(std::string_view name) {
  if (name.empty()) return true;
  if (name.find_first_of(":*?\"<>|") != std::string_view::npos) return false;
  if (std::any_of(name.begin(), name.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 32; })) {
    return false;
  }
  if (name.back() == '.' || name.back() == ' ') return false;
  std::size_t start = 0;
  for (std::size_t end; start <= name.size(); start = end + 1) {
    end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (is_reserved_on_windows(name.substr(start, end - start))) return false;
  }
  return true;
}

// A name with each run of bytes above 127 (an accented letter in any
// encoding) as one mark: names that differ only there are one name saved
// in two encodings.
std::string ascii_skeleton(std::string_view name) {
  std::string skeleton;
  bool in_run = false;
  for (char c : name) {
    const bool high = static_cast<unsigned char>(c) > 127;
    if (!high) skeleton += c;
    if (high && !in_run) skeleton += '\x80';
    in_run = high;
  }
  return skeleton;
}

bool has_high_bytes(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) > 127;
  });
}

// Whether two names are at most two edits apart (a letter added, dropped
// or changed).
bool within_two_edits(std::string_view a, std::string_view b) {
  constexpr std::size_t kMostEdits = 2;
  const std::size_t longer = std::max(a.size(), b.size());
  if (longer - std::min(a.size(), b.size()) > kMostEdits) return false;
  std::vector<std::size_t> previous(b.size() + 1);
  std::vector<std::size_t> current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change =
          previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({change, previous[j] + 1, current[j - 1] + 1});
    }
    std::swap(previous, current);
  }
  return previous[b.size()] <= kMostEdits;
}

// What a team's previous report holds of notes, and which of them the run
// would not carry over.
struct NotesAtRisk {
  std::size_t notes = 0;
  std::size_t gone = 0;        // players not in the roster
  std::size_t unreadable = 0;  // lines whose cells ran together
  std::size_t skipped = 0;     // on the two first lines
  std::size_t past_limit = 0;  // after the 50th note line
  std::size_t blank_name = 0;  // of names with a blank, read from a cell
  std::size_t after_end = 0;   // after a byte 26 that ends the file

  std::size_t dropped() const {
    return gone + unreadable + skipped + past_limit + blank_name + after_end;
  }
};

std::string notes_at_risk_text(const NotesAtRisk& risk,
                               const std::string& roster) {
  std::string reasons;
  const auto reason = [&reasons](std::size_t count, const std::string& why) {
    if (count == 0) return;
    if (!reasons.empty()) reasons += ", ";
    reasons += std::to_string(count) + " " + why;
  };
  reason(risk.gone, "of players not in the roster " + roster);
  reason(risk.unreadable, "on lines whose cells ran together");
  reason(risk.skipped, "on the first two lines, which are always skipped");
  reason(risk.past_limit, "on lines after the 50th note line");
  reason(risk.blank_name, "on lines whose name or cells hold a blank");
  reason(risk.after_end, "after the byte 26 (Ctrl+Z) that ends the file");
  return "the run drops " + std::to_string(risk.dropped()) +
         " of this report's " + std::to_string(risk.notes) +
         " notes: " + reasons;
}

// One run of the checker over a league.
class Checker {
 public:
  Checker(LeagueFiles& files, const ValuedTeamSink& valued,
          const FindingSink& found)
      : files_(files), valued_(valued), found_(found) {}

  CheckResult run() {
    if (const std::string stop = kept_folder_stop(files_); !stop.empty()) {
      add_stop(std::string(kKeptFolder), 0, stop);
    }
    TeamList teams = check_team_list();
    send_findings();
    note_later_reads(teams);
    const bool settings_read = check_settings();
    send_findings();
    result_.per_team.resize(teams.size());
    for (std::size_t i = 0; i < teams.size(); ++i) {
      current_team_ = i;
      check_team(teams[i], i, settings_read);
      send_findings();
    }
    current_team_ = kNoTeam;
    result_.teams = teams.size();
    result_.team_list = std::move(teams);
    return std::move(result_);
  }

 private:
  void add(const std::string& file, std::size_t line, Severity severity,
           std::string text, int kind, bool stops_run = false) {
    switch (severity) {
      case Severity::kError:
        ++(stops_run ? result_.errors_that_stop
                     : result_.errors_of_wrong_values);
        break;
      case Severity::kWarning:
        ++result_.warnings;
        break;
      case Severity::kNote:
        ++result_.notes;
        break;
    }
    if (current_team_ != kNoTeam && severity != Severity::kNote) {
      TeamFindings& found = result_.per_team[current_team_];
      ++(severity == Severity::kError ? found.errors : found.warnings);
    }
    batch_.push_back(
        {file, line, severity, std::move(text), stops_run, kind, 1});
  }

  // An error at which the run stops with `message`; `hint` says more.
  // The first of them is the message that the run ends with.
  void add_stop(const std::string& file, std::size_t line,
                const std::string& message, const std::string& hint = {}) {
    if (result_.run_stop.empty()) result_.run_stop = message;
    add(file, line, Severity::kError, error_text(message) + hint, kStopKind,
        true);
  }

  void add_notices(const std::string& file, const ReadNotices& notices) {
    for (const ReadNotice& notice : notices) {
      if (notice.kind == NoticeKind::kNumberOutOfRange ||
          notice.kind == NoticeKind::kNumberWithSeparator) {
        add_stop(file, notice.line, notice.detail);  // the run's message
      } else {
        add(file, notice.line, severity_of(notice), notice_text(notice),
            static_cast<int>(notice.kind));
      }
    }
  }

  // Hands on the findings made since the last call, folded.
  void send_findings() {
    fold_repeated_findings();
    if (found_) {
      for (const Finding& finding : batch_) found_(finding);
    } else {
      std::move(batch_.begin(), batch_.end(),
                std::back_inserter(result_.findings));
    }
    batch_.clear();
  }

  // Reads a file as the run would find it at this point: an earlier
  // team's report in place of what is on the disk.
  OpenResult read(const std::string& name, std::string& bytes) {
    const auto written = written_.find(files_.file_key(name));
    if (written != written_.end()) {
      bytes = written->second;
      return OpenResult::kOpened;
    }
    return files_.read(name, bytes);
  }

  // Whether the run reads `bytes` of `file` at all; where it stops
  // instead, that stop is the one finding for the file.
  bool usable_form(const std::string& file, const std::string& bytes,
                   LeagueFileKind kind) {
    const std::string stop = unusable_form(file, bytes, kind);
    if (stop.empty()) return true;
    // A CSV shows on its first line; the other forms are the whole file's.
    const std::size_t line =
        stop.find(" is saved as CSV") != std::string::npos ? 1 : 0;
    add_stop(file, line, stop);
    return false;
  }

  const std::vector<std::string>& names_in_folder(const std::string& folder) {
    const auto cached = folders_.find(folder);
    if (cached != folders_.end()) return cached->second;
    std::vector<std::string> names = files_.names_in_folder(folder);
    // The reports a run kept are no league files to suggest.
    if (folder.empty()) {
      std::erase_if(names, [](const std::string& name) {
        return name == kKeptFolder || is_old_kept_folder_name(name);
      });
    }
    return folders_[folder] = std::move(names);
  }

  // How a file of the folder comes close to a name that is not there.
  enum class Closeness { kNone, kCapitals, kExtension, kSpelling };
  struct CloseFile {
    Closeness closeness = Closeness::kNone;
    std::string name;  // with the folder part of the name looked for
  };

  // A file of the folder whose name is close to `name`, which is not
  // there: the same in other capitals, the same with an extension, or
  // one or two letters apart.
  CloseFile close_file(const std::string& name) {
    const std::size_t folder_size = name.find_last_of("/\\") + 1;
    const std::string folder = name.substr(0, folder_size);
    const std::string_view wanted = std::string_view(name).substr(folder_size);
    const std::vector<std::string>& names = names_in_folder(folder);
    const auto find = [&](Closeness closeness, auto is_close) {
      const auto found = std::find_if(names.begin(), names.end(), is_close);
      if (found == names.end()) return CloseFile{};
      return CloseFile{closeness, folder + *found};
    };
    CloseFile found =
        find(Closeness::kCapitals, [wanted](const std::string& other) {
          return other != wanted && same_ignoring_case(other, wanted);
        });
    if (found.closeness != Closeness::kNone) return found;
    found = find(Closeness::kExtension, [wanted](const std::string& other) {
      return other.size() > wanted.size() + 1 &&
             other.compare(0, wanted.size(), wanted) == 0 &&
             other[wanted.size()] == '.' &&
             other.find('.', wanted.size() + 1) == std::string::npos;
    });
    if (found.closeness != Closeness::kNone || wanted.size() < 3) return found;
    return find(Closeness::kSpelling, [wanted](const std::string& other) {
      return other != wanted && !is_temporary_name(other) &&
             within_two_edits(other, wanted);
    });
  }

  // What to do about a roster that is not there, when a file comes close.
  std::string roster_hint(const std::string& roster) {
    const CloseFile close = close_file(roster);
    switch (close.closeness) {
      case Closeness::kNone:
        return {};
      case Closeness::kCapitals:
        return "; the folder has " + close.name +
               ", in other capitals: name it in " + kTeamListFile +
               " exactly as the file is named";
      case Closeness::kExtension:
        return "; the folder has " + close.name +
               " (Windows may hide its extension): name it so in " +
               kTeamListFile + ", or rename the file";
      case Closeness::kSpelling:
        return "; the folder has " + close.name + ": is that the roster?";
    }
    return {};
  }

  // Where the team list was looked for, and a file that comes close.
  std::string team_list_hint() {
    std::string hint;
    const std::string folder = files_.folder_shown();
    if (!folder.empty()) hint += " in the folder " + folder;
    const CloseFile close = close_file(kTeamListFile);
    if (close.closeness != Closeness::kNone) {
      hint += "; the folder has " + close.name + ": rename it " +
              kTeamListFile + " (Windows may hide an extension such as .txt)";
    }
    return hint;
  }

  TeamList check_team_list() {
    std::string bytes;
    if (read(kTeamListFile, bytes) != OpenResult::kOpened) {
      add_stop(kTeamListFile, 0, team_list_missing(), team_list_hint());
      return {};
    }
    if (!usable_form(kTeamListFile, bytes, LeagueFileKind::kTeamList)) {
      return {};
    }
    ReadNotices notices;
    TeamList teams = read_team_list(bytes, &team_lines_, &notices);
    add_notices(kTeamListFile, notices);
    if (teams.size() == 0) {
      add(kTeamListFile, 0, Severity::kWarning,
          kTeamListFile +
              " names no team: the run values nothing and "
              "writes no report",
          kEmptyTeamListKind);
    }
    std::unordered_map<std::string_view, std::size_t> first_of_name;
    std::unordered_map<std::string, std::size_t> first_of_lower_name;
    for (std::size_t i = 0; i < teams.size(); ++i) {
      const std::string_view name = teams.roster_file(i);
      check_team_name(name, team_lines_[i]);
      if (first_of_name.contains(name)) {
        add(kTeamListFile, team_lines_[i], Severity::kWarning,
            std::string(name) +
                " is listed again: this team is valued twice, the second "
                "time with the first time's report as its previous one",
            kListedAgainKind);
        continue;
      }
      first_of_name.emplace(name, i);
      const auto [other, added] =
          first_of_lower_name.emplace(ascii_lowercase(name), i);
      if (!added) {
        add(kTeamListFile, team_lines_[i], Severity::kWarning,
            std::string(name) + " and " +
                std::string(teams.roster_file(other->second)) +
                " differ only in capitals: on Windows they are one file",
            kCapitalsKind);
      }
    }
    return teams;
  }

  void check_team_name(std::string_view name, std::size_t line) {
    if (!opens_on_windows(name)) {
      add(kTeamListFile, line, Severity::kWarning,
          std::string(name) + " cannot be a file name on Windows",
          kNotAWindowsNameKind);
    }
  }

  // For each file name the league reads, the last team that reads it:
  // a report that no later team reads need not be kept.
  void note_later_reads(const TeamList& teams) {
    for (std::size_t i = 0; i < teams.size(); ++i) {
      last_read_[files_.file_key(std::string(teams.roster_file(i)))] = i;
      last_read_[files_.file_key(teams.info_file(i))] = i;
    }
  }

  bool check_settings() {
    std::string bytes;
    if (read(kSettingsFile, bytes) != OpenResult::kOpened) {
      add_stop(kSettingsFile, 0, settings_missing());
      return false;
    }
    if (!usable_form(kSettingsFile, bytes, LeagueFileKind::kSettings)) {
      return false;
    }
    ReadNotices notices;
    SettingsRead read = read_value_settings(bytes, &notices);
    for (ReadNotice& notice : notices) {
      if (notice.kind == NoticeKind::kNumberOutOfRange) {
        notice.detail = settings_out_of_range(notice.detail);
      } else if (notice.kind == NoticeKind::kNumberWithSeparator) {
        notice.detail = settings_separated(read.separated);
      }
    }
    add_notices(kSettingsFile, notices);
    if (!read.ok()) return false;
    settings_ = std::move(read.settings);
    return true;
  }

  void check_team(const TeamEntry& team, std::size_t index,
                  bool settings_read) {
    const std::size_t stops_before = result_.errors_that_stop;
    RosterRead roster;
    if (!check_roster(team, index, roster)) return;
    std::string report_bytes;  // what `notes` point into
    std::vector<InfoRecord> notes;
    if (!check_previous_report(team, roster, report_bytes, notes)) return;
    if (!settings_read) return;
    std::vector<PlayerValuation> valuations;
    for (std::size_t i = 0; i < roster.players.size(); ++i) {
      const PlayerRecord& player = roster.players[i];
      const PlayerValuation valuation = value_player(player, settings_);
      check_valuation(team, player, roster.player_lines[i], valuation);
      valuations.push_back(valuation);
    }
    // Errors that give wrong values the run writes all the same.
    if (result_.errors_that_stop != stops_before) return;
    if (valued_) {
      valued_({index, team, roster.players, valuations, notes,
               result_.per_team[index]});
    }
    if (!check_report_writable(team)) return;
    // What the run writes for this team, kept while a later team reads it.
    const std::string key = files_.file_key(team.info_file);
    const auto last_read = last_read_.find(key);
    if (last_read != last_read_.end() && last_read->second > index) {
      compose_info_report(roster.players, valuations, notes, written_[key]);
    } else {
      written_.erase(key);
    }
  }

  bool check_report_writable(const TeamEntry& team) {
    const WriteBlock block = files_.write_block(team.info_file);
    if (block == WriteBlock::kNone) return true;
    std::string hint;
    switch (block) {
      case WriteBlock::kNone:
        break;
      case WriteBlock::kReadOnly:
        hint = ": the report is read-only; remove its read-only mark";
        break;
      case WriteBlock::kNoFolder:
        hint = ": its folder does not exist";
        break;
      case WriteBlock::kIsAFolder:
        hint = ": a folder of that name stands where the report goes";
        break;
      case WriteBlock::kFolderReadOnly: {
        // One cause for every report there: told once, at the first.
        const std::string& name = team.info_file;
        const std::string folder = name.substr(0, name.find_last_of("/\\") + 1);
        if (!folders_told_.insert(files_.file_key(folder + ".")).second) {
          return false;
        }
        if (folder.empty()) {
          // The run cannot even make its lock file there, and stops
          // before it reads anything.
          add_stop(team.info_file, 0, lock_refused(LockFailure::kCannotCreate));
          return false;
        }
        hint = ": no file can be made in the folder " + folder;
        hint +=
            " (it is read-only, or you may not write there): make it "
            "writable, or copy the league to a folder of your own";
        break;
      }
    }
    add_stop(team.info_file, 0, report_unwritable(team.info_file), hint);
    return false;
  }

  bool check_roster(const TeamEntry& team, std::size_t index,
                    RosterRead& roster) {
    const std::string& file = team.roster_file;
    std::string bytes;
    if (read(file, bytes) != OpenResult::kOpened) {
      add_stop(kTeamListFile, team_lines_[index], roster_missing(file),
               roster_hint(file));
      return false;
    }
    if (!usable_form(file, bytes, LeagueFileKind::kRoster)) return false;
    ReadNotices notices;
    roster = read_roster(bytes, kMaxPlayers, &notices);
    for (ReadNotice& notice : notices) {
      if (notice.kind == NoticeKind::kNumberOutOfRange) {
        notice.detail = roster_out_of_range(file, notice.detail);
      }
    }
    add_notices(file, notices);
    if (!roster.ok()) return false;
    check_player_names(team, roster);
    return true;
  }

  void check_player_names(const TeamEntry& team, const RosterRead& roster) {
    std::unordered_map<std::string_view, std::size_t> first_of_name;
    for (std::size_t i = 0; i < roster.players.size(); ++i) {
      const std::string& name = roster.players[i].name;
      const std::size_t line = roster.player_lines[i];
      if (name.size() > kNameCellWidth) {
        add(team.roster_file, line, Severity::kNote,
            "the name " + name +
                " is longer than 16 characters: its report line shifts, and "
                "with an age of three digits its note is lost",
            kLongNameKind);
      }
      // A blank name has findings of its own (no Name column, no header).
      if (name.empty()) continue;
      const auto [first, added] = first_of_name.emplace(name, i);
      if (!added) {
        add(team.roster_file, line, Severity::kWarning,
            "the player " + name + " is named again (first on line " +
                std::to_string(roster.player_lines[first->second]) +
                "): the notes of both run together",
            kNamedAgainKind);
      }
    }
  }

  // False where the run stops at the report.
  bool check_previous_report(const TeamEntry& team, const RosterRead& roster,
                             std::string& bytes,
                             std::vector<InfoRecord>& notes) {
    const std::string& file = team.info_file;
    const OpenResult opened = read(file, bytes);
    if (opened == OpenResult::kMissing) return true;
    if (opened != OpenResult::kOpened) {
      add_stop(file, 0, report_unreadable(file));
      return false;
    }
    if (!usable_form(file, bytes, LeagueFileKind::kReport)) return false;
    ReadNotices notices;
    notes = read_info_notes(bytes, kMaxNotes, &notices);
    add_notices(file, notices);
    NotesAtRisk risk;
    std::unordered_set<std::size_t> blank_name_lines;
    for (const ReadNotice& notice : notices) {
      const bool holds_note = !notice.extra.empty() && notice.extra != "N/A";
      if (notice.kind == NoticeKind::kNotANoteLine && holds_note) {
        ++risk.unreadable;
      } else if (notice.kind == NoticeKind::kHeaderIsAPlayerLine &&
                 holds_note) {
        ++risk.skipped;
      } else if (notice.kind == NoticeKind::kNotePastLimit) {
        risk.past_limit += std::stoul(notice.extra);
      } else if (notice.kind == NoticeKind::kEndOfInputByte &&
                 !notice.extra.empty()) {
        risk.after_end += std::stoul(notice.extra);
      } else if (notice.kind == NoticeKind::kBlankInReportName ||
                 notice.kind == NoticeKind::kSplitReportCell) {
        // Its record holds a wrong name and note: not the player's.
        blank_name_lines.insert(notice.line);
        if (holds_note) ++risk.blank_name;
      }
    }
    check_notes_carried(team, roster, notes, blank_name_lines, risk);
    risk.notes += risk.dropped() - risk.gone;
    if (risk.dropped() > 0) {
      add(file, 0, Severity::kWarning,
          notes_at_risk_text(risk, team.roster_file), kNotesAtRiskKind);
      result_.notes_at_risk += risk.dropped();
      result_.per_team[current_team_].notes_at_risk = risk.dropped();
    }
    return true;
  }

  // Warns of each note whose player the roster does not have, saying why
  // where it shows.
  void check_notes_carried(
      const TeamEntry& team, const RosterRead& roster,
      const std::vector<InfoRecord>& notes,
      const std::unordered_set<std::size_t>& blank_name_lines,
      NotesAtRisk& risk) {
    std::unordered_set<std::string_view> names;
    std::unordered_map<std::string, std::string_view> by_skeleton;
    for (const PlayerRecord& player : roster.players) {
      names.insert(player.name);
      if (has_high_bytes(player.name)) {
        by_skeleton.emplace(ascii_skeleton(player.name), player.name);
      }
    }
    for (const InfoRecord& note : notes) {
      if (note.information == "N/A" || blank_name_lines.contains(note.line)) {
        continue;
      }
      ++risk.notes;
      if (names.contains(note.name)) continue;
      ++risk.gone;
      const std::string name(note.name);
      const auto spelled = has_high_bytes(note.name)
                               ? by_skeleton.find(ascii_skeleton(note.name))
                               : by_skeleton.end();
      const auto skipped =
          std::find_if(roster.skipped_lines.begin(), roster.skipped_lines.end(),
                       [&name](const RosterRead::SkippedLine& line) {
                         return line.name == name;
                       });
      std::string text = "the player " + name;
      if (skipped != roster.skipped_lines.end() && skipped->line == 2) {
        text += " stands on the second line of the roster ";
        text += team.roster_file;
        text += ", which is always skipped";
      } else if (skipped != roster.skipped_lines.end()) {
        text += " stands on line ";
        text += std::to_string(skipped->line);
        text += " of the roster ";
        text += team.roster_file;
        text += ", which is skipped (see there)";
      } else if (spelled != by_skeleton.end()) {
        text += " is spelled ";
        text += spelled->second;
        text += " in the roster ";
        text += team.roster_file;
        text +=
            ": the two files are saved in different encodings (ANSI and "
            "UTF-8); save both the same way";
      } else {
        text += " is not in the roster ";
        text += team.roster_file;
        text += " any more (renamed or gone)";
      }
      text += ": the note ";
      text += note.information;
      text += " is dropped";
      add(team.info_file, note.line, Severity::kWarning, std::move(text),
          kGonePlayerKind);
    }
  }

  void check_valuation(const TeamEntry& team, const PlayerRecord& player,
                       std::size_t line, const PlayerValuation& valuation) {
    switch (valuation.failure) {
      case ValuationFailure::kNone:
        return;
      case ValuationFailure::kNoValueRow: {
        const std::string skill = std::to_string(valuation.ranking.main_skill);
        add_stop(team.roster_file, line,
                 no_value_row(valuation.ranking.main_skill),
                 " (player " + player.name + " of team " + team.roster_file +
                     "): add a row for main skill " + skill + " to " +
                     kSettingsFile);
        return;
      }
      case ValuationFailure::kAmountOutOfRange:
        add_stop(team.roster_file, line, amount_out_of_range(player.name),
                 " of team " + team.roster_file);
        return;
    }
  }

  // Keeps the first few warnings of each kind in each file and puts one
  // line in place of the rest, where the first of them stood.
  void fold_repeated_findings() {
    std::vector<Finding> kept;
    kept.reserve(batch_.size());
    struct Seen {
      std::size_t count = 0;
      std::size_t fold = 0;  // the index in `kept` of the folded line
    };
    std::map<std::pair<std::string, int>, Seen> seen;
    for (Finding& finding : batch_) {
      if (finding.severity == Severity::kError) {
        kept.push_back(std::move(finding));
        continue;
      }
      Seen& kind = seen[{finding.file, finding.kind}];
      if (++kind.count <= kShownBeforeFolding) {
        kept.push_back(std::move(finding));
      } else if (kind.count == kShownBeforeFolding + 1) {
        kind.fold = kept.size();
        kept.push_back(std::move(finding));
      } else {
        ++kept[kind.fold].folded;
      }
    }
    for (auto& [key, kind] : seen) {
      if (kind.count <= kShownBeforeFolding) continue;
      Finding& fold = kept[kind.fold];
      fold.text = "and " + std::to_string(fold.folded) + " more line" +
                  (fold.folded == 1 ? "" : "s") + " like this";
    }
    batch_ = std::move(kept);
  }

  static constexpr std::size_t kNoTeam = static_cast<std::size_t>(-1);

  LeagueFiles& files_;
  const ValuedTeamSink& valued_;
  const FindingSink& found_;
  CheckResult result_;
  std::vector<Finding> batch_;          // not yet handed on
  std::size_t current_team_ = kNoTeam;  // whose files are being checked
  ValueSettings settings_;
  std::vector<std::size_t> team_lines_;  // the teams.dir line of each team
  // By file key.
  std::unordered_map<std::string, std::size_t> last_read_;
  // The reports written so far that a later team reads, by file key, as
  // the run would write them.
  std::unordered_map<std::string, std::string> written_;
  std::map<std::string, std::vector<std::string>> folders_;
  // The folders whose reports cannot be made, already told of, by key.
  std::unordered_set<std::string> folders_told_;
};

}  // namespace

std::size_t CheckResult::count(Severity severity) const {
  switch (severity) {
    case Severity::kError:
      return errors_that_stop + errors_of_wrong_values;
    case Severity::kWarning:
      return warnings;
    case Severity::kNote:
      return notes;
  }
  return 0;
}

CheckResult check_league(LeagueFiles& files, const ValuedTeamSink& valued,
                         const FindingSink& found) {
  return Checker(files, valued, found).run();
}

std::string format_finding(const Finding& finding, const std::string& folder) {
  std::string line = folder + finding.file;
  if (finding.line > 0) line += ":" + std::to_string(finding.line);
  switch (finding.severity) {
    case Severity::kError:
      line += ": error: ";
      break;
    case Severity::kWarning:
      line += ": warning: ";
      break;
    case Severity::kNote:
      line += ": note: ";
      break;
  }
  return line + finding.text;
}

std::string summary_line(const CheckResult& result) {
  std::string line = plural(result.count(Severity::kError), "error");
  std::string kinds;
  if (result.errors_that_stop > 0) {
    kinds = std::to_string(result.errors_that_stop) +
            (result.errors_that_stop == 1 ? " stops" : " stop") + " the run";
  }
  if (result.errors_of_wrong_values > 0) {
    if (!kinds.empty()) kinds += ", ";
    kinds += std::to_string(result.errors_of_wrong_values) +
             (result.errors_of_wrong_values == 1 ? " gives" : " give") +
             " wrong values";
  }
  if (!kinds.empty()) line += " (" + kinds + ")";
  line += ", " + plural(result.count(Severity::kWarning), "warning");
  if (result.notes_at_risk > 0) {
    line += ", " + plural(result.notes_at_risk, "note") + " at risk";
  }
  return line + " in " + plural(result.teams, "team");
}

}  // namespace league
