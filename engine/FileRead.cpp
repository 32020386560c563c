/*
 * Opens and reads files only as plain files with a bounded size. OpenPlainFile opens the path
 * without blocking, checks the opened descriptor's kind with fstat, then restores blocking and
 * reports the size. ReadFileBytes builds on it: it applies the caller's bound and reads in a loop.
 * Every refusal goes through Refuse, and FileCloser owns the descriptor so that each early return
 * closes it.
 */
#include "engine/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

FileCloser::~FileCloser() { Close(); }

// The self-move check matters: without it Close would shut this descriptor and Release would then
// store -1.
FileCloser& FileCloser::operator=(FileCloser&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.Release();
  }
  return *this;
}

// Release runs before close, so fd_ is -1 even when close fails, and a second Close returns 0.
int FileCloser::Close() {
  if (fd_ < 0) return 0;
  const int fd = Release();
  return ::close(fd) == 0 ? 0 : errno;
}

// 16777216 bytes gives "16 MB". 1572864 is not a whole number of MB, so it gives
// (1572864+1023)/1024 = "1536 kB". 1025 rounds up to "2 kB", and 100 gives "100 bytes".
std::string SizeText(std::uintmax_t bytes) {
  if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MB";
  if (bytes >= 1024) return std::to_string((bytes + 1023) / 1024) + " kB";
  return std::to_string(bytes) + " bytes";
}

namespace {
void Refuse(TFileRead& result, TReadOutcome outcome, int error, const std::string& path, const std::string& what,
            const std::string& why) {
  result.Outcome = outcome;
  result.SystemError = error;
  result.Why = why;
  // With what "the recording" and path /x/a.txt this gives "Cannot read the recording /x/a.txt:
  // <why>"; an empty what leaves no extra space.
  result.Error = "Cannot read " + (what.empty() ? std::string() : what + " ") + path + ": " + why;
}
}  // namespace

FileCloser OpenPlainFile(const std::string& path, int flags, TFileRead& result, std::uintmax_t& size,
                         const std::string& what) {
  size = 0;
  // O_NONBLOCK: opening a named pipe with no writer would otherwise wait
  // for one forever. It changes nothing for a plain file.
  FileCloser file(::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!file) {
    // Only ENOENT counts as Missing; every other open error, EISDIR among them, is Failed.
    const int error = errno;
    Refuse(result, error == ENOENT ? TReadOutcome::Missing : TReadOutcome::Failed, error, path, what,
           error == EISDIR ? "it is a folder" : std::strerror(error));
    return {};
  }
  struct stat st {};
  if (::fstat(file.Fd(), &st) != 0) {
    Refuse(result, TReadOutcome::Failed, errno, path, what, std::strerror(errno));
    return {};
  }
  // The kind is judged from the descriptor already opened, so it is the same file that will be
  // read.
  if (!S_ISREG(st.st_mode)) {
    const bool folder = S_ISDIR(st.st_mode);
    Refuse(result, TReadOutcome::Failed, folder ? EISDIR : EINVAL, path, what,
           folder ? "it is a folder" : "it is not a plain file");
    return {};
  }
  // Reads and writes that follow wait for the disk as usual.
  const int status = ::fcntl(file.Fd(), F_GETFL);
  // If F_GETFL fails, the descriptor is left non-blocking.
  if (status != -1) ::fcntl(file.Fd(), F_SETFL, status & ~O_NONBLOCK);
  // A negative st_size is taken as 0.
  size = st.st_size > 0 ? static_cast<std::uintmax_t>(st.st_size) : 0;
  // Resets any earlier refusal to a clean Read with no message and error 0.
  result = TFileRead{TReadOutcome::Read, {}, {}, 0};
  return file;
}

TFileRead ReadFileBytes(const std::string& path, std::string& bytes, std::uintmax_t maxBytes, const std::string& what,
                        TLongFile longFile) {
  bytes.clear();
  TFileRead result;
  std::uintmax_t size = 0;
  FileCloser file = OpenPlainFile(path, O_RDONLY, result, size, what);
  if (!file) return result;
  if (size > maxBytes) {
    if (longFile == TLongFile::Refuse) {
      // The kind for the message comes from what: "the recording" becomes "recording", "file"
      // stays "file", and an empty what becomes "such file".
      const std::string kind = what.empty()                 ? std::string("such file")
                               : what.rfind("the ", 0) == 0 ? what.substr(4)
                                                            : what;
      Refuse(result, TReadOutcome::Failed, EFBIG, path, what,
             "it is larger than any " + kind + " can be (" + SizeText(maxBytes) + ")");
      return result;
    }
    // With ReadStart only the first maxBytes are read; the rest of the file is ignored.
    size = maxBytes;
  }
  // The buffer is sized from the size at open, so bytes added later are never read.
  std::string data(static_cast<size_t>(size), '\0');
  size_t got = 0;
  while (got < data.size()) {
    const ssize_t n = ::read(file.Fd(), data.data() + got, data.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      Refuse(result, TReadOutcome::Failed, errno, path, what, std::strerror(errno));
      return result;
    }
    if (n == 0) break;  // shrank while read: take what is there
    got += static_cast<size_t>(n);
  }
  // Trims the buffer to what was actually read when the file came up short.
  data.resize(got);
  bytes = std::move(data);
  return result;
}
