// What a fuzz target asserts: a broken expectation aborts, which libFuzzer
// and the corpus replay both report as a finding.
#ifndef LEAGUE_TESTS_FUZZ_FUZZ_CHECK_H_
#define LEAGUE_TESTS_FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                               \
  do {                                                                      \
    if (!(condition)) {                                                     \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, \
                   #condition);                                             \
      std::abort();                                                         \
    }                                                                       \
  } while (false)

#endif  // LEAGUE_TESTS_FUZZ_FUZZ_CHECK_H_
