#include "engine/Global.h"
#include "engine/Solver.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "engine/Commands.h"
#include "engine/Errors.h"
#include "engine/Frame.h"
#include "engine/Host.h"
#include "engine/LevelCheck.h"
#include "engine/Levels.h"
#include "engine/Progress.h"
#include "engine/Random.h"

namespace fs = std::filesystem;

namespace {

// The whole game as the rules see it, for one seed.
struct TSnap {
  TGameRecord Game;
  TLevelMap Level;
  TTileGrid Flags;
  TRandom Rng;
};

void Save(TSnap& s, const TRandom& rng) {
  s.Game = Game;
  s.Level = CurrentLevel;
  s.Flags = CellFlags;
  s.Rng = rng;
}
void Load(const TSnap& s, TRandom& rng) {
  Game = s.Game;
  CurrentLevel = s.Level;
  CellFlags = s.Flags;
  rng = s.Rng;
}

struct TNode {
  std::vector<TSnap> Games;  // one per seed
  int Frame = 0;             // the next frame to run
  int Parent = -1;
  std::uint8_t Command = cmdNone;
  bool Emit = false;  // the command is written (it changes the request)
  std::int64_t Score = 0;
};

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

// A grid's bytes, eight at a time.
std::uint64_t HashTiles(const TTileGrid& tiles, std::uint64_t h) {
  static_assert(sizeof(TTileGrid) == kRows * kCols, "a grid is its bytes");
  const auto* bytes = reinterpret_cast<const unsigned char*>(tiles.data());
  constexpr size_t size = sizeof(TTileGrid);
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t v;
    std::memcpy(&v, bytes + i, 8);
    h = Mix(h, v);
  }
  for (; i < size; ++i) h = Mix(h, bytes[i]);
  return h;
}

std::uint64_t HashGame() {
  std::uint64_t h = 1469598103934665603ull;
  const auto actor = [&](const TActor& a) {
    h = Mix(h, static_cast<std::uint64_t>(a.X) << 32 | static_cast<std::uint32_t>(a.Y));
    h = Mix(h, static_cast<std::uint64_t>(a.State) | static_cast<std::uint64_t>(a.Dir) << 8 |
                   static_cast<std::uint64_t>(a.Step) << 16 | static_cast<std::uint64_t>(a.Divider) << 24 |
                   static_cast<std::uint64_t>(a.HasTreasure) << 32 | static_cast<std::uint64_t>(a.ExitHole) << 33);
    h = Mix(h, static_cast<std::uint64_t>(a.HoleTime) << 32 | static_cast<std::uint32_t>(a.RebirthTime));
  };
  actor(Game.Hero);
  for (int i = 1; i <= Game.GuardCount; ++i) actor(Game.Guards[i]);
  for (const THole& o : Game.Holes)
    h = Mix(h, static_cast<std::uint64_t>(o.Row * 32 + o.Col) << 40 | static_cast<std::uint64_t>(o.OpenTime) << 16 |
                   static_cast<std::uint64_t>(o.Phase) << 8 | static_cast<std::uint64_t>(o.Tick) << 2 |
                   (o.Digging ? 1u : 0u) | (o.Closing ? 2u : 0u));
  h = HashTiles(CurrentLevel.Tiles, h);
  h = Mix(h, static_cast<std::uint64_t>(Game.TreasureLeft) << 8 | Game.State);
  return h;
}

// Before this frame the hero decides: standing on a cell on the frame his divider lets him act.
bool AtDecision() {
  if (Game.State != gsPlaying) return false;
  const TActor& h = Game.Hero;
  if (h.Step != 0 || h.Divider != 1) return false;
  return h.State >= asStandLeft && h.State <= asFalling && h.State != asTrapped && h.State != asClimbOut;
}

enum TOutcome { oRunning, oDone, oDead };
TOutcome Outcome() {
  if (Game.State == gsEnding) return Game.ReplayLevel ? oDead : oDone;
  if (Game.State == gsGameOver) return oDead;
  return oRunning;
}

// The level as it stands with its holes filled in again: holes come and go,
// and a sense of distance need not follow each one (it is cached by this).
TTileGrid WithoutHoles() {
  TTileGrid t = CurrentLevel.Tiles;
  for (auto& row : t)
    for (auto& cell : row)
      if (cell == tlHole || cell == tlGuardInHole) cell = tlDiggableFloor;
  return t;
}

// Distances to the goal, cached by the tiles and who carries a chest, and
// whether a chest is left behind, cached by the tiles and the hero's cell.
class TDistances {
 public:
  // The frames from (row, col) to the goal; *lost when some chest on the
  // field can no longer be taken from there (he has dropped past it): such
  // a game is all but lost.
  int At(int row, int col, bool* lost) {
    const TTileGrid tiles = WithoutHoles();
    const std::uint64_t tilesKey = HashTiles(tiles, 7);
    std::uint64_t key = tilesKey;
    for (int i = 1; i <= Game.GuardCount; ++i)
      if (Game.Guards[i].HasTreasure) {
        const TCell g = PixelToCell(Game.Guards[i].X, Game.Guards[i].Y);
        if (g.Row >= 0 && g.Row < kRows && g.Col >= 0 && g.Col < kCols)
          key = Mix(key, static_cast<std::uint64_t>(g.Row * 32 + g.Col + 1));
      }
    auto it = cache_.find(key);
    if (it == cache_.end()) {
      TTileGrid targets{};
      bool any = false;
      for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
          if (tiles[r][c] == tlTreasure) targets[r][c] = 1, any = true;
      for (int i = 1; i <= Game.GuardCount; ++i)
        if (Game.Guards[i].HasTreasure) {
          const TCell g = PixelToCell(Game.Guards[i].X, Game.Guards[i].Y);
          if (g.Row >= 0 && g.Row < kRows && g.Col >= 0 && g.Col < kCols) {
            targets[g.Row][g.Col] = 1;
            any = true;
          }
        }
      TDistanceGrid d;
      if (any && Game.TreasureLeft > 0) {
        d = HeroDistances(tiles, targets);
      } else {
        TTileGrid top{};
        for (int c = 0; c < kCols; ++c) top[0][c] = 1;
        d = HeroDistances(WithLaddersShown(tiles), top);
      }
      if (cache_.size() > 200000) cache_.clear();
      it = cache_.emplace(key, d).first;
    }
    const std::uint64_t place = Mix(tilesKey, static_cast<std::uint64_t>(row * 32 + col));
    auto b = behind_.find(place);
    if (b == behind_.end()) {
      const TTileGrid takeable = TakeableFrom(tiles, {row, col});
      bool left = false;
      for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) left = left || (tiles[r][c] == tlTreasure && !takeable[r][c]);
      if (behind_.size() > 400000) behind_.clear();
      b = behind_.emplace(place, left).first;
    }
    *lost = b->second;
    return it->second[row][col];
  }

 private:
  std::unordered_map<std::uint64_t, TDistanceGrid> cache_;
  std::unordered_map<std::uint64_t, bool> behind_;
};

// Lower is better: chests left, then frames to the goal, then a little for
// every free guard close by (a game with guards at the hero's heels is worth less).
std::int64_t Score(TDistances& dist) {
  const TCell h = PixelToCell(Game.Hero.X, Game.Hero.Y);
  int d = 3000;
  bool lost = false;
  if (h.Row >= 0 && h.Row < kRows && h.Col >= 0 && h.Col < kCols) {
    d = std::min(dist.At(h.Row, h.Col, &lost), 3000);
  }
  int near = 0;
  for (int i = 1; i <= Game.GuardCount; ++i) {
    const TActor& g = Game.Guards[i];
    if (g.State == asTrapped || g.State == asReborn) continue;
    const TCell c = PixelToCell(g.X, g.Y);
    if (std::abs(c.Row - h.Row) + std::abs(c.Col - h.Col) <= 2) ++near;
  }
  return static_cast<std::int64_t>(Game.TreasureLeft) * 10000 + d + 12 * near + (lost ? 200000 : 0);
}

constexpr std::uint8_t kKeep = 0xFF;  // no key: the standing request goes on
constexpr std::int64_t kDone = -1;    // the score of a game that completes the level
// Steps without a better game after which a round gives up for the next one.
constexpr int kStallSteps = 150;
constexpr std::size_t kReportGames = 4000;

bool MustFall(const TSnap& s) {
  const TGameRecord& g = s.Game;
  if (g.State != gsPlaying) return false;
  const TCell h = PixelToCell(g.Hero.X, g.Hero.Y);
  if (h.Row < 0 || h.Row >= kRows - 1 || h.Col < 0 || h.Col >= kCols) return false;
  const std::uint8_t t = s.Level.Tiles[h.Row][h.Col];
  if (!(s.Flags[h.Row][h.Col] & Unsupported) || t == tlLadder || t == tlRope) return false;
  for (int i = 1; i <= g.GuardCount; ++i) {
    const TCell c = PixelToCell(g.Guards[i].X, g.Guards[i].Y);
    if (c.Row == h.Row + 1 && c.Col == h.Col) return false;
  }
  return true;
}

using TClock = std::chrono::steady_clock;

}  // namespace

struct TLevelSolver::TState {
  // What the solver changes in the engine, put back when it is done.
  TGameRecord SavedGame;
  TLevelMap SavedLevel;
  TTileGrid SavedFlags;
  std::string SavedFolder, SavedShipped;
  std::int32_t SavedDesignerLevel = 0;
  bool SavedRedraw = false;
  TGameHost* SavedHost = nullptr;

  std::string Name;  // of the private set
  int Level = 0;
  int Count = 0;
  fs::path Folder;  // the private copy's folder
  bool Opened = false;

  std::vector<TNode> Nodes;

  void OpenLevel() {
    ResetGameForPlayWindow();
    Game.MapSetName = Name;
    Game.Level = Level;
    Game.LevelCount = Count;
    DesignerLevel = Level;
    PlayDesignerLevel();
  }

  bool MakeFolder(std::string& error) {
    std::error_code ec;
    std::string templ = (fs::temp_directory_path(ec) / "cavewright-solve-XXXXXX").string();
    if (ec || !mkdtemp(templ.data())) {
      error = "cannot make a private folder";
      return false;
    }
    Folder = templ;
    DataFolders.LevelMaps = Folder.string() + "/";
    DataFolders.ShippedLevelMaps.clear();
    return true;
  }

  bool Start(std::string& error) {
    try {
      Count = CountLevels(Name);
    } catch (const EInOutError& e) {
      error = e.what();
      return false;
    }
    if (Level < 1 || Level > Count) {
      error = "level " + std::to_string(Level) + " is not in the set";
      return false;
    }
    OpenLevel();
    if (Game.State != gsLoading) {
      error = "the level did not open";
      return false;
    }
    Opened = true;
    return true;
  }

  // The root: the level opened for each seed and run up to the ready screen.
  bool Root(const std::vector<std::uint64_t>& seeds) {
    Nodes.clear();
    TNode root;
    for (const std::uint64_t seed : seeds) {
      TRandom rng(seed);
      OpenLevel();
      int frame = 1;
      while (Game.State != gsReady && frame < 200) {
        RunFrame(rng);
        ++frame;
      }
      if (Game.State != gsReady) return false;
      root.Frame = frame;
      root.Games.emplace_back();
      Save(root.Games.back(), rng);
    }
    Nodes.push_back(std::move(root));
    return true;
  }

  // A node's snapshots, memory and all (clear() would keep the room for them).
  void Free(int node) { std::vector<TSnap>().swap(Nodes[static_cast<size_t>(node)].Games); }

  int StartFrame(int node) const { return Nodes[static_cast<size_t>(Nodes[static_cast<size_t>(node)].Parent)].Frame; }

  std::vector<TScriptCommand> Script(int node) const {
    std::vector<TScriptCommand> lines;
    for (int n = node; n > 0; n = Nodes[static_cast<size_t>(n)].Parent) {
      const TNode& x = Nodes[static_cast<size_t>(n)];
      if (x.Emit) lines.push_back({StartFrame(n), x.Command});
    }
    std::reverse(lines.begin(), lines.end());
    return lines;
  }

  // Applies a command to every seed's game and runs to the next decision.
  // -2: nothing new (refused, died, seen before, too late).
  int Expand(int parentIndex, std::uint8_t command, const TSolverSettings& settings,
             std::unordered_set<std::uint64_t>& seen, TDistances& dist) {
    const TNode& parent = Nodes[static_cast<size_t>(parentIndex)];
    const bool ready = parent.Games.front().Game.State == gsReady;
    if (ready && (command == cmdNone || command == kKeep)) return -2;
    TNode child;
    child.Parent = parentIndex;
    child.Command = command;
    child.Emit = command != kKeep && (ready || parent.Games.front().Game.Hero.Dir != RequestFor(command));
    int frames = -1;
    std::uint64_t hash = 0;
    bool done = false;
    for (size_t s = 0; s < parent.Games.size(); ++s) {
      TRandom rng;
      Load(parent.Games[s], rng);
      if (child.Emit) ApplyCommand(command);
      int f = parent.Frame;
      int ran = 0;
      for (;;) {
        RunFrame(rng);
        ++f;
        ++ran;
        const TOutcome o = Outcome();
        if (o == oDead) return -2;
        if (o == oDone) {
          if (s == 0) frames = ran;
          if (ran != frames) return -2;
          break;
        }
        if (ready && Game.Hero.State == asWaiting) return -2;
        if (s == 0) {
          if ((ran >= 6 && AtDecision()) || ran >= 60) {
            frames = ran;
            break;
          }
        } else if (ran >= frames) {
          break;
        }
      }
      if (f > settings.MaxFrames) return -2;
      done = Outcome() == oDone;
      if (!done) hash = Mix(hash, HashGame());
      child.Frame = f;
      child.Games.emplace_back();
      Save(child.Games.back(), rng);
    }
    if (done) {
      // Every seed completed in the same frame.
      for (const TSnap& g : child.Games)
        if (g.Game.State != gsEnding || g.Game.ReplayLevel) return -2;
      child.Score = kDone;
    } else {
      if (!seen.insert(hash).second) return -2;
      std::int64_t worst = 0;
      for (const TSnap& g : child.Games) {
        TRandom rng;
        Load(g, rng);
        worst = std::max(worst, Score(dist));
      }
      child.Score = worst;
    }
    Nodes.push_back(std::move(child));
    return static_cast<int>(Nodes.size()) - 1;
  }

  enum TEnd { eFound, eDry, eStalled, eBudget, eTime, eCancelled };

  // One beam search of the given width; *found is the completing node. With
  // `stall`, a search whose best game has not come closer to the goal for
  // that many steps gives up (its beam is full of games that are lost, such
  // as a hero walled in by guards).
  TEnd Round(std::size_t width, int perPlace, int stall, const TSolverSettings& settings, std::size_t gamesBefore,
             int round, TClock::time_point start, const TSolverCallback& progress, int* found) {
    std::int64_t bestEver = INT64_MAX;
    int bestStep = 0;
    std::vector<int> beam{0};
    std::unordered_set<std::uint64_t> seen;
    const std::vector<std::uint8_t> actions = {cmdMoveLeft, cmdMoveRight, cmdMoveUp, cmdMoveDown,
                                               cmdDigLeft,  cmdDigRight,  cmdNone};
    const std::vector<std::uint8_t> keep = {kKeep};
    TDistances dist;
    const auto elapsed = [&] { return std::chrono::duration<double>(TClock::now() - start).count(); };
    // Progress every few thousand games (a few milliseconds), so that a
    // cancel is heard soon even while one step of a wide beam runs.
    size_t nextReport = gamesBefore;
    const auto report = [&](int step) {
      const size_t games = gamesBefore + Nodes.size();
      if (!progress || beam.empty() || games < nextReport) return true;
      nextReport = games + kReportGames;
      const TNode& best = Nodes[static_cast<size_t>(beam.front())];
      TSolverProgress p;
      p.Games = games;
      p.Round = round;
      p.Beam = width;
      p.Step = step;
      p.Frame = best.Frame;
      p.ChestsLeft = best.Games.front().Game.TreasureLeft;
      p.Seconds = elapsed();
      return progress(p);
    };
    for (int step = 0; !beam.empty(); ++step) {
      std::vector<int> next;
      const std::vector<int> expanded = beam;
      size_t since = 0;
      for (const int parent : beam) {
        // A hero who must fall on whatever he asks (nothing holds him) has
        // one way on: what he asks matters only where the fall ends, which
        // is a decision of its own.
        const bool falls = MustFall(Nodes[static_cast<size_t>(parent)].Games.front());
        for (const std::uint8_t a : falls ? keep : actions) {
          const int child = Expand(parent, a, settings, seen, dist);
          if (child == -2) continue;
          if (Nodes[static_cast<size_t>(child)].Score == kDone) {
            *found = child;
            return eFound;
          }
          next.push_back(child);
        }
        if (++since == 64) {
          since = 0;
          if (!report(step)) return eCancelled;
          if (gamesBefore + Nodes.size() > settings.MaxGames) return eBudget;
          if (settings.Seconds > 0 && elapsed() > settings.Seconds) return eTime;
        }
      }
      // Best first; at most a few games per hero cell and chest count, so the
      // beam does not fill with one place under different guard positions.
      std::sort(next.begin(), next.end(), [&](int x, int y) {
        const TNode& a = Nodes[static_cast<size_t>(x)];
        const TNode& b = Nodes[static_cast<size_t>(y)];
        return a.Score != b.Score ? a.Score < b.Score : a.Frame < b.Frame;
      });
      // With layers, each count of chests left gets its share, halving from
      // the best, so games that took the chests in another order stay in.
      std::unordered_map<std::uint64_t, int> perPlaceCount;
      std::unordered_map<int, size_t> perCount;
      std::vector<int> counts;
      for (const int n : next) {
        const int left = Nodes[static_cast<size_t>(n)].Games.front().Game.TreasureLeft;
        if (std::find(counts.begin(), counts.end(), left) == counts.end()) counts.push_back(left);
      }
      std::sort(counts.begin(), counts.end());
      const auto share = [&](int left) {
        const size_t rank = static_cast<size_t>(std::find(counts.begin(), counts.end(), left) - counts.begin());
        return std::max<size_t>(width >> std::min<size_t>(rank + 1, 20), 16);
      };
      beam.clear();
      for (const int n : next) {
        const TSnap& g = Nodes[static_cast<size_t>(n)].Games.front();
        if (settings.Layered && ++perCount[g.Game.TreasureLeft] > share(g.Game.TreasureLeft)) continue;
        const std::uint64_t place = static_cast<std::uint64_t>(g.Game.Hero.X) << 40 ^
                                    static_cast<std::uint64_t>(g.Game.Hero.Y) << 20 ^
                                    static_cast<std::uint64_t>(g.Game.TreasureLeft);
        if (++perPlaceCount[place] > perPlace) continue;
        beam.push_back(n);
        if (beam.size() >= width) break;
      }
      if (!beam.empty() && Nodes[static_cast<size_t>(beam.front())].Score < bestEver) {
        bestEver = Nodes[static_cast<size_t>(beam.front())].Score;
        bestStep = step;
      }
      if (stall > 0 && step - bestStep > stall) return eStalled;
      if (!report(step)) return eCancelled;
      // Only the beam's games are expanded again: free the others' snapshots
      // (the expanded ones' too; a script needs only frames and commands).
      for (const int n : expanded) Free(n);
      std::vector<char> kept(Nodes.size(), 0);
      for (const int n : beam) kept[static_cast<size_t>(n)] = 1;
      for (const int n : next)
        if (!kept[static_cast<size_t>(n)]) Free(n);
      if (gamesBefore + Nodes.size() > settings.MaxGames) return eBudget;
    }
    return eDry;
  }

  bool Replay(const std::vector<TScriptCommand>& lines, std::uint64_t seed) {
    TRandom rng(seed);
    OpenLevel();
    const int last = lines.empty() ? 0 : lines.back().first;
    size_t k = 0;
    for (int frame = 1; frame <= last + 600; ++frame) {
      for (; k < lines.size() && lines[k].first == frame; ++k) ApplyCommand(lines[k].second);
      RunFrame(rng);
      if (Outcome() == oDone) return true;
      if (Outcome() == oDead) return false;
    }
    return false;
  }
};

TLevelSolver::TLevelSolver() : state_(std::make_unique<TState>()) {
  TState& s = *state_;
  s.SavedGame = Game;
  s.SavedLevel = CurrentLevel;
  s.SavedFlags = CellFlags;
  s.SavedFolder = DataFolders.LevelMaps;
  s.SavedShipped = DataFolders.ShippedLevelMaps;
  s.SavedDesignerLevel = DesignerLevel;
  s.SavedRedraw = RedrawBackground;
  s.SavedHost = &Host();
  // The search plays thousands of games: no sounds, no messages, no drawing.
  SetHost(nullptr);
}

TLevelSolver::~TLevelSolver() {
  TState& s = *state_;
  std::error_code ec;
  if (!s.Folder.empty()) fs::remove_all(s.Folder, ec);
  Game = s.SavedGame;
  CurrentLevel = s.SavedLevel;
  CellFlags = s.SavedFlags;
  DataFolders.LevelMaps = s.SavedFolder;
  DataFolders.ShippedLevelMaps = s.SavedShipped;
  DesignerLevel = s.SavedDesignerLevel;
  RedrawBackground = s.SavedRedraw;
  SetHost(s.SavedHost);
}

bool TLevelSolver::Open(const std::string& setFile, int level, std::string& error) {
  TState& s = *state_;
  if (s.Opened || !s.Folder.empty()) {
    error = "the solver has a level already";
    return false;
  }
  const fs::path src(setFile);
  const std::string file = src.filename().string();
  if (file.size() <= 4 || file.substr(file.size() - 4) != ".lms") {
    error = "the set file must be named NAME.lms";
    return false;
  }
  s.Name = file.substr(0, file.size() - 4);
  if (!IsSafeMapSetName(s.Name)) {
    error = "not a usable map set name: " + s.Name;
    return false;
  }
  if (!s.MakeFolder(error)) return false;
  std::error_code ec;
  fs::copy_file(src, s.Folder / file, ec);
  if (ec) {
    error = "cannot copy " + setFile + ": " + ec.message();
    return false;
  }
  s.Level = level;
  return s.Start(error);
}

bool TLevelSolver::Open(const TLevelMap& level, std::string& error) {
  TState& s = *state_;
  if (s.Opened || !s.Folder.empty()) {
    error = "the solver has a level already";
    return false;
  }
  if (!s.MakeFolder(error)) return false;
  s.Name = "Solve";
  std::uint8_t bytes[kLevelRecordSize];
  EncodeLevel(level, bytes);
  const std::string path = (s.Folder / "Solve.lms").string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  const bool written = f && std::fwrite(bytes, 1, sizeof bytes, f) == sizeof bytes;
  if (f && std::fclose(f) != 0) f = nullptr;
  if (!written || !f) {
    error = "cannot write the level to " + path;
    return false;
  }
  s.Level = 1;
  return s.Start(error);
}

TSolverResult TLevelSolver::Solve(const TSolverSettings& settings, const TSolverCallback& progress) {
  TState& s = *state_;
  TSolverResult result;
  if (!s.Opened) {
    result.Status = TSolverResult::Failed;
    result.Message = "no level is open";
    return result;
  }
  if (settings.Seeds.empty()) {
    result.Status = TSolverResult::Failed;
    result.Message = "no seeds";
    return result;
  }
  const TClock::time_point start = TClock::now();
  // The rounds: one with a fixed beam, or beams growing by three, each
  // tried with the games per place given and then four times as many (a beam
  // that keeps more games of one place under other guard moves finds the
  // way past guards that block a corridor).
  std::vector<std::pair<size_t, int>> rounds;
  if (settings.Beam) {
    rounds.push_back({settings.Beam, settings.PerPlace});
  } else {
    for (size_t w = std::max<size_t>(settings.FirstBeam, 1);; w *= 3) {
      w = std::min(w, std::max(settings.MaxBeam, settings.FirstBeam));
      rounds.push_back({w, settings.PerPlace});
      rounds.push_back({w, settings.PerPlace * 4});
      if (w >= settings.MaxBeam) break;
    }
  }
  for (size_t r = 0; r < rounds.size(); ++r) {
    if (!s.Root(settings.Seeds)) {
      result.Status = TSolverResult::Failed;
      result.Message = "the level did not open";
      break;
    }
    ++result.Rounds;
    int found = -1;
    const int stall = r + 1 < rounds.size() ? kStallSteps : 0;
    const TState::TEnd end = s.Round(rounds[r].first, rounds[r].second, stall, settings, result.Games, result.Rounds,
                                     start, progress, &found);
    result.Games += s.Nodes.size();
    result.Beam = rounds[r].first;
    if (end == TState::eFound) {
      result.Script = s.Script(found);
      result.EndFrame = s.Nodes[static_cast<size_t>(found)].Frame - 1;
      result.Status = TSolverResult::Found;
      result.Message.clear();
      break;
    }
    if (end == TState::eCancelled) {
      result.Status = TSolverResult::Cancelled;
      result.Message = "cancelled";
      break;
    }
    if (end == TState::eTime || end == TState::eBudget) {
      result.Message = end == TState::eTime ? "out of time" : "out of games";
      break;
    }
    // Every game kept died, was seen before or made no headway.
    result.Message = "no game left to search";
  }
  s.Nodes.clear();
  s.Nodes.shrink_to_fit();
  result.Seconds = std::chrono::duration<double>(TClock::now() - start).count();
  if (result.Status != TSolverResult::Found) return result;
  // Check it as the replay will run it; a script found for some seeds often
  // holds for the others of 1, 2 and 3 too, and then says so.
  for (const std::uint64_t seed : settings.Seeds)
    if (!s.Replay(result.Script, seed)) {
      result.Status = TSolverResult::NotFound;
      result.Message = "the script found does not replay with seed " + std::to_string(seed);
      result.Script.clear();
      return result;
    }
  for (std::uint64_t seed = 1; seed <= 3; ++seed)
    if (std::find(settings.Seeds.begin(), settings.Seeds.end(), seed) != settings.Seeds.end() ||
        s.Replay(result.Script, seed))
      result.Holds.push_back(seed);
  for (const std::uint64_t seed : settings.Seeds)
    if (seed > 3 && std::find(result.Holds.begin(), result.Holds.end(), seed) == result.Holds.end())
      result.Holds.push_back(seed);
  std::sort(result.Holds.begin(), result.Holds.end());
  return result;
}

bool TLevelSolver::Replay(const std::vector<TScriptCommand>& script, std::uint64_t seed) {
  return state_->Opened && state_->Replay(script, seed);
}

TSolutionStats TLevelSolver::Measure(const std::vector<TScriptCommand>& lines, std::uint64_t seed) {
  TSolutionStats st;
  if (!state_->Opened) return st;
  TRandom rng(seed);
  state_->OpenLevel();
  const int last = lines.empty() ? 0 : lines.back().first;
  size_t k = 0;
  std::array<std::uint8_t, kMaxGuards + 1> was{};
  std::uint8_t heroWas = 0;
  for (int frame = 1; frame <= last + 600 && Outcome() == oRunning; ++frame) {
    for (; k < lines.size() && lines[k].first == frame; ++k) ApplyCommand(lines[k].second);
    RunFrame(rng);
    const std::uint8_t hs = Game.Hero.State;
    if ((hs == asDigLeft || hs == asDigRight) && hs != heroWas) ++st.Digs;
    heroWas = hs;
    for (int i = 1; i <= Game.GuardCount; ++i) {
      const TActor& g = Game.Guards[i];
      if (g.State == asTrapped && was[i] != asTrapped) ++st.Traps;
      was[i] = g.State;
      if (Game.State != gsPlaying || g.State == asTrapped || g.State == asReborn || g.State == asWaiting) continue;
      const double dx = (g.X - Game.Hero.X) / 20.0, dy = (g.Y - Game.Hero.Y) / 22.0;
      st.Closest = std::min(st.Closest, std::sqrt(dx * dx + dy * dy));
    }
  }
  return st;
}

std::string SolutionText(const TSolverResult& result, const std::string& setName, int level) {
  std::ostringstream text;
  char number[16];
  std::snprintf(number, sizeof number, "%3.3d", level);
  text << "# Level " << number << " of " << setName << ": found by cavewright-solve; completes at frame "
       << result.EndFrame << " with seeds";
  for (const std::uint64_t s : result.Holds) text << " " << s;
  text << ".\n";
  for (const auto& [frame, command] : result.Script) text << frame << " " << CommandId(command) << "\n";
  return text.str();
}
