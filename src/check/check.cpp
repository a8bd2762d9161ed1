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
#include "pipeline/notes_at_risk.h"
#include "pipeline/prepared_ahead.h"
#include "pipeline/team_pipeline.h"
#include "pipeline/write_order.h"
#include "report/info_report.h"
#include "textfile/text_file.h"
#include "valuation/wage_value.h"

namespace league {

namespace {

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
  reason(risk.doubled, "of players named on two lines, run together");
  reason(risk.cut, "of several words, cut to their first");
  return "the run drops " + std::to_string(risk.not_carried()) +
         " of this report's " + std::to_string(risk.notes) +
         " notes: " + reasons;
}

// The league's files as the run finds them at each point of its work: the
// report of an earlier team in place of what the disk holds.
class FilesAsTheRunLeavesThem : public LeagueFiles {
 public:
  explicit FilesAsTheRunLeavesThem(LeagueFiles& disk) : disk_(disk) {}

  using LeagueFiles::read;
  OpenResult read(const std::string& name, FileBuffer& buffer) override {
    if (!written_.empty()) {
      const auto written = written_.find(disk_.file_key(name));
      if (written != written_.end()) {
        buffer.assign(written->second);
        return OpenResult::kOpened;
      }
    }
    return disk_.read(name, buffer);
  }
  std::vector<std::string> names_in_folder(const std::string& folder) override {
    return disk_.names_in_folder(folder);
  }
  EntryKind entry_kind(const std::string& name) override {
    return disk_.entry_kind(name);
  }
  WriteBlock write_block(const std::string& name) override {
    return disk_.write_block(name);
  }
  std::string file_key(const std::string& name) override {
    return disk_.file_key(name);
  }
  std::string folder_shown() override { return disk_.folder_shown(); }

  // From now on `name` holds `report`, as the run writes it.
  void write(const std::string& name, std::string report) {
    written_[disk_.file_key(name)] = std::move(report);
  }
  // What the run writes to `name` is read by no later team.
  void forget(const std::string& name) {
    if (!written_.empty()) written_.erase(disk_.file_key(name));
  }

 private:
  LeagueFiles& disk_;
  // The reports written so far that a later team reads, by file key.
  std::unordered_map<std::string, std::string> written_;
};

// One run of the checker over a league: the run's own steps, which it
// hears of as they go; unlike the run it goes on after a stop.
class Checker : public PipelineObserver {
 public:
  Checker(LeagueFiles& files, const ValuedTeamSink& valued,
          const FindingSink& found, std::size_t workers)
      : files_(files),
        league_(files),
        valued_(valued),
        found_(found),
        workers_(workers) {}

  CheckResult run() {
    if (const std::string stop = kept_folder_stop(files_); !stop.empty()) {
      add_stop(std::string(kKeptFolder), 0, stop);
    }
    TeamList teams;
    read_team_list_step(league_, teams, this);
    send_findings();
    const WriteOrder order = write_order(teams, league_);
    ValueSettings settings;
    const bool settings_read =
        read_settings_step(league_, settings, this).empty();
    send_findings();
    result_.per_team.resize(teams.size());
    // The teams that read no earlier team's report are read from the disk
    // ahead, on the workers.
    TeamsAhead pipeline(files_, league_, teams,
                        settings_read ? &settings : nullptr, order.ahead, *this,
                        workers_);
    PreparedTeam prepared;
    for (std::size_t i = 0; i < teams.size(); ++i) {
      current_team_ = i;
      read_later_ = order.read_later[i];
      pipeline.take(i, prepared);
      if (prepared.composed) {
        league_.write(teams.info_file(i), std::move(prepared.report));
      }
      send_findings();
    }
    current_team_ = kNoTeam;
    result_.teams = teams.size();
    result_.team_list = std::move(teams);
    return std::move(result_);
  }

  // What the steps meet.
  void file_refused(const std::string& file, LeagueFileKind kind, bool read,
                    const StopMessage& stop) override {
    if (read) {
      // A CSV shows on its first line; the other forms are the whole
      // file's.
      const std::size_t line =
          stop.find(" is saved as CSV") != std::string::npos ? 1 : 0;
      add_stop(file, line, stop);
      return;
    }
    switch (kind) {
      case LeagueFileKind::kTeamList:
        add_stop(kTeamListFile, 0, stop, team_list_hint());
        return;
      case LeagueFileKind::kRoster:
        add_stop(kTeamListFile, team_lines_[current_team_], stop,
                 roster_hint(file));
        return;
      case LeagueFileKind::kSettings:
      case LeagueFileKind::kReport:
        add_stop(file, 0, stop);
        return;
    }
  }

  void team_list_read(const TeamList& teams,
                      const std::vector<std::size_t>& lines,
                      const ReadNotices& notices) override {
    team_lines_ = lines;
    add_notices(kTeamListFile, notices);
    check_team_names(teams);
  }

  void settings_read(const SettingsRead&, const ReadNotices& notices) override {
    add_notices(kSettingsFile, notices);
  }

  void roster_read(const TeamEntry& team, const RosterRead& roster,
                   const ReadNotices& notices) override {
    add_notices(team.roster_file, notices);
    if (roster.ok()) check_player_names(team, roster);
  }

  void report_read(const TeamEntry& team, const RosterRead& roster,
                   const std::vector<InfoRecord>& notes,
                   const ReadNotices& notices, const NotesAtRisk& risk,
                   const std::vector<std::size_t>& gone) override {
    add_notices(team.info_file, notices);
    for (const std::size_t note : gone) {
      add(team.info_file, notes[note].line,
          {FindingKind::kGonePlayer, Severity::kWarning,
           gone_player_text(team, roster, notes[note])});
    }
    if (risk.not_carried() > 0) {
      add(team.info_file, 0,
          {FindingKind::kNotesAtRisk, Severity::kWarning,
           notes_at_risk_text(risk, team.roster_file)});
      result_.notes_at_risk += risk.not_carried();
      result_.per_team[current_team_].notes_at_risk = risk.not_carried();
    }
  }

  void player_not_valued(const TeamEntry& team, const PlayerRecord& player,
                         std::size_t line, const PlayerValuation& valuation,
                         const StopMessage& stop) override {
    std::string hint;
    if (valuation.failure == ValuationFailure::kNoValueRow) {
      hint = " (player " + player.name + " of team " + team.roster_file +
             "): add a row for main skill " +
             std::to_string(valuation.ranking.main_skill) + " to " +
             kSettingsFile;
    } else {
      hint = " of team " + team.roster_file;
    }
    add_stop(team.roster_file, line, stop, hint);
  }

  bool team_valued(const TeamEntry& team,
                   const std::vector<PlayerRecord>& players,
                   const std::vector<PlayerValuation>& valuations,
                   const std::vector<InfoRecord>& notes) override {
    // Errors that give wrong values the run writes all the same.
    if (valued_) {
      valued_({current_team_, team, players, valuations, notes,
               result_.per_team[current_team_]});
    }
    if (!check_report_writable(team)) return false;
    // What the run writes for this team is kept while a later team reads
    // it.
    if (!read_later_) league_.forget(team.info_file);
    return read_later_;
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

  void check_team_names(const TeamList& teams) {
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
  }

  void check_team_name(std::string_view name, std::size_t line) {
    if (!opens_on_windows(name)) {
      add(kTeamListFile, line, not_a_windows_name_finding(name));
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

  // Why the note of a player not in the roster is dropped, where it shows.
  static std::string gone_player_text(const TeamEntry& team,
                                      const RosterRead& roster,
                                      const InfoRecord& note) {
    const std::string name(note.name);
    const auto skipped =
        std::find_if(roster.skipped_lines.begin(), roster.skipped_lines.end(),
                     [&name](const RosterRead::SkippedLine& line) {
                       return line.name == name;
                     });
    const auto spelled = std::find_if(
        roster.players.begin(), roster.players.end(),
        [&note](const PlayerRecord& player) {
          return has_high_bytes(note.name) && has_high_bytes(player.name) &&
                 ascii_skeleton(player.name) == ascii_skeleton(note.name);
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
    } else if (spelled != roster.players.end()) {
      text += " is spelled ";
      text += spelled->name;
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
    return text;
  }

  static constexpr std::size_t kNoTeam = static_cast<std::size_t>(-1);

  LeagueFiles& files_;
  FilesAsTheRunLeavesThem league_;
  const ValuedTeamSink& valued_;
  const FindingSink& found_;
  std::size_t workers_;  // preparing teams ahead
  CheckResult result_;
  std::vector<Finding> batch_;           // not yet handed on
  std::size_t current_team_ = kNoTeam;   // whose files are being checked
  std::vector<std::size_t> team_lines_;  // the teams.dir line of each team
  bool read_later_ = false;  // whether a later team reads its report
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
  return check_league(files, valued, found, teams_ahead_workers());
}

CheckResult check_league(LeagueFiles& files, const ValuedTeamSink& valued,
                         const FindingSink& found, std::size_t workers) {
  return Checker(files, valued, found, workers).run();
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
