// The least file work of an --undo or --redo of a generation: what no
// durable swap of the league's reports with their kept copies can do
// without, for the benchmark to set the tool's swap against.
//
// usage: undo_floor LEAGUE GENERATION
//
// For every kept copy INFO_x in the folder GENERATION (a plain report
// name, as the benchmark's leagues have), LEAGUE/INFO_x is the report it
// swaps with. The floor reads each report and each kept copy whole once,
// writes one plan file as large as the generation's list and flushes it,
// renames it into place and syncs the generation's folder, exchanges
// each report with its copy in one step (renameat2 with RENAME_EXCHANGE)
// and syncs both folders. Run twice, it leaves every file as it was.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool read_whole(const std::string& path, std::string& bytes) {
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  struct stat status {};
  bool read_all = ::fstat(file, &status) == 0;
  bytes.resize(static_cast<std::size_t>(status.st_size));
  std::size_t done = 0;
  while (read_all && done < bytes.size()) {
    const ssize_t got = ::read(file, bytes.data() + done, bytes.size() - done);
    if (got <= 0) read_all = false;
    if (got > 0) done += static_cast<std::size_t>(got);
  }
  ::close(file);
  return read_all;
}

bool sync_folder(const std::string& folder) {
  const int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (handle < 0) return false;
  const bool synced = ::fsync(handle) == 0;
  ::close(handle);
  return synced;
}

std::vector<std::string> kept_copies(const std::string& generation) {
  std::vector<std::string> names;
  DIR* const listing = ::opendir(generation.c_str());
  if (listing == nullptr) return names;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name.starts_with("INFO_")) names.push_back(name);
  }
  ::closedir(listing);
  return names;
}

bool write_plan(const std::string& generation, std::size_t size) {
  const std::string temporary = generation + "/plan.tmp";
  const int file =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (file < 0) return false;
  const std::string bytes(size, 'p');
  const bool written = ::write(file, bytes.data(), bytes.size()) ==
                           static_cast<ssize_t>(bytes.size()) &&
                       ::fdatasync(file) == 0;
  ::close(file);
  const std::string plan = generation + "/plan.txt";
  return written && ::rename(temporary.c_str(), plan.c_str()) == 0 &&
         sync_folder(generation) && ::unlink(plan.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: undo_floor LEAGUE GENERATION\n");
    return 2;
  }
  const std::string league = argv[1];
  const std::string generation = argv[2];
  const std::vector<std::string> names = kept_copies(generation);
  std::string bytes;
  std::size_t read = 0;
  for (const std::string& name : names) {
    if (!read_whole(league + "/" + name, bytes)) return 1;
    read += bytes.size();
    if (!read_whole(generation + "/" + name, bytes)) return 1;
    read += bytes.size();
  }
  std::string list;
  if (!read_whole(generation + "/kept.txt", list) ||
      !write_plan(generation, list.size())) {
    return 1;
  }
  for (const std::string& name : names) {
    const std::string report = league + "/" + name;
    const std::string kept = generation + "/" + name;
    if (::renameat2(AT_FDCWD, report.c_str(), AT_FDCWD, kept.c_str(),
                    RENAME_EXCHANGE) != 0) {
      return 1;
    }
  }
  if (!sync_folder(league) || !sync_folder(generation)) return 1;
  std::printf("%zu reports swapped, %zu bytes read\n", names.size(), read);
  return 0;
}
