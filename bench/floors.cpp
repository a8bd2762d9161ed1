// The file work of a run and nothing else, as floors for the benchmark:
// for every team of the league in the working folder, read its roster and
// its previous report whole, then write its new report's bytes (taken
// beforehand from REPORTS) with one write, in one of three ways:
//   plain    open the report with truncation and write it;
//   safe     write a temporary file, close it, rename it over the report;
//   durable  safe, with fdatasync before each rename and one fsync of the
//            folder at the end.
//
// usage: floors plain|safe|durable REPORTS   (Linux)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: floors plain|safe|durable REPORTS\n");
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
  if (mode == "durable") {
    const int folder = open(".", O_RDONLY | O_DIRECTORY);
    fsync(folder);
    close(folder);
  }
  return 0;
}
