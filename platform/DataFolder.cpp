// The program folder, or the installed data folder beside the executable.
#include "platform/DataFolder.h"

#include <filesystem>
#include <system_error>

#ifndef CW_INSTALLED_DATA
// The data folder's path relative to the executable's folder, unless the build defines another
// one.
#define CW_INSTALLED_DATA "../share/games/cavewright"
#endif

namespace {

std::string WithSeparator(std::string folder) {
  // The folder.back() test below needs a non-empty string, so an empty folder is read as the
  // current directory.
  if (folder.empty()) folder = "./";
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

bool HoldsGameFiles(const std::string& folder) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(WithSeparator(folder)) / "Assets" / "Intro.png", ec);
}

std::string FindGameFolder(const std::string& exeFolder, const std::string& installed) {
  const std::string own = WithSeparator(exeFolder);
  // The executable's own folder wins whenever it holds the files, so a portable folder is never
  // redirected; an empty installed path leaves nothing else to try.
  if (HoldsGameFiles(own) || installed.empty()) return own;
  const std::string data = WithSeparator((std::filesystem::path(own) / installed).lexically_normal().string());
  return HoldsGameFiles(data) ? data : own;
}

bool IsInstalledGameFolder(const std::string& exeFolder, const std::string& installed) {
  // This compares against the separator-ended form that FindGameFolder returns for the own folder,
  // so "bin" and "bin/" count as the same folder.
  return FindGameFolder(exeFolder, installed) != WithSeparator(exeFolder);
}

std::string InstalledDataPath() { return CW_INSTALLED_DATA; }
