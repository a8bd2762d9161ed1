// A fault shim for end-to-end tests, loaded with LD_PRELOAD: it makes
// chosen C library calls fail the way a hostile system makes them fail.
//   LEAGUE_FAIL_THREADS=N  pthread_create succeeds N times, then EAGAIN
//   LEAGUE_FAIL_FSYNC=1    fsync fails with EIO (the folder sync; the
//                          files themselves are flushed with fdatasync)
//   LEAGUE_FAIL_FLOCK=1    flock fails with ENOLCK, as on some network
//                          file systems
#include <dlfcn.h>
#include <pthread.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

template <typename Function>
Function next_definition(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool chosen(const char* variable) { return std::getenv(variable) != nullptr; }

std::atomic<long> threads_started{0};

}  // namespace

// The definitions take the C library's own declarations, whose parameter
// names are reserved ones.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
extern "C" {

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                   void* (*start)(void*), void* argument) {
  using Create =
      int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const Create create = next_definition<Create>("pthread_create");
  if (const char* most = std::getenv("LEAGUE_FAIL_THREADS")) {
    if (threads_started.fetch_add(1) >= std::atol(most)) return EAGAIN;
  }
  return create(thread, attributes, start, argument);
}

int fsync(int descriptor) {
  using Sync = int (*)(int);
  static const Sync sync = next_definition<Sync>("fsync");
  if (chosen("LEAGUE_FAIL_FSYNC")) {
    errno = EIO;
    return -1;
  }
  return sync(descriptor);
}

int flock(int descriptor, int operation) {
  using Lock = int (*)(int, int);
  static const Lock lock = next_definition<Lock>("flock");
  if (chosen("LEAGUE_FAIL_FLOCK")) {
    errno = ENOLCK;
    return -1;
  }
  return lock(descriptor, operation);
}

}  // extern "C"
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
