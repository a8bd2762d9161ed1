// How GoogleTest prints the records that tests compare whole, so that a
// failed comparison shows each field by its column's name.
#ifndef LEAGUE_TESTS_SUPPORT_PRINT_RECORDS_H_
#define LEAGUE_TESTS_SUPPORT_PRINT_RECORDS_H_

#include <cstdint>
#include <ostream>
#include <utility>

#include "inputs/roster.h"
#include "messages/stop.h"
#include "textfile/read_notice.h"

namespace league {

// Found by GoogleTest through the record's namespace.
inline void PrintTo(const PlayerRecord& player, std::ostream* out) {
  // Each label stands beside the field it prints. A field that tests compare but that is not
  // listed here would let two unequal records print alike, so extend the list along with the
  // record.
  const std::pair<const char*, std::int32_t> numbers[] = {
      {"Age", player.age}, {"St", player.st},   {"Tk", player.tk},
      {"Ps", player.ps},   {"Sh", player.sh},   {"Ag", player.ag},
      {"KAb", player.kab}, {"TAb", player.tab}, {"PAb", player.pab},
      {"SAb", player.sab}, {"Abl", player.abl}, {"Gam", player.gam},
      {"Sub", player.sub}, {"Min", player.min}, {"Mom", player.mom},
      {"Con", player.con}, {"Cls", player.cls}, {"IBn", player.ibn},
      {"Sav", player.sav}, {"Ktk", player.ktk}, {"Kps", player.kps},
      {"Sht", player.sht}, {"Gls", player.gls}, {"Ass", player.ass},
      {"DP", player.dp},   {"Mor", player.mor}, {"Inj", player.inj},
      {"Sus", player.sus}, {"Fit", player.fit}};
  *out << "{Name " << player.name << " Nat " << player.nat;
  // The space goes before each label, so an age of 24 and an st of 1 add " Age 24 St 1" with
  // nothing left over before the brace.
  for (const auto& [column, number] : numbers) {
    *out << ' ' << column << ' ' << number;
  }
  *out << '}';
}

// The kind prints as its enumerator's number. The quotes keep an empty text visible as "", and the
// closing words appear only when the flag is set.
inline void PrintTo(const ReadNotice& notice, std::ostream* out) {
  *out << "{line " << notice.line << " kind " << static_cast<int>(notice.kind)
       << " detail \"" << notice.detail << "\" extra \"" << notice.extra
       << "\" third \"" << notice.third << "\" words " << notice.words
       << " names " << notice.names
       << (notice.affects_values ? " affects values}" : "}");
}

inline void PrintTo(const Stop& stop, std::ostream* out) {
  *out << "{kind " << static_cast<int>(stop.kind) << " at " << stop.file << ':'
       << stop.line << " \"" << stop.text << "\"}";
}

}  // namespace league

#endif  // LEAGUE_TESTS_SUPPORT_PRINT_RECORDS_H_
