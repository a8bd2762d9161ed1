#include "cli/command_line.h"

#include <algorithm>
#include <iostream>
#include <new>
#include <system_error>

#include "files/files.h"
#include "files/league_files.h"

namespace league {

namespace {

bool asks_for_help(std::string_view argument) {
  return argument == "-h" || argument == "--help" || argument == "/?";
}

// Whether an argument is written as an option: "-x" and "--x"; on Windows
// also "/x", where no path begins so.
bool is_option(std::string_view argument) {
  if (argument.starts_with('/') && slash_begins_options()) return true;
  return argument.starts_with('-');
}

CommandLine bad(std::string complaint) {
  CommandLine command;
  command.asks = CommandLine::Asks::kBad;
  command.complaint = std::move(complaint);
  return command;
}

// In a console window of its own (a program started from Explorer), a
// message is read only if the window waits.
int end_badly() {
  if (has_console_of_its_own()) pause_and_exit(kBadCommandLine);
  return kBadCommandLine;
}

}  // namespace

// Searches from the back, so an option given twice counts with its last value. The pointer leads
// into `options` and holds only while that is unchanged; null means not given.
const std::string* CommandLine::value(std::string_view option) const {
  const auto found = std::find_if(
      options.rbegin(), options.rend(),
      [option](const auto& given) { return given.first == option; });
  return found == options.rend() ? nullptr : &found->second;
}

CommandLine parse_command_line(const std::vector<std::string>& arguments,
                               const std::vector<ToolOption>& options) {
  CommandLine command;
  bool folder_given = false;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // "/?" on every system: no folder is named so.
    if (!options_ended && asks_for_help(argument)) {
      command.asks = CommandLine::Asks::kHelp;
      return command;
    }
    if (!options_ended && is_option(argument)) {
      if (argument == "--") {
        options_ended = true;
        continue;
      }
      if (argument == "--version") {
        command.asks = CommandLine::Asks::kVersion;
        return command;
      }
      // "--csv FILE" or "--csv=FILE".
      const std::string_view name =
          std::string_view(argument).substr(0, argument.find('='));
      const auto option =
          std::find_if(options.begin(), options.end(),
                       [name](const ToolOption& o) { return o.name == name; });
      if (option == options.end()) return bad("unknown option " + argument);
      if (!option->takes_value) {
        if (name.size() != argument.size()) {
          return bad("unexpected " + argument);
        }
        command.options.emplace_back(argument, std::string());
      } else if (name.size() + 1 < argument.size()) {
        command.options.emplace_back(name, argument.substr(name.size() + 1));
      } else if (name.size() == argument.size() && i + 1 < arguments.size()) {
        command.options.emplace_back(argument, arguments[++i]);
      } else {
        return bad(argument + " wants a value after it");
      }
      continue;
    }
    if (folder_given) return bad("unexpected " + argument);
    // An empty name would mean the working folder, which a script that
    // lost its variable did not mean.
    if (argument.empty()) return bad("the folder's name is empty");
    command.folder = argument;
    folder_given = true;
  }
  return command;
}

std::vector<std::string> arguments_of(int argc, char** argv) {
  // The first entry is the program's own name; with `argc` 0 or 1 there is nothing after it.
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc)
                  : std::vector<std::string>();
}

// The result is the exit code. `kRun` gives 0 as well, so the caller must look at `asks` to know
// whether to go on.
int answer_without_running(const CommandLine& command, const ToolText& tool) {
  switch (command.asks) {
    case CommandLine::Asks::kHelp:
      std::cout << tool.usage;
      return 0;
    case CommandLine::Asks::kVersion:
      std::cout << tool.name << " " << tool.version << "\n";
      return 0;
    case CommandLine::Asks::kBad:
      std::cerr << tool.name << ": " << command.complaint << "\n\n"
                << tool.usage;
      return end_badly();
    case CommandLine::Asks::kRun:
      break;
  }
  return 0;
}

bool enter_folder(const CommandLine& command, const ToolText& tool) {
  if (command.folder.empty()) return true;
  // The command line is the process's own: its folder is on the disk.
  if (disk_files().enter_folder(file_path(command.folder))) return true;
  std::cerr << tool.name << ": cannot open the folder " << command.folder
            << "\n";
  end_badly();
  return false;
}

}  // namespace league
