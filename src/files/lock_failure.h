// Why a run could not lock its league folder: what the lock reports and
// the messages name, on its own so that a message needs no more of the
// file floor than this.
#ifndef LEAGUE_FILES_LOCK_FAILURE_H_
#define LEAGUE_FILES_LOCK_FAILURE_H_

namespace league {

enum class LockFailure {
  kNone,
  // The lock file is another user's, and this user may not open it to lock
  // it (a run under umask 077 made it so, or someone changed its mode).
  kAnotherUsersFile,
  // Something other than an ordinary file has the lock file's name: a
  // folder, a link, a FIFO, a device.
  kNotAFile,
  // The lock file cannot be made: the folder may not be written, or is on
  // a read-only disk.
  kCannotCreate,
  // The disk has no room (or no free inode) for the lock file.
  kNoRoom,
  // The process may open no more files.
  kNoDescriptor,
};

}  // namespace league

#endif  // LEAGUE_FILES_LOCK_FAILURE_H_
