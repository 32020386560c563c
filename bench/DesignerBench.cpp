// The level designer under the pointer: one move of a drag across a full
// grid (the cells along the way painted) and the window's picture painted
// again, which is what every mouse move while painting costs.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "design/Designer.h"
#include "engine/Global.h"
#include "engine/Levels.h"
#include "platform/App.h"
#include "platform/Form.h"

namespace fs = std::filesystem;

namespace {

struct TDesignerWorld {
  fs::path folder;
  std::unique_ptr<TApplication> app;
  std::unique_ptr<TWindow> host;
  std::unique_ptr<TfrmDesigner> designer;

  TDesignerWorld() {
    const std::string program = std::string(CW_PROGRAM_DIR) + "/";
    folder = fs::temp_directory_path() / ("cw-designerbench-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "Level Maps");
    DataFolders.LevelMaps = folder.string() + "/Level Maps/";
    SetFontFolder(program + "Fonts/");
    SetFormsFolder(program);
    TLevelMap busy;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) busy.Tiles[r][c] = static_cast<std::uint8_t>(1 + (r + c) % 9);
    RewriteSet("Bench", {busy});
    app = std::make_unique<TApplication>();
    host = std::make_unique<TWindow>("Cavewright", 640, 480);
    Game.MapSetName = "Bench";
    DesignerLevel = 1;
    designer = std::make_unique<TfrmDesigner>(*host);
    designer->ChooseTool(tlLadder);
  }
  ~TDesignerWorld() {
    designer.reset();
    host.reset();
    app.reset();
    fs::remove_all(folder);
  }
};

void BM_DesignerDragMove(benchmark::State& state) {
  TDesignerWorld world;
  TfrmDesigner& d = *world.designer;
  const int y = TfrmDesigner::kGridTop + 100;
  d.imgCursorMouseDown(1, TfrmDesigner::kGridLeft + 5, y);
  int x = TfrmDesigner::kGridLeft + 5;
  for (auto _ : state) {
    // A quick stroke: 60 px a move, three cells crossed.
    x = x + 60 > TfrmDesigner::kGridLeft + 550 ? TfrmDesigner::kGridLeft + 5 : x + 60;
    d.imgCursorMouseMove(x, y);
    benchmark::DoNotOptimize(d.Picture().Pixels());
  }
  d.imgCursorMouseUp(x, y);
}
BENCHMARK(BM_DesignerDragMove)->Unit(benchmark::kMicrosecond);

}  // namespace
