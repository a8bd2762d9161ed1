/*
 * Turns the notices met while a team is read into that team's share of the account, sums the
 * shares, and words the sums. AccountObserver writes to the TeamAccount that begin() pointed it
 * at: roster_read() starts it afresh and report_read() adds to it, so they must come in that
 * order. RunAccount::add() folds a finished share into three tallies, from which account_lines()
 * makes at most one line each.
 */
#include "pipeline/run_account.h"

#include <cstdlib>

#include "messages/messages.h"

namespace league {

namespace {

constexpr std::size_t kTeamsNamed = 6;

// A roster line of fewer words than a player line needs that is shaped
// like one (a name and its cells), not a heading of one or two words.
constexpr std::size_t kWordsOfASkippedPlayer = 3;

// Text that does not start with a number gives 0, so such a detail counts no player.
std::size_t number_in(const std::string& text) {
  return static_cast<std::size_t>(std::strtoull(text.c_str(), nullptr, 10));
}

}  // namespace

bool gives_wrong_values(const ReadNotice& notice) {
  switch (notice.kind) {
    case NoticeKind::kEndOfInputByte:
      // Compared as text: a detail of exactly "0" does not count as wrong values.
      return notice.detail != "0";
    case NoticeKind::kMissingColumn:
    case NoticeKind::kExtraWords:
    case NoticeKind::kLinesMissAColumn:
    case NoticeKind::kBlankCell:
      return notice.affects_values;
    case NoticeKind::kNoKnownColumn:
    case NoticeKind::kHeaderMissesAName:
    case NoticeKind::kWordsInNumberColumn:
    case NoticeKind::kNoPlayerLine:
    case NoticeKind::kBlankInName:
    case NoticeKind::kKeyMissing:
    case NoticeKind::kKeyWithoutNumber:
    case NoticeKind::kBlankInReportName:
    case NoticeKind::kSplitReportCell:
      return true;
    // Kinds not listed count as harmless, so a new kind that spoils values needs a case above.
    default:
      return false;
  }
}

void RunAccount::add_team(Kind& kind, std::size_t count,
                          const std::string& team) {
  // A team with nothing to tell is neither named nor counted in teams_in_all.
  if (count == 0) return;
  kind.count += count;
  if (kind.teams.size() < kTeamsNamed) kind.teams.push_back(team);
  ++kind.teams_in_all;
}

void RunAccount::add(const TeamAccount& team) {
  add_team(notes_, team.notes_not_carried, team.team);
  add_team(players_, team.players_skipped, team.team);
  // Each such team adds 1, so this count is a number of teams, not of notices.
  add_team(wrong_values_, team.wrong_values ? 1 : 0, team.team);
  blank_cell_ = blank_cell_ || (team.players_skipped > 0 && team.blank_cell);
}

std::string account_lines(const RunAccount& account) {
  const auto teams_of = [](const RunAccount::Kind& kind) {
    std::string named;
    for (const std::string& team : kind.teams) {
      if (!named.empty()) named += ", ";
      named += team;
    }
    // With eight teams, six are named and " and 2 more" follows.
    if (kind.teams_in_all > kind.teams.size()) {
      named += " and " + std::to_string(kind.teams_in_all - kind.teams.size()) +
               " more";
    }
    return named;
  };
  std::string lines;
  if (account.notes().count > 0) {
    lines +=
        notes_not_carried(account.notes().count, teams_of(account.notes())) +
        "\n";
  }
  if (account.players().count > 0) {
    lines +=
        players_not_valued(account.players().count, teams_of(account.players()),
                           account.blank_cell()) +
        "\n";
  }
  if (account.wrong_values().count > 0) {
    lines += values_probably_wrong(account.wrong_values().count,
                                   teams_of(account.wrong_values())) +
             "\n";
  }
  return lines;
}

void AccountObserver::roster_read(const TeamEntry& team, const RosterRead&,
                                  const ReadNotices& notices) {
  TeamAccount& account = *account_;
  // A PreparedTeam is reused, so the former team's share must go. Without a previous report,
  // report_read() is not called and notes_not_carried keeps this 0.
  account = {};
  account.team = team.roster_file;
  for (const ReadNotice& notice : notices) {
    account.wrong_values = account.wrong_values || gives_wrong_values(notice);
    switch (notice.kind) {
      case NoticeKind::kNotAPlayerLine:
        // A detail of "3" counts as a skipped player, "2" does not.
        if (number_in(notice.detail) >= kWordsOfASkippedPlayer) {
          ++account.players_skipped;
          account.blank_cell = account.blank_cell || !notice.extra.empty() ||
                               notice.third == kSomeCellBlank;
        }
        break;
      case NoticeKind::kLongPlayerLine:
        ++account.players_skipped;
        break;
      case NoticeKind::kPlayerPastLimit:
        // One notice can stand for several players: a detail of "4" adds 4.
        account.players_skipped += number_in(notice.detail);
        break;
      default:
        break;
    }
  }
}

void AccountObserver::report_read(const TeamEntry&, const RosterRead&,
                                  const std::vector<InfoRecord>&,
                                  const ReadNotices& notices,
                                  const NotesAtRisk& risk,
                                  const std::vector<std::size_t>&) {
  TeamAccount& account = *account_;
  account.notes_not_carried = risk.not_carried();
  for (const ReadNotice& notice : notices) {
    // Joined by "or", so that what roster_read() found in the roster is kept.
    account.wrong_values = account.wrong_values || gives_wrong_values(notice);
  }
}

}  // namespace league
