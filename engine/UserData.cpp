/*
 * Decides where options, high scores and level map sets are kept and records the choice in the
 * global DataFolders. The program folder is used when it can be written and the game is not
 * installed. Otherwise the player's folder from UserDataFolder takes the writable files, and
 * ShippedLevelMaps keeps pointing at the program's "Level Maps" so shipped sets are still read.
 * SetUpDataFolders creates that folder at start and PointAtDataFolders only points at it.
 * PrepareSetForWriting later copies a shipped set into the player's "Level Maps" before it is
 * changed.
 */
#include "engine/Global.h"
#include "engine/UserData.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/FileRead.h"
#include "engine/FileWrite.h"
#include "engine/Levels.h"
#include "engine/Options.h"

namespace fs = std::filesystem;

namespace {

// The closing clause of every message saying the player's changes cannot be kept.
constexpr const char* kNothingKept = "your settings, high scores, saved games and map sets will not be kept.";

// A null or relative value counts as unset.
bool Absolute(const char* path) { return path != nullptr && path[0] == '/'; }

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

bool Exists(const std::string& path) {
  // symlink_status does not follow links, so a link counts as present even when its target is
  // missing. When the status cannot be read, the path counts as missing.
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Makes every missing folder of `folder` with mode 0700 (less the umask).
bool MakeFolders(const std::string& folder, std::string& why) {
  std::string path;
  size_t at = 0;
  // Makes each prefix that ends before a '/', then the whole path. Example: "/home/u/x/" tries
  // "/home", "/home/u", "/home/u/x" and "/home/u/x/", skipping the leading "/" alone.
  while (at < folder.size()) {
    const size_t slash = folder.find('/', at + 1);
    path = folder.substr(0, slash == std::string::npos ? folder.size() : slash);
    at = slash == std::string::npos ? folder.size() : slash;
    if (path.empty() || path == "/") continue;
    // EEXIST is accepted for a prefix that already exists. A plain file of that name gives the
    // same error, so the stat below checks that the full path really is a folder.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
      why = std::strerror(errno);
      return false;
    }
  }
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) {
    why = std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    why = std::strerror(ENOTDIR);
    return false;
  }
  return true;
}

}  // namespace

bool ProgramFolderWritable(const std::string& programFolder) {
  // programFolder must end in '/' for the "Level Maps" path to be right.
  if (access(programFolder.c_str(), W_OK) != 0) return false;
  const std::string maps = programFolder + "Level Maps";
  // errno is read only when this access failed. A missing "Level Maps" can be created later, so it
  // does not make the folder unwritable.
  return access(maps.c_str(), W_OK) == 0 || errno == ENOENT;
}

std::string UserDataFolder(const char* xdgDataHome, const char* home) {
  // The XDG rules: a value that is empty or not absolute is ignored.
  if (Absolute(xdgDataHome)) return WithSlash(xdgDataHome) + "cavewright/";
  if (Absolute(home)) return WithSlash(home) + ".local/share/cavewright/";
  return {};
}

TDataFolderChoice ChooseDataFolders(const std::string& programFolder, bool programWritable, const char* xdgDataHome,
                                    const char* home) {
  TDataFolderChoice folders;
  folders.Options = programFolder;
  folders.LevelMaps = programFolder + "Level Maps/";
  // A writable program folder keeps everything and leaves ShippedLevelMaps unset, Message empty
  // and UserFolder false.
  if (programWritable) return folders;
  const std::string user = UserDataFolder(xdgDataHome, home);
  if (user.empty()) {
    folders.Message =
        "The program folder " + programFolder +
        " cannot be written, and neither XDG_DATA_HOME nor HOME names a folder for your own files: " + kNothingKept;
    return folders;
  }
  // Shipped sets are still read from the program folder, while the player's own copies go to the
  // player's folder.
  folders.ShippedLevelMaps = folders.LevelMaps;
  folders.Options = user;
  folders.LevelMaps = user + "Level Maps/";
  folders.UserFolder = true;
  return folders;
}

bool CreateUserFolder(const std::string& folder, std::string& error) {
  // The player's folder is made before its two subfolders, and the first failure stops the loop
  // with that path in the message.
  for (const std::string& path : {folder, folder + "High Scores/", folder + "Level Maps/"}) {
    std::string why;
    if (!MakeFolders(path, why)) {
      error = "Cannot create the folder " + path + ": " + why;
      return false;
    }
  }
  return true;
}

namespace {

TDataFolderChoice StartFolders(const std::string& programFolder, bool installed) {
  // An installed game never asks whether the program folder is writable: && short-circuits, so it
  // always chooses the player's folder.
  return ChooseDataFolders(programFolder, !installed && ProgramFolderWritable(programFolder),
                           std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

}  // namespace

void PointAtDataFolders(const std::string& programFolder, bool installed) {
  const TDataFolderChoice folders = StartFolders(programFolder, installed);
  DataFolders = folders;
}

std::string SetUpDataFolders(const std::string& programFolder, bool installed) {
  TDataFolderChoice folders = StartFolders(programFolder, installed);
  if (folders.UserFolder) {
    std::string error;
    if (!CreateUserFolder(folders.Options, error)) {
      std::error_code ec;
      // If the folder exists but a subfolder failed, the player's folder is kept. Only when the
      // folder itself is missing does the choice fall back: with programWritable true,
      // ChooseDataFolders returns the plain program folders with UserFolder false.
      if (!fs::is_directory(folders.Options, ec)) {
        // Nowhere to keep anything: the program folder as it is.
        folders = ChooseDataFolders(programFolder, true, nullptr, nullptr);
      }
      folders.Message = error + "; " + kNothingKept;
    } else if (access(folders.Options.c_str(), W_OK) != 0) {
      folders.Message =
          "Cannot write the folder " + folders.Options + ": " + std::strerror(errno) + "; " + kNothingKept;
    }
  }
  DataFolders = folders;
  return folders.Message;
}

std::string PrepareSetForWriting(const std::string& setName, std::string& error, bool copyShipped) {
  error.clear();
  // The name is checked before it is joined into a path.
  if (!IsSafeMapSetName(setName)) {
    error = "Cannot write level map set \"" + setName + ".lms\": not a valid set name";
    return {};
  }
  const std::string own = DataFolders.LevelMaps + setName + ".lms";
  // A program folder that keeps every set, or a set the player has already.
  if (DataFolders.ShippedLevelMaps.empty() || Exists(own)) return own;
  std::string why;
  std::error_code ec;
  // The folder is created only when missing. The is_directory error code is not looked at, so a
  // failed check leads to MakeFolders, which reports its own reason.
  if (!fs::is_directory(DataFolders.LevelMaps, ec) && !MakeFolders(DataFolders.LevelMaps, why)) {
    error = "Cannot create the folder " + DataFolders.LevelMaps + ": " + why;
    return {};
  }
  const std::string shipped = DataFolders.ShippedLevelMaps + setName + ".lms";
  // With copyShipped false, or no shipped set of this name, the caller writes a new file at own
  // and nothing is copied.
  if (!copyShipped || !Exists(shipped)) return own;
  std::string bytes;
  if (const TFileRead read = ReadFileBytes(shipped, bytes, kMaxSetFileBytes, "level map set file"); !read) {
    error = "Cannot copy level map set file " + shipped + " to " + own + ": " + read.Why;
    return {};
  }
  const TWriteResult written = WriteFileReplacing(own, bytes);
  if (!written) {
    // The writer's text names the file; only its reason is added here.
    const std::string prefix = "Cannot write " + own + ": ";
    // Example: a writer error "Cannot write <own>: No space left on device" leaves "No space left
    // on device"; any other form is kept whole.
    why = written.Error.compare(0, prefix.size(), prefix) == 0 ? written.Error.substr(prefix.size()) : written.Error;
    error = "Cannot copy level map set file " + shipped + " to " + own + ": " + why;
    return {};
  }
  return own;
}
