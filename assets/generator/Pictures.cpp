#include "Pictures.h"

#include "PictureKit.h"
#include "PngFile.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

TFont Font(int px, int style, TColor colour) {
  TFont f;
  f.HeightPx = px;
  f.Style = style;
  f.Color = colour;
  return f;
}

void Save(const TBitmap& bmp, const std::string& folder, const std::string& name) {
  const std::string path = folder + "/" + name;
  if (!WriteRgbPng(bmp, path)) throw std::runtime_error(path + ": cannot write the picture");
}

TColor Mix(TColor a, TColor b, double t) {
  auto m = [t](std::uint8_t x, std::uint8_t y) { return std::uint8_t(std::lround(x + (y - x) * t)); };
  return {m(a.R, b.R), m(a.G, b.G), m(a.B, b.B)};
}

// A raised (or, with sunken, pressed-in) bevel of `width` pixels along the
// inside of r.
void Bevel(TBitmap& b, const TRect& r, int width, bool sunken) {
  const TColor hi = sunken ? kPanelDark : kPanelLight, lo = sunken ? kPanelLight : kPanelDark;
  for (int i = 0; i < width; ++i) {
    b.FillRect({r.Left + i, r.Top + i, r.Right - i, r.Top + i + 1}, hi);
    b.FillRect({r.Left + i, r.Top + i, r.Left + i + 1, r.Bottom - i}, hi);
    b.FillRect({r.Left + i, r.Bottom - i - 1, r.Right - i, r.Bottom - i}, lo);
    b.FillRect({r.Right - i - 1, r.Top + i, r.Right - i, r.Bottom - i}, lo);
  }
}

// A groove around r (one dark line outside, one light line outside that).
void Groove(TBitmap& b, const TRect& r) {
  b.FrameRect({r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1}, kPanelDeep);
  b.FrameRect({r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 2}, kPanelDark);
  b.FrameRect({r.Left - 3, r.Top - 3, r.Right + 3, r.Bottom + 3}, kPanelLight);
}

int TextWidth(const std::string& text, const TFont& f) { return TBitmap::TextExtent(text, f).first; }

// Text with a dark drop shadow.
void Shadowed(TBitmap& b, int x, int y, const std::string& text, TFont f, int depth) {
  TFont s = f;
  s.Color = kShadow;
  b.TextOut(x + depth, y + depth, text, s);
  b.TextOut(x, y, text, f);
}

void Centred(TBitmap& b, int cx, int y, const std::string& text, const TFont& f, bool shadow) {
  const int x = cx - TextWidth(text, f) / 2;
  if (shadow) Shadowed(b, x, y, text, f, 1);
  else b.TextOut(x, y, text, f);
}

// A round button in a w x h box on panel brown: a dark rim, a lit or unlit
// dome shaded from its edge to an off-centre highlight.
TBitmap RoundButton(int w, int h, bool lit) {
  TBitmap b(w, h, kPanel);
  b.FillEllipse({1, 1, w, h}, kPanelLight);
  b.FillEllipse({0, 0, w - 1, h - 1}, kPanelDeep);
  const TColor edge = lit ? TColor{214, 96, 8} : TColor{92, 30, 2};
  const TColor centre = lit ? TColor{255, 236, 130} : TColor{168, 70, 14};
  const int steps = std::min(w, h) / 2 - 2;
  for (int i = 0; i < steps; ++i) {
    const double t = double(i) / steps;
    const int l = 2 + i, top = 2 + i;
    const int r = w - 3 - i * 13 / 10 + i / 2, bottom = h - 3 - i * 13 / 10 + i / 2;
    if (r - l < 2 || bottom - top < 2) break;
    b.FillEllipse({l, top, r, bottom}, Mix(edge, centre, t * t));
  }
  // A small gleam up and to the left.
  const TColor gleam = lit ? TColor{255, 255, 235} : TColor{205, 120, 60};
  b.FillEllipse({w * 3 / 10, h / 4, w * 3 / 10 + w / 5, h / 4 + h / 7}, gleam);
  return b;
}

// A square indicator lamp, 23 x 23, set into the panel.
TBitmap Indicator(bool lit) {
  TBitmap b(23, 23, kPanel);
  Bevel(b, {0, 0, 23, 23}, 2, true);
  b.FillRect({2, 2, 21, 21}, kPanelDeep);
  if (lit) {
    for (int i = 0; i < 8; ++i) {
      const double t = i / 7.0;
      b.FillRect({3 + i, 3 + i, 20 - i, 20 - i}, Mix(TColor{220, 110, 10}, TColor{255, 245, 170}, t));
    }
  } else {
    b.FillRect({3, 3, 20, 20}, TColor{88, 30, 4});
    b.FillRect({5, 5, 18, 18}, TColor{100, 36, 6});
  }
  return b;
}

// A caption inside a w x h box of panel brown, centred both ways; the lit
// captions are the same boxes in a lighter colour, so they cover the unlit
// ones exactly.
TBitmap CaptionBox(const std::string& text, int w, int h, TColor colour) {
  TBitmap b(w, h, kPanel);
  const TFont f = Font(13, fsBold, colour);
  const auto [tw, th] = TBitmap::TextExtent(text, f);
  b.TextOut((w - tw) / 2, (h - th) / 2, text, f);
  return b;
}

TBitmap Scaled(const TBitmap& src, int k) {
  TBitmap b(src.Width() * k, src.Height() * k);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) b.SetPixel(x, y, src.GetPixel(x / k, y / k));
  return b;
}

namespace {

// Side-by-side strip of same-height pictures.
TBitmap Strip(const std::vector<TBitmap>& parts, int height) {
  int width = 0;
  for (const TBitmap& p : parts) width += p.Width();
  TBitmap b(width, height);
  int x = 0;
  for (const TBitmap& p : parts) {
    b.Draw(x, 0, p);
    x += p.Width();
  }
  return b;
}

// ---------------------------------------------------------------- digits

// Digit n as a seven-segment display, lit segments amber, the others dim.
TBitmap Digit(int n) {
  static const char* segments[10] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                     "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
  constexpr TColor dim{52, 30, 4};
  // Segments as bars two pixels thick with open corners, the classic
  // display look: a top, b upper right, c lower right, d bottom, e lower
  // left, f upper left, g middle.
  auto seg = [](char s) -> TRect {
    switch (s) {
      case 'a': return {5, 1, 13, 3};
      case 'b': return {13, 3, 15, 7};
      case 'c': return {13, 9, 15, 13};
      case 'd': return {5, 13, 13, 15};
      case 'e': return {3, 9, 5, 13};
      case 'f': return {3, 3, 5, 7};
      default: return {5, 7, 13, 9};  // 'g'
    }
  };
  TBitmap b(18, 16);
  for (char s : std::string("abcdefg")) {
    const bool on = std::string(segments[n]).find(s) != std::string::npos;
    b.FillRect(seg(s), on ? kAmber : dim);
  }
  return b;
}

// ---------------------------------------------------------------- game over

// "GAME OVER" as hard-edged letters (no blended fringe, so a transparent
// fuchsia ground leaves no pink halo), each letter moved by dy(i), coloured
// colour(i) and outlined in near-black.
void HardText(TBitmap& b, const std::string& text, int px, int x0, int y0, int (*dy)(int, int),
              TColor (*colour)(int, int), int frame) {
  const TFont f = Font(px, fsBold, clr::White);
  int x = x0;
  for (size_t i = 0; i < text.size(); ++i) {
    const std::string letter(1, text[i]);
    const auto [lw, lh] = TBitmap::TextExtent(letter, f);
    if (text[i] != ' ') {
      TBitmap mask(lw + 2, lh + 2);
      mask.TextOut(1, 1, letter, f);
      const int oy = y0 + dy(int(i), frame);
      const TColor c = colour(int(i), frame);
      auto inside = [&](int mx, int my) {
        return mx >= 0 && my >= 0 && mx < mask.Width() && my < mask.Height() && mask.GetPixel(mx, my).R > 110;
      };
      for (int my = 0; my < mask.Height(); ++my)
        for (int mx = 0; mx < mask.Width(); ++mx) {
          if (inside(mx, my)) {
            b.SetPixel(x + mx - 1, oy + my - 1, c);
          } else if (inside(mx - 1, my) || inside(mx + 1, my) || inside(mx, my - 1) || inside(mx, my + 1)) {
            b.SetPixel(x + mx - 1, oy + my - 1, kOutline);
          }
        }
    }
    x += lw;
  }
}

std::vector<TBitmap> GameOverFrames() {
  constexpr int W = 180, H = 35, Px = 27;
  const std::string text = "GAME OVER";
  const int tw = TextWidth(text, Font(Px, fsBold, clr::White));
  const int x0 = (W - tw) / 2, y0 = (H - TBitmap::TextExtent(text, Font(Px, fsBold, clr::White)).second) / 2 + 1;
  std::vector<TBitmap> frames;

  auto still = [](int, int) { return 0; };
  auto amber = [](int, int) { return kAmber; };
  auto darkRed = [](int, int) { return TColor{120, 10, 0}; };
  // Frame 0: the sign, opaque: amber letters on a dark plate with a border.
  TBitmap first(W, H, TColor{40, 8, 0});
  first.FrameRect({0, 0, W, H}, kAmber);
  first.FrameRect({1, 1, W - 1, H - 1}, kPanel);
  HardText(first, text, Px, x0, y0, still, amber, 0);
  frames.push_back(first);

  // Frames 1..12: the letters alone, riding a wave and warming from amber
  // to hot white; the ground is transparent.
  auto wave = [](int i, int f) {
    return int(std::lround(6.0 * std::sin(f * std::numbers::pi / 6.0 + i * 0.75) * (f / 12.0)));
  };
  auto warm = [](int i, int f) {
    const double t = std::clamp((f + (i % 3)) / 14.0, 0.0, 1.0);
    return t < 0.5 ? Mix(kAmber, TColor{255, 90, 30}, t * 2)
                   : Mix(TColor{255, 90, 30}, TColor{255, 240, 200}, (t - 0.5) * 2);
  };
  for (int f = 1; f <= 12; ++f) {
    TBitmap fr(W, H, kFuchsia);
    HardText(fr, text, Px, x0, y0, wave, warm, f);
    frames.push_back(fr);
  }

  // Frame 13: the flash, opaque: dark letters on a bright plate.
  TBitmap last(W, H, TColor{255, 214, 90});
  last.FrameRect({0, 0, W, H}, TColor{120, 10, 0});
  HardText(last, text, Px, x0, y0, still, darkRed, 13);
  frames.push_back(last);
  return frames;
}

// ---------------------------------------------------------------- frame

void DrawSprite(TBitmap& target, int x, int y, const TBitmap& sprite) {
  target.DrawTransparent(x, y, sprite, clr::Black);
}

TBitmap Original(const TArtBook& art, const TBitmap& unlit) {
  TBitmap b(640, 480, kPanel);
  Bevel(b, {0, 0, 640, 480}, 3);

  // Title band: the name at the left, a little scene of the hero and a
  // chest beside it; from x 400 the band stays plain for the status texts.
  const TFont title = Font(44, fsBold | fsItalic, kAmber);
  Shadowed(b, 16, 4, "Cavewright", title, 3);
  const int titleEnd = 16 + TextWidth("Cavewright", title);
  DrawSprite(b, titleEnd + 22, 9, Scaled(art.Render("RunRight2", 20, 22), 2));
  DrawSprite(b, titleEnd + 64, 9, Scaled(art.Render("Treasure", 20, 22), 2));
  b.FillRect({12, 55, 396, 56}, kPanelDark);
  b.FillRect({12, 56, 396, 57}, kPanelLight);

  // Playfield and status strip, both black, set into the panel.
  b.FillRect({71, 68, 631, 431}, clr::Black);
  Groove(b, {71, 68, 631, 431});
  b.FillRect({71, 437, 631, 467}, clr::Black);
  Groove(b, {71, 437, 631, 467});
  const TFont label = Font(14, fsBold, kAmber);
  auto statusCaption = [&](const std::string& text, int digitsLeft, int digitsRight) {
    b.TextOut(digitsLeft - 8 - TextWidth(text, label), 443, text, label);
    b.FrameRect({digitsLeft - 3, 441, digitsRight + 3, 462}, TColor{90, 54, 6});
  };
  statusCaption("score", 182, 182 + 7 * 18);
  statusCaption("men", 380, 380 + 3 * 18);
  statusCaption("level", 562, 562 + 3 * 18);

  // The seven buttons down the left with their captions below them.
  const char* captions[7] = {"Play", "Pause", "End", "Music", "Sound", "Extras", "Quit"};
  for (int k = 1; k <= 7; ++k) {
    const int top = 60 * k;
    b.Draw(15, top, unlit);
    if (k == 5) b.Draw(11, 337, CaptionBox(captions[k - 1], 44, 13, kAmber));
    else b.Draw(13, top + 36, CaptionBox(captions[k - 1], 40, 14, kAmber));
  }
  return b;
}

// ---------------------------------------------------------------- dialogs

}  // namespace

TBitmap DialogBase(int w, int h, const std::string& title, int titlePx) {
  TBitmap b(w, h, kPanel);
  Bevel(b, {0, 0, w, h}, 2);
  Centred(b, w / 2, 6, title, Font(titlePx, fsBold | fsItalic, kAmber), true);
  const int line = 10 + titlePx + titlePx / 4;
  b.FillRect({10, line, w - 10, line + 1}, kPanelDark);
  b.FillRect({10, line + 1, w - 10, line + 2}, kPanelLight);
  return b;
}

// A round button at (x, y) with its caption centred below it, one word a line.
void ButtonWithCaption(TBitmap& b, const TBitmap& unlit, int x, int y, const std::string& caption, int px) {
  b.Draw(x, y, unlit);
  const TFont f = Font(px, fsBold, kAmber);
  int line = y + unlit.Height() + 1;
  size_t start = 0;
  while (start <= caption.size()) {
    const size_t space = caption.find(' ', start);
    const std::string word = caption.substr(start, space == std::string::npos ? std::string::npos : space - start);
    Centred(b, x + unlit.Width() / 2, line, word, f);
    line += px + 1;
    if (space == std::string::npos) break;
    start = space + 1;
  }
}

namespace {

TBitmap Intro(const TArtBook& art, const TBitmap& unlit) {
  TBitmap b(350, 300, kPanel);
  Bevel(b, {0, 0, 350, 300}, 2);
  Centred(b, 175, 6, "Cavewright", Font(44, fsBold | fsItalic, kAmber), true);
  b.FillRect({12, 60, 338, 61}, kPanelDark);
  b.FillRect({12, 61, 338, 62}, kPanelLight);

  const TBitmap off = Indicator(false);
  const TFont option = Font(17, fsBold, kAmber);
  b.Draw(81, 73, off);
  b.TextOut(114, 75, "Full Screen", option);
  b.Draw(81, 106, off);
  b.TextOut(114, 108, "Windowed", option);

  const TFont big = Font(20, fsBold, kAmber);
  b.Draw(20, 180, unlit);
  Shadowed(b, 64, 185, "Play", big, 1);
  b.Draw(20, 240, unlit);
  Shadowed(b, 64, 245, "Exit", big, 1);

  // A window into the caves: a few cells of a level with the hero, a guard
  // and a chest.
  const TRect view{146, 146, 146 + 9 * 20, 146 + 6 * 22};
  b.FillRect(view, clr::Black);
  Groove(b, view);
  const char* rows[6] = {"--------.", "......H..", ".$....H..", "####=#H##", "......H..", "####===##"};
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 9; ++c) {
      const char* name = nullptr;
      switch (rows[r][c]) {
        case '#': name = "DiggableFloor"; break;
        case '=': name = "Floor"; break;
        case 'H': name = "Ladder"; break;
        case '-': name = "Rope"; break;
        case '$': name = "Treasure"; break;
        default: break;
      }
      if (name) b.Draw(view.Left + c * 20, view.Top + r * 22, art.Render(name, 20, 22));
    }
  DrawSprite(b, view.Left + 2 * 20, view.Top + 4 * 22, art.Render("RunRight1", 20, 22));
  DrawSprite(b, view.Left + 6 * 20, view.Top + 1 * 22 + 8, art.Render("GuardClimb2", 20, 22));
  return b;
}

TBitmap Extras(const TBitmap& unlit) {
  TBitmap b = DialogBase(320, 206, "Extras", 26);
  const char* top[5] = {"Resume Game", "Save Game", "Level Map Set", "Design Levels", "Organize Levels"};
  const char* bottom[5] = {"Close", "High Scores", "Help", "Credits", "Define Keys"};
  for (int i = 0; i < 5; ++i) {
    ButtonWithCaption(b, unlit, 20 + 60 * i, 55, top[i]);
    ButtonWithCaption(b, unlit, 20 + 60 * i, 135, bottom[i]);
  }
  // The practice button sits in the title band, its caption before it.
  b.Draw(270, 4, unlit);
  const TFont f = Font(11, fsBold, kAmber);
  b.TextOut(264 - TextWidth("Practise", f), 15, "Practise", f);
  return b;
}

TBitmap YesNo(const TBitmap& unlit) {
  TBitmap b = DialogBase(197, 138, "Confirmation", 20);
  ButtonWithCaption(b, unlit, 54, 86, "Yes", 12);
  ButtonWithCaption(b, unlit, 108, 86, "No", 12);
  return b;
}

TBitmap HelpStrip(int w, int h, const std::string& title, int doneX, const TBitmap& unlit) {
  TBitmap b(w, h, kPanel);
  Bevel(b, {0, 0, w, h}, 2);
  const TFont f = Font(w < 300 ? 20 : 26, fsBold | fsItalic, kAmber);
  const int th = TBitmap::TextExtent(title, f).second;
  Shadowed(b, 14, (h - th) / 2, title, f, 2);
  ButtonWithCaption(b, unlit, doneX, 8, "Done", 11);
  return b;
}

TBitmap Credits(const std::string& version, const TBitmap& unlit) {
  TBitmap b(300, 200, kPanel);
  Bevel(b, {0, 0, 300, 200}, 2);
  Centred(b, 150, 4, "Cavewright", Font(34, fsBold | fsItalic, kAmber), true);
  Centred(b, 150, 44, "Version " + version, Font(13, fsBold, kAmberLit));
  b.FillRect({20, 62, 280, 63}, kPanelDark);
  b.FillRect({20, 63, 280, 64}, kPanelLight);
  const TFont f = Font(13, fsBold, kAmber);
  Centred(b, 150, 70, "Design and code: the Cavewright developers", Font(12, fsBold, kAmber));
  Centred(b, 150, 88, "Original art, sound and music", f);
  Centred(b, 150, 106, "by the Cavewright developers", f);
  Centred(b, 150, 126, "Dig deep, mind the guards!", Font(12, fsItalic, kAmberLit));
  ButtonWithCaption(b, unlit, 128, 150, "Done", 11);
  return b;
}

}  // namespace

void WritePictures(const TArtBook& art, const std::string& folder, const std::string& version) {
  auto names = [&](const std::vector<std::string>& list, int w, int h) {
    std::vector<TBitmap> parts;
    for (const std::string& n : list) parts.push_back(art.Render(n, w, h));
    return parts;
  };

  // Tiles.
  for (const char* tile : {"EmptyTile", "DiggableFloor", "Floor", "Ladder", "Rope", "TrapDoor", "HiddenLadder",
                           "Treasure", "GuardTile", "CavewrightTile"})
    Save(art.Render(tile, 20, 22), folder, std::string(tile) + ".png");

  // Sprites, in image-list order.
  const std::vector<std::string> poses = {"RunLeft1",   "RunLeft2", "RunLeft3", "RunRight1", "RunRight2", "RunRight3",
                                          "Climb1",     "Climb2",   "Climb3",   "Dropping",  "Rope1",     "RopeLeft2",
                                          "RopeRight2", "Rope3",    "DigLeft",  "DigRight"};
  Save(Strip(names(poses, 20, 22), 22), folder, "Hero.png");
  std::vector<std::string> guard;
  for (size_t i = 0; i < 14; ++i) guard.push_back("Guard" + poses[i]);
  for (const char* n : {"GuardNew1", "GuardNew2", "GuardNew3"}) guard.push_back(n);
  Save(Strip(names(guard, 20, 22), 22), folder, "GuardSprites.png");

  // Holes: five 20 x 44, four 20 x 22 at the top of their slots.
  std::vector<TBitmap> holes = names({"HoleDigLeft1", "HoleDigRight1", "Hole2", "Hole3", "Hole4"}, 20, 44);
  for (const TBitmap& h : names({"HoleClosing1", "HoleClosing2", "HoleClosing3", "OpenHole"}, 20, 22)) {
    TBitmap slot(20, 44);
    slot.Draw(0, 0, h);
    holes.push_back(slot);
  }
  Save(Strip(holes, 44), folder, "Holes.png");

  std::vector<TBitmap> digits;
  for (int n = 0; n < 10; ++n) digits.push_back(Digit(n));
  Save(Strip(digits, 16), folder, "Digits.png");
  Save(Strip(GameOverFrames(), 35), folder, "GameOver.png");

  const TBitmap smallLit = RoundButton(35, 34, true), smallUnlit = RoundButton(35, 34, false);
  Save(smallLit, folder, "BtnSmallActive.png");
  Save(smallUnlit, folder, "BtnSmallInactive.png");
  Save(smallLit, folder, "RoundLit.png");
  Save(RoundButton(47, 45, true), folder, "BtnLargeActive.png");
  Save(RoundButton(47, 45, false), folder, "BtnLargeInactive.png");
  Save(CaptionBox("Music", 40, 14, kAmberLit), folder, "MusicOn.png");
  Save(CaptionBox("Sound", 44, 13, kAmberLit), folder, "SoundOn.png");
  Save(Indicator(true), folder, "IndicatorOn.png");

  Save(Original(art, smallUnlit), folder, "Original.png");
  Save(Intro(art, smallUnlit), folder, "Intro.png");
  Save(Extras(smallUnlit), folder, "Extras.png");
  Save(YesNo(smallUnlit), folder, "YesNo.png");
  Save(HelpStrip(480, 56, "Cavewright - Help", 432, smallUnlit), folder, "HelpStrip.png");
  Save(HelpStrip(480, 56, "Level Designer Help", 432, smallUnlit), folder, "Help2Strip.png");
  Save(HelpStrip(250, 58, "Define Keys Help", 204, smallUnlit), folder, "Help3Strip.png");
  Save(HelpStrip(480, 62, "Level Organizer - Help", 432, smallUnlit), folder, "Help4Strip.png");
  Save(Credits(version, smallUnlit), folder, "Credits.png");
}
