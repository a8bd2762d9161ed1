// The settings reader on any bytes: at most 50 rows, factors that are the
// keys in thousandths, and an error only with the line that caused it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "inputs/value_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const league::SettingsRead read = league::read_value_settings(bytes);
  const league::ValueSettings& settings = read.settings;
  FUZZ_CHECK(settings.row_count() <= league::kMaxValueRows);
  // The checker's read, with notices, stops where the run's does.
  league::ReadNotices notices;
  const league::SettingsRead noticed =
      league::read_value_settings(bytes, &notices);
  FUZZ_CHECK(noticed.ok() == read.ok());
  FUZZ_CHECK(noticed.separated.line == read.separated.line);
  FUZZ_CHECK(noticed.settings.rows == settings.rows);
  if (read.separated.line != 0) {
    FUZZ_CHECK(bytes.find(read.separated.written) != std::string::npos);
    FUZZ_CHECK(read.out_of_range_line.empty());
    return 0;
  }
  if (!read.ok()) {
    FUZZ_CHECK(bytes.find(read.out_of_range_line) != std::string::npos);
    return 0;
  }
  for (double factor :
       {settings.second_skill_factor, settings.third_skill_factor}) {
    FUZZ_CHECK(std::isfinite(factor));
    FUZZ_CHECK(std::fabs(factor) <= 2147483.648);
  }
  for (int age : {0, 16, 20, 22, 30})
    FUZZ_CHECK(settings.age_multiplier[age] == 0);
  return 0;
}
