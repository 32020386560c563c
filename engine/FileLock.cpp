#include "engine/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

int FileLockWaitMs = 3000;

std::string TFileLock::LockFileFor(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return dir + "." + base + ".lock";
}

TFileLock::TFileLock(const std::string& path) {
  if (path.empty()) return;  // no file (an unsafe name): nothing to lock
  const std::string lockPath = LockFileFor(path);
  // Read access is enough for flock, so another user's lock file serves as
  // well; a planted link is not followed.
  fd_ = open(lockPath.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ < 0) return;  // nowhere to lock: the write itself will say why
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(FileLockWaitMs);
  for (;;) {
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      // Locks not supported here (some network folders): go on as before.
      close(fd_);
      fd_ = -1;
      return;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  close(fd_);
  fd_ = -1;
  busy_ = true;
  error_ = "Cannot change " + path + ": another copy of the game is using it (its lock " + lockPath +
           " stayed taken); nothing was changed, try again";
}

TFileLock::~TFileLock() {
  if (fd_ >= 0) close(fd_);  // closing releases the lock
}
