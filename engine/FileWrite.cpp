#include "engine/FileWrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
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

// The side file's name: "." + the target's name + ".XXXXXX", the last six
// letters and digits chosen by mkostemp.
constexpr const char* kSideSuffix = ".XXXXXX";
constexpr std::size_t kSideLetters = 6;

bool IsSideFileOf(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + kSideLetters || name.compare(0, prefix.size(), prefix) != 0) return false;
  for (std::size_t i = prefix.size(); i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// Removes the side files of `target` that an earlier write left when it
// was stopped before its rename (the program was killed, the machine lost
// power): plain files of ours, named exactly as this writer names them, and
// untouched for longer than any write lasts. What they hold was never
// confirmed as written; the target holds what was.
void RemoveStaleSideFiles(const std::string& dir, const std::string& base) {
  const std::string prefix = "." + base + ".";
  std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(dir.c_str()), closedir);
  if (!folder) return;
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = readdir(folder.get())) {
    const std::string name = entry->d_name;
    if (!IsSideFileOf(name, prefix)) continue;
    struct stat st {};
    if (fstatat(dirfd(folder.get()), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || now - st.st_mtime < kStaleSideFileSeconds) continue;
    unlinkat(dirfd(folder.get()), name.c_str(), 0);
  }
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
  RemoveStaleSideFiles(DirOf(target), BaseOf(target));
  std::string side = DirOf(target) + "/." + BaseOf(target) + kSideSuffix;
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
