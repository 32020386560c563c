#include "engine/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string SizeText(std::uintmax_t bytes) {
  if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MB";
  if (bytes >= 1024) return std::to_string((bytes + 1023) / 1024) + " kB";
  return std::to_string(bytes) + " bytes";
}

TInputRead ReadPlainFile(const std::string& path, std::uintmax_t maxBytes, std::string& out, const std::string& what) {
  TInputRead result;
  const auto fail = [&](const std::string& why) {
    result.Error = "Cannot read " + what + " " + path + ": " + why;
    return result;
  };
  // O_NONBLOCK: opening a named pipe with no writer would otherwise wait
  // for one forever. It changes nothing for a plain file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fail(std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return fail("it is a folder");
  if (!S_ISREG(st.st_mode)) return fail("it is not a plain file");
  if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > maxBytes)
    return fail("it is larger than any " + what + " can be (" + SizeText(maxBytes) + ")");
  std::string data;
  data.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < data.size()) {
    const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(std::strerror(errno));
    }
    if (n == 0) break;  // shrank while read: take what is there
    got += static_cast<size_t>(n);
  }
  data.resize(got);
  // A file that grows while it is read is taken as it was when opened.
  out = std::move(data);
  result.Ok = true;
  return result;
}
