#include "driver/run.h"

// Command-line arguments are ignored: the league's files are found in the
// working directory.
int main() { league::run_valuation(); }
