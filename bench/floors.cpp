// The file work of a run and nothing else, as floors for the benchmark:
// for every team of the league in the working folder, read its roster and
// its previous report whole, then write its new report's bytes (taken
// beforehand from REPORTS, the folder of one run of the tool) with one
// write, in one of four ways:
//   plain     open the report with truncation and write it;
//   safe      write a temporary file, close it, rename it over the report;
//   durable   safe, with fdatasync before each rename and one fsync of the
//             folder at the end;
//   parallel  the run's own file work with the run's parallelism: four
//             readers up to 64 teams ahead, reports staged in batches of
//             256, each batch's old reports hard-linked into the kept
//             folder and its temporary files flushed from 64 threads kept
//             for the run, the kept folder synced before the batch's
//             renames in team-list order and the league folder after them;
//             the kept folder's own files (its list appended and flushed a
//             batch at a time, the copy of the settings flushed once, the
//             summaries written unflushed) with the bytes that the run left
//             in REPORTS, so that the files left are the run's, byte for
//             byte.
//
// usage: floors plain|safe|durable|parallel|setup REPORTS   (Linux)
// (setup reads REPORTS and does nothing else)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string read_whole(const std::string& name) {
  std::string bytes;
  const int descriptor = open(name.c_str(), O_RDONLY);
  if (descriptor < 0) return bytes;
  char chunk[8192];
  for (ssize_t got; (got = read(descriptor, chunk, sizeof chunk)) > 0;) {
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  close(descriptor);
  return bytes;
}

bool write_file(const std::string& name, const std::string& bytes, int flags) {
  const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | flags, 0666);
  if (descriptor < 0) return false;
  const bool written = write(descriptor, bytes.data(), bytes.size()) ==
                       static_cast<ssize_t>(bytes.size());
  return close(descriptor) == 0 && written;
}

bool sync_folder(const std::string& name) {
  const int folder = open(name.c_str(), O_RDONLY | O_DIRECTORY);
  if (folder < 0) return false;
  const bool synced = fsync(folder) == 0;
  return close(folder) == 0 && synced;
}

// The single-threaded floors.
int serial_floor(const std::string& mode,
                 const std::vector<std::string>& rosters,
                 const std::vector<std::string>& new_reports) {
  read_whole("value_settings.dat");
  for (std::size_t i = 0; i < rosters.size(); ++i) {
    const std::string report = "INFO_" + rosters[i];
    read_whole(rosters[i]);
    read_whole(report);
    if (mode == "plain") {
      if (!write_file(report, new_reports[i], O_TRUNC)) return 1;
      continue;
    }
    const std::string temporary = "~floor.tmp";
    const int descriptor =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (descriptor < 0) return 1;
    const std::string& bytes = new_reports[i];
    if (write(descriptor, bytes.data(), bytes.size()) !=
        static_cast<ssize_t>(bytes.size())) {
      return 1;
    }
    if (mode == "durable" && fdatasync(descriptor) != 0) return 1;
    if (close(descriptor) != 0) return 1;
    if (rename(temporary.c_str(), report.c_str()) != 0) return 1;
  }
  if (mode == "durable" && !sync_folder(".")) return 1;
  return 0;
}

// ------------------------------------------------------------ the parallel

constexpr std::size_t kReaders = 4;
constexpr std::size_t kWindow = 64;
constexpr std::size_t kBatch = 256;
constexpr std::size_t kFlushThreads = 64;

// A file read whole as the run reads it: one status for its size, one read.
void read_as_the_run(const std::string& name, std::string& buffer) {
  const int descriptor = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return;
  struct stat status {};
  if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
    const auto size = static_cast<std::size_t>(status.st_size);
    if (buffer.size() < size + 1) buffer.resize(size + 1);
    std::size_t filled = 0;
    while (filled < size) {
      const ssize_t got =
          read(descriptor, buffer.data() + filled, buffer.size() - filled);
      if (got <= 0) break;
      filled += static_cast<std::size_t>(got);
    }
  }
  close(descriptor);
}

// Four readers, each team's two files read at most kWindow teams ahead of
// the team the writer takes.
class Readers {
 public:
  explicit Readers(const std::vector<std::string>& rosters)
      : rosters_(rosters), done_(rosters.size(), false) {
    for (std::size_t i = 0; i < kReaders; ++i) {
      threads_.emplace_back([this] { work(); });
    }
  }
  ~Readers() {
    for (std::thread& thread : threads_) thread.join();
  }
  Readers(const Readers&) = delete;
  Readers& operator=(const Readers&) = delete;

  // Wake-ups cost more than a team's reads, so each side wakes the other
  // only when it waits, as the run's workers do.
  void take(std::size_t team) {
    std::unique_lock lock(mutex_);
    if (!done_[team]) {
      awaited_ = team;
      ready_.wait(lock, [&] { return done_[team]; });
      awaited_ = kNone;
    }
    taken_ = team + 1;
    if (readers_waiting_ > 0 &&
        (next_ + kWindow / 4 <= taken_ + kWindow || taken_ == done_.size())) {
      room_.notify_all();
    }
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  void work() {
    std::string buffer;
    std::unique_lock lock(mutex_);
    for (;;) {
      const auto may_go_on = [&] {
        return next_ >= rosters_.size() || next_ < taken_ + kWindow;
      };
      if (!may_go_on()) {
        ++readers_waiting_;
        room_.wait(lock, may_go_on);
        --readers_waiting_;
      }
      if (next_ >= rosters_.size()) return;
      const std::size_t team = next_++;
      lock.unlock();
      read_as_the_run(rosters_[team], buffer);
      read_as_the_run("INFO_" + rosters_[team], buffer);
      lock.lock();
      done_[team] = true;
      if (awaited_ == team) ready_.notify_one();
    }
  }

  const std::vector<std::string>& rosters_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable room_;
  std::vector<bool> done_;
  std::size_t next_ = 0;
  std::size_t taken_ = 0;
  std::size_t awaited_ = kNone;
  std::size_t readers_waiting_ = 0;
  std::vector<std::thread> threads_;
};

// Threads kept for the run that each take one share of every round; share
// 0 is the caller's.
class Crew {
 public:
  explicit Crew(std::size_t threads) {
    for (std::size_t i = 1; i < threads; ++i) {
      threads_.emplace_back([this, i] { serve(i); });
    }
  }
  ~Crew() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    start_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  void run(std::size_t shares, const std::function<void(std::size_t)>& share) {
    {
      const std::lock_guard lock(mutex_);
      share_ = &share;
      shares_ = shares;
      unfinished_ = shares - 1;
      ++round_;
    }
    start_.notify_all();
    share(0);
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return unfinished_ == 0; });
  }

 private:
  void serve(std::size_t index) {
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
      start_.wait(lock, [&] { return stopping_ || round_ != seen; });
      if (stopping_) return;
      seen = round_;
      if (index >= shares_) continue;
      const std::function<void(std::size_t)>& work = *share_;
      lock.unlock();
      work(index);
      lock.lock();
      if (--unfinished_ == 0) finished_.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable start_;
  std::condition_variable finished_;
  const std::function<void(std::size_t)>* share_ = nullptr;
  std::size_t shares_ = 0;
  std::size_t unfinished_ = 0;
  std::uint64_t round_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// The kept folder's files as the run left them in REPORTS.
struct KeptFolder {
  std::string name;                  // previous-reports/run-...
  std::string list_head;             // kept.txt before its first entry
  std::vector<std::string> entries;  // an entry of kept.txt a report
  std::string settings;
  std::string summary;
  std::string players;
  bool has_players = false;  // a league of more than 500 teams keeps none
};

bool read_kept_folder(const std::string& reports, KeptFolder& kept) {
  const std::string history = reports + "/previous-reports";
  DIR* listing = opendir(history.c_str());
  if (listing == nullptr) return false;
  while (const dirent* entry = readdir(listing)) {
    if (std::strncmp(entry->d_name, "run-", 4) == 0) {
      kept.name = std::string("previous-reports/") + entry->d_name;
    }
  }
  closedir(listing);
  if (kept.name.empty()) return false;
  const std::string folder = reports + "/" + kept.name + "/";
  const std::string list = read_whole(folder + "kept.txt");
  // An entry line and the lines after it that are not entries.
  std::size_t at = 0;
  while (at < list.size()) {
    const std::size_t end = std::min(list.find('\n', at), list.size() - 1) + 1;
    const std::string line = list.substr(at, end - at);
    if (line.rfind("entry ", 0) == 0) {
      kept.entries.push_back(line);
    } else if (kept.entries.empty()) {
      kept.list_head += line;
    } else {
      kept.entries.back() += line;
    }
    at = end;
  }
  kept.settings = read_whole(folder + "value_settings.dat");
  kept.summary = read_whole(folder + "summary.txt");
  kept.players = read_whole(folder + "players.txt");
  kept.has_players = access((folder + "players.txt").c_str(), F_OK) == 0;
  return true;
}

bool write_all(int descriptor, const std::string& bytes) {
  return write(descriptor, bytes.data(), bytes.size()) ==
         static_cast<ssize_t>(bytes.size());
}

int create_new(const std::string& name) {
  return open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

int parallel_floor(const std::vector<std::string>& rosters,
                   const std::vector<std::string>& new_reports,
                   const KeptFolder& kept) {
  std::string settings;
  read_as_the_run("value_settings.dat", settings);
  Readers readers(rosters);
  Crew crew(kFlushThreads);
  int list = -1;
  int settings_copy = -1;
  std::size_t next_entry = 0;
  struct Staged {
    std::string temporary;
    std::string report;
    int descriptor;
  };
  std::vector<Staged> batch;
  bool ok = true;
  bool first_commit = true;
  const auto commit = [&]() {
    if (list < 0) {
      // The first commit makes the history's folder and the generation.
      if (mkdir("previous-reports", 0777) != 0 ||
          mkdir(kept.name.c_str(), 0777) != 0) {
        return false;
      }
      list = create_new(kept.name + "/kept.txt");
      settings_copy = create_new(kept.name + "/value_settings.dat");
      if (list < 0 || settings_copy < 0 || !write_all(list, kept.list_head) ||
          !write_all(settings_copy, kept.settings)) {
        return false;
      }
    }
    std::string lines;
    const std::size_t entries =
        std::min(batch.size(), kept.entries.size() - next_entry);
    for (std::size_t i = 0; i < entries; ++i) {
      lines += kept.entries[next_entry++];
    }
    if (!write_all(list, lines)) return false;
    const std::size_t threads = std::min(kFlushThreads, batch.size());
    std::vector<char> flushed(batch.size(), 0);
    bool own_flushed = true;
    const std::function<void(std::size_t)> share = [&](std::size_t first) {
      if (first == 0) {
        own_flushed = fdatasync(list) == 0;
        if (settings_copy >= 0) {
          own_flushed &= fdatasync(settings_copy) == 0;
        }
      }
      for (std::size_t i = first; i < batch.size(); i += threads) {
        const std::string kept_name = kept.name + "/" + batch[i].report;
        flushed[i] = link(batch[i].report.c_str(), kept_name.c_str()) == 0 &&
                     fdatasync(batch[i].descriptor) == 0;
      }
    };
    crew.run(threads, share);
    if (settings_copy >= 0) {
      close(settings_copy);
      settings_copy = -1;
    }
    for (const Staged& file : batch) {
      if (close(file.descriptor) != 0) return false;
    }
    if (!own_flushed || !sync_folder(kept.name)) return false;
    // Once: the generation's entry, and the history's folder's.
    if (first_commit &&
        (!sync_folder("previous-reports") || !sync_folder("."))) {
      return false;
    }
    first_commit = false;
    for (std::size_t i = 0; i < batch.size(); ++i) {
      if (flushed[i] == 0 ||
          rename(batch[i].temporary.c_str(), batch[i].report.c_str()) != 0) {
        return false;
      }
    }
    batch.clear();
    return sync_folder(".");
  };
  for (std::size_t i = 0; i < rosters.size() && ok; ++i) {
    readers.take(i);
    Staged staged{"~floor-" + std::to_string(i) + ".tmp", "INFO_" + rosters[i],
                  -1};
    staged.descriptor = create_new(staged.temporary);
    if (staged.descriptor < 0 ||
        !write_all(staged.descriptor, new_reports[i])) {
      ok = false;
      break;
    }
    batch.push_back(std::move(staged));
    if (batch.size() == kBatch) ok = commit();
  }
  if (ok && !batch.empty()) ok = commit();
  if (ok) {
    // The summaries are written as the batches go and never flushed.
    const int summary = create_new(kept.name + "/summary.txt");
    ok = summary >= 0 && write_all(summary, kept.summary);
    close(summary);
    if (kept.has_players) {
      const int players = create_new(kept.name + "/players.txt");
      ok = ok && players >= 0 && write_all(players, kept.players);
      close(players);
    }
  }
  if (list >= 0) close(list);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: floors plain|safe|durable|parallel|setup REPORTS\n");
    return 2;
  }
  const std::string mode = argv[1];
  const std::string reports = argv[2];
  std::vector<std::string> rosters;
  std::istringstream list(read_whole("teams.dir"));
  for (std::string name; list >> name;) rosters.push_back(name);
  std::vector<std::string> new_reports;
  new_reports.reserve(rosters.size());
  for (const std::string& roster : rosters) {
    new_reports.push_back(read_whole(reports + "/INFO_" + roster));
  }
  if (mode != "parallel" && mode != "setup") {
    return serial_floor(mode, rosters, new_reports);
  }
  KeptFolder kept;
  if (!read_kept_folder(reports, kept)) {
    std::fprintf(stderr, "floors: no kept folder in %s\n", reports.c_str());
    return 1;
  }
  // "setup" reads what the floor writes and stops: the system calls that
  // the benchmark counts for a floor are those beyond it.
  return mode == "setup" ? 0 : parallel_floor(rosters, new_reports, kept);
}
