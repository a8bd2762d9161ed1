// What a report's bytes are, in brief: whether there is a file, its size
// and a hash of it. The kept folder's list records each report so, and
// --undo tells by it whether a report is the one a run left.
#ifndef LEAGUE_REPORT_REPORT_STATE_H_
#define LEAGUE_REPORT_REPORT_STATE_H_

#include <cstdint>
#include <string_view>

namespace league {

// A hash of a file's bytes, the same on every system of one byte order.
std::uint64_t content_hash(std::string_view bytes);

// A report: no file, or one of that size and hash.
struct ReportState {
  bool exists = false;
  std::uint64_t size = 0;
  std::uint64_t hash = 0;

  static ReportState of(std::string_view bytes) {
    return {true, bytes.size(), content_hash(bytes)};
  }
  friend bool operator==(const ReportState&, const ReportState&) = default;
};

}  // namespace league

#endif  // LEAGUE_REPORT_REPORT_STATE_H_
