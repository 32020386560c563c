#include "app/Intro.h"

#include <SDL.h>

#include <exception>

#include "engine/Global.h"
#include "engine/Options.h"
#include "platform/App.h"
#include "platform/Form.h"
#include "platform/Gamepad.h"
#include "platform/Trace.h"
#include "playwindow/Demo.h"
#include "playwindow/Main.h"

TfrmIntro::TfrmIntro()
    : TWindow("Intro Screen", 350, 300),
      Panel(*this),
      tmrDestroyPlay_(1,
                      [this] {
                        tmrDestroyPlay_.Stop();
                        play_.reset();
                      }),
      tmrIdle_(kIntroIdleDemoMs, [this] { IdleElapsed(); }) {
  Panel.Background = LoadFormPicture("Intro.png");
  const TBitmap indicator = LoadFormPicture("IndicatorOn.png");
  const TBitmap lit = LoadFormPicture("RoundLit.png");
  // Indicators: a picture shown while its mode is chosen and a click area at
  // the same place, without the hand cursor or lighting.
  imgFullScreen = &Panel.Add<TImage>(81, 73, indicator, false);
  imgWindowed = &Panel.Add<TImage>(81, 106, indicator, false);
  imgFullScreen->SetVisible(false);
  imgWindowed->SetVisible(false);
  imgFullScreen->HitTest = imgWindowed->HitTest = false;
  pbFullScreen = &Panel.Add<TClickArea>(81, 73, indicator.Width(), indicator.Height());
  pbWindowed = &Panel.Add<TClickArea>(81, 106, indicator.Width(), indicator.Height());
  pbFullScreen->Hand = pbWindowed->Hand = false;
  pbFullScreen->Name = "pbFullScreen";
  pbWindowed->Name = "pbWindowed";
  pbFullScreen->OnClick = [this] { pbFullScreenClick(); };
  pbWindowed->OnClick = [this] { pbWindowedClick(); };
  pbPlay = &Panel.AddButton(
      20, 180, lit, [this] { pbPlayClick(); }, 1);
  pbExit = &Panel.AddButton(
      20, 240, lit, [this] { pbExitClick(); }, 2);
  pbPlay->Name = "pbPlay";
  pbExit->Name = "pbExit";

  try {
    ReadOptions();
  } catch (const std::exception& e) {
    // Neither indicator lit; Play then opens windowed.
    optionsError_ = e.what();
    return;
  }
  (Game.Options.FullScreen == 1 ? imgFullScreen : imgWindowed)->SetVisible(true);
}

TfrmIntro::~TfrmIntro() { play_.reset(); }

void TfrmIntro::Start(const std::string& firstMessage) {
  Show();
  ShapeWindow(*this);
  // Centred on the screen when first shown (a shaped window may have been
  // parked off screen by the video driver until it got its outline).
  SetPosition(SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  Invalidate();
  // Play, the default, is lit from the start: Enter plays, and the first
  // arrow moves on from a light the player can see.
  SetKeyFocus(kfPlay);
  tmrIdle_.Start();
  // Why nothing can be kept comes first; the failed write it explains after.
  if (!firstMessage.empty()) Application().ShowMessage(firstMessage);
  if (!optionsError_.empty()) Application().ShowMessage(optionsError_);
}

void TfrmIntro::pbFullScreenClick() {
  if (imgFullScreen->Visible()) return;
  Invalidate();
  imgFullScreen->SetVisible(true);
  imgWindowed->SetVisible(false);
  Game.Options.FullScreen = 1;
  WriteOptions();
}

void TfrmIntro::pbWindowedClick() {
  if (imgWindowed->Visible()) return;
  Invalidate();
  imgWindowed->SetVisible(true);
  imgFullScreen->SetVisible(false);
  Game.Options.FullScreen = 0;
  WriteOptions();
}

void TfrmIntro::pbPlayClick() {
  if (play_) return;
  TraceEvent("play");
  tmrIdle_.Stop();
  auto play = std::make_unique<TfrmMain>(FormsFolder());
  play->SetFullScreen(imgFullScreen->Visible());
  play->DXTimer.SetInterval(SpeedIntervalMs(Game.Options.Speed));
  play->OnQuit = [this] { PlayWindowQuit(); };
  play_ = std::move(play);
  Application().SetHandCursor(false);
  Hide();
  play_->FormShow();
  // Centred on the screen (a shaped window may have been parked off screen
  // by the video driver until it got its outline).
  play_->SetPosition(SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void TfrmIntro::PlayWindowQuit() {
  // A demo that played there is over: the game may store again.
  Game.Demo = false;
  Show();
  SetKeyFocus(kfPlay);
  Invalidate();
  tmrIdle_.Start();
  if (play_) {
    // No frame, and so no dialog of one, starts on the window that is about
    // to go.
    play_->DXTimer.SetEnabled(false);
    play_->StopMusic();
    play_->Hide();
  }
  Application().SetHandCursor(false);
  tmrDestroyPlay_.Start();
}

bool TfrmIntro::StartDemo() {
  if (play_) return false;
  TDemoReel reel(ListDemos(FormsFolder() + "Demos/"));
  TPlaybackRequest first;
  std::vector<TScriptLine> lines;
  if (!reel.Next(first, lines)) return false;
  pbPlayClick();
  if (!play_) return false;
  demo_ = RunDemo(*play_, std::move(reel), first, std::move(lines), [this] { PlayWindowQuit(); });
  return true;
}

void TfrmIntro::IdleElapsed() {
  // Counted again from now, whatever happens: a dialog open (over the start
  // screen, or any modal loop running), the program in the background or no
  // demo to show keeps the start screen as it is.
  tmrIdle_.Start();
  if (play_ || !Visible() || HasOverlays() || !Application().Active() || Application().LoopDepth() > 1) return;
  StartDemo();
}

void TfrmIntro::pbExitClick() { Application().Terminate(); }

void TfrmIntro::Paint() {
  Panel.PaintControls(Surface);
  // An indicator under the keyboard's highlight gets a frame of the lit
  // buttons' colour just outside it (lighting it would look like choosing).
  const TClickArea* framed = keyFocus_ == kfFullScreen ? pbFullScreen : keyFocus_ == kfWindowed ? pbWindowed : nullptr;
  if (framed) {
    const TRect r = framed->Bounds();
    Surface.FrameRect({r.Left - 3, r.Top - 3, r.Right + 3, r.Bottom + 3}, Panel.FocusColor);
    Surface.FrameRect({r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 2}, Panel.FocusColor);
  }
}

void TfrmIntro::SetKeyFocus(int focus) {
  keyFocus_ = focus >= kfFullScreen && focus < kfCount ? focus : kfNone;
  Panel.PutOutLights();
  if (keyFocus_ == kfPlay) Panel.FocusButton(pbPlay);
  else if (keyFocus_ == kfExit) Panel.FocusButton(pbExit);
  Panel.Invalidate();
}

// Any input over the start screen starts the idle count again.
void TfrmIntro::RestartIdle() {
  if (tmrIdle_.Enabled()) tmrIdle_.Start();
}

void TfrmIntro::MouseDown(const TMouseEvent& e) {
  RestartIdle();
  Panel.ContainerMouseDown(e.X, e.Y);
}

void TfrmIntro::MouseMove(const TMouseEvent& e) {
  RestartIdle();
  const bool hand = Panel.ContainerMouseMove(e.X, e.Y);
  if (hand != Application().HandCursor()) Application().SetHandCursor(hand);
  // The mouse and the keyboard share the lit buttons.
  const TClickArea* lit = Panel.LitButton();
  if (lit == pbPlay) keyFocus_ = kfPlay;
  else if (lit == pbExit) keyFocus_ = kfExit;
  else if (keyFocus_ == kfPlay || keyFocus_ == kfExit) keyFocus_ = kfNone;
}

void TfrmIntro::MouseUp(const TMouseEvent& e) {
  RestartIdle();
  Panel.ContainerMouseUp(e.X, e.Y);
}

void TfrmIntro::KeyDown(const TKeyEvent& e) {
  RestartIdle();
  constexpr std::uint16_t vkTab = 9, vkReturn = 13, vkSpace = 32, vkLeft = 37, vkUp = 38, vkRight = 39, vkDown = 40;
  const bool back = e.Key == vkUp || e.Key == vkLeft || (e.Key == vkTab && (e.Shift & 1) != 0);
  const bool forward = e.Key == vkDown || e.Key == vkRight || (e.Key == vkTab && (e.Shift & 1) == 0);
  if (back || forward) {
    const int from = keyFocus_ == kfNone ? (back ? kfCount : -1) : keyFocus_;
    SetKeyFocus(((from + (back ? -1 : 1)) % kfCount + kfCount) % kfCount);
    return;
  }
  if ((e.Key != vkReturn && e.Key != vkSpace) || e.Repeat) return;
  switch (keyFocus_) {
    case kfFullScreen: pbFullScreenClick(); break;
    case kfWindowed: pbWindowedClick(); break;
    case kfExit: pbExitClick(); break;
    case kfPlay: pbPlayClick(); break;
    default:
      if (e.Key == vkReturn) pbPlayClick();
      break;
  }
}

void TfrmIntro::MouseWheel(int) { RestartIdle(); }

void TfrmIntro::PadButton(const TPadEvent& e) {
  RestartIdle();
  if (e.Down && (e.Button == TPadButton::A || e.Button == TPadButton::Start)) pbPlayClick();
}
