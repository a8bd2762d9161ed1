// A source of the valuation's floor that includes a header of the run, a
// floor above it: the build must refuse it (tests/CMakeLists.txt builds it
// and expects the include not to be found).
#include "run/run.h"
