// The options file, the speed table, key names and binding checks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Fixture.h"
#include "support/TempFolder.h"
#include "engine/Errors.h"
#include "engine/Global.h"
#include "engine/Options.h"

namespace fs = std::filesystem;

namespace {

TOptions Defaults() {
  // The non-binding fields are set here, because DefaultKeyBindings changes only the bindings.
  TOptions o;
  o.SoundOn = 1;
  o.MusicOn = 0;
  o.Speed = 3;
  o.FullScreen = 0;
  DefaultKeyBindings(o);
  return o;
}

// A valid record that differs from the defaults in every field.
TOptions Custom() {
  TOptions o;
  o.MusicOn = 1;
  o.SoundOn = 0;
  o.Speed = 5;
  o.FullScreen = 1;
  // The modifier is k % 8, so slots cycle through 1..7 and then 0. The keys are 66 to 81, so slot
  // 1 is {1, 0x42} and slot 16 is {0, 0x51}.
  for (int k = 1; k <= kBindingCount; ++k)
    o.KeyBindings[k] = {static_cast<std::uint8_t>(k % 8), static_cast<std::uint16_t>(65 + k)};  // B .. Q
  return o;
}

std::string Encoded(const TOptions& o) {
  // Converts the encoded bytes to a string, so they can be compared directly with the file
  // contents from ReadBytes.
  const auto b = EncodeOptions(o);
  return {b.begin(), b.end()};
}

class OptionsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    DataFolders.Options = dir_.string() + "/";
    Game = TGameRecord{};
    // Speed 99 is invalid, so any valid speed seen later must have come from ReadOptions.
    Game.Options.Speed = 99;  // nothing valid is left over from before
  }
  fs::path File() const { return dir_ / "Cavewright.opt"; }

  TDataFolderScope folders_;
  TTempFolder folder_{"cw-options"};
  const fs::path& dir_ = folder_.Path();
};

TEST_F(OptionsFile, FirstStartGivesDefaultsAndWritesTheFile) {
  ReadOptions();
  EXPECT_EQ(Game.Options.SoundOn, 1);
  EXPECT_EQ(Game.Options.MusicOn, 0);
  EXPECT_EQ(Game.Options.Speed, 3);
  EXPECT_EQ(Game.Options.FullScreen, 0);
  // Speed 3 is 25 frames per second, which gives 1000 / 25 = 40 ms per frame.
  EXPECT_EQ(SpeedFps(Game.Options.Speed), 25);
  EXPECT_EQ(SpeedIntervalMs(Game.Options.Speed), 40);
  EXPECT_EQ(Game.Options.KeyBindings, Defaults().KeyBindings);
  EXPECT_EQ(fs::file_size(File()), 76u);
  EXPECT_EQ(ReadBytes(File()), Encoded(Defaults()));
}

TEST_F(OptionsFile, UnusableFileIsReplacedByDefaults) {
  const std::string good = Encoded(Custom());
  const struct {
    std::string what;
    std::string bytes;
  } cases[] = {
      {"75 bytes", good.substr(0, 75)},
      {"empty", ""},
      {"speed 0", good.substr(0, 4) + std::string("\0\0\0\0", 4) + good.substr(8)},
      {"speed 6", good.substr(0, 4) + std::string("\6\0\0\0", 4) + good.substr(8)},
      {"speed -1", good.substr(0, 4) + std::string("\xff\xff\xff\xff", 4) + good.substr(8)},
      {"modifier bit 8 in slot 1", good.substr(0, 10) + "\x08" + good.substr(11)},
      {"modifier bit 128 in slot 16", good.substr(0, 70) + "\x81" + good.substr(71)},
      // Slot 2 holds Left arrow, the default of slot 1, whose key has no name.
      {"nameless key whose default repeats another binding",
       good.substr(0, 10) + std::string("\0\0\xff\0", 4) + std::string("\0\0\x25\0", 4) + good.substr(18)},
  };
  // Each case is a broken file that must be replaced as a whole: a record one byte short, a speed
  // outside 1..5 in bytes 4 to 7, or a modifier byte with a bit that is not allowed. In the last
  // case, slot 1 holds key 255, which has no name, so it would fall back to Left arrow (37). Slot
  // 2 already has Left arrow, so the whole record falls back instead.
  for (const auto& c : cases) {
    WriteBytes(File(), c.bytes);
    // Game.Options is reset to the custom values before every read, so the defaults can only have
    // come from ReadOptions.
    Game.Options = Custom();
    ReadOptions();
    EXPECT_EQ(Encoded(Game.Options), Encoded(Defaults())) << c.what;
    EXPECT_EQ(ReadBytes(File()), Encoded(Defaults())) << c.what;
  }

  fs::remove(File());
  // A folder at the file's path cannot be replaced, so ReadOptions throws. The defaults it has
  // already put in memory stay there.
  fs::create_directory(File());  // a folder where the file should be cannot be replaced
  EXPECT_THROW(ReadOptions(), EInOutError);
  EXPECT_EQ(Encoded(Game.Options), Encoded(Defaults())) << "the defaults stay in memory";
}

TEST_F(OptionsFile, BindingsToKeysWithoutANameTakeTheirDefaults) {
  // Codes that no key sends or shows: the command would be lost for good.
  TOptions stored = Custom();
  // Keys 0 and 255 have no name, and neither does 0x1041. Only these three slots fall back to
  // their defaults, and the speed and the other bindings are kept.
  stored.KeyBindings[1].Key = 0;
  stored.KeyBindings[5] = {kCtrlBit, 0x1041};
  stored.KeyBindings[16].Key = 255;
  WriteBytes(File(), Encoded(stored));
  ReadOptions();
  TOptions want = Custom();
  want.KeyBindings[1] = Defaults().KeyBindings[1];
  want.KeyBindings[5] = Defaults().KeyBindings[5];
  want.KeyBindings[16] = Defaults().KeyBindings[16];
  EXPECT_EQ(Game.Options.KeyBindings, want.KeyBindings);
  EXPECT_EQ(Game.Options.Speed, 5) << "the rest of the record stands";
  // After the read, every slot's key must have a name.
  for (int k = 1; k <= kBindingCount; ++k) EXPECT_FALSE(KeyName(Game.Options.KeyBindings[k].Key).empty()) << k;
}

TEST_F(OptionsFile, RecordRoundTripsWithItsLayout) {
  Game.Options = Custom();
  WriteOptions();
  const std::string bytes = ReadBytes(File());
  ASSERT_EQ(bytes.size(), 76u);
  // Speed is the little-endian 4-byte value 5 in bytes 4 to 7. Bytes 0 and 8 are the two flags
  // that Custom turns on, and the remaining bytes are zero.
  EXPECT_EQ(bytes.substr(0, 10), std::string("\1\0\0\0\5\0\0\0\1\0", 10));
  // Binding k at 10 + 4(k-1): modifier, spare 0, key low, key high.
  EXPECT_EQ(bytes.substr(10, 4), std::string("\1\0\x42\0", 4));
  // Slot 16 starts at 10 + 4*15 = 70: modifier 0, spare 0, key 0x51. Bytes 74 and 75 end the
  // 76-byte record.
  EXPECT_EQ(bytes.substr(70, 6), std::string("\0\0\x51\0\0\0", 6));

  Game.Options = Defaults();
  ReadOptions();
  EXPECT_EQ(Encoded(Game.Options), Encoded(Custom()));
  EXPECT_EQ(Game.Options.KeyBindings, Custom().KeyBindings);

  // Flags other than 0 read as on and are written back as 1; spare bytes are ignored.
  std::string odd = bytes;
  // A flag byte of 0x7f reads as on. Bytes 2, 3, 9, 11 (slot 1's spare byte) and 74 are ignored,
  // so the record still encodes the same as Custom.
  odd[0] = '\x7f';
  odd[2] = odd[3] = odd[9] = odd[11] = odd[74] = '\x33';
  WriteBytes(File(), odd + "extra bytes after the record");
  ReadOptions();
  EXPECT_EQ(Encoded(Game.Options), Encoded(Custom())) << "a longer file is accepted";
  // The 28 text bytes after the record are left alone: an accepted file is not rewritten.
  EXPECT_EQ(fs::file_size(File()), 76u + 28u) << "an accepted file is not rewritten";
}

TEST_F(OptionsFile, WriteFailureThrowsAndKeepsTheOldFile) {
  Game.Options = Custom();
  WriteOptions();
  // A folder where a fixed-name side file used to go no longer matters.
  fs::create_directory(dir_ / "Cavewright.opt.tmp");
  Game.Options = Defaults();
  WriteOptions();
  EXPECT_EQ(ReadBytes(File()), Encoded(Defaults()));
  // A file the user made read-only is refused, with the file and the reason.
  fs::permissions(File(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Game.Options = Custom();
  try {
    WriteOptions();
    ADD_FAILURE() << "no throw";
  } catch (const EInOutError& e) {
    EXPECT_NE(std::string(e.what()).find("Cavewright.opt: Permission denied"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadBytes(File()), Encoded(Defaults()));

  // A folder that does not exist cannot hold the file, so WriteOptions throws.
  DataFolders.Options = (dir_ / "gone").string() + "/";
  EXPECT_THROW(WriteOptions(), EInOutError);
}

TEST(Speed, TableAndIntervalsClampOutsideRange) {
  // Speeds 1 to 5 index the table, and values below or above are clamped to the ends. Intervals
  // are 1000 / fps rounded down, for example 1000 / 15 = 66 and 1000 / 35 = 28.
  const int fps[] = {10, 10, 15, 25, 35, 50, 50};
  const int ms[] = {100, 100, 66, 40, 28, 20, 20};
  for (int speed = 0; speed <= 6; ++speed) {
    EXPECT_EQ(SpeedFps(speed), fps[speed]) << speed;
    EXPECT_EQ(SpeedIntervalMs(speed), ms[speed]) << speed;
  }
  EXPECT_EQ(SpeedFps(INT32_MIN), 10);
  EXPECT_EQ(SpeedFps(INT32_MAX), 50);
}

TEST(KeyNames, WholeTable) {
  const struct {
    int key;
    const char* name;
  } cases[] = {
      {0, ""},
      {8, "Backspace"},
      {9, "Tab"},
      {13, "Enter"},
      {16, ""},
      {17, ""},
      {18, ""},
      {19, "Pause"},
      {20, "Caps Lock"},
      {27, "Esc"},
      {32, "Space"},
      {33, "Page Up"},
      {34, "Page Down"},
      {35, "End"},
      {36, "Home"},
      {37, "Left arrow"},
      {38, "Up arrow"},
      {39, "Right arrow"},
      {40, "Down arrow"},
      {41, ""},
      {44, "Print Screen"},
      {45, "Insert"},
      {46, "Delete"},
      {47, ""},
      {48, "0"},
      {57, "9"},
      {58, ""},
      {64, ""},
      {65, "A"},
      {77, "M"},
      {90, "Z"},
      {91, ""},
      {95, ""},
      {96, "Numpad 0"},
      {105, "Numpad 9"},
      {106, "Multiply"},
      {107, "Add"},
      {108, ""},
      {109, "Subtract"},
      {110, "Decimal point"},
      {111, "Divide"},
      {112, "F1"},
      {120, "F9"},
      {121, "F10"},
      {135, "F24"},
      {136, ""},
      {144, "Num Lock"},
      {145, "Scroll Lock"},
      {186, "Semicolon"},
      {187, "Equals"},
      {188, "Comma"},
      {189, "Hyphen"},
      {190, "Period"},
      {191, "Slash"},
      {192, "Grave"},
      {219, "Open bracket"},
      {220, "Backslash"},
      {221, "Close bracket"},
      {222, "Apostrophe"},
      {223, ""},
      {255, ""},
      {0x141, ""},
      {65535, ""},
  };
  // The cast keeps every code within 16 bits. Codes that are not listed, such as the modifier keys
  // 16 to 18, gaps like 41 and 47, and anything above 222, have an empty name.
  for (const auto& c : cases) EXPECT_EQ(KeyName(static_cast<std::uint16_t>(c.key)), c.name) << c.key;
}

TEST(KeyNames, ComboTextOrderAndDefaultBindings) {
  // Modifiers always appear in the order Ctrl, Alt, Shift, whatever bits are set. A key with no
  // name leaves the text ending in "+", as with 108.
  EXPECT_EQ(KeyComboText({kShiftBit | kAltBit | kCtrlBit, 112}), "Ctrl+Alt+Shift+F1");
  EXPECT_EQ(KeyComboText({kShiftBit | kCtrlBit, 9}), "Ctrl+Shift+Tab");
  EXPECT_EQ(KeyComboText({kShiftBit | kAltBit, 9}), "Alt+Shift+Tab");
  EXPECT_EQ(KeyComboText({0, 100}), "Numpad 4");
  EXPECT_EQ(KeyComboText({kCtrlBit | kAltBit, 108}), "Ctrl+Alt+");

  const char* shown[kBindingCount + 1] = {"",       "Left arrow", "Right arrow", "Up arrow", "Down arrow", "Z",
                                          "X",      "Ctrl+A",     "Add",         "Subtract", "Esc",        "Ctrl+R",
                                          "Ctrl+S", "Ctrl+M",     "Enter",       "Ctrl+6",   "Ctrl+2"};
  TOptions o;
  o.Speed = 4;
  o.MusicOn = 1;
  DefaultKeyBindings(o);
  for (int k = 1; k <= kBindingCount; ++k) EXPECT_EQ(KeyComboText(o.KeyBindings[k]), shown[k]) << k;
  // DefaultKeyBindings leaves Speed and MusicOn as they were.
  EXPECT_EQ(o.Speed, 4) << "only the bindings change";
  EXPECT_EQ(o.MusicOn, 1);
}

// A level's hint names the keys the player has bound, not the defaults.
TEST(KeyNames, HintPlaceholdersNameTheBoundKeys) {
  TOptions o = Defaults();
  o.KeyBindings[5] = {0, 81};                     // dig left: Q
  o.KeyBindings[6] = {kCtrlBit | kShiftBit, 69};  // dig right: Ctrl+Shift+E
  o.KeyBindings[16] = {0, 0};                     // a binding without a name
  const struct {
    const char* hint;
    const char* shown;
  } cases[] = {
      {"Dig with {dig left} or {dig right}.", "Dig with Q or Ctrl+Shift+E."},
      {"{left}{right}{up}{down}", "Left arrowRight arrowUp arrowDown arrow"},
      {"Stuck? {give up}; {pause} to think, {slower} to learn.", "Stuck? Ctrl+A; Esc to think, Subtract to learn."},
      {"{faster} {end game} {sound} {music} {high scores} {next level}", "Add Ctrl+R Ctrl+S Ctrl+M Enter Ctrl+6"},
      // Not ours, unclosed, or a key without a name: left as written.
      {"{Dig Left} {dig  left} {} {{left}} {extra life}", "{Dig Left} {dig  left} {} {Left arrow} {extra life}"},
      {"an { open brace {left", "an { open brace {left"},
      {"no placeholder at all", "no placeholder at all"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WithKeyNames(c.hint, o), c.shown) << c.hint;
  // Slot lookup takes the bare placeholder name. With its braces included, the text matches no
  // slot and gives 0.
  EXPECT_EQ(KeyPlaceholderSlot("dig right"), 6);
  EXPECT_EQ(KeyPlaceholderSlot("{dig right}"), 0);
}

TEST(KeyBindings, DuplicateIsAnotherSlotWithTheSameCombination) {
  Game = TGameRecord{};
  DefaultKeyBindings(Game.Options);
  // A duplicate needs the same modifiers and the same key in a different slot. The bindings are
  // read from the global Game.Options, which is why that record is reset first.
  EXPECT_TRUE(IsDuplicateBinding({0, 37}, 2));           // Left arrow is slot 1's
  EXPECT_FALSE(IsDuplicateBinding({0, 37}, 1));          // its own slot again
  EXPECT_FALSE(IsDuplicateBinding({kShiftBit, 37}, 2));  // other modifiers
  // Slot 16's default is Ctrl+2 (key 50), so asking on behalf of slot 1 finds it.
  EXPECT_TRUE(IsDuplicateBinding({kCtrlBit, 50}, 1));    // the last slot counts too
  EXPECT_FALSE(IsDuplicateBinding({kCtrlBit, 50}, 16));
  EXPECT_FALSE(IsDuplicateBinding({0, 112}, 5));  // F1 is free
}

}  // namespace
