#include "overview/overview_csv.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>

#include "overview/page_text.h"

namespace league {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";

// The characters that a spreadsheet may split a line at, whatever its
// locale's list separator: a text after one of them may start a cell.
constexpr std::string_view kSeparators = ",;\t\r\n";
constexpr std::string_view kFormulaStarts = "=+-@";

bool starts_formula(char c) {
  return kFormulaStarts.find(c) != std::string_view::npos;
}

// A `'` before every start of a cell that a spreadsheet would read as a
// formula: the text's start, and after each separator.
std::string guarded_against_formulas(const std::string& text) {
  std::string guarded;
  guarded.reserve(text.size() + 1);
  bool cell_start = true;
  for (char c : text) {
    if (cell_start && starts_formula(c)) guarded += '\'';
    guarded += c;
    cell_start = kSeparators.find(c) != std::string_view::npos;
  }
  return guarded;
}

// Whether a cell of `text` needs quotes: it holds a separator, a quote or
// a line end, or starts or ends with a blank.
bool needs_quotes(std::string_view text) {
  return text.find_first_of(",;\"\t\r\n") != std::string_view::npos ||
         (!text.empty() && (text.front() == ' ' || text.back() == ' '));
}

// Whether `bytes` is its own cell, as most names and notes are: printable
// ASCII, which is UTF-8 already, that needs no quotes and starts no
// formula (without a separator the start is the only place one can).
bool plain_cell(std::string_view bytes) {
  if (!bytes.empty() && starts_formula(bytes.front())) return false;
  return !needs_quotes(bytes) &&
         std::all_of(bytes.begin(), bytes.end(), [](char c) {
           const unsigned byte = static_cast<unsigned char>(c);
           return byte >= 0x20 && byte < 0x7F;
         });
}

void append_csv_text(std::string& out, std::string_view bytes) {
  if (plain_cell(bytes)) {
    out += bytes;
    return;
  }
  const std::string text = guarded_against_formulas(to_utf8(bytes));
  if (!needs_quotes(text)) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

enum class ColumnKind : std::uint8_t { kNumber, kText };

// A cell's content: `text` for a text column, `number` for a number.
struct CsvValue {
  std::string_view text;
  std::int64_t number = 0;
};

// A column of the CSV: its title in the header line and, for each
// player, its cell. The header and every line are made from the one
// table below, so that each cell stands under its title.
struct CsvColumn {
  std::string_view title;
  ColumnKind kind;
  CsvValue (*cell)(const OverviewTeam& team, const OverviewPlayer& player);
};

CsvValue text_value(std::string_view text) { return {text, 0}; }
CsvValue number_value(std::int64_t number) { return {{}, number}; }

constexpr auto kCsvColumns = std::to_array<CsvColumn>({
    {"Team", ColumnKind::kText,
     [](const OverviewTeam& team, const OverviewPlayer&) {
       return text_value(team.roster_file);
     }},
    {"Name", ColumnKind::kText,
     [](const OverviewTeam&, const OverviewPlayer& player) {
       return text_value(player.name);
     }},
    {"Age", ColumnKind::kNumber,
     [](const OverviewTeam&, const OverviewPlayer& player) {
       return number_value(player.age);
     }},
    {"Pos", ColumnKind::kText,
     [](const OverviewTeam&, const OverviewPlayer& player) {
       return text_value(position_name(player.position));
     }},
    {"St", ColumnKind::kNumber,
     [](const OverviewTeam&, const OverviewPlayer& player) {
       return number_value(player.st);
     }},
    {"Tk", ColumnKind::kNumber,
     [](const OverviewTeam&, const OverviewPlayer& player) {
       return number_value(player.tk);
     }},
    {"Ps", ColumnKind::kNumber,
     [](const OverviewTeam&, const OverviewPlayer& player) {
       return number_value(player.ps);
     }},
    {"Sh", ColumnKind::kNumber,
     [](const OverviewTeam&, const OverviewPlayer& player) {
       return number_value(player.sh);
     }},
    {"Wage", ColumnKind::kNumber,
     [](const OverviewTeam&, const OverviewPlayer& player) {
       return number_value(player.wage);
     }},
    {"Sta", ColumnKind::kText,
     [](const OverviewTeam&, const OverviewPlayer& player) {
       return text_value(status_name(player.status));
     }},
    {"Value", ColumnKind::kNumber,
     [](const OverviewTeam&, const OverviewPlayer& player) {
       return number_value(player.value);
     }},
    {"Information", ColumnKind::kText,
     [](const OverviewTeam&, const OverviewPlayer& player) {
       return text_value(player.note);
     }},
});

void append_cell(std::string& out, ColumnKind kind, const CsvValue& value) {
  if (kind == ColumnKind::kText) {
    append_csv_text(out, value.text);
    return;
  }
  char digits[24];  // an int64_t's 19 digits and its sign
  const auto written =
      std::to_chars(digits, digits + sizeof digits, value.number);
  out.append(digits, written.ptr);
}

}  // namespace

std::string csv_text(std::string_view bytes) {
  std::string cell;
  append_csv_text(cell, bytes);
  return cell;
}

std::string players_csv_start() {
  std::string out(kByteOrderMark);
  for (std::size_t i = 0; i < kCsvColumns.size(); ++i) {
    if (i > 0) out += ',';
    out += kCsvColumns[i].title;
  }
  out += kLineEnd;
  return out;
}

void append_players_csv(std::string& out, const OverviewTeam& team) {
  for (const OverviewPlayer& player : team.players) {
    for (std::size_t i = 0; i < kCsvColumns.size(); ++i) {
      if (i > 0) out += ',';
      const CsvColumn& column = kCsvColumns[i];
      append_cell(out, column.kind, column.cell(team, player));
    }
    out += kLineEnd;
  }
}

std::string compose_players_csv(const std::vector<OverviewTeam>& teams) {
  std::string out = players_csv_start();
  for (const OverviewTeam& team : teams) append_players_csv(out, team);
  return out;
}

}  // namespace league
