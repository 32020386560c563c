// What every test that touches files shares: a folder of the test's own, and
// the data folders the rules use pointed there and put back afterwards.
// Header only, so that the engine, window and tool tests all use it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/Global.h"

// An empty folder under the temporary folder, named after `prefix`, the
// process and the running test, removed with everything in it when it goes
// (write and search rights a test took away are given back first).
class TTempFolder {
 public:
  explicit TTempFolder(const std::string& prefix) {
    std::string name = prefix + "-" + std::to_string(getpid());
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
      name += std::string("-") + info->test_suite_name() + "." + info->name();
    for (char& c : name)
      if (c == '/') c = '_';  // parameterised tests are named "Suite/Name/0"
    path_ = std::filesystem::temp_directory_path() / name;
    Remove();
    std::filesystem::create_directories(path_);
  }
  ~TTempFolder() { Remove(); }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The folder as the rules want a folder: with a trailing '/'.
  std::string Slash() const { return path_.string() + "/"; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  void Remove() const {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::symlink_status(path_, ec).type() == fs::file_type::not_found) return;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (fs::recursive_directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code se;
      if (it->symlink_status(se).type() == fs::file_type::directory)
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, se);
    }
    fs::remove_all(path_, ec);
  }
  std::filesystem::path path_;
};

// The folders the rules read and write (the options and records, the sets,
// the shipped sets), as they were when the scope began, put back when it
// ends; a test points them where it likes meanwhile.
class TDataFolderScope {
 public:
  TDataFolderScope() = default;
  ~TDataFolderScope() { DataFolders = saved_; }
  TDataFolderScope(const TDataFolderScope&) = delete;
  TDataFolderScope& operator=(const TDataFolderScope&) = delete;

 private:
  TDataFolders saved_ = DataFolders;
};
