#include "report/info_report.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "report/value_display.h"
#include "textfile/ascii.h"
#include "textfile/text_file.h"

namespace league {

namespace {

constexpr std::string_view kHeader =
    "Name            Age Pos St Tk Ps Sh Wage     Sta  Value   Information";
constexpr std::string_view kRule =
    "---------------------------------------------------------------------";
constexpr std::size_t kNoteTokens = 11;

// Writes `number` right-aligned in at least three characters, as "%3d".
// Ages and skills nearly always have one or two digits.
char* write_3d(char* out, std::int32_t number) {
  if (number < 0 || number > 999) return write_right_aligned(out, number, 3);
  out[0] = number >= 100 ? static_cast<char>('0' + number / 100) : ' ';
  out[1] = number >= 10 ? static_cast<char>('0' + number / 10 % 10) : ' ';
  out[2] = static_cast<char>('0' + number % 10);
  return out + 3;
}

// Writes `name` left-aligned in at least sixteen characters, as "%-16s".
void append_name(std::string& out, const std::string& name) {
  out += name;
  if (name.size() < kNameCellWidth) {
    out.append(kNameCellWidth - name.size(), ' ');
  }
}

// The Pos cell with the blanks in front that keep its column: "  GK".
std::string_view position_code(Position position) {
  constexpr std::string_view kCells = "  GK  DF  MF  FW";  // in enum order
  constexpr std::size_t kCell = 4;
  return kCells.substr(kCell * static_cast<std::size_t>(position), kCell);
}

// The Sta cell with the blanks after it that keep the next column.
std::string_view status_code(PlayerStatus status) {
  constexpr std::string_view kCells = "OK   INJ  SUS  ";  // in enum order
  constexpr std::size_t kCell = 5;
  return kCells.substr(kCell * static_cast<std::size_t>(status), kCell);
}

std::string_view status_cell(const PlayerRecord& player) {
  return status_code(player_status(player));
}

// The notes of a previous report, found by name: a small hash table of the
// names, each entry leading to the notes of that name in file order.
class NotesByName {
 public:
  explicit NotesByName(const std::vector<InfoRecord>& notes)
      : notes_(notes), next_same_(notes.size(), kNone) {
    std::size_t size = 16;
    while (size < 2 * notes.size()) size *= 2;
    first_.assign(size, kNone);
    // Taken from the last note to the first, each goes in front of the
    // later ones of its name.
    for (std::size_t i = notes.size(); i-- > 0;) {
      std::size_t& entry = first_[find_entry(notes[i].name)];
      next_same_[i] = entry;
      entry = i;
    }
  }

  // Every note filed under exactly `name`, run together, or "N/A" when
  // there is none.
  void append_information(std::string& out, std::string_view name) const {
    std::size_t note = first_[find_entry(name)];
    if (note == kNone) out += kNoNote;
    for (; note != kNone; note = next_same_[note]) {
      out += notes_[note].information;
    }
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  static std::uint32_t hash(std::string_view name) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (char c : name) {
      hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash;
  }

  // The table entry of `name`: the one that holds its first note, or the
  // empty one where it would go. The table is never more than half full.
  std::size_t find_entry(std::string_view name) const {
    const std::size_t mask = first_.size() - 1;
    std::size_t entry = hash(name) & mask;
    while (first_[entry] != kNone && notes_[first_[entry]].name != name) {
      entry = (entry + 1) & mask;
    }
    return entry;
  }

  const std::vector<InfoRecord>& notes_;
  std::vector<std::size_t> first_;      // per entry, the first note or kNone
  std::vector<std::size_t> next_same_;  // per note, the next of its name
};

// The cells between a player's name and note: age, position, the four
// skills, wage, status and value.
constexpr std::size_t kPositionChars = 4;
constexpr std::string_view kWageMark = " $";
constexpr std::size_t kStatusChars = 5;
constexpr std::size_t kMiddleCellsMax = 5 * kMaxNumberChars + kPositionChars +
                                        kWageMark.size() + kMaxWageChars +
                                        kStatusChars + kMaxValueChars;

void append_player_line(std::string& out, const PlayerRecord& player,
                        const PlayerValuation& valuation,
                        const NotesByName& notes) {
  append_name(out, player.name);
  // Written into a buffer that holds the longest of them, and appended at
  // once: a dozen appends to `out` cost more than the cells themselves.
  char cells[kMiddleCellsMax];
  char* end = write_3d(cells, player.age);
  end = write_text(end, position_code(valuation.ranking.position));
  for (std::int32_t skill : {player.st, player.tk, player.ps, player.sh}) {
    end = write_3d(end, skill);
  }
  end = write_text(end, kWageMark);
  end = write_wage(end, valuation.wage);
  end = write_text(end, status_cell(player));
  end = write_value(end, valuation.value);
  out.append(cells, end);
  notes.append_information(out, player.name);
  out += kLineEnd;
}

// Reads the first eleven tokens of a report line into `record`; false when
// the line has fewer.
bool read_note_line(std::string_view line, InfoRecord& record) {
  std::string_view* const fields[] = {
      &record.name, &record.age,   &record.pos,        &record.st,
      &record.tk,   &record.ps,    &record.sh,         &record.wage,
      &record.sta,  &record.value, &record.information};
  TokenCursor cursor(line);
  for (std::string_view* field : fields) {
    if (!cursor.next(*field)) return false;
  }
  return true;
}

bool starts_a_number(std::string_view word) {
  return leading_int(word).status != IntStatus::kNoDigits;
}

// For a line whose second and third words are no age and position code: a
// player's name of several words, the first words before an age and a
// position code. Then the run takes the first word as the name and the
// value cell, or a word before it, as the note.
bool notice_blank_in_name(const std::vector<std::string_view>& tokens,
                          std::size_t line_number, TextReader& reader) {
  // After the name: age, Pos, four skills, wage, Sta, Value, the note.
  constexpr std::size_t kValueAfterAge = 8;
  std::size_t age = 1;
  while (age + 1 < tokens.size() &&
         !(starts_a_number(tokens[age]) && is_position_code(tokens[age + 1]))) {
    ++age;
  }
  if (age == 1 || age + 1 >= tokens.size()) return false;
  ReadNotice notice;
  notice.line = line_number;
  notice.kind = NoticeKind::kBlankInReportName;
  for (std::size_t i = 0; i < age; ++i) {
    if (i > 0) notice.detail += ' ';
    notice.detail += tokens[i];
  }
  const std::size_t note = age + kValueAfterAge + 1;
  if (note < tokens.size() && tokens[note] != kNoNote) {
    notice.extra = tokens[note];
  }
  notice.third = tokens[kNoteTokens - 1];
  notice.affects_values = true;
  reader.notice(std::move(notice));
  return true;
}

// For a line of a one-word name and more than eleven words whose status
// and value cells do not stand in their places: a blank inside a cell
// before them ("$ 2,000"), so that the run reads a cell before the note
// as the note.
bool notice_split_cell(const std::vector<std::string_view>& tokens,
                       std::size_t line_number, TextReader& reader) {
  constexpr std::size_t kStatus = kNoteTokens - 3;
  if (is_status_word(tokens[kStatus]) && is_value_cell(tokens[kStatus + 1])) {
    return false;
  }
  std::size_t value = kStatus + 2;
  while (value < tokens.size() &&
         !(is_status_word(tokens[value - 1]) && is_value_cell(tokens[value]))) {
    ++value;
  }
  if (value >= tokens.size()) return false;
  ReadNotice notice;
  notice.line = line_number;
  notice.kind = NoticeKind::kSplitReportCell;
  if (value + 1 < tokens.size() && tokens[value + 1] != kNoNote) {
    notice.extra = tokens[value + 1];
  }
  notice.third = tokens[kNoteTokens - 1];
  notice.affects_values = true;
  reader.notice(std::move(notice));
  return true;
}

// What the checker wants to know of a line that is read for its note.
void notice_note_line(std::string_view line, TextReader& reader) {
  // Nearly every line is a note line of exactly eleven words, the second
  // an age and the third a position: counted, it needs no more.
  std::size_t count = 0;
  bool name_is_one_word = false;
  TokenCursor cursor(line);
  std::string_view second;
  for (std::string_view word; count <= kNoteTokens && cursor.next(word);) {
    if (count == 1) second = word;
    if (count == 2) {
      name_is_one_word = starts_a_number(second) && is_position_code(word);
    }
    ++count;
  }
  if (count == kNoteTokens && name_is_one_word) return;
  std::vector<std::string_view> tokens;
  split_tokens(line, std::string_view::npos, tokens);
  if (tokens.empty()) return;
  if (tokens.size() >= kNoteTokens && !name_is_one_word &&
      notice_blank_in_name(tokens, reader.line_number(), reader)) {
    return;
  }
  if (tokens.size() > kNoteTokens && name_is_one_word &&
      notice_split_cell(tokens, reader.line_number(), reader)) {
    return;
  }
  if (tokens.size() < kNoteTokens) {
    // A report line whose cells ran together still ends in its note; one
    // whose note was deleted ends in its value.
    const bool ends_in_note = tokens.size() >= kNoteTokens - 3 &&
                              !is_value_cell(tokens.back()) &&
                              tokens.back() != kNoNote;
    reader.notice(reader.line_number(), NoticeKind::kNotANoteLine,
                  std::to_string(tokens.size()),
                  ends_in_note ? std::string(tokens.back()) : std::string());
  } else if (tokens.size() > kNoteTokens) {
    const char* rest = tokens[kNoteTokens].data();
    reader.notice(reader.line_number(), NoticeKind::kSeveralWordsInNote,
                  std::string(without_line_end(std::string_view(
                      rest, static_cast<std::size_t>(line.data() + line.size() -
                                                     rest)))));
  }
}

// The notes on the lines after a byte 26 that ends the report early, which
// the run never reads.
std::size_t notes_after_end_byte(std::string_view rest) {
  TextReader reader(rest);
  std::string_view line;
  std::size_t notes = 0;
  InfoRecord record;
  while (reader.read_whole_line(line)) {
    if (read_note_line(line, record) && record.information != kNoNote) ++notes;
  }
  return notes;
}

// Reads on past the last note read back and records how many note lines
// follow, and how many of them hold a note other than N/A.
void notice_notes_past_limit(TextReader& reader) {
  std::string_view line;
  std::size_t first_line = 0;
  std::size_t lines = 0;
  std::size_t notes = 0;
  InfoRecord record;
  while (reader.read_whole_line(line)) {
    if (!read_note_line(line, record)) continue;
    if (lines++ == 0) first_line = reader.line_number();
    if (record.information != kNoNote) ++notes;
  }
  if (lines > 0) {
    reader.notice(first_line, NoticeKind::kNotePastLimit, std::to_string(lines),
                  std::to_string(notes));
  }
}

void skip_header_line(TextReader& reader, std::string_view& line) {
  reader.read_whole_line(line);
  if (!reader.takes_notices()) return;
  std::vector<std::string_view> tokens;
  split_tokens(line, kNoteTokens, tokens);
  // The header itself has eleven words too, and so may a header typed
  // over: a player line has an age and a position after the name.
  if (tokens.size() == kNoteTokens && tokens[0] != "Name" &&
      starts_a_number(tokens[1]) && is_position_code(tokens[2])) {
    reader.notice(reader.line_number(), NoticeKind::kHeaderIsAPlayerLine,
                  std::string(tokens[0]), std::string(tokens.back()));
  }
}

}  // namespace

bool is_value_cell(std::string_view word) {
  if (word.size() < 2 || (word.back() != 'K' && word.back() != 'M')) {
    return false;
  }
  word.remove_suffix(1);
  if (word.front() == '-') word.remove_prefix(1);
  return !word.empty() && is_digit(word.front()) &&
         word.find_first_not_of("0123456789.") == std::string_view::npos;
}

bool is_position_code(std::string_view word) {
  return word == "GK" || word == "DF" || word == "MF" || word == "FW";
}

bool is_status_word(std::string_view word) {
  return word == "OK" || word == "INJ" || word == "SUS";
}

std::vector<InfoRecord> read_info_notes(std::string_view report, int capacity,
                                        ReadNotices* notices) {
  std::vector<InfoRecord> notes;
  read_info_notes(report, capacity, notes, notices);
  return notes;
}

void read_info_notes(std::string_view report, int capacity,
                     std::vector<InfoRecord>& notes, ReadNotices* notices) {
  const std::size_t first_notice = notices == nullptr ? 0 : notices->size();
  TextReader reader(report, notices);
  std::string_view line;
  skip_header_line(reader, line);
  skip_header_line(reader, line);  // the rule
  std::size_t count = 0;
  while (static_cast<int>(count) < capacity && reader.read_whole_line(line)) {
    if (reader.takes_notices()) notice_note_line(line, reader);
    if (count == notes.size()) notes.emplace_back();
    // A note of several words keeps its first; a line without a note, or
    // whose numbers ran together, has fewer tokens and counts for nothing.
    if (read_note_line(line, notes[count])) {
      notes[count].line = reader.line_number();
      ++count;
    }
  }
  notes.resize(count);
  if (!reader.takes_notices()) return;
  notice_notes_past_limit(reader);
  // The end byte's notice, if the reader came to it, counts the notes
  // after it.
  for (std::size_t i = first_notice; i < notices->size(); ++i) {
    ReadNotice& notice = (*notices)[i];
    if (notice.kind == NoticeKind::kEndOfInputByte) {
      notice.extra =
          std::to_string(notes_after_end_byte(reader.after_end_byte()));
    }
  }
}

char report_csv_separator(std::string_view report) {
  static const std::vector<std::string_view> kNames = [] {
    std::vector<std::string_view> names;
    TokenCursor cursor(kHeader);
    for (std::string_view name; cursor.next(name);) names.push_back(name);
    return names;
  }();
  return csv_separator(report, kNames);
}

std::string_view position_name(Position position) {
  return position_code(position).substr(2);
}

std::string_view status_name(PlayerStatus status) {
  const std::string_view cell = status_code(status);
  return cell.substr(0, cell.find(' '));
}

PlayerStatus player_status(const PlayerRecord& player) {
  // Injury wins over suspension; counts of zero or below mean none.
  if (player.inj >= 1) return PlayerStatus::kInjured;
  if (player.sus >= 1) return PlayerStatus::kSuspended;
  return PlayerStatus::kFit;
}

std::vector<std::string> carried_notes(const std::vector<PlayerRecord>& players,
                                       const std::vector<InfoRecord>& notes) {
  const NotesByName notes_by_name(notes);
  std::vector<std::string> carried(players.size());
  for (std::size_t i = 0; i < players.size(); ++i) {
    notes_by_name.append_information(carried[i], players[i].name);
  }
  return carried;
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
