#include "engine/Global.h"
#include "engine/Levels.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include "engine/Errors.h"
#include "engine/FileLock.h"
#include "engine/FileRead.h"
#include "engine/FileWrite.h"
#include "engine/Host.h"
#include "engine/UserData.h"

namespace {
constexpr int kReservedOffset = 4;
constexpr int kTilesOffset = 20;

constexpr const char* kSetFileKind = "level map set file";

// Byte offset of record n (1-based); 64-bit so a huge n cannot overflow.
std::int64_t RecordOffset(int n) { return static_cast<std::int64_t>(n - 1) * kLevelRecordSize; }

std::string FileText(const std::string& setName) { return "\"" + setName + ".lms\""; }

[[noreturn]] void ThrowCannotOpen(const std::string& setName, const std::string& path, const TFileRead& read = {}) {
  if (path.empty()) throw EInOutError("Cannot open level map set " + FileText(setName) + ": not a valid set name");
  // The system's reason: a link that loops or a folder that may not be
  // entered is no missing file.
  std::string why = read.Outcome == TReadOutcome::Missing ? "file not found" : std::strerror(read.SystemError);
  if (read.SystemError == EISDIR || read.SystemError == EINVAL) why = "not a readable file";
  throw EInOutError("Cannot open level map set file " + path + ": " + why);
}

[[noreturn]] void ThrowTooLarge(const std::string& path) {
  throw EInOutError("Cannot open level map set file " + path + ": it holds more than " + std::to_string(kMaxSetLevels) +
                    " levels, more than the game can number");
}

// Opens the set's file for reading; throws naming it when it cannot be.
FileCloser OpenSet(const std::string& setName, const std::string& path, std::uintmax_t& size) {
  if (path.empty()) ThrowCannotOpen(setName, path);
  TFileRead read;
  FileCloser file = OpenPlainFile(path, O_RDONLY, read, size, kSetFileKind);
  if (!file) ThrowCannotOpen(setName, path, read);
  return file;
}

// All of `size` bytes at `offset`, however many reads or writes it takes.
template <typename Transfer>
bool TransferAll(Transfer transfer, std::size_t size, std::int64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = transfer(done, size - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}
}  // namespace

bool IsSafeMapSetName(const std::string& name) {
  if (name.empty() || name.size() > static_cast<size_t>(kMapSetNameMax)) return false;
  if (name[0] == '.') return false;
  if (name.find("..") != std::string::npos) return false;
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || ch == '/' || ch == '\\') return false;
  }
  return true;
}

std::string LevelFilePath(const std::string& setName) {
  if (!IsSafeMapSetName(setName)) return {};
  std::string own = DataFolders.LevelMaps + setName + ".lms";
  if (DataFolders.ShippedLevelMaps.empty()) return own;
  // The player's copy wins over the shipped set of the same name.
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(own, ec))) return own;
  std::string shipped = DataFolders.ShippedLevelMaps + setName + ".lms";
  return std::filesystem::exists(std::filesystem::symlink_status(shipped, ec)) ? shipped : own;
}

void EncodeLevel(const TLevelMap& level, std::uint8_t* bytes) {
  const auto status = static_cast<std::uint32_t>(level.Status);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(status >> (8 * i));
  for (int i = 0; i < 16; ++i) bytes[kReservedOffset + i] = level.Reserved[i];
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) bytes[kTilesOffset + r * kCols + c] = level.Tiles[r][c];
}

void DecodeLevel(const std::uint8_t* bytes, TLevelMap& level) {
  std::uint32_t status = 0;
  for (int i = 0; i < 4; ++i) status |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  level.Status = static_cast<std::int32_t>(status);
  for (int i = 0; i < 16; ++i) level.Reserved[i] = bytes[kReservedOffset + i];
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) level.Tiles[r][c] = bytes[kTilesOffset + r * kCols + c];
}

std::vector<TLevelMap> DecodeLevelSet(const std::uint8_t* bytes, std::size_t size, std::size_t* tailBytes) {
  std::vector<TLevelMap> levels(size / kLevelRecordSize);
  for (std::size_t i = 0; i < levels.size(); ++i) DecodeLevel(bytes + i * kLevelRecordSize, levels[i]);
  if (tailBytes) *tailBytes = size % kLevelRecordSize;
  return levels;
}

int CountLevels(const std::string& setName) {
  const std::string path = LevelFilePath(setName);
  std::uintmax_t size = 0;
  OpenSet(setName, path, size);
  if (size / kLevelRecordSize > static_cast<std::uintmax_t>(kMaxSetLevels)) ThrowTooLarge(path);
  return static_cast<int>(size / kLevelRecordSize);
}

std::vector<TLevelMap> ReadSet(const std::string& setName) {
  const std::string path = LevelFilePath(setName);
  if (path.empty()) ThrowCannotOpen(setName, path);
  std::string bytes;
  const TFileRead read = ReadFileBytes(path, bytes, kMaxSetFileBytes, kSetFileKind);
  if (read.SystemError == EFBIG) ThrowTooLarge(path);
  if (!read) ThrowCannotOpen(setName, path, read);
  // A file cut short meanwhile gives the whole records that are there.
  return DecodeLevelSet(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

bool ReadLevel(const std::string& setName, int n, TLevelMap& dest) {
  const std::string path = LevelFilePath(setName);
  std::uintmax_t size = 0;
  const FileCloser file = OpenSet(setName, path, size);
  if (n < 1) return false;
  std::array<std::uint8_t, kLevelRecordSize> bytes{};
  // Only a whole record is taken: an incomplete tail leaves dest as it was.
  const bool whole = TransferAll(
      [&](std::size_t at, std::size_t left, off_t offset) { return pread(file.Fd(), bytes.data() + at, left, offset); },
      bytes.size(), RecordOffset(n));
  if (!whole) return false;
  DecodeLevel(bytes.data(), dest);
  return true;
}

namespace {
// Writes record n of the file at `path` (the set's own copy, prepared), or
// after its last whole record when appending, n then receiving the number
// written. The record reaches the disk before this returns, as a whole-file
// write does: a power cut cannot leave it half written in the cache. The
// system's error, or ERANGE for a record past the end.
int WriteRecordAt(const std::string& path, int& n, bool append, const TLevelMap& source) {
  // A file that is there but read-only must not read as a missing one.
  TFileRead opened;
  std::uintmax_t size = 0;
  FileCloser file = OpenPlainFile(path, O_RDWR, opened, size, kSetFileKind);
  if (!file) return opened.SystemError != 0 ? opened.SystemError : EIO;
  const std::int64_t wholeBytes = static_cast<std::int64_t>(size / kLevelRecordSize * kLevelRecordSize);
  if (append) {
    const std::int64_t count = wholeBytes / kLevelRecordSize;
    n = count >= INT32_MAX ? -1 : static_cast<int>(count + 1);
  }
  // Record n may replace an existing record or be appended right after the
  // last whole one; anything further would leave a gap of garbage levels.
  int error = 0;
  std::array<std::uint8_t, kLevelRecordSize> bytes{};
  EncodeLevel(source, bytes.data());
  if (n < 1 || RecordOffset(n) > wholeBytes) {
    error = ERANGE;
  } else if (n > kMaxSetLevels) {
    error = EFBIG;
  } else if (!TransferAll([&](std::size_t at, std::size_t left,
                              off_t offset) { return pwrite(file.Fd(), bytes.data() + at, left, offset); },
                          bytes.size(), RecordOffset(n)) ||
             fsync(file.Fd()) != 0) {
    error = errno != 0 ? errno : EIO;
  }
  const int closed = file.Close();
  return error != 0 ? error : closed;
}

void ShowWriteError(const std::string& path, int n, int error) {
  if (error == EFBIG) {
    Host().ShowMessage("Cannot add a level to level map set file " + path + ": it holds " +
                       std::to_string(kMaxSetLevels) + " levels, as many as the game can number");
  } else if (error == ERANGE) {
    Host().ShowMessage("Cannot write level " + std::to_string(n) + " of level map set file " + path +
                       ": the set has no such level");
  } else {
    Host().ShowMessage("Cannot write level map set file " + path + ": " + std::strerror(error));
  }
}

// Writes record n (or appends); the caller holds the set's lock, under
// which `change` (when given) runs after reading the record. The number
// written, or 0.
int WriteLevelUnderLock(const std::string& setName, int n, bool append, const TLevelMap& source,
                        const std::function<void(TLevelMap&)>* change) {
  // A shipped set is copied to the player's folder before its first change.
  std::string copyError;
  const std::string path = PrepareSetForWriting(setName, copyError);
  if (path.empty()) {
    Host().ShowMessage(copyError);
    return 0;
  }
  TLevelMap level = source;
  if (change) {
    if (!ReadLevel(setName, n, level)) return 0;
    (*change)(level);
  }
  const int error = WriteRecordAt(path, n, append, level);
  if (error != 0) {
    ShowWriteError(path, n, error);
    return 0;
  }
  return n;
}

int WriteLevelLocked(const std::string& setName, int n, bool append, const TLevelMap& source,
                     const std::function<void(TLevelMap&)>* change) {
  TFileLock lock(SetLockPath(setName));
  // A record written in place in a folder that takes no lock file could
  // meet another copy's write: it is refused like a lock that is taken.
  if (!lock || lock.State() == TFileLock::TState::ReadOnlyFolder) {
    Host().ShowMessage(lock.Error());
    return 0;
  }
  return WriteLevelUnderLock(setName, n, append, source, change);
}
}  // namespace

std::string SetLockPath(const std::string& setName) {
  // The lock is the player's copy's, which is what is written.
  return IsSafeMapSetName(setName) ? DataFolders.LevelMaps + setName + ".lms" : DataFolders.LevelMaps + ".invalid";
}

int WriteLevelHeld(const std::string& setName, int n, bool append, const TLevelMap& source) {
  return WriteLevelUnderLock(setName, n, append, source, nullptr);
}

bool WriteLevel(const std::string& setName, int n, const TLevelMap& source) {
  return WriteLevelLocked(setName, n, false, source, nullptr) > 0;
}

int AppendLevel(const std::string& setName, const TLevelMap& source) {
  return WriteLevelLocked(setName, 0, true, source, nullptr);
}

bool UpdateLevel(const std::string& setName, int n, const std::function<void(TLevelMap&)>& change) {
  if (n < 1) return false;
  try {
    return WriteLevelLocked(setName, n, false, TLevelMap{}, &change) > 0;
  } catch (const EInOutError& e) {
    Host().ShowMessage(e.what());
    return false;
  }
}

void CreateSet(const std::string& setName) {
  if (!IsSafeMapSetName(setName)) ThrowCannotOpen(setName, {});
  std::string folderError;
  const std::string path = PrepareSetForWriting(setName, folderError, false);
  if (path.empty()) throw EInOutError(folderError);
  // Created exclusively: a set that appeared since the names were listed
  // (another copy of the game made it, or the player copied it in), or a
  // shipped set of that name, is never emptied; a planted link is not
  // followed.
  const std::string shipped =
      DataFolders.ShippedLevelMaps.empty() ? std::string() : DataFolders.ShippedLevelMaps + setName + ".lms";
  struct stat st {};
  if (!shipped.empty() && lstat(shipped.c_str(), &st) == 0)
    throw EInOutError("Cannot create level map set file " + path + ": the set " + shipped + " exists already");
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST)
      throw EInOutError("Cannot create level map set file " + path + ": a set of that name exists already");
    throw EInOutError("Cannot create level map set file: Cannot write " + path + ": " + std::strerror(errno));
  }
  if (close(fd) != 0) {
    const int error = errno;
    unlink(path.c_str());
    throw EInOutError("Cannot create level map set file: Cannot write " + path + ": " + std::strerror(error));
  }
}

std::uint64_t LevelSetStamp(const std::vector<TLevelMap>& levels) {
  // FNV-1a over the records as stored.
  std::uint64_t hash = 14695981039346656037ull;
  std::array<std::uint8_t, kLevelRecordSize> bytes{};
  for (const TLevelMap& level : levels) {
    EncodeLevel(level, bytes.data());
    for (const std::uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
  }
  return hash ^ levels.size();
}

bool RewriteSetHeld(const std::string& setName, const std::vector<TLevelMap>& levels, std::string* error) {
  // Written whole, so a shipped set needs no copy first: the new file goes
  // to the player's folder.
  std::string folderError;
  const std::string path = PrepareSetForWriting(setName, folderError, false);
  if (path.empty()) {
    if (error) *error = folderError;
    return false;
  }
  // The records go to a side file that replaces the set only once it is
  // complete, so a failure part way never costs the levels already stored.
  std::string bytes(levels.size() * kLevelRecordSize, '\0');
  for (size_t i = 0; i < levels.size(); ++i)
    EncodeLevel(levels[i], reinterpret_cast<std::uint8_t*>(bytes.data()) + i * kLevelRecordSize);
  const TWriteResult result = WriteFileReplacing(path, bytes);
  if (!result.Ok && error) *error = result.Error;
  return result.Ok;
}

TReadOutcome ReadSetAsItStands(const std::string& setName, std::vector<TLevelMap>& levels, std::string& error) {
  levels.clear();
  const std::string current = LevelFilePath(setName);
  std::string bytes;
  TFileRead read;
  if (current.empty()) read.Outcome = TReadOutcome::Missing;
  else read = ReadFileBytes(current, bytes, kMaxSetFileBytes, kSetFileKind);
  if (read.Outcome == TReadOutcome::Failed) error = read.Error;
  if (read.Outcome == TReadOutcome::Read)
    levels = DecodeLevelSet(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return read.Outcome;
}

std::string SetChangedMessage(const std::string& setName) {
  const std::string current = LevelFilePath(setName);
  return "The level map set file " + (current.empty() ? FileText(setName) : current) +
         " has been changed by another copy of the game since it was opened here; open it again to see its levels.";
}

bool RewriteSet(const std::string& setName, const std::vector<TLevelMap>& levels, std::string* error,
                const std::uint64_t* expected) {
  TFileLock lock(SetLockPath(setName));
  if (!lock) {
    if (error) *error = lock.Error();
    return false;
  }
  if (expected) {
    // The whole new order cannot be merged with another copy's change: the
    // set must still be what was read.
    std::vector<TLevelMap> now;
    std::string why;
    const TReadOutcome outcome = ReadSetAsItStands(setName, now, why);
    if (outcome == TReadOutcome::Failed) {
      if (error) *error = why;
      return false;
    }
    if (outcome == TReadOutcome::Missing || LevelSetStamp(now) != *expected) {
      if (error) *error = SetChangedMessage(setName);
      return false;
    }
  }
  return RewriteSetHeld(setName, levels, error);
}
