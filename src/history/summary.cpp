/*
 * Builds a run's summary as text and reads such text back. Writing takes summary_header() once,
 * then append_team_summary() for each team on the same string. For reading, feed() cuts its pieces
 * into lines and read_line() passes each on by its first word; a team waits in team_ while its
 * player lines come, until the next team line or finish() hands it on. So finish() has to follow
 * the last feed(), or the last team is lost.
 */
#include "history/summary.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>
#include <utility>

namespace league {

namespace {

constexpr std::string_view kMark = "#summary 1";
// The blank that ends each word keeps "teams 5" from passing for a team line, and leaves the rest
// starting at its first field.
constexpr std::string_view kMarkWord = "#summary ";
constexpr std::string_view kRunWord = "#run ";
constexpr std::string_view kTeamWord = "team ";
constexpr std::string_view kPlayerWord = "player ";
constexpr std::string_view kLineEnd = "\r\n";

// A line longer than this is no line of a summary: it is skipped, and not
// kept while it lasts.
constexpr std::size_t kLongestLine = std::size_t{64} * 1024;

constexpr bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' ||
         c == '\f';
}

void append_number(std::string& out, std::int64_t number) {
  // The longest 64-bit number, "-9223372036854775808", has 20 characters, so to_chars cannot run
  // out of room and its error needs no check.
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, written.ptr);
}

// The number that `line` starts with, up to one blank, which is taken
// too: false when there is none, or it does not fit.
template <typename Number>
bool take_number(std::string_view& line, Number& number) {
  const char* end = line.data() + line.size();
  const auto read = std::from_chars(line.data(), end, number);
  // From "900 45 x" this takes 900 and leaves "45 x". The end is tested before the character is
  // looked at, as a number may close the line. On failure `line` is unchanged, but `number` may
  // already be set.
  if (read.ec != std::errc() || read.ptr == end || *read.ptr != ' ') {
    return false;
  }
  line.remove_prefix(static_cast<std::size_t>(read.ptr - line.data()) + 1);
  return true;
}

// A name: a single word, all of what is left.
bool is_name(std::string_view word) {
  return !word.empty() && std::none_of(word.begin(), word.end(), is_white);
}

}  // namespace

std::string summary_header(std::int64_t seconds, std::string_view shown_time) {
  std::string out =
      "League Valuation keeps this file beside the reports that a run "
      "replaced:\r\nthe figures of every report that run wrote, a line a "
      "team and a line a player.\r\n";
  out += kMark;
  out += kLineEnd;
  out += kRunWord;
  append_number(out, seconds);
  out += ' ';
  out += shown_time;
  out += kLineEnd;
  return out;
}

void append_team_summary(std::string& out, std::string_view report_name,
                         const std::vector<PlayerFigure>& players) {
  // The totals stand before the players, hence a loop of their own. They need 64 bits: two players
  // of 2,000,000,000 already pass the 32-bit limit.
  std::int64_t squad_value = 0;
  std::int64_t wage_bill = 0;
  std::size_t bytes = kTeamWord.size() + report_name.size() + 48;
  for (const PlayerFigure& player : players) {
    squad_value += player.value;
    wage_bill += player.wage;
    // 26 is the most a player's line adds to its word and name: two numbers of up to 11
    // characters, two blanks and the line end.
    bytes += kPlayerWord.size() + player.name.size() + 26;
  }
  out.reserve(out.size() + bytes);
  out += kTeamWord;
  append_number(out, squad_value);
  out += ' ';
  append_number(out, wage_bill);
  out += ' ';
  append_number(out, static_cast<std::int64_t>(players.size()));
  out += ' ';
  out += report_name;
  out += kLineEnd;
  for (const PlayerFigure& player : players) {
    out += kPlayerWord;
    append_number(out, player.value);
    out += ' ';
    append_number(out, player.wage);
    out += ' ';
    out += player.name;
    out += kLineEnd;
  }
}

SummaryReader::SummaryReader(OnTeam on_team, WantsPlayers wants_players)
    : on_team_(std::move(on_team)), wants_players_(std::move(wants_players)) {}

void SummaryReader::feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const void* found = std::memchr(bytes.data(), '\n', bytes.size());
    if (found == nullptr) {
      // The rest of a line that the next piece ends.
      if (partial_.size() + bytes.size() <= kLongestLine) {
        partial_ += bytes;
      } else {
        // One blank more than the limit marks the line as too long: later pieces land here again,
        // and its end counts one damaged line. Were partial_ emptied instead, the line's tail
        // would be read as a line of its own.
        partial_.assign(kLongestLine + 1, ' ');
      }
      return;
    }
    const auto length = static_cast<std::size_t>(
        static_cast<const char*>(found) - bytes.data());
    if (partial_.empty()) {
      read_line(bytes.substr(0, length));
    } else {
      if (partial_.size() + length <= kLongestLine) {
        partial_ += bytes.substr(0, length);
        read_line(partial_);
      } else {
        ++head_.damaged_lines;
      }
      // Cleared after read_line(), whose view points into partial_.
      partial_.clear();
    }
    bytes.remove_prefix(length + 1);
  }
}

SummaryHead SummaryReader::finish() {
  // A last line without its line end: the file was cut off there.
  if (!partial_.empty()) ++head_.damaged_lines;
  partial_.clear();
  // A file cut off within a team's third player still hands that team on, with two player lines at
  // most.
  hand_on();
  return head_;
}

void SummaryReader::read_line(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (!head_.is_summary) {
    read_mark(line);
    return;
  }
  // The players of a team read for its line alone: the common case first.
  if (!keeping_ && line.starts_with(kPlayerWord)) {
    // Such lines are not checked for their form, so damaged_lines can be lower than when the
    // players are wanted. After a damaged team line they add nothing; before any team line each
    // one counts.
    if (!in_team_ && !skipping_) ++head_.damaged_lines;
    return;
  }
  if (line.starts_with(kPlayerWord)) {
    read_player(line.substr(kPlayerWord.size()));
  } else if (line.starts_with(kTeamWord)) {
    read_team(line.substr(kTeamWord.size()));
  } else if (line.starts_with(kRunWord) && !head_.has_run) {
    std::string_view rest = line.substr(kRunWord.size());
    if (take_number(rest, head_.seconds) && !rest.empty()) {
      head_.has_run = true;
      head_.shown_time = std::string(rest);
    } else {
      // take_number() may have set the seconds before the line proved bad, as in "#run 17" with no
      // time after it.
      head_.seconds = 0;
      ++head_.damaged_lines;
    }
  } else if (!line.empty() && line.front() != '#') {
    ++head_.damaged_lines;
  }
}

void SummaryReader::read_mark(std::string_view line) {
  // Lines for people stand before the mark; a summary of another version
  // is no summary this reader knows.
  if (other_version_) return;
  // The whole line must match: "#summary 10" is another version, and after it a later "#summary 1"
  // is ignored too.
  if (line == kMark) {
    head_.is_summary = true;
  } else if (line.starts_with(kMarkWord)) {
    other_version_ = true;
  }
}

void SummaryReader::read_team(std::string_view line) {
  // The team before is complete now, even if this line proves damaged, and must go out before
  // team_ is overwritten.
  hand_on();
  keeping_ = false;
  std::int64_t squad_value = 0;
  std::int64_t wage_bill = 0;
  std::size_t players = 0;
  if (!take_number(line, squad_value) || !take_number(line, wage_bill) ||
      !take_number(line, players) || !is_name(line)) {
    ++head_.damaged_lines;
    skipping_ = true;
    return;
  }
  skipping_ = false;
  in_team_ = true;
  team_.report_name.assign(line);
  team_.squad_value = squad_value;
  team_.wage_bill = wage_bill;
  team_.players = players;
  team_.player_lines.clear();
  keeping_ = wants_players_ && wants_players_(team_.report_name);
}

void SummaryReader::read_player(std::string_view line) {
  if (skipping_) return;
  SummaryPlayer player;
  // A figure beyond 32 bits, such as 3000000000, makes the line damaged; the team keeps its other
  // players.
  if (!take_number(line, player.value) || !take_number(line, player.wage) ||
      !is_name(line)) {
    ++head_.damaged_lines;
    return;
  }
  player.name.assign(line);
  team_.player_lines.push_back(std::move(player));
}

void SummaryReader::hand_on() {
  if (!in_team_) return;
  in_team_ = false;
  ++head_.teams;
  // The callback gets team_ itself, which the next team line overwrites, so it must copy what it
  // wants to keep.
  if (on_team_) on_team_(team_);
}

SummaryHead read_summary(std::string_view bytes,
                         const SummaryReader::OnTeam& on_team,
                         const SummaryReader::WantsPlayers& wants_players) {
  SummaryReader reader(on_team, wants_players);
  reader.feed(bytes);
  return reader.finish();
}

}  // namespace league
