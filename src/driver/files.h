// The file system as the run uses it: files in the working directory,
// opened by name.
#ifndef LEAGUE_DRIVER_FILES_H_
#define LEAGUE_DRIVER_FILES_H_

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

namespace league {

// The file that a name from a league file stands for. On Windows the name's
// bytes are read in the system's code page, as every Windows program reads
// a narrow file name, so that all operations on a file agree on its name.
std::filesystem::path file_path(const std::string& name);

// Opens `name` for reading, in binary mode: the text rules are applied by
// the readers. Where a folder opens (Linux), reading it sets the stream's
// badbit, and the caller treats it as a file that does not open.
bool open_for_reading(const std::string& name, std::ifstream& in);

// Tells whether a file name belongs to the league (a roster or a report).
using NameInUse = std::function<bool(const std::string&)>;

// Replaces the file `target` with `bytes`, whole or not at all: the bytes
// go to a new file of a name of our own in the same folder, created only if
// no file has that name and never one for which `in_use` holds, and that
// file then takes the target's place. Returns false, with the target as it
// was and no temporary file left, when any step fails.
bool replace_file(const std::string& target, std::string_view bytes,
                  const NameInUse& in_use);

}  // namespace league

#endif  // LEAGUE_DRIVER_FILES_H_
