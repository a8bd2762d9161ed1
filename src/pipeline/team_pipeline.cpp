#include "pipeline/team_pipeline.h"

#include <utility>

#include "history/history.h"
#include "history/summary.h"

namespace league {

namespace {

// Reads a league file whole into `bytes`. The stop of the run, told to
// the observer: `unread(opened)` where the file could not be read (no stop
// where that is none), or the file's form where no reader takes it. None
// when the file is read and may be parsed.
template <typename Unread>
Stop read_league_file(LeagueFiles& files, const std::string& file,
                      LeagueFileKind kind, const Unread& unread,
                      FileBuffer& bytes, OpenResult& opened,
                      PipelineObserver* observer) {
  opened = files.read(file, bytes);
  const bool read = opened == OpenResult::kOpened;
  Stop stop = read ? unusable_form(file, bytes.bytes(), kind) : unread(opened);
  if (stop.stops() && observer != nullptr) {
    observer->file_refused(file, kind, read, stop);
  }
  return stop;
}

// The stop at a league file that cannot be opened, in `text`.
Stop missing(const std::string& file, std::string text) {
  return {StopKind::kFileMissing, file, 0, std::move(text)};
}

}  // namespace

Stop kept_folder_stop(LeagueFiles& files) {
  return kept_folder_stop(files, list_generations(files));
}

Stop kept_folder_stop(LeagueFiles& files,
                      const std::vector<Generation>& generations) {
  const std::string folder(kKeptFolder);
  // A link in the history's place is never followed: the run would keep
  // its reports, and remove old ones, wherever it leads.
  if (history_folder_is_blocked(files)) {
    return {StopKind::kKeptFolderNotAFolder, folder, 0,
            kept_folder_not_a_folder()};
  }
  Generation stopped;
  if (unfinished_swap(files, generations, stopped)) {
    return {StopKind::kUnfinishedSwap, folder, 0, undo_unfinished()};
  }
  return {};
}

Stop read_team_list_step(LeagueFiles& files, TeamList& teams,
                         PipelineObserver* observer) {
  FileBuffer bytes;
  OpenResult opened;
  if (Stop stop = read_league_file(
          files, kTeamListFile, LeagueFileKind::kTeamList,
          [](OpenResult) {
            return missing(kTeamListFile, team_list_missing());
          },
          bytes, opened, observer);
      stop.stops()) {
    return stop;
  }
  if (observer == nullptr) {
    teams = read_team_list(bytes.bytes());
    return {};
  }
  std::vector<std::size_t> lines;
  ReadNotices notices;
  teams = read_team_list(bytes.bytes(), &lines, &notices);
  observer->team_list_read(teams, lines, notices);
  return {};
}

Stop read_settings_step(LeagueFiles& files, ValueSettings& settings,
                        PipelineObserver* observer, std::string* bytes_read) {
  FileBuffer bytes;
  OpenResult opened;
  if (Stop stop = read_league_file(
          files, kSettingsFile, LeagueFileKind::kSettings,
          [](OpenResult) { return missing(kSettingsFile, settings_missing()); },
          bytes, opened, observer);
      stop.stops()) {
    return stop;
  }
  ReadNotices notices;
  SettingsRead read = read_value_settings(
      bytes.bytes(), observer != nullptr ? &notices : nullptr);
  if (observer != nullptr) {
    for (ReadNotice& notice : notices) {
      if (notice.kind == NoticeKind::kNumberOutOfRange) {
        notice.detail = settings_out_of_range(notice.detail);
      } else if (notice.kind == NoticeKind::kNumberWithSeparator) {
        notice.detail = settings_separated(read.separated);
      }
    }
    observer->settings_read(read, notices);
  }
  if (read.separated.line != 0) {
    return {StopKind::kSeparatedNumber, kSettingsFile, read.separated.line,
            settings_separated(read.separated)};
  }
  if (!read.ok()) {
    return {StopKind::kNumberOutOfRange, kSettingsFile, 0,
            settings_out_of_range(read.out_of_range_line)};
  }
  settings = std::move(read.settings);
  if (bytes_read != nullptr) bytes_read->assign(bytes.bytes());
  return {};
}

void TeamPipeline::prepare(const TeamEntry& team, PreparedTeam& prepared) {
  prepared.composed = false;
  prepared.before = {};
  prepared.stop = read_roster_step(team, prepared.lacked_descriptor);
  if (!prepared.stop.stops()) prepared.stop = read_report_step(team, prepared);
  if (prepared.stop.stops() || settings_ == nullptr) return;
  prepared.stop = value_step(team);
  if (prepared.stop.stops()) return;
  if (observer_ != nullptr &&
      !observer_->team_valued(team, roster_.players, valuations_, notes_)) {
    return;
  }
  compose_info_report(roster_.players, valuations_, notes_, prepared.report);
  prepared.composed = true;
  if (!keeps_states()) return;
  prepared.after = ReportState::of(prepared.report);
  std::vector<PlayerFigure> figures;
  figures.reserve(roster_.players.size());
  for (std::size_t i = 0; i < roster_.players.size(); ++i) {
    figures.push_back(
        {roster_.players[i].name, valuations_[i].value, valuations_[i].wage});
  }
  prepared.summary.clear();
  append_team_summary(prepared.summary, team.info_file, figures);
}

Stop TeamPipeline::read_roster_step(const TeamEntry& team,
                                    bool& no_descriptor) {
  const std::string& file = team.roster_file;
  OpenResult opened;
  Stop stop = read_league_file(
      files_, file, LeagueFileKind::kRoster,
      [&file](OpenResult) { return missing(file, roster_missing(file)); },
      roster_bytes_, opened, observer_);
  no_descriptor = opened == OpenResult::kNoDescriptor;
  if (stop.stops()) return stop;
  roster_notices_.clear();
  roster_ = read_roster(roster_bytes_.bytes(), kMaxPlayers,
                        observer_ != nullptr ? &roster_notices_ : nullptr);
  if (observer_ != nullptr) {
    for (ReadNotice& notice : roster_notices_) {
      if (notice.kind == NoticeKind::kNumberOutOfRange) {
        notice.detail = roster_out_of_range(file, notice.detail);
      }
    }
    observer_->roster_read(team, roster_, roster_notices_);
  }
  if (!roster_.ok()) {
    return {StopKind::kNumberOutOfRange, file, 0,
            roster_out_of_range(file, roster_.out_of_range_token)};
  }
  return {};
}

// A previous report that is there but cannot be read, or is saved in a
// form whose notes cannot be found, stops the run, since replacing it
// would lose every note typed into it. No such file: no notes.
Stop TeamPipeline::read_report_step(const TeamEntry& team,
                                    PreparedTeam& prepared) {
  const std::string& file = team.info_file;
  notices_.clear();
  notes_.clear();
  prepared.notes_dropped = 0;
  prepared.old_report = {};
  OpenResult opened;
  Stop stop = read_league_file(
      files_, file, LeagueFileKind::kReport,
      [&file](OpenResult unread) {
        return unread == OpenResult::kMissing
                   ? Stop()
                   : Stop{StopKind::kReportUnreadable, file, 0,
                          report_unreadable(file)};
      },
      report_bytes_, opened, observer_);
  if (opened == OpenResult::kNoDescriptor) prepared.lacked_descriptor = true;
  if (stop.stops() || opened != OpenResult::kOpened) return stop;
  prepared.old_report = report_bytes_.status();
  read_info_notes(report_bytes_.bytes(), kMaxNotes, notes_, &notices_);
  std::vector<std::size_t> gone;
  const NotesAtRisk risk =
      notes_at_risk(roster_.players, notes_, report_bytes_.bytes(),
                    observer_ != nullptr ? &gone : nullptr);
  if (keeps_states()) {
    prepared.before = ReportState::of(report_bytes_.bytes());
    prepared.notes_dropped = risk.not_carried();
  }
  if (observer_ != nullptr) {
    observer_->report_read(team, roster_, notes_, notices_, risk, gone);
  }
  return {};
}

// Values every player of the team, in roster order. A player whose row is
// missing or whose amounts do not fit stops the run; with an observer the
// team's later players are valued all the same, so that it hears of each.
Stop TeamPipeline::value_step(const TeamEntry& team) {
  valuations_.clear();
  Stop first_stop;
  for (std::size_t i = 0; i < roster_.players.size(); ++i) {
    const PlayerRecord& player = roster_.players[i];
    const PlayerValuation valuation = value_player(player, *settings_);
    const std::size_t line = roster_.player_lines[i];
    Stop stop;
    switch (valuation.failure) {
      case ValuationFailure::kNone:
        break;
      case ValuationFailure::kNoValueRow:
        stop = {StopKind::kNoValueRow, team.roster_file, line,
                no_value_row(valuation.ranking.main_skill)};
        break;
      case ValuationFailure::kAmountOutOfRange:
        stop = {StopKind::kAmountOutOfRange, team.roster_file, line,
                amount_out_of_range(player.name)};
        break;
    }
    if (stop.stops()) {
      if (observer_ == nullptr) return stop;
      observer_->player_not_valued(team, player, line, valuation, stop);
      if (!first_stop.stops()) first_stop = std::move(stop);
    }
    valuations_.push_back(valuation);
  }
  return first_stop;
}

}  // namespace league
