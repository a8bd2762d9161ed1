/*
 * Builds the texts that the tools show and the file names derived from the fixed ones; the
 * functions keep no state and open no file. Messages that stop a tool begin with "ERROR!! ", while
 * notices, results of a swap and lines of the history do not. Callers pass in names, counts and
 * causes, and get back one string without a line end, except from swap_finished_after_stop().
 * unusable_form() is the one that also decides something: it tests the bytes of a file already
 * read and wraps the fitting text in a Stop, whose default value means go on.
 */
#include "messages/messages.h"

#include "inputs/roster.h"
#include "report/info_report.h"
#include "textfile/text_file.h"

namespace league {

// Gives "previous-reports/~undo/plan.txt", relative to the league folder. The parts are string
// views, which operator+ does not join, so each is made a string first.
std::string undo_plan_name() {
  return std::string(kKeptFolder) + "/" + std::string(kUndoFolder) + "/" +
         std::string(kUndoPlan);
}

// The name must be longer than prefix and suffix together, so at least one character stands
// between them: "~previous-reports-7.old" matches, "~previous-reports-.old" does not.
bool is_old_kept_folder_name(std::string_view name) {
  // The length test has to come first: for a name shorter than the suffix, the subtraction below
  // would wrap around and substr() would throw.
  return name.size() > kOldFolderPrefix.size() + kOldFolderSuffix.size() &&
         name.substr(0, kOldFolderPrefix.size()) == kOldFolderPrefix &&
         name.substr(name.size() - kOldFolderSuffix.size()) == kOldFolderSuffix;
}

// Escaping "%" as well keeps two different reports from sharing one kept name: "a/b" becomes
// "a%2Fb", while a report really called "a%2Fb" becomes "a%252Fb". Without it the second copy
// would overwrite the first.
std::string kept_name_of(std::string_view report) {
  std::string name;
  // Only a lower bound, since each escaped character grows to three; the string still grows by
  // itself when needed.
  name.reserve(report.size());
  for (char c : report) {
    if (c == '%') {
      name += "%25";
    } else if (c == '/') {
      name += "%2F";
    } else if (c == '\\') {
      name += "%5C";
    } else {
      name += c;
    }
  }
  return name;
}

std::string team_list_missing() {
  return "ERROR!! Failed to open file " + kTeamListFile;
}

std::string settings_missing() {
  return "ERROR!! Failed to open file values_settings.dat";
}

// Takes the line as text, because the number on it has no 32-bit value that could be printed.
std::string settings_out_of_range(const std::string& line) {
  return "ERROR!! Number out of range in " + kSettingsFile + ": " + line;
}

std::string roster_missing(const std::string& roster) {
  return "ERROR!! Failed to open roster " + roster;
}

std::string roster_out_of_range(const std::string& roster,
                                const std::string& token) {
  return "ERROR!! Number out of range in roster " + roster + ": " + token;
}

std::string report_unreadable(const std::string& info_file) {
  return "ERROR!! Failed to read report " + info_file;
}

std::string report_unwritable(const std::string& info_file) {
  return "ERROR!! Failed to write report " + info_file;
}

// The hyphen belongs to the wording and is no minus sign: skill 14 gives "main skill- 14", and a
// negative skill would show its own sign after the blank.
std::string no_value_row(std::int32_t main_skill) {
  return "ERROR!! Failed to find the values settings for main skill- " +
         std::to_string(main_skill);
}

std::string amount_out_of_range(const std::string& player) {
  return "ERROR!! Amount out of range for player " + player;
}

// The text promises that no report is left half written. It stays true only while a report is
// replaced as a whole, so a change to how reports are written has to keep that or change these
// words.
std::string unexpected_stop(const std::string& cause) {
  return "ERROR!! The run stopped unexpectedly (" + cause +
         "): every report is as it was or complete; run it again";
}

// Each cause gets its own remedy, since the user has to do something different for each before a
// new run can succeed.
std::string lock_refused(LockFailure failure) {
  std::string message = "ERROR!! Cannot lock the league folder: ";
  // The switch has no default, so a compiler that warns of unhandled enumerators can point here
  // when LockFailure gains one.
  switch (failure) {
    case LockFailure::kAnotherUsersFile:
      message +=
          "~league.lock belongs to another user; when no run is going on, "
          "that user (or the folder's owner) can remove it, then run it again";
      break;
    case LockFailure::kNotAFile:
      message +=
          "~league.lock is not an ordinary file (a folder, a link or a "
          "device has its name); remove it, then run it again";
      break;
    case LockFailure::kCannotCreate:
      message +=
          "~league.lock cannot be made here, because the folder is "
          "read-only or you may not write it; make it writable for you, "
          "then run it again";
      break;
    case LockFailure::kNoRoom:
      message += "the disk is full; make room on it, then run it again";
      break;
    case LockFailure::kNoDescriptor:
      message +=
          "too many files are open; close some programs, then run it again";
      break;
    // No failure, no remedy: the result would be the bare opening words, so callers should come
    // here only with a real failure.
    case LockFailure::kNone:
      break;
  }
  return message;
}

std::string kept_folder_not_a_folder() {
  return "ERROR!! previous-reports is not a folder: the run keeps the "
         "reports it replaces in a folder of that name; rename or remove "
         "that file (or link), then run it again";
}

std::string kept_report_failed(const std::string& info_file) {
  return "ERROR!! Failed to keep the old report " + info_file +
         " in previous-reports, so it was not replaced: make room on the "
         "disk, make the league folder writable, then run it again";
}

std::string report_links_into_history(const std::string& info_file) {
  return "ERROR!! Report " + info_file +
         " is a link to a file in previous-reports, so it was not "
         "replaced: a run would overwrite a kept report there; put a copy "
         "of the report in place of the link, then run it again";
}

std::string undo_unfinished() {
  return "ERROR!! An --undo or --redo was stopped before it had put back "
         "every report: run league-valuation --undo again to finish it";
}

// The singular is for exactly 1; a count of 0 would read "0 notes were not carried over", so
// callers ask for this line only when there is something to tell.
std::string notes_not_carried(std::size_t notes, const std::string& teams) {
  return std::to_string(notes) +
         (notes == 1 ? " note was not carried over"
                     : " notes were not carried over") +
         " in " + teams +
         " (the reports before this run are in previous-reports): "
         "league-valuation --undo puts them back";
}

// `blank_cell` only adds a likely cause to the text; the count and the team names are the same
// with or without it.
std::string players_not_valued(std::size_t players, const std::string& teams,
                               bool blank_cell) {
  return std::to_string(players) +
         (players == 1 ? " player was not valued, his line skipped,"
                       : " players were not valued, their lines skipped,") +
         " in " + teams + (blank_cell ? " (a cell is probably blank)" : "") +
         ": league-check shows the lines";
}

// `teams_count` picks the wording and `teams` is already joined text, so the two must describe the
// same teams; nothing here compares them.
std::string values_probably_wrong(std::size_t teams_count,
                                  const std::string& teams) {
  return std::string(teams_count == 1
                         ? "The values of 1 team are"
                         : "The values of " + std::to_string(teams_count) +
                               " teams are") +
         " probably wrong: " + teams + "; league-check says why";
}

// With 5 reports, 2 of them made by the run and `older` set, the text is "Put back 5 reports from
// before <run> (2 made by that run, for teams that had none, moved into previous-reports)". With
// `older` unset it is "Put back 5 reports of <run> (2 of them for teams that had none before it)".
std::string swap_done(std::size_t reports, std::size_t made,
                      const std::string& run, bool older) {
  std::string message = "Put back " + std::to_string(reports) +
                        (reports == 1 ? " report " : " reports ") +
                        (older ? "from before " : "of ") + run;
  // The two directions differ in what `made` counts: going back, those reports leave the league
  // folder for the kept folder; going forward, they are part of the reports put back.
  if (made > 0) {
    message += " (" + std::to_string(made) +
               (older ? " made by that run, for teams that had none, moved "
                        "into previous-reports)"
                      : " of them for teams that had none before it)");
  }
  return message;
}

// The halves are chosen independently, so all four combinations read as one sentence; with both
// names empty it is "No older run is kept for --undo; --redo has nothing to put back".
std::string swap_next(const std::string& undo_run,
                      const std::string& redo_run) {
  std::string message =
      undo_run.empty()
          ? "No older run is kept for --undo"
          : "league-valuation --undo would put back the reports from before " +
                undo_run;
  message += redo_run.empty() ? "; --redo has nothing to put back"
                              : "; --redo would put back those of " + redo_run;
  return message;
}

// Carries its own line end because it goes in front of another message, which then starts on a new
// line. A caller that adds one as well would leave a blank line.
std::string swap_finished_after_stop() {
  return "The --undo or --redo that was stopped is finished.\n";
}

std::string undo_nothing_kept() {
  return "ERROR!! Nothing to put back: previous-reports holds no reports "
         "that a run replaced";
}

std::string nothing_older_kept() {
  return "ERROR!! Nothing to put back: every run kept in previous-reports "
         "is undone already (league-valuation --redo puts them back one by "
         "one)";
}

std::string nothing_to_redo() {
  return "ERROR!! Nothing to put back: no --undo is left to take back "
         "(league-valuation --history lists the runs kept)";
}

std::string undo_nothing_replaced(const std::string& run) {
  return "ERROR!! Nothing to put back: " + run + " replaced no report";
}

namespace {

// `more` counts the changed reports besides the one named, not the total: three changed reports
// are passed as one name and 2, giving "<report> (and 2 more)".
std::string changed_since(const std::string& report, std::size_t more) {
  std::string message = report;
  if (more > 0) message += " (and " + std::to_string(more) + " more)";
  return message;
}

}  // namespace

// Differs from redo_changed_since() in the state it compares with: here the reports should still
// be as the run left them, there as the --undo of that run left them.
std::string undo_changed_since(const std::string& report, std::size_t more,
                               const std::string& run) {
  return "ERROR!! Nothing was put back: previous-reports belongs to an older "
         "state of the league, since " +
         changed_since(report, more) + " is not the report that " + run +
         " left; copy what you need from previous-reports by hand (see the "
         "guide)";
}

std::string redo_changed_since(const std::string& report, std::size_t more,
                               const std::string& run) {
  return "ERROR!! Nothing was put back: " + changed_since(report, more) +
         " changed after the --undo of " + run +
         " (a run or an edit came after it); copy what you need from "
         "previous-reports by hand (see the guide)";
}

std::string undo_kept_damaged(const std::string& kept) {
  return "ERROR!! Nothing was put back: " + kept +
         " is missing or was changed after the run kept it";
}

std::string undo_list_unreadable(const std::string& list) {
  return "ERROR!! Failed to read " + list + ": nothing was put back";
}

std::string undo_list_names_other_file(const std::string& list,
                                       const std::string& name) {
  return "ERROR!! Nothing was put back: " + list + " names " + name +
         ", which is no report of the teams in teams.dir; copy what you "
         "need from previous-reports by hand (see the guide)";
}

namespace {

// What to do about a file call that failed for `cause`.
std::string remedy_for(FileFailure cause) {
  // An enumerator without a case of its own ends at the last return, the remedy for missing write
  // permission.
  switch (cause) {
    case FileFailure::kNoRoom:
      return "make room on the disk";
    case FileFailure::kNoDescriptor:
      return "close some programs";
    case FileFailure::kBusy:
      return "close the program that holds a report open";
    case FileFailure::kOther:
      break;
  }
  return "make the league folder and previous-reports writable";
}

}  // namespace

// Comes before any report is swapped, so the whole command can simply be repeated once the cause
// is gone. swap_not_recorded() is for the opposite end, when the reports are already back and only
// the list lags behind.
std::string undo_could_not_keep(const std::string& report, FileFailure cause) {
  return "ERROR!! Nothing was put back: the league's report " + report +
         " could not be kept in previous-reports first; " + remedy_for(cause) +
         ", then run it again";
}

// Names --undo as the way to finish, whichever direction was under way, as undo_unfinished() does.
std::string swap_not_recorded(const std::string& list, FileFailure cause) {
  return "ERROR!! Every report was put back, but " + list +
         " could not be brought up to date; " + remedy_for(cause) +
         ", then run league-valuation --undo again to finish";
}

std::string history_empty() {
  return "previous-reports holds no runs yet: each run keeps there the "
         "reports it replaces";
}

std::string history_heading(std::size_t runs) {
  return std::to_string(runs) +
         (runs == 1 ? " run is kept" : " runs are kept") +
         " in previous-reports, the newest first:";
}

std::string history_before_all(const std::string& oldest_run) {
  return "The league's reports are from before " + oldest_run;
}

std::string saved_as_unicode(const std::string& file) {
  return "ERROR!! File " + file +
         " is saved as Unicode (UTF-16): open it in Notepad, choose Save As "
         "and save it with the Encoding ANSI or UTF-8";
}

// Any separator other than ';' is called a comma, so a 0, meaning that none was found, must be
// ruled out before the call, as unusable_form() does.
std::string saved_as_csv(const std::string& file, char separator) {
  return "ERROR!! File " + file + " is saved as CSV, with " +
         (separator == ';' ? "semicolons" : "commas") +
         " between the columns: save it as Text (Tab delimited) or "
         "Formatted Text (Space delimited), or type it again with blanks "
         "between the columns";
}

std::string saved_with_old_mac_line_ends(const std::string& file) {
  return "ERROR!! File " + file +
         " is saved with old Mac line ends (CR alone): save it again with "
         "Windows line ends (CR LF); guide.txt says how";
}

std::string settings_separated(const SeparatedNumber& number) {
  const std::string where =
      " in " + kSettingsFile + ", line " + std::to_string(number.line) + ": ";
  // For "14,400,600,800,450,1500" `meant` is the same row with blanks, so the user can copy the
  // correction straight from the message.
  if (number.joined_by != 0) {
    return "ERROR!! " +
           std::string(number.joined_by == ';' ? "Semicolons" : "Commas") +
           " between the numbers" + where + number.written +
           " (saved as CSV?); write blanks between them: " + number.meant;
  }
  using Followed = SeparatedNumber::Followed;
  // "15%" on a key line, with `meant` "150", ends in "write 150 (the keys are in thousandths: 15%
  // is 150)".
  if (number.followed != Followed::kNo) {
    std::string message = "ERROR!! Number followed by other characters" +
                          where + number.written + "; ";
    // `meant` is empty where the intended number does not show, and then only the general rule can
    // be given.
    message += number.meant.empty() ? std::string("write a whole number")
                                    : "write " + number.meant;
    // Percent and thousands return with an explanation of the unit; the other cases leave the
    // switch for the general advice below.
    switch (number.followed) {
      case Followed::kByPercent:
        return message + " (the keys are in thousandths: 15% is 150)";
      case Followed::kByThousands:
        return message + " (the values are in thousands: 300k is 300)";
      case Followed::kNo:
      case Followed::kByOther:
        break;
    }
    return message + " (a number alone, with a blank after it)";
  }
  std::string message =
      "ERROR!! Number with a point or a comma" + where + number.written + "; ";
  message += number.meant.empty() ? std::string("write a whole number")
                                  : "write " + number.meant;
  // On a key line a decimal point most likely means a fraction, so the unit is explained; in the
  // value table the advice is about whole numbers instead.
  return message + (number.key ? " (the keys are in thousandths: 0.3 is 300)"
                               : " (whole numbers only, without thousands "
                                 "separators)");
}

// The order of the tests decides which message a file with several faults gets, for only the first
// match is returned: a roster that is both CSV and ended by CR alone is reported as CSV.
Stop unusable_form(const std::string& file, std::string_view bytes,
                   LeagueFileKind kind) {
  // Has to be first, for the later tests get the same raw bytes, in which UTF-16 puts a zero byte
  // beside each plain letter, comma or line end.
  if (saved_as_utf16(bytes)) {
    return {StopKind::kSavedAsUnicode, file, 0, saved_as_unicode(file)};
  }
  if (kind == LeagueFileKind::kTeamList) return {};
  // Stays 0 for the settings: commas and semicolons in that file are found while it is read and
  // reported by settings_separated() with their line.
  char separator = 0;
  if (kind == LeagueFileKind::kRoster) separator = roster_csv_separator(bytes);
  if (kind == LeagueFileKind::kReport) separator = report_csv_separator(bytes);
  if (separator != 0) {
    return {StopKind::kSavedAsCsv, file, 1, saved_as_csv(file, separator)};
  }
  if (saved_with_cr_line_ends(bytes)) {
    return {StopKind::kSavedWithOldMacLineEnds, file, 0,
            saved_with_old_mac_line_ends(file)};
  }
  // A default Stop has the kind kNone, so its stops() is false and the caller reads on.
  return {};
}

}  // namespace league
