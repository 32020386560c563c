// settings.ini: lenient reading (a table of what players and editors leave
// in such files), rewriting that keeps the lines it does not change, and
// the file on disk (missing, a folder, oversized, made once with defaults).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Global.h"
#include "engine/Options.h"
#include "engine/Settings.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

TEST(Settings, ReadingIsLenient) {
  struct TCase {
    std::string Text;
    int Scale;
  };
  using namespace std::string_literals;
  for (const TCase& c : std::vector<TCase>{
           {"", 0},
           {"scale=2", 2},
           {"  Scale = 3  \r\n", 3},
           {"SCALE=AUTO\n", 0},
           {"scale = 8", 8},
           {"scale=08", 8},
           {"scale=0", 0},  // out of range: the default
           {"scale=9", 0},
           {"scale=-1", 0},
           {"scale=2x", 0},
           {"scale=2.0", 0},
           {"scale=", 0},
           {"scale", 0},
           {"=2", 0},
           {"scale=99999999999999999999", 0},
           {"scales=2", 0},  // another key
           {"[display]\nscale=2\n", 2},
           {"; scale=3\n# scale=3\n", 0},
           {"scale=2 ; as I like it", 2},
           {"scale=2\nscale=garbage\n", 2},  // a bad line changes nothing
           {"scale=2\nscale=3\n", 3},        // the later good line wins
           {"volume=7\nname=x=y\nscale=2\n", 2},
           {"\xEF\xBB\xBFscale=2\n", 2},  // a byte-order mark
           {"\xff\xfe\x01\x02\n"s + "\0\0scale=3\0"s + "\nscale=2\n", 2},
           {"scale=3", 3},  // no newline at the end
       }) {
    EXPECT_EQ(ParseSettings(c.Text).Scale, c.Scale) << "text: " << c.Text;
  }
}

TEST(Settings, VolumesAreReadFrom0To100AndABadValueKeepsTheDefault) {
  struct Case {
    const char* text;
    int music, sound;
  };
  for (const Case c :
       {Case{"", 100, 100}, Case{"music_volume = 0\nsound_volume=35", 0, 35},
        Case{"MUSIC_VOLUME = 100 ; full", 100, 100}, Case{"music_volume = 101", 100, 100},
        Case{"music_volume = -5\nsound_volume = 50%", 100, 100}, Case{"sound_volume = 7\nsound_volume = x", 100, 7}}) {
    const TSettings s = ParseSettings(c.text);
    EXPECT_EQ(s.MusicVolume, c.music) << c.text;
    EXPECT_EQ(s.SoundVolume, c.sound) << c.text;
  }
}

TEST(Settings, RewritingKeepsTheLinesItDoesNotChange) {
  TSettings two;
  two.Scale = 2;
  EXPECT_EQ(SettingsText("", two), "scale = 2\n");
  EXPECT_EQ(SettingsText("; mine\r\n[display]\nvolume = 7\n", two), "; mine\n[display]\nvolume = 7\nscale = 2\n");
  // The first line of the key is replaced where it stands, its repeats go.
  EXPECT_EQ(SettingsText("a=1\nSCALE=5\nb=2\nscale=oops\n", two), "a=1\nscale = 2\nb=2\n");
  EXPECT_EQ(SettingsText("a=1\nscale=3", TSettings{}), "a=1\nscale = auto\n");
  // A volume gets a line only when it is not the default, or had one.
  TSettings quiet;
  quiet.MusicVolume = 40;
  EXPECT_EQ(SettingsText("sound_volume = 7\n", quiet), "sound_volume = 100\nscale = auto\nmusic_volume = 40\n");
  // What was written reads back.
  for (int s = 0; s <= kMaxScaleSetting; ++s) {
    TSettings t;
    t.Scale = s;
    EXPECT_EQ(ParseSettings(SettingsText("x=1\n", t)), t);
  }
}

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override { DataFolders.Options = dir_.string() + "/"; }
  void TearDown() override {}
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  TDataFolderScope folders_;
  TTempFolder folder_{"cw-settings"};
  const fs::path& dir_ = folder_.Path();
};

TEST_F(SettingsFile, IsMadeOnceWithItsDefaultsBesideTheOptionsAndRewrittenWhole) {
  const std::string path = SettingsFilePath();
  EXPECT_EQ(path, DataFolders.Options + "settings.ini");
  EXPECT_EQ(ReadSettings(path), TSettings{}) << "missing: the defaults";
  ASSERT_TRUE(CreateDefaultSettings(path));
  const std::string made = Slurp(path);
  EXPECT_NE(made.find("scale = auto\n"), std::string::npos) << made;
  EXPECT_NE(made.find("music_volume = 100\n"), std::string::npos) << made;
  EXPECT_NE(made.find("sound_volume = 100\n"), std::string::npos) << made;
  EXPECT_EQ(ReadSettings(path), TSettings{});

  // The player's own lines survive a rewrite; the file is never made again.
  {
    std::ofstream out(path, std::ios::app);
    out << "fancy = yes\n";
  }
  TSettings three;
  three.Scale = 3;
  ASSERT_TRUE(WriteSettings(path, three));
  EXPECT_FALSE(CreateDefaultSettings(path));
  EXPECT_EQ(ReadSettings(path).Scale, 3);
  const std::string rewritten = Slurp(path);
  EXPECT_NE(rewritten.find("fancy = yes\n"), std::string::npos) << rewritten;
  EXPECT_NE(rewritten.find("; Cavewright's settings"), std::string::npos) << rewritten;
  EXPECT_EQ(rewritten.find("scale = auto"), std::string::npos) << rewritten;
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir_)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"settings.ini"}) << "no side file is left behind";
}

TEST_F(SettingsFile, WhatIsNoFileOrTooLargeGivesTheDefaultsOrItsStart) {
  const std::string path = SettingsFilePath();
  fs::create_directory(path);  // a folder by that name
  EXPECT_EQ(ReadSettings(path), TSettings{});
  EXPECT_FALSE(CreateDefaultSettings(path));
  EXPECT_FALSE(WriteSettings(path, TSettings{}));
  EXPECT_TRUE(fs::is_directory(path));
  fs::remove(path);

  // A huge file: its start is read, the rest ignored.
  {
    std::ofstream out(path, std::ios::binary);
    out << "scale=2\n" << std::string(1 << 20, 'x') << "\nscale=3\n";
  }
  EXPECT_EQ(ReadSettings(path).Scale, 2);
}

}  // namespace
