// What the checker suggests where a name is wrong: whether Windows takes
// a name, and which file of the folder an official probably meant. Pure
// functions of names.
#ifndef LEAGUE_CHECK_SUGGESTIONS_H_
#define LEAGUE_CHECK_SUGGESTIONS_H_

#include <string>
#include <string_view>
#include <vector>

namespace league {

// Names that Windows keeps for its devices (CON, COM1 to COM9, ...), with
// or without an extension.
bool is_reserved_on_windows(std::string_view name);

// Whether Windows can make a file of this name: no character it refuses,
// no trailing dot or blank, and no part of its path a device's name.
bool opens_on_windows(std::string_view name);

// Whether two names are at most two edits apart (a letter added, dropped
// or changed).
bool within_two_edits(std::string_view a, std::string_view b);

// A name with each run of bytes above 127 (an accented letter in any
// encoding) as one mark: names that differ only there are one name saved
// in two encodings.
std::string ascii_skeleton(std::string_view name);

bool has_high_bytes(std::string_view name);

// The folder part of a league's file name, in which the file is looked
// for: "INFO_sub/" of "INFO_sub/x", "" of "x".
std::string folder_part(const std::string& name);

// How a file of the folder comes close to a name that is not there.
enum class Closeness { kNone, kCapitals, kExtension, kSpelling };
struct CloseFile {
  Closeness closeness = Closeness::kNone;
  std::string name;  // with the folder part of the name looked for
};

// Of `names_in_folder`, the names of the files in the folder of `name`,
// one whose name is close to `name`, which is not there: the same in
// other capitals, the same with an extension, or (for a name of three
// characters or more) one or two letters apart.
CloseFile close_file(const std::string& name,
                     const std::vector<std::string>& names_in_folder);

// What to do about a roster that is not there, when a file comes close;
// empty when none does.
std::string roster_hint(const std::string& roster,
                        const std::vector<std::string>& names_in_folder);

// Where the team list was looked for (`folder_shown`, if known), and a
// file that comes close.
std::string team_list_hint(const std::string& folder_shown,
                           const std::vector<std::string>& names_in_folder);

}  // namespace league

#endif  // LEAGUE_CHECK_SUGGESTIONS_H_
