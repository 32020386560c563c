// The dialogs under SDL's offscreen video and dummy audio: the cut-corner
// outline as composited over the play window, centring, the Extras buttons by
// game state, notices (size and timing on a simulated clock), help pages,
// the rich-text view, the lit-button idiom through injected SDL events, the
// in-window message box and the start screen's options.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Global.h"
#include "engine/Host.h"
#include "engine/Options.h"
#include "dialogs/Confirm.h"
#include "dialogs/Credits.h"
#include "extras/Extras.h"
#include "dialogs/Help.h"
#include "app/Intro.h"
#include "dialogs/YesNo.h"
#include "platform/App.h"
#include "platform/Form.h"
#include "platform/RichText.h"
#include "platform/Timer.h"
#include "playwindow/Main.h"
#include "dialogs/Notice.h"
#include "support/RecordingHost.h"
#include "windows/WindowFixture.h"

namespace fs = std::filesystem;

namespace {

// A shown 640 x 480 window standing in for the play window, with the
// dialogs' folder pointed at the built program folder.
class DialogTest : public TWindowFixture {
 protected:
  void SetUp() override {
    StartPlatform();
    OpenHostWindow();
    SetHost(&sounds_);
    Game = TGameRecord{};
  }

  TRecordingHost sounds_;
};

// A plain form of the given size, to look at placement and the outline alone.
class TPlainForm : public TForm {
 public:
  TPlainForm(TWindow& host, int w, int h) : TForm(host, "Plain", w, h) { Color = clr::Lime; }
};

// ---- outline and placement -------------------------------------------------------

TEST_F(DialogTest, CutCornersLetThePlayWindowShowThrough) {
  constexpr int W = 197, H = 138;
  TPlainForm form(*host_, W, H);
  ShapeWindow(form);
  CentreOnPlayWindow(form);
  TBitmap surface(640, 480, clr::Fuchsia);
  form.PaintOverlay(surface);

  // Pixels of the form against what the composite shows there: each corner
  // loses a stepped triangle (8 pixels along the edge, the 9th is kept).
  struct TCase {
    int X, Y;
    bool Cut;
  };
  const TCase cases[] = {{0, 0, true},         {7, 0, true},          {8, 0, false},        {0, 7, true},
                         {0, 8, false},        {2, 2, true},          {3, 3, false},        {W - 1, 0, true},
                         {W - 8, 0, true},     {W - 9, 0, false},     {0, H - 1, true},     {0, H - 9, false},
                         {W - 1, H - 1, true}, {W - 1, H - 9, false}, {W / 2, 0, false},    {W / 2, H - 1, false},
                         {0, H / 2, false},    {W - 1, H / 2, false}, {W / 2, H / 2, false}};
  for (const TCase& c : cases) {
    const TColor seen = surface.GetPixel(form.Left + c.X, form.Top + c.Y);
    EXPECT_EQ(seen, c.Cut ? clr::Fuchsia : clr::Lime) << "pixel (" << c.X << ", " << c.Y << ")";
  }
  // The four corners are cut alike, and nothing else is.
  int cut = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const bool masked = form.Masked(x, y);
      cut += masked;
      ASSERT_EQ(masked, form.Masked(W - 1 - x, H - 1 - y)) << x << ", " << y;
      ASSERT_EQ(masked, form.Masked(W - 1 - x, y)) << x << ", " << y;
    }
  EXPECT_EQ(cut, 4 * 27);
  // Outside the form the play window is untouched.
  EXPECT_EQ(surface.GetPixel(form.Left - 1, form.Top + H / 2), clr::Fuchsia);
  EXPECT_EQ(surface.GetPixel(form.Left + W, form.Top + H / 2), clr::Fuchsia);
}

TEST_F(DialogTest, CentringHalvesTowardZero) {
  struct TCase {
    int OuterLeft, OuterTop, W, H;
    std::pair<int, int> Expected;
  };
  const TCase cases[] = {
      {100, 50, 197, 138, {321, 221}},  // on screen, over a play window at (100, 50)
      {0, 0, 197, 138, {221, 171}},     // the same dialog on the play surface
      {0, 0, 641, 481, {0, 0}},         // -1 / 2 is 0, not -1
      {0, 0, 643, 483, {-1, -1}},
  };
  for (const TCase& c : cases) EXPECT_EQ(CentredPosition(c.OuterLeft, c.OuterTop, 640, 480, c.W, c.H), c.Expected);

  TPlainForm form(*host_, 197, 138);
  CentreOnPlayWindow(form);
  EXPECT_EQ(form.Left, 221);
  EXPECT_EQ(form.Top, 171);
}

// ---- the Extras menu ---------------------------------------------------------------

TEST_F(DialogTest, ExtrasButtonsActByGameState) {
  using E = TfrmExtras;
  struct TCase {
    std::uint8_t State;
    bool Eligible;
    int Button;
    std::vector<int> Sounds;
    bool Opened;
    bool Closed;
  };
  const TCase cases[] = {
      // No game: the tools open.
      {gsNone, false, E::btnResumeGame, {}, true, false},
      {gsGameOver, true, E::btnResumeGame, {}, true, false},
      {gsNone, false, E::btnLevelMapSet, {}, true, true},
      {gsNone, false, E::btnDesignLevels, {2}, true, false},
      {gsNone, false, E::btnOrganizeLevels, {2}, true, true},
      {gsNone, true, E::btnSaveGame, {4}, false, false},
      {gsGameOver, false, E::btnPractise, {2}, true, false},
      // A paused game: saving (when eligible), scores, keys, help, credits.
      {gsPaused, true, E::btnSaveGame, {}, true, false},
      {gsReady, true, E::btnSaveGame, {}, true, false},
      {gsPaused, false, E::btnSaveGame, {4}, false, false},
      {gsPaused, true, E::btnResumeGame, {4}, false, false},
      {gsPaused, true, E::btnLevelMapSet, {4}, false, false},
      {gsPaused, true, E::btnDesignLevels, {4}, false, false},
      {gsPaused, true, E::btnOrganizeLevels, {4}, false, false},
      {gsPaused, false, E::btnPractise, {4}, false, false},
      {gsPaused, true, E::btnHighScores, {}, true, false},
      {gsPaused, true, E::btnDefineKeys, {}, true, true},
      {gsPaused, true, E::btnHelp, {2}, true, true},
      {gsPaused, true, E::btnCredits, {2}, true, true},
      {gsPaused, true, E::btnClose, {}, false, true},
      {gsNone, false, E::btnClose, {}, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.State) + " button " + std::to_string(c.Button));
    Game.State = c.State;
    Game.ScoreEligible = c.Eligible;
    Game.Practice = false;
    sounds_.Sounds.clear();
    TfrmExtras menu(*host_);
    bool opened = false;
    std::uint8_t stateInside = 255;
    auto record = [&](TfrmExtras& m) {
      opened = true;
      stateInside = Game.State;
      EXPECT_EQ(&m, &menu);
    };
    menu.Open = {record, record, record, record, record, record, record, record, record, record};
    // A click in the middle of the button, as the player makes it.
    const auto [x, y] = TfrmExtras::ButtonPlace(c.Button);
    menu.ContainerMouseDown(x + 17, y + 17);
    menu.ContainerMouseUp(x + 17, y + 17);
    EXPECT_EQ(sounds_.Sounds, c.Sounds);
    EXPECT_EQ(opened, c.Opened);
    EXPECT_EQ(menu.Closing(), c.Closed);
    // The designer runs in its own state; the old one comes back after it.
    if (c.Button == E::btnDesignLevels && c.Opened) {
      EXPECT_EQ(stateInside, gsDesigning);
    }
    EXPECT_EQ(Game.State, c.State);
  }
}

TEST_F(DialogTest, ExtrasOpensWithCloseLitAndTheArrowsMoveOnFromIt) {
  std::vector<std::string> lit;
  TfrmExtras menu(*host_);
  auto act = Soon([&] {
    lit.push_back(menu.LitButton() ? menu.LitButton()->Name : "");
    for (std::uint16_t k : {39, 38, 37, 40}) {  // Right, Up, Left, Down
      Press(menu, k);
      lit.push_back(menu.LitButton() ? menu.LitButton()->Name : "");
    }
    Press(menu, 13);  // Close
  });
  EXPECT_EQ(menu.ShowModal(), mrOk);
  EXPECT_EQ(lit, (std::vector<std::string>{"pbClose", "pbHighScores", "pbSaveGame", "pbResumeGame", "pbClose"}));
}

TEST_F(DialogTest, ExtrasButtonWithoutItsWindowGivesIllegalActionFeedback) {
  Game.State = gsNone;
  TfrmExtras menu(*host_);
  menu.Open.ResumeGame = nullptr;
  menu.Open.DesignLevels = nullptr;
  menu.ButtonClick(TfrmExtras::btnResumeGame);
  menu.ButtonClick(TfrmExtras::btnDesignLevels);
  EXPECT_EQ(sounds_.Sounds, (std::vector<int>{4, 4}));
  EXPECT_EQ(Game.State, gsNone);
  EXPECT_FALSE(menu.Closing());
}

// ---- notices ------------------------------------------------------------------------

TEST_F(DialogTest, LongNoticeIsWiderAndStaysCentred) {
  UseFastClock();
  TfrmConfirm shortNotice(*host_);
  NoticeText = "Level copied";
  shortNotice.ShowModal();
  TfrmConfirm longNotice(*host_);
  NoticeText = "Solved status reset for all levels";
  longNotice.ShowModal();
  // Wider than the play window in one line: broken into lines inside it.
  TfrmConfirm tooLong(*host_);
  NoticeText = "Changes have been saved. Warning: The chest at row 10 column 5 cannot be reached.";
  tooLong.ShowModal();
  EXPECT_GE(tooLong.lblNotice.Lines().size(), 2u);
  EXPECT_GE(tooLong.Left, 0);
  EXPECT_LE(tooLong.Left + tooLong.ClientWidth(), 640);
  std::string joined;
  for (const std::string& line : tooLong.lblNotice.Lines()) {
    EXPECT_LE(TBitmap::TextExtent(line, tooLong.lblNotice.Font).first, tooLong.lblNotice.Width) << line;
    joined += (joined.empty() ? "" : " ") + line;
  }
  EXPECT_EQ(joined, NoticeText) << "every word is shown";

  for (TfrmConfirm* n : {&shortNotice, &longNotice, &tooLong}) {
    EXPECT_EQ(n->ClientWidth(), n->lblNotice.Width + 40);
    EXPECT_EQ(n->ClientHeight(), n->lblNotice.Height + 30);
    EXPECT_EQ(n->Left, (640 - n->ClientWidth()) / 2);
    EXPECT_EQ(n->Top, (480 - n->ClientHeight()) / 2);
  }
  EXPECT_EQ(shortNotice.lblNotice.Caption(), "Level copied");
  EXPECT_EQ(longNotice.lblNotice.Caption(), "Solved status reset for all levels");
  EXPECT_GT(longNotice.ClientWidth(), shortNotice.ClientWidth() + 100);
  EXPECT_TRUE(longNotice.Masked(0, 0));  // shaped like every dialog
}

TEST_F(DialogTest, NoticesInARowEachLastTwoSecondsAndCannotBeDismissed) {
  UseFastClock();
  // A key, a click on the notice and a click beside it arrive while the
  // first notice is up: none of them closes it.
  PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
  PushClick(320, 240);
  PushClick(10, 10);
  const std::uint64_t start = Application().Now();
  ShowNotice("Illegal action");
  const std::uint64_t between = Application().Now();
  ShowNotice("Duplicate key combination");
  const std::uint64_t end = Application().Now();
  EXPECT_EQ(NoticeText, "Duplicate key combination");
  for (std::uint64_t lasted : {between - start, end - between}) {
    EXPECT_GE(lasted, static_cast<std::uint64_t>(TfrmConfirm::kShowMs));
    EXPECT_LT(lasted, static_cast<std::uint64_t>(TfrmConfirm::kShowMs) + 100);
  }
  EXPECT_FALSE(host_->HasOverlays());
}

// ---- questions, hover and clicks through real events ---------------------------

TEST_F(DialogTest, InjectedEventsLightButtonsAndAnswerTheQuestion) {
  TfrmYesNo question(*host_);
  question.lblQuestion.SetCaption("Do you really want to clear this level map?");
  // Where the dialog will sit once shown: centred on the play surface.
  const int left = (640 - 197) / 2, top = (480 - 138) / 2;
  const int yesX = left + 54 + 17, noX = left + 108 + 17, buttonY = top + 86 + 17;

  struct TStep {
    int X, Y;
    bool YesLit, NoLit, Hand;
  };
  const TStep steps[] = {
      {yesX, buttonY, true, false, true},           // over Yes
      {noX, buttonY, false, true, true},            // straight to No: Yes goes out
      {left + 100, top + 50, false, false, false},  // over the question label
      {yesX, buttonY, true, false, true},          {left + 20, top + 120, false, false, false},  // the background
  };
  bool checked = false;
  auto probe = Soon([&] {
    for (const TStep& s : steps) {
      PushMouse(SDL_MOUSEMOTION, s.X, s.Y);
      Application().ProcessEvents(0);
      EXPECT_EQ(question.pbYes->Lit->Visible(), s.YesLit) << s.X << ", " << s.Y;
      EXPECT_EQ(question.pbNo->Lit->Visible(), s.NoLit) << s.X << ", " << s.Y;
      EXPECT_EQ(Application().HandCursor(), s.Hand) << s.X << ", " << s.Y;
    }
    // The lit Yes shows in the picture composited over the play window.
    PushMouse(SDL_MOUSEMOTION, yesX, buttonY);
    Application().ProcessEvents(0);
    TBitmap surface(640, 480);
    question.PaintOverlay(surface);
    const TBitmap& lit = question.pbYes->Lit->Picture();
    EXPECT_EQ(surface.GetPixel(yesX, buttonY), lit.GetPixel(17, 17));
    checked = true;
    PushClick(noX, buttonY);
  });
  EXPECT_EQ(question.ShowModal(), mrNo);
  EXPECT_TRUE(checked);
  EXPECT_FALSE(host_->HasOverlays());
  EXPECT_FALSE(Application().HandCursor());

  // Esc closes it with neither answer.
  PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(question.ShowModal(), mrCancel);
}

// ---- help -----------------------------------------------------------------------------

TEST_F(DialogTest, QuestionsOpenWithTheirDefaultLitAndEnterTakesIt) {
  // The lit button is the answer Enter gives; Tab and the arrows move it;
  // Esc answers neither.
  struct TCase {
    bool DefaultYes;
    std::vector<std::uint16_t> Keys;
    int Result;
  };
  const TCase cases[] = {
      {false, {13}, mrNo},    {true, {13}, mrYes},     {false, {32}, mrNo},       {false, {37, 13}, mrYes},
      {true, {39, 13}, mrNo}, {false, {9, 13}, mrYes}, {false, {9, 9, 13}, mrNo}, {true, {27}, mrCancel},
  };
  for (const TCase& c : cases) {
    TfrmYesNo question(*host_);
    question.DefaultResult = c.DefaultYes ? mrYes : mrNo;
    bool litAtOpen = false;
    auto act = Soon([&] {
      litAtOpen = question.LitButton() == (c.DefaultYes ? question.pbYes : question.pbNo);
      for (std::uint16_t k : c.Keys) Press(question, k);
    });
    EXPECT_EQ(question.ShowModal(), c.Result) << c.DefaultYes << " " << c.Keys.size();
    EXPECT_TRUE(litAtOpen);
  }
}

TEST_F(DialogTest, HelpReopensOnIntroduction) {
  TfrmHelp help(*host_);
  ASSERT_NE(help.Pages(), nullptr);
  ASSERT_EQ(help.Pages()->PageCount(), 8);
  // The page control's tabs, in surface coordinates once shown.
  auto tabCentre = [&](int index) {
    const TRect r = help.Pages()->TabRect(index);
    return std::pair<int, int>{help.Left + (r.Left + r.Right) / 2, help.Top + (r.Top + r.Bottom) / 2};
  };
  std::string seen;
  auto turn = Soon([&] {
    const auto [x, y] = tabCentre(7);
    PushClick(x, y);
    Application().ProcessEvents(0);
    seen = help.Pages()->ActiveCaption();
    PushClick(help.Left + 432 + 17, help.Top + 8 + 17);  // Done
  });
  help.ShowModal();
  EXPECT_EQ(seen, "Hints");

  std::string reopened;
  auto look = Soon([&] {
    reopened = help.Pages()->ActiveCaption();
    help.Close(mrOk);
  });
  help.ShowModal();
  EXPECT_EQ(reopened, "Introduction");

  // Every page found its document: none shows the missing-page text.
  for (int i = 0; i < help.Pages()->PageCount(); ++i)
    EXPECT_GT(help.Document(i).DocumentHeight(), 60) << TfrmHelp::PageList()[static_cast<size_t>(i)].File;
}

TEST_F(DialogTest, HelpIsReadByKeyboard) {
  // Every page reached and scrolled through by keys alone, as the window's
  // loop gets them.
  TfrmHelp help(*host_);
  std::vector<std::string> pages;
  std::vector<int> scrolls;
  auto key = [&](SDL_Keycode sym, SDL_Scancode scan, Uint16 mod = KMOD_NONE) {
    PushKey(sym, scan, SDL_KEYDOWN, mod);
    PushKey(sym, scan, SDL_KEYUP, mod);
    Pump();
  };
  auto act = Soon([&] {
    auto page = [&] { pages.push_back(help.Pages()->ActiveCaption()); };
    key(SDLK_LEFT, SDL_SCANCODE_LEFT);  // no page before the first
    page();
    key(SDLK_RIGHT, SDL_SCANCODE_RIGHT);
    key(SDLK_RIGHT, SDL_SCANCODE_RIGHT);
    page();
    key(SDLK_LEFT, SDL_SCANCODE_LEFT);
    page();
    key(SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LCTRL);
    page();
    key(SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LCTRL | KMOD_LSHIFT);
    page();
    for (int i = 0; i < 8; ++i) key(SDLK_RIGHT, SDL_SCANCODE_RIGHT);  // no page after the last
    page();
    // The page shown scrolls: Down, Page Down, End, Up, Page Up, Home.
    TRichView& doc = help.Document(help.Pages()->ActivePage());
    const std::pair<SDL_Keycode, SDL_Scancode> moves[] = {
        {SDLK_DOWN, SDL_SCANCODE_DOWN}, {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN}, {SDLK_END, SDL_SCANCODE_END},
        {SDLK_UP, SDL_SCANCODE_UP},     {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP},     {SDLK_HOME, SDL_SCANCODE_HOME}};
    for (const auto& [sym, scan] : moves) {
      key(sym, scan);
      scrolls.push_back(doc.ScrollPos());
    }
    scrolls.push_back(doc.MaxScroll());
    key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  });
  EXPECT_EQ(help.ShowModal(), mrOk);
  EXPECT_EQ(pages, (std::vector<std::string>{"Introduction", "Controls", "Playing", "Controls", "Playing", "Hints"}));
  ASSERT_EQ(scrolls.size(), 7u);
  const int max = scrolls[6];
  ASSERT_GT(max, 0) << "the last page is long enough to scroll";
  EXPECT_GT(scrolls[0], 0);
  EXPECT_GT(scrolls[1], scrolls[0]);
  EXPECT_EQ(scrolls[2], max);
  EXPECT_LT(scrolls[3], max);
  EXPECT_LT(scrolls[4], scrolls[3]);
  EXPECT_EQ(scrolls[5], 0);
}

TEST_F(DialogTest, MissingHelpDocumentIsShownAsANamedPage) {
  SetFormsFolder((fs::temp_directory_path() / "cw-no-such-folder").string() + "/");
  const std::string text = LoadHelpDocument("Game-Hints.txt");
  EXPECT_NE(text.find("Help/Game-Hints.txt"), std::string::npos);
  const auto blocks = ParseRichText(text);
  ASSERT_FALSE(blocks.empty());
  EXPECT_EQ(blocks.front().Kind, bkHeading1);

  // A named pipe or a page of gigabytes in a page's place is no page either,
  // and says why; neither is waited on nor read.
  const TTempFolder temp("cw-help");
  const fs::path& folder = temp.Path();
  fs::create_directories(folder / "Help");
  ASSERT_EQ(mkfifo((folder / "Help" / "Pipe.txt").c_str(), 0644), 0);
  std::ofstream(folder / "Help" / "Huge.txt") << "# Huge\n";
  fs::resize_file(folder / "Help" / "Huge.txt", std::uintmax_t{1536} << 20);
  SetFormsFolder(folder.string() + "/");
  EXPECT_NE(LoadHelpDocument("Pipe.txt").find("Help/Pipe.txt** (it is not a plain file)"), std::string::npos)
      << LoadHelpDocument("Pipe.txt");
  EXPECT_NE(LoadHelpDocument("Huge.txt").find("(it is larger than any help page can be (16 MB))"), std::string::npos);
}

// ---- rich text ------------------------------------------------------------------------

TEST(RichText, ParsesBlocksAndEmphasis) {
  const auto blocks = ParseRichText(
      "# Title\n"
      "First line\n"
      "joined **bold** and *slanted* \\* star\n"
      "\n"
      "- one\n"
      "  continued\n"
      "* two\n"
      "12. twelve\n"
      "## Sub\n"
      "**never closed\n");
  ASSERT_EQ(blocks.size(), 7u);
  EXPECT_EQ(blocks[0].Kind, bkHeading1);
  EXPECT_EQ(blocks[0].Spans, (std::vector<TRichSpan>{{"Title", rsPlain}}));
  EXPECT_EQ(blocks[1].Kind, bkParagraph);
  EXPECT_EQ(blocks[1].Spans, (std::vector<TRichSpan>{{"First line joined ", rsPlain},
                                                     {"bold", rsStrong},
                                                     {" and ", rsPlain},
                                                     {"slanted", rsItalic},
                                                     {" * star", rsPlain}}));
  EXPECT_EQ(blocks[2].Kind, bkBullet);
  EXPECT_EQ(blocks[2].Spans, (std::vector<TRichSpan>{{"one continued", rsPlain}}));
  EXPECT_EQ(blocks[3].Kind, bkBullet);
  EXPECT_EQ(blocks[4].Kind, bkNumbered);
  EXPECT_EQ(blocks[4].Number, "12.");
  EXPECT_EQ(blocks[5].Kind, bkHeading2);
  EXPECT_EQ(blocks[6].Spans, (std::vector<TRichSpan>{{"never closed", rsStrong}}));
  EXPECT_TRUE(ParseRichText("").empty());
  EXPECT_TRUE(ParseRichText("\n\n  \n").empty());
}

TEST_F(DialogTest, RichViewWrapsToItsWidthAndScrolls) {
  std::string text = "# Long page\n";
  for (int i = 0; i < 40; ++i)
    text +=
        "A paragraph of ordinary words that must wrap inside the view, "
        "Supercalifragilisticexpialidociousandthensomemoretoolongforanyline.\n\n";
  TBitmap surface(640, 480);
  TPlainForm form(*host_, 300, 200);
  auto& view = form.Add<TRichView>(0, 0, 300, 200);
  view.SetText(text);
  const int textWidth = 300 - TRichView::kBarWidth - 2 * TRichView::kMargin;
  const TRichLayout layout = LayoutRichText(ParseRichText(text), textWidth, view.Font);
  for (const TLaidRun& run : layout.Runs)
    ASSERT_LE(run.X + TBitmap::TextExtent(run.Text, run.Font).first, textWidth) << run.Text;
  ASSERT_GT(view.MaxScroll(), 1000);

  // Wheel down, bar below the thumb (a page), End, then past the top.
  view.Wheel(-1);
  EXPECT_EQ(view.ScrollPos(), TRichView::kWheelStep);
  const TRect thumb = view.ThumbRect();
  form.ContainerMouseDown(view.BarRect().Left + 5, thumb.Bottom + 5);
  form.ContainerMouseUp(view.BarRect().Left + 5, thumb.Bottom + 5);
  EXPECT_EQ(view.ScrollPos(), TRichView::kWheelStep + 200);
  form.ContainerKeyDown({35, 0, false});  // End
  EXPECT_EQ(view.ScrollPos(), view.MaxScroll());
  EXPECT_EQ(view.ThumbRect().Bottom, 200);
  view.Wheel(1000);
  EXPECT_EQ(view.ScrollPos(), 0);
  // Dragging the thumb to the bottom reaches the end.
  const TRect top = view.ThumbRect();
  form.ContainerMouseDown(top.Left + 2, top.Top + 2);
  form.ContainerMouseMove(top.Left + 2, top.Top + 2 + 400);
  form.ContainerMouseUp(top.Left + 2, top.Top + 2 + 400);
  EXPECT_EQ(view.ScrollPos(), view.MaxScroll());
  form.PaintOverlay(surface);  // paints the slice at the end without overrunning
}

TEST_F(DialogTest, AHelpPageOfMegabytesIsShownInPiecesTheSizeOfTheView) {
  // The help files are the user's to edit: a page of some megabytes, with
  // one word longer than many lines, costs pictures the size of the view.
  std::string text = "# A very long page\n\n";
  while (text.size() < 3'000'000)
    text +=
        "- An item of the list with **strong** and *slanted* words that wrap inside the view.\n"
        "A paragraph line joined to it, long enough to take two lines of the narrow view here.\n\n";
  text += std::string(200'000, 'W') + " the end\n";
  TPlainForm form(*host_, 300, 200);
  auto& view = form.Add<TRichView>(0, 0, 300, 200);
  view.SetText(text);
  TBitmap surface(640, 480, clr::Black);
  const size_t bound = 300u * 200u * 4u;
  for (int pos : {0, view.MaxScroll() / 2, view.MaxScroll()}) {
    view.ScrollTo(pos);
    surface.FillRect({0, 0, 640, 480}, clr::Black);
    form.PaintOverlay(surface);
    EXPECT_LE(view.PictureBytes(), bound) << "at " << pos;
    // The view shows text there (ink darker than its ground), inside its bounds.
    int ink = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300 - TRichView::kBarWidth; ++x) ink += surface.GetPixel(x, y) == view.Font.Color;
    EXPECT_GT(ink, 50) << "at " << pos;
    for (int x = 0; x < 640; ++x) EXPECT_EQ(surface.GetPixel(x, 201), clr::Black) << x;
  }
  EXPECT_GT(view.DocumentHeight(), 500'000);
}

// ---- message box ----------------------------------------------------------------------

TEST_F(DialogTest, UncaughtFailureIsShownInTheWindowAndTheProgramGoesOn) {
  InstallMessageBox();
  std::string shown;
  auto answer = Soon([&] {
    auto* box = dynamic_cast<TMessageBox*>(host_->TopOverlay());
    ASSERT_NE(box, nullptr);
    shown = box->Text().Caption();
    EXPECT_LE(box->ClientWidth(), 640);
    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
  });
  bool after = false;
  Application().Guard([] { throw std::runtime_error("Cannot write the file Cavewright.opt"); });
  after = true;
  EXPECT_TRUE(after);
  EXPECT_EQ(shown, "Cannot write the file Cavewright.opt");
  EXPECT_FALSE(host_->HasOverlays());
}

// Running out of memory in a handler is said in words, with what the game was
// doing; the loop goes on.
TEST_F(DialogTest, RunningOutOfMemoryIsSaidInWordsWithWhatTheGameWasDoing) {
  std::vector<std::string> shown;
  Application().SetMessageHandler([&](const std::string& text) { shown.push_back(text); });
  UseFastClock();  // the timer comes due at once, however loaded the machine
  TTimer timer(1);
  timer.OnTimer = [&timer] {
    timer.Stop();  // once
    throw std::bad_alloc();
  };
  timer.Start();
  RunUntil([&] { return !shown.empty(); });
  timer.Stop();
  struct TGreedyWindow : TWindow {
    TGreedyWindow() : TWindow("Greedy", 100, 100) {}
    void KeyDown(const TKeyEvent&) override { throw std::bad_alloc(); }
  } greedy;
  greedy.Show();
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = greedy.Id();
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = SDLK_a;
  e.key.keysym.scancode = SDL_SCANCODE_A;
  SDL_PushEvent(&e);
  RunUntil([&] { return shown.size() >= 2; });
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], OutOfMemoryText("running one of its timers"));
  EXPECT_EQ(shown[1], OutOfMemoryText("answering the keyboard or the mouse"));
  EXPECT_NE(shown[0].find("Cavewright ran out of memory while running one of its timers"), std::string::npos);
  for (const std::string& text : shown) EXPECT_EQ(text.find("bad_alloc"), std::string::npos) << text;
}

TEST_F(DialogTest, MessageBoxBreaksAWordTooLongForALineAndShowsItWhole) {
  // A path without spaces, wider than the widest box the window allows.
  const std::string path =
      "/home/player/games/cavewright-build-with-a-long-folder-name/Cavewright/"
      "Assets/Graphics/Sprites/Characters/Hero.png";
  const std::string text = "Missing asset file: " + path + " (reinstall the game)";
  TMessageBox box(*host_, text);
  const TLabel& label = box.Text();
  const std::vector<std::string> lines = label.Lines();
  ASSERT_GE(lines.size(), 3u);
  std::string joined;
  for (const std::string& line : lines) {
    EXPECT_LE(TBitmap::TextExtent(line, label.Font).first, label.Width) << line;
    joined += line;
  }
  auto squeeze = [](std::string s) {
    std::erase(s, ' ');
    return s;
  };
  EXPECT_EQ(squeeze(joined), squeeze(text));
  // Broken after a separator where one fits: the file's name stays whole.
  bool nameWhole = false;
  for (const std::string& line : lines) nameWhole |= line.find("Hero.png") != std::string::npos;
  EXPECT_TRUE(nameWhole);
  EXPECT_LE(label.Top + label.Height, box.ClientHeight());
  EXPECT_GE(label.Height, static_cast<int>(lines.size()) * TBitmap::TextExtent("Ag", label.Font).second);
}

// A line break in a message starts a new line (it was drawn as a box glyph);
// the box is as wide as its widest line, not the whole text.
TEST_F(DialogTest, MessageBoxBreaksTheLineAtALineBreak) {
  const std::string first = "The game could not be saved.";
  const std::string second = "Cannot write /tmp/SavedGames.gam: No space left on device";
  TMessageBox box(*host_, first + "\n" + second);
  EXPECT_EQ(box.Text().Lines(), (std::vector<std::string>{first, second}));
  TMessageBox blank(*host_, "a\n\nb");
  EXPECT_EQ(blank.Text().Lines(), (std::vector<std::string>{"a", "", "b"}));
  TMessageBox plain(*host_, second);
  EXPECT_EQ(box.ClientWidth(), plain.ClientWidth());
}

// A clipped label stops a long line at its right edge: the high-score
// table's names no longer run over the Score, Level and Date columns.
TEST_F(DialogTest, AClippedLabelNeverDrawsPastItsRightEdge) {
  for (const bool clip : {false, true}) {
    TBitmap canvas(240, 30, clr::Black);
    TLabel label(10, 5, 112, 20, TFont{});
    label.Font.Color = clr::White;
    label.Clip = clip;
    label.SetCaption("WWWWWWWWWWWWWWWWWWWW");
    label.Paint(canvas);
    int inside = 0, beyond = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 240; ++x)
        if (!(canvas.GetPixel(x, y) == clr::Black)) ++(x < 10 + 112 ? inside : beyond);
    EXPECT_GT(inside, 0) << clip;
    if (clip) EXPECT_EQ(beyond, 0);
    else EXPECT_GT(beyond, 0) << "the name is wide enough to show the cut";
  }
}

// ---- start screen -----------------------------------------------------------------------

class IntroTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    savedFolder_ = DataFolders.Options;
    MakeFolder("cw-intro");
    DataFolders.Options = Folder();
  }
  void TearDown() override {
    DataFolders.Options = savedFolder_;
    DialogTest::TearDown();
  }
  std::string savedFolder_;
};

TEST_F(IntroTest, IndicatorsWriteTheOptionsOnlyOnAChange) {
  TfrmIntro intro;
  const fs::path file = folder_ / "Cavewright.opt";
  ASSERT_TRUE(fs::exists(file));  // a fresh default file: windowed
  EXPECT_TRUE(intro.WindowedLit());
  EXPECT_FALSE(intro.FullScreenLit());

  fs::remove(file);
  intro.pbWindowedClick();  // already lit: nothing written
  EXPECT_FALSE(fs::exists(file));
  intro.pbFullScreenClick();
  ASSERT_TRUE(fs::exists(file));
  EXPECT_TRUE(intro.FullScreenLit());
  EXPECT_FALSE(intro.WindowedLit());
  fs::remove(file);
  intro.pbFullScreenClick();  // the second click on the lit one
  EXPECT_FALSE(fs::exists(file));

  // The click areas are the indicators themselves, with no hand cursor.
  intro.MouseMove({81 + 5, 106 + 5, 0});
  EXPECT_FALSE(Application().HandCursor());
  intro.MouseDown({81 + 5, 106 + 5, 1});
  intro.MouseUp({81 + 5, 106 + 5, 1});
  EXPECT_TRUE(intro.WindowedLit());
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 76u);
  EXPECT_EQ(bytes[8], 0);  // FullScreen
}

TEST_F(IntroTest, KeysMoveTheHighlightAndEnterActsOnIt) {
  TfrmIntro intro;
  intro.Start();
  host_->Hide();
  auto key = [&](std::uint16_t k, std::uint8_t shift = 0) { intro.KeyDown(TKeyEvent{k, shift, false}); };
  // Play, the default, is lit from the start.
  EXPECT_EQ(intro.KeyFocus(), TfrmIntro::kfPlay);
  EXPECT_EQ(intro.Panel.LitButton(), intro.pbPlay);
  key(27);  // Esc does not quit
  EXPECT_TRUE(intro.Visible());
  key(40);  // Down: Exit
  EXPECT_EQ(intro.KeyFocus(), TfrmIntro::kfExit);
  EXPECT_EQ(intro.Panel.LitButton(), intro.pbExit);
  key(40);  // Down, round to Full Screen, framed, not chosen
  EXPECT_EQ(intro.KeyFocus(), TfrmIntro::kfFullScreen);
  EXPECT_TRUE(intro.WindowedLit());
  intro.Paint();
  EXPECT_EQ(intro.Surface.GetPixel(81 - 2, 73 + 10), intro.Panel.FocusColor);
  key(32);  // Space chooses it
  EXPECT_TRUE(intro.FullScreenLit());
  key(9);   // Tab: Windowed
  key(13);  // Enter chooses it
  EXPECT_TRUE(intro.WindowedLit());
  EXPECT_FALSE(intro.FullScreenLit());
  key(9);  // Play: its lit picture, as under the mouse
  EXPECT_EQ(intro.Panel.LitButton(), intro.pbPlay);
  key(38);  // Up: back to Windowed, Play goes out
  EXPECT_EQ(intro.Panel.LitButton(), nullptr);
  key(9, 1);  // Shift+Tab from Windowed: Full Screen; and round to Exit
  key(9, 1);
  EXPECT_EQ(intro.KeyFocus(), TfrmIntro::kfExit);
  EXPECT_EQ(intro.Panel.LitButton(), intro.pbExit);
  // The mouse over the background puts the light out; Enter then plays.
  intro.MouseMove({200, 20, 0});
  EXPECT_EQ(intro.KeyFocus(), TfrmIntro::kfNone);
  key(13);
  ASSERT_NE(intro.PlayWindowOpen(), nullptr);
  EXPECT_FALSE(intro.PlayWindowOpen()->FullScreen());
  EXPECT_FALSE(intro.Visible());
}

TEST_F(IntroTest, UnreadableOptionsLightNothingAndPlayOpensWindowedThenQuitReturns) {
  // A folder that cannot hold the options file: the default file cannot be written.
  DataFolders.Options = (folder_ / "missing" / "deeper").string() + "/";
  std::vector<std::string> reported;
  Application().SetMessageHandler([&](const std::string& text) { reported.push_back(text); });
  TfrmIntro intro;
  EXPECT_FALSE(intro.OptionsError().empty());
  EXPECT_FALSE(intro.FullScreenLit());
  EXPECT_FALSE(intro.WindowedLit());
  // Why nothing can be kept (the start-up's word on the folders) comes
  // before the failed write it explains.
  intro.Start("nothing will be kept");
  EXPECT_EQ(reported, (std::vector<std::string>{"nothing will be kept", intro.OptionsError()}));
  EXPECT_TRUE(intro.Visible());

  host_->Hide();
  intro.SetKeyFocus(TfrmIntro::kfExit);
  intro.pbPlayClick();
  ASSERT_NE(intro.PlayWindowOpen(), nullptr);
  EXPECT_FALSE(intro.PlayWindowOpen()->FullScreen());
  EXPECT_TRUE(intro.PlayWindowOpen()->Visible());
  EXPECT_FALSE(intro.Visible());
  EXPECT_EQ(intro.PlayWindowOpen()->DXTimer.Interval(), SpeedIntervalMs(Game.Options.Speed));

  // Quit: the start screen comes back and the play window goes from the loop.
  intro.PlayWindowOpen()->OnQuit();
  EXPECT_TRUE(intro.Visible());
  EXPECT_EQ(intro.Panel.LitButton(), intro.pbPlay) << "back with Play lit";
  for (int i = 0; i < 50 && intro.PlayWindowOpen(); ++i) Application().ProcessEvents(10);
  EXPECT_EQ(intro.PlayWindowOpen(), nullptr);
}

TEST_F(IntroTest, WindowManagerCloseUnderADialogWaitsForItToEnd) {
  // Alt+F4 on the play window while one of its dialogs is open: the window
  // stays until the dialog has ended (it draws on it, and the code that
  // opened it goes on with it), then the close is carried out.
  struct TCase {
    const char* what;
    std::function<void(TfrmMain&)> open;
  };
  const TCase cases[] = {
      {"notice", [](TfrmMain&) { ShowNotice("Illegal action"); }},
      {"Extras", [](TfrmMain& w) { ShowExtrasMenu(w); }},
      {"help", [](TfrmMain& w) { TfrmHelp(w).ShowModal(); }},
      {"credits", [](TfrmMain& w) { TfrmCredits(w).ShowModal(); }},
      {"question", [](TfrmMain&) { AskYesNo("Do you really want to delete this level map?"); }},
      {"message box", [](TfrmMain&) { ShowMessageBox("Cannot write the options file"); }},
  };
  host_->Hide();
  TfrmIntro intro;
  // Simulated time that never lets the loop sleep (see UseFastClock).
  Application().SetClockOverride([this, &intro] {
    if (TfrmMain* play = intro.PlayWindowOpen()) play->Invalidate();
    return now_ += 5;
  });
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    intro.pbPlayClick();
    TfrmMain* play = intro.PlayWindowOpen();
    ASSERT_NE(play, nullptr);
    auto close = Soon([play] {
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.windowID = play->Id();
      e.window.event = SDL_WINDOWEVENT_CLOSE;
      SDL_PushEvent(&e);
    });
    bool stayed = false, pending = false;
    TTimer later(500);
    later.OnTimer = [&] {
      later.Stop();
      stayed = intro.PlayWindowOpen() == play && play->Visible() && play->HasOverlays();
      pending = Application().ClosePending(play);
      if (TOverlay* dialog = play->TopOverlay()) dialog->OverlayKeyDown(TKeyEvent{27, 0, false});
    };
    later.Start();
    c.open(*play);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(pending);
    // Once the dialog has ended: back to the start screen, the play window gone.
    for (int i = 0; i < 50 && intro.PlayWindowOpen(); ++i) Application().ProcessEvents(10);
    EXPECT_EQ(intro.PlayWindowOpen(), nullptr);
    EXPECT_TRUE(intro.Visible());
  }
}

}  // namespace
