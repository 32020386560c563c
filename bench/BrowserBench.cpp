// The level browser of the picker and the organizer: opening it on a set of
// 240 levels (reading every level, drawing the twenty page pictures and the
// first page of thumbnails), and turning to another page.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "design/SelectLevel.h"
#include "engine/Global.h"
#include "engine/Levels.h"
#include "platform/App.h"
#include "platform/Form.h"

namespace fs = std::filesystem;

namespace {

struct TBrowserWorld {
  fs::path folder;
  std::unique_ptr<TApplication> app;
  std::unique_ptr<TWindow> host;
  std::unique_ptr<TfrmSelectLevel> picker;

  TBrowserWorld() {
    const std::string program = std::string(CW_PROGRAM_DIR) + "/";
    folder = fs::temp_directory_path() / ("cw-browserbench-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "Level Maps");
    DataFolders.LevelMaps = folder.string() + "/Level Maps/";
    SetFontFolder(program + "Fonts/");
    SetFormsFolder(program);
    // Busy levels: every cell something, so no pixel is skipped.
    std::vector<TLevelMap> levels(240);
    for (size_t i = 0; i < levels.size(); ++i)
      for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) levels[i].Tiles[r][c] = static_cast<std::uint8_t>(1 + (r + c + i) % 9);
    RewriteSet("Bench", levels);
    app = std::make_unique<TApplication>();
    host = std::make_unique<TWindow>("Cavewright", 640, 480);
    picker = std::make_unique<TfrmSelectLevel>(*host);
  }
  ~TBrowserWorld() {
    picker.reset();
    host.reset();
    app.reset();
    fs::remove_all(folder);
  }
};

void BM_BrowserOpen(benchmark::State& state) {
  TBrowserWorld world;
  for (auto _ : state) {
    world.picker->Browser.Open("Bench");
    benchmark::DoNotOptimize(world.picker->Browser.PagePictureCount());
  }
}
BENCHMARK(BM_BrowserOpen)->Unit(benchmark::kMillisecond);

void BM_BrowserPageTurn(benchmark::State& state) {
  TBrowserWorld world;
  world.picker->Browser.Open("Bench");
  int page = 0;
  for (auto _ : state) {
    page = (page + 7) % 20;
    world.picker->Browser.SelectPage(page);
  }
}
BENCHMARK(BM_BrowserPageTurn)->Unit(benchmark::kMicrosecond);

}  // namespace
