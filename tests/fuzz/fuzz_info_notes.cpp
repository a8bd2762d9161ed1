// The notes reader on any bytes, and the round trip of every note it finds:
// a report composed for players of those names reads back with each
// player's notes run together.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "report/info_report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<league::InfoRecord> notes =
      league::read_info_notes(bytes, league::kMaxNotes);
  FUZZ_CHECK(static_cast<int>(notes.size()) <= league::kMaxNotes);

  std::vector<league::PlayerRecord> players;
  std::vector<league::PlayerValuation> valuations;
  std::vector<std::string> expected;
  for (const league::InfoRecord& note : notes) {
    FUZZ_CHECK(!note.name.empty() && !note.information.empty());
    league::PlayerRecord player;
    player.name = note.name;
    player.age = 24;
    player.st = 1;
    player.tk = player.ps = player.sh = 10;
    players.push_back(player);
    league::PlayerValuation valuation;
    valuation.wage = 1500;
    valuation.value = 250000;
    valuations.push_back(valuation);
    std::string carried;
    for (const league::InfoRecord& other : notes) {
      if (other.name == note.name) carried += other.information;
    }
    expected.push_back(carried);
  }
  std::string report;
  league::compose_info_report(players, valuations, notes, report);

  // A report's lines are read back whole, however long.
  const std::vector<league::InfoRecord> read_back =
      league::read_info_notes(report, league::kMaxNotes);
  FUZZ_CHECK(read_back.size() == players.size());
  for (std::size_t i = 0; i < read_back.size(); ++i) {
    FUZZ_CHECK(read_back[i].name == players[i].name);
    FUZZ_CHECK(read_back[i].information == expected[i]);
  }
  return 0;
}
