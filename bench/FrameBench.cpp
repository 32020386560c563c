// One whole frame of the play window: the rules of a busy level and all its
// drawing into the surface, without presenting it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Global.h"
#include "engine/Levels.h"
#include "engine/Options.h"
#include "engine/TextLevels.h"
#include "platform/App.h"
#include "platform/Bitmap.h"
#include "playwindow/Main.h"

namespace fs = std::filesystem;

#include "BusyLevel.h"

namespace {

struct TBenchWorld {
  fs::path folder;
  std::unique_ptr<TApplication> app;
  std::unique_ptr<TfrmMain> window;
  TGameRecord startGame;
  TLevelMap startLevel;
  decltype(CellFlags) startFlags{};

  TBenchWorld() {
    const std::string program = std::string(CW_PROGRAM_DIR) + "/";
    folder = fs::temp_directory_path() / ("cw-framebench-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "Level Maps");
    fs::create_directories(folder / "Music");
    for (const char* sub : {"Assets", "Sounds", "Fonts"}) fs::create_directory_symlink(program + sub, folder / sub);
    const std::string dir = folder.string() + "/";
    DataFolders.Options = dir;
    DataFolders.LevelMaps = dir + "Level Maps/";
    SetFontFolder(program + "Fonts/");
    RewriteSet("Bench", ParseTextLevels(kBusyLevel).Levels);

    app = std::make_unique<TApplication>();
    Game = TGameRecord{};
    DefaultKeyBindings(Game.Options);
    Game.Options.SoundOn = 0;
    window = std::make_unique<TfrmMain>(dir);
    window->Random().Seed(7);
    Game.MapSetName = "Bench";
    Game.ShowDebug = true;          // the text overlays are part of the cost
    window->HandleMouseUp(30, 70);  // Play
    for (int i = 0; i < 100 && Game.State != gsReady; ++i) window->StepFrame();
    window->HandleKeyDown(39, 0);  // the hero runs right: guards start chasing
    for (int i = 0; i < 30; ++i) window->StepFrame();
    startGame = Game;
    startLevel = CurrentLevel;
    startFlags = CellFlags;
  }
  ~TBenchWorld() {
    window.reset();
    app.reset();
    fs::remove_all(folder);
  }
  // Back to the busy moment, so every timed frame is one of play.
  void Restore() {
    Game = startGame;
    CurrentLevel = startLevel;
    CellFlags = startFlags;
    window->BackBuffer.Draw(0, 0, window->Background);
  }
};

void BM_PlayFrame(benchmark::State& state) {
  TBenchWorld world;
  int frames = 0;
  std::int64_t restores = 0;
  for (auto _ : state) {
    if (++frames == 200 || Game.State != gsPlaying) {
      state.PauseTiming();
      world.Restore();
      frames = 0;
      ++restores;
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(world.window->StepFrame());
  }
  state.counters["restores"] = static_cast<double>(restores);
}
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMicrosecond);

// The frame of a level transition: the iris over the whole playfield.
void BM_IrisFrame(benchmark::State& state) {
  TBenchWorld world;
  for (auto _ : state) {
    Game.State = gsEnding;
    Game.IrisSize = 320;
    benchmark::DoNotOptimize(world.window->StepFrame());
  }
}
BENCHMARK(BM_IrisFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
