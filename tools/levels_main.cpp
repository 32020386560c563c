// cavewright-levels: turns a level map set file into its text form and back.
//
//   cavewright-levels dump SET.lms            print the set as text
//   cavewright-levels build TEXT -o SET.lms   write the set described by TEXT
//   cavewright-levels check SET.lms|TEXT      check every level (one line each)
//   cavewright-levels similar SET...          no two levels of these sets alike
//
// check takes a level's proof into account: a level the hero cannot finish
// by the checker's own moves (it ignores guards and never digs twice in one
// place) still passes when a recording beside the set completes it,
// solutions/NAME/NNN.txt or NNN-s1.txt to NNN-s4.txt as the shipped sets keep
// them; every recording there must replay under its seeds. The rules of the
// level's shape (one hero, at most five guards, a ladder at the top) are
// never overruled.
//
// similar compares every pair of levels in the sets given (within a set and
// across them): the share of equal cells among the cells that are not empty
// in either level, also with one of the two mirrored left to right. A pair
// above kMaxAlike is named and fails.
//
// A dump built back gives the same file byte for byte (status, reserved bytes
// and tiles). Level names and hints, which the set file has no room for, go
// to the names file beside it (SET.names, engine/LevelNames.h): build writes
// it (or removes a stale one when no level has a name), dump reads it. Exit status: 0 done, 1 the input was bad, a file
// failed or (check) a level failed, 2 the command line was wrong.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/CommandLine.h"
#include "engine/Commands.h"
#include "engine/FileWrite.h"
#include "engine/Frame.h"
#include "engine/Global.h"
#include "engine/Progress.h"
#include "engine/Random.h"
#include "engine/Script.h"
#include "engine/LevelCheck.h"
#include "engine/FileRead.h"
#include "engine/LevelNames.h"
#include "engine/Levels.h"
#include "engine/TextLevels.h"

namespace {

constexpr const char* kUsage =
    "usage: cavewright-levels dump SET.lms\n"
    "       cavewright-levels build TEXT -o SET.lms\n"
    "       cavewright-levels check SET.lms|TEXT\n"
    "       cavewright-levels similar SET.lms|TEXT...\n";

// Text sets and set files come from outside: only a plain file is read, and
// none larger than any valid input can be.
bool ReadWholeFile(const std::string& path, std::uintmax_t maxBytes, const char* what, std::string& out) {
  const TFileRead read = ReadFileBytes(path, out, maxBytes, what);
  if (!read) std::cerr << "cavewright-levels: " << read.Error << "\n";
  return read.Ok();
}

int Dump(const std::string& path) {
  std::string data;
  if (!ReadWholeFile(path, kMaxSetFileBytes, "level map set file", data)) return 1;
  size_t tail = 0;
  const std::vector<TLevelMap> levels =
      DecodeLevelSet(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), &tail);
  const size_t count = levels.size();

  // Tiles that the text form cannot carry back (play-only or unknown codes)
  // are shown but flagged: such a dump does not build into the same file.
  for (size_t i = 0; i < count; ++i)
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c)
        if (levels[i].Tiles[r][c] > tlCavewright)
          std::cerr << "cavewright-levels: warning: " << path << ": level " << i + 1 << " row " << r + 1 << " column "
                    << c + 1 << " holds tile code " << int(levels[i].Tiles[r][c]) << ", which is not a stored tile\n";
  if (tail != 0)
    std::cerr << "cavewright-levels: warning: " << path << " ends in an incomplete record of " << tail
              << " bytes after " << count << " whole levels; those bytes are not dumped\n";

  // The names file is read as the game reads it: whatever it holds that is
  // not usable is no name.
  std::vector<TLevelText> texts;
  std::string names;
  // The names file is optional: a missing or unreadable one means no names.
  if (ReadFileBytes(NamesPathFor(path), names, kMaxNamesBytes, "names file")) texts = ParseLevelNames(names);
  std::cout << FormatTextLevels(levels, texts);
  std::cout.flush();
  return std::cout ? 0 : 1;
}

int Build(const std::string& textPath, const std::string& outPath) {
  std::string text;
  if (!ReadWholeFile(textPath, kMaxTextSetBytes, "text set", text)) return 1;
  const TTextParseResult parsed = ParseTextLevels(text);
  if (!parsed.Ok) {
    std::cerr << "cavewright-levels: " << textPath << ": " << parsed.Error << "\n";
    return 1;
  }

  if (parsed.Levels.size() > static_cast<size_t>(kMaxSetLevels)) {
    std::cerr << "cavewright-levels: " << textPath << ": " << parsed.Levels.size() << " levels; a set holds at most "
              << kMaxSetLevels << "\n";
    return 1;
  }
  std::string bytes(parsed.Levels.size() * kLevelRecordSize, '\0');
  for (size_t i = 0; i < parsed.Levels.size(); ++i)
    EncodeLevel(parsed.Levels[i], reinterpret_cast<std::uint8_t*>(bytes.data()) + i * kLevelRecordSize);

  // Written to a side file and renamed into place: the output either is the
  // whole new set or stays as it was.
  const TWriteResult written = WriteFileReplacing(outPath, bytes);
  if (!written) {
    std::cerr << "cavewright-levels: " << written.Error << "\n";
    return 1;
  }
  const std::string namesPath = NamesPathFor(outPath);
  const std::string names = FormatLevelNames(parsed.Texts);
  if (names.empty()) {
    std::error_code ec;
    std::filesystem::remove(namesPath, ec);
    if (ec) {
      std::cerr << "cavewright-levels: cannot remove the stale " << namesPath << ": " << ec.message() << "\n";
      return 1;
    }
    return 0;
  }
  const TWriteResult namesWritten = WriteFileReplacing(namesPath, names);
  if (!namesWritten) {
    std::cerr << "cavewright-levels: " << namesWritten.Error << "\n";
    return 1;
  }
  return 0;
}

// The levels of a set file or a text set; false (the reason told) when it
// cannot be read or holds none.
bool LoadLevels(const std::string& path, std::vector<TLevelMap>& levels) {
  std::string data;
  const bool binary = path.size() > 4 && path.compare(path.size() - 4, 4, ".lms") == 0;
  if (!ReadWholeFile(path, binary ? kMaxSetFileBytes : kMaxTextSetBytes, binary ? "level map set file" : "text set",
                     data))
    return false;
  if (binary) {
    levels = DecodeLevelSet(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    if (data.size() % kLevelRecordSize != 0)
      std::cerr << "cavewright-levels: warning: " << path << " ends in an incomplete record\n";
  } else {
    TTextParseResult parsed = ParseTextLevels(data);
    if (!parsed.Ok) {
      std::cerr << "cavewright-levels: " << path << ": " << parsed.Error << "\n";
      return false;
    }
    levels = std::move(parsed.Levels);
  }
  if (levels.empty()) {
    std::cerr << "cavewright-levels: " << path << " holds no levels\n";
    return false;
  }
  return true;
}

namespace fs = std::filesystem;

// The recordings that prove levels of a set, kept beside it in
// solutions/NAME/, replayed by the game's own rules in a private copy of the
// set (a completion is written into the copy, never into the set).
class TProofs {
 public:
  TProofs(const std::string& setPath, const std::vector<TLevelMap>& levels) {
    const fs::path path(setPath);
    name_ = path.stem().string();
    // The set's name becomes part of a path: only a name the game itself
    // would accept for a set is used.
    if (!IsSafeMapSetName(name_)) return;
    folder_ = path.parent_path() / "solutions" / name_;
    levels_ = levels;
  }
  ~TProofs() {
    if (!copy_.empty()) {
      std::error_code ec;
      fs::remove_all(copy_, ec);
    }
  }
  TProofs(const TProofs&) = delete;
  TProofs& operator=(const TProofs&) = delete;

  // Level n (from 1) has at least one recording and every one of them
  // completes it under its seeds; why is set when one does not. visited:
  // the cells the hero passed through on the way.
  bool Proven(int n, std::string& why, std::vector<TCell>& visited) {
    if (levels_.empty()) return false;
    char number[16];
    std::snprintf(number, sizeof number, "%3.3d", n);
    std::vector<std::pair<fs::path, std::vector<std::uint64_t>>> runs;
    const fs::path all = folder_ / (std::string(number) + ".txt");
    std::error_code ec;
    if (fs::is_regular_file(all, ec)) {
      runs.push_back({all, {1, 2, 3, 4}});
    } else {
      for (std::uint64_t k = 1; k <= 4; ++k) {
        const fs::path one = folder_ / (std::string(number) + "-s" + std::to_string(k) + ".txt");
        if (fs::is_regular_file(one, ec)) runs.push_back({one, {k}});
      }
    }
    if (runs.empty()) return false;
    if (!MakeCopy()) {
      why = "cannot make a private copy of the set to replay its proofs";
      return false;
    }
    for (const auto& [file, seeds] : runs) {
      std::string text;
      if (const TFileRead read = ReadFileBytes(file.string(), text, kMaxScriptBytes, "recording"); !read) {
        why = read.Error;
        return false;
      }
      const TScriptParse script = ParseScript(text);
      if (!script.Ok) {
        why = file.string() + ": " + script.Error;
        return false;
      }
      for (const std::uint64_t seed : seeds)
        if (!Completes(n, script.Lines, seed, visited)) {
          why = file.filename().string() + " does not complete it with seed " + std::to_string(seed);
          return false;
        }
    }
    return true;
  }

 private:
  bool MakeCopy() {
    if (!copy_.empty()) return true;
    char templ[] = "/tmp/cavewright-levels-XXXXXX";
    if (!mkdtemp(templ)) return false;
    copy_ = templ;
    std::string bytes(levels_.size() * kLevelRecordSize, '\0');
    for (size_t i = 0; i < levels_.size(); ++i)
      EncodeLevel(levels_[i], reinterpret_cast<std::uint8_t*>(bytes.data()) + i * kLevelRecordSize);
    return static_cast<bool>(WriteFileReplacing((copy_ / (name_ + ".lms")).string(), bytes));
  }

  // As cavewright-sim --level N --seed S --script plays it: the level is
  // completed within the script's last frame plus 600.
  bool Completes(int n, const std::vector<TScriptLine>& lines, std::uint64_t seed, std::vector<TCell>& visited) {
    ResetGameForPlayWindow();
    DataFolders.LevelMaps = copy_.string() + "/";
    Game.MapSetName = name_;
    Game.Level = n;
    Game.LevelCount = static_cast<std::int32_t>(levels_.size());
    DesignerLevel = n;
    PlayDesignerLevel();
    TRandom rng(seed);
    const std::int32_t last = lines.empty() ? 0 : lines.back().Frame;
    size_t k = 0;
    for (std::int32_t frame = 1; frame <= last + 600; ++frame) {
      for (; k < lines.size() && lines[k].Frame == frame; ++k) ApplyCommand(lines[k].Command);
      RunFrame(rng);
      if (Game.State == gsPlaying) {
        const TCell at = PixelToCell(Game.Hero.X, Game.Hero.Y);
        if (std::find(visited.begin(), visited.end(), at) == visited.end()) visited.push_back(at);
      }
      if (Game.State == gsEnding) return !Game.ReplayLevel;
      if (Game.State == gsGameOver) return false;
    }
    return false;
  }

  std::string name_;
  fs::path folder_, copy_;
  std::vector<TLevelMap> levels_;
};

// Checks every level of a set file or a text set: the designer's rules and
// whether each chest and then the top row can be reached (guards ignored),
// or else a proof beside the set that completes the level.
int Check(const std::string& path) {
  std::vector<TLevelMap> levels;
  if (!LoadLevels(path, levels)) return 1;
  TProofs proofs(path, levels);
  bool allOk = true;
  for (size_t i = 0; i < levels.size(); ++i) {
    TLevelCheck result = CheckLevel(levels[i].Tiles);
    char number[16];
    std::snprintf(number, sizeof number, "%3.3d", static_cast<int>(i + 1));
    std::string line = std::string("level ") + number + ": ";
    std::string note;
    // Only reachability findings: the checker's moves are not all the
    // hero's (a guard's head to stand on, a hole dug from inside a hole).
    if (!result.Ok() && result.Errors == ReachabilityFindings(levels[i].Tiles)) {
      std::string why;
      std::vector<TCell> visited;
      if (proofs.Proven(static_cast<int>(i + 1), why, visited)) {
        // The warnings again, knowing where the hero really went.
        result = CheckLevel(levels[i].Tiles, visited);
        result.Errors.clear();
        note = "; note: reachable only with a guard's help or a deeper dig";
      } else if (!why.empty()) {
        result.Errors.push_back("its proof fails: " + why);
      }
    }
    if (result.Ok()) {
      line += "ok" + note;
      for (const std::string& w : result.Warnings) line += "; warning: " + w;
    } else {
      allOk = false;
      for (size_t k = 0; k < result.Errors.size(); ++k) line += (k ? "; " : "") + result.Errors[k];
    }
    std::cout << line << "\n";
  }
  std::cout.flush();
  return allOk && std::cout ? 0 : 1;
}

// What the command line asks for.
struct TArgs {
  std::string Command;  // dump, build, check, similar; empty for --help
  std::string Input, Output;
  std::vector<std::string> Inputs;  // similar
};

TArgs ParseArgs(int argc, char** argv) {
  TArgs a;
  TCommandLine line(argc, argv);
  if (!line.Next()) throw TUsageError("a command is needed");
  a.Command = line.Option();
  if (a.Command == "-h" || a.Command == "--help") {
    a.Command.clear();
  } else if (a.Command == "dump" || a.Command == "check") {
    const char* what = a.Command == "dump" ? "dump takes one set file" : "check takes one set file or text set";
    if (!line.Next()) throw TUsageError(what);
    a.Input = line.Option();
    if (line.Next()) throw TUsageError(what);
  } else if (a.Command == "build") {
    while (line.Next()) {
      if (line.Is("-o")) {
        if (!a.Output.empty()) throw TUsageError("-o needs one output file");
        a.Output = line.Value();
      } else if (a.Input.empty()) {
        a.Input = line.Option();
      } else {
        throw TUsageError("build takes one text file");
      }
    }
    if (a.Input.empty() || a.Output.empty()) throw TUsageError("build needs a text file and -o SET.lms");
  } else if (a.Command == "similar") {
    while (line.Next()) a.Inputs.push_back(line.Option());
    if (a.Inputs.empty()) throw TUsageError("similar takes one or more set files or text sets");
  } else {
    throw TUsageError("unknown command \"" + a.Command + "\"");
  }
  return a;
}

// Two levels are near-copies above this share of equal cells.
constexpr double kMaxAlike = 0.55;

// The share of equal cells among the cells not empty in either level, b
// read mirrored left to right when asked.
double Alike(const TTileGrid& a, const TTileGrid& b, bool mirrored) {
  int used = 0, equal = 0;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      const std::uint8_t x = a[r][c];
      const std::uint8_t y = b[r][mirrored ? kCols - 1 - c : c];
      if (x == tlEmpty && y == tlEmpty) continue;
      ++used;
      if (x == y) ++equal;
    }
  return used ? static_cast<double>(equal) / used : 1.0;
}

int Similar(const std::vector<std::string>& paths) {
  struct TOne {
    std::string Set;
    int Number;
    TTileGrid Tiles;
  };
  std::vector<TOne> all;
  for (const std::string& path : paths) {
    std::vector<TLevelMap> levels;
    if (!LoadLevels(path, levels)) return 1;
    for (size_t i = 0; i < levels.size(); ++i)
      all.push_back({fs::path(path).stem().string(), static_cast<int>(i + 1), levels[i].Tiles});
  }
  int over = 0;
  double most = 0;
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j) {
      const double plain = Alike(all[i].Tiles, all[j].Tiles, false);
      const double mirror = Alike(all[i].Tiles, all[j].Tiles, true);
      const double share = std::max(plain, mirror);
      most = std::max(most, share);
      if (share <= kMaxAlike) continue;
      ++over;
      char pct[16];
      std::snprintf(pct, sizeof pct, "%.0f", share * 100);
      std::cout << all[i].Set << " level " << all[i].Number << " and " << all[j].Set << " level " << all[j].Number
                << ": " << pct << " % alike" << (mirror > plain ? " (one mirrored)" : "") << "\n";
    }
  char pct[16];
  std::snprintf(pct, sizeof pct, "%.0f", most * 100);
  std::cout << all.size() << " levels, " << over << " pairs more than " << kMaxAlike * 100
            << " % alike; the most alike " << pct << " %\n";
  std::cout.flush();
  return over == 0 && std::cout ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  TArgs args;
  try {
    args = ParseArgs(argc, argv);
  } catch (const TUsageError& e) {
    return ReportUsageError("cavewright-levels", e, kUsage);
  }
  if (args.Command.empty()) {
    std::fputs(kUsage, stderr);
    return 0;
  }
  if (args.Command == "dump") return Dump(args.Input);
  if (args.Command == "check") return Check(args.Input);
  if (args.Command == "similar") return Similar(args.Inputs);
  return Build(args.Input, args.Output);
}
