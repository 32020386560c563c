// cavewright-solve: finds a cavewright-sim script that completes one level,
// with the guards as they behave, by a beam search over the real rules.
//
//   cavewright-solve --set FILE.lms --level N [--seeds 1,2,3] [--beam W]
//                    [--seconds S] [--max-frames F] [--per-place K]
//                    [--layered 0|1] [--max-nodes N] [--stats] [-o SCRIPT]
//
// The level is played as cavewright-sim --level N plays it (the designer's
// test play), on a private copy of the set file. A search node is the game at
// a moment where the hero decides; its children apply one command (left,
// right, up, down, dig left, dig right, stop) and run the frames up to the
// next decision at least one cell's time later. The game runs once per seed
// side by side, and a node where the hero dies under any seed is dropped, so
// a script found holds for every seed given. Nodes are kept by chests left,
// then by the frames the hero needs at least to the next chest (or the top),
// ignoring guards (a game that has dropped past a chest it can no longer take
// ranks last); equal games are searched once, and at most K games (default 6)
// are kept per hero position and chest count; --layered 1 also gives each
// count of chests left its own share of the beam. A hero who must fall has
// one child. The script's first line names the frame that completes the
// level and every seed of 1 to 3 (and those given) it holds for.
// --max-nodes stops the search after N games (a budget that, unlike
// --seconds, gives the same answer on any machine). --stats prints one line
// for the level's difficulty table: "stats solved=0|1 nodes=N" and, when
// solved, the script's frames, commands, digs, trapped guards and the
// closest a free guard came to the hero (in cells) under the first seed.
// Exit status: 0 found (and checked), 1 not found, 2 usage or input error.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/CommandLine.h"
#include "engine/Commands.h"
#include "engine/Frame.h"
#include "engine/Global.h"
#include "engine/LevelCheck.h"
#include "engine/Levels.h"
#include "engine/Progress.h"
#include "engine/Random.h"

namespace fs = std::filesystem;

namespace {

struct TArgs {
  std::string SetFile;
  int Level = 0;
  std::vector<std::uint64_t> Seeds{1, 2, 3};
  size_t Beam = 3000;
  double Seconds = 120;
  int MaxFrames = 6000;
  int PerPlace = 6;
  bool Layered = false;
  size_t MaxNodes = 4000000;
  bool Stats = false;
  std::string Output;
};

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
  bool Emit = false;         // the command is written (it changes the request)
  std::int64_t Score = 0;
};

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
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
  for (const auto& row : CurrentLevel.Tiles) {
    std::uint64_t v = 0;
    for (int c = 0; c < kCols; ++c) v = v * 13 + row[c];
    h = Mix(h, v);
  }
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

// Distances to the goal, cached by the tiles and who carries a chest.
class TDistances {
 public:
  int At(int row, int col) {
    const TTileGrid tiles = WithoutHoles();
    std::uint64_t key = 7;
    for (const auto& r : tiles)
      for (std::uint8_t t : r) key = key * 31 + t;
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
          key = Mix(key, static_cast<std::uint64_t>(g.Row * 32 + g.Col + 1));
        }
      }
    auto it = cache_.find(key);
    if (it == cache_.end()) {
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
    return it->second[row][col];
  }

  // Some chest on the field can no longer be taken from where the hero is
  // (he has dropped past it): such a game is all but lost.
  bool ChestLeftBehind(int row, int col) {
    const TTileGrid tiles = WithoutHoles();
    std::uint64_t key = static_cast<std::uint64_t>(row * 32 + col);
    for (const auto& r : tiles)
      for (std::uint8_t t : r) key = key * 31 + t;
    auto it = behind_.find(key);
    if (it == behind_.end()) {
      const TTileGrid takeable = TakeableFrom(tiles, {row, col});
      bool lost = false;
      for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) lost = lost || (tiles[r][c] == tlTreasure && !takeable[r][c]);
      if (behind_.size() > 400000) behind_.clear();
      it = behind_.emplace(key, lost).first;
    }
    return it->second;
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
    d = std::min(dist.At(h.Row, h.Col), 3000);
    lost = dist.ChestLeftBehind(h.Row, h.Col);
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

class TSolver {
 public:
  explicit TSolver(const TArgs& a) : args_(a) {}

  // Opens the level for each seed and runs up to the ready screen.
  bool Start(std::string& error) {
    const fs::path src(args_.SetFile);
    const std::string file = src.filename().string();
    if (file.size() <= 4 || file.substr(file.size() - 4) != ".lms") {
      error = "the set file must be named NAME.lms";
      return false;
    }
    name_ = file.substr(0, file.size() - 4);
    if (!IsSafeMapSetName(name_)) {
      error = "not a usable map set name: " + name_;
      return false;
    }
    char templ[] = "/tmp/cavewright-solve-XXXXXX";
    if (!mkdtemp(templ)) {
      error = "cannot make a private folder";
      return false;
    }
    folder_ = templ;
    std::error_code ec;
    fs::copy_file(src, folder_ / file, ec);
    if (ec) {
      error = "cannot copy " + args_.SetFile + ": " + ec.message();
      return false;
    }
    LevelMapsFolder = folder_.string() + "/";
    const int count = CountLevels(name_);
    if (args_.Level < 1 || args_.Level > count) {
      error = "level " + std::to_string(args_.Level) + " is not in the set";
      return false;
    }
    TNode root;
    for (const std::uint64_t seed : args_.Seeds) {
      TRandom rng(seed);
      OpenLevel(count);
      int frame = 1;
      while (Game.State != gsReady && frame < 200) {
        RunFrame(rng);
        ++frame;
      }
      if (Game.State != gsReady) {
        error = "the level did not open";
        return false;
      }
      root.Frame = frame;
      root.Games.emplace_back();
      Save(root.Games.back(), rng);
    }
    nodes_.push_back(std::move(root));
    return true;
  }

  ~TSolver() {
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }

  // The search; the index of a completing node, or -1.
  int Search() {
    const auto start = std::chrono::steady_clock::now();
    std::vector<int> beam{0};
    std::unordered_set<std::uint64_t> seen;
    const std::uint8_t actions[] = {cmdMoveLeft, cmdMoveRight, cmdMoveUp, cmdMoveDown,
                                    cmdDigLeft,  cmdDigRight,  cmdNone};
    TDistances dist;
    const std::uint8_t keep[] = {kKeep};
    for (int generation = 0; !beam.empty(); ++generation) {
      const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (elapsed > args_.Seconds) {
        std::cerr << "cavewright-solve: out of time after " << generation << " steps\n";
        return -1;
      }
      std::vector<int> next;
      const std::vector<int> expanded = beam;
      for (const int parent : beam) {
        // A hero who must fall on whatever he asks (nothing holds him) has
        // one way on: what he asks matters only where the fall ends, which
        // is a decision of its own.
        const bool falls = MustFall(nodes_[static_cast<size_t>(parent)].Games.front());
        const auto& choices = falls ? std::vector<std::uint8_t>(std::begin(keep), std::end(keep))
                                    : std::vector<std::uint8_t>(std::begin(actions), std::end(actions));
        for (const std::uint8_t a : choices) {
          const int child = Expand(parent, a, seen, dist);
          if (child == -2) continue;
          if (nodes_[static_cast<size_t>(child)].Score < 0) return child;
          next.push_back(child);
        }
      }
      // Best first; at most a few games per hero cell and chest count, so the
      // beam does not fill with one place under different guard positions.
      std::sort(next.begin(), next.end(), [&](int x, int y) {
        const TNode& a = nodes_[static_cast<size_t>(x)];
        const TNode& b = nodes_[static_cast<size_t>(y)];
        return a.Score != b.Score ? a.Score < b.Score : a.Frame < b.Frame;
      });
      // Each count of chests left gets its share, halving from the best, so
      // games that took the chests in another order stay in the search.
      std::unordered_map<std::uint64_t, int> perPlace;
      std::unordered_map<int, size_t> perCount;
      std::vector<int> counts;
      for (const int n : next) {
        const int left = nodes_[static_cast<size_t>(n)].Games.front().Game.TreasureLeft;
        if (std::find(counts.begin(), counts.end(), left) == counts.end()) counts.push_back(left);
      }
      std::sort(counts.begin(), counts.end());
      const auto share = [&](int left) {
        const size_t rank = static_cast<size_t>(std::find(counts.begin(), counts.end(), left) - counts.begin());
        return std::max<size_t>(args_.Beam >> std::min<size_t>(rank + 1, 20), 16);
      };
      beam.clear();
      for (const int n : next) {
        const TSnap& g = nodes_[static_cast<size_t>(n)].Games.front();
        if (args_.Layered && ++perCount[g.Game.TreasureLeft] > share(g.Game.TreasureLeft)) continue;
        const std::uint64_t place = static_cast<std::uint64_t>(g.Game.Hero.X) << 40 ^
                                    static_cast<std::uint64_t>(g.Game.Hero.Y) << 20 ^
                                    static_cast<std::uint64_t>(g.Game.TreasureLeft);
        if (++perPlace[place] > args_.PerPlace) continue;
        beam.push_back(n);
        if (beam.size() >= args_.Beam) break;
      }
      if (generation % 20 == 0 && !beam.empty()) {
        const TNode& best = nodes_[static_cast<size_t>(beam.front())];
        const TGameRecord& g = best.Games.front().Game;
        const TCell h = PixelToCell(g.Hero.X, g.Hero.Y);
        std::cerr << "step " << generation << ": " << beam.size() << " games, best " << best.Score << " at frame "
                  << best.Frame << ", hero at " << h.Row << "," << h.Col << ", guards at";
        for (int i = 1; i <= g.GuardCount; ++i) {
          const TCell c = PixelToCell(g.Guards[i].X, g.Guards[i].Y);
          std::cerr << " " << c.Row << "," << c.Col;
        }
        std::cerr << ", " << nodes_.size() << " nodes\n";
      }
      // Only the beam's games are expanded again: free the others' snapshots
      // (the expanded ones' too; a script needs only frames and commands).
      for (const int n : expanded) nodes_[static_cast<size_t>(n)].Games.clear();
      std::vector<char> keep(nodes_.size(), 0);
      for (const int n : beam) keep[static_cast<size_t>(n)] = 1;
      for (const int n : next)
        if (!keep[static_cast<size_t>(n)]) nodes_[static_cast<size_t>(n)].Games.clear();
      if (nodes_.size() > args_.MaxNodes) {
        std::cerr << "cavewright-solve: too many nodes\n";
        return -1;
      }
    }
    return -1;
  }

  // The script of a node: the frames and commands that lead to it.
  std::vector<std::pair<int, std::uint8_t>> Script(int node) const {
    std::vector<std::pair<int, std::uint8_t>> lines;
    for (int n = node; n > 0; n = nodes_[static_cast<size_t>(n)].Parent) {
      const TNode& x = nodes_[static_cast<size_t>(n)];
      if (x.Emit) lines.push_back({StartFrame(n), x.Command});
    }
    std::reverse(lines.begin(), lines.end());
    return lines;
  }
  int EndFrame(int node) const { return nodes_[static_cast<size_t>(node)].Frame - 1; }
  size_t NodeCount() const { return nodes_.size(); }

  // What a replay of the script with one seed shows: digs started, guards
  // trapped, and the nearest a free guard came to the hero, in cells.
  struct TStats {
    int Digs = 0;
    int Traps = 0;
    double Closest = 99;
  };
  TStats Measure(const std::vector<std::pair<int, std::uint8_t>>& lines, std::uint64_t seed) {
    TStats st;
    TRandom rng(seed);
    OpenLevel(CountLevels(name_));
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

  // Plays a script from the start with one seed, as cavewright-sim does:
  // true when the level is completed within its last frame plus 600.
  bool Replay(const std::vector<std::pair<int, std::uint8_t>>& lines, std::uint64_t seed) {
    TRandom rng(seed);
    OpenLevel(CountLevels(name_));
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

 private:
  void OpenLevel(int count) {
    ResetGameForPlayWindow();
    Game.MapSetName = name_;
    Game.Level = args_.Level;
    Game.LevelCount = count;
    DesignerLevel = args_.Level;
    PlayDesignerLevel();
  }

  int StartFrame(int node) const { return nodes_[static_cast<size_t>(nodes_[static_cast<size_t>(node)].Parent)].Frame; }

  static constexpr std::uint8_t kKeep = 0xFF;  // no key: the standing request goes on

  static bool MustFall(const TSnap& s) {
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

  // Applies a command to every seed's game and runs to the next decision.
  // -2: nothing new (refused, died, seen before, too late).
  int Expand(int parentIndex, std::uint8_t command, std::unordered_set<std::uint64_t>& seen, TDistances& dist) {
    const TNode& parent = nodes_[static_cast<size_t>(parentIndex)];
    const bool ready = parent.Games.front().Game.State == gsReady;
    if (ready && command == cmdNone) return -2;
    TNode child;
    child.Parent = parentIndex;
    child.Command = command;
    child.Emit = command != kKeep && (ready || parent.Games.front().Game.Hero.Dir != RequestFor(command));
    if (command == kKeep && ready) return -2;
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
      if (f > args_.MaxFrames) return -2;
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
      child.Score = -1;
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
    nodes_.push_back(std::move(child));
    return static_cast<int>(nodes_.size()) - 1;
  }

  TArgs args_;
  std::string name_;
  fs::path folder_;
  std::vector<TNode> nodes_;
};

constexpr const char* kUsage =
    "usage: cavewright-solve --set FILE.lms --level N [--seeds 1,2,3] [--beam W] [--seconds S]\n"
    "                        [--max-frames F] [--per-place K] [--layered 0|1] [--max-nodes N]\n"
    "                        [--stats] [-o SCRIPT]\n";

TArgs ParseArgs(int argc, char** argv) {
  TArgs a;
  TCommandLine line(argc, argv);
  while (line.Next()) {
    if (line.Is("--stats")) a.Stats = true;
    else if (line.Is("--set")) a.SetFile = line.Value();
    else if (line.Is("-o")) a.Output = line.Value();
    else if (line.Is("--level")) a.Level = line.Number<int>(1, INT32_MAX);
    else if (line.Is("--beam")) a.Beam = line.Number<size_t>(1, INT32_MAX);
    else if (line.Is("--seconds")) a.Seconds = static_cast<double>(line.Number<int>(0, INT32_MAX));
    else if (line.Is("--per-place")) a.PerPlace = line.Number<int>(1, INT32_MAX);
    else if (line.Is("--max-nodes")) a.MaxNodes = line.Number<size_t>(1, INT32_MAX);
    else if (line.Is("--layered")) a.Layered = line.Number<int>(0, 1) == 1;
    else if (line.Is("--max-frames")) a.MaxFrames = line.Number<int>(1, INT32_MAX);
    else if (line.Is("--seeds")) a.Seeds = line.WholeNumbers(0, UINT64_MAX);
    else line.Unknown();
  }
  if (a.SetFile.empty() || a.Level < 1) throw TUsageError("--set and --level are required");
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  TArgs args;
  try {
    args = ParseArgs(argc, argv);
  } catch (const TUsageError& e) {
    return ReportUsageError("cavewright-solve", e, kUsage);
  }
  std::string error;
  TSolver solver(args);
  if (!solver.Start(error)) {
    std::cerr << "cavewright-solve: " << error << "\n";
    return 2;
  }
  const int found = solver.Search();
  if (found < 0) {
    std::cerr << "cavewright-solve: no solution found for level " << args.Level << "\n";
    if (args.Stats) std::printf("stats solved=0 nodes=%zu\n", solver.NodeCount());
    return 1;
  }
  const auto lines = solver.Script(found);
  if (args.Stats) {
    const size_t nodes = solver.NodeCount();
    const auto st = solver.Measure(lines, args.Seeds.front());
    std::printf("stats solved=1 nodes=%zu frames=%d commands=%zu digs=%d traps=%d closest=%.1f\n", nodes,
                solver.EndFrame(found), lines.size(), st.Digs, st.Traps, st.Closest);
    std::fflush(stdout);
  }
  // Check it as the replay will run it; a script found for some seeds often
  // holds for the others of 1, 2 and 3 too, and then says so.
  std::vector<std::uint64_t> holds;
  for (const std::uint64_t s : args.Seeds)
    if (!solver.Replay(lines, s)) {
      std::cerr << "cavewright-solve: the script found does not replay with seed " << s << "\n";
      return 1;
    }
  for (std::uint64_t s = 1; s <= 3; ++s)
    if (std::find(args.Seeds.begin(), args.Seeds.end(), s) != args.Seeds.end() || solver.Replay(lines, s))
      holds.push_back(s);
  for (const std::uint64_t s : args.Seeds)
    if (s > 3) holds.push_back(s);
  std::ostringstream text;
  char number[16];
  std::snprintf(number, sizeof number, "%3.3d", args.Level);
  text << "# Level " << number << " of " << fs::path(args.SetFile).stem().string()
       << ": found by cavewright-solve; completes at frame " << solver.EndFrame(found) << " with seeds";
  for (const std::uint64_t s : holds) text << " " << s;
  text << ".\n";
  for (const auto& [frame, command] : lines) text << frame << " " << CommandId(command) << "\n";
  if (args.Output.empty()) {
    if (!args.Stats) std::cout << text.str() << std::flush;
    if (!std::cout) {
      std::cerr << "cavewright-solve: cannot write the solution to standard output\n";
      return 2;
    }
  } else {
    // Every write checked, the close included: a full disk shows only when
    // the buffer goes out.
    std::ofstream out(args.Output, std::ios::binary | std::ios::trunc);
    out << text.str();
    out.close();
    if (out.fail()) {
      std::cerr << "cavewright-solve: cannot write " << args.Output << "\n";
      return 2;
    }
  }
  std::cerr << "level " << number << ": solved, " << lines.size() << " commands, frame " << solver.EndFrame(found)
            << "\n";
  return 0;
}
