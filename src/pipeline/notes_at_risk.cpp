#include "pipeline/notes_at_risk.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "textfile/ascii.h"
#include "textfile/text_file.h"

namespace league {

namespace {

constexpr char kEndOfInputByte = '\x1a';
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// How many characters at the start of `word` make a value cell ("1.5M" of
// "1.5Mcaptain", where a long value ran into the note); 0 when none do.
std::size_t value_cell_length(std::string_view word) {
  std::size_t end = word.starts_with('-') ? 1 : 0;
  const std::size_t digits = end;
  while (end < word.size() && (is_digit(word[end]) || word[end] == '.')) ++end;
  if (end == digits || !is_digit(word[digits]) || end == word.size()) return 0;
  if (word[end] != 'K' && word[end] != 'M') return 0;
  return is_value_cell(word.substr(0, end + 1)) ? end + 1 : 0;
}

// Whether `word` is a status cell, or ends in one that a long wage ran
// into ("$1,000,000OK").
bool ends_in_status(std::string_view word) {
  if (is_status_word(word)) return true;
  constexpr std::string_view kStatuses[] = {"OK", "INJ", "SUS"};
  return std::any_of(std::begin(kStatuses), std::end(kStatuses),
                     [word](std::string_view status) {
                       return word.size() > status.size() &&
                              word.ends_with(status) &&
                              is_digit(word[word.size() - status.size() - 1]);
                     });
}

// Whether `word` is a position code, or one that a skill of three digits
// ran into ("GK100").
bool starts_with_position(std::string_view word) {
  return word.size() >= 2 && is_position_code(word.substr(0, 2)) &&
         std::all_of(word.begin() + 2, word.end(), is_digit);
}

// The name of a player line whose position code is word `position`: the
// words before the age, or, where the age ran into the name, the word
// before the code without its digits.
std::string name_before(const std::vector<std::string_view>& words,
                        std::size_t position) {
  std::size_t name_words = position;
  const bool age_apart = position >= 2 && is_digit(words[position - 1][0]);
  if (age_apart) --name_words;
  std::string name;
  for (std::size_t i = 0; i < name_words; ++i) {
    if (i > 0) name += ' ';
    name += words[i];
  }
  if (!age_apart) {
    while (!name.empty() && is_digit(name.back())) name.pop_back();
  }
  return name;
}

// The note of one line as an editor shows it, if it has one: the text
// after the value cell that follows the status cell, after a position
// code. False for a line that is no player line or holds no note.
bool note_of_line(std::string_view line, ShownNote& note) {
  std::vector<std::string_view> words;
  split_tokens(line, std::string_view::npos, words);
  std::size_t position = 1;
  while (position < words.size() && !starts_with_position(words[position])) {
    ++position;
  }
  std::size_t status = position + 1;
  while (status + 1 < words.size() &&
         !(ends_in_status(words[status]) &&
           value_cell_length(words[status + 1]) > 0)) {
    ++status;
  }
  if (status + 1 >= words.size()) return false;
  const std::string_view value = words[status + 1];
  const std::size_t value_length = value_cell_length(value);
  const char* text_start = nullptr;
  if (value_length < value.size()) {
    text_start = value.data() + value_length;
  } else if (status + 2 < words.size()) {
    text_start = words[status + 2].data();
  } else {
    return false;
  }
  std::string_view text(
      text_start,
      static_cast<std::size_t>(line.data() + line.size() - text_start));
  while (!text.empty() && is_white_space(text.back())) text.remove_suffix(1);
  if (text.empty() || text == kNoNote) return false;
  note.text = text;
  note.name = name_before(words, position);
  return true;
}

// The one record that the run read from line `line`, or none.
const InfoRecord* record_on_line(const std::vector<InfoRecord>& notes,
                                 std::size_t line) {
  const auto found =
      std::lower_bound(notes.begin(), notes.end(), line,
                       [](const InfoRecord& record, std::size_t at) {
                         return record.line < at;
                       });
  return found != notes.end() && found->line == line ? &*found : nullptr;
}

// Whether the new report gives a player `name` exactly `text` as the note:
// every note the run read under that name, run together.
bool carried_whole(const std::vector<InfoRecord>& notes, std::string_view name,
                   std::string_view text) {
  bool any = false;
  for (const InfoRecord& record : notes) {
    if (record.name != name) continue;
    if (!text.starts_with(record.information)) return false;
    text.remove_prefix(record.information.size());
    any = true;
  }
  return any && text.empty();
}

std::string_view first_word(std::string_view text) {
  std::string_view word;
  TokenCursor(text).next(word);
  return word;
}

}  // namespace

std::vector<ShownNote> notes_as_shown(std::string_view report) {
  if (report.starts_with(kByteOrderMark)) {
    report.remove_prefix(kByteOrderMark.size());
  }
  const std::size_t end_byte = report.find(kEndOfInputByte);
  std::vector<ShownNote> notes;
  ShownNote note;
  std::string without_end_bytes;
  std::size_t line_number = 0;
  for (std::size_t start = 0; start < report.size();) {
    const std::size_t line_feed =
        std::min(report.find('\n', start), report.size());
    std::string_view line = report.substr(start, line_feed - start);
    ++line_number;
    note.after_end = end_byte != std::string_view::npos && end_byte < line_feed;
    // An editor shows a byte 26 as nothing.
    if (line.find(kEndOfInputByte) != std::string_view::npos) {
      without_end_bytes.assign(line);
      std::erase(without_end_bytes, kEndOfInputByte);
      line = without_end_bytes;
    }
    if (note_of_line(line, note)) {
      note.line = line_number;
      notes.push_back(note);
    }
    start = line_feed + 1;
  }
  return notes;
}

NotesAtRisk notes_at_risk(const std::vector<PlayerRecord>& players,
                          const std::vector<InfoRecord>& notes,
                          std::string_view report,
                          std::vector<std::size_t>* gone) {
  std::vector<std::string_view> names;
  names.reserve(players.size());
  for (const PlayerRecord& player : players) names.push_back(player.name);
  std::sort(names.begin(), names.end());
  const bool read_to_capacity =
      !notes.empty() && notes.size() >= static_cast<std::size_t>(kMaxNotes);

  NotesAtRisk risk;
  for (const ShownNote& shown : notes_as_shown(report)) {
    ++risk.notes;
    const bool in_roster =
        std::binary_search(names.begin(), names.end(), shown.name);
    if (in_roster && carried_whole(notes, shown.name, shown.text)) continue;
    const InfoRecord* record = record_on_line(notes, shown.line);
    const bool read_right = record != nullptr && record->name == shown.name &&
                            record->information == first_word(shown.text);
    if (shown.line <= 2) {
      ++risk.skipped;
    } else if (shown.after_end && !read_right) {
      ++risk.after_end;
    } else if (read_right && !in_roster) {
      ++risk.gone;
      if (gone != nullptr) {
        gone->push_back(static_cast<std::size_t>(record - notes.data()));
      }
    } else if (read_right && record->information == shown.text) {
      ++risk.doubled;
    } else if (read_right) {
      ++risk.cut;
    } else if (record != nullptr) {
      ++risk.blank_name;
    } else if (read_to_capacity && shown.line > notes.back().line) {
      ++risk.past_limit;
    } else {
      ++risk.unreadable;
    }
  }
  return risk;
}

}  // namespace league
