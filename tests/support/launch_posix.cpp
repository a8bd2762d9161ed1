/*
 * Starts programs on POSIX systems, either through the shell and waiting for the end, or by fork
 * and exec, leaving the caller to wait with exit_status_of().
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "support/launch.h"

namespace league::testing {

namespace {

// Inside single quotes only the quote itself is special: it closes the string, adds an escaped
// quote and opens a new one, so it's becomes 'it'\''s'.
std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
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
  // The redirection comes after cd, so a relative output path would be taken from the folder.
  const std::string command = "cd " + shell_quoted(folder.string()) + " && " +
                              shell_prefix + " " + shell_quoted(program) + " " +
                              arguments + " </dev/null >" +
                              shell_quoted(output.string());
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

pid_t start_program(const std::string& program,
                    const std::filesystem::path& folder, int output, int input,
                    const char* argument) {
  const pid_t child = fork();
  if (child == 0) {
    if (input < 0) input = open("/dev/null", O_RDONLY);
    if (chdir(folder.c_str()) != 0 || input < 0) _exit(127);
    dup2(input, 0);
    dup2(output, 1);
    // A null argument ends the list early, so the program gets none.
    execl(program.c_str(), program.c_str(), argument,
          static_cast<char*>(nullptr));
    // Reached only when execl() fails; _exit() keeps the child from flushing stdio buffers copied
    // from the test.
    _exit(127);
  }
  return child;
}

int exit_status_of(pid_t program) {
  int status = 0;
  if (waitpid(program, &status, 0) != program) return -1;
  // A program ended by SIGKILL, signal 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace league::testing
