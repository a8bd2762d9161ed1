#include "report/report_state.h"

#include <cstring>

namespace league {

std::uint64_t content_hash(std::string_view bytes) {
  // Eight bytes a step, each mixed in by a multiplication: changes in any
  // byte, and the size, change the hash.
  constexpr std::uint64_t kFactor = 0x9E3779B97F4A7C15ULL;
  std::uint64_t hash = 0x243F6A8885A308D3ULL ^ bytes.size();
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, 8);
    hash = (hash ^ word) * kFactor;
    hash ^= hash >> 29;
  }
  std::uint64_t last = 0;
  std::memcpy(&last, bytes.data() + at, bytes.size() - at);
  hash = (hash ^ last) * kFactor;
  hash ^= hash >> 32;
  hash *= kFactor;
  return hash ^ (hash >> 29);
}

}  // namespace league
