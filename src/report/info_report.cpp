#include "report/info_report.h"

#include <algorithm>
#include <string_view>

#include "report/value_display.h"
#include "textfile/text_file.h"

namespace league {

namespace {

constexpr std::string_view kHeader =
    "Name            Age Pos St Tk Ps Sh Wage     Sta  Value   Information";
constexpr std::string_view kRule =
    "---------------------------------------------------------------------";
constexpr std::string_view kNoNote = "N/A";
constexpr std::size_t kNoteTokens = 11;

// Writes `number` right-aligned in at least three characters, as "%3d".
// Ages and skills nearly always have one or two digits.
void append_3d(std::string& out, std::int32_t number) {
  if (number < 0 || number > 999) return append_right_aligned(out, number, 3);
  char cell[3] = {' ', ' ', static_cast<char>('0' + number % 10)};
  if (number >= 10) cell[1] = static_cast<char>('0' + number / 10 % 10);
  if (number >= 100) cell[0] = static_cast<char>('0' + number / 100);
  out.append(cell, sizeof cell);
}

// Writes `name` left-aligned in at least sixteen characters, as "%-16s".
void append_name(std::string& out, const std::string& name) {
  constexpr std::size_t kWidth = 16;
  out += name;
  if (name.size() < kWidth) out.append(kWidth - name.size(), ' ');
}

std::string_view position_code(Position position) {
  switch (position) {
    case Position::GK:
      return "  GK";
    case Position::DF:
      return "  DF";
    case Position::MF:
      return "  MF";
    case Position::FW:
      return "  FW";
  }
  return "  DF";
}

// Injury wins over suspension; counts of zero or below mean none.
std::string_view status_cell(const PlayerRecord& player) {
  if (player.inj >= 1) return "INJ  ";
  if (player.sus >= 1) return "SUS  ";
  return "OK   ";
}

// The notes of a previous report, found by name. Notes of the same name
// keep their file order.
class NotesByName {
 public:
  explicit NotesByName(const std::vector<InfoRecord>& notes) : notes_(notes) {
    order_.resize(notes.size());
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
    std::stable_sort(order_.begin(), order_.end(),
                     [&notes](std::size_t a, std::size_t b) {
                       return notes[a].name < notes[b].name;
                     });
  }

  // Every note filed under exactly `name`, run together, or "N/A" when
  // there is none.
  void append_information(std::string& out, const std::string& name) const {
    const auto [first, last] =
        std::equal_range(order_.begin(), order_.end(), name, NameOrder{notes_});
    if (first == last) out += kNoNote;
    for (auto i = first; i != last; ++i) out += notes_[*i].information;
  }

 private:
  struct NameOrder {
    const std::vector<InfoRecord>& notes;
    bool operator()(std::size_t index, const std::string& name) const {
      return notes[index].name < name;
    }
    bool operator()(const std::string& name, std::size_t index) const {
      return name < notes[index].name;
    }
  };

  const std::vector<InfoRecord>& notes_;
  std::vector<std::size_t> order_;
};

void append_player_line(std::string& out, const PlayerRecord& player,
                        const PlayerValuation& valuation,
                        const NotesByName& notes) {
  append_name(out, player.name);
  append_3d(out, player.age);
  out += position_code(valuation.ranking.position);
  for (std::int32_t skill : {player.st, player.tk, player.ps, player.sh}) {
    append_3d(out, skill);
  }
  out += " $";
  append_wage(out, valuation.wage);
  out += status_cell(player);
  append_value(out, valuation.value);
  notes.append_information(out, player.name);
  out += kLineEnd;
}

// Fills `record` from the eleven tokens of a report line.
void fill_note(const std::vector<std::string_view>& tokens,
               InfoRecord& record) {
  std::string* const fields[] = {&record.name,  &record.age,        &record.pos,
                                 &record.st,    &record.tk,         &record.ps,
                                 &record.sh,    &record.wage,       &record.sta,
                                 &record.value, &record.information};
  for (std::size_t i = 0; i < kNoteTokens; ++i) *fields[i] = tokens[i];
}

// What the checker wants to know of a line that is read for its note.
void notice_note_line(std::string_view line, TextReader& reader) {
  std::vector<std::string_view> tokens;
  split_tokens(line, std::string_view::npos, tokens);
  if (tokens.empty()) return;
  if (tokens.size() < kNoteTokens) {
    reader.notice(reader.line_number(), NoticeKind::kNotANoteLine,
                  std::to_string(tokens.size()));
  } else if (tokens.size() > kNoteTokens) {
    const char* rest = tokens[kNoteTokens].data();
    reader.notice(reader.line_number(), NoticeKind::kSeveralWordsInNote,
                  std::string(without_line_end(std::string_view(
                      rest, static_cast<std::size_t>(line.data() + line.size() -
                                                     rest)))));
  }
}

void skip_header_line(TextReader& reader, std::string_view& line) {
  reader.read_line(line);
  if (!reader.takes_notices()) return;
  std::vector<std::string_view> tokens;
  split_tokens(line, kNoteTokens, tokens);
  // The header itself has eleven words too.
  if (tokens.size() == kNoteTokens && tokens[0] != "Name") {
    reader.notice(reader.line_number(), NoticeKind::kHeaderIsAPlayerLine);
  }
}

}  // namespace

std::vector<InfoRecord> read_info_notes(std::string_view report, int capacity,
                                        ReadNotices* notices) {
  std::vector<InfoRecord> notes;
  read_info_notes(report, capacity, notes, notices);
  return notes;
}

void read_info_notes(std::string_view report, int capacity,
                     std::vector<InfoRecord>& notes, ReadNotices* notices) {
  TextReader reader(report, notices);
  std::string_view line;
  skip_header_line(reader, line);
  skip_header_line(reader, line);  // the rule
  std::vector<std::string_view> tokens;
  std::size_t count = 0;
  while (static_cast<int>(count) < capacity && reader.read_line(line)) {
    split_tokens(line, kNoteTokens, tokens);
    if (reader.takes_notices()) notice_note_line(line, reader);
    // A note of several words keeps its first; a line without a note, or
    // whose numbers ran together, has fewer tokens and counts for nothing.
    if (tokens.size() == kNoteTokens) {
      if (count == notes.size()) notes.emplace_back();
      fill_note(tokens, notes[count]);
      notes[count].line = reader.line_number();
      ++count;
    }
  }
  notes.resize(count);
  if (reader.takes_notices()) {
    notice_lines_past_limit(
        reader, NoticeKind::kNotePastLimit,
        [](std::string_view rest) { return has_tokens(rest, kNoteTokens); });
  }
}

void compose_info_report(const std::vector<PlayerRecord>& players,
                         const std::vector<PlayerValuation>& valuations,
                         const std::vector<InfoRecord>& notes,
                         std::string& report) {
  report.clear();
  report += kHeader;
  report += kLineEnd;
  report += kRule;
  report += kLineEnd;
  const NotesByName notes_by_name(notes);
  for (std::size_t i = 0; i < players.size() && i < valuations.size(); ++i) {
    append_player_line(report, players[i], valuations[i], notes_by_name);
  }
}

}  // namespace league
