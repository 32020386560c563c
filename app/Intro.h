// The start screen: the program's first window. The player picks full
// screen or windowed (written through to the options file) and starts the
// play window; Exit ends the program. The play window's Quit comes back here.
// By keyboard: Tab, Shift+Tab and the arrows move a highlight over Full
// Screen, Windowed, Play and Exit (a frame round an indicator, the lit
// picture of a button); Enter or Space acts on it, Enter with nothing
// highlighted plays. The screen shows with Play highlighted. Esc does nothing here: only Exit ends the program.
// Left alone for 30 s it shows the demo in the play window until a key, a
// click or a gamepad button brings it back.
#pragma once

#include <memory>
#include <string>

#include "platform/Controls.h"
#include "platform/Timer.h"
#include "platform/Window.h"

class TfrmMain;
struct TDemoProgress;

// Time without input over the start screen after which the demo starts.
constexpr int kIntroIdleDemoMs = 30000;

class TfrmIntro : public TWindow {
 public:
  // Reads the options file; when that fails the error is kept to be shown
  // by Start and neither indicator is lit.
  TfrmIntro();
  ~TfrmIntro() override;

  // Shapes and shows the window; shows firstMessage (when given), then a
  // failure of reading the options.
  void Start(const std::string& firstMessage = {});

  void pbFullScreenClick();
  void pbWindowedClick();
  void pbPlayClick();
  void pbExitClick();
  // The play window's Quit: back to the start screen; the play window is
  // destroyed from the event loop, outside its own handler.
  void PlayWindowQuit();
  // Opens the play window on the demo (the recordings in the program
  // folder's "Demos"); false, and the start screen stays, when there is
  // none that can be played or a play window is open already.
  bool StartDemo();
  // The demo under way or last shown, else nullptr.
  const TDemoProgress* Demo() const { return demo_.get(); }
  // Counting the time to the demo (while the start screen shows).
  bool IdleCounting() const { return tmrIdle_.Enabled(); }

  bool FullScreenLit() const { return imgFullScreen->Visible(); }
  bool WindowedLit() const { return imgWindowed->Visible(); }
  TfrmMain* PlayWindowOpen() const { return play_.get(); }
  const std::string& OptionsError() const { return optionsError_; }
  // What the keyboard highlights: kfFullScreen .. kfExit, or kfNone.
  enum TKeyFocus : int { kfNone = -1, kfFullScreen = 0, kfWindowed, kfPlay, kfExit, kfCount };
  int KeyFocus() const { return keyFocus_; }
  void SetKeyFocus(int focus);

  // The controls, in client coordinates.
  class TPanel : public TControlContainer {
   public:
    explicit TPanel(TWindow& window) : TControlContainer(350, 300), window_(window) {}
    void Invalidate() override {
      TControlContainer::Invalidate();
      window_.Invalidate();
    }

   private:
    TWindow& window_;
  };
  TPanel Panel;
  TImage* imgFullScreen = nullptr;
  TImage* imgWindowed = nullptr;
  TClickArea* pbFullScreen = nullptr;
  TClickArea* pbWindowed = nullptr;
  TClickArea* pbPlay = nullptr;
  TClickArea* pbExit = nullptr;

  void Paint() override;
  void MouseDown(const TMouseEvent& e) override;
  void MouseMove(const TMouseEvent& e) override;
  void MouseUp(const TMouseEvent& e) override;
  void KeyDown(const TKeyEvent& e) override;
  void MouseWheel(int dy) override;
  // A game controller's A or Start: Play.
  void PadButton(const TPadEvent& e) override;
  void CloseRequested() override { pbExitClick(); }

 private:
  void IdleElapsed();
  void RestartIdle();
  std::unique_ptr<TfrmMain> play_;
  TTimer tmrDestroyPlay_;
  TTimer tmrIdle_;
  std::shared_ptr<const TDemoProgress> demo_;
  std::string optionsError_;
  int keyFocus_ = kfNone;
};
