// TfrmMain, the play window: the frame loop that advances and draws the game,
// the playfield and status drawing, the keyboard commands and on-screen
// buttons, sound effects and background music. While it lives it is the
// host the rules call out to (sounds, cell redraws, messages).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Global.h"
#include "engine/TextLevels.h"
#include "engine/Host.h"
#include "engine/Random.h"
#include "platform/Audio.h"
#include "platform/Bitmap.h"
#include "platform/ImageList.h"
#include "platform/Timer.h"
#include "platform/Window.h"

// The on-screen buttons down the left edge, numbered 1..7 from the top.
enum TPlayButton : std::uint8_t {
  btnNone = 0,
  btnPlay = 1,
  btnPause = 2,
  btnEnd = 3,
  btnMusic = 4,
  btnSound = 5,
  btnExtras = 6,
  btnQuit = 7,
};
constexpr int kButtonCount = 7;
constexpr int kButtonLeft = 15;
constexpr int kButtonWidth = 35;  // the lit button picture
constexpr int kButtonHeight = 34;
constexpr int ButtonTop(int k) { return 60 * k; }

// Letters of the hidden Ctrl+Alt+Shift chords.
constexpr std::uint16_t kDiagnosticsKey = 68;  // D: state, frame rate, writability
constexpr std::uint16_t kMaintenanceKey = 87;  // W: protected map sets writable

constexpr int kPlayWidth = 640;
constexpr int kPlayHeight = 480;
constexpr int kIrisWidth = kCols * kCellW;   // 560: the playfield
constexpr int kIrisHeight = kRows * kCellH;  // 352

// Index of the tune that will be opened next in the play window's tune list.
extern std::int32_t MusicIndex;

class TfrmMain : public TWindow, public TGameHost {
 public:
  // Loads every picture and sound from programFolder (with trailing
  // separator): "Assets/", "Sounds/", and lists "Music/" when shown. A missing
  // file throws EInOutError naming it. Resets the game's play-window fields,
  // seeds the random generator from the clock, and becomes the rules' host.
  explicit TfrmMain(const std::string& programFolder);
  ~TfrmMain() override;

  // Shows the window and does the on-show work: the cut-corner outline when
  // windowed, the tune list and music, and the empty frame picture. Call
  // SetFullScreen and set DXTimer's interval before.
  void FormShow();

  // ---- host of the rules ----------------------------------------------------
  void PlaySound(int n) override;
  void DrawCell(int row, int col) override;  // into BackBuffer
  void RebuildBackground() override;
  void ShowMessage(const std::string& text) override;
  // The buzz (sound on) and the reason in a notice; no reason with sound
  // off gives the bare "Illegal action".
  void Refuse(const std::string& reason) override;
  void OfferHighScore() override;
  void StartPlayLevelTimer() override { tmrPlayLevel.Start(); }

  // ---- drawing --------------------------------------------------------------
  // Copies the tile picture of cell (row, col) of CurrentLevel into target.
  void DrawCellInto(int row, int col, TBitmap& target) const;
  void DrawFrameAndTexts(bool request);
  void DrawIris();
  // One tick of the frame timer: advances and draws the game and presents.
  void Frame();
  // Everything of a frame but the present, into Surface. False when the
  // surface cannot be drawn on (the frame is skipped whole).
  bool StepFrame();
  // A tick of the frame timer under a dialog opened inside a frame: the
  // game as it stands, drawn into a picture of its own (Surface is the
  // interrupted frame's) and presented. No game step runs; only the
  // game-over picture moves on.
  void AnimateFrame();
  // The dialog over an interrupted frame repaints: the game as it stands.
  void Paint() override;
  // The game as it stands drawn whole, in a picture of its own, as a frame
  // that put all of BackBuffer back would draw it (tests compare).
  TBitmap DrawWhole();

  // ---- commands and buttons ---------------------------------------------------
  std::uint8_t CommandForKey(std::uint8_t shift, std::uint16_t key);
  void HandleKeyDown(std::uint16_t key, std::uint8_t shift);
  // A game command (0..16 but the window's own: speed, sound, music, high
  // scores) as a key gives it; the keys and the game controllers come here.
  void GameCommand(std::uint8_t command);
  void ChangeSpeed(int delta);
  void TogglePause(bool withSound);
  static std::uint8_t ButtonAt(int x, int y);
  void HandleMouseDown(int x, int y);
  void HandleMouseMove(int x, int y);
  void HandleMouseUp(int x, int y);
  // What a click on button 1..7 does (0: nothing).
  void ButtonClick(std::uint8_t button);
  void DrawButtonOverlays();
  // The dialogs the commands open; they return when the dialog has closed.
  void OpenExtrasMenu();
  void OpenHighScores();
  // F1: the game's help over the paused game.
  void OpenHelp();
  static constexpr std::uint16_t kExtrasKey = 121;  // F10
  static constexpr std::uint16_t kHelpKey = 112;    // F1
  static constexpr std::uint16_t kPlayKey = 113;    // F2: the Play button
  static constexpr std::uint16_t kQuitKey = 81;     // Ctrl+Q: the Quit button
  static constexpr const char* kQuitRefusal = "End the game before you quit";
  static constexpr std::uint16_t kWatchKey = 116;  // F5: watch the level's solution
  // F5 while a level waits for its first move: its solution is played, then
  // the game goes on as it was.
  void WatchLevelSolution();
  // The Extras menu's Practise: a practice game of the current set from
  // `level`, started by tmrPractise once the menu has closed.
  void PractiseLevelLater(int level);
  // What the resume timer does: the game held in ResumeSlot starts.
  void ResumeSavedGame();

  // ---- sound and music --------------------------------------------------------
  void ToggleSound();
  void ToggleMusic();
  void LoadTuneList();
  // Where tunes are found: the player's own "Music" (when the player's
  // files are kept apart), then the program folder's.
  std::vector<std::string> TuneFolders() const;
  void OpenNextTune();
  void StartMusic();
  void StopMusic();
  void DrawMusicCaption();
  // The end-of-tune notice of the MIDI player.
  void MusicFinished();
  const std::vector<std::string>& TuneList() const { return tuneList_; }
  const TMidiPlayer& MidiPlayer() const { return midi_; }
  bool AudioOk() const { return audio_.Ok(); }
  // Effects started on the voice since the window was created, and the last.
  int EffectsPlayed() const { return effectsPlayed_; }
  int LastEffect() const { return lastEffect_; }

  TRandom& Random() { return random_; }
  const std::string& ProgramFolder() const { return programFolder_; }

  // What the Quit button does after its click: by default ends the program;
  // whoever creates the play window may show the start screen instead (and
  // must destroy the play window outside its own handlers).
  std::function<void()> OnQuit;
  // Replaces what the resume timer does (ResumeSavedGame), for tests.
  std::function<void()> OnResumeGame;
  // Called first in every frame that steps the game (not in the ticks that
  // only animate); a recorded game plays its commands here.
  std::function<void()> BeforeFrame;
  // Called with every game command a key gives, just before it acts (a
  // game being recorded writes it down).
  std::function<void(std::uint8_t)> OnGameCommand;
  // While set, keys give no game commands (a recorded game is playing);
  // speed, sound and music keys still work.
  bool GameKeysLocked = false;
  // While set, a key press, a click or a gamepad button calls it and does
  // nothing else, and the pointer lights no button (a demo is playing: any
  // input ends it).
  std::function<void()> OnAnyInput;
  // Draws over the game's picture each time it has been drawn (the demo's
  // mark).
  std::function<void(TBitmap&)> OnDrawOver;

  // Window drag state (windowed mode only).
  bool Dragging = false;
  std::int32_t DragOriginX = 0;
  std::int32_t DragOriginY = 0;

  TBitmap Background;
  TBitmap BackBuffer;
  TBitmap IrisMask;

  TFrameTimer DXTimer;
  TTimer tmrPlayLevel;   // 1000 ms: PlayDesignerLevel
  TTimer tmrPractise;    // 300 ms: PractiseLevel
  TTimer tmrResumeGame;  // 500 ms: OnResumeGame
  TTimer tmrSaveGame;    // 500 ms: FinishGame
  TTimer tmrMidiPause;   // 1500 ms: the next tune
  TTimer tmrSpeedShown;  // 2000 ms: the new speed leaves the status area
  TTimer tmrLevelName;   // 4000 ms: the level's name and hint give way to the cave

  // While the level waits for the first move, its name and hint are shown
  // over the cave for a few seconds, then give way so that the whole level
  // can be surveyed; this key (Tab, never a binding) shows them again.
  static constexpr std::uint16_t kLevelNameKey = 9;
  // Whether the name band is on show now (tests).
  bool LevelNameShown() const { return nameShown_; }
  // The speed being shown in the status area, 0 when none (tests).
  int SpeedShown() const { return speedShown_; }

  // TWindow input.
  void MouseDown(const TMouseEvent& e) override { HandleMouseDown(e.X, e.Y); }
  void MouseMove(const TMouseEvent& e) override { HandleMouseMove(e.X, e.Y); }
  void MouseUp(const TMouseEvent& e) override { HandleMouseUp(e.X, e.Y); }
  void KeyDown(const TKeyEvent& e) override { HandleKeyDown(e.Key, e.Shift); }
  // A game controller (playwindow/PadInput.cpp): the directions move the
  // hero while held, the shoulders and X / B dig, Start pauses (or starts a
  // game when none runs), Back opens the Extras menu.
  void PadButton(const TPadEvent& e) override;
  void CloseRequested() override;

 private:
  void LoadAssets();
  // What a pass of DrawFrame does besides drawing: a whole frame of the
  // game, only the game-over animation, or nothing at all.
  enum class TPass { Step, Animate, Redraw };
  bool DrawFrame(TPass pass);
  void DrawStill(TPass pass);
  // Damage: a frame puts BackBuffer back on Surface only where BackBuffer
  // changed and where the last frame drew over it, then keeps as Surface's
  // damage only what really changed (RestoreSurface before the drawing,
  // SettleDamage after).
  void RestoreSurface();
  void SettleDamage();
  // After a frame that changed nothing: the frame timer sleeps through the
  // frames that would change nothing either (engine/Frame.h StillFrames).
  void SleepIfStill();
  const TBitmap* TilePicture(std::uint8_t tile) const;
  void DrawHoles(bool closing);
  void DrawDigits(int value, int width, int x);
  void DrawOverlays();
  // step: a frame that advances the game (the band's few seconds count from one).
  void DrawLevelName(bool step);
  void LayOutLevelName(int room, TFont nameFont, const TFont& hintFont);
  // "PAUSED" over the playfield while the game is paused.
  void DrawPaused();
  // "Speed N of 5" in the status area for two seconds after a change.
  void DrawSpeed();
  void MidiPauseElapsed();

  std::string programFolder_;
  TRandom random_;
  // The game as it stands, shown while a frame is interrupted by a dialog.
  TBitmap still_;
  bool stillShown_ = false;
  // The name and hint of the level in play, read from its set's names file
  // once per level and shown while the level waits for the first move.
  std::string nameSet_;
  std::int32_t nameLevel_ = 0;
  TLevelText levelText_;
  // The band is shown for the level nameLevel_ of nameSet_ until its timer
  // runs out or the hero moves; Tab brings it back while he waits.
  bool nameShown_ = false;
  bool nameTimed_ = false;
  int speedShown_ = 0;
  // Laid out to fit the band once per level: the name as drawn and its
  // size, the hint's lines.
  std::string bandName_;
  int bandNameSizePt_ = 0;
  std::vector<std::string> bandHint_;
  // The key bindings the hint was laid out with.
  decltype(TOptions::KeyBindings) bandBindings_{};
  // What the last frame drew over BackBuffer on Surface, what this one puts
  // back, and the pixels those had before (small areas only).
  std::vector<TRect> drawn_, restore_;
  std::vector<std::uint32_t> before_;
  bool lastFrameChanged_ = true;

 public:
  // Whether the last frame changed the picture (tests, and the sleep).
  bool LastFrameChanged() const { return lastFrameChanged_; }

 private:
  // Pictures.
  TBitmap imgOriginal_;
  TBitmap imgEmptyTile_, imgDiggableFloor_, imgFloor_, imgLadder_, imgRope_, imgTrapDoor_, imgHiddenLadder_,
      imgTreasure_, imgGuard_, imgCavewright_;
  TImageList DXImgLstDigits;
  TImageList DXImgLstMiscellaneous;
  TImageList DXImgLstCavewright;
  TImageList DXImgLstGuard;
  TImageList DXImgLstHole;
  TImageList DXImgLstGameOver;

  // Sound: the device outlives the voice and the player (declared first).
  TAudioDevice audio_;
  TWaveVoice voice_;
  bool voiceLoaded_ = false;
  int effectsPlayed_ = 0;
  int lastEffect_ = -1;
  TMidiPlayer midi_;
  std::vector<std::string> tuneList_;
  std::string captionBuffer_;
  // The pad directions held, as move commands, the newest last.
  std::vector<std::uint8_t> padMoves_;
};
