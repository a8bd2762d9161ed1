// Starts a built program the way a user does, in a given working folder,
// with empty standard input and standard output captured in a file, and
// waits for it to end.
#ifndef LEAGUE_TESTS_SUPPORT_LAUNCH_H_
#define LEAGUE_TESTS_SUPPORT_LAUNCH_H_

#include <filesystem>
#include <string>

#ifndef _WIN32
#include <sys/types.h>
#endif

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

#ifndef _WIN32
// Starts `program` in `folder` with `argument` on its command line (none
// where null), its standard output going to the descriptor `output` and
// its standard input coming from `input` (empty where -1), and returns at
// once with its process id, for a test that stops or kills it.
pid_t start_program(const std::string& program,
                    const std::filesystem::path& folder, int output,
                    int input = -1, const char* argument = nullptr);

// Waits for a program started so to end: its exit status, or 128 and the
// number of the signal that ended it, as a shell tells it; -1 where it
// cannot be waited for.
int exit_status_of(pid_t program);
#endif

}  // namespace league::testing

#endif  // LEAGUE_TESTS_SUPPORT_LAUNCH_H_
