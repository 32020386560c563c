// Reading a whole data file, telling a file that is not there (which a
// record file may start anew) from one that is there but cannot be read
// (which must be reported and never written over).
#pragma once

#include <string>

enum class TReadOutcome { Read, Missing, Failed };

// The whole of a plain file into `bytes`. Missing when there is no such
// file; Failed, with the system's reason (or "not a plain file") in `why`,
// for anything else that keeps it from being read.
TReadOutcome ReadFileBytes(const std::string& path, std::string& bytes, std::string& why);
