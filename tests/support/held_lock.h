// The run's folder lock, held by a test: a run started meanwhile waits.
#ifndef LEAGUE_TESTS_SUPPORT_HELD_LOCK_H_
#define LEAGUE_TESTS_SUPPORT_HELD_LOCK_H_

#include <filesystem>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace league::testing {

// The folder lock as the tools take it.
class HeldLock {
 public:
  explicit HeldLock(const std::filesystem::path& folder) {
#ifdef _WIN32
    lock_ = CreateFileW((folder / "~league.lock").c_str(),
                        GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                        FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    held_ = lock_ != INVALID_HANDLE_VALUE;
#else
    lock_ = open((folder / "~league.lock").c_str(),
                 O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    held_ = lock_ >= 0 && flock(lock_, LOCK_EX) == 0;
#endif
  }
  ~HeldLock() { release(); }
  bool held() const { return held_; }
  void release() {
    if (!held_) return;
    held_ = false;
#ifdef _WIN32
    CloseHandle(lock_);
#else
    close(lock_);
#endif
  }

 private:
#ifdef _WIN32
  HANDLE lock_;
#else
  int lock_;
#endif
  bool held_ = false;
};

}  // namespace league::testing

#endif  // LEAGUE_TESTS_SUPPORT_HELD_LOCK_H_
