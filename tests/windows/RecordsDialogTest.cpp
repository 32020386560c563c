// The record dialogs under SDL's offscreen video and dummy audio, over a real
// play window: defining keys (through injected key presses and releases),
// the new-score name, the high-score table, saving and resuming games, and
// the flows that join them to the game (game over, the Extras menu, the
// save and resume timers).
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/FileLock.h"
#include "engine/Global.h"
#include "engine/HighScores.h"
#include "engine/Host.h"
#include "engine/Levels.h"
#include "engine/Options.h"
#include "engine/Progress.h"
#include "engine/SavedGames.h"
#include "engine/TextLevels.h"
#include "extras/Extras.h"
#include "dialogs/YesNo.h"
#include "platform/App.h"
#include "platform/Form.h"
#include "platform/Timer.h"
#include "playwindow/Main.h"
#include "records/DefineKeys.h"
#include "dialogs/Help3.h"
#include "records/HighScores.h"
#include "records/NewHS.h"
#include "records/Resume.h"
#include "records/Save.h"
#include "support/RecordingHost.h"
#include "windows/WindowFixture.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteAll(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TwoLevels() {
  std::string text;
  for (int level = 0; level < 2; ++level) {
    text += "level\n";
    for (int r = 0; r < 14; ++r) text += std::string(28, '.') + "\n";
    text += "H.........C..........$......\n";
    text += std::string(28, '#') + "\n";
  }
  return text;
}

TSavedGame Saved(const std::string& name, const std::string& set = "Test", int level = 2) {
  TSavedGame g;
  g.Name = name;
  g.MapSetName = set;
  g.Score = 4321;
  g.Level = level;
  g.Lives = 3;
  return g;
}
std::string Encoded(const TSavedGame& g) {
  std::string b(kSavedGameSize, '\0');
  EncodeSavedGame(g, reinterpret_cast<std::uint8_t*>(b.data()));
  return b;
}

// A program folder of its own with the built pictures, a two-level set
// "Test" and an empty "High Scores"; a real play window, shown, as the
// dialogs' host; messages and (for the dialog tests) sounds recorded.
class RecordsDialogTest : public TWindowFixture {
 protected:
  void SetUp() override {
    StartPlatform();
    MakeProgramFolder("cw-records-ui", {"Assets", "Sounds", "Fonts", "Help"});
    SetFormsFolder(Folder());
    WriteTextSet("Test", TwoLevels());
    ResetGame();
    NoticeText.clear();
    OpenPlayWindow("Test");
    Application().SetMessageHandler([this](const std::string& text) { messages_.push_back(text); });
    // Simulated time: every reading moves 5 ms on, so timers and notices
    // run their course without waiting on the clock.
    UseFastClock();
  }
  void RecordSounds() { SetHost(&sounds_); }

  TRecordingHost sounds_;
  std::vector<std::string> messages_;
};

// ---- define keys ---------------------------------------------------------------------

TEST_F(RecordsDialogTest, DefineKeysTakesTheReleaseWithItsModifiers) {
  RecordSounds();
  TfrmDefineKeys keys(*win_);
  int stage = 0;
  Drive([&] {
    if (stage == 0) {
      // Hold Ctrl and Alt, press and release 6, let go of the modifiers.
      PushKey(SDLK_LCTRL, SDL_SCANCODE_LCTRL, SDL_KEYDOWN, KMOD_LCTRL);
      PushKey(SDLK_LALT, SDL_SCANCODE_LALT, SDL_KEYDOWN, KMOD_LCTRL | KMOD_LALT);
      PushKey(SDLK_6, SDL_SCANCODE_6, SDL_KEYDOWN, KMOD_LCTRL | KMOD_LALT);
      PushKey(SDLK_6, SDL_SCANCODE_6, SDL_KEYUP, KMOD_LCTRL | KMOD_LALT);
      PushKey(SDLK_LALT, SDL_SCANCODE_LALT, SDL_KEYUP, KMOD_LCTRL);
      PushKey(SDLK_LCTRL, SDL_SCANCODE_LCTRL, SDL_KEYUP, KMOD_NONE);
      ++stage;
      return true;
    }
    keys.Close(mrOk);
    return false;
  });
  keys.ShowModal();
  EXPECT_EQ(Game.Options.KeyBindings[1], (TKeyBinding{6, 54}));
  EXPECT_EQ(keys.lblKey[1]->Caption(), "Ctrl+Alt+6");
  EXPECT_EQ(keys.SelectedRow(), 2);
  EXPECT_TRUE(keys.imgArrow[2]->Visible());
  EXPECT_FALSE(keys.imgArrow[1]->Visible());
  const std::string file = ReadAll(folder_ / "Cavewright.opt");
  ASSERT_EQ(file.size(), 76u);
  EXPECT_EQ(file.substr(10, 4), std::string("\x06\0\x36\0", 4)) << "stored at once";
  EXPECT_TRUE(sounds_.Sounds.empty());
}

TEST_F(RecordsDialogTest, DefineKeysRefusesDuplicatesAndWrapsAndResetKeepsTheRow) {
  RecordSounds();
  TfrmDefineKeys keys(*win_);
  bool started = false;
  Drive([&] {
    if (started) return true;  // the notices' own loops: nothing to do there
    started = true;
    // Row 1 with Up arrow, which row 3 holds: refused, two notices with
    // sound off, nothing changes.
    Game.Options.SoundOn = 0;
    SetHost(win_.get());
    Press(keys, 38);
    SetHost(&sounds_);
    EXPECT_EQ(Game.Options.KeyBindings[1], (TKeyBinding{0, 37}));
    EXPECT_EQ(keys.SelectedRow(), 1);
    EXPECT_EQ(NoticeText, "Duplicate key combination");
    Game.Options.SoundOn = 1;
    Press(keys, 38);
    EXPECT_EQ(sounds_.Sounds, std::vector<int>{sndIllegalAction});
    // The same combination again on its own row is no duplicate.
    Press(keys, 37);
    EXPECT_EQ(keys.SelectedRow(), 2);
    // Shift with Space on row 2; a release whose press this dialog never
    // saw, and a modifier alone, change nothing.
    Press(keys, 32, kShiftBit);
    EXPECT_EQ(keys.lblKey[2]->Caption(), "Shift+Space");
    keys.OverlayKeyUp(TKeyEvent{81, 0, false});
    Press(keys, 17, kCtrlBit);
    EXPECT_EQ(keys.SelectedRow(), 3);
    // Row 16 goes on to row 1; a click on a caption selects its row.
    keys.SelectRow(16);
    Press(keys, 81, kCtrlBit);  // Ctrl+Q
    EXPECT_EQ(keys.SelectedRow(), 1);
    const auto [top, width] = TfrmDefineKeys::CaptionArea(9);
    keys.pbCaption[9]->Click();
    EXPECT_EQ(keys.SelectedRow(), 9);
    EXPECT_LE(width, 117);
    EXPECT_GE(top, 36);
    keys.pbReset->Click();
    EXPECT_EQ(keys.SelectedRow(), 9);
    EXPECT_TRUE(keys.imgArrow[9]->Visible());
    TOptions defaults;
    DefaultKeyBindings(defaults);
    for (int k = 1; k <= kBindingCount; ++k) EXPECT_EQ(Game.Options.KeyBindings[k], defaults.KeyBindings[k]) << k;
    EXPECT_EQ(keys.lblKey[2]->Caption(), "Right arrow");
    keys.pbDone->Click();
    return false;
  });
  EXPECT_EQ(keys.ShowModal(), mrOk);
  EXPECT_EQ(sounds_.Sounds, std::vector<int>{sndIllegalAction}) << "Reset, Done and caption clicks are silent";
}

TEST_F(RecordsDialogTest, DefineKeysKeepsAModifierLetGoAMomentBeforeTheKey) {
  // The key's own release decides, with the modifiers it carries; a
  // modifier held at the key's press and let go just before it (a quick
  // hand, or xdotool's "key ctrl+a", lets go of Ctrl first) still counts.
  struct TCase {
    const char* what;
    std::uint32_t modifierUp, keyUp;  // ms; 0: the modifier is let go after the key
    std::uint8_t heldAtRelease, want;
  };
  constexpr std::uint32_t slack = TfrmDefineKeys::kChordSlackMs;
  const TCase cases[] = {
      {"Ctrl let go after the key", 0, 1000, kCtrlBit, kCtrlBit},
      {"Ctrl let go 5 ms before the key", 1000, 1005, 0, kCtrlBit},
      {"Ctrl let go just within the slack", 1000, 1000 + slack, 0, kCtrlBit},
      {"Ctrl let go well before the key", 1000, 1001 + slack, 0, 0},
  };
  const std::uint16_t letters[] = {'B', 'C', 'D', 'E'};
  TfrmDefineKeys keys(*win_);
  auto act = Soon([&] {
    for (size_t i = 0; i < std::size(cases); ++i) {
      const TCase& c = cases[i];
      SCOPED_TRACE(c.what);
      keys.SelectRow(1);
      const std::uint16_t key = letters[i];
      keys.OverlayKeyDown(TKeyEvent{17, kCtrlBit, false, false, 990});
      keys.OverlayKeyDown(TKeyEvent{key, kCtrlBit, false, false, 995});
      if (c.modifierUp != 0) keys.OverlayKeyUp(TKeyEvent{17, 0, false, false, c.modifierUp});
      keys.OverlayKeyUp(TKeyEvent{key, c.heldAtRelease, false, false, c.keyUp});
      if (c.modifierUp == 0) keys.OverlayKeyUp(TKeyEvent{17, 0, false, false, c.keyUp + 5});
      EXPECT_EQ(Game.Options.KeyBindings[1], (TKeyBinding{c.want, key}));
    }
    // The times come from the events themselves: an SDL release of A 5 ms
    // after that of Ctrl, as the window gets them.
    keys.SelectRow(1);
    auto event = [&](Uint32 type, SDL_Keycode sym, SDL_Scancode scan, Uint16 mod, Uint32 time) {
      SDL_Event e{};
      e.type = type;
      e.key.windowID = win_->Id();
      e.key.timestamp = time;
      e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.sym = sym;
      e.key.keysym.scancode = scan;
      e.key.keysym.mod = mod;
      win_->HandleEvent(e);
    };
    event(SDL_KEYDOWN, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL, 5000);
    event(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, 5006);
    event(SDL_KEYUP, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_NONE, 5012);
    event(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A, KMOD_NONE, 5017);
    keys.Close(mrOk);
  });
  // Ctrl+A is Kill Cavewright's: row 7 takes it over from there.
  Game.Options.KeyBindings[7] = TKeyBinding{kCtrlBit, 'K'};
  keys.ShowModal();
  EXPECT_EQ(Game.Options.KeyBindings[1], (TKeyBinding{kCtrlBit, 'A'}));
}

TEST_F(RecordsDialogTest, DefineKeysTabMovesTheLightToTheButtonsAndTabIsNoBinding) {
  RecordSounds();
  TfrmDefineKeys keys(*win_);
  int helpShown = 0;
  std::vector<std::string> lit;
  auto name = [&] { return keys.LightOnRows() ? std::string("rows") : keys.LitButton()->Name; };
  Drive([&] {
    if (Top<TfrmHelp3>()) {
      ++helpShown;
      Press(*Top<TfrmHelp3>(), 27);
      return true;
    }
    if (Top<TfrmDefineKeys>() != &keys) return true;
    if (helpShown > 0 && lit.size() == 6) {
      // Back from the help, on its button: Shift+Tab twice to the rows,
      // where keys bind again; Tab to Done and Enter closes.
      Press(keys, 9, kShiftBit);
      Press(keys, 9, kShiftBit);
      lit.push_back(name());
      Press(keys, 'Q');
      Press(keys, 9);
      lit.push_back(name());
      Press(keys, 13);
      return false;
    }
    if (!lit.empty()) return true;
    lit.push_back(name());
    for (int i = 0; i < 4; ++i) {
      Press(keys, 9);  // Done, Help, Reset, the rows
      lit.push_back(name());
    }
    // On a button no key binds: Q, Tab with Ctrl or Alt, Left and Right
    // only move the light.
    Press(keys, 9);
    Press(keys, 'Q');
    Press(keys, 9, kCtrlBit);
    Press(keys, 39);  // Right: Help
    lit.push_back(name());
    Press(keys, 32);  // Space presses it
    return true;
  });
  EXPECT_EQ(keys.ShowModal(), mrOk);
  EXPECT_EQ(lit, (std::vector<std::string>{"rows", "pbDone", "pbHelp", "pbReset", "rows", "pbHelp", "rows", "pbDone"}));
  EXPECT_EQ(helpShown, 1);
  // Only the Q pressed on the rows was taken, by row 1; Tab never.
  EXPECT_EQ(Game.Options.KeyBindings[1], (TKeyBinding{0, 'Q'}));
  EXPECT_EQ(keys.SelectedRow(), 2);
  for (int k = 1; k <= kBindingCount; ++k) EXPECT_NE(Game.Options.KeyBindings[k].Key, 9) << k;
  EXPECT_TRUE(sounds_.Sounds.empty());
  // Tab cannot be bound even when a release of it reaches the rows.
  keys.SelectRow(5);
  keys.KeyReleased(9, kShiftBit);
  EXPECT_EQ(keys.SelectedRow(), 5);
}

TEST_F(RecordsDialogTest, DefineKeysFromExtrasClosesTheMenuToo) {
  Game.State = gsNone;
  int seen = 0;
  Drive([&] {
    if (auto* menu = Top<TfrmExtras>()) {
      menu->ButtonClick(TfrmExtras::btnDefineKeys);
      return true;
    }
    if (auto* keys = Top<TfrmDefineKeys>()) {
      ++seen;
      keys->pbDone->Click();
    }
    return false;
  });
  win_->OpenExtrasMenu();
  EXPECT_EQ(seen, 1);
  EXPECT_FALSE(win_->HasOverlays());
}

// ---- the new-score name -----------------------------------------------------------------

TEST_F(RecordsDialogTest, NewScoreNameIsEditedAndTakenOnlyByAnEnterPressedHere) {
  RecordSounds();
  TfrmNewHS dialog(*win_);
  Drive([&] {
    EXPECT_TRUE(dialog.edtName.HasFocus());
    dialog.OverlayKeyUp(TKeyEvent{13, 0, false});  // the release of the key that ended the game
    Press(dialog, 27);                             // no cancel
    EXPECT_FALSE(dialog.Closing());
    dialog.OverlayTextInput("Ann");
    Press(dialog, 36);  // Home
    dialog.OverlayTextInput("J");
    Press(dialog, 35);  // End
    Press(dialog, 8);   // Backspace
    Press(dialog, 37);  // Left
    Press(dialog, 46);  // Delete
    EXPECT_EQ(dialog.edtName.Text(), "JA");
    dialog.OverlayTextInput("\xc3\xa9y");  // only what a record can keep
    EXPECT_EQ(dialog.edtName.Text(), "JAy");
    dialog.OverlayTextInput(std::string(30, 'z'));
    EXPECT_EQ(dialog.edtName.Text().size(), 20u);
    EXPECT_FALSE(dialog.Closing());
    Press(dialog, 13);
    return false;
  });
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_EQ(NewHighScoreName, "JAy" + std::string(17, 'z'));
  EXPECT_EQ(sounds_.Sounds, std::vector<int>{sndButtonClick});
}

// ---- the high-score table ------------------------------------------------------------------

TEST_F(RecordsDialogTest, TableShowsEntriesAndResetEmptiesItAfterYes) {
  setenv("LC_ALL", "C", 1);
  THighScoreTable t{};
  t[0].SetName("Zoe");
  t[0].Score = 98765;
  t[0].Level = 12;
  t[0].Date = 37584.5625;
  t[1].SetName("");
  t[1].Score = 10;
  t[1].Level = 1;
  t[1].Date = std::numeric_limits<double>::quiet_NaN();
  const auto bytes = EncodeHighScores(t);
  WriteAll(folder_ / "High Scores" / "Test.ten", std::string(bytes.begin(), bytes.end()));

  TfrmHighScores table(*win_);
  bool answered = false;
  Drive([&] {
    if (auto* question = Top<TfrmYesNo>()) {
      EXPECT_EQ(question->lblQuestion.Caption(), "Do you really want to reset the High Scores?");
      answered = true;
      question->pbYes->Click();
      return false;
    }
    EXPECT_EQ(table.lblLevelMapSet.Caption(), "Level Map Set : Test");
    EXPECT_EQ(table.lblName[0]->Caption(), "Zoe");
    EXPECT_EQ(table.lblScore[0]->Caption(), "98765");
    EXPECT_EQ(table.lblLevel[0]->Caption(), "12");
    EXPECT_EQ(table.lblDate[0]->Caption(), "24-Nov-2002");
    EXPECT_EQ(table.lblName[1]->Caption(), "");
    EXPECT_EQ(table.lblScore[1]->Caption(), "10");
    EXPECT_EQ(table.lblDate[1]->Caption(), "") << "a date that is no number shows empty";
    EXPECT_EQ(table.lblScore[2]->Caption(), "") << "empty entries show nothing";
    table.pbReset->Click();  // the question opens here; the driver answers it
    EXPECT_TRUE(answered);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(table.lblScore[static_cast<size_t>(k)]->Caption(), "");
    Press(table, 27);  // Esc acts as Done
    return false;
  });
  // The driver stops after answering; restart it for the rest.
  table.ShowModal();
  const std::string file = ReadAll(folder_ / "High Scores" / "Test.ten");
  ASSERT_EQ(file.size(), 400u);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(file[static_cast<size_t>(k * 40 + 28)], 0);
}

// Nothing of a row leaves the panel of the list (22 to 408): not the marked
// entry's boxes, not the place number "10"; and a number never touches its name.
TEST_F(RecordsDialogTest, EveryRowOfTheTableStaysInsideItsPanel) {
  setenv("LC_ALL", "C", 1);
  THighScoreTable t{};
  for (int k = 0; k < 10; ++k) {
    t[static_cast<size_t>(k)].SetName("WWWWWWWWWWWWWWW");
    t[static_cast<size_t>(k)].Score = 9999999 - k;
    t[static_cast<size_t>(k)].Level = 999;
    t[static_cast<size_t>(k)].Date = 46009;  // 18-Dec-2025
  }
  const auto bytes = EncodeHighScores(t);
  WriteAll(folder_ / "High Scores" / "Test.ten", std::string(bytes.begin(), bytes.end()));
  constexpr int kPanelLeft = 22, kPanelRight = 408;
  for (const int marked : {1, 10}) {
    TfrmHighScores table(*win_);
    table.MarkedRank = marked;
    Drive([&] {
      const TBitmap& p = table.Picture();
      const int top = table.lblName[static_cast<size_t>(marked - 1)]->Top;
      int outside = 0;
      for (int y = top; y < top + 20; ++y)
        for (int x = 0; x < p.Width(); ++x)
          outside += p.GetPixel(x, y) == TfrmHighScores::kMarkColor && (x < kPanelLeft || x >= kPanelRight);
      EXPECT_EQ(outside, 0) << "row " << marked << ": the mark's boxes leave the panel";
      for (size_t k = 0; k < 10; ++k) {
        const TLabel& name = *table.lblName[k];
        // The place number's own dark pixels, between the panel's edge and the name.
        int first = p.Width(), last = -1;
        for (int y = name.Top; y < name.Top + name.Height; ++y)
          for (int x = kPanelLeft; x < name.Left; ++x) {
            const TColor c = p.GetPixel(x, y);
            if (c.R < 160 && c.G < 100) {
              first = std::min(first, x);
              last = std::max(last, x);
            }
          }
        EXPECT_GE(first, kPanelLeft + 2) << "place " << k + 1 << " is cut at the left";
        EXPECT_LE(last, name.Left - 3) << "place " << k + 1 << " touches the name";
        EXPECT_LE(table.lblDate[k]->Left + table.lblDate[k]->Width, kPanelRight);
      }
      Press(table, 13);
      return false;
    });
    table.ShowModal();
  }
}

TEST_F(RecordsDialogTest, TableWithoutItsFolderSaysWhyAndShowsEmpty) {
  fs::remove_all(folder_ / "High Scores");
  Drive([&] {
    if (auto* table = Top<TfrmHighScores>()) table->pbDone->Click();
    return false;
  });
  win_->OpenHighScores();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("Test.ten"), std::string::npos) << messages_[0];
}

// ---- the end of a game ---------------------------------------------------------------------

TEST_F(RecordsDialogTest, FinishedEligibleGameAsksTheNameAndShowsTheTable) {
  Game.State = gsPlaying;
  Game.ScoreEligible = true;
  Game.Level = 2;
  Game.Score = 3000;
  Game.PendingScore = 250;
  std::vector<std::string> seen;
  Drive([&] {
    if (auto* name = Top<TfrmNewHS>()) {
      seen.push_back("name");
      name->OverlayTextInput("Zoe");
      Press(*name, 13);
    } else if (auto* table = Top<TfrmHighScores>()) {
      seen.push_back("table:" + table->lblName[0]->Caption() + "/" + table->lblScore[0]->Caption());
      // The entry just made stands out: its row on the mark's colour.
      EXPECT_EQ(table->MarkedRank, 1);
      EXPECT_EQ(
          table->Picture().GetPixel(table->lblName[0]->Left + table->lblName[0]->Width - 2, table->lblName[0]->Top + 1),
          TfrmHighScores::kMarkColor);
      EXPECT_NE(
          table->Picture().GetPixel(table->lblName[1]->Left + table->lblName[1]->Width - 2, table->lblName[1]->Top + 1),
          TfrmHighScores::kMarkColor);
      Press(*table, 13);
      return false;
    }
    return true;
  });
  FinishGame();
  EXPECT_EQ(seen, (std::vector<std::string>{"name", "table:Zoe/3250"}));
  EXPECT_EQ(Game.State, gsGameOver);
  const std::string file = ReadAll(folder_ / "High Scores" / "Test.ten");
  ASSERT_EQ(file.size(), 400u);
  EXPECT_EQ(file.substr(0, 4), std::string("\x03Zoe", 4));
}

TEST_F(RecordsDialogTest, GameEndedInsideAFrameIsOfferedToTheTableExactlyOnce) {
  // The last life lost to a guard's touch ends the game inside a frame; the
  // name dialog opens from there and frames keep ticking beneath it.
  win_->HandleMouseUp(30, 70);  // Play
  ASSERT_TRUE(RunUntil([] { return Game.State == gsReady; }));
  win_->HandleKeyDown(39, 0);  // the first move starts the level
  ASSERT_EQ(Game.State, gsPlaying);
  Game.Lives = 1;
  Game.GuardCount = 1;
  Game.Guards[1] = Game.Hero;  // standing right on him
  Game.Guards[1].State = asStand;
  int namesAsked = 0, ticksUnderName = 0, tables = 0;
  TfrmNewHS* asking = nullptr;
  Drive([&] {
    if (auto* name = Top<TfrmNewHS>()) {
      if (name != asking) ++namesAsked;
      asking = name;
      if (++ticksUnderName < 40) return true;  // frames tick meanwhile
      name->OverlayTextInput("Once");
      Press(*name, 13);
    } else if (auto* table = Top<TfrmHighScores>()) {
      ++tables;
      Press(*table, 27);
      return false;
    }
    return true;
  });
  ASSERT_TRUE(RunUntil([&] { return tables > 0 && !win_->HasOverlays(); }));
  for (int i = 0; i < 50; ++i) Application().ProcessEvents(0);  // and a while after
  EXPECT_EQ(namesAsked, 1);
  EXPECT_EQ(tables, 1);
  EXPECT_EQ(Game.State, gsGameOver);
  EXPECT_EQ(Game.Lives, 0);
  LoadHighScores();
  EXPECT_EQ(HighScores[0].Name(), "Once");
  EXPECT_EQ(HighScores[1].Level, 0) << "entered once, not twice";
}

TEST_F(RecordsDialogTest, ScoreThatCannotBeStoredIsReportedAndTheGameGoesOn) {
  fs::remove_all(folder_ / "High Scores");
  Game.State = gsPlaying;
  Game.ScoreEligible = true;
  Game.Level = 1;
  Drive([&] {
    ADD_FAILURE() << "no dialog may open";
    if (auto* f = dynamic_cast<TForm*>(win_->TopOverlay())) f->Close();
    return false;
  });
  FinishGame();
  EXPECT_EQ(Game.State, gsGameOver);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("could not be stored"), std::string::npos) << messages_[0];
}

// ---- saving ---------------------------------------------------------------------------------

TEST_F(RecordsDialogTest, SaveRefusesEmptyAndDuplicateNamesThenStoresInOrder) {
  RecordSounds();
  WriteAll(folder_ / "SavedGames.gam", Encoded(Saved("Bob")));
  Game.State = gsPaused;
  Game.ScoreEligible = true;
  Game.Level = 1;
  Game.Score = 500;
  Game.PendingScore = 75;  // still counting: not saved
  Game.Lives = 5;
  TfrmSave save(*win_);
  Drive([&] {
    EXPECT_EQ(save.lstSavedGames.Count(), 1);
    EXPECT_TRUE(save.edtName.HasFocus());
    Press(save, 13);  // empty name
    EXPECT_EQ(save.lblReason.Caption(), "Type a name for the game");
    save.OverlayTextInput("bOB");
    Press(save, 13);  // Bob exists, ignoring case
    EXPECT_FALSE(save.Closing());
    EXPECT_EQ(save.lblReason.Caption(), "That name is already used");
    for (int i = 0; i < 3; ++i) Press(save, 8);
    save.OverlayTextInput("Amy");
    Press(save, 13);
    return false;
  });
  EXPECT_EQ(save.ShowModal(), mrOk);
  EXPECT_EQ(sounds_.Sounds, (std::vector<int>{sndIllegalAction, sndIllegalAction, sndButtonClick}));
  EXPECT_FALSE(Game.ScoreEligible);
  std::vector<TSavedGame> list;
  ASSERT_TRUE(LoadSavedGames(list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Name, "Amy");
  EXPECT_EQ(list[0].MapSetName, "Test");
  EXPECT_EQ(list[0].Score, 500);
  EXPECT_EQ(list[0].Lives, 5);
  EXPECT_EQ(ReadAll(folder_ / "SavedGames.gam").substr(60, 4), std::string("\x03"
                                                                           "Bob",
                                                                           4));
}

TEST_F(RecordsDialogTest, SaveThatCannotBeWrittenIsReportedAndKeepsTheGame) {
  RecordSounds();
  WriteAll(folder_ / "SavedGames.gam", Encoded(Saved("Bob")));
  fs::permissions(folder_ / "SavedGames.gam", fs::perms::owner_read | fs::perms::group_read);
  Game.State = gsPaused;
  Game.ScoreEligible = true;
  TfrmSave save(*win_);
  Drive([&] {
    save.OverlayTextInput("Amy");
    Press(save, 13);
    EXPECT_FALSE(save.Closing());
    Press(save, 27);
    return false;
  });
  EXPECT_EQ(save.ShowModal(), mrCancel);
  EXPECT_TRUE(Game.ScoreEligible);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("SavedGames.gam"), std::string::npos) << messages_[0];
  EXPECT_EQ(ReadAll(folder_ / "SavedGames.gam"), Encoded(Saved("Bob")));
}

// Another copy of the game keeps "SavedGames.gam" locked. The save waits the
// whole lock wait of simulated time before its message; meanwhile the window
// is painted again each time it is uncovered, while the key pressed then, the
// frames and the game wait for the save to end.
TEST_F(RecordsDialogTest, SavingWhileAnotherCopyHoldsTheFileKeepsTheWindowDrawnUntilItGivesUp) {
  WriteAll(folder_ / "SavedGames.gam", Encoded(Saved("Bob")));
  TFileLock otherCopy((folder_ / "SavedGames.gam").string());
  ASSERT_TRUE(otherCopy.Held());
  FileLockWaitMs = 1000;
  Game.State = gsPaused;
  Game.ScoreEligible = true;
  TfrmSave save(*win_);
  std::uint64_t waitStart = 0, waitEnd = 0;
  int presentsBefore = 0, presentsDuring = 0;
  std::uint64_t framesBefore = 0, framesDuring = 0;
  bool keyQueued = false;
  Drive([&] {
    save.OverlayTextInput("Amy");
    presentsBefore = win_->Presents();
    framesBefore = win_->DXTimer.FramesRun();
    waitStart = now_;
    // From here every reading of the clock is one inside the wait: 5 ms
    // each, the window uncovered every 100 ms, a key pressed at the start.
    PushKey(SDLK_LEFT, SDL_SCANCODE_LEFT);
    Application().SetClockOverride([&] {
      now_ += 5;
      if ((now_ - waitStart) % 100 == 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_EXPOSED;
        e.window.windowID = win_->Id();
        SDL_PushEvent(&e);
      }
      presentsDuring = win_->Presents();
      framesDuring = win_->DXTimer.FramesRun();
      return now_;
    });
    Press(save, 13);
    waitEnd = now_;
    UseFastClock();
    SDL_Event key{};
    keyQueued = SDL_PeepEvents(&key, 1, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN) == 1;
    SDL_FlushEvent(SDL_KEYDOWN);
    EXPECT_FALSE(save.Closing());
    Press(save, 27);
    return false;
  });
  EXPECT_EQ(save.ShowModal(), mrCancel);
  FileLockWaitMs = 3000;
  EXPECT_GE(waitEnd - waitStart, 1000u);
  EXPECT_GE(presentsDuring - presentsBefore, 8) << "the window was not drawn again while the save waited";
  EXPECT_EQ(framesDuring, framesBefore);
  EXPECT_TRUE(keyQueued) << "the key was taken during the wait";
  EXPECT_TRUE(Game.ScoreEligible);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("another copy of the game is using it"), std::string::npos) << messages_[0];
  EXPECT_EQ(ReadAll(folder_ / "SavedGames.gam"), Encoded(Saved("Bob")));
}

TEST_F(RecordsDialogTest, SavedGameEndsHalfASecondAfterTheMenuClosesWithoutATableEntry) {
  Game.MapSetName = "Test";
  win_->HandleMouseUp(30, 70);  // Play
  ASSERT_TRUE(RunUntil([] { return Game.State == gsReady; }));
  Drive([&] {
    if (auto* menu = Top<TfrmExtras>()) {
      menu->ButtonClick(TfrmExtras::btnSaveGame);
    } else if (auto* save = Top<TfrmSave>()) {
      save->OverlayTextInput("Mine");
      Press(*save, 13);
      return false;
    }
    return true;
  });
  win_->HandleMouseUp(30, 370);  // Extras
  EXPECT_FALSE(win_->HasOverlays());
  EXPECT_TRUE(win_->tmrSaveGame.Enabled());
  EXPECT_NE(Game.State, gsGameOver);
  ASSERT_TRUE(RunUntil([] { return Game.State == gsGameOver; }));
  EXPECT_FALSE(win_->HasOverlays()) << "an ended saved game is offered to no table";
  std::vector<TSavedGame> list;
  ASSERT_TRUE(LoadSavedGames(list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], (TSavedGame{"Mine", "Test", 0, 0, 1, 5}));
  EXPECT_EQ(NoticeText, "Game saved as Mine") << "the player is told under which name";
}

// ---- resuming ---------------------------------------------------------------------------------

TEST_F(RecordsDialogTest, ResumeListsWholeRecordsAndPreselectsNoneOfADamagedFile) {
  RecordSounds();
  WriteAll(folder_ / "SavedGames.gam",
           Encoded(Saved("zed")) + Encoded(Saved("Amy")) + Encoded(Saved("Cat")).substr(0, 30));
  TfrmResume resume(*win_);
  Drive([&] {
    EXPECT_EQ(resume.lstSavedGames.Count(), 2);
    EXPECT_EQ(resume.lstSavedGames.ItemIndex(), -1);
    Press(resume, 13);  // nothing selected
    EXPECT_FALSE(resume.Closing());
    Press(resume, 40);  // Down: the first
    Press(resume, 40);
    Press(resume, 38);  // Up: back to the first
    EXPECT_EQ(resume.lstSavedGames.ItemIndex(), 0);
    EXPECT_EQ(resume.lblDetails.Caption(), "Test, level 2, score 4321, 3 lives");
    Press(resume, 13);
    return false;
  });
  EXPECT_EQ(resume.ShowModal(), mrOk);
  EXPECT_EQ(ResumeSlot.Name, "Amy");
  EXPECT_EQ(sounds_.Sounds, (std::vector<int>{sndIllegalAction, sndButtonClick}));
  EXPECT_EQ(ReadAll(folder_ / "SavedGames.gam"), Encoded(Saved("zed"))) << "the resumed game leaves the file";
}

TEST_F(RecordsDialogTest, DeleteRemovesTheSelectedGameAndSelectsTheFirst) {
  RecordSounds();
  WriteAll(folder_ / "SavedGames.gam", Encoded(Saved("a")) + Encoded(Saved("b")) + Encoded(Saved("c")));
  TfrmResume resume(*win_);
  Drive([&] {
    EXPECT_EQ(resume.lstSavedGames.ItemIndex(), 0);
    Press(resume, 40);
    resume.pbDelete->Click();
    EXPECT_EQ(resume.lstSavedGames.Count(), 2);
    EXPECT_EQ(resume.lstSavedGames.ItemIndex(), 0);
    Press(resume, 27);
    return false;
  });
  EXPECT_EQ(resume.ShowModal(), mrCancel);
  EXPECT_EQ(ReadAll(folder_ / "SavedGames.gam"), Encoded(Saved("a")) + Encoded(Saved("c")));
}

// From the Extras menu to the game running again: the menu closes, the
// resume timer fires, the notice shows, the saved level loads.
void ResumeFromExtras(TfrmMain& win, const std::function<void(std::function<bool()>)>& drive) {
  drive([&] {
    if (auto* menu = dynamic_cast<TfrmExtras*>(win.TopOverlay())) {
      menu->ButtonClick(TfrmExtras::btnResumeGame);
    } else if (auto* resume = dynamic_cast<TfrmResume*>(win.TopOverlay())) {
      resume->OverlayKeyDown(TKeyEvent{13, 0, false});
      return false;
    }
    return true;
  });
  win.HandleMouseUp(30, 370);  // Extras
}

TEST_F(RecordsDialogTest, ResumedGameStartsItsLevelWithItsScoreAndLives) {
  WriteAll(folder_ / "SavedGames.gam", Encoded(Saved("Amy", "Test", 2)));
  Game.MapSetName = "Other";
  ResumeFromExtras(*win_, [this](std::function<bool()> s) { Drive(std::move(s)); });
  EXPECT_FALSE(win_->HasOverlays());
  ASSERT_TRUE(win_->tmrResumeGame.Enabled());
  ASSERT_TRUE(RunUntil([&] { return Game.State == gsLoading; }));
  EXPECT_EQ(NoticeText, "Resuming game...");
  EXPECT_EQ(Game.MapSetName, "Test");
  EXPECT_EQ(Game.Level, 2);
  EXPECT_EQ(Game.Score, 4321);
  EXPECT_EQ(Game.Lives, 3);
  EXPECT_TRUE(Game.ScoreEligible);
  EXPECT_EQ(ReadAll(folder_ / "SavedGames.gam"), "");
}

TEST_F(RecordsDialogTest, ResumedGameWithAHostileSetNameIsRefusedAndStillLeavesTheFile) {
  WriteAll(folder_ / "SavedGames.gam", Encoded(Saved("Eve", "../../x", 2)));
  Game.State = gsNone;
  Game.Score = 11;
  ResumeFromExtras(*win_, [this](std::function<bool()> s) { Drive(std::move(s)); });
  const int before = win_->EffectsPlayed();
  ASSERT_TRUE(RunUntil([&] { return !win_->tmrResumeGame.Enabled(); }));
  EXPECT_EQ(win_->EffectsPlayed(), before + 1);
  EXPECT_EQ(win_->LastEffect(), sndIllegalAction);
  EXPECT_EQ(Game.State, gsNone);
  EXPECT_EQ(Game.MapSetName, "Test");
  EXPECT_EQ(Game.Score, 11);
  EXPECT_NE(NoticeText, "Resuming game...");
  EXPECT_EQ(ReadAll(folder_ / "SavedGames.gam"), "");
}

}  // namespace
