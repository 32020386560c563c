// The level design tools' windows under SDL's offscreen video and dummy
// audio, driven by injected events: the map set dialog and choosing the
// game's set, the level picker with its thumbnails and page index, and the
// organizer's moves, deletions, reset and rewrite. Every test has its own
// "Level Maps" folder of fixture sets.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "design/Designer.h"
#include "design/LevelBrowser.h"
#include "design/Organize.h"
#include "design/SelectLevel.h"
#include "design/SelectMS.h"
#include "engine/Global.h"
#include "engine/Host.h"
#include "engine/Levels.h"
#include "engine/MapSets.h"
#include "extras/Extras.h"
#include "platform/App.h"
#include "platform/Form.h"
#include "platform/Timer.h"
#include "support/RecordingHost.h"
#include "windows/WindowFixture.h"

namespace fs = std::filesystem;

namespace {

// Level n of a fixture set: its number in the reserved bytes, a floor, a
// ladder in column n mod 28 and the hero, so every level looks different.
TLevelMap FixtureLevel(int n, int status = 1) {
  TLevelMap l;
  l.Status = status;
  l.Reserved[0] = static_cast<std::uint8_t>(n);
  l.Reserved[1] = static_cast<std::uint8_t>(n >> 8);
  for (int c = 0; c < kCols; ++c) l.Tiles[15][c] = tlFloor;
  for (int r = 0; r < 15; ++r) l.Tiles[r][n % kCols] = tlLadder;
  l.Tiles[14][(n + 3) % kCols] = tlCavewright;
  return l;
}

int IdOf(const TLevelMap& l) { return l.Reserved[0] | (l.Reserved[1] << 8); }

class DesignTest : public TWindowFixture {
 protected:
  void SetUp() override {
    StartPlatform();
    OpenHostWindow();
    SetHost(&game_);
    Game = TGameRecord{};
    Game.MapSetName = "Cavewright";
    DesignerLevel = 0;
    dir_ = MakeFolder("cw-design");
    fs::create_directories(dir_ / "Level Maps");
    DataFolders.LevelMaps = (dir_ / "Level Maps").string() + "/";
  }
  void TearDown() override {
    DataFolders.ShippedLevelMaps.clear();
    std::error_code ec;
    fs::permissions(dir_ / "Level Maps", fs::perms::owner_all, fs::perm_options::add, ec);
    TWindowFixture::TearDown();
  }

  fs::path SetFile(const std::string& name) const { return dir_ / "Level Maps" / (name + ".lms"); }
  void WriteSet(const std::string& name, const std::vector<TLevelMap>& levels) {
    std::string bytes(levels.size() * kLevelRecordSize, '\0');
    for (size_t i = 0; i < levels.size(); ++i)
      EncodeLevel(levels[i], reinterpret_cast<std::uint8_t*>(bytes.data()) + i * kLevelRecordSize);
    std::ofstream(SetFile(name), std::ios::binary) << bytes;
  }
  void WriteSet(const std::string& name, int count) {
    std::vector<TLevelMap> levels;
    for (int n = 1; n <= count; ++n) levels.push_back(FixtureLevel(n));
    WriteSet(name, levels);
  }
  std::string Bytes(const std::string& name) const {
    std::ifstream in(SetFile(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The ids of the levels in the set file, in file order.
  std::vector<int> FileOrder(const std::string& name) const {
    const std::string bytes = Bytes(name);
    std::vector<int> ids;
    for (size_t at = 0; at + kLevelRecordSize <= bytes.size(); at += kLevelRecordSize) {
      TLevelMap l;
      DecodeLevel(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at, l);
      ids.push_back(IdOf(l));
    }
    return ids;
  }

  TRecordingHost game_;
  fs::path dir_;
};

// Where things sit: the map set dialog (200 x 240) is centred over the
// 640 x 480 play window; the picker and the organizer fill it.
constexpr int kMsLeft = 220, kMsTop = 120;
constexpr int kNewX = kMsLeft + 154 + 17, kNewY = kMsTop + 32 + 17;
constexpr int kMsSelectX = kMsLeft + 10 + 17, kMsCancelX = kMsLeft + 60 + 17, kMsButtonY = kMsTop + 190 + 17;
// Entry i of the list (when the list is scrolled to the top).
constexpr int ListX() { return kMsLeft + 40; }
constexpr int ListY(int i) { return kMsTop + 84 + 16 * i + 8; }

std::vector<std::string> Entries(const TListBox& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(list.Item(i));
  return items;
}

int ThumbX(int k) { return TLevelBrowser::ThumbLeft(k) + 70; }
int ThumbY(int k) { return TLevelBrowser::ThumbTop(k) + 40; }
int PageX() { return 20 + 7 + 47; }
int PageY(int i, int scroll = 0) { return 44 + 8 + 94 * i + 40 - scroll; }
constexpr int kYesX = (640 - 197) / 2 + 54 + 17, kYesY = (480 - 138) / 2 + 86 + 17;

// ---- the map set dialog --------------------------------------------------------------

TEST_F(DesignTest, MapSetDialogListsTheFolderAndCreatesSetsFromTheKeyboard) {
  for (const char* name : {"beta", "Alpha", "Cavewright"}) WriteSet(name, 1);
  TfrmSelectMS dialog(*host_);
  std::vector<std::string> shown;
  auto act = Soon([&] {
    shown = Entries(dialog.lstMapSetNames);
    EXPECT_EQ(dialog.Focused(), &dialog.edtNewMapSetName) << "the edit box has the focus";
    EXPECT_EQ(dialog.edtNewMapSetName.Text(), "");
    // Typing with the editing keys: "Nw Set", Home, Right, "e" -> "New Set".
    PushText("Nw Set");
    PushKey(SDLK_HOME, SDL_SCANCODE_HOME);
    PushKey(SDLK_RIGHT, SDL_SCANCODE_RIGHT);
    PushText("e");
    PushKey(SDLK_END, SDL_SCANCODE_END);
    Pump();
    EXPECT_EQ(dialog.edtNewMapSetName.Text(), "New Set");
    EXPECT_EQ(dialog.edtNewMapSetName.CaretPos(), 7);
    // Enter in the edit box acts as New map set.
    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
    Pump();
    EXPECT_TRUE(fs::exists(SetFile("New Set")));
    EXPECT_EQ(fs::file_size(SetFile("New Set")), 0u);
    EXPECT_EQ(Entries(dialog.lstMapSetNames), (std::vector<std::string>{"Alpha", "beta", "Cavewright", "New Set"}));
    EXPECT_EQ(dialog.lstMapSetNames.ItemIndex(), 3) << "the new set is selected";
    EXPECT_FALSE(dialog.Closing()) << "the player still presses Select";

    // A listed name in another case is refused, and nothing is created.
    for (int i = 0; i < 7; ++i) PushKey(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
    PushText("ALPHA");
    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
    Pump();
    EXPECT_FALSE(fs::exists(SetFile("ALPHA")));
    EXPECT_TRUE(dialog.lblReason.Visible());
    EXPECT_EQ(dialog.lblReason.Caption(), "That name is already used");
    // Sixteen characters typed: the edit box keeps fifteen.
    for (int i = 0; i < 5; ++i) PushKey(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
    PushText("Sixteen chars 12");
    Pump();
    EXPECT_EQ(dialog.edtNewMapSetName.Text(), "Sixteen chars 1");

    // Hover: New lights up; the list puts it out.
    PushMouse(SDL_MOUSEMOTION, kNewX, kNewY);
    Pump();
    EXPECT_TRUE(dialog.pbNewMapSet->Lit->Visible());
    PushMouse(SDL_MOUSEMOTION, ListX(), ListY(0));
    Pump();
    EXPECT_FALSE(dialog.pbNewMapSet->Lit->Visible());

    // Clicking an entry copies its name into the edit box, also when it
    // was selected already.
    PushClick(ListX(), ListY(1));
    Pump();
    EXPECT_EQ(dialog.edtNewMapSetName.Text(), "beta");
    dialog.edtNewMapSetName.SetText("changed");
    // Seconds apart, so not a double click.
    Application().SetClockOverride([this] { return now_ += 1000; });
    PushClick(ListX(), ListY(1));
    Pump();
    Application().SetClockOverride(nullptr);
    EXPECT_EQ(dialog.edtNewMapSetName.Text(), "beta");
    PushClick(kMsSelectX, kMsButtonY);
  });
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_EQ(shown, (std::vector<std::string>{"Alpha", "beta", "Cavewright"}));
  EXPECT_EQ(SelectedMapSet, "beta");
  EXPECT_EQ(game_.Sounds, (std::vector<int>{2, 4, 2}));
}

TEST_F(DesignTest, MapSetDialogTakesANewNameWithoutItsOuterSpaces) {
  WriteSet("Cavewright", 1);
  TfrmSelectMS dialog(*host_);
  const struct {
    const char* Typed;
    const char* Created;  // the set made, or null when refused
    const char* Reason;
  } cases[] = {
      {"trail ", "trail", ""},
      {"  Two Words  ", "Two Words", ""},
      {"   ", nullptr, "Type a name for the new set"},
      {" Cavewright", nullptr, "That name is already used"},
  };
  auto act = Soon([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Typed);
      dialog.edtNewMapSetName.SetText(c.Typed);
      PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
      Pump();
      if (c.Created) {
        EXPECT_TRUE(fs::exists(SetFile(c.Created)));
        EXPECT_EQ(dialog.lstMapSetNames.Item(dialog.lstMapSetNames.ItemIndex()), c.Created);
      } else {
        EXPECT_EQ(dialog.lblReason.Caption(), c.Reason);
      }
    }
    PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  });
  dialog.ShowModal();
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(dir_ / "Level Maps")) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"Cavewright.lms", "Two Words.lms", "trail.lms"}));
}

TEST_F(DesignTest, MapSetDialogRefusesSelectWithoutAnEntryAndTakesDoubleClickAndEsc) {
  WriteSet("One", 1);
  WriteSet("Two", 1);
  {
    TfrmSelectMS dialog(*host_);
    auto act = Soon([&] {
      PushClick(kMsSelectX, kMsButtonY);  // nothing selected
      PushDoubleClick(ListX(), ListY(1));
    });
    SelectedMapSet.clear();
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(SelectedMapSet, "Two");
    EXPECT_EQ(game_.Sounds, (std::vector<int>{4, 2}));
  }
  // The keyboard alone: Down leads into the list and only that; then the
  // arrows move in it and Enter there selects.
  {
    TfrmSelectMS dialog(*host_);
    int afterFirstDown = -2;
    auto act = Soon([&] {
      PushKey(SDLK_DOWN, SDL_SCANCODE_DOWN);
      Pump();
      afterFirstDown = dialog.lstMapSetNames.ItemIndex();
      PushKey(SDLK_DOWN, SDL_SCANCODE_DOWN);
      PushKey(SDLK_DOWN, SDL_SCANCODE_DOWN);
      PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(afterFirstDown, -1);
    EXPECT_EQ(SelectedMapSet, "Two");
  }
  // An entry chosen, then back in the name box: Down returns to the list
  // with that entry still selected.
  {
    TfrmSelectMS dialog(*host_);
    auto act = Soon([&] {
      PushClick(ListX(), ListY(0));
      PushClick(kMsLeft + 12 + 20, kMsTop + 36 + 10);  // the name box
      Pump();
      EXPECT_EQ(dialog.Focused(), &dialog.edtNewMapSetName);
      PushKey(SDLK_DOWN, SDL_SCANCODE_DOWN);
      Pump();
      EXPECT_EQ(dialog.Focused(), &dialog.lstMapSetNames);
      PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(SelectedMapSet, "One");
  }
  TfrmSelectMS dialog(*host_);
  auto act = Soon([&] {
    PushKey(SDLK_TAB, SDL_SCANCODE_TAB);
    Pump();
    EXPECT_EQ(dialog.Focused(), &dialog.lstMapSetNames);
    PushKey(SDLK_TAB, SDL_SCANCODE_TAB);  // on to the New button
    Pump();
    EXPECT_EQ(dialog.LitButton(), dialog.pbNewMapSet);
    PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  });
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  // Opened again, it starts afresh.
  auto again = Soon([&] {
    EXPECT_EQ(dialog.lstMapSetNames.ItemIndex(), -1);
    EXPECT_EQ(dialog.edtNewMapSetName.Text(), "");
    PushClick(kMsCancelX, kMsButtonY);
  });
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
}

TEST_F(DesignTest, MapSetDialogWithoutItsFolderShowsWhyAndCreatesNothing) {
  fs::remove_all(dir_ / "Level Maps");
  TfrmSelectMS dialog(*host_);
  auto act = Soon([&] {
    EXPECT_EQ(dialog.lstMapSetNames.Count(), 0);
    PushText("Fresh");
    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
    PushClick(kMsSelectX, kMsButtonY);
    PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  });
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  ASSERT_EQ(game_.Messages.size(), 2u);
  EXPECT_NE(game_.Messages[0].find("missing"), std::string::npos) << game_.Messages[0];
  EXPECT_NE(game_.Messages[1].find("Fresh.lms"), std::string::npos) << game_.Messages[1];
  EXPECT_EQ(game_.Sounds, (std::vector<int>{2, 4}));  // New tried and failed; Select refused
  EXPECT_FALSE(fs::exists(dir_ / "Level Maps"));
}

// ---- choosing the game's set -------------------------------------------------------------

TEST_F(DesignTest, LevelMapSetButtonMakesTheChosenSetTheGames) {
  WriteSet("Mine", 3);
  Game.State = gsGameOver;
  Game.Level = 7;
  DesignerLevel = 4;
  TfrmExtras menu(*host_);
  bool hiddenInside = false;
  auto act = Soon([&] {
    hiddenInside = menu.Hidden();
    PushClick(ListX(), ListY(0));
    PushClick(kMsSelectX, kMsButtonY);
  });
  menu.ButtonClick(TfrmExtras::btnLevelMapSet);
  EXPECT_TRUE(hiddenInside) << "the menu hides while the dialog is open";
  EXPECT_TRUE(menu.Closing());
  EXPECT_EQ(Game.MapSetName, "Mine");
  EXPECT_EQ(Game.LevelCount, 3);
  EXPECT_EQ(Game.Level, 0);
  EXPECT_EQ(DesignerLevel, 0);
  EXPECT_EQ(game_.Rebuilds, 1) << "the play window shows the new set at once";
  EXPECT_EQ(game_.Sounds, (std::vector<int>{2, 2}));

  // During a game the button is refused.
  Game.State = gsPlaying;
  TfrmExtras during(*host_);
  during.ButtonClick(TfrmExtras::btnLevelMapSet);
  EXPECT_EQ(game_.Sounds.back(), 4);
  EXPECT_FALSE(during.Closing());
}

TEST_F(DesignTest, SetWhoseNameTheGameCannotKeepIsRefusedWithTheReason) {
  WriteSet("A name of twenty-one", 2);   // 20 characters: fine
  WriteSet("A name of twenty-one!", 2);  // 21: the game keeps only 20
  UseFastClock();
  for (const std::string name : {"A name of twenty-one!", "A name of twenty-one"}) {
    game_.Sounds.clear();
    game_.Refusals.clear();
    Game.MapSetName = "Cavewright";
    SelectedMapSet = name;
    const bool taken = MakeGameMapSet(name);
    EXPECT_EQ(taken, name.size() <= 20) << name;
    if (taken) {
      EXPECT_EQ(Game.MapSetName, name);
      EXPECT_TRUE(game_.Sounds.empty());
    } else {
      EXPECT_EQ(Game.MapSetName, "Cavewright") << "nothing changes";
      EXPECT_EQ(game_.Sounds, std::vector<int>{4});
      ASSERT_EQ(game_.Refusals.size(), 1u);
      EXPECT_NE(game_.Refusals[0].find("longer than 20 characters"), std::string::npos) << game_.Refusals[0];
    }
  }
}

// The play window shows the chosen set's own first level, never the level of
// the set it leaves under the new set's name; an empty set shows an empty cave.
TEST_F(DesignTest, ChoosingAMapSetShowsItsFirstLevel) {
  WriteSet("Old", 3);
  WriteSet("New", {FixtureLevel(7), FixtureLevel(8)});
  WriteSet("Empty", 0);
  ASSERT_TRUE(ReadLevel("Old", 3, CurrentLevel));
  Game.MapSetName = "Old";
  ASSERT_TRUE(MakeGameMapSet("New"));
  EXPECT_EQ(IdOf(CurrentLevel), 7);
  EXPECT_EQ(CurrentLevel, FixtureLevel(7));
  EXPECT_GT(game_.Rebuilds, 0);
  ASSERT_TRUE(MakeGameMapSet("Empty"));
  EXPECT_EQ(CurrentLevel, TLevelMap{}) << "an empty set shows an empty cave";
}

// ---- the level picker -----------------------------------------------------------------------

// The nine 5 x 5 pictures as the thumbnails must show them.
const char* const kTileRows[10][5] = {
    {".....", ".....", ".....", ".....", "....."}, {".....", "###.#", ".....", "#.###", "....."},
    {".....", "#####", "#####", "#####", "....."}, {".#..#", ".#..#", ".####", ".#..#", ".#..#"},
    {".....", "#####", ".....", ".....", "....."}, {".....", ".###.", "..#..", "..#..", "....."},
    {".#...", ".#...", ".####", "....#", "....#"}, {".....", ".....", ".###.", ".###.", ".###."},
    {".###.", ".###.", ".###.", ".###.", ".###."}, {".###.", ".###.", ".###.", ".###.", ".###."}};
const TColor kTileColours[10] = {clr::Black,         {0x24, 0xC9, 0xF8}, {0x24, 0xC9, 0xF8}, {0xFF, 0xFF, 0x80},
                                 {0xF7, 0xB3, 0x26}, {0xFE, 0xFE, 0xFE}, {0xFF, 0xFF, 0x80}, {0xFF, 0xFF, 0x00},
                                 {0xF7, 0xB3, 0x26}, {0xFE, 0xFE, 0xFE}};

TEST_F(DesignTest, ThumbnailsArePaintedFromTheFivePixelTiles) {
  // Every code 0..11 somewhere, in a pattern that is not the identity.
  TLevelMap level;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) level.Tiles[r][c] = static_cast<std::uint8_t>((r * 5 + c * 7) % 12);
  level.Status = 5;
  WriteSet("Tiles", {level, FixtureLevel(2, 0)});
  TfrmSelectLevel picker(*host_);
  picker.MapSetName = "Tiles";
  auto act = Soon([&] {
    for (bool selected : {false, true}) {
      if (selected) picker.Browser.ToggleSelection(1);
      const TBitmap& pic = picker.Browser.Slots[1].Thumb->Picture;
      const TColor ground = selected ? TColor{128, 128, 128} : clr::Black;
      int wrong = 0;
      for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 140; ++x) {
          const int tile = level.Tiles[y / 5][x / 5];
          TColor want = ground;
          if (tile >= 1 && tile <= 9) want = kTileRows[tile][y % 5][x % 5] == '#' ? kTileColours[tile] : clr::Black;
          if (pic.GetPixel(x, y) != want && ++wrong <= 5)
            ADD_FAILURE() << "pixel " << x << ", " << y << " of tile " << tile << (selected ? " (selected)" : "");
        }
      EXPECT_EQ(wrong, 0);
    }
    // The page picture: one pixel per cell, in 3 + 30 j, 3 + 18 m.
    const TBitmap& page = picker.Browser.PagePicture(0);
    const TColor aqua = clr::Aqua, yellow{255, 255, 0};
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        const int t = level.Tiles[r][c];
        const TColor want = (t == 1 || t == 2 || t == 5) ? aqua
                            : (t == 3 || t == 6)         ? yellow
                            : t == 4                     ? clr::Maroon
                            : t <= 9                     ? clr::Black
                                                         : TColor{128, 128, 0};  // the olive ground shows
        ASSERT_EQ(page.GetPixel(3 + c, 3 + r), want) << r << ", " << c;
      }
    // The status icons: solved for level 1, not tested for level 2.
    EXPECT_TRUE(picker.Browser.Slots[1].Solved->Visible());
    EXPECT_FALSE(picker.Browser.Slots[1].Tested->Visible());
    EXPECT_TRUE(picker.Browser.Slots[2].NotTested->Visible());
    EXPECT_FALSE(picker.Browser.Slots[2].Solved->Visible());
    // And the composite over the play window shows the slot's picture.
    TBitmap surface(640, 480);
    picker.PaintOverlay(surface);
    EXPECT_EQ(surface.GetPixel(TLevelBrowser::ThumbLeft(2) + 10, TLevelBrowser::ThumbTop(2) + 77),
              picker.Browser.Slots[2].Thumb->Picture.GetPixel(10, 77));
    picker.Close(mrCancel);
  });
  picker.ShowModal();
}

TEST_F(DesignTest, PickerPagesCaptionsAndSelectionAcrossPages) {
  WriteSet("Many", 25);
  TfrmSelectLevel picker(*host_);
  picker.MapSetName = "Many";
  TLevelBrowser& b = picker.Browser;
  auto redPixels = [&](int page) {
    int n = 0;
    const TBitmap& p = b.PagePicture(page);
    for (int y = 0; y < 76; ++y)
      for (int x = 0; x < 94; ++x) n += p.GetPixel(x, y) == clr::Red;
    return n;
  };
  auto act = Soon([&] {
    ASSERT_EQ(b.PagePictureCount(), 3);
    EXPECT_EQ(b.PageCaption(1), "Levels 013 - 024");
    EXPECT_EQ(b.PageCaption(2), "Level 025");
    EXPECT_EQ(b.PagePicture(0).GetPixel(93, 88), (TColor{128, 128, 0})) << "the first page is olive";
    EXPECT_EQ(b.PagePicture(2).GetPixel(93, 88), clr::White);
    EXPECT_EQ(b.lblLevelNumber.Caption(), "Level Number : 000");
    EXPECT_EQ(b.lblLevelMapSet.Caption(), "Level Map Set : Many");
    EXPECT_EQ(b.Slots[12].Label->Caption(), "Level 012");

    // The third page: one thumbnail, eleven empty slots.
    PushClick(PageX(), PageY(2));
    Pump();
    EXPECT_EQ(b.PagePicture(2).GetPixel(93, 88), (TColor{128, 128, 0}));
    EXPECT_EQ(b.PagePicture(0).GetPixel(93, 88), clr::White);
    EXPECT_EQ(b.Slots[1].Thumb->Tag, 25);
    EXPECT_TRUE(b.Slots[1].Thumb->Visible());
    for (int k = 2; k <= 12; ++k) EXPECT_FALSE(b.Slots[static_cast<size_t>(k)].Thumb->Visible()) << k;

    // Level 5 on the first page, then 17 on the second.
    PushClick(PageX(), PageY(0));
    PushClick(ThumbX(5), ThumbY(5));
    Pump();
    EXPECT_EQ(b.Selection, 5);
    EXPECT_GT(redPixels(0), 0);
    EXPECT_EQ(b.Slots[5].Thumb->Picture.GetPixel(0, 0), (TColor{128, 128, 128}));
    PushClick(PageX(), PageY(1));
    PushClick(ThumbX(5), ThumbY(5));
    Pump();
    EXPECT_EQ(b.Selection, 17);
    EXPECT_EQ(redPixels(0), 0) << "the frame left the first page";
    EXPECT_GT(redPixels(1), 0);
    EXPECT_EQ(b.PagePicture(1).GetPixel(3 + 30 * 1 - 2, 3 + 18 * 1 - 2), clr::Red) << "around level 17";
    EXPECT_EQ(b.lblLevelNumber.Caption(), "Level Number : 017");

    // Clicking it again clears the selection; Select is then refused.
    PushClick(ThumbX(5), ThumbY(5));
    PushClick(20 + 17, 430 + 17);
    Pump();
    EXPECT_EQ(b.Selection, 0);
    EXPECT_EQ(redPixels(1), 0);
    EXPECT_EQ(b.Slots[5].Thumb->Picture.GetPixel(0, 0), clr::Black);
    PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  });
  SelectedLevel = 9;
  EXPECT_EQ(picker.ShowModal(), mrCancel);
  EXPECT_EQ(SelectedLevel, 0);
  EXPECT_EQ(game_.Sounds, (std::vector<int>{4, 2})) << "Select refused, then Cancel";
}

TEST_F(DesignTest, PickerDoubleClickChoosesAndThePageIndexScrolls) {
  WriteSet("Long", 70);  // six pages: more than the index shows
  TfrmSelectLevel picker(*host_);
  picker.MapSetName = "Long";
  auto act = Soon([&] {
    TScrollBox& index = picker.Browser.sbPageIndex;
    EXPECT_EQ(index.ScrollPos(), 0);
    PushKey(SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN);
    Pump();
    EXPECT_EQ(index.ScrollPos(), 94 * 2) << "as far as it goes: the sixth picture whole";
    // The sixth page, reached through the scrolled index.
    PushClick(PageX(), PageY(5, 94 * 2));
    PushKey(SDLK_PAGEUP, SDL_SCANCODE_PAGEUP);
    Pump();
    EXPECT_EQ(index.ScrollPos(), 0);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = host_->Id();
    wheel.wheel.y = -1;
    SDL_PushEvent(&wheel);
    Pump();
    EXPECT_EQ(index.ScrollPos(), 94);
    EXPECT_EQ(picker.Browser.CurrentPage, 5);
    EXPECT_EQ(picker.Browser.Slots[1].Thumb->Tag, 61);

    // A double click on the selected level clears it and stays; on another
    // level it chooses that one.
    PushClick(ThumbX(2), ThumbY(2));
    PushDoubleClick(ThumbX(2), ThumbY(2));
    Pump();
    EXPECT_FALSE(picker.Closing());
    EXPECT_EQ(picker.Browser.Selection, 0);
    PushDoubleClick(ThumbX(3), ThumbY(3));
  });
  EXPECT_EQ(picker.ShowModal(), mrOk);
  EXPECT_EQ(SelectedLevel, 63);
  EXPECT_TRUE(game_.Sounds.empty()) << "a double click closes without a sound";
}

TEST_F(DesignTest, PickerOnAnEmptyOrMissingSetShowsNothingAndRefusesSelect) {
  WriteSet("Empty", 0);
  for (const std::string name : {"Empty", "Missing"}) {
    game_.Sounds.clear();
    game_.Messages.clear();
    TfrmSelectLevel picker(*host_);
    picker.MapSetName = name;
    auto act = Soon([&] {
      EXPECT_EQ(picker.Browser.PagePictureCount(), 0);
      for (int k = 1; k <= 12; ++k) EXPECT_FALSE(picker.Browser.Slots[static_cast<size_t>(k)].Thumb->Visible());
      PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
      PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    });
    EXPECT_EQ(picker.ShowModal(), mrCancel) << name;
    EXPECT_EQ(game_.Sounds, (std::vector<int>{4, 2})) << name;
    EXPECT_EQ(game_.Messages.size(), name == "Missing" ? 1u : 0u) << name;
  }
}

// ---- the organizer ----------------------------------------------------------------------------

TEST_F(DesignTest, OrganizerRightClickMovesAndDoneWritesTheNewOrder) {
  WriteSet("Mine", 30);
  Game.MapSetName = "Mine";
  TfrmOrganize organizer(*host_);
  auto act = Soon([&] {
    TLevelBrowser& b = organizer.Browser;
    PushClick(ThumbX(5), ThumbY(5));                    // select level 5
    PushClick(PageX(), PageY(2));                       // the third page
    PushClick(ThumbX(6), ThumbY(6), SDL_BUTTON_RIGHT);  // onto level 30
    Pump();
    EXPECT_EQ(b.Selection, 30);
    EXPECT_EQ(b.CurrentPage, 2);
    EXPECT_EQ(b.Slots[6].Thumb->Tag, 30);
    EXPECT_EQ(IdOf(b.Levels[29]), 5);
    EXPECT_EQ(b.lblLevelNumber.Caption(), "Level Number : 030");
    EXPECT_TRUE(organizer.Changed);
    // A right click on the selected level itself does nothing.
    PushClick(ThumbX(6), ThumbY(6), SDL_BUTTON_RIGHT);
    Pump();
    EXPECT_EQ(b.Selection, 30);
    EXPECT_EQ(FileOrder("Mine").back(), 30) << "nothing is written before Done";
    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);  // Done
  });
  EXPECT_EQ(organizer.ShowModal(), mrOk);
  std::vector<int> expected;
  for (int n = 1; n <= 30; ++n)
    if (n != 5) expected.push_back(n);
  expected.push_back(5);
  EXPECT_EQ(FileOrder("Mine"), expected);
  EXPECT_TRUE(game_.Sounds.empty()) << "moves and Done play nothing";
}

TEST_F(DesignTest, OrganizerDeleteAsksAndCancelLeavesTheFileAsItWas) {
  WriteSet("Mine", 30);
  Game.MapSetName = "Mine";
  const std::string before = Bytes("Mine");
  TfrmOrganize organizer(*host_);
  auto act = Soon([&] {
    TLevelBrowser& b = organizer.Browser;
    PushClick(PageX(), PageY(2));
    PushClick(ThumbX(6), ThumbY(6));  // level 30
    PushKey(SDLK_DELETE, SDL_SCANCODE_DELETE);
    PushClick(kYesX, kYesY);  // the question's Yes
    Pump();
    EXPECT_EQ(b.Count(), 29);
    EXPECT_EQ(b.Selection, 29);
    EXPECT_EQ(b.PageCaption(2), "Levels 025 - 029");
    EXPECT_EQ(b.Slots[5].Thumb->Tag, 29);
    EXPECT_FALSE(b.Slots[6].Thumb->Visible());
    PushClick(70 + 17, 430 + 17);  // Cancel
  });
  EXPECT_EQ(organizer.ShowModal(), mrCancel);
  EXPECT_EQ(Bytes("Mine"), before);
  EXPECT_EQ(game_.Sounds, std::vector<int>{2});
}

TEST_F(DesignTest, OrganizerDeletesDownToAnEmptySet) {
  WriteSet("Small", 13);
  Game.MapSetName = "Small";
  TfrmOrganize organizer(*host_);
  auto act = Soon([&] {
    TLevelBrowser& b = organizer.Browser;
    ASSERT_EQ(b.PagePictureCount(), 2);
    PushClick(PageX(), PageY(1));
    PushClick(ThumbX(1), ThumbY(1));  // level 13
    PushClick(120 + 17, 430 + 17);    // Delete
    PushClick(kYesX, kYesY);
    Pump();
    EXPECT_EQ(b.PagePictureCount(), 1) << "the second page picture is gone";
    EXPECT_EQ(b.CurrentPage, 0);
    EXPECT_EQ(b.Selection, 12);
    EXPECT_EQ(b.Slots[12].Thumb->Picture.GetPixel(0, 0), (TColor{128, 128, 128}));
    EXPECT_EQ(b.PagePicture(0).GetPixel(93, 88), (TColor{128, 128, 0}));
    // No to the question changes nothing.
    PushClick(120 + 17, 430 + 17);
    PushClick(kYesX + 54, kYesY);
    Pump();
    EXPECT_EQ(b.Count(), 12);
    // Delete the rest, one by one from the top.
    for (int i = 0; i < 12; ++i) {
      if (b.Selection == 0) {
        PushClick(ThumbX(1), ThumbY(1));
        Pump();
      }
      PushKey(SDLK_DELETE, SDL_SCANCODE_DELETE);
      PushClick(kYesX, kYesY);
      Pump();
    }
    EXPECT_EQ(b.Count(), 0);
    EXPECT_EQ(b.PagePictureCount(), 0);
    EXPECT_EQ(b.Selection, 0);
    EXPECT_FALSE(b.Slots[1].Thumb->Visible());
    // Yes with nothing selected is refused.
    PushKey(SDLK_DELETE, SDL_SCANCODE_DELETE);
    PushClick(kYesX, kYesY);
    Pump();
    EXPECT_EQ(game_.Sounds.back(), 4);
    PushClick(20 + 17, 430 + 17);  // Done
  });
  EXPECT_EQ(organizer.ShowModal(), mrOk);
  EXPECT_EQ(fs::file_size(SetFile("Small")), 0u);
}

TEST_F(DesignTest, OrganizerResetWritesOnlyWhenSomethingWasSolved) {
  UseFastClock();
  struct stat st {};
  // Nothing solved: the notice, and Done leaves the very same file.
  WriteSet("Plain", {FixtureLevel(1, 0), FixtureLevel(2, 1)});
  Game.MapSetName = "Plain";
  ASSERT_EQ(stat(SetFile("Plain").c_str(), &st), 0);
  const ino_t inode = st.st_ino;
  {
    TfrmOrganize organizer(*host_);
    auto act = Soon([&] {
      PushClick(170 + 17, 430 + 17);  // Reset
      Pump();
      EXPECT_FALSE(organizer.Changed);
      PushClick(20 + 17, 430 + 17);  // Done
    });
    EXPECT_EQ(organizer.ShowModal(), mrOk);
  }
  EXPECT_EQ(NoticeText, "Solved status reset for all levels");
  ASSERT_EQ(stat(SetFile("Plain").c_str(), &st), 0);
  EXPECT_EQ(st.st_ino, inode) << "the file was not written";

  // A protected set: Reset works there, and Done writes the statuses.
  WriteSet("Cavewright", {FixtureLevel(1, 2), FixtureLevel(2, 9), FixtureLevel(3, 0)});
  Game.MapSetName = "Cavewright";
  TfrmOrganize organizer(*host_);
  auto act = Soon([&] {
    TLevelBrowser& b = organizer.Browser;
    EXPECT_TRUE(b.Slots[1].Solved->Visible());
    PushClick(170 + 17, 430 + 17);
    Pump();
    EXPECT_TRUE(organizer.Changed);
    EXPECT_TRUE(b.Slots[1].Tested->Visible());
    EXPECT_FALSE(b.Slots[1].Solved->Visible());
    PushClick(20 + 17, 430 + 17);
  });
  EXPECT_EQ(organizer.ShowModal(), mrOk);
  const std::string bytes = Bytes("Cavewright");
  ASSERT_EQ(bytes.size(), 3u * kLevelRecordSize);
  std::vector<int> statuses;
  for (int i = 0; i < 3; ++i)
    statuses.push_back(static_cast<std::uint8_t>(bytes[static_cast<size_t>(i) * kLevelRecordSize]));
  EXPECT_EQ(statuses, (std::vector<int>{1, 1, 0}));
  EXPECT_TRUE(game_.Sounds.empty()) << "Reset plays no click";
}

TEST_F(DesignTest, OrganizerRefusesMovesAndDeletesOnAProtectedSet) {
  WriteSet("Summit Hall", 4);
  Game.MapSetName = "Summit Hall";
  const std::string before = Bytes("Summit Hall");
  TfrmOrganize organizer(*host_);
  auto act = Soon([&] {
    PushClick(ThumbX(3), ThumbY(3), SDL_BUTTON_RIGHT);  // no selection
    PushClick(ThumbX(1), ThumbY(1));
    PushClick(ThumbX(3), ThumbY(3), SDL_BUTTON_RIGHT);   // protected
    PushClick(120 + 17, 430 + 17);                       // Delete: no question
    PushClick(ThumbX(2), ThumbY(2), SDL_BUTTON_MIDDLE);  // nothing
    Pump();
    EXPECT_EQ(organizer.Browser.Selection, 1);
    EXPECT_FALSE(organizer.Changed);
    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
  });
  EXPECT_EQ(organizer.ShowModal(), mrOk);
  EXPECT_EQ(game_.Sounds, (std::vector<int>{4, 4, 4}));
  EXPECT_EQ(Bytes("Summit Hall"), before);
}

TEST_F(DesignTest, FailedRewriteIsReportedAndTheOrganizerKeepsItsChanges) {
  WriteSet("Mine", 3);
  Game.MapSetName = "Mine";
  const std::string before = Bytes("Mine");
  fs::permissions(SetFile("Mine"), fs::perms::owner_read, fs::perm_options::replace);
  TfrmOrganize organizer(*host_);
  auto act = Soon([&] {
    PushClick(ThumbX(1), ThumbY(1));
    PushClick(ThumbX(3), ThumbY(3), SDL_BUTTON_RIGHT);
    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);  // Done fails
    Pump();
    EXPECT_FALSE(organizer.Closing()) << "the organizer stays open";
    EXPECT_TRUE(organizer.Changed);
    ASSERT_EQ(game_.Messages.size(), 1u);
    EXPECT_NE(game_.Messages[0].find("could not be saved"), std::string::npos) << game_.Messages[0];
    EXPECT_NE(game_.Messages[0].find("Mine.lms"), std::string::npos) << game_.Messages[0];
    EXPECT_EQ(Bytes("Mine"), before);
    // Writable again: Done saves what is still there.
    fs::permissions(SetFile("Mine"), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
  });
  EXPECT_EQ(organizer.ShowModal(), mrOk);
  EXPECT_EQ(FileOrder("Mine"), (std::vector<int>{2, 3, 1}));
}

TEST_F(DesignTest, OrganizerRewritesTheNamesInTheNewOrderOnlyOnDone) {
  const fs::path names = dir_ / "Level Maps" / "Mine.names";
  const auto readNames = [&] {
    std::ifstream in(names, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), {}};
  };
  // Move 1 onto 3, then delete the new level 1 (the old 2): Done leaves
  // the old 3 and 1, each with its own name and hint.
  const auto moveAndDelete = [&](TfrmOrganize& organizer, bool done) {
    return Soon([&organizer, done, this] {
      PushClick(ThumbX(1), ThumbY(1));
      PushClick(ThumbX(3), ThumbY(3), SDL_BUTTON_RIGHT);
      PushClick(ThumbX(1), ThumbY(1));  // selects 1 (3 is deselected)
      PushKey(SDLK_DELETE, SDL_SCANCODE_DELETE);
      PushClick(kYesX, kYesY);
      Pump();
      EXPECT_EQ(organizer.Browser.Count(), 2);
      if (done) PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
      else PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    });
  };
  WriteSet("Mine", 3);
  Game.MapSetName = "Mine";
  std::ofstream(names, std::ios::binary) << "One\tStart here\nTwo\nThree\nStale beyond the set\n";
  {
    TfrmOrganize organizer(*host_);
    auto act = moveAndDelete(organizer, false);
    EXPECT_EQ(organizer.ShowModal(), mrCancel);
  }
  EXPECT_EQ(readNames(), "One\tStart here\nTwo\nThree\nStale beyond the set\n") << "Cancel writes nothing";
  {
    TfrmOrganize organizer(*host_);
    auto act = moveAndDelete(organizer, true);
    EXPECT_EQ(organizer.ShowModal(), mrOk);
  }
  EXPECT_EQ(FileOrder("Mine"), (std::vector<int>{3, 1}));
  EXPECT_EQ(readNames(), "Three\nOne\tStart here\n");

  // A set without a names file gets none from a rewrite.
  WriteSet("Plain", 3);
  Game.MapSetName = "Plain";
  {
    TfrmOrganize organizer(*host_);
    auto act = moveAndDelete(organizer, true);
    EXPECT_EQ(organizer.ShowModal(), mrOk);
  }
  EXPECT_EQ(FileOrder("Plain"), (std::vector<int>{3, 1}));
  EXPECT_FALSE(fs::exists(dir_ / "Level Maps" / "Plain.names"));
  EXPECT_TRUE(game_.Messages.empty());
}

TEST_F(DesignTest, OrganizerDoneIsRefusedWhenAnotherCopyNamedALevelMeanwhile) {
  WriteSet("Mine", 3);
  Game.MapSetName = "Mine";
  const fs::path names = dir_ / "Level Maps" / "Mine.names";
  std::ofstream(names, std::ios::binary) << "One\nTwo\nThree\n";
  const std::string set = Bytes("Mine");
  TfrmOrganize organizer(*host_);
  auto act = Soon([&, this] {
    // The other copy names level 1 while the levels stay as they were.
    std::ofstream(names, std::ios::binary) << "Uno\nTwo\nThree\n";
    PushClick(ThumbX(3), ThumbY(3));
    PushClick(ThumbX(1), ThumbY(1), SDL_BUTTON_RIGHT);
    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);  // Done
    Pump();
    EXPECT_FALSE(organizer.Closing()) << "the organizer stays open";
    ASSERT_EQ(game_.Messages.size(), 1u);
    EXPECT_NE(game_.Messages[0].find(names.string() + " has been changed by another copy"), std::string::npos)
        << game_.Messages[0];
    PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  });
  EXPECT_EQ(organizer.ShowModal(), mrCancel);
  EXPECT_EQ(Bytes("Mine"), set);
  std::ifstream in(names, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Uno\nTwo\nThree\n");
}

// ---- an installed game: shipped sets apart from the player's ------------------------------

TEST_F(DesignTest, InstalledGameListsBothFoldersAndWritesOnlyThePlayers) {
  UseFastClock();
  const fs::path shipped = dir_ / "Shipped";
  fs::create_directories(shipped);
  DataFolders.ShippedLevelMaps = shipped.string() + "/";
  const auto ship = [&](const std::string& name, const std::vector<TLevelMap>& levels) {
    WriteSet(name, levels);
    fs::rename(SetFile(name), shipped / (name + ".lms"));
  };
  const auto shippedBytes = [&](const std::string& name) {
    std::ifstream in(shipped / (name + ".lms"), std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), {}};
  };
  ship("Cavewright", {FixtureLevel(1)});
  ship("Hollow Keep", {FixtureLevel(1, 5), FixtureLevel(2, 0)});
  WriteSet("Cavewright", 2);  // the player's copy
  WriteSet("Mine", 1);
  const std::string keep = shippedBytes("Hollow Keep");

  TfrmSelectMS dialog(*host_);
  auto act = Soon([&] {
    EXPECT_EQ(Entries(dialog.lstMapSetNames), (std::vector<std::string>{"Cavewright", "Hollow Keep", "Mine"}));
    PushText("hollow KEEP");  // a shipped name is taken
    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
    Pump();
    EXPECT_FALSE(fs::exists(SetFile("hollow KEEP")));
    for (int i = 0; i < 11; ++i) PushKey(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
    PushText("Fresh");
    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
    Pump();
    EXPECT_TRUE(fs::exists(SetFile("Fresh")));
    EXPECT_EQ(Entries(dialog.lstMapSetNames), (std::vector<std::string>{"Cavewright", "Fresh", "Hollow Keep", "Mine"}));
    PushDoubleClick(ListX(), ListY(2));
  });
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_EQ(SelectedMapSet, "Hollow Keep");
  ASSERT_TRUE(MakeGameMapSet(SelectedMapSet));
  EXPECT_EQ(Game.LevelCount, 2);

  // The organizer's Reset on the shipped set: Done writes the player's copy.
  TfrmOrganize organizer(*host_);
  auto reset = Soon([&] {
    PushClick(170 + 17, 430 + 17);  // Reset
    Pump();
    EXPECT_TRUE(organizer.Changed);
    PushClick(20 + 17, 430 + 17);  // Done
  });
  EXPECT_EQ(organizer.ShowModal(), mrOk);
  ASSERT_EQ(Bytes("Hollow Keep").size(), 2u * kLevelRecordSize);
  EXPECT_EQ(static_cast<std::uint8_t>(Bytes("Hollow Keep")[0]), 1) << "solved reset to tested in the copy";
  EXPECT_EQ(shippedBytes("Hollow Keep"), keep);
  EXPECT_FALSE(fs::exists(shipped / "Fresh.lms"));
  EXPECT_TRUE(game_.Messages.empty());
}

}  // namespace

// ---- the keyboard in the map set dialog, the picker and the organizer --------------

TEST_F(DesignTest, MapSetDialogTabFramesTheFieldsAndLightsTheButtons) {
  WriteSet("Alpha", 1);
  TfrmSelectMS dialog(*host_);
  // The focus frame: two pixels just outside the field, in FocusColor.
  auto framed = [&](const TControl& c) {
    return dialog.Picture().GetPixel(c.Left - 1, c.Top + c.Height / 2) == dialog.FocusColor &&
           dialog.Picture().GetPixel(c.Left - 2, c.Top + c.Height / 2) == dialog.FocusColor;
  };
  auto act = Soon([&] {
    EXPECT_TRUE(framed(dialog.edtNewMapSetName));
    EXPECT_FALSE(framed(dialog.lstMapSetNames));
    Press(dialog, 9);  // Tab: the list
    EXPECT_EQ(dialog.Focused(), &dialog.lstMapSetNames);
    EXPECT_TRUE(framed(dialog.lstMapSetNames));
    EXPECT_FALSE(framed(dialog.edtNewMapSetName));
    Press(dialog, 9);  // the New button: lit, no field framed
    EXPECT_EQ(dialog.LitButton(), dialog.pbNewMapSet);
    EXPECT_FALSE(framed(dialog.lstMapSetNames));
    Press(dialog, 9, 1);  // Shift+Tab: back to the list
    EXPECT_EQ(dialog.LitButton(), nullptr);
    EXPECT_TRUE(framed(dialog.lstMapSetNames));
    Press(dialog, 9);
    Press(dialog, 32);  // Space on New with no name: refused, with the reason
    EXPECT_EQ(dialog.lblReason.Caption(), "Type a name for the new set");
    Press(dialog, 40);  // Down from New: the nearer button below, Cancel
    EXPECT_EQ(dialog.LitButton(), dialog.pbCancel);
    Press(dialog, 37);  // Left: Select
    EXPECT_EQ(dialog.LitButton(), dialog.pbSelect);
    Press(dialog, 39);  // Right: Cancel again, and Enter takes it
    EXPECT_EQ(dialog.LitButton(), dialog.pbCancel);
    Press(dialog, 13);
  });
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  EXPECT_EQ(game_.Sounds, (std::vector<int>{4}));
}

TEST_F(DesignTest, PickerArrowsHomeAndEndChooseALevelAcrossPages) {
  WriteSet("Many", 25);
  TfrmSelectLevel picker(*host_);
  picker.MapSetName = "Many";
  TLevelBrowser& b = picker.Browser;
  struct TStep {
    std::uint16_t Key;
    int Selection, Page;
  };
  // Nothing selected: the first arrow picks the first level shown. Left and
  // Right step one level, Up and Down a row of three; stepping off a page
  // turns it; the ends hold.
  const TStep steps[] = {{39, 1, 0},  {37, 1, 0},  {40, 4, 0},  {40, 7, 0},  {40, 10, 0},
                         {40, 13, 1}, {38, 10, 0}, {39, 11, 0}, {39, 12, 0}, {39, 13, 1},
                         {35, 25, 2}, {40, 25, 2}, {39, 25, 2}, {36, 1, 0},  {38, 1, 0}};
  auto act = Soon([&] {
    for (const TStep& s : steps) {
      Press(picker, s.Key);
      EXPECT_EQ(b.Selection, s.Selection) << "key " << s.Key;
      EXPECT_EQ(b.CurrentPage, s.Page) << "key " << s.Key;
    }
    // The selected thumbnail is shaded wherever the keys led.
    EXPECT_EQ(b.Slots[1].Thumb->Picture.GetPixel(0, 0), (TColor{128, 128, 128}));
    Press(picker, 39);
    Press(picker, 39);
    Press(picker, 13);  // Enter: Select
  });
  EXPECT_EQ(picker.ShowModal(), mrOk);
  EXPECT_EQ(SelectedLevel, 3);
}

TEST_F(DesignTest, OrganizerSpacePicksALevelUpAndTheArrowsCarryIt) {
  WriteSet("Mine", 14);
  Game.MapSetName = "Mine";
  TfrmOrganize organizer(*host_);
  auto act = Soon([&] {
    TLevelBrowser& b = organizer.Browser;
    Press(organizer, 32);  // nothing selected: nothing to pick up
    EXPECT_FALSE(organizer.Carrying);
    Press(organizer, 39);  // level 1
    Press(organizer, 39);  // level 2
    EXPECT_EQ(b.Selection, 2);
    EXPECT_FALSE(organizer.Changed) << "moving the selection changes nothing";
    Press(organizer, 32);  // pick level 2 up
    EXPECT_TRUE(organizer.Carrying);
    EXPECT_TRUE(organizer.lblReason.Visible());
    Press(organizer, 40);  // carried down a row: it becomes level 5
    Press(organizer, 35);  // and on to the end: level 14, on the second page
    EXPECT_EQ(b.Selection, 14);
    EXPECT_EQ(b.CurrentPage, 1);
    EXPECT_EQ(IdOf(b.Levels[13]), 2);
    EXPECT_TRUE(organizer.Changed);
    Press(organizer, 32);  // put it down: the arrows select again
    EXPECT_FALSE(organizer.Carrying);
    EXPECT_FALSE(organizer.lblReason.Visible());
    Press(organizer, 36);
    EXPECT_EQ(b.Selection, 1);
    EXPECT_EQ(IdOf(b.Levels[0]), 1);
    Press(organizer, 27);  // Esc while carrying nothing: Cancel
  });
  EXPECT_EQ(organizer.ShowModal(), mrCancel);
  EXPECT_EQ(FileOrder("Mine")[13], 14) << "Cancel writes nothing";
}

TEST_F(DesignTest, RefusalsOnAProtectedSetSayWhy) {
  WriteSet("Summit Hall", 4);
  Game.MapSetName = "Summit Hall";
  const std::string reason = "Summit Hall is a protected map set: choose or make your own in Map Set";
  {
    TfrmOrganize organizer(*host_);
    auto act = Soon([&] {
      EXPECT_FALSE(organizer.lblReason.Visible());
      Press(organizer, 39);
      Press(organizer, 32);  // pick up: refused
      EXPECT_FALSE(organizer.Carrying);
      EXPECT_TRUE(organizer.lblReason.Visible());
      EXPECT_EQ(organizer.lblReason.Caption(), reason);
      Press(organizer, 27);
    });
    organizer.ShowModal();
  }
  EXPECT_EQ(game_.Sounds, (std::vector<int>{4}));
  // The designer says it before the first click, and again on a refusal.
  TfrmDesigner designer(*host_);
  EXPECT_EQ(designer.lblLevelMapSet.Caption(), "Level Map Set : Summit Hall (read-only)");
  EXPECT_TRUE(designer.lblStatus.Visible());
  EXPECT_EQ(designer.lblStatus.Caption(), reason);
  designer.lblStatus.SetVisible(false);
  designer.ChooseTool(tlLadder);
  EXPECT_TRUE(designer.lblStatus.Visible());
  EXPECT_EQ(game_.Sounds, (std::vector<int>{4, 4}));
  // Another set of the player's own is no such thing.
  WriteSet("Mine", 1);
  Game.MapSetName = "Mine";
  TfrmDesigner own(*host_);
  EXPECT_EQ(own.lblLevelMapSet.Caption(), "Level Map Set : Mine");
  EXPECT_FALSE(own.lblStatus.Visible());
}
