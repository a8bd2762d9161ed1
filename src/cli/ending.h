// How the three tools end: what they print last, the pause that keeps a
// window opened for them to be read, and the message for what nothing
// else caught (no memory, a fault of the system) instead of an abort.
#ifndef LEAGUE_CLI_ENDING_H_
#define LEAGUE_CLI_ENDING_H_

#include <functional>

namespace league {

// How a tool's text ends once its work is done.
struct ToolEnding {
  // Shows "Press Enter." under the text, waits for it, then ends the
  // process: a window opened by a double click, or by a folder dropped
  // onto the tool, stays open until then.
  bool pauses = false;
  // The tool ends every line it prints, the last one too; else its last
  // line is ended here, where it does not pause.
  bool lines_ended = false;
};

// Runs a tool's `work`, which prints its text and returns the exit status,
// and ends the text as `ending` says. What the work throws is told as the
// text's last line instead, in unexpected_stop's words, with status 1.
int end_tool(const std::function<int()>& work, ToolEnding ending);

// Runs a tool's `main`, and ends with its message for what nothing else
// caught instead of aborting: the message, then the pause and status 1
// where `pauses` (the run), else a line end and status 1. What `main`
// returns is its status, its text ended as it printed it.
int without_abort(const std::function<int()>& tool_main, bool pauses);

// What a tool says, on a line of its own, when another run holds the
// league folder and it waits for it.
void say_that_it_waits();

}  // namespace league

#endif  // LEAGUE_CLI_ENDING_H_
