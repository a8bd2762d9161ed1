// The file system as the run uses it: files in the working directory,
// opened by name.
#ifndef LEAGUE_DRIVER_FILES_H_
#define LEAGUE_DRIVER_FILES_H_

#include <fstream>
#include <string>

namespace league {

// Opens `name` for reading, in binary mode: the text rules are applied by
// the readers. A directory counts as a file that does not open.
bool open_for_reading(const std::string& name, std::ifstream& in);

}  // namespace league

#endif  // LEAGUE_DRIVER_FILES_H_
