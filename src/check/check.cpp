#include "check/check.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "check/finding_texts.h"
#include "check/folding.h"
#include "check/replayed_ahead.h"
#include "check/suggestions.h"
#include "history/history.h"
#include "inputs/roster.h"
#include "inputs/settings_changes.h"
#include "inputs/team_list.h"
#include "inputs/value_settings.h"
#include "messages/messages.h"
#include "pipeline/notes_at_risk.h"
#include "pipeline/team_pipeline.h"
#include "pipeline/teams_ahead.h"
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
    // Without a kept report no file key has to be worked out. Lookup goes by key and not by name,
    // so that spellings to which the disk gives one key find the same report.
    if (!written_.empty()) {
      const auto written = written_.find(disk_.file_key(name));
      if (written != written_.end()) {
        buffer.assign(written->second);
        return OpenResult::kOpened;
      }
    }
    return disk_.read(name, buffer);
  }
  // Kept reports change only what read() gives. Listings, entry kinds and write blocks still come
  // from the disk, so a report that exists only here can be read but is not listed.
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
    // A second report under the same key replaces the first, as a later write to the same file
    // would.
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
    if (const Stop stop = kept_folder_stop(files_); stop.stops()) {
      add_stop(std::string(kKeptFolder), 0, stop.text);
    }
    TeamList teams;
    read_team_list_step(league_, teams, this);
    send_findings();
    const WriteOrder order = write_order(teams, league_);
    ValueSettings settings;
    const bool settings_read =
        !read_settings_step(league_, settings, this).stops();
    send_findings();
    if (settings_read) compare_with_last_runs_settings(settings);
    result_.per_team.resize(teams.size());
    {
      // The teams that read no earlier team's report are read from the
      // disk ahead, on the workers, which are done with the team list
      // when this block ends.
      ReplayedAhead pipeline(files_, league_, teams,
                             settings_read ? &settings : nullptr, order.ahead,
                             *this, workers_);
      PreparedTeam prepared;
      for (std::size_t i = 0; i < teams.size(); ++i) {
        current_team_ = i;
        read_later_ = order.read_later[i];
        pipeline.take(i, prepared);
        if (prepared.composed) {
          league_.write(teams.info_file(i), std::move(prepared.report));
        }
        close_capitals_cause();
        send_findings();
      }
    }
    current_team_ = kNoTeam;
    close_cut_settings();
    tell_settings_changes();
    send_findings();
    result_.teams = teams.size();
    result_.team_list = std::move(teams);
    return std::move(result_);
  }

  // What the steps meet.
  void file_refused(const std::string& file, LeagueFileKind kind, bool read,
                    const Stop& stop) override {
    // A file in a form that no reader takes is told where its form shows.
    if (read) {
      add_stop(file, stop.line, stop.text);
      return;
    }
    switch (kind) {
      case LeagueFileKind::kTeamList:
        add_stop(kTeamListFile, 0, stop.text, team_list_hint());
        return;
      case LeagueFileKind::kRoster:
        add_stop(kTeamListFile, team_lines_[current_team_], stop.text,
                 roster_hint(file));
        return;
      case LeagueFileKind::kSettings:
      case LeagueFileKind::kReport:
        add_stop(file, 0, stop.text);
        return;
    }
  }

  void team_list_read(const TeamList& teams,
                      const std::vector<std::size_t>& lines,
                      const ReadNotices& notices) override {
    // Stored first: check_team_names() below already looks up the line of each team in it.
    team_lines_ = lines;
    add_notices(kTeamListFile, notices);
    check_team_names(teams);
  }

  void settings_read(const SettingsRead& read,
                     const ReadNotices& notices) override {
    const auto cut = std::find_if(
        notices.begin(), notices.end(), [](const ReadNotice& notice) {
          return notice.kind == NoticeKind::kEndOfInputByte;
        });
    const bool held = cut != notices.end() && read.ok() &&
                      hold_settings_cut(*cut, read.settings);
    ReadNotices told;
    for (const ReadNotice& notice : notices) {
      if (held && &notice == &*cut) continue;
      if (held && notice.kind == NoticeKind::kKeyMissing && keys_after_cut_) {
        cut_keys_.push_back(notice);
        continue;
      }
      told.push_back(notice);
    }
    add_notices(kSettingsFile, told);
  }

  void roster_read(const TeamEntry& team, const RosterRead& roster,
                   const ReadNotices& notices) override {
    capitals_ = names_in_other_capitals(notices);
    if (capitals_.empty()) {
      add_notices(team.roster_file, notices);
    } else {
      // One cause, told once the team is done: the names it makes unknown
      // and missing are part of it.
      capitals_file_ = team.roster_file;
      capitals_at_ = batch_.size();
      capitals_folded_ = 0;
      capitals_stop_.clear();
      ReadNotices others;
      for (const ReadNotice& notice : notices) {
        if (follows_from_capitals(notice)) {
          ++capitals_folded_;
        } else {
          others.push_back(notice);
        }
      }
      add_notices(team.roster_file, others);
    }
    if (roster.ok()) check_player_names(team, roster);
  }

  void report_read(const TeamEntry& team, const RosterRead& roster,
                   const std::vector<InfoRecord>& notes,
                   const ReadNotices& notices, const NotesAtRisk& risk,
                   const std::vector<std::size_t>& gone) override {
    add_notices(team.info_file, notices);
    // Without the Name column no player keeps his name, nor his note.
    const bool names_lost = in_capitals("Name");
    for (const std::size_t note : gone) {
      if (names_lost) {
        ++capitals_folded_;
        continue;
      }
      add(team.info_file, notes[note].line,
          {FindingKind::kGonePlayer, Severity::kWarning,
           gone_player_text(team, roster, notes[note])});
    }
    if (risk.not_carried() > 0) {
      if (names_lost) {
        ++capitals_folded_;
        capitals_notes_ = risk.not_carried();
      } else {
        add(team.info_file, 0,
            {FindingKind::kNotesAtRisk, Severity::kWarning,
             notes_at_risk_text(risk, team.roster_file)});
      }
      result_.notes_at_risk += risk.not_carried();
      result_.per_team[current_team_].notes_at_risk = risk.not_carried();
    }
  }

  void player_not_valued(const TeamEntry& team, const PlayerRecord& player,
                         std::size_t line, const PlayerValuation& valuation,
                         const Stop& stop) override {
    const bool no_row = valuation.failure == ValuationFailure::kNoValueRow;
    if (no_row && !capitals_.empty() && capitals_lose_skills()) {
      if (capitals_stop_.empty()) {
        capitals_stop_ = stop.text;
      } else {
        ++capitals_folded_;
      }
      return;
    }
    if (no_row && cut_rows_.contains(valuation.ranking.main_skill)) {
      tell_settings_cut(stop.text);
      return;
    }
    std::string hint;
    if (no_row) {
      hint = " (player " + player.name + " of team " + team.roster_file +
             "): add a row for main skill " +
             std::to_string(valuation.ranking.main_skill) + " to " +
             kSettingsFile;
    } else {
      hint = " of team " + team.roster_file;
    }
    add_stop(team.roster_file, line, stop.text, hint);
  }

  bool team_valued(const TeamEntry& team,
                   const std::vector<PlayerRecord>& players,
                   const std::vector<PlayerValuation>& valuations,
                   const std::vector<InfoRecord>& notes) override {
    weigh_settings_changes(players, valuations);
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
  // Counts the finding and puts it in the batch. Counting happens here, before folding, so the
  // totals don't depend on how many lines are shown. `stops_run` only decides which of the two
  // error counts grows. A team's own counts leave out notes, and findings made outside the team
  // loop belong to no team.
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
    // Later stops leave this alone, so the order in which run() takes its steps decides which
    // message is kept. It is stored as given, while the finding's text goes through error_text()
    // and gets the hint.
    if (result_.run_stop.empty()) result_.run_stop = message;
    add(file, line,
        {FindingKind::kStop, Severity::kError, error_text(message) + hint},
        true);
  }

  void add_notices(const std::string& file, const ReadNotices& notices) {
    for (const ReadNotice& notice : notices) {
      // At these two kinds the run stops, and the notice's detail is the message it stops with.
      // The other kinds take their severity from notice_finding(), and an error among them counts
      // as one of wrong values.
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
    // Only the findings of one batch are folded together, so the same problem in two teams stays
    // two findings.
    batch_ = fold_repeated_findings(std::move(batch_));
    if (found_) {
      for (const Finding& finding : batch_) found_(finding);
    } else {
      std::move(batch_.begin(), batch_.end(),
                std::back_inserter(result_.findings));
    }
    // Needed after the move above too, which leaves emptied findings in the batch that would
    // otherwise go out again with the next team.
    batch_.clear();
  }

  // Lists each folder once and keeps the result, so that many missing rosters in one folder cost
  // one listing. The reference stays good while other folders are added, because a std::map does
  // not move its entries.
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
    // The league:: is needed: inside the class the plain name means this member, which takes one
    // argument.
    return league::roster_hint(roster, names_in_folder(folder_part(roster)));
  }

  // Where the team list was looked for, and a file that comes close.
  std::string team_list_hint() {
    const std::string folder = files_.folder_shown();
    return league::team_list_hint(folder,
                                  names_in_folder(folder_part(kTeamListFile)));
  }

  // Finds names listed twice, exactly or but for capitals. For A.txt, a.txt, A.txt the second line
  // gets the finding about capitals, set against the first, and the third is listed again. The
  // `continue` keeps an exact repeat from getting both findings. The maps hold the index of the
  // first team of a name, so later ones are compared with that one.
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

  // Returns whether the report can be written. False does not always come with a new finding: the
  // second and later reports in a folder that cannot be written add none.
  bool check_report_writable(const TeamEntry& team) {
    const WriteBlock block = files_.write_block(team.info_file);
    if (block == WriteBlock::kNone) return true;
    std::string hint;
    // kNone has returned already; its case is there so that the switch names it too.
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
        // Keeps the last slash: "a/INFO_x" gives "a/". Without a slash find_last_of() gives npos,
        // and npos + 1 wraps to 0, so the folder is empty, which stands for the league's own
        // folder.
        const std::string folder = name.substr(0, name.find_last_of("/\\") + 1);
        // The added dot makes a name for the folder itself: "a/." or, for the league's folder,
        // ".". insert() says false in `second` when that key was there before.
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
      // A name that is too long still goes on to the check for repeats.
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
    // Looks for the name among the lines that the roster reader skipped. This cause is tried first
    // below, then the spelling, and only when neither fits is the player called gone.
    const auto skipped =
        std::find_if(roster.skipped_lines.begin(), roster.skipped_lines.end(),
                     [&name](const RosterRead::SkippedLine& line) {
                       return line.name == name;
                     });
    // The same name in two encodings differs in its bytes: é is one byte in ANSI and two in UTF-8.
    // So the ASCII skeletons are compared instead, and only when both names have high bytes, since
    // plain ASCII is the same in both encodings.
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
    // Ends the sentence that each branch left open, as in "the player P is not in the roster R any
    // more (renamed or gone): the note N is dropped".
    text += ": the note ";
    text += note.information;
    text += " is dropped";
    return text;
  }

  // A header whose column names are the tool's in other capitals: one
  // cause for the roster. The column names it writes so, by the tool's
  // name, in the header's order.
  static std::vector<std::pair<std::string_view, std::string>>
  names_in_other_capitals(const ReadNotices& notices) {
    std::vector<std::pair<std::string_view, std::string>> names;
    bool loses_a_used_column = false;
    for (const ReadNotice& notice : notices) {
      if (notice.kind != NoticeKind::kUnknownColumn) continue;
      const std::string_view column = column_in_other_capitals(notice.detail);
      if (column.empty()) continue;
      names.emplace_back(column, notice.detail);
      loses_a_used_column =
          loses_a_used_column ||
          std::any_of(notices.begin(), notices.end(),
                      [column](const ReadNotice& missing) {
                        return missing.kind == NoticeKind::kMissingColumn &&
                               missing.detail == column;
                      });
    }
    if (!loses_a_used_column) names.clear();
    return names;
  }

  bool in_capitals(std::string_view column) const {
    return std::any_of(
        capitals_.begin(), capitals_.end(),
        [column](const auto& name) { return name.first == column; });
  }

  bool follows_from_capitals(const ReadNotice& notice) const {
    switch (notice.kind) {
      case NoticeKind::kUnknownColumn:
        return !column_in_other_capitals(notice.detail).empty();
      case NoticeKind::kMissingColumn:
        return in_capitals(notice.detail);
      default:
        return false;
    }
  }

  // Whether a skill column is among them, so that players are valued by
  // skills of 0.
  bool capitals_lose_skills() const {
    return in_capitals("St") || in_capitals("Tk") || in_capitals("Ps") ||
           in_capitals("Sh");
  }

  // The one finding of a header in other capitals, first among the
  // team's, in the words of the run's stop where it stops there.
  void close_capitals_cause() {
    if (capitals_.empty()) return;
    std::string shown;
    for (std::size_t i = 0; i < capitals_.size() && i < kCapitalsShown; ++i) {
      if (i > 0) shown += ", ";
      shown += capitals_[i].second + " for " + std::string(capitals_[i].first);
    }
    if (capitals_.size() > kCapitalsShown) {
      shown +=
          " and " + std::to_string(capitals_.size() - kCapitalsShown) + " more";
    }
    std::string text =
        "the header writes column names in other capitals than the tool "
        "knows them (" +
        shown + "), so the run takes those columns as missing: every player ";
    text += in_capitals("Name") ? "has a blank name and 0 in the others"
                                : "has 0 in them";
    if (capitals_notes_ > 0 && capitals_stop_.empty()) {
      text +=
          ", and the report's " + plural(capitals_notes_, "note") + " are lost";
    }
    text += "; write the names in the capitals of the guide's section 4";
    if (capitals_folded_ > 0) {
      text += " (this is the cause of " +
              plural(capitals_folded_, "more finding") +
              " of the roster and its report, not listed)";
    }
    const std::string roster = capitals_file_;
    if (!capitals_stop_.empty()) {
      add_stop(roster, 1, capitals_stop_, ": " + text);
    } else {
      const bool needed =
          in_capitals("Name") || in_capitals("Age") || capitals_lose_skills();
      add(roster, 1,
          {FindingKind::kColumnsInCapitals,
           needed ? Severity::kError : Severity::kWarning, text});
    }
    std::rotate(batch_.begin() + static_cast<std::ptrdiff_t>(capitals_at_),
                batch_.end() - 1, batch_.end());
    capitals_.clear();
    capitals_notes_ = 0;
  }

  // A byte 26 in the settings before rows of the value table: held, to be
  // told once as the cause of the stops of the players whose rows it cuts
  // off. False when it cuts off no row.
  bool hold_settings_cut(const ReadNotice& notice, const ValueSettings& read) {
    std::string bytes;
    if (files_.read(kSettingsFile, bytes) != OpenResult::kOpened) return false;
    std::erase(bytes, kEndOfFileByte);
    ReadNotices whole_notices;
    const SettingsRead whole = read_value_settings(bytes, &whole_notices);
    if (!whole.ok()) return false;
    // Keys missing only for the cut are the cut's too.
    keys_after_cut_ = std::none_of(
        whole_notices.begin(), whole_notices.end(),
        [](const ReadNotice& n) { return n.kind == NoticeKind::kKeyMissing; });
    for (const ValueRow& row : whole.settings.rows) {
      const bool kept = std::any_of(read.rows.begin(), read.rows.end(),
                                    [&row](const ValueRow& has) {
                                      return has.main_skill == row.main_skill;
                                    });
      if (!kept) cut_rows_.insert(row.main_skill);
    }
    if (cut_rows_.empty()) return false;
    settings_cut_ = notice;
    return true;
  }

  // The first stop that the held byte 26 causes, with the cause; the
  // later ones are folded into it.
  void tell_settings_cut(const std::string& stop) {
    if (cut_told_) return;
    cut_told_ = true;
    std::string keys;
    for (const ReadNotice& missing : cut_keys_) {
      keys += (missing.words > 1 ? "the keys " : "the key ") + missing.detail +
              " and ";
    }
    add_stop(kSettingsFile, settings_cut_.line, stop,
             ": a byte of value 26 (Ctrl+Z) ends value_settings.dat here, "
             "so " +
                 keys + "the rows after it, for main skill " +
                 skills_shown(cut_rows_) +
                 ", are not read, and every player who needs one of them "
                 "stops the run: remove the Ctrl+Z character");
  }

  // The held byte 26 as it is, where no player needed a row it cut off:
  // nothing the run writes is wrong, and the rows may be meant to go.
  void close_cut_settings() {
    if (cut_rows_.empty() || cut_told_) return;
    add_notices(kSettingsFile, cut_keys_);
    FindingText finding = notice_finding(settings_cut_);
    finding.severity = Severity::kWarning;
    add(kSettingsFile, settings_cut_.line, std::move(finding));
    cut_rows_.clear();
  }

  // The main skills in a row (10 to 30), or the first few of them and
  // how many more.
  static std::string skills_shown(const std::set<std::int32_t>& skills) {
    constexpr std::size_t kShown = 4;
    const bool in_a_row =
        skills.size() > 2 &&
        static_cast<std::int64_t>(*skills.rbegin()) - *skills.begin() + 1 ==
            static_cast<std::int64_t>(skills.size());
    if (in_a_row) {
      return std::to_string(*skills.begin()) + " to " +
             std::to_string(*skills.rbegin());
    }
    std::string shown;
    std::size_t count = 0;
    for (const std::int32_t skill : skills) {
      if (count == kShown) break;
      if (count++ > 0) shown += ", ";
      shown += std::to_string(skill);
    }
    if (skills.size() > kShown) {
      shown += " and " + std::to_string(skills.size() - kShown) + " more";
    }
    return shown;
  }

  // The settings the run reads against the copy the last run kept of
  // those it read.
  void compare_with_last_runs_settings(const ValueSettings& now) {
    const std::vector<Generation> generations = list_generations(files_);
    if (generations.empty()) return;
    // Never through a link, as nothing of the history is.
    const std::string copy = generations.back().file(kKeptSettings);
    std::string kept;
    if (is_symbolic_link(files_, copy) ||
        files_.read(copy, kept) != OpenResult::kOpened) {
      return;
    }
    const SettingsRead before = read_value_settings(kept);
    if (!before.ok()) return;
    changes_ = settings_changes(before.settings, now);
    for (const SettingChange& change : changes_) {
      undone_.push_back(with_change_undone(now, before.settings, change));
    }
    effects_.resize(changes_.size());
    last_run_time_ = generations.back().shown_time;
  }

  // What each change does to a team's players: each valued as the run
  // values him against the same with the change put back.
  void weigh_settings_changes(const std::vector<PlayerRecord>& players,
                              const std::vector<PlayerValuation>& valuations) {
    for (std::size_t i = 0; i < changes_.size(); ++i) {
      SettingEffect& effect = effects_[i];
      for (std::size_t p = 0; p < players.size(); ++p) {
        const PlayerValuation& now = valuations[p];
        if (now.failure != ValuationFailure::kNone) continue;
        ++effect.players;
        const PlayerValuation was = value_player(players[p], undone_[i]);
        if (was.failure != ValuationFailure::kNone) {
          ++effect.newly_valued;
          continue;
        }
        effect.values_fall += now.value < was.value ? 1 : 0;
        effect.values_rise += now.value > was.value ? 1 : 0;
        effect.wages_fall += now.wage < was.wage ? 1 : 0;
        effect.wages_rise += now.wage > was.wage ? 1 : 0;
      }
    }
  }

  void tell_settings_changes() {
    for (std::size_t i = 0; i < changes_.size(); ++i) {
      add(kSettingsFile, 0,
          setting_changed_finding(changes_[i], effects_[i], last_run_time_));
    }
  }

  static constexpr std::size_t kNoTeam = static_cast<std::size_t>(-1);
  static constexpr std::size_t kCapitalsShown = 3;
  static constexpr char kEndOfFileByte = '\x1a';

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
  // What changed in the settings since the last run, each change's
  // settings with it put back, and what it does to the players valued.
  std::vector<SettingChange> changes_;
  std::vector<ValueSettings> undone_;
  std::vector<SettingEffect> effects_;
  std::string last_run_time_;
  // The team's header in other capitals: its names, where its finding
  // goes in the batch, the findings it explains, the notes it loses and
  // the run's stop at its first player.
  std::vector<std::pair<std::string_view, std::string>> capitals_;
  std::string capitals_file_;
  std::size_t capitals_at_ = 0;
  std::size_t capitals_folded_ = 0;
  std::size_t capitals_notes_ = 0;
  std::string capitals_stop_;  // the run's message where it stops there
  // A byte 26 in the settings and the rows it cuts off.
  ReadNotice settings_cut_;
  std::set<std::int32_t> cut_rows_;
  // Whether the keys missing are missing for the cut alone, and their
  // notices, held with it.
  bool keys_after_cut_ = false;
  ReadNotices cut_keys_;
  bool cut_told_ = false;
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
  // Reached only by a value outside the enumeration.
  return 0;
}

CheckResult check_league(LeagueFiles& files, const ValuedTeamSink& valued,
                         const FindingSink& found) {
  return check_league(files, valued, found, preparation_workers());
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

// One stopping error, two of wrong values and one warning in four teams give "3 errors (1 stops
// the run, 2 give wrong values), 1 warning in 4 teams". The counts were made before folding, so
// they can be higher than the number of findings printed.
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
