#include "engine/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string DirOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

TWriteResult Fail(const std::string& path, int error) {
  return {false, "Cannot write " + path + ": " + std::strerror(error)};
}

// Follows a chain of symbolic links to the file it ends at (which may not
// exist yet). Gives up on a loop, as the system does.
bool ResolveLinks(std::string& path, int& error) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::vector<char> buffer(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size() - 1);
    if (n < 0) {
      error = errno;
      return false;
    }
    std::string target(buffer.data(), static_cast<size_t>(n));
    path = (!target.empty() && target[0] == '/') ? target : DirOf(path) + "/" + target;
  }
  error = ELOOP;
  return false;
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

TWriteResult WriteFileReplacing(const std::string& path, std::string_view bytes) {
  std::string target = path;
  int error = 0;
  if (!ResolveLinks(target, error)) return Fail(path, error);

  mode_t mode = 0;
  struct stat st {};
  if (stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Fail(path, EISDIR);
    if (!S_ISREG(st.st_mode)) return Fail(path, EINVAL);
    // Read-only by the user's choice (or not ours to change): refused, even
    // where the folder would let a rename replace it.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(target.c_str(), W_OK) != 0)
      return Fail(path, EACCES);
    mode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    return Fail(path, errno);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }

  // mkstemp opens with O_CREAT | O_EXCL: a name that exists, a planted link
  // among them, is never opened; another name is tried instead.
  std::string side = DirOf(target) + "/." + BaseOf(target) + ".XXXXXX";
  std::vector<char> name(side.begin(), side.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return Fail(path, errno);
  side.assign(name.data());

  bool ok = WriteAll(fd, bytes) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  if (!ok) error = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && rename(side.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(side.c_str());
    return Fail(path, error != 0 ? error : EIO);
  }
  // The rename itself reaches the disk with the folder.
  const int dir = open(DirOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return {true, {}};
}
