#include "check/check.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "driver/messages.h"
#include "driver/team_list.h"
#include "inputs/roster.h"
#include "inputs/value_settings.h"
#include "report/info_report.h"
#include "valuation/wage_value.h"

namespace league {

namespace {

// The longest name that keeps the report's columns in line.
constexpr std::size_t kNameCellWidth = 16;

// The text of a stop message for a finding: without its "ERROR!! ".
std::string error_text(const std::string& message) {
  constexpr std::string_view kPrefix = "ERROR!! ";
  return message.starts_with(kPrefix) ? message.substr(kPrefix.size())
                                      : message;
}

std::string notice_text(const ReadNotice& notice) {
  const std::string& d = notice.detail;
  switch (notice.kind) {
    case NoticeKind::kByteOrderMark:
      return "the file starts with a UTF-8 byte-order mark, which is skipped";
    case NoticeKind::kEndOfInputByte:
      return "a byte of value 26 ends the file here: nothing after it is "
             "read";
    case NoticeKind::kLongLine:
      return "the line is longer than 253 characters and is read in pieces, "
             "each taken as a line of its own";
    case NoticeKind::kMissingColumn:
      return "the header has no column " + d + ": every player has " +
             (d == "Name" ? "a blank name" : "0 there");
    case NoticeKind::kUnknownColumn:
      return "the tool knows no column " + d + ": it is ignored";
    case NoticeKind::kRepeatedColumn:
      return "the column " + d + " is named twice: the rightmost one counts";
    case NoticeKind::kColumnPastLimit:
      return "only 31 columns are read: " + d +
             " and the columns after it are ignored";
    case NoticeKind::kNotAPlayerLine:
      return "not a player line: it has " + d +
             " words where a player line needs at least 19, and is skipped";
    case NoticeKind::kPlayerPastLimit:
      return d +
             " more player lines from here on: only 50 players are "
             "valued, the rest get no report line";
    case NoticeKind::kNumberOutOfRange:
      return d;  // an error, worded by its message
    case NoticeKind::kKeyMissing:
      return "there is no line for the key " + d + ": it counts as 0";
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
      return "not read for its note: it has " + d +
             " words where a report line has 11 (its cells ran together, or "
             "the note is missing), so a note here is lost";
    case NoticeKind::kSeveralWordsInNote:
      return "the note has several words and only the first is kept: join "
             "them with _ (dropped: " +
             d + ")";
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

// One run of the checker over a league.
class Checker {
 public:
  explicit Checker(LeagueFiles& files) : files_(files) {}

  CheckResult run() {
    const TeamList teams = check_team_list();
    const bool settings_read = check_settings();
    for (std::size_t i = 0; i < teams.size(); ++i) {
      check_team(teams[i], settings_read);
    }
    result_.teams = teams.size();
    return std::move(result_);
  }

 private:
  void add(const std::string& file, std::size_t line, Severity severity,
           std::string text) {
    result_.findings.push_back({file, line, severity, std::move(text)});
  }

  void add_notices(const std::string& file, const ReadNotices& notices) {
    for (const ReadNotice& notice : notices) {
      const Severity severity = notice.kind == NoticeKind::kNumberOutOfRange
                                    ? Severity::kError
                                    : Severity::kWarning;
      add(file, notice.line, severity, notice_text(notice));
    }
  }

  // Reads a file as the run would find it at this point: an earlier
  // team's report in place of what is on the disk.
  OpenResult read(const std::string& name, std::string& bytes) {
    // The latest report of that name: a team listed twice writes twice.
    for (auto written = written_.rbegin(); written != written_.rend();
         ++written) {
      if (same_file_name(written->first, name)) {
        bytes = written->second;
        return OpenResult::kOpened;
      }
    }
    return files_.read(name, bytes);
  }

  TeamList check_team_list() {
    std::string bytes;
    if (read(kTeamListFile, bytes) != OpenResult::kOpened) {
      add(kTeamListFile, 0, Severity::kError, error_text(team_list_missing()));
      return {};
    }
    std::vector<std::size_t> lines;
    ReadNotices notices;
    TeamList teams = read_team_list(bytes, &lines, &notices);
    add_notices(kTeamListFile, notices);
    for (std::size_t i = 0; i < teams.size(); ++i) {
      check_team_name(teams, i, lines[i]);
    }
    return teams;
  }

  void check_team_name(const TeamList& teams, std::size_t i, std::size_t line) {
    const std::string name(teams.roster_file(i));
    if (!opens_on_windows(name)) {
      add(kTeamListFile, line, Severity::kWarning,
          name + " cannot be a file name on Windows");
    }
    for (std::size_t j = 0; j < i; ++j) {
      const std::string_view earlier = teams.roster_file(j);
      if (earlier == name) {
        add(kTeamListFile, line, Severity::kWarning,
            name +
                " is listed again: this team is valued twice, the second "
                "time with the first time's report as its previous one");
        return;
      }
      if (same_ignoring_case(earlier, name)) {
        std::string text = name;
        text += " and ";
        text += earlier;
        text += " differ only in capitals: on Windows they are one file";
        add(kTeamListFile, line, Severity::kWarning, std::move(text));
        return;
      }
    }
  }

  bool check_settings() {
    std::string bytes;
    if (read(kSettingsFile, bytes) != OpenResult::kOpened) {
      add(kSettingsFile, 0, Severity::kError, error_text(settings_missing()));
      return false;
    }
    ReadNotices notices;
    SettingsRead read = read_value_settings(bytes, &notices);
    for (ReadNotice& notice : notices) {
      if (notice.kind == NoticeKind::kNumberOutOfRange) {
        notice.detail = error_text(settings_out_of_range(notice.detail));
      }
    }
    add_notices(kSettingsFile, notices);
    if (!read.ok()) return false;
    settings_ = std::move(read.settings);
    return true;
  }

  void check_team(const TeamEntry& team, bool settings_read) {
    const std::size_t errors_before = result_.count(Severity::kError);
    RosterRead roster;
    if (!check_roster(team, roster)) return;
    std::string report_bytes;  // what `notes` point into
    std::vector<InfoRecord> notes;
    check_previous_report(team, roster, report_bytes, notes);
    if (!settings_read) return;
    std::vector<PlayerValuation> valuations;
    for (std::size_t i = 0; i < roster.players.size(); ++i) {
      const PlayerRecord& player = roster.players[i];
      const PlayerValuation valuation = value_player(player, settings_);
      check_valuation(team, player, roster.player_lines[i], valuation);
      valuations.push_back(valuation);
    }
    // What the run writes for this team, and later teams may read.
    if (result_.count(Severity::kError) == errors_before) {
      std::string report;
      compose_info_report(roster.players, valuations, notes, report);
      written_.emplace_back(team.info_file, std::move(report));
    }
  }

  bool check_roster(const TeamEntry& team, RosterRead& roster) {
    const std::string& file = team.roster_file;
    std::string bytes;
    if (read(file, bytes) != OpenResult::kOpened) {
      add(file, 0, Severity::kError, error_text(roster_missing(file)));
      return false;
    }
    ReadNotices notices;
    roster = read_roster(bytes, kMaxPlayers, &notices);
    for (ReadNotice& notice : notices) {
      if (notice.kind == NoticeKind::kNumberOutOfRange) {
        notice.detail = error_text(roster_out_of_range(file, notice.detail));
      }
    }
    add_notices(file, notices);
    if (!roster.ok()) return false;
    for (std::size_t i = 0; i < roster.players.size(); ++i) {
      check_player_name(team, roster, i);
    }
    return true;
  }

  void check_player_name(const TeamEntry& team, const RosterRead& roster,
                         std::size_t i) {
    const std::string& name = roster.players[i].name;
    const std::size_t line = roster.player_lines[i];
    if (name.size() > kNameCellWidth) {
      add(team.roster_file, line, Severity::kWarning,
          "the name " + name +
              " is longer than 16 characters: its report line shifts, and "
              "with an age of three digits its note is lost");
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (roster.players[j].name == name) {
        add(team.roster_file, line, Severity::kWarning,
            "the player " + name + " is named again (first on line " +
                std::to_string(roster.player_lines[j]) +
                "): the notes of both run together");
        return;
      }
    }
  }

  void check_previous_report(const TeamEntry& team, const RosterRead& roster,
                             std::string& bytes,
                             std::vector<InfoRecord>& notes) {
    const std::string& file = team.info_file;
    const OpenResult opened = read(file, bytes);
    if (opened == OpenResult::kMissing) return;
    if (opened == OpenResult::kUnreadable) {
      add(file, 0, Severity::kError, error_text(report_unreadable(file)));
      return;
    }
    ReadNotices notices;
    notes = read_info_notes(bytes, kMaxNotes, &notices);
    add_notices(file, notices);
    for (const InfoRecord& note : notes) {
      const bool on_roster =
          std::any_of(roster.players.begin(), roster.players.end(),
                      [&note](const PlayerRecord& player) {
                        return player.name == note.name;
                      });
      if (!on_roster && note.information != "N/A") {
        add(file, note.line, Severity::kWarning,
            "the player " + std::string(note.name) + " is not in the roster " +
                team.roster_file + " any more (renamed or gone): the note " +
                std::string(note.information) + " is dropped");
      }
    }
  }

  void check_valuation(const TeamEntry& team, const PlayerRecord& player,
                       std::size_t line, const PlayerValuation& valuation) {
    switch (valuation.failure) {
      case ValuationFailure::kNone:
        return;
      case ValuationFailure::kNoValueRow: {
        const std::string skill = std::to_string(valuation.ranking.main_skill);
        add(team.roster_file, line, Severity::kError,
            error_text(no_value_row(valuation.ranking.main_skill)) +
                " (player " + player.name + " of team " + team.roster_file +
                "): add a row for main skill " + skill + " to " +
                kSettingsFile);
        return;
      }
      case ValuationFailure::kAmountOutOfRange:
        add(team.roster_file, line, Severity::kError,
            error_text(amount_out_of_range(player.name)) + " of team " +
                team.roster_file);
        return;
    }
  }

  LeagueFiles& files_;
  CheckResult result_;
  ValueSettings settings_;
  // The reports written so far, by name, as the run would write them.
  std::vector<std::pair<std::string, std::string>> written_;
};

std::string plural(std::size_t count, const std::string& word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

}  // namespace

std::size_t CheckResult::count(Severity severity) const {
  return static_cast<std::size_t>(std::count_if(
      findings.begin(), findings.end(), [severity](const Finding& finding) {
        return finding.severity == severity;
      }));
}

CheckResult check_league(LeagueFiles& files) { return Checker(files).run(); }

std::string format_finding(const Finding& finding, const std::string& folder) {
  std::string line = folder + finding.file;
  if (finding.line > 0) line += ":" + std::to_string(finding.line);
  line += finding.severity == Severity::kError ? ": error: " : ": warning: ";
  return line + finding.text;
}

std::string summary_line(const CheckResult& result) {
  return plural(result.count(Severity::kError), "error") + ", " +
         plural(result.count(Severity::kWarning), "warning") + " in " +
         plural(result.teams, "team");
}

}  // namespace league
