// The name of a file or folder as this system takes it, which every call
// of LeagueFiles is given. The code above src/files/ builds such names and
// takes them apart, and asks the disk about them only through LeagueFiles.
#ifndef LEAGUE_FILES_PATH_H_
#define LEAGUE_FILES_PATH_H_

#include <filesystem>

namespace league {

using Path = std::filesystem::path;

}  // namespace league

#endif  // LEAGUE_FILES_PATH_H_
