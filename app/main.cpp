// Cavewright: sets the program's folders, reads the options and opens the
// play window, windowed or full screen as the options say.
#include <cstdio>
#include <exception>
#include <memory>

#include "engine/Global.h"
#include "engine/Levels.h"
#include "engine/Options.h"
#include "platform/App.h"
#include "platform/Bitmap.h"
#include "playwindow/Main.h"

int main(int /*argc*/, char** /*argv*/) {
  std::unique_ptr<TApplication> app;
  try {
    app = std::make_unique<TApplication>();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Cavewright cannot start: %s\n", e.what());
    return 1;
  }
  const std::string folder = TApplication::ProgramFolder();
  OptionsFolder = folder;
  LevelMapsFolder = folder + "Level Maps/";
  SetFontFolder(folder + "Fonts/");

  // A failure to write the default options file is reported; the defaults
  // stay in memory and the game goes on.
  app->Guard([] { ReadOptions(); });

  std::unique_ptr<TfrmMain> play;
  try {
    play = std::make_unique<TfrmMain>(folder);
  } catch (const std::exception& e) {
    app->ShowMessage(e.what());
    return 1;
  }
  play->SetFullScreen(Game.Options.FullScreen != 0);
  play->DXTimer.SetInterval(SpeedIntervalMs(Game.Options.Speed));
  app->Guard([&] { play->FormShow(); });
  app->Run();
  play.reset();
  return 0;
}
