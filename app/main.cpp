// Cavewright: sets the program's folders and opens the start screen, from
// which the player starts the play window; the program ends with its Exit.
//
//   cavewright [--demo | --replay SCRIPT | --record SCRIPT] [--level N] [--set NAME] [--seed S] [--scale N]
//
// With --demo the play window opens at once on the demo, the recordings the
// start screen shows when left alone, until a key or a click.
// With --replay the play window opens at once and plays the recording (a
// cavewright-sim script, such as a level's recorded solution) on level N
// (default 1) of the map set (default "Cavewright") with the random seed S
// (default 1), frame for frame; then the player plays on. With --record the
// level opens the same way and the player's game commands are written to
// SCRIPT until the level ends. --scale N draws the windows N times their size
// ("auto": as large as suits the desktop), over the settings file's choice.
// --help and --version answer on the terminal and end the program without
// opening a window.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/CommandLine.h"
#include "engine/Global.h"
#include "engine/Levels.h"
#include "engine/Options.h"
#include "engine/Settings.h"
#include "engine/UserData.h"
#include "app/Intro.h"
#include "platform/App.h"
#include "platform/Audio.h"
#include "platform/Present.h"
#include "platform/Bitmap.h"
#include "platform/Form.h"
#include "playwindow/Main.h"
#include "playwindow/Playback.h"

namespace {

constexpr const char* kUsage =
    "usage: cavewright [--demo | --replay SCRIPT | --record SCRIPT] [--level N] [--set NAME] [--seed S] [--scale N]\n";

// What the command line asks for.
struct TArgs {
  bool Demo = false;
  bool Replay = false;
  std::string Record;  // the recording to write; empty when none
  TPlaybackRequest Request;
  int Scale = -1;  // not given
};

// The options, each value checked; TUsageError when they cannot be used.
TArgs ParseArgs(int argc, char** argv) {
  TArgs a;
  bool level = false, set = false, seed = false;
  TCommandLine line(argc, argv);
  while (line.Next()) {
    if (line.Is("--demo")) {
      a.Demo = true;
    } else if (line.Is("--scale")) {
      const std::string value = line.Value();
      if (!ParseScale(value, a.Scale))
        throw TUsageError("--scale needs auto or a whole number from 1 to " + std::to_string(kMaxScaleSetting) +
                          ", not " + value);
    } else if (line.Is("--replay")) {
      a.Replay = true;
      a.Request.ScriptFile = line.Value();
    } else if (line.Is("--record")) {
      a.Record = line.Value();
    } else if (line.Is("--set")) {
      set = true;
      a.Request.MapSet = line.Value();
    } else if (line.Is("--level")) {
      level = true;
      a.Request.Level = line.Number<std::int32_t>(1, INT32_MAX);
    } else if (line.Is("--seed")) {
      seed = true;
      a.Request.Seed = line.Number<std::uint64_t>(0, UINT64_MAX);
    } else {
      line.Unknown();
    }
  }
  if (a.Replay && !a.Record.empty()) throw TUsageError("--replay and --record cannot go together");
  if (a.Demo && (a.Replay || !a.Record.empty())) throw TUsageError("--demo cannot go with --replay or --record");
  if (!a.Replay && a.Record.empty() && (level || set || seed))
    throw TUsageError("--level, --set and --seed go with --replay or --record");
  return a;
}

#ifndef CW_VERSION
#define CW_VERSION "0.0.0"
#endif

constexpr const char* kHelp =
    "       cavewright --help | --version\n"
    "\n"
    "Cavewright, an arcade puzzle game: take every treasure chest and climb out.\n"
    "Without options the start screen opens.\n"
    "\n"
    "  --demo           show the demo: the shipped recorded solutions, until a key\n"
    "                   or a click\n"
    "  --replay SCRIPT  play a recorded solution (a cavewright-sim script) on a level\n"
    "  --record SCRIPT  write the game commands of a level you play to SCRIPT\n"
    "  --level N        the level to replay or record (default 1)\n"
    "  --set NAME       its map set (default Cavewright)\n"
    "  --seed S         the seed of the guards' random choices (default 1)\n"
    "  --scale N        draw the windows N times their size (auto: as suits the desktop)\n"
    "  --help           show this text\n"
    "  --version        show the version\n";

// Answers --help or --version (the first given) on stdout: the exit status,
// or -1 when neither is on the command line.
int AnswerInfoOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string opt = argv[i];
    if (opt == "--version") {
      std::printf(
          "Cavewright %s\n"
          "Copyright (C) 2026 The Cavewright developers\n"
          "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
          "This is free software: you are free to change and redistribute it.\n"
          "There is NO WARRANTY, to the extent permitted by law.\n",
          CW_VERSION);
      return 0;
    }
    if (opt == "--help" || opt == "-h") {
      std::printf("%s%s", kUsage, kHelp);
      return 0;
    }
  }
  return -1;
}

}  // namespace

// What a failure at start says: the exception's own text, or in words when
// memory ran out.
static std::string FailureText(const std::exception& e, const char* doing) {
  return dynamic_cast<const std::bad_alloc*>(&e) ? OutOfMemoryText(doing) : std::string(e.what());
}

int main(int argc, char** argv) {
  if (const int status = AnswerInfoOption(argc, argv); status >= 0) return status;
  TArgs args;
  try {
    args = ParseArgs(argc, argv);
  } catch (const TUsageError& e) {
    return ReportUsageError("cavewright", e, kUsage);
  }
  std::unique_ptr<TApplication> app;
  try {
    app = std::make_unique<TApplication>();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Cavewright cannot start: %s\n", FailureText(e, "starting").c_str());
    return 1;
  }
  const std::string folder = TApplication::ProgramFolder();
  const bool installed = TApplication::IsInstalled();

  // A recording or level that cannot be used is refused before anything is
  // written: the sets are looked for where they will be, but no folder is
  // made and no settings file written yet.
  PointAtDataFolders(folder, installed);
  std::vector<TScriptLine> recording;
  std::string why;
  if (args.Replay && !PreparePlayback(args.Request, recording, why)) {
    std::fprintf(stderr, "cavewright: %s\n", why.c_str());
    return 2;
  }
  std::shared_ptr<TRecording> recorder;
  if (!args.Record.empty()) {
    // The level is checked as for a playback (with no recording), then the file opened.
    TPlaybackRequest check = args.Request;
    check.ScriptFile.clear();
    if (!PreparePlayback(check, recording, why) || !(recorder = OpenRecording(args.Record, args.Request, why))) {
      std::fprintf(stderr, "cavewright: %s\n", why.c_str());
      return 2;
    }
  }

  // The options, records and the player's sets: the program folder, or the
  // player's own folder when the program folder cannot be written.
  const std::string dataMessage = SetUpDataFolders(folder, installed);
  if (!dataMessage.empty()) std::fprintf(stderr, "Cavewright: %s\n", dataMessage.c_str());
  SetFontFolder(folder + "Fonts/");
  SetFormsFolder(folder);
  // The windows' scale: the command line's, else the settings file's (which
  // is made with its defaults when missing, for the player to find).
  CreateDefaultSettings(SettingsFilePath());
  // A scale whose windows do not fit this desktop falls back, for this run,
  // to the largest that does; the setting stays as written.
  const TSettings settings = ReadSettings(SettingsFilePath());
  // The loudness of the music and the effects holds from the first sound on.
  TAudioDevice::SetVolumes(settings.MusicVolume, settings.SoundVolume);
  int asked = args.Scale >= 0 ? args.Scale : settings.Scale;
  if (asked >= 1) {
    SDL_Rect desktop{};
    if (SDL_GetDisplayBounds(0, &desktop) == 0) {
      const int fits = FittingScale(asked, desktop.w, desktop.h);
      if (fits != asked)
        std::fprintf(stderr, "Cavewright: scale %d does not fit the desktop of %d x %d; using scale %d for this run\n",
                     asked, desktop.w, desktop.h, fits);
      asked = fits;
    }
  }
  app->SetScale(asked);
  // Failures no handler caught are shown in the window and the game goes on.
  InstallMessageBox();

  std::unique_ptr<TfrmIntro> intro;
  try {
    intro = std::make_unique<TfrmIntro>();  // reads the options file
  } catch (const std::exception& e) {
    // The start screen's own pictures are missing: nothing to show.
    std::fprintf(stderr, "Cavewright cannot start: %s\n", FailureText(e, "opening the start screen").c_str());
    return 1;
  }
  // Why nothing can be kept is told before the first failed write says so.
  intro->Start(dataMessage);
  // Without Liberation Sans the texts are drawn in another face, or, with no
  // face at all, not drawn: the player is told, and the game goes on. With no
  // face our own message box could not show its text: the system's shows it.
  if (const TFontCheck fonts = CheckFonts(); !fonts.Message.empty()) {
    std::fprintf(stderr, "Cavewright: %s\n", fonts.Message.c_str());
    if (fonts.CanDraw) Application().ShowMessage(fonts.Message);
    else SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Cavewright", fonts.Message.c_str(), nullptr);
  }
  if (args.Demo) {
    // With no recording to show the start screen simply stays, and so it
    // does (after saying why) when the play window cannot open.
    try {
      intro->StartDemo();
    } catch (const std::exception& e) {
      Application().ShowMessage(FailureText(e, "starting the demo"));
    }
  }
  if (args.Replay || recorder) {
    // As if the start screen's Play had been clicked, then the recording.
    try {
      intro->pbPlayClick();
      TfrmMain* play = intro->PlayWindowOpen();
      if (play && args.Replay) StartPlayback(*play, args.Request, std::move(recording));
      if (play && recorder) StartRecording(*play, args.Request, recorder);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "cavewright: cannot play the recording: %s\n",
                   FailureText(e, "opening the play window").c_str());
      return 1;
    }
  }
  app->Run();
  intro.reset();
  return 0;
}
