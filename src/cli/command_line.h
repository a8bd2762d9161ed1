// The command line that the three tools share: at most one FOLDER, the
// league to work on (a folder dropped onto the program in Explorer), each
// tool's own options, and -h, --help, /? and --version. Any other option
// (-x, --x, and /x on Windows) is a bad command line: the tool prints its
// usage and ends with status 2, touching no file.
#ifndef LEAGUE_CLI_COMMAND_LINE_H_
#define LEAGUE_CLI_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace league {

// The exit status of a command line that the tool does not take.
inline constexpr int kBadCommandLine = 2;

// An option of a tool's own, such as "--csv FILE".
struct ToolOption {
  std::string_view name;  // "--csv"
  bool takes_value = false;
};

// What a tool says about itself.
struct ToolText {
  std::string_view name;     // "league-check"
  std::string_view usage;    // the usage and help text, ending in a line end
  std::string_view version;  // "1.1.0"
};

struct CommandLine {
  enum class Asks { kRun, kHelp, kVersion, kBad };
  Asks asks = Asks::kRun;
  std::string folder;  // empty: the working folder
  // The tool's own options that were given, with their values, in order.
  std::vector<std::pair<std::string, std::string>> options;
  std::string complaint;  // for kBad: what is wrong

  // The value of the last `option` given, or null.
  const std::string* value(std::string_view option) const;
};

// Reads the arguments after the program's name. `--` ends the options:
// what follows is the folder even when it begins with "-".
CommandLine parse_command_line(const std::vector<std::string>& arguments,
                               const std::vector<ToolOption>& options = {});

// The arguments of main() after the program's name.
std::vector<std::string> arguments_of(int argc, char** argv);

// For a command line that asks for no run: prints the help or the version
// (status 0), or what is wrong and the usage on standard error (status 2;
// in a console window of its own the tool then waits for Enter, so that
// the window stays open to be read). Returns the exit status.
int answer_without_running(const CommandLine& command, const ToolText& tool);

// Makes the command line's folder, if it names one, the working folder.
// Where it cannot, prints "TOOL: cannot open the folder FOLDER" and
// returns false, after waiting for Enter in a console window of its own;
// the tool then ends with kBadCommandLine.
// A folder that cannot be entered for want of memory throws std::bad_alloc.
bool enter_folder(const CommandLine& command, const ToolText& tool);

}  // namespace league

#endif  // LEAGUE_CLI_COMMAND_LINE_H_
