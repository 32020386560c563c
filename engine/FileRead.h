// Reading a file without trusting what its path names. Every file the game
// or its tools read whole comes through ReadFileBytes: only a plain file is
// read, never a device, a pipe or a folder; opening never waits (a named
// pipe is refused, not waited on); the kind and the size are taken from the
// file opened, not from a second look at the path that could meet another
// file; and nothing larger than the caller's bound is read, so that neither
// a file that never ends nor a sparse one of gigabytes can hang the program
// or exhaust its memory. A file that is not there (which a record file may
// start anew) is told from one that is there but cannot be read (which must
// be reported and never written over).
#pragma once

#include <cstdint>
#include <string>

// Owns an open file descriptor and closes it when it goes.
class FileCloser {
 public:
  FileCloser() = default;
  explicit FileCloser(int fd) : fd_(fd) {}
  ~FileCloser();
  FileCloser(FileCloser&& other) noexcept : fd_(other.Release()) {}
  FileCloser& operator=(FileCloser&& other) noexcept;
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

  int Fd() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now; 0, or the system's error of the close.
  int Close();

 private:
  int fd_ = -1;
};

enum class TReadOutcome { Read, Missing, Failed };

struct TFileRead {
  TReadOutcome Outcome = TReadOutcome::Failed;
  // When not read: the reason alone ("it is a folder", "Permission
  // denied", "it is larger than any recording can be (16 MB)")...
  std::string Why;
  // ...and the whole message, naming the file: "Cannot read the recording
  // /x/a.txt: it is not a plain file".
  std::string Error;
  // The system's error number of the reason (EISDIR for a folder, EINVAL
  // for a device or a pipe, EFBIG for a file over the bound), 0 when read.
  int SystemError = 0;
  bool Ok() const { return Outcome == TReadOutcome::Read; }
  explicit operator bool() const { return Ok(); }
};

// What becomes of a file longer than the bound: refused, or its start read
// (a record file whose layout has a fixed length, read from its beginning).
enum class TLongFile { Refuse, ReadStart };

// Opens `path` as a plain file for `flags` (O_RDONLY or O_RDWR), never
// blocking and never inherited by a child. Missing when there is no such
// file; Failed with the reason for anything else, a folder, a device or a
// pipe among them. `size` receives the size of the file opened.
FileCloser OpenPlainFile(const std::string& path, int flags, TFileRead& result, std::uintmax_t& size,
                         const std::string& what = "file");

// Reads `path` into `bytes` when it is a plain file of at most `maxBytes`
// (or its first `maxBytes`, with TLongFile::ReadStart); `what` names the
// kind of file in the messages ("the recording"). A file that shrinks while
// it is read gives what is there; one that grows is taken as it was opened.
TFileRead ReadFileBytes(const std::string& path, std::string& bytes, std::uintmax_t maxBytes,
                        const std::string& what = "file", TLongFile longFile = TLongFile::Refuse);

// A size as words for messages: "16 MB", "468 kB", "100 bytes".
std::string SizeText(std::uintmax_t bytes);
