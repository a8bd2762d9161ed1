/*
 * Cuts the text into names one character at a time: white space or the end closes the name
 * gathered so far, and a gap with nothing gathered adds no entry.
 */
#include "driver/team_list.h"

#include <utility>

#include "textfile/text_file.h"

namespace league {

std::vector<TeamEntry> read_team_list(std::string_view in,
                                      std::vector<std::size_t>* lines,
                                      ReadNotices* notices) {
  std::vector<TeamEntry> teams;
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
      // Built before the move below, which may leave name empty.
      std::string info_file = std::string(kInfoPrefix) + name;
      teams.push_back({std::move(name), std::move(info_file)});
      name.clear();
    }
    // Tested after the name is stored, so a last name with no line break is kept.
    if (c == TextReader::kEnd) return teams;
  }
}

}  // namespace league
