// The picture on the screen: the scale chosen from a desktop's size, the
// letterboxed placement, output points mapped back to picture points, the
// nearest-neighbour copy and the change detection as plain functions; then
// real windows at scales 2 and 3 and full screen under the offscreen driver,
// with their own pixels read back, the mouse mapped, and presents counted.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/App.h"
#include "platform/Form.h"
#include "platform/Present.h"
#include "platform/Window.h"
#include "windows/TestApp.h"
#include "windows/WindowFixture.h"

namespace {

bool SameRect(const TRect& a, const TRect& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

std::string Text(const TRect& r) {
  std::ostringstream out;
  out << "{" << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << "}";
  return out.str();
}

// ---- the arithmetic ---------------------------------------------------------------------

TEST(Scale, AutoScaleIsTheLargestThatKeepsTheWindowInsideAndUnder85PercentOfTheDesktop) {
  struct TCase {
    int W, H, Scale;
  };
  for (const TCase& c : std::vector<TCase>{
           {1024, 768, 1},
           {1280, 1024, 1},  // 1280 x 960 would fit, but cover 94 % of it
           {1366, 768, 1},
           {1440, 900, 1},  // 960 rows do not fit in 900
           {1680, 1050, 2},
           {1920, 1080, 2},
           {1920, 1200, 2},
           {2560, 1440, 3},
           {2560, 1600, 3},
           {3840, 2160, 4},
           {7680, 4320, 8},  // never beyond the largest scale
           {800, 600, 1},
           {640, 480, 1},
           {320, 200, 1},  // smaller than the picture: still 1
           {0, 0, 1},      // no desktop known
       })
    EXPECT_EQ(AutoScale(c.W, c.H), c.Scale) << c.W << " x " << c.H;
}

TEST(Scale, AScaleTooLargeForTheDesktopFallsBackToTheLargestThatFits) {
  struct TCase {
    int Asked, W, H, Scale;
  };
  for (const TCase& c : std::vector<TCase>{
           {8, 1024, 768, 1},
           {2, 1024, 768, 1},
           {3, 1920, 1080, 2},  // 1440 rows do not fit in 1080
           {2, 1920, 1080, 2},
           {1, 1920, 1080, 1},  // a smaller scale than would fit is kept
           {4, 2560, 1920, 4},  // exactly the desktop
           {8, 640, 480, 1},
           {3, 320, 200, 1},  // smaller than the picture: still 1
           {5, 0, 0, 5},      // no desktop known: as asked
       })
    EXPECT_EQ(FittingScale(c.Asked, c.W, c.H), c.Scale) << c.Asked << " on " << c.W << " x " << c.H;
}

TEST(Scale, FitPictureCentresTheLargestWholeScaleAndShrinksOnlyWhenItMust) {
  struct TCase {
    int W, H;
    TRect Place;
    int Scale;
  };
  for (const TCase& c : std::vector<TCase>{
           {640, 480, {0, 0, 640, 480}, 1},
           {1024, 768, {192, 144, 832, 624}, 1},
           {1280, 960, {0, 0, 1280, 960}, 2},
           {1920, 1080, {320, 60, 1600, 1020}, 2},
           {2560, 1440, {320, 0, 2240, 1440}, 3},
           {1279, 960, {319, 240, 959, 720}, 1},  // not yet 2: 1, centred
           {600, 400, {33, 0, 566, 400}, 0},      // smaller: shrunk, proportions kept
           {0, 0, {0, 0, 0, 0}, 0},
       }) {
    const TRect p = FitPicture(c.W, c.H, 640, 480);
    EXPECT_TRUE(SameRect(p, c.Place)) << c.W << " x " << c.H << ": " << Text(p);
    EXPECT_EQ(PlacementScale(p, 640), c.Scale) << c.W << " x " << c.H;
  }
}

TEST(Scale, EveryOutputPixelOfABlockMapsToItsPicturePixelAndTheBarsOutside) {
  for (int s : {1, 2, 3}) {
    const TRect p{7, 5, 7 + 20 * s, 5 + 10 * s};  // a 20 x 10 picture at (7, 5)
    for (int y = p.Top - 2; y < p.Bottom + 2; ++y)
      for (int x = p.Left - 2; x < p.Right + 2; ++x) {
        int px = 0, py = 0;
        OutputToPicture(p, 20, 10, x, y, px, py);
        // Rounding toward minus infinity: the bar left of the picture is column -1.
        const int ex = x >= p.Left ? (x - p.Left) / s : -1 - (p.Left - x - 1) / s;
        const int ey = y >= p.Top ? (y - p.Top) / s : -1 - (p.Top - y - 1) / s;
        ASSERT_EQ(px, ex) << "scale " << s << " x " << x;
        ASSERT_EQ(py, ey) << "scale " << s << " y " << y;
      }
  }
  // Shrunk: the picture's far corner is still its last pixel.
  int px = 0, py = 0;
  OutputToPicture({33, 0, 566, 400}, 640, 480, 565, 399, px, py);
  EXPECT_EQ(px, 639);
  EXPECT_EQ(py, 479);
}

TEST(Scale, ScaleCopyMakesBlocksOfTheRectOnly) {
  TBitmap src(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) src.SetPixel(x, y, TColor{std::uint8_t(10 * x + 1), std::uint8_t(10 * y + 1), 7});
  for (int s : {1, 2, 3}) {
    const int w = 3 * s + 4, h = 2 * s + 4;  // room around the picture at (2, 2)
    std::vector<std::uint32_t> dst(size_t(w) * size_t(h), 0u);
    ScaleCopy(src.Pixels(), 3, {0, 0, 3, 2}, dst.data(), w, 2, 2, s);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool inside = x >= 2 && y >= 2 && x < 2 + 3 * s && y < 2 + 2 * s;
        const std::uint32_t want = inside ? src.GetPixel((x - 2) / s, (y - 2) / s).Pixel() : 0u;
        ASSERT_EQ(dst[size_t(y) * size_t(w) + size_t(x)], want) << "scale " << s << " at " << x << "," << y;
      }
    // Only the rect given: the middle column's lower pixel.
    std::fill(dst.begin(), dst.end(), 0u);
    ScaleCopy(src.Pixels(), 3, {1, 1, 2, 2}, dst.data(), w, 2, 2, s);
    int set = 0;
    for (std::uint32_t v : dst) set += v != 0u;
    EXPECT_EQ(set, s * s);
    EXPECT_EQ(dst[size_t(2 + s) * size_t(w) + size_t(2 + s)], src.GetPixel(1, 1).Pixel());
  }
}

TEST(Scale, MergeRectsJoinsNeighboursClipsAndBoundsTheCount) {
  // Seven digits side by side become one; a far sprite stays apart; a
  // rectangle partly outside the picture is clipped, one wholly outside goes.
  std::vector<TRect> rects;
  for (int i = 0; i < 7; ++i) rects.push_back({182 + 18 * i, 444, 200 + 18 * i, 460});
  rects.push_back({300, 100, 320, 122});
  rects.push_back({630, 470, 700, 500});
  rects.push_back({700, 0, 720, 10});
  MergeRects(rects, 640, 480);
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_TRUE(SameRect(rects[0], {182, 444, 308, 460})) << Text(rects[0]);
  EXPECT_TRUE(SameRect(rects[1], {300, 100, 320, 122})) << Text(rects[1]);
  EXPECT_TRUE(SameRect(rects[2], {630, 470, 640, 480})) << Text(rects[2]);

  // Many scattered ones: one rectangle around them all.
  rects.clear();
  for (int i = 0; i < 60; ++i)
    rects.push_back({(i * 37) % 600, (i * 53) % 440, (i * 37) % 600 + 4, (i * 53) % 440 + 4});
  const std::vector<TRect> given = rects;
  MergeRects(rects, 640, 480);
  ASSERT_LE(rects.size(), 24u);
  for (const TRect& g : given) {
    bool inside = false;
    for (const TRect& r : rects)
      inside = inside || (r.Left <= g.Left && r.Top <= g.Top && r.Right >= g.Right && r.Bottom >= g.Bottom);
    EXPECT_TRUE(inside) << Text(g);
  }
}

TEST(Scale, PolygonRectsCoverExactlyThePolygonsPixelsAtEveryScale) {
  const std::vector<std::vector<std::pair<int, int>>> shapes = {WindowOutline(640, 480),
                                                                WindowOutline(350, 300),
                                                                {{0, 0}, {30, 5}, {10, 40}},
                                                                {{2, 2}, {20, 2}, {20, 20}, {2, 20}, {11, 11}}};
  for (const auto& points : shapes) {
    TBitmap filled(64 * 10, 48 * 10, clr::Black), fromRects(64 * 10, 48 * 10, clr::Black);
    filled.FillPolygon(points, clr::White);
    const std::vector<TRect> rects = PolygonRects(points, filled.Width(), filled.Height(), 1);
    for (const TRect& r : rects) fromRects.FillRect(r, clr::White);
    int differ = 0;
    for (int y = 0; y < filled.Height(); ++y)
      for (int x = 0; x < filled.Width(); ++x) differ += filled.GetPixel(x, y) != fromRects.GetPixel(x, y);
    EXPECT_EQ(differ, 0);
    EXPECT_LE(rects.size(), 40u) << "rows alike are joined";
    // At scale 3 the same rectangles, three times as large.
    const std::vector<TRect> big = PolygonRects(points, filled.Width(), filled.Height(), 3);
    ASSERT_EQ(big.size(), rects.size());
    for (size_t i = 0; i < big.size(); ++i)
      EXPECT_TRUE(SameRect(big[i], {rects[i].Left * 3, rects[i].Top * 3, rects[i].Right * 3, rects[i].Bottom * 3}));
  }
}

// ---- real windows -----------------------------------------------------------------------

// The colour the window shows at window pixel (x, y): its own pixels, which
// both the window-pixel path and SDL's software renderer draw into.
TColor WindowPixel(const TWindow& w, int x, int y) {
  SDL_Surface* s = SDL_GetWindowSurface(w.Handle());
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return TColor{1, 2, 3};
  const auto* row = reinterpret_cast<const std::uint8_t*>(s->pixels) + std::ptrdiff_t(y) * s->pitch;
  std::uint32_t p = 0;
  std::memcpy(&p, row + std::ptrdiff_t(x) * s->format->BytesPerPixel, s->format->BytesPerPixel);
  std::uint8_t r = 0, g = 0, b = 0;
  SDL_GetRGB(p, s->format, &r, &g, &b);
  return {r, g, b};
}

void PutWindowPixel(const TWindow& w, int x, int y, TColor c) {
  SDL_Surface* s = SDL_GetWindowSurface(w.Handle());
  ASSERT_NE(s, nullptr);
  const std::uint32_t p = SDL_MapRGB(s->format, c.R, c.G, c.B);
  std::memcpy(static_cast<std::uint8_t*>(s->pixels) + std::ptrdiff_t(y) * s->pitch +
                  std::ptrdiff_t(x) * s->format->BytesPerPixel,
              &p, s->format->BytesPerPixel);
}

// A picture in which every pixel differs from its neighbours.
void PaintPattern(TBitmap& b) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) b.SetPixel(x, y, TColor{std::uint8_t(3 * x + 1), std::uint8_t(5 * y + 1), 99});
}

// The first window pixel (row by row) whose colour is not that of its
// picture pixel at `place`, or "" when the window shows the picture exactly
// and the rest of it black.
std::string FirstWrongPixel(const TWindow& w, const TRect& place) {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(w.Handle(), &ww, &wh);
  const int s = PlacementScale(place, w.Width());
  for (int y = 0; y < wh; ++y)
    for (int x = 0; x < ww; ++x) {
      const bool inside = x >= place.Left && y >= place.Top && x < place.Right && y < place.Bottom;
      const TColor want = inside ? w.Shown().GetPixel((x - place.Left) / s, (y - place.Top) / s) : clr::Black;
      if (WindowPixel(w, x, y) != want) {
        std::ostringstream at;
        at << x << "," << y;
        return at.str();
      }
    }
  return "";
}

class TMouseWindow : public TWindow {
 public:
  using TWindow::TWindow;
  void MouseDown(const TMouseEvent& e) override {
    Log.push_back("down " + std::to_string(e.X) + "," + std::to_string(e.Y));
  }
  void MouseUp(const TMouseEvent& e) override {
    Log.push_back("up " + std::to_string(e.X) + "," + std::to_string(e.Y));
  }
  void MouseMove(const TMouseEvent& e) override {
    Log.push_back("move " + std::to_string(e.X) + "," + std::to_string(e.Y));
  }
  std::vector<std::string> Log;
};

class TSameOverlay : public TOverlay {
 public:
  void PaintOverlay(TBitmap& target) override {
    target.FillRect({0, 0, 4, 4}, clr::Red);
    ++Paints;
  }
  int Paints = 0;
};

class ScaledWindow : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    app_ = &TestApplication();
    app_->SetScale(GetParam());
  }
  void TearDown() override { app_->SetScale(0); }
  TApplication* app_ = nullptr;
};

TEST_P(ScaledWindow, ShowsEveryPixelAsABlockAndMapsTheMouseAndDragsBack) {
  const int s = GetParam();
  TMouseWindow w("Scaled", 64, 48);
  EXPECT_EQ(w.Scale(), s);
  EXPECT_EQ(w.Width(), 64) << "the surface keeps its size";
  int ww = 0, wh = 0;
  SDL_GetWindowSize(w.Handle(), &ww, &wh);
  EXPECT_EQ(ww, 64 * s);
  EXPECT_EQ(wh, 48 * s);
  EXPECT_TRUE(SameRect(w.Placement(), {0, 0, 64 * s, 48 * s})) << Text(w.Placement());
  PaintPattern(w.Surface);
  w.Show();
  ASSERT_TRUE(w.Present());
  EXPECT_EQ(FirstWrongPixel(w, w.Placement()), "");

  // Every window pixel of picture pixel (10, 12) is (10, 12); the next
  // block is (11, 13); a press and release map alike.
  PushMouseEvent(w.Id(), SDL_MOUSEMOTION, 10 * s, 12 * s);
  PushMouseEvent(w.Id(), SDL_MOUSEMOTION, 10 * s + s - 1, 12 * s + s - 1);
  PushMouseEvent(w.Id(), SDL_MOUSEMOTION, 11 * s, 13 * s);
  PushMouseEvent(w.Id(), SDL_MOUSEBUTTONDOWN, 63 * s + s - 1, 47 * s);
  PushMouseEvent(w.Id(), SDL_MOUSEBUTTONUP, 0, s - 1);
  app_->ProcessEvents(0);
  EXPECT_EQ(w.Log, (std::vector<std::string>{"move 10,12", "move 10,12", "move 11,13", "down 63,47", "up 0,0"}));

  // A drag moves the window by the pointer's way on the screen: surface
  // pixels times the scale; centring counts the window's screen size.
  w.SetPosition(100, 100);
  w.MoveBy(5, -3);
  EXPECT_EQ(w.Left(), 100 + 5 * s);
  EXPECT_EQ(w.Top(), 100 - 3 * s);
  SDL_Rect screen{};
  ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
  w.SetPosition(SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  EXPECT_EQ(w.Left(), screen.x + (screen.w - 64 * s) / 2);
  EXPECT_EQ(w.Top(), screen.y + (screen.h - 48 * s) / 2);
}

TEST_P(ScaledWindow, APresentThatChangesNothingDrawsNothing) {
  const int s = GetParam();
  TMouseWindow w("Still", 64, 48);
  PaintPattern(w.Surface);
  w.Show();
  ASSERT_TRUE(w.Present());
  const int first = w.Presents();
  // Something that is not ours in the window's pixels shows whether a
  // present drew: the same picture again leaves it.
  PutWindowPixel(w, 1, 1, clr::Lime);
  EXPECT_TRUE(w.Present());
  EXPECT_TRUE(w.Present());
  EXPECT_EQ(w.Presents(), first);
  EXPECT_EQ(WindowPixel(w, 1, 1), clr::Lime);

  // One pixel changed: one present, that pixel's block, nothing else.
  w.Surface.SetPixel(20, 30, clr::White);
  EXPECT_TRUE(w.Present());
  EXPECT_EQ(w.Presents(), first + 1);
  for (int dy = 0; dy < s; ++dy)
    for (int dx = 0; dx < s; ++dx) EXPECT_EQ(WindowPixel(w, 20 * s + dx, 30 * s + dy), clr::White);
  EXPECT_EQ(WindowPixel(w, 1, 1), clr::Lime) << "drawn beyond the change";

  // A dialog: painted and drawn when it comes, then neither painted nor
  // drawn again while nothing under it or in it changes.
  TSameOverlay dialog;
  w.PushOverlay(&dialog);
  EXPECT_TRUE(w.Present());
  EXPECT_TRUE(w.Present());
  EXPECT_EQ(dialog.Paints, 1);
  EXPECT_EQ(w.Presents(), first + 2);
  EXPECT_EQ(WindowPixel(w, 0, 0), clr::Red);
  w.RemoveOverlay(&dialog);
  EXPECT_TRUE(w.Present());
  EXPECT_EQ(w.Presents(), first + 3);

  // An expose (what the window showed is gone) draws everything again.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = w.Id();
  e.window.event = SDL_WINDOWEVENT_EXPOSED;
  SDL_PushEvent(&e);
  app_->ProcessEvents(0);
  EXPECT_EQ(w.Presents(), first + 4);
  EXPECT_EQ(FirstWrongPixel(w, w.Placement()), "");
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledWindow, ::testing::Values(2, 3));

// Full screen, through our own copy and through SDL's renderer (named with
// SDL_RENDER_DRIVER, as a player may): the whole screen, the picture at the
// largest whole scale, black bars, the mouse mapped through the bars.
class FullScreenWindow : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    app_ = &TestApplication();
    if (*GetParam()) SDL_SetHint(SDL_HINT_RENDER_DRIVER, GetParam());
  }
  void TearDown() override { SDL_ResetHint(SDL_HINT_RENDER_DRIVER); }
  TApplication* app_ = nullptr;
};

TEST_P(FullScreenWindow, LetterboxesAtTheLargestWholeScale) {
  TMouseWindow w("Full", 100, 60);
  PaintPattern(w.Surface);
  w.Show();
  w.SetFullScreen(true);
  if (!w.FullScreen()) GTEST_SKIP() << "the video driver has no full screen";
  ASSERT_TRUE(w.CanDraw());
  int ww = 0, wh = 0;
  SDL_GetWindowSize(w.Handle(), &ww, &wh);
  const TRect place = w.Placement();
  EXPECT_TRUE(SameRect(place, FitPicture(ww, wh, 100, 60))) << Text(place);
  const int s = PlacementScale(place, 100);
  ASSERT_GE(s, 2) << "the offscreen screen is larger than the picture";
  ASSERT_TRUE(w.Present());
  EXPECT_EQ(FirstWrongPixel(w, place), "");

  // Unchanged: no present; changed: drawn, bars still black.
  const int presents = w.Presents();
  EXPECT_TRUE(w.Present());
  EXPECT_EQ(w.Presents(), presents);
  w.Surface.SetPixel(99, 59, clr::White);
  EXPECT_TRUE(w.Present());
  EXPECT_EQ(w.Presents(), presents + 1);
  EXPECT_EQ(FirstWrongPixel(w, place), "");

  PushMouseEvent(w.Id(), SDL_MOUSEMOTION, place.Left, place.Top);
  PushMouseEvent(w.Id(), SDL_MOUSEMOTION, place.Left - 1, place.Top + s);
  PushMouseEvent(w.Id(), SDL_MOUSEMOTION, place.Right - 1, place.Bottom - 1);
  app_->ProcessEvents(0);
  EXPECT_EQ(w.Log, (std::vector<std::string>{"move 0,0", "move -1,1", "move 99,59"}));
}

INSTANTIATE_TEST_SUITE_P(Paths, FullScreenWindow, ::testing::Values("", "software"),
                         [](const auto& info) { return std::string(*info.param ? "Renderer" : "WindowPixels"); });

}  // namespace
