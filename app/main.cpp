// Cavewright: sets the program's folders and opens the start screen, from
// which the player starts the play window; the program ends with its Exit.
#include <cstdio>
#include <exception>
#include <memory>

#include "engine/Global.h"
#include "engine/Levels.h"
#include "engine/Options.h"
#include "menus/Intro.h"
#include "platform/App.h"
#include "platform/Bitmap.h"
#include "platform/Form.h"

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
  SetFormsFolder(folder);
  // Failures no handler caught are shown in the window and the game goes on.
  InstallMessageBox();

  std::unique_ptr<TfrmIntro> intro;
  try {
    intro = std::make_unique<TfrmIntro>();  // reads the options file
  } catch (const std::exception& e) {
    // The start screen's own pictures are missing: nothing to show.
    std::fprintf(stderr, "Cavewright cannot start: %s\n", e.what());
    return 1;
  }
  intro->Start();
  app->Run();
  intro.reset();
  return 0;
}
