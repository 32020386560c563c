// An advisory lock that one copy of the game holds while it reads a file,
// changes it and writes it back, so that two copies on one folder never
// write over each other's changes. The lock is taken on a lock file beside
// the data file (".<name>.lock"), never on the data file itself, which the
// whole-file writer replaces by a rename.
//
// The lock file is opened without waiting and only as a plain file: a named
// pipe, a device, a folder or a link in its place, or one that cannot be
// opened (another user's unreadable file), is refused with a message, and
// the change does not go ahead unlocked. Only where no lock file can be made
// at all (the folder is gone or cannot be written) or the folder's file
// system has no locks does the change go on without one: a whole-file write
// there then says itself why it cannot happen. A copy that finds the lock
// held waits a little, keeping the windows drawn and answering meanwhile
// (SetFileLockWait), then gives up with a message instead of hanging.
#pragma once

#include <functional>
#include <string>

// How long a lock is waited for before the change is given up, in
// milliseconds (tests shorten it).
extern int FileLockWaitMs;

// Lets about `ms` milliseconds pass while a lock is waited for and returns
// how many passed by its clock. Without one the thread sleeps; the platform
// sets one that keeps the windows painted and the window system answered
// without running any game step or input handler, and tests one that runs
// on simulated time. An empty function puts the sleep back.
using TLockWait = std::function<int(int ms)>;
void SetFileLockWait(TLockWait wait);

class TFileLock {
 public:
  enum class TState {
    Held,            // locked by this copy
    Unsupported,     // the file system keeps no locks: going on without
    NoFolder,        // the folder is gone: nothing can be written there
    ReadOnlyFolder,  // no lock file, and none can be made in the folder
    Busy,            // another copy kept it for the whole wait
    Unusable,        // the lock file is no plain file of ours to lock
  };

  // Locks `path`'s lock file, waiting at most FileLockWaitMs.
  explicit TFileLock(const std::string& path);
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

  // Whether the change may go ahead: locked, or nowhere a lock can be kept.
  explicit operator bool() const { return state_ != TState::Busy && state_ != TState::Unusable; }
  bool Held() const { return state_ == TState::Held; }
  TState State() const { return state_; }
  // When not held: the file, the lock file and why, ready for a message box.
  const std::string& Error() const { return error_; }

  static std::string LockFileFor(const std::string& path);

 private:
  void Open(const std::string& path, const std::string& lockPath);
  void Wait(const std::string& path, const std::string& lockPath);
  int fd_ = -1;
  TState state_ = TState::Held;
  std::string error_;
};
