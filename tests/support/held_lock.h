// The run's folder lock, held by a test: a run started meanwhile waits.
#ifndef LEAGUE_TESTS_SUPPORT_HELD_LOCK_H_
#define LEAGUE_TESTS_SUPPORT_HELD_LOCK_H_

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <utility>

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

#include "support/league_dir.h"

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

// A run started on a thread of its own while the test holds the folder
// lock, as a second official starts one while the first's goes on.
class RunBehindHeldLock {
 public:
  // Takes the lock of `folder`, then starts `run` (a LeagueDir's run(),
  // check() or overview()).
  RunBehindHeldLock(const std::filesystem::path& folder,
                    std::function<ToolRun()> run)
      : lock_(folder), thread_([this, run = std::move(run)] {
          result_ = run();
          ended_ = true;
        }) {}
  ~RunBehindHeldLock() { finish(); }
  RunBehindHeldLock(const RunBehindHeldLock&) = delete;
  RunBehindHeldLock& operator=(const RunBehindHeldLock&) = delete;

  bool lock_held() const { return lock_.held(); }

  // Whether the run is still there, waiting, after `wait`.
  bool still_waiting_after(std::chrono::milliseconds wait) const {
    std::this_thread::sleep_for(wait);
    return !ended_;
  }

  // Lets the lock go, the run going on.
  void release_lock() { lock_.release(); }

  // Lets the lock go and waits for the run's end.
  const ToolRun& finish() {
    lock_.release();
    if (thread_.joinable()) thread_.join();
    return result_;
  }

 private:
  HeldLock lock_;
  std::atomic<bool> ended_ = false;
  ToolRun result_;
  std::thread thread_;  // last: it starts once the rest is there
};

}  // namespace league::testing

#endif  // LEAGUE_TESTS_SUPPORT_HELD_LOCK_H_
