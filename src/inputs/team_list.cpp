#include "inputs/team_list.h"

#include "textfile/text_file.h"

namespace league {

namespace {

// At least the number of names in `in`: its tokens.
std::size_t most_names(std::string_view in) {
  TokenCursor cursor(in);
  std::size_t tokens = 0;
  for (std::string_view token; cursor.next(token);) ++tokens;
  return tokens;
}

}  // namespace

void TeamList::add(std::string_view roster_file) {
  names_ += roster_file;
  ends_.push_back(names_.size());
}

void TeamList::reserve(std::size_t teams, std::size_t name_bytes) {
  ends_.reserve(teams);
  names_.reserve(name_bytes);
}

TeamList read_team_list(std::string_view in, std::vector<std::size_t>* lines,
                        ReadNotices* notices) {
  TeamList teams;
  // Reserved whole, so that a long list is never copied while it grows.
  teams.reserve(most_names(in), in.size());
  TextReader reader(in, notices);
  std::string name;
  std::size_t name_line = 0;
  for (;;) {
    const std::size_t line = reader.next_line_number();
    const int c = reader.get();
    const bool name_ends =
        c == TextReader::kEnd || is_white_space(static_cast<char>(c));
    if (!name_ends) {
      if (name.empty()) name_line = line;
      name.push_back(static_cast<char>(c));
      continue;
    }
    if (!name.empty()) {
      if (lines != nullptr) lines->push_back(name_line);
      teams.add(name);
      name.clear();
    }
    if (c == TextReader::kEnd) return teams;
  }
}

}  // namespace league
