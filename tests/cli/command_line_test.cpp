/*
 * Feeds argument lists to the parser and checks what each one asks for, with the folder, option
 * values or complaint that come with it. Every case goes through one helper holding a fixed option
 * table, so changing that table can shift any expectation here. A leading slash is platform-bound:
 * /x is refused on Windows, while /league is a folder elsewhere.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace league {
namespace {

using Asks = CommandLine::Asks;

// The overview's --csv, which takes a value, and the run's --undo, which
// takes none.
CommandLine parse(const std::vector<std::string>& arguments) {
  // With true, "--csv players.csv league" leaves league as the folder; with false, the word right
  // after --undo is already the folder.
  return parse_command_line(arguments, {{"--csv", true}, {"--undo", false}});
}

TEST(CommandLineTest, AFolderAndTheToolsOwnOptions) {
  EXPECT_EQ(parse({}).asks, Asks::kRun);
  EXPECT_EQ(parse({}).folder, "");
  const CommandLine folder = parse({"../league"});
  EXPECT_EQ(folder.asks, Asks::kRun);
  EXPECT_EQ(folder.folder, "../league");
  const CommandLine csv = parse({"--csv", "players.csv", "league"});
  EXPECT_EQ(csv.asks, Asks::kRun);
  EXPECT_EQ(csv.folder, "league");
  // Asserted, not expected, because the next line dereferences the pointer.
  ASSERT_NE(csv.value("--csv"), nullptr);
  EXPECT_EQ(*csv.value("--csv"), "players.csv");
  EXPECT_EQ(*parse({"--csv=a.csv"}).value("--csv"), "a.csv");
  EXPECT_EQ(parse({"league"}).value("--csv"), nullptr);
  const CommandLine undo = parse({"--undo", "league"});
  EXPECT_EQ(undo.asks, Asks::kRun);
  EXPECT_EQ(undo.folder, "league");
  // An option without a value still gives a non-null pointer when present; null means it was not
  // given.
  EXPECT_NE(undo.value("--undo"), nullptr);
  // After "--", a folder whose name begins like an option, or is one.
  for (const char* folder : {"-league", "-h", "--help", "/?", "--version"}) {
    const CommandLine command = parse({"--", folder});
    EXPECT_EQ(command.asks, Asks::kRun) << folder;
    EXPECT_EQ(command.folder, folder);
  }
}

TEST(CommandLineTest, HelpAndVersionAsTheRunHasThem) {
  for (const char* help : {"-h", "--help", "/?"}) {
    EXPECT_EQ(parse({help}).asks, Asks::kHelp) << help;
    // Help wins even after a folder has been read.
    EXPECT_EQ(parse({"league", help}).asks, Asks::kHelp) << help;
  }
  EXPECT_EQ(parse({"--version"}).asks, Asks::kVersion);
}

TEST(CommandLineTest, AnyOtherOptionIsABadCommandLine) {
  // --undo takes no value: given one, it is no --undo.
  const std::vector<std::vector<std::string>> bad = {
      {"-v"},       {"--foo"},   {"-"},          {"--help=1"},
      {"--csv"},    {"--csv="},  {"one", "two"}, {"league", "-x"},
      {"--undo=x"}, {"--undo="}, {""},           {"--", ""},
#ifdef _WIN32
      {"/help"},    {"/x"},
#endif
  };
  for (const std::vector<std::string>& arguments : bad) {
    const CommandLine command = parse(arguments);
    // back() needs at least one argument, so no row above may be empty.
    EXPECT_EQ(command.asks, Asks::kBad) << arguments.back();
    EXPECT_FALSE(command.complaint.empty());
  }
  EXPECT_EQ(parse({"-v"}).complaint, "unknown option -v");
  // The first folder is accepted, so the complaint names the second.
  EXPECT_EQ(parse({"a", "b"}).complaint, "unexpected b");
  EXPECT_EQ(parse({"--csv"}).complaint, "--csv wants a value after it");
  EXPECT_EQ(parse({"--undo=x"}).complaint, "unexpected --undo=x");
#ifndef _WIN32
  // A path, where no option begins so.
  EXPECT_EQ(parse({"/league"}).folder, "/league");
#endif
}

}  // namespace
}  // namespace league
