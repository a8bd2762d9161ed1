// How the tools' text ends: the line end or the pause after it, and the
// message for what the work threw, each as one tool or another prints it.
#include "cli/ending.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>

#include "messages/messages.h"

namespace league {
namespace {

// What `end` prints to standard output, and the status it gives.
struct Printed {
  std::string text;
  int status = 0;
};

Printed capture(const std::function<int()>& end) {
  std::ostringstream text;
  std::streambuf* const console = std::cout.rdbuf(text.rdbuf());
  Printed printed;
  printed.status = end();
  std::cout.rdbuf(console);
  printed.text = text.str();
  return printed;
}

// Works as a tool that prints two lines, the last one unended unless
// `lines_ended`, then gives status 3, or throws after the first line.
enum class Work { kDone, kNoMemory, kFault };
std::function<int()> work(Work how, bool lines_ended) {
  return [how, lines_ended] {
    std::cout << "first\n";
    if (how == Work::kNoMemory) throw std::bad_alloc();
    if (how == Work::kFault) throw std::runtime_error("disk gone");
    std::cout << "last" << (lines_ended ? "\n" : "");
    return 3;
  };
}

TEST(ToolEndingTest, TheLastLineIsEndedOnceAndWhatWasThrownIsTheLastLine) {
  struct Case {
    Work how;
    bool lines_ended;
    Printed printed;
  };
  const std::string no_memory = unexpected_stop("out of memory");
  const std::string fault = unexpected_stop("disk gone");
  const Case cases[] = {
      {Work::kDone, false, {"first\nlast\n", 3}},
      {Work::kDone, true, {"first\nlast\n", 3}},
      {Work::kNoMemory, false, {"first\n" + no_memory + "\n", 1}},
      {Work::kNoMemory, true, {"first\n" + no_memory + "\n", 1}},
      {Work::kFault, false, {"first\n" + fault + "\n", 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.how) * 2 + (c.lines_ended ? 1 : 0));
    const Printed printed = capture([&c] {
      return end_tool(work(c.how, c.lines_ended),
                      {.pauses = false, .lines_ended = c.lines_ended});
    });
    EXPECT_EQ(printed.text, c.printed.text);
    EXPECT_EQ(printed.status, c.printed.status);
  }
}

// The pause ends the process: what it printed, sent to standard error,
// is what the death test sees (through GoogleTest's simple regular
// expressions on Windows: no brackets).
void end_with_pause(Work how, bool lines_ended) {
  std::cout.rdbuf(std::cerr.rdbuf());
  std::istringstream no_key;
  std::cin.rdbuf(no_key.rdbuf());
  end_tool(work(how, lines_ended),
           {.pauses = true, .lines_ended = lines_ended});
}

TEST(ToolEndingTest, ThePauseComesUnderTheTextAndEndsWithTheStatus) {
  // The run and the checker: "Press Enter." on the line after the last.
  EXPECT_EXIT(end_with_pause(Work::kDone, false), testing::ExitedWithCode(3),
              "^first\nlast\nPress Enter\\.$");
  // The overview, whose every line is ended: after a blank line.
  EXPECT_EXIT(end_with_pause(Work::kDone, true), testing::ExitedWithCode(3),
              "^first\nlast\n\nPress Enter\\.$");
  EXPECT_EXIT(end_with_pause(Work::kNoMemory, false),
              testing::ExitedWithCode(1),
              "^first\nERROR!! The run stopped unexpectedly \\(out of "
              "memory\\): every report is as it was or complete; run it "
              "again\nPress Enter\\.$");
}

TEST(ToolEndingTest, WithoutAbortLeavesWhatReturnsAsItIs) {
  const Printed done =
      capture([] { return without_abort(work(Work::kDone, false), false); });
  EXPECT_EQ(done.text, "first\nlast");
  EXPECT_EQ(done.status, 3);
  const Printed thrown =
      capture([] { return without_abort(work(Work::kFault, false), false); });
  EXPECT_EQ(thrown.text, "first\n" + unexpected_stop("disk gone") + "\n");
  EXPECT_EQ(thrown.status, 1);
}

}  // namespace
}  // namespace league
