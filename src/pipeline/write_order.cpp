#include "pipeline/write_order.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

#include "files/files.h"

namespace league {

namespace {

// The keys of every team's report and roster, the teams shared out among
// `threads` threads (fewer where they cannot be started, the rest here).
void file_keys(const TeamList& teams, LeagueFiles& files, std::size_t threads,
               std::vector<std::string>& report_keys,
               std::vector<std::string>& roster_keys) {
  report_keys.resize(teams.size());
  roster_keys.resize(teams.size());
  const LeagueFileKeys keys(files);
  // A thread is worth starting for a few hundred keys that each cost a
  // look at the disk.
  constexpr std::size_t kKeysAThread = 256;
  threads = keys.from_listing() ? 1
                                : std::clamp<std::size_t>(
                                      teams.size() / kKeysAThread, 1, threads);
  const auto share = [&](std::size_t first) {
    for (std::size_t i = first; i < teams.size(); i += threads) {
      report_keys[i] = keys.key(teams.info_file(i));
      roster_keys[i] = keys.key(std::string(teams.roster_file(i)));
    }
  };
  // What a helper could not do (no memory) is thrown here, once all are
  // done.
  std::vector<std::exception_ptr> errors(threads);
  {
    JoiningThreads helpers(threads);
    for (std::size_t first = 1; first < threads; ++first) {
      std::thread helper = start_worker_thread([&share, &errors, first] {
        try {
          share(first);
        } catch (...) {
          errors[first] = std::current_exception();
        }
      });
      if (!helper.joinable()) {
        share(first);
        continue;
      }
      helpers.add(std::move(helper));
    }
    share(0);
  }
  for (const std::exception_ptr& error : errors) {
    if (error) std::rethrow_exception(error);
  }
}

}  // namespace

WriteOrder write_order(const TeamList& teams, LeagueFiles& files,
                       std::size_t threads) {
  // Each file by a hash of its key: two teams whose files share a hash are
  // taken to share the file, which at worst makes one of them wait for
  // its turn, which is always right. Hashes keep a long list small.
  const auto key_hash = [](const std::string& key) {
    return std::hash<std::string>{}(key);
  };
  WriteOrder order;
  order.first_writer.resize(teams.size());
  // The reports' hashes with their teams, in the order of the hashes and
  // among equal ones of the teams: the first of a hash is its first writer.
  std::vector<std::pair<std::size_t, std::size_t>> writers(teams.size());
  // Whether a team writes an earlier team's report, or reads a later
  // team's, must be known for sure (its old report is not kept again; a
  // report no one reads is not kept in memory): by the whole key.
  std::unordered_map<std::string, std::size_t> first_of_key;
  std::vector<std::string> report_keys;
  std::vector<std::string> roster_keys;
  file_keys(teams, files, threads, report_keys, roster_keys);
  first_of_key.reserve(teams.size());
  for (std::size_t i = 0; i < teams.size(); ++i) {
    writers[i] = {key_hash(report_keys[i]), i};
    order.first_writer[i] =
        first_of_key.emplace(std::move(report_keys[i]), i).first->second;
  }
  // The last team that reads each report, as its roster or its report.
  std::vector<std::size_t> last_reader(teams.size(), 0);
  for (std::size_t i = 0; i < teams.size(); ++i) {
    last_reader[order.first_writer[i]] = i;
    const auto roster = first_of_key.find(roster_keys[i]);
    if (roster != first_of_key.end()) last_reader[roster->second] = i;
  }
  order.read_later.resize(teams.size());
  for (std::size_t i = 0; i < teams.size(); ++i) {
    order.read_later[i] = last_reader[order.first_writer[i]] > i;
  }

  std::vector<std::size_t> reports(teams.size());
  for (const auto& [report, team] : writers) reports[team] = report;
  std::sort(writers.begin(), writers.end());
  const auto written_before = [&writers](std::size_t file, std::size_t team) {
    const auto first =
        std::lower_bound(writers.begin(), writers.end(),
                         std::pair<std::size_t, std::size_t>{file, 0});
    return first != writers.end() && first->first == file &&
           first->second < team;
  };
  // A team may go ahead when no earlier team writes its roster or its
  // report: a team listed twice, a roster that is an earlier report by
  // its name or through a link.
  order.ahead.resize(teams.size());
  for (std::size_t i = 0; i < teams.size(); ++i) {
    order.ahead[i] = !written_before(key_hash(roster_keys[i]), i) &&
                     !written_before(reports[i], i);
  }
  return order;
}

}  // namespace league
