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

#include "check/finding_texts.h"
#include "check/folding.h"
#include "check/suggestions.h"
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
  void add(const std::string& file, std::size_t line, FindingText finding,
           bool stops_run = false) {
    const Severity severity = finding.severity;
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
    batch_.push_back({file, line, severity, std::move(finding.text), stops_run,
                      finding.kind, 1});
  }

  // An error at which the run stops with `message`; `hint` says more.
  // The first of them is the message that the run ends with.
  void add_stop(const std::string& file, std::size_t line,
                const std::string& message, const std::string& hint = {}) {
    if (result_.run_stop.empty()) result_.run_stop = message;
    add(file, line,
        {FindingKind::kStop, Severity::kError, error_text(message) + hint},
        true);
  }

  void add_notices(const std::string& file, const ReadNotices& notices) {
    for (const ReadNotice& notice : notices) {
      if (notice.kind == NoticeKind::kNumberOutOfRange ||
          notice.kind == NoticeKind::kNumberWithSeparator) {
        add_stop(file, notice.line, notice.detail);  // the run's message
      } else {
        add(file, notice.line, notice_finding(notice));
      }
    }
  }

  // Hands on the findings made since the last call, folded.
  void send_findings() {
    batch_ = fold_repeated_findings(std::move(batch_));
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

  // What to do about a roster that is not there, when a file comes close.
  std::string roster_hint(const std::string& roster) {
    return league::roster_hint(roster, names_in_folder(folder_part(roster)));
  }

  // Where the team list was looked for, and a file that comes close.
  std::string team_list_hint() {
    const std::string folder = files_.folder_shown();
    return league::team_list_hint(folder,
                                  names_in_folder(folder_part(kTeamListFile)));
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
      add(kTeamListFile, 0, empty_team_list_finding());
    }
    std::unordered_map<std::string_view, std::size_t> first_of_name;
    std::unordered_map<std::string, std::size_t> first_of_lower_name;
    for (std::size_t i = 0; i < teams.size(); ++i) {
      const std::string_view name = teams.roster_file(i);
      check_team_name(name, team_lines_[i]);
      if (first_of_name.contains(name)) {
        add(kTeamListFile, team_lines_[i], listed_again_finding(name));
        continue;
      }
      first_of_name.emplace(name, i);
      const auto [other, added] =
          first_of_lower_name.emplace(ascii_lowercase(name), i);
      if (!added) {
        add(kTeamListFile, team_lines_[i],
            capitals_finding(name, teams.roster_file(other->second)));
      }
    }
    return teams;
  }

  void check_team_name(std::string_view name, std::size_t line) {
    if (!opens_on_windows(name)) {
      add(kTeamListFile, line, not_a_windows_name_finding(name));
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
        add(team.roster_file, line, long_name_finding(name));
      }
      // A blank name has findings of its own (no Name column, no header).
      if (name.empty()) continue;
      const auto [first, added] = first_of_name.emplace(name, i);
      if (!added) {
        add(team.roster_file, line,
            named_again_finding(name, roster.player_lines[first->second]));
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
      const bool holds_note = !notice.extra.empty() && notice.extra != kNoNote;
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
      add(file, 0,
          {FindingKind::kNotesAtRisk, Severity::kWarning,
           notes_at_risk_text(risk, team.roster_file)});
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
      if (note.information == kNoNote || blank_name_lines.contains(note.line)) {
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
      add(team.info_file, note.line,
          {FindingKind::kGonePlayer, Severity::kWarning, std::move(text)});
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
