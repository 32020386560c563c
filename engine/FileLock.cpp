#include "engine/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

int FileLockWaitMs = 3000;

namespace {
// How often a held lock is tried again.
constexpr int kRetryMs = 20;

TLockWait gWait;

int Sleep(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return ms;
}
}  // namespace

void SetFileLockWait(TLockWait wait) { gWait = std::move(wait); }

std::string TFileLock::LockFileFor(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return dir + "." + base + ".lock";
}

TFileLock::TFileLock(const std::string& path) {
  if (path.empty()) {  // no file (an unsafe name): nothing to lock
    state_ = TState::NoFolder;
    return;
  }
  const std::string lockPath = LockFileFor(path);
  Open(path, lockPath);
  if (fd_ >= 0) Wait(path, lockPath);
}

void TFileLock::Open(const std::string& path, const std::string& lockPath) {
  const auto refuse = [&](TState state, const std::string& why) {
    state_ = state;
    const bool made = state == TState::NoFolder || state == TState::ReadOnlyFolder;
    error_ = "Cannot change " + path + ": its lock file " + lockPath +
             (made ? " cannot be made (" : " cannot be used (") + why + "); nothing was changed";
  };
  // Read access is enough for flock, so another user's readable lock file
  // serves as well. Never blocking: a named pipe with no writer would keep
  // the open waiting for ever. A planted link is not followed.
  fd_ = open(lockPath.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    const int error = errno;
    struct stat st {};
    const bool there = lstat(lockPath.c_str(), &st) == 0;
    if (error == ENOENT && !there) refuse(TState::NoFolder, std::strerror(error));
    else if ((error == EACCES || error == EPERM || error == EROFS) && !there)
      refuse(TState::ReadOnlyFolder, std::strerror(error));
    else if (error == ELOOP || (there && S_ISLNK(st.st_mode))) refuse(TState::Unusable, "it is a link");
    else if (error == EISDIR || (there && S_ISDIR(st.st_mode))) refuse(TState::Unusable, "it is a folder");
    else refuse(TState::Unusable, std::strerror(error));
    return;
  }
  struct stat st {};
  if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    refuse(TState::Unusable, S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a plain file");
    close(fd_);
    fd_ = -1;
  }
}

void TFileLock::Wait(const std::string& path, const std::string& lockPath) {
  int waited = 0;
  for (;;) {
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      state_ = TState::Held;
      return;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      // Locks not supported here (some network folders): go on as before.
      state_ = TState::Unsupported;
      close(fd_);
      fd_ = -1;
      return;
    }
    if (waited >= FileLockWaitMs) break;
    const int step = std::min(kRetryMs, FileLockWaitMs - waited);
    waited += std::max(1, gWait ? gWait(step) : Sleep(step));
  }
  close(fd_);
  fd_ = -1;
  state_ = TState::Busy;
  error_ = "Cannot change " + path + ": another copy of the game is using it (its lock " + lockPath +
           " stayed taken); nothing was changed, try again";
}

TFileLock::~TFileLock() {
  if (fd_ >= 0) close(fd_);  // closing releases the lock
}
