// Why a call of the file interface failed, as far as the tools act on it:
// a small header of its own, so that the messages that word a failure need
// nothing else of the file interface.
#ifndef LEAGUE_FILES_FILE_FAILURE_H_
#define LEAGUE_FILES_FILE_FAILURE_H_

namespace league {

// Why the call that just failed failed, as far as the tools act on it.
enum class FileFailure {
  kOther,
  kNoRoom,        // the disk or the quota full
  kNoDescriptor,  // the process may open no more files just now
  // Another program holds the file for a moment (on Windows a sharing
  // violation, or a rename refused while the target is open): worth
  // trying again.
  kBusy,
};

}  // namespace league

#endif  // LEAGUE_FILES_FILE_FAILURE_H_
