// What only the Windows build has: the version resource that Explorer
// shows, and the manifest that lets the tool work in deep folders.
#include <gtest/gtest.h>

#include <string>

#include "support/fixtures.h"
#include "support/league_dir.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace league::testing {
namespace {

#ifdef _WIN32
// A text of the executable's version resource, such as ProductVersion.
std::wstring version_text(const std::string& executable, const wchar_t* field) {
  const std::filesystem::path path = executable;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return L"";
  std::string info(size, '\0');
  if (!GetFileVersionInfoW(path.c_str(), 0, size, info.data())) return L"";
  void* value = nullptr;
  UINT length = 0;
  const std::wstring key =
      std::wstring(L"\\StringFileInfo\\040904B0\\") + field;
  if (!VerQueryValueW(info.data(), key.c_str(), &value, &length)) return L"";
  return static_cast<const wchar_t*>(value);
}

TEST(WindowsBuildTest, EachExecutableCarriesTheVersion) {
  for (const std::string& executable :
       {tool_executable(), checker_executable()}) {
    const std::string version = LEAGUE_VERSION;
    EXPECT_EQ(version_text(executable, L"ProductVersion"),
              std::wstring(version.begin(), version.end()))
        << executable;
    EXPECT_EQ(version_text(executable, L"ProductName"), L"League Valuation");
  }
  EXPECT_EQ(version_text(checker_executable(), L"FileDescription"),
            L"League Check: every problem in a league's files");
}

// A roster deep in folders, whose report's path passes 260 characters.
TEST(WindowsBuildTest, WritesAReportWhosePathPassesMaxPath) {
  const LeagueDir league;
  const std::string folders = std::string(100, 'a') + "/" +
                              std::string(100, 'b') + "/" +
                              std::string(70, 'c');
  std::filesystem::create_directories(league.path() / folders);
  std::filesystem::create_directories(league.path() / ("INFO_" + folders));
  const std::string roster = folders + "/lions";
  ASSERT_GT((league.path() / ("INFO_" + roster)).native().size(), 260u);
  league.write("teams.dir", roster);
  league.write("value_settings.dat", settings_file());
  league.write(roster, roster_file({{"Ana"}}));
  const ToolRun run = league.run();
  EXPECT_EQ(run.console, console_after("Complete"));
  EXPECT_NE(league.read("INFO_" + roster).find("Ana "), std::string::npos);
}
#endif

}  // namespace
}  // namespace league::testing
