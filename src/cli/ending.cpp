#include "cli/ending.h"

#include <exception>
#include <iostream>
#include <new>
#include <string>

#include "files/files.h"
#include "messages/messages.h"

namespace league {

namespace {

constexpr int kStoppedUnexpectedly = 1;

// Runs `work`; where it throws instead of giving its status, `stopped` is
// given the message the tool ends with, and the status is 1.
int run_catching(const std::function<int()>& work, std::string& stopped) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    stopped = unexpected_stop("out of memory");
  } catch (const std::exception& failure) {
    stopped = unexpected_stop(failure.what());
  }
  return kStoppedUnexpectedly;
}

// Ends the tool's text as `ending` says: `stopped`, where the work threw,
// as its last line.
int finish(int status, const std::string& stopped, ToolEnding ending) {
  if (!stopped.empty()) {
    std::cout << stopped;
    if (ending.lines_ended) std::cout << "\n";
  }
  if (ending.pauses) pause_and_exit(status);
  if (!ending.lines_ended) std::cout << "\n";
  return status;
}

}  // namespace

int end_tool(const std::function<int()>& work, ToolEnding ending) {
  std::string stopped;
  const int status = run_catching(work, stopped);
  return finish(status, stopped, ending);
}

int without_abort(const std::function<int()>& tool_main, bool pauses) {
  std::string stopped;
  const int status = run_catching(tool_main, stopped);
  if (stopped.empty()) return status;
  return finish(status, stopped, {.pauses = pauses});
}

void say_that_it_waits() { std::cout << kWaitingForOtherRun << std::endl; }

}  // namespace league
