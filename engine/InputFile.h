// Reading a whole input file that came from outside (a recording, a text
// set, a set file named on the command line) without trusting what the path
// names: only a plain file is read, never a device, a pipe or a folder, and
// never one larger than the caller's bound, so that neither a file that
// never ends nor one of many gigabytes can hang or exhaust the program.
#pragma once

#include <cstdint>
#include <string>

struct TInputRead {
  bool Ok = false;
  // On failure, the path and the reason, ready for a message:
  // "/dev/zero is not a plain file", "x.txt is larger than 16 MB".
  std::string Error;
  explicit operator bool() const { return Ok; }
};

// Reads all of `path` into `out` when it is a plain file of at most
// `maxBytes`; `what` names the kind of file in the messages ("recording").
// Opening never blocks (a named pipe is refused, not waited on), and the
// size is taken from the file opened, not from a second look at the path.
TInputRead ReadPlainFile(const std::string& path, std::uintmax_t maxBytes, std::string& out,
                         const std::string& what = "file");

// The size limit as words for messages: "16 MB", "468 kB", "100 bytes".
std::string SizeText(std::uintmax_t bytes);
