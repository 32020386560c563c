// An advisory lock that one copy of the game holds while it reads a file,
// changes it and writes it back, so that two copies on one folder never
// write over each other's changes. The lock is taken on a lock file beside
// the data file (".<name>.lock"), never on the data file itself, which the
// whole-file writer replaces by a rename. A copy that cannot create the
// lock file (a read-only folder) goes on without it: the write that follows
// reports why it cannot happen. A copy that finds the lock held waits a
// little, then gives up with a message instead of hanging the game.
#pragma once

#include <string>

// How long a lock is waited for before the change is given up, in
// milliseconds (tests shorten it).
extern int FileLockWaitMs;

class TFileLock {
 public:
  // Locks `path`'s lock file, waiting at most FileLockWaitMs.
  explicit TFileLock(const std::string& path);
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

  // False when another holder kept the lock for the whole wait.
  explicit operator bool() const { return !busy_; }
  // When busy: the file and why, ready for a message box.
  const std::string& Error() const { return error_; }

  static std::string LockFileFor(const std::string& path);

 private:
  int fd_ = -1;
  bool busy_ = false;
  std::string error_;
};
