/*
 * Judges names by their characters alone and turns a near miss into advice. `close_file` does the
 * search, trying the surest likeness first, and the two hint functions word its result as the tail
 * of a message, hence their leading "; ". The files are not touched: the caller lists the folder
 * and passes the names in.
 */
#include "check/suggestions.h"

#include <algorithm>
#include <cstddef>

#include "files/files.h"
#include "messages/messages.h"

namespace league {

bool is_reserved_on_windows(std::string_view name) {
  // The stem ends at the first dot, not the last, so "nul.tar.gz" counts as NUL.
  const std::string_view stem = name.substr(0, name.find('.'));
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL"}) {
    if (same_ignoring_case(stem, device)) return true;
  }
  // Exactly one digit from 1 to 9 counts: COM1 is reserved, COM0 and COM10 are not.
  if (stem.size() == 4 && stem[3] >= '1' && stem[3] <= '9') {
    return same_ignoring_case(stem.substr(0, 3), "COM") ||
           same_ignoring_case(stem.substr(0, 3), "LPT");
  }
  return false;
}

bool opens_on_windows(std::string_view name) {
  // An empty name passes; the test must come before `back()`, which is undefined on an empty view.
  if (name.empty()) return true;
  if (name.find_first_of(":*?\"<>|") != std::string_view::npos) return false;
  // `char` may be signed: without the cast the bytes of an accented letter would be negative and
  // count as control characters.
  if (std::any_of(name.begin(), name.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 32; })) {
    return false;
  }
  if (name.back() == '.' || name.back() == ' ') return false;
  std::size_t start = 0;
  // Checks each part between slashes of either kind, so "notes/aux.txt" is refused. For the last
  // part `end` becomes the size, and the next `start` lies past it, which ends the loop.
  for (std::size_t end; start <= name.size(); start = end + 1) {
    end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (is_reserved_on_windows(name.substr(start, end - start))) return false;
  }
  return true;
}

std::string ascii_skeleton(std::string_view name) {
  std::string skeleton;
  bool in_run = false;
  for (char c : name) {
    const bool high = static_cast<unsigned char>(c) > 127;
    if (!high) skeleton += c;
    // An é is two bytes in UTF-8 and one in Latin-1; marking only the start of a run makes both
    // the same.
    if (high && !in_run) skeleton += '\x80';
    in_run = high;
  }
  return skeleton;
}

bool has_high_bytes(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) > 127;
  });
}

// The usual table of edit distances, kept as two rows: `previous[j]` is the cost of turning the
// first i - 1 characters of `a` into the first j of `b`.
bool within_two_edits(std::string_view a, std::string_view b) {
  constexpr std::size_t kMostEdits = 2;
  const std::size_t longer = std::max(a.size(), b.size());
  // Each edit changes the length by at most one, so a larger difference needs no table.
  if (longer - std::min(a.size(), b.size()) > kMostEdits) return false;
  std::vector<std::size_t> previous(b.size() + 1);
  std::vector<std::size_t> current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change =
          previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({change, previous[j] + 1, current[j - 1] + 1});
    }
    std::swap(previous, current);
  }
  return previous[b.size()] <= kMostEdits;
}

std::string folder_part(const std::string& name) {
  // Without a slash npos + 1 wraps to 0, which gives the empty folder.
  return name.substr(0, name.find_last_of("/\\") + 1);
}

CloseFile close_file(const std::string& name,
                     const std::vector<std::string>& names_in_folder) {
  const std::string folder = folder_part(name);
  const std::string_view wanted = std::string_view(name).substr(folder.size());
  const auto find = [&](Closeness closeness, auto is_close) {
    const auto found =
        std::find_if(names_in_folder.begin(), names_in_folder.end(), is_close);
    if (found == names_in_folder.end()) return CloseFile{};
    return CloseFile{closeness, folder + *found};
  };
  CloseFile found =
      find(Closeness::kCapitals, [wanted](const std::string& other) {
        return other != wanted && same_ignoring_case(other, wanted);
      });
  if (found.closeness != Closeness::kNone) return found;
  found = find(Closeness::kExtension, [wanted](const std::string& other) {
    // Takes "teams.dir" for "teams", but neither "teams." nor "teams.dir.txt": something must
    // follow the dot, without a second dot.
    return other.size() > wanted.size() + 1 &&
           other.compare(0, wanted.size(), wanted) == 0 &&
           other[wanted.size()] == '.' &&
           other.find('.', wanted.size() + 1) == std::string::npos;
  });
  // In a name of one or two characters two edits could replace everything, so any short name would
  // seem close.
  if (found.closeness != Closeness::kNone || wanted.size() < 3) return found;
  return find(Closeness::kSpelling, [wanted](const std::string& other) {
    return other != wanted && !is_temporary_name(other) &&
           within_two_edits(other, wanted);
  });
}

std::string roster_hint(const std::string& roster,
                        const std::vector<std::string>& names_in_folder) {
  const CloseFile close = close_file(roster, names_in_folder);
  switch (close.closeness) {
    case Closeness::kNone:
      return {};
    case Closeness::kCapitals:
      return "; the folder has " + close.name +
             ", in other capitals: name it in " + kTeamListFile +
             " exactly as the file is named";
    case Closeness::kExtension:
      return "; the folder has " + close.name +
             " (Windows may hide its extension): name it so in " +
             kTeamListFile + ", or rename the file";
    case Closeness::kSpelling:
      return "; the folder has " + close.name + ": is that the roster?";
  }
  return {};
}

std::string team_list_hint(const std::string& folder_shown,
                           const std::vector<std::string>& names_in_folder) {
  std::string hint;
  if (!folder_shown.empty()) hint += " in the folder " + folder_shown;
  const CloseFile close = close_file(kTeamListFile, names_in_folder);
  if (close.closeness != Closeness::kNone) {
    hint += "; the folder has " + close.name + ": rename it " + kTeamListFile +
            " (Windows may hide an extension such as .txt)";
  }
  return hint;
}

}  // namespace league
