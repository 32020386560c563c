// The platform layer under SDL's offscreen video and dummy audio drivers:
// bitmaps read back by pixel, image lists, the key table, timers and frames
// on a simulated clock, error reports from handlers, a window with dialogs
// over it, and sound.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "platform/App.h"
#include "platform/Audio.h"
#include "platform/Bitmap.h"
#include "platform/ImageList.h"
#include "platform/Keys.h"
#include "platform/Timer.h"
#include "platform/Window.h"
#include "windows/TestApp.h"
#include "windows/WindowFixture.h"

namespace {

namespace fs = std::filesystem;

int CountColour(const TBitmap& b, TColor c, const TRect& r) {
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) n += b.GetPixel(x, y) == c;
  return n;
}

int CountColour(const TBitmap& b, TColor c) { return CountColour(b, c, {0, 0, b.Width(), b.Height()}); }

// The platform tests' own folder, removed when the tests end.
fs::path TempDir() {
  static const TTempFolder folder("cw-platform");
  return folder.Path();
}

// ---- bitmaps ----------------------------------------------------------------------

TEST(Bitmap, CopyRectAndCombinesBitsAndClips) {
  TBitmap dst(8, 8, TColor{0xF0, 0xFF, 0x0F});
  TBitmap mask(4, 4, TColor{0x3C, 0x00, 0xFF});
  mask.SetPixel(3, 3, clr::White);
  // Placed partly off the left/top edge: only the mask's lower-right 2 x 2
  // lands, at (0, 0)..(1, 1).
  dst.CopyRectAnd(-2, -2, mask, {0, 0, 4, 4});
  EXPECT_EQ(dst.GetPixel(0, 0), (TColor{0x30, 0x00, 0x0F}));
  EXPECT_EQ(dst.GetPixel(1, 1), (TColor{0xF0, 0xFF, 0x0F}));  // AND with white keeps it
  EXPECT_EQ(dst.GetPixel(2, 2), (TColor{0xF0, 0xFF, 0x0F}));  // untouched
  EXPECT_EQ(dst.Pixels()[0] >> 24, 0xFFu);                    // stays opaque
}

TEST(Bitmap, CopyRectClipsSourceAndTargetAndCopiesOntoItself) {
  TBitmap src(4, 4, clr::Red);
  TBitmap dst(6, 6, clr::Black);
  // The source rect reaches outside both bitmaps: its (0, 0) lands on
  // (5, 5), the last pixel of the target; source (-1, -1) does not exist.
  dst.CopyRect(4, 4, src, {-1, -1, 10, 10});
  EXPECT_EQ(CountColour(dst, clr::Red), 1);
  EXPECT_EQ(dst.GetPixel(5, 5), clr::Red);

  // Overlapping self-copy one row down behaves as a move.
  TBitmap b(1, 4);
  for (int y = 0; y < 4; ++y) b.SetPixel(0, y, TColor{std::uint8_t(y + 1), 0, 0});
  b.CopyRect(0, 1, b, {0, 0, 1, 3});
  EXPECT_EQ(b.GetPixel(0, 1).R, 1);
  EXPECT_EQ(b.GetPixel(0, 2).R, 2);
  EXPECT_EQ(b.GetPixel(0, 3).R, 3);
}

TEST(Bitmap, FillEllipseIsASymmetricDiscInsideItsBox) {
  TBitmap b(30, 30, clr::Black);
  const TRect box{5, 5, 25, 25};  // 20 x 20, right/bottom exclusive
  b.FillEllipse(box, clr::White);
  // Nothing outside the box, corners of the box empty, mid-edges filled.
  EXPECT_EQ(CountColour(b, clr::White), CountColour(b, clr::White, box));
  EXPECT_EQ(b.GetPixel(5, 5), clr::Black);
  EXPECT_EQ(b.GetPixel(24, 24), clr::Black);
  EXPECT_EQ(b.GetPixel(5, 14), clr::White);
  EXPECT_EQ(b.GetPixel(24, 15), clr::White);
  EXPECT_EQ(b.GetPixel(14, 5), clr::White);
  EXPECT_EQ(b.GetPixel(15, 24), clr::White);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      ASSERT_EQ(b.GetPixel(x, y), b.GetPixel(29 - x, y)) << x << "," << y;
      ASSERT_EQ(b.GetPixel(x, y), b.GetPixel(x, 29 - y)) << x << "," << y;
    }
  EXPECT_NEAR(CountColour(b, clr::White), 3.14159 * 100, 20);

  TBitmap none(10, 10, clr::Black);
  none.FillEllipse({5, 5, 5, 9}, clr::White);  // empty box
  EXPECT_EQ(CountColour(none, clr::White), 0);
}

TEST(Bitmap, IrisDiscLargerThanTheMaskClipsToIt) {
  // The iris mask: a disc centred on (280, 176) of a 560 x 352 mask.
  TBitmap mask(560, 352, clr::Black);
  const int r = 325;
  mask.FillEllipse({280 - r, 176 - r, 280 + r, 176 + r}, clr::White);
  EXPECT_EQ(mask.GetPixel(280, 0), clr::White);
  EXPECT_EQ(mask.GetPixel(0, 176), clr::White);
  EXPECT_EQ(mask.GetPixel(0, 0), clr::Black);  // corners lie outside a radius of 325
  mask.FillRect({0, 0, 560, 352}, clr::Black);
  mask.FillEllipse({275, 171, 285, 181}, clr::White);  // diameter 10
  EXPECT_EQ(CountColour(mask, clr::White), CountColour(mask, clr::White, {275, 171, 285, 181}));
  EXPECT_GT(CountColour(mask, clr::White), 60);
}

TEST(Bitmap, FillPolygonUsesTheEvenOddRule) {
  // One polygon that runs round a square and then round a square inside it:
  // by the even-odd rule the inner square is a hole.
  TBitmap b(12, 12, clr::Black);
  b.FillPolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {3, 3}, {7, 3}, {7, 7}, {3, 7}, {3, 3}}, clr::White);
  EXPECT_EQ(b.GetPixel(1, 1), clr::White);
  EXPECT_EQ(b.GetPixel(9, 9), clr::White);
  EXPECT_EQ(b.GetPixel(5, 5), clr::Black);
  EXPECT_EQ(b.GetPixel(10, 5), clr::Black);  // right edge exclusive
  EXPECT_EQ(CountColour(b, clr::White), 100 - 16);

  // The cut-corner window outline: the corner pixels stay out.
  const int W = 40, H = 30;
  TBitmap w(W, H, clr::Black);
  w.FillPolygon({{0, 9},
                 {2, 5},
                 {5, 2},
                 {9, 0},
                 {W - 9, 0},
                 {W - 5, 2},
                 {W - 2, 5},
                 {W, 9},
                 {W, H - 9},
                 {W - 2, H - 5},
                 {W - 5, H - 2},
                 {W - 9, H},
                 {9, H},
                 {5, H - 2},
                 {2, H - 5},
                 {0, H - 9}},
                clr::White);
  for (auto [x, y] : {std::pair{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}, {1, 3}})
    EXPECT_EQ(w.GetPixel(x, y), clr::Black) << x << "," << y;
  for (auto [x, y] : {std::pair{20, 0}, {0, 15}, {W - 1, 15}, {20, H - 1}, {9, 1}})
    EXPECT_EQ(w.GetPixel(x, y), clr::White) << x << "," << y;
}

TEST(Bitmap, DrawTransparentLeavesTheKeyColourOut) {
  TBitmap sprite(3, 1, clr::Fuchsia);
  sprite.SetPixel(1, 0, clr::Lime);
  TBitmap b(3, 1, clr::Red);
  b.DrawTransparent(0, 0, sprite, clr::Fuchsia);
  EXPECT_EQ(b.GetPixel(0, 0), clr::Red);
  EXPECT_EQ(b.GetPixel(1, 0), clr::Lime);
  EXPECT_EQ(b.GetPixel(2, 0), clr::Red);
}

TEST(Bitmap, TextDrawsInsideItsExtent) {
  const TFont font{"Arial", 10, 0, fsBold, clr::White};
  const auto [w, h] = TBitmap::TextExtent("Level 007", font);
  ASSERT_GT(w, 20);
  EXPECT_GE(h, 13);
  EXPECT_LT(h, 22);

  TBitmap b(200, 40, clr::Black);
  EXPECT_EQ(b.TextOut(10, 5, "Level 007", font), w);
  const TRect extent{10, 5, 10 + w, 5 + h};
  const int lit = 200 * 40 - CountColour(b, clr::Black);
  EXPECT_GT(lit, 30);
  EXPECT_EQ(lit, w * h - CountColour(b, clr::Black, extent));  // every lit pixel lies in the extent

  // The same text again (served from the render cache) draws the same, and
  // an opaque background fills exactly the extent.
  TBitmap again(200, 40, clr::Black);
  again.TextOut(10, 5, "Level 007", font);
  EXPECT_TRUE(std::equal(b.Pixels(), b.Pixels() + 200 * 40, again.Pixels()));
  TBitmap boxed(200, 40, clr::Black);
  const TColor bg = clr::Maroon;
  boxed.TextOut(10, 5, "Level 007", font, &bg);
  EXPECT_EQ(CountColour(boxed, clr::Black, {10, 5, 10 + w, 5 + h}), 0);
  EXPECT_EQ(CountColour(boxed, clr::Black), 200 * 40 - w * h);

  // Larger point sizes and pixel heights give larger text.
  EXPECT_GT(TBitmap::TextExtent("Level 007", TFont{"Arial", 20}).first, w);
  EXPECT_GT(TBitmap::TextExtent("Level", TFont{"Arial", 10, 30}).second, 30);
  EXPECT_EQ(TBitmap().TextOut(0, 0, "", font), 0);
}

TEST(Bitmap, PngRoundTripAndUnreadableFiles) {
  const fs::path dir = TempDir();
  TBitmap b(5, 3, clr::GroundBlue);
  b.SetPixel(4, 2, clr::PanelAmber);
  ASSERT_TRUE(b.SavePng((dir / "b.png").string()));
  TBitmap loaded;
  ASSERT_TRUE(loaded.LoadPng((dir / "b.png").string()));
  EXPECT_EQ(loaded.Width(), 5);
  EXPECT_EQ(loaded.Height(), 3);
  EXPECT_TRUE(std::equal(b.Pixels(), b.Pixels() + 15, loaded.Pixels()));

  std::ofstream(dir / "garbage.png") << "not a picture";
  TBitmap kept(2, 2, clr::Red);
  EXPECT_FALSE(kept.LoadPng((dir / "garbage.png").string()));
  EXPECT_FALSE(kept.LoadPng((dir / "missing.png").string()));
  EXPECT_EQ(kept.Width(), 2);  // a failed load leaves the picture as it was
  EXPECT_EQ(kept.GetPixel(1, 1), clr::Red);
  EXPECT_FALSE(b.SavePng((dir / "no such folder" / "b.png").string()));
}

TEST(ImageList, CutsAStripAndDrawsOpaqueOrTransparent) {
  TBitmap strip(10, 4, clr::Fuchsia);
  strip.FillRect({0, 0, 3, 4}, clr::Red);  // image 0: 3 wide, all red
  strip.SetPixel(4, 1, clr::Lime);         // image 1: 7 wide, one lime pixel
  TImageList list;
  list.Assign(strip, {3, 7}, {4, 2});
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Image(0).Width(), 3);
  EXPECT_EQ(list.Image(1).Height(), 2);
  EXPECT_EQ(list.Image(1).GetPixel(1, 1), clr::Lime);

  list.SetTransparent(clr::Fuchsia);
  list.SetOpaqueAt(0);
  TBitmap target(10, 4, clr::Black);
  list.Draw(target, 0, 0, 1);
  EXPECT_EQ(CountColour(target, clr::Black), 39);  // only the lime pixel drawn
  EXPECT_EQ(target.GetPixel(1, 1), clr::Lime);
  list.Draw(target, 7, 0, 0);  // opaque override; clipped at the right edge
  EXPECT_EQ(CountColour(target, clr::Red), 12);
  list.Draw(target, 0, 0, 2);  // out of range: nothing
  list.Draw(target, 0, 0, -1);
  EXPECT_EQ(CountColour(target, clr::Red), 12);
  EXPECT_EQ(target.GetPixel(1, 1), clr::Lime);
}

// ---- keys ------------------------------------------------------------------------

TEST(Keys, SdlKeysBecomeVirtualKeyCodes) {
  struct TCase {
    SDL_Keycode Code;
    SDL_Scancode Scan;
    std::uint16_t Key;
  };
  const TCase cases[] = {
      {SDLK_a, SDL_SCANCODE_A, 65},
      {SDLK_z, SDL_SCANCODE_Z, 90},
      {SDLK_q, SDL_SCANCODE_A, 81},  // a French layout: the letter, as Windows does
      {0x444, SDL_SCANCODE_F, 70},   // a Cyrillic letter: its US position
      {SDLK_0, SDL_SCANCODE_0, 48},
      {SDLK_AMPERSAND, SDL_SCANCODE_1, 49},  // digit row by position
      {SDLK_LEFT, SDL_SCANCODE_LEFT, 37},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, 40},
      {SDLK_HOME, SDL_SCANCODE_HOME, 36},
      {SDLK_END, SDL_SCANCODE_END, 35},
      {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 33},
      {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 34},
      {SDLK_INSERT, SDL_SCANCODE_INSERT, 45},
      {SDLK_DELETE, SDL_SCANCODE_DELETE, 46},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
      {SDLK_TAB, SDL_SCANCODE_TAB, 9},
      {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, 32},
      {SDLK_PAUSE, SDL_SCANCODE_PAUSE, 19},
      {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 20},
      {SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, 144},
      {SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, 145},
      {SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, 44},
      {SDLK_KP_0, SDL_SCANCODE_KP_0, 96},
      {SDLK_KP_9, SDL_SCANCODE_KP_9, 105},
      {SDLK_UP, SDL_SCANCODE_KP_8, 104},  // Num Lock off: still the keypad code
      {SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 106},
      {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 107},
      {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 109},
      {SDLK_DELETE, SDL_SCANCODE_KP_PERIOD, 110},
      {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 111},
      {SDLK_F1, SDL_SCANCODE_F1, 112},
      {SDLK_F12, SDL_SCANCODE_F12, 123},
      {SDLK_F13, SDL_SCANCODE_F13, 124},
      {SDLK_F24, SDL_SCANCODE_F24, 135},
      {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 186},
      {SDLK_EQUALS, SDL_SCANCODE_EQUALS, 187},
      {SDLK_COMMA, SDL_SCANCODE_COMMA, 188},
      {SDLK_MINUS, SDL_SCANCODE_MINUS, 189},
      {SDLK_PERIOD, SDL_SCANCODE_PERIOD, 190},
      {SDLK_SLASH, SDL_SCANCODE_SLASH, 191},
      {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 192},
      {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 219},
      {SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, 220},
      {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, 221},
      {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 222},
      {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 16},
      {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 17},
      {SDLK_RALT, SDL_SCANCODE_RALT, 18},
      {SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, 93},  // the Menu key
      {SDLK_LGUI, SDL_SCANCODE_LGUI, 91},
      {SDLK_RGUI, SDL_SCANCODE_RGUI, 92},
      {SDLK_LESS, SDL_SCANCODE_NONUSBACKSLASH, 226},  // the extra key left of Z
      {SDLK_AUDIOMUTE, SDL_SCANCODE_AUDIOMUTE, 173},
      {SDLK_UNKNOWN, SDL_SCANCODE_INTERNATIONAL5, 0},  // no code of its own
  };
  for (const TCase& c : cases) EXPECT_EQ(VirtualKeyFromSdl(c.Code, c.Scan), c.Key) << SDL_GetScancodeName(c.Scan);
}

TEST(Keys, ModifiersBecomeShiftBits) {
  EXPECT_EQ(ShiftBitsFromSdl(KMOD_NONE), 0);
  EXPECT_EQ(ShiftBitsFromSdl(KMOD_RSHIFT), 1);
  EXPECT_EQ(ShiftBitsFromSdl(KMOD_LALT), 2);
  EXPECT_EQ(ShiftBitsFromSdl(KMOD_RCTRL), 4);
  EXPECT_EQ(ShiftBitsFromSdl(KMOD_LCTRL | KMOD_RALT | KMOD_LSHIFT | KMOD_NUM | KMOD_CAPS), 7);
}

// ---- the event loop on a simulated clock ------------------------------------------

class Loop : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = &TestApplication();
    app_->SetClockOverride([this] { return now_; });
    app_->SetMessageHandler([this](const std::string& text) { messages_.push_back(text); });
    app_->SetActive(true);
  }
  void TearDown() override {
    app_->SetClockOverride({});
    app_->SetMessageHandler({});
    app_->SetActive(true);
  }
  void At(std::uint64_t t) {
    now_ = t;
    app_->ProcessEvents(0);
  }

  TApplication* app_ = nullptr;
  std::uint64_t now_ = 1000;
  std::vector<std::string> messages_;
};

TEST_F(Loop, TimersFireWhenDueAndOneShotsStopThemselves) {
  int periodic = 0, once = 0;
  TTimer tick(100, [&] { ++periodic; });
  TTimer shot(500);
  shot.OnTimer = [&] {
    shot.Stop();
    ++once;
  };
  tick.Start();
  shot.Start();
  At(1099);
  EXPECT_EQ(periodic, 0);
  At(1100);
  EXPECT_EQ(periodic, 1);
  At(1750);  // several intervals late: one tick, the next counted from now
  EXPECT_EQ(periodic, 2);
  EXPECT_EQ(once, 1);
  EXPECT_FALSE(shot.Enabled());
  At(1849);
  EXPECT_EQ(periodic, 2);
  At(1850);
  At(5000);
  EXPECT_EQ(periodic, 4);
  EXPECT_EQ(once, 1);

  shot.Start();  // restarts counting from now
  At(5499);
  EXPECT_EQ(once, 1);
  At(5500);
  EXPECT_EQ(once, 2);
}

TEST_F(Loop, FramesRunAtMostOncePerIntervalAndNotWhileInactive) {
  int frames = 0;
  TFrameTimer frame(40, [&] { ++frames; });
  At(1000);
  EXPECT_EQ(frames, 1);
  At(1039);
  At(1039);
  EXPECT_EQ(frames, 1);
  At(1040);
  EXPECT_EQ(frames, 2);
  At(1300);  // missed ticks are not made up
  EXPECT_EQ(frames, 3);
  At(1300);
  EXPECT_EQ(frames, 3);

  app_->SetActive(false);
  At(2000);
  At(3000);
  EXPECT_EQ(frames, 3);
  app_->SetActive(true);
  At(3001);
  EXPECT_EQ(frames, 4);

  frame.SetEnabled(false);
  At(4000);
  EXPECT_EQ(frames, 4);
  frame.SetEnabled(true);
  frame.SetInterval(20);  // takes effect at the next tick
  At(4000);
  At(4020);
  EXPECT_EQ(frames, 6);
}

TEST_F(Loop, FrameRateIsMeasuredOverASecond) {
  TFrameTimer frame(40, [] {});
  for (std::uint64_t t = 10000; t <= 11000; t += 40) At(t);
  EXPECT_EQ(frame.FrameRate(), 25);
  for (std::uint64_t t = 11100; t <= 13100; t += 100) At(t);
  EXPECT_EQ(frame.FrameRate(), 10);
}

TEST_F(Loop, WindowFocusEventsSwitchTheActiveState) {
  TWindow w("Focus", 32, 32);
  w.Show();
  auto focus = [&](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = w.Id();
    e.window.event = what;
    SDL_PushEvent(&e);
  };
  focus(SDL_WINDOWEVENT_FOCUS_LOST);
  At(now_);
  EXPECT_FALSE(app_->Active());
  focus(SDL_WINDOWEVENT_FOCUS_GAINED);
  At(now_);
  EXPECT_TRUE(app_->Active());
  // Focus moving from one of our windows to another keeps us active.
  focus(SDL_WINDOWEVENT_FOCUS_LOST);
  focus(SDL_WINDOWEVENT_FOCUS_GAINED);
  At(now_);
  EXPECT_TRUE(app_->Active());
  // A window we hide gives up focus without making us inactive.
  w.Hide();
  focus(SDL_WINDOWEVENT_FOCUS_LOST);
  At(now_);
  EXPECT_TRUE(app_->Active());
}

TEST_F(Loop, UnderADialogOpenedInsideAFrameTicksOnlyAnimateAndFramesNeverNest) {
  // As a message box or the high-score dialogs opened by the rules inside a
  // frame: the frame does not run again under them; its ticks animate.
  int frames = 0, animations = 0, animationsUnderInner = 0;
  bool outerFinished = false, innerOpen = false;
  TTimer pulse(40, [] {});  // keeps each loop pass short in real time
  pulse.Start();
  TFrameTimer frame(40);
  frame.OnAnimate = [&] {
    ++animations;
    EXPECT_TRUE(frame.InFrame());
    if (innerOpen) ++animationsUnderInner;
    if (animations == 2) {
      // A dialog opened while animating (a failure's message) gets no ticks.
      innerOpen = true;
      const std::uint64_t until = now_ + 200;
      app_->RunModal([&] {
        now_ += 40;
        return now_ >= until;
      });
      innerOpen = false;
    }
  };
  frame.OnFrame = [&] {
    ++frames;
    if (frames == 1) {
      app_->RunModal([&] {
        now_ += 40;
        return animations >= 5;
      });
      outerFinished = true;
    }
  };
  At(1000);
  EXPECT_TRUE(outerFinished);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(animations, 5);
  EXPECT_EQ(animationsUnderInner, 0);
  EXPECT_FALSE(frame.InFrame());
  At(now_ + 40);
  EXPECT_EQ(frames, 2);  // and the frames go on

  // A frame's failure is reported inside the frame: no frame runs under
  // its message box, and a failing animation is reported once and stops.
  int framesUnderMessage = 0;
  bool inMessage = false;
  app_->SetMessageHandler([&](const std::string& text) {
    messages_.push_back(text);
    inMessage = true;
    const std::uint64_t until = now_ + 400;
    app_->RunModal([&] {
      now_ += 40;
      return now_ >= until;
    });
    inMessage = false;
  });
  frame.OnFrame = [&] {
    if (inMessage) ++framesUnderMessage;
    throw std::runtime_error("frame failed");
  };
  frame.OnAnimate = [&] { throw std::runtime_error("animation failed"); };
  At(now_ + 40);
  EXPECT_EQ(framesUnderMessage, 0);
  EXPECT_EQ(messages_, (std::vector<std::string>{"frame failed", "animation failed"}));
}

TEST_F(Loop, AFailingHandlerIsReportedAndTheLoopGoesOn) {
  int fired = 0, frames = 0;
  TTimer failing(10, [] { throw std::runtime_error("Cannot find file: Lost.lms"); });
  TTimer other(10, [&] { ++fired; });
  TFrameTimer frame(40, [&] {
    ++frames;
    throw std::runtime_error("frame failed");
  });
  failing.Start();
  other.Start();
  At(1010);
  EXPECT_EQ(messages_, (std::vector<std::string>{"Cannot find file: Lost.lms", "frame failed"}));
  EXPECT_EQ(fired, 1);
  At(1020);
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(messages_.size(), 3u);  // the frame is not yet due again
  At(1050);
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(messages_.size(), 5u);

  // Guard directly, and a message handler that fails falls back to stderr.
  app_->Guard([] { throw std::runtime_error("direct"); });
  EXPECT_EQ(messages_.back(), "direct");
  app_->SetMessageHandler([](const std::string&) { throw std::runtime_error("box failed"); });
  EXPECT_NO_THROW(app_->Guard([] { throw std::runtime_error("x"); }));
}

TEST_F(Loop, TimersDestroyedInsideAHandlerAreForgotten) {
  // A dialog closed by one timer takes its own timer with it while the loop
  // is walking the timers: the dead one must be skipped, not called.
  int late = 0;
  std::unique_ptr<TTimer> victim;
  TTimer killer(5, [&] { victim.reset(); });
  victim = std::make_unique<TTimer>(10, [&] { ++late; });
  killer.Start();
  victim->Start();
  At(1020);  // both due; the killer comes first
  At(1040);
  EXPECT_EQ(late, 0);
  EXPECT_EQ(victim, nullptr);
}

// ---- a window -----------------------------------------------------------------------

class TRecordingWindow : public TWindow {
 public:
  using TWindow::TWindow;
  void MouseDown(const TMouseEvent& e) override {
    Log.push_back("down " + std::to_string(e.X) + "," + std::to_string(e.Y) + " b" + std::to_string(e.Button));
  }
  void MouseUp(const TMouseEvent& e) override {
    Log.push_back("up " + std::to_string(e.X) + "," + std::to_string(e.Y));
  }
  void MouseMove(const TMouseEvent& e) override {
    Log.push_back("move " + std::to_string(e.X) + "," + std::to_string(e.Y));
  }
  void KeyDown(const TKeyEvent& e) override {
    Log.push_back("key " + std::to_string(e.Key) + " " + std::to_string(e.Shift) + (e.Repeat ? " repeat" : ""));
  }
  void TextInput(const std::string& t) override { Log.push_back("text " + t); }
  void CloseRequested() override { Log.push_back("close"); }
  void Paint() override { ++Paints; }
  std::vector<std::string> Log;
  int Paints = 0;
};

class TRecordingOverlay : public TOverlay {
 public:
  explicit TRecordingOverlay(TColor c) : colour(c) {}
  void PaintOverlay(TBitmap& target) override {
    Under = target.GetPixel(1, 1);
    target.FillRect({0, 0, 2, 2}, colour);
    ++Paints;
  }
  void OverlayMouseDown(const TMouseEvent& e) override { Log.push_back("down " + std::to_string(e.X)); }
  void OverlayKeyDown(const TKeyEvent& e) override { Log.push_back("key " + std::to_string(e.Key)); }
  TColor colour;
  TColor Under;
  int Paints = 0;
  std::vector<std::string> Log;
};

void PushKey(Uint32 window, SDL_Keycode code, SDL_Scancode scan, Uint16 mod, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = window;
  e.key.keysym.sym = code;
  e.key.keysym.scancode = scan;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat ? 1 : 0;
  e.key.state = SDL_PRESSED;
  SDL_PushEvent(&e);
}

TEST_F(Loop, AWindowPresentsPaintsAndRoutesInputToTheTopDialog) {
  TRecordingWindow w("Cavewright", 64, 48);
  EXPECT_EQ(w.Caption(), "Cavewright");
  EXPECT_EQ(w.Width(), 64);
  ASSERT_TRUE(w.CanDraw());
  w.Surface.FillRect({0, 0, 64, 48}, clr::GroundBlue);
  EXPECT_TRUE(w.Present());
  w.Show();
  At(now_);
  EXPECT_EQ(w.Paints, 1);  // shown: painted once
  At(now_);
  EXPECT_EQ(w.Paints, 1);
  w.Invalidate();
  At(now_);
  EXPECT_EQ(w.Paints, 2);

  // Input without dialogs goes to the window, keys as virtual-key codes.
  PushMouseEvent(w.Id(), SDL_MOUSEBUTTONDOWN, 10, 12, SDL_BUTTON_RIGHT);
  PushMouseEvent(w.Id(), SDL_MOUSEMOTION, 11, 13);
  PushMouseEvent(w.Id(), SDL_MOUSEBUTTONUP, 11, 13, SDL_BUTTON_RIGHT);
  PushKey(w.Id(), SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL);
  PushKey(w.Id(), SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, true);
  PushKey(w.Id(), SDLK_UNKNOWN, SDL_SCANCODE_INTERNATIONAL5, KMOD_NONE);  // no code: still a key press
  PushKey(0, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE);                // no focus window: the shown window
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  text.text.windowID = w.Id();
  std::strcpy(text.text.text, "z");
  SDL_PushEvent(&text);
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.windowID = w.Id();
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&close);
  At(now_);
  EXPECT_EQ(w.Log, (std::vector<std::string>{"down 10,12 b3", "move 11,13", "up 11,13", "key 65 4", "key 37 0 repeat",
                                             "key 0 0", "key 27 0", "text z", "close"}));

  // Two dialogs: painted in order over a copy of the surface; the top one
  // takes the input; the surface itself is left alone.
  TRecordingOverlay lower(clr::Red), upper(clr::Lime);
  w.PushOverlay(&lower);
  w.PushOverlay(&upper);
  EXPECT_EQ(w.TopOverlay(), &upper);
  EXPECT_TRUE(w.Present());
  EXPECT_EQ(lower.Under, clr::GroundBlue);
  EXPECT_EQ(upper.Under, clr::Red);
  EXPECT_EQ(w.Surface.GetPixel(1, 1), clr::GroundBlue);
  w.Log.clear();
  PushMouseEvent(w.Id(), SDL_MOUSEBUTTONDOWN, 5, 6);
  PushMouseEvent(w.Id(), SDL_MOUSEBUTTONUP, 5, 6);
  PushKey(w.Id(), SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE);
  SDL_PushEvent(&close);  // the window manager's close, under the dialogs: held back
  At(now_);
  EXPECT_EQ(upper.Log, (std::vector<std::string>{"down 5", "key 13"}));
  EXPECT_TRUE(lower.Log.empty());
  EXPECT_TRUE(w.Log.empty());
  EXPECT_TRUE(app_->ClosePending(&w));
  w.RemoveOverlay(&upper);
  At(now_);
  EXPECT_TRUE(w.Log.empty()) << "one dialog is still open";
  w.RemoveOverlay(&lower);
  EXPECT_FALSE(w.HasOverlays());
  PushMouseEvent(w.Id(), SDL_MOUSEBUTTONDOWN, 7, 8);
  PushMouseEvent(w.Id(), SDL_MOUSEBUTTONUP, 7, 8);
  At(now_);
  // Carried out once, after the events of the pass in which the last closed.
  EXPECT_EQ(w.Log, (std::vector<std::string>{"down 7,8 b1", "up 7,8", "close"}));
  EXPECT_FALSE(app_->ClosePending(&w));
}

TEST_F(Loop, FullScreenKeepsTheSurfaceSizeAndMapsTheMouseBack) {
  TRecordingWindow w("Cavewright", 640, 480);
  w.Show();
  w.SetFullScreen(true);
  EXPECT_TRUE(w.FullScreen());
  EXPECT_EQ(w.Width(), 640);
  EXPECT_TRUE(w.Present());
  int ww = 0, wh = 0;
  SDL_GetWindowSize(w.Handle(), &ww, &wh);
  // The centre of the screen is the centre of the picture, whatever the
  // screen's size and letterbox.
  PushMouseEvent(w.Id(), SDL_MOUSEMOTION, ww / 2, wh / 2);
  At(now_);
  ASSERT_EQ(w.Log.size(), 1u);
  int x = 0, y = 0;
  ASSERT_EQ(std::sscanf(w.Log[0].c_str(), "move %d,%d", &x, &y), 2);
  EXPECT_NEAR(x, 320, 2);
  EXPECT_NEAR(y, 240, 2);
  w.SetFullScreen(false);
  EXPECT_FALSE(w.FullScreen());
}

TEST(Window, PositionsAreScreenCoordinatesAndShapingNeedsADriverThatCan) {
  TestApplication();
  TWindow w("Shape", 40, 30);
  SDL_Rect screen{};
  ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
  // Created centred; "centred" asked for again is resolved to numbers, so a
  // drag can add to Left/Top.
  EXPECT_EQ(w.Left(), screen.x + (screen.w - 40) / 2);
  w.SetPosition(5, 7);
  EXPECT_EQ(w.Left(), 5);
  EXPECT_EQ(w.Top(), 7);
  w.SetPosition(SDL_WINDOWPOS_CENTERED, 9);
  EXPECT_EQ(w.Left(), screen.x + (screen.w - 40) / 2);
  EXPECT_EQ(w.Top(), 9);
  // The offscreen driver has no window shapes: the window stays a rectangle.
  EXPECT_FALSE(w.SetShape({{0, 9}, {9, 0}, {40, 0}, {40, 30}, {0, 30}}));
  Application().SetHandCursor(true);
  EXPECT_TRUE(Application().HandCursor());
  Application().SetHandCursor(false);
  EXPECT_FALSE(Application().HandCursor());
}

// ---- sound ---------------------------------------------------------------------------

void WriteLe(std::ofstream& f, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

fs::path WriteWave(const fs::path& path, int ms) {
  const std::uint32_t rate = 22050, samples = rate * static_cast<std::uint32_t>(ms) / 1000;
  std::ofstream f(path, std::ios::binary);
  f.write("RIFF", 4);
  WriteLe(f, 36 + samples * 2, 4);
  f.write("WAVEfmt ", 8);
  WriteLe(f, 16, 4);
  WriteLe(f, 1, 2);  // PCM
  WriteLe(f, 1, 2);  // mono
  WriteLe(f, rate, 4);
  WriteLe(f, rate * 2, 4);
  WriteLe(f, 2, 2);
  WriteLe(f, 16, 2);
  f.write("data", 4);
  WriteLe(f, samples * 2, 4);
  for (std::uint32_t i = 0; i < samples; ++i) WriteLe(f, (i / 25) % 2 ? 0x2000 : 0xE000, 2);
  return path;
}

// A format-0 MIDI file with one closed hi-hat stroke (percussion fades at
// once), a quarter beat long at 120 bpm.
fs::path WriteMidi(const fs::path& path) {
  const unsigned char track[] = {0x00, 0x99, 42,   100,    // note on, channel 10
                                 0x30, 0x89, 42,   0,      // 48 ticks later: off
                                 0x00, 0xFF, 0x2F, 0x00};  // end of track
  std::ofstream f(path, std::ios::binary);
  const unsigned char header[] = {'M', 'T', 'h', 'd', 0,   0,   0,   6, 0, 0, 0,
                                  1,   0,   96,  'M', 'T', 'r', 'k', 0, 0, 0, static_cast<unsigned char>(sizeof track)};
  f.write(reinterpret_cast<const char*>(header), sizeof header);
  f.write(reinterpret_cast<const char*>(track), sizeof track);
  return path;
}

class Sound : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = &TestApplication();
    device_ = std::make_unique<TAudioDevice>();
    if (!device_->Ok()) GTEST_SKIP() << "no audio device";
  }
  void TearDown() override { device_.reset(); }
  // Runs the loop until done(): the sounds play in real time, as slowly as
  // the machine plays them (the bound only ends a hang).
  void RunUntil(const std::function<bool()>& done) {
    const auto hang = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < hang) app_->ProcessEvents(20);
  }
  // Runs the loop for about `ms` of real time, for what must not happen.
  void RunFor(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) app_->ProcessEvents(20);
  }
  TApplication* app_ = nullptr;
  std::unique_ptr<TAudioDevice> device_;
};

TEST_F(Sound, WavesPlayOnOneVoice) {
  const fs::path dir = TempDir();
  TWaveVoice voice;
  ASSERT_TRUE(voice.Load({WriteWave(dir / "a.wav", 300).string(), WriteWave(dir / "b.wav", 300).string()}));
  voice.Play(0);
  EXPECT_TRUE(voice.Playing());
  voice.Play(1);  // cuts the first off and plays
  EXPECT_TRUE(voice.Playing());
  voice.Play(7);  // no such sample: nothing changes, no failure
  RunUntil([&] { return !voice.Playing(); });
  EXPECT_FALSE(voice.Playing());

  TWaveVoice broken;
  std::ofstream(dir / "bad.wav") << "RIFF garbage";
  EXPECT_FALSE(broken.Load({(dir / "a.wav").string(), (dir / "missing.wav").string()}));
  EXPECT_FALSE(broken.Load({(dir / "bad.wav").string()}));
  broken.Play(0);
  EXPECT_FALSE(broken.Playing());
}

TEST_F(Sound, AMidiTuneReportsItsEndOnTheUiThread) {
  const fs::path dir = TempDir();
  TMidiPlayer player;
  int finished = 0;
  std::thread::id where;
  player.OnFinished = [&] {
    ++finished;
    where = std::this_thread::get_id();
    EXPECT_FALSE(player.Playing());
  };
  ASSERT_TRUE(player.Open(WriteMidi(dir / "tune.mid").string()));
  EXPECT_EQ(player.FileName(), (dir / "tune.mid").string());
  ASSERT_TRUE(player.Play());
  EXPECT_TRUE(player.Playing());
  RunUntil([&] { return finished > 0; });
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(where, std::this_thread::get_id());
  RunFor(200);
  EXPECT_EQ(finished, 1);  // once only

  // Played again it ends again.
  ASSERT_TRUE(player.Play());
  RunUntil([&] { return finished > 1; });
  EXPECT_EQ(finished, 2);
}

TEST_F(Sound, StoppingOrReplacingATuneGivesNoNotice) {
  const fs::path dir = TempDir();
  TMidiPlayer player;
  int finished = 0;
  player.OnFinished = [&] { ++finished; };
  ASSERT_TRUE(player.Open(WriteMidi(dir / "tune.mid").string()));
  ASSERT_TRUE(player.Play());
  player.Stop();
  EXPECT_FALSE(player.Playing());
  ASSERT_TRUE(player.Play());
  ASSERT_TRUE(player.Open((dir / "tune.mid").string()));  // replaced while playing
  RunFor(1200);
  EXPECT_EQ(finished, 0);

  // A tune that ended while the loop was busy and was then stopped before
  // the notice was delivered: no notice either.
  ASSERT_TRUE(player.Play());
  for (int i = 0; i < 3000 && !TMidiPlayer::FinishedPending(); ++i)  // up to a minute
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(TMidiPlayer::FinishedPending());
  player.Stop();
  RunFor(100);
  EXPECT_EQ(finished, 0);

  std::ofstream(dir / "bad.mid") << "this is not music";
  EXPECT_FALSE(player.Open((dir / "bad.mid").string()));
  EXPECT_FALSE(player.Play());
  EXPECT_FALSE(player.Open((dir / "missing.mid").string()));
  EXPECT_FALSE(player.Playing());
}

// A tune of gigabytes (sparse: no disk taken) was read whole when music came
// on, and a named pipe in its place would keep the open waiting for ever:
// both are passed over in silence, unread, as are sounds of the kind.
TEST_F(Sound, TunesAndSoundsThatAreNoFileOrOfGigabytesArePassedOverUnread) {
  const fs::path dir = TempDir();
  const fs::path huge = WriteMidi(dir / "huge.mid");
  fs::resize_file(huge, std::uintmax_t{1536} << 20);
  ASSERT_EQ(mkfifo((dir / "pipe.mid").c_str(), 0644), 0);
  TMidiPlayer player;
  for (const char* name : {"huge.mid", "pipe.mid"}) {
    EXPECT_FALSE(player.Open((dir / name).string())) << name;
    EXPECT_FALSE(player.Play()) << name;
  }
  ASSERT_TRUE(player.Open(WriteMidi(dir / "tune.mid").string()));
  EXPECT_TRUE(player.Play());
  player.Stop();

  fs::copy_file(WriteWave(dir / "a.wav", 100), dir / "huge.wav");
  fs::resize_file(dir / "huge.wav", std::uintmax_t{1536} << 20);
  ASSERT_EQ(mkfifo((dir / "pipe.wav").c_str(), 0644), 0);
  TWaveVoice voice;
  EXPECT_FALSE(voice.Load({(dir / "huge.wav").string(), (dir / "pipe.wav").string()}));
  EXPECT_TRUE(voice.Load({(dir / "a.wav").string()}));
}

TEST_F(Sound, DevicesShareTheMixerUntilTheLastCloses) {
  const fs::path dir = TempDir();
  auto second = std::make_unique<TAudioDevice>();
  EXPECT_TRUE(second->Ok());
  device_.reset();  // the first goes; the second still plays
  TWaveVoice voice;
  ASSERT_TRUE(voice.Load({WriteWave(dir / "a.wav", 300).string()}));
  voice.Play(0);
  EXPECT_TRUE(voice.Playing());
}

// Loud 16-bit samples in SDL's disk driver output (any format: silence is 0).
size_t LoudSamples(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<char> raw((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  size_t loud = 0;
  for (size_t i = 0; i + 1 < raw.size(); i += 2) {
    const auto v =
        static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[i]) | (static_cast<std::uint8_t>(raw[i + 1]) << 8));
    if (std::abs(v) > 1000) ++loud;
  }
  return loud;
}

TEST(SilentDevice, ClosesAfterTheSoundsEndAndTheNextSoundOpensAndPlays) {
  // The event loop checks for silence on its own clock, simulated here: the
  // device closes after the silence has lasted that long in simulated time,
  // however slowly the machine runs the loop. Only the sounds themselves
  // play in real time, and the test waits for them to end.
  TApplication& app = TestApplication();
  std::uint64_t now = 1'000'000;
  app.SetClockOverride([&now] { return now; });
  struct TRealClock {
    ~TRealClock() { TestApplication().SetClockOverride({}); }
  } restore;
  const fs::path dir = TempDir();
  const fs::path out = dir / "out.raw";
  const char* old = SDL_getenv("SDL_AUDIODRIVER");
  const std::string saved = old ? old : "";
  SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
  SDL_setenv("SDL_DISKAUDIOFILE", out.string().c_str(), 1);
  auto device = std::make_unique<TAudioDevice>();
  SDL_setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  if (!device->Ok()) GTEST_SKIP() << "the disk audio driver did not open";
  TWaveVoice voice;
  ASSERT_TRUE(voice.Load({WriteWave(dir / "short.wav", 200).string(), WriteWave(dir / "long.wav", 20'000).string()}));
  auto at = [&](std::uint64_t t) {
    now = t;
    app.ProcessEvents(0);
  };
  // The loop runs, its clock standing still, until the voice has played out.
  auto runUntilQuiet = [&] {
    const auto hang = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (voice.Playing() && std::chrono::steady_clock::now() < hang) app.ProcessEvents(20);
    ASSERT_FALSE(voice.Playing());
  };
  int freq = 0, channels = 0;
  Uint16 format = 0;

  // A sound that plays, however long, keeps the device open; the next one
  // cuts it off.
  voice.Play(1);
  const std::uint64_t t = now;
  at(t);
  at(t + TAudioDevice::kSilenceBeforeCloseMs + 1000);
  EXPECT_TRUE(TAudioDevice::MixerOpen());
  ASSERT_TRUE(voice.Playing());
  voice.Play(0);
  runUntilQuiet();

  // Silence: open until the silence has lasted, then closed (no thread, no output).
  const std::uint64_t quiet = t + 10'000;
  at(quiet);  // the first check that finds it silent
  EXPECT_TRUE(TAudioDevice::MixerOpen());
  EXPECT_GE(TAudioDevice::SilenceCheckDueIn(quiet), 0);
  for (std::uint64_t ms = 100; ms < TAudioDevice::kSilenceBeforeCloseMs; ms += 100) {
    at(quiet + ms);
    EXPECT_TRUE(TAudioDevice::MixerOpen()) << ms << " ms of silence";
  }
  at(quiet + TAudioDevice::kSilenceBeforeCloseMs);
  EXPECT_FALSE(TAudioDevice::MixerOpen());
  EXPECT_EQ(Mix_QuerySpec(&freq, &format, &channels), 0);
  EXPECT_EQ(TAudioDevice::SilenceCheckDueIn(quiet + 20'000), -1);
  EXPECT_FALSE(voice.Playing());
  EXPECT_GT(LoudSamples(out), 0u);  // the first sounds were written

  // The next sound opens the device again, in the same format, and is heard
  // (the driver starts its file afresh).
  at(quiet + 30'000);
  voice.Play(0);
  EXPECT_TRUE(TAudioDevice::MixerOpen());
  EXPECT_TRUE(voice.Playing());
  ASSERT_NE(Mix_QuerySpec(&freq, &format, &channels), 0);
  runUntilQuiet();
  device.reset();
  EXPECT_FALSE(TAudioDevice::MixerOpen());
  EXPECT_GT(LoudSamples(out), 0u);
  SDL_setenv("SDL_DISKAUDIOFILE", "", 1);
}

// The volumes of settings.ini reach the mixer at once and again whenever it
// reopens; an effect at volume 0 writes silence, at 100 it is heard.
TEST(SoundVolume, IsAppliedToTheMixerAndHeard) {
  TApplication& app = TestApplication();
  const fs::path dir = TempDir();
  const fs::path out = dir / "volume.raw";
  const char* old = SDL_getenv("SDL_AUDIODRIVER");
  const std::string saved = old ? old : "";
  SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
  SDL_setenv("SDL_DISKAUDIOFILE", out.string().c_str(), 1);
  auto device = std::make_unique<TAudioDevice>();
  SDL_setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  struct TRestore {
    ~TRestore() {
      TAudioDevice::SetVolumes(100, 100);
      SDL_setenv("SDL_DISKAUDIOFILE", "", 1);
    }
  } restore;
  if (!device->Ok()) GTEST_SKIP() << "the disk audio driver did not open";
  TWaveVoice voice;
  ASSERT_TRUE(voice.Load({WriteWave(dir / "beep.wav", 200).string()}));
  const auto playToItsEnd = [&] {
    voice.Play(0);
    for (int i = 0; i < 500 && voice.Playing(); ++i) app.ProcessEvents(10);
    ASSERT_FALSE(voice.Playing());
  };

  TAudioDevice::SetVolumes(50, 0);
  ASSERT_TRUE(TAudioDevice::MixerOpen());
  EXPECT_EQ(TAudioDevice::MixerMusicVolume(), 64);
  EXPECT_EQ(TAudioDevice::MixerEffectsVolume(), 0);
  playToItsEnd();
  EXPECT_EQ(LoudSamples(out), 0u) << "volume 0 is silence";
  // Closed while silent and opened again by the next sound: the volumes hold.
  TAudioDevice::CheckSilence(1'000'000);
  TAudioDevice::CheckSilence(1'000'000 + TAudioDevice::kSilenceBeforeCloseMs);
  ASSERT_FALSE(TAudioDevice::MixerOpen());
  TAudioDevice::SetVolumes(100, 100);
  TAudioDevice::SetVolumes(25, 100);
  playToItsEnd();
  EXPECT_EQ(TAudioDevice::MixerMusicVolume(), 32);
  EXPECT_EQ(TAudioDevice::MixerEffectsVolume(), 128);
  EXPECT_GT(LoudSamples(out), 0u) << "volume 100 is heard";
}

TEST(SoundWithoutDevice, StaysSilentAndReportsNothingPlaying) {
  TestApplication();
  const fs::path dir = TempDir();
  const char* old = SDL_getenv("SDL_AUDIODRIVER");
  const std::string saved = old ? old : "";
  SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  TAudioDevice device;
  if (old) SDL_setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else SDL_setenv("SDL_AUDIODRIVER", "", 1);
  EXPECT_FALSE(device.Ok());
  TWaveVoice voice;
  EXPECT_TRUE(voice.Load({WriteWave(dir / "a.wav", 50).string()}));  // present, just silent
  EXPECT_FALSE(voice.Load({(dir / "missing.wav").string()}));
  voice.Play(0);
  EXPECT_FALSE(voice.Playing());
  TMidiPlayer player;
  EXPECT_FALSE(player.Open(WriteMidi(dir / "t.mid").string()));
  EXPECT_FALSE(player.Play());
  EXPECT_FALSE(player.Playing());
}

}  // namespace
