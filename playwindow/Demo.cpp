#include "playwindow/Demo.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <system_error>

#include "engine/CommandLine.h"
#include "engine/FileRead.h"
#include "engine/Global.h"
#include "engine/Levels.h"
#include "platform/Bitmap.h"
#include "playwindow/Main.h"

namespace fs = std::filesystem;

namespace {

constexpr int kIrisStep = 10;
constexpr int kIrisClosed = 10;
constexpr int kIrisOpen = 640;

// "NNN.txt" with NNN from 001 to 999: the level number, else 0.
int DemoFileLevel(const std::string& name) {
  if (name.size() != 7 || name.compare(3, 4, ".txt") != 0) return 0;
  return static_cast<int>(ParseWholeNumber(std::string_view(name).substr(0, 3), 0, 999).value_or(0));
}

bool NameBefore(const std::string& a, const std::string& b) {
  const auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
  };
  const std::string la = lower(a), lb = lower(b);
  return la != lb ? la < lb : a < b;
}

// The first line of a file (at most a few hundred bytes are looked at).
std::string FirstLine(const std::string& path) {
  std::string start;
  ReadFileBytes(path, start, 512, "recording", TLongFile::ReadStart);
  return start.substr(0, start.find('\n'));
}

// The demo as it plays: the recording under way, and what comes next.
class TDemoRun {
 public:
  TDemoRun(TfrmMain& window, TDemoReel reel, std::function<void()> onEnd)
      : window_(window),
        reel_(std::move(reel)),
        onEnd_(std::move(onEnd)),
        progress_(std::make_shared<TDemoProgress>()) {}

  std::shared_ptr<const TDemoProgress> Progress() const { return progress_; }

  void Begin(const TPlaybackRequest& request, std::vector<TScriptLine> lines) {
    // A fresh game, as the simulator that made the recording starts from, so
    // that it plays out exactly: only the player's options carry over.
    const TOptions options = Game.Options;
    Game = TGameRecord{};
    Game.Options = options;
    ResetGameForPlayWindow();
    Game.Demo = true;
    StartRecordedLevel(window_, request);
    player_ = std::make_unique<TScriptPlayer>(std::move(lines));
    overtime_ = 0;
    levelEnded_ = false;
    ++progress_->Started;
  }

  // First in every frame of the play window.
  void BeforeFrame() {
    if (ended_ || !player_) return;
    if (Game.State == gsEnding || Game.State == gsGameOver) {
      if (!levelEnded_) {
        levelEnded_ = true;
        // A life lost ends the level too, to be played again: that is a
        // failed recording.
        if (Game.State == gsEnding && !Game.ReplayLevel) ++progress_->Completed;
        else ++progress_->Failed;
      }
      // The iris closes over the level; where the game would read the next
      // one, the next recording starts instead.
      if (Game.State == gsEnding && Game.IrisSize - kIrisStep >= kIrisClosed) return;
      Next();
      return;
    }
    player_->BeforeFrame();
    if (player_->Done() && ++overtime_ > kDemoGraceFrames) {
      // The recording is over and the level still goes on: close it.
      levelEnded_ = true;
      ++progress_->Failed;
      Game.State = gsEnding;
      Game.IrisSize = kIrisOpen;
    }
  }

  // A key or a click, or nothing left to play.
  void End() {
    if (ended_) return;
    ended_ = true;
    if (onEnd_) onEnd_();
  }

 private:
  void Next() {
    TPlaybackRequest request;
    std::vector<TScriptLine> lines;
    if (!reel_.Next(request, lines)) {
      End();
      return;
    }
    Begin(request, std::move(lines));
    // This frame is the new recording's first.
    player_->BeforeFrame();
  }

  TfrmMain& window_;
  TDemoReel reel_;
  std::function<void()> onEnd_;
  std::shared_ptr<TDemoProgress> progress_;
  std::unique_ptr<TScriptPlayer> player_;
  int overtime_ = 0;
  bool levelEnded_ = false;
  bool ended_ = false;
};

}  // namespace

std::vector<TDemoEntry> ListDemos(const std::string& folder) {
  std::map<std::string, std::vector<TDemoEntry>, decltype(&NameBefore)> sets(&NameBefore);
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code de;
    const std::string set = it->path().filename().string();
    if (!it->is_directory(de) || !IsSafeMapSetName(set)) continue;
    std::vector<TDemoEntry> levels;
    std::error_code le;
    for (fs::directory_iterator f(it->path(), le), fend; !le && f != fend; f.increment(le)) {
      std::error_code fe;
      const int level = DemoFileLevel(f->path().filename().string());
      if (level > 0 && f->is_regular_file(fe)) levels.push_back({set, level, f->path().string()});
    }
    std::sort(levels.begin(), levels.end(), [](const TDemoEntry& a, const TDemoEntry& b) { return a.Level < b.Level; });
    if (levels.size() > static_cast<size_t>(kDemoLevelsPerSet)) levels.resize(kDemoLevelsPerSet);
    if (!levels.empty()) sets.emplace(set, std::move(levels));
  }
  std::vector<TDemoEntry> reel;
  for (size_t round = 0; round < static_cast<size_t>(kDemoLevelsPerSet); ++round)
    for (const auto& [set, levels] : sets)
      if (round < levels.size()) reel.push_back(levels[round]);
  return reel;
}

std::uint64_t RecordingSeed(const std::string& text) {
  const std::string line = text.substr(0, text.find('\n'));
  const std::string key = "with seeds ";
  const size_t at = line.find(key);
  if (at == std::string::npos) return 1;
  const size_t from = at + key.size();
  size_t to = from;
  while (to < line.size() && to - from < 20 && std::isdigit(static_cast<unsigned char>(line[to]))) ++to;
  return ParseWholeNumber(std::string_view(line).substr(from, to - from), 0, UINT64_MAX).value_or(1);
}

bool TDemoReel::Next(TPlaybackRequest& request, std::vector<TScriptLine>& lines) {
  for (size_t tried = 0; tried < entries_.size(); ++tried) {
    const TDemoEntry& entry = entries_[next_];
    next_ = (next_ + 1) % entries_.size();
    TPlaybackRequest r;
    r.ScriptFile = entry.ScriptFile;
    r.MapSet = entry.MapSet;
    r.Level = entry.Level;
    r.Seed = RecordingSeed(FirstLine(entry.ScriptFile));
    std::string why;
    std::vector<TScriptLine> read;
    if (!PreparePlayback(r, read, why)) continue;
    request = r;
    lines = std::move(read);
    return true;
  }
  return false;
}

std::shared_ptr<const TDemoProgress> RunDemo(TfrmMain& window, TDemoReel reel, const TPlaybackRequest& first,
                                             std::vector<TScriptLine> lines, std::function<void()> onEnd) {
  auto run = std::make_shared<TDemoRun>(window, std::move(reel), std::move(onEnd));
  run->Begin(first, std::move(lines));
  window.GameKeysLocked = true;
  window.BeforeFrame = [run] { run->BeforeFrame(); };
  window.OnAnyInput = [run] { run->End(); };
  window.OnDrawOver = [](TBitmap& target) { DrawDemoMark(target); };
  return run->Progress();
}

void DrawDemoMark(TBitmap& target) {
  // In the lettering of the title: amber, bold and slanted, with a dark
  // shadow, centred in the gap of the status bar.
  const TFont font{"Arial", 16, 0, fsBold | fsItalic, clr::PanelAmber};
  TFont shadow = font;
  shadow.Color = TColor{96, 38, 4};
  const auto [w, h] = TBitmap::TextExtent("DEMO", font);
  const int x = 477 - w / 2, y = 452 - h / 2;
  target.TextOut(x + 2, y + 2, "DEMO", shadow);
  target.TextOut(x, y, "DEMO", font);
}
