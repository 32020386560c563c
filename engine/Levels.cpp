#include "engine/Levels.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/Errors.h"
#include "engine/FileWrite.h"
#include "engine/Host.h"
#include "engine/UserData.h"

std::string LevelMapsFolder;
std::string ShippedLevelMapsFolder;

namespace {
constexpr int kReservedOffset = 4;
constexpr int kTilesOffset = 20;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Byte offset of record n (1-based); 64-bit so a huge n cannot overflow.
std::int64_t RecordOffset(int n) { return static_cast<std::int64_t>(n - 1) * kLevelRecordSize; }

bool IsRegularFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// Opens an existing set file; null when the name is unsafe, the file is
// missing, is not a plain file, or cannot be opened in this mode.
FilePtr OpenExisting(const std::string& path, const char* mode) {
  if (!IsRegularFile(path)) return nullptr;
  return FilePtr(std::fopen(path.c_str(), mode));
}

std::string FileText(const std::string& setName) { return "\"" + setName + ".lms\""; }

[[noreturn]] void ThrowCannotOpen(const std::string& setName, const std::string& path) {
  if (path.empty()) throw EInOutError("Cannot open level map set " + FileText(setName) + ": not a valid set name");
  std::error_code ec;
  const bool exists = std::filesystem::exists(path, ec);
  throw EInOutError("Cannot open level map set file " + path + ": " +
                    (exists ? "not a readable file" : "file not found"));
}

std::int64_t FileSize(std::FILE* f) {
  if (fseeko(f, 0, SEEK_END) != 0) return -1;
  return static_cast<std::int64_t>(ftello(f));
}

bool WriteRecord(std::FILE* f, const TLevelMap& level) {
  std::array<std::uint8_t, kLevelRecordSize> bytes{};
  EncodeLevel(level, bytes.data());
  return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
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
  std::string own = LevelMapsFolder + setName + ".lms";
  if (ShippedLevelMapsFolder.empty()) return own;
  // The player's copy wins over the shipped set of the same name.
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(own, ec))) return own;
  std::string shipped = ShippedLevelMapsFolder + setName + ".lms";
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

namespace {
[[noreturn]] void ThrowTooLarge(const std::string& path) {
  throw EInOutError("Cannot open level map set file " + path + ": it holds more than " +
                    std::to_string(kMaxSetLevels) + " levels, more than the game can number");
}
}  // namespace

int CountLevels(const std::string& setName) {
  const std::string path = LevelFilePath(setName);
  FilePtr f = OpenExisting(path, "rb");
  if (!f) ThrowCannotOpen(setName, path);
  const std::int64_t size = FileSize(f.get());
  if (size < 0) throw EInOutError("Cannot read the size of level map set file " + path);
  const std::int64_t count = size / kLevelRecordSize;
  if (count > kMaxSetLevels) ThrowTooLarge(path);
  return static_cast<int>(count);
}

std::vector<TLevelMap> ReadSet(const std::string& setName) {
  const std::string path = LevelFilePath(setName);
  FilePtr f = OpenExisting(path, "rb");
  if (!f) ThrowCannotOpen(setName, path);
  const std::int64_t size = FileSize(f.get());
  if (size < 0) throw EInOutError("Cannot read the size of level map set file " + path);
  if (size / kLevelRecordSize > kMaxSetLevels) ThrowTooLarge(path);
  std::vector<std::uint8_t> bytes(static_cast<size_t>(size / kLevelRecordSize * kLevelRecordSize));
  if (fseeko(f.get(), 0, SEEK_SET) != 0) throw EInOutError("Cannot read level map set file " + path);
  // A file cut short meanwhile gives the whole records that are there.
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), f.get());
  if (std::ferror(f.get())) throw EInOutError("Cannot read level map set file " + path + ": " + std::strerror(errno));
  return DecodeLevelSet(bytes.data(), got);
}

bool ReadLevel(const std::string& setName, int n, TLevelMap& dest) {
  const std::string path = LevelFilePath(setName);
  FilePtr f = OpenExisting(path, "rb");
  if (!f) ThrowCannotOpen(setName, path);
  if (n < 1) return false;
  if (fseeko(f.get(), static_cast<off_t>(RecordOffset(n)), SEEK_SET) != 0) return false;
  std::array<std::uint8_t, kLevelRecordSize> bytes{};
  // Only a whole record is taken: an incomplete tail leaves dest as it was.
  if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return false;
  DecodeLevel(bytes.data(), dest);
  return true;
}

bool WriteLevel(const std::string& setName, int n, const TLevelMap& source) {
  // A shipped set is copied to the player's folder before its first change.
  std::string copyError;
  const std::string path = PrepareSetForWriting(setName, copyError);
  if (path.empty()) {
    Host().ShowMessage(copyError);
    return false;
  }
  // The message names the file and the system's reason: a file that is
  // there but read-only must not read as a missing one.
  int error = 0;
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec) error = ec.value();
  else if (std::filesystem::is_directory(status)) error = EISDIR;
  else if (!std::filesystem::is_regular_file(status)) error = EINVAL;
  if (error == 0) {
    FilePtr f(std::fopen(path.c_str(), "r+b"));
    if (!f) {
      error = errno;
    } else {
      const std::int64_t size = FileSize(f.get());
      // Record n may replace an existing record or be appended right after
      // the last whole one; anything further would leave a gap of garbage
      // levels.
      if (n < 1 || size < 0 || RecordOffset(n) > size / kLevelRecordSize * kLevelRecordSize) {
        error = ERANGE;
      } else if (n > kMaxSetLevels) {
        error = EFBIG;
      } else if (fseeko(f.get(), static_cast<off_t>(RecordOffset(n)), SEEK_SET) != 0 ||
                 !WriteRecord(f.get(), source) || std::fflush(f.get()) != 0) {
        error = errno != 0 ? errno : EIO;
      }
      errno = 0;
      if (std::fclose(f.release()) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    }
  }
  if (error == EFBIG) {
    Host().ShowMessage("Cannot add a level to level map set file " + path + ": it holds " +
                       std::to_string(kMaxSetLevels) + " levels, as many as the game can number");
  } else if (error == ERANGE) {
    Host().ShowMessage("Cannot write level " + std::to_string(n) + " of level map set file " + path +
                       ": the set has no such level");
  } else if (error != 0) {
    Host().ShowMessage("Cannot write level map set file " + path + ": " + std::strerror(error));
  }
  return error == 0;
}

void CreateSet(const std::string& setName) {
  if (!IsSafeMapSetName(setName)) ThrowCannotOpen(setName, {});
  std::string folderError;
  const std::string path = PrepareSetForWriting(setName, folderError, false);
  if (path.empty()) throw EInOutError(folderError);
  // Through the whole-file writer, as every rewrite of a set: a planted
  // side file is never followed and a read-only set is not emptied.
  const TWriteResult written = WriteFileReplacing(path, {});
  if (!written) throw EInOutError("Cannot create level map set file: " + written.Error);
}

bool RewriteSet(const std::string& setName, const std::vector<TLevelMap>& levels, std::string* error) {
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
