// The roster reader on any bytes: a count within the capacity, the same
// players on a second read, and the line rules kept by every record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "inputs/roster.h"
#include "textfile/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (int capacity : {league::kMaxPlayers, 3}) {
    const league::RosterRead read = league::read_roster(bytes, capacity);
    FUZZ_CHECK(static_cast<int>(read.players.size()) <= capacity);
    FUZZ_CHECK(read.ok() || !read.out_of_range_token.empty());
    for (const league::PlayerRecord& player : read.players) {
      for (char c : player.name) FUZZ_CHECK(!league::is_white_space(c));
      FUZZ_CHECK(player.name.size() < league::kLinePieceMax);
    }
    FUZZ_CHECK(league::read_roster(bytes, capacity).players == read.players);
    // The checker's read, with notices, reads the same players.
    league::ReadNotices notices;
    FUZZ_CHECK(league::read_roster(bytes, capacity, &notices).players ==
               read.players);
  }
  return 0;
}
