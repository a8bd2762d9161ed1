// Makes a folder the working folder while it lives, as a tool's league
// folder: the tools name the league's files relative to it.
#ifndef LEAGUE_TESTS_SUPPORT_IN_FOLDER_H_
#define LEAGUE_TESTS_SUPPORT_IN_FOLDER_H_

#include <filesystem>

namespace league::testing {

class InFolder {
 public:
  explicit InFolder(const std::filesystem::path& folder)
      : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~InFolder() { std::filesystem::current_path(before_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path before_;
};

}  // namespace league::testing

#endif  // LEAGUE_TESTS_SUPPORT_IN_FOLDER_H_
