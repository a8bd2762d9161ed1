/*
 * Builds one shell command that changes to the folder and runs the program there with its input
 * and output redirected, then turns the shell's status into an exit code.
 */
#include <sys/wait.h>

#include <cstdlib>

#include "support/launch.h"

namespace league::testing {

namespace {

std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // A single quote cannot be escaped inside single quotes, so close, add an escaped one and
      // reopen: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace

int launch_and_wait(const std::string& program,
                    const std::filesystem::path& folder,
                    const std::string& arguments,
                    const std::string& shell_prefix,
                    const std::filesystem::path& output) {
  // The prefix and arguments stay unquoted so that the shell interprets them. A relative output
  // path would count from `folder`, after the cd.
  const std::string command = "cd " + shell_quoted(folder.string()) + " && " +
                              shell_prefix + " " + shell_quoted(program) + " " +
                              arguments + " </dev/null >" +
                              shell_quoted(output.string());
  const int status = std::system(command.c_str());
  // system() gives a wait status, not an exit code: on Linux an exit with 1 arrives as 256.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace league::testing
