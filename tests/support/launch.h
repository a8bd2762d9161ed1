// Starts a built program the way a user does, in a given working folder,
// with empty standard input and standard output captured in a file, and
// waits for it to end.
#ifndef LEAGUE_TESTS_SUPPORT_LAUNCH_H_
#define LEAGUE_TESTS_SUPPORT_LAUNCH_H_

#include <filesystem>
#include <string>

namespace league::testing {

// Returns the program's exit status, or -1 if it did not end normally.
// `arguments` go on the command line as written. `shell_prefix`, where
// the platform has a POSIX shell, is put before the command (for limits
// such as ulimit); elsewhere it must be empty.
int launch_and_wait(const std::string& program,
                    const std::filesystem::path& folder,
                    const std::string& arguments,
                    const std::string& shell_prefix,
                    const std::filesystem::path& output);

}  // namespace league::testing

#endif  // LEAGUE_TESTS_SUPPORT_LAUNCH_H_
