// Makes the fuzz targets' seed corpus from the shipped files:
//   fuzz_seeds LEVELS_FOLDER OUT_FOLDER
// OUT_FOLDER/<target>/ receives the text sets and the sets built from them,
// each level alone, the recorded solutions (as scripts, and played on their
// level as rules input), a default and a changed options file, and
// generated high-score and saved-games files.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/FileRead.h"
#include "engine/Global.h"
#include "engine/HighScores.h"
#include "engine/Levels.h"
#include "engine/Options.h"
#include "engine/SavedGames.h"
#include "engine/Script.h"
#include "engine/TextLevels.h"
#include "fuzz/FuzzSupport.h"

namespace fs = std::filesystem;

namespace {
// Set from the second argument in main; Put writes every seed under it.
fs::path out;
// Counts the files Put has written, for the closing report.
int made = 0;

// Reads at most maxBytes through ReadFileBytes; a failed read becomes an exception, which main
// turns into exit code 1.
std::string ReadFile(const fs::path& p, std::uintmax_t maxBytes) {
  std::string bytes;
  const TFileRead read = ReadFileBytes(p.string(), bytes, maxBytes);
  if (!read) throw std::runtime_error(read.Error);
  return bytes;
}

// Makes OUT_FOLDER/target on first use and truncates any file already there; a failed write throws
// instead of counting.
void Put(const std::string& target, const std::string& name, const std::string& bytes) {
  const fs::path dir = out / target;
  fs::create_directories(dir);
  std::ofstream f(dir / name, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + (dir / name).string());
  ++made;
}

// One level's fixed-size record; records put back to back form a set file as the level-set and
// rules targets read it.
std::string Record(const TLevelMap& level) {
  std::string bytes(kLevelRecordSize, '\0');
  EncodeLevel(level, reinterpret_cast<std::uint8_t*>(bytes.data()));
  return bytes;
}

// The rules target's input: these levels, then the script as (command,
// frames) pairs; a command at frame F is pressed before frame F runs.
std::string RulesInput(const std::vector<TLevelMap>& levels, const std::vector<TScriptLine>& script) {
  // The first three bytes follow the header layout in fuzz/FuzzSupport.h; the count byte holds one
  // less than the number of levels, so 1 level gives 0 and 2 levels give 1, read back as 1 + byte
  // % 3.
  std::string in;
  in += '\0';                                  // a new game from level 1
  in += '\1';                                  // seed 1, as the solutions were found
  in += static_cast<char>(levels.size() - 1);  // 1 + byte % 3 levels
  for (const TLevelMap& l : levels) in += Record(l);
  // The do-while always emits at least one pair, so a command due at the same frame as the last
  // one is still pressed, with 0 frames run. Longer waits are split: 600 frames with command 3
  // give (3,255), (19,255), (19,90), since only the first pair may press.
  std::int32_t at = 1;  // the next frame to run
  auto wait = [&](std::int32_t frames, int command) {
    do {
      const int n = std::min(frames, 255);
      in += static_cast<char>(command);
      in += static_cast<char>(n);
      frames -= n;
      command = fuzz::kRulesNoCommand;
    } while (frames > 0);
  };
  // A line's command is held until the frames before its frame have been emitted, so it is pressed
  // just before frame F runs.
  int pending = fuzz::kRulesNoCommand;
  for (const TScriptLine& line : script) {
    // From at = 1 and a first line at frame 5, frames 1-4 run with no press; a next line at 9 then
    // presses the first command and runs frames 5-8.
    wait(line.Frame - at, pending);
    at = line.Frame;
    pending = line.Command;
  }
  // The last command is pressed and one frame runs; the target then adds its tail frames.
  wait(1, pending);
  return in;
}

std::string SavedGames() {
  // Records name the sets the saved-games target creates (Cavewright, Empty) and one it does not
  // (Missing).
  std::vector<TSavedGame> games = {
      {"Alice", "Cavewright", 1250, 0, 1, 5},
      {"bob", "Cavewright", 99999, 2, 4, 1},
      {"Carol", "Empty", 0, 0, 1, 5},
      {"Dave", "Missing", 10, 0, 3, 2},
      {"Eve with a long name", "Cavewright", 2147483000, 0, 2, 2147483647},
  };
  std::string bytes(games.size() * kSavedGameSize, '\0');
  for (std::size_t i = 0; i < games.size(); ++i)
    EncodeSavedGame(games[i], reinterpret_cast<std::uint8_t*>(bytes.data()) + i * kSavedGameSize);
  return bytes;
}

std::string HighScoreTable() {
  THighScoreTable table{};
  const char* names[] = {"Ann", "Ben", "Cleo", "Dmitri", "Eleanor of Aquitaine"};
  // Five entries fall in level, score and date; the rest of the table stays zeroed.
  for (int k = 0; k < 5; ++k) {
    THighScoreEntry& e = table[static_cast<std::size_t>(k)];
    e.SetName(names[k]);
    e.Level = 30 - 5 * k;
    e.Score = 90000 - 15000 * k;
    e.Date = EncodeDateTime(2002, 11, 24 - k, 20, 15, 0);
  }
  const auto bytes = EncodeHighScores(table);
  return std::string(bytes.begin(), bytes.end());
}

std::string Options(bool changed) {
  TOptions o;
  DefaultKeyBindings(o);
  if (changed) {
    o.MusicOn = 1;
    o.SoundOn = 0;
    o.Speed = 5;
    o.FullScreen = 1;
    o.KeyBindings[1] = {kCtrlBit | kShiftBit, 100};  // Ctrl+Shift+Numpad 4
  }
  const auto bytes = EncodeOptions(o);
  return std::string(bytes.begin(), bytes.end());
}
}  // namespace

int main(int argc, char** argv) {
  // A usage error exits with 2, apart from the 1 of a failed run.
  if (argc != 3) {
    std::cerr << "usage: fuzz_seeds LEVELS_FOLDER OUT_FOLDER\n";
    return 2;
  }
  const fs::path levelsDir = argv[1];
  out = argv[2];
  // Any read, parse or write failure stops the whole run; seeds already written stay.
  try {
    std::vector<fs::path> texts;
    for (const auto& e : fs::directory_iterator(levelsDir))
      if (e.path().extension() == ".txt" && e.path().filename() != "CMakeLists.txt") texts.push_back(e.path());
    // Sorted so that seeds are made in the same order on every run.
    std::sort(texts.begin(), texts.end());
    for (const fs::path& text : texts) {
      const std::string set = text.stem().string();
      const std::string body = ReadFile(text, kMaxTextSetBytes);
      const TTextParseResult parsed = ParseTextLevels(body);
      if (!parsed.Ok) throw std::runtime_error(text.string() + ": " + parsed.Error);
      Put("text_levels", set + ".txt", body);
      std::string lms;
      for (const TLevelMap& l : parsed.Levels) lms += Record(l);
      Put("level_set", set + ".lms", lms);
      for (std::size_t i = 0; i < parsed.Levels.size(); ++i) {
        char number[8];
        // Levels are numbered from 001, matching the solution file names looked up below.
        std::snprintf(number, sizeof number, "%03zu", i + 1);
        const std::string base = set + "-" + number;
        Put("level_set", base + ".lms", Record(parsed.Levels[i]));
        Put("text_levels", base + ".txt", FormatTextLevels({parsed.Levels[i]}));
        const fs::path solution = levelsDir / "solutions" / set / (std::string(number) + ".txt");
        // A level without a recorded solution gets no script or rules seed.
        if (!fs::is_regular_file(solution)) continue;
        const std::string script = ReadFile(solution, kMaxScriptBytes);
        Put("script", base + ".txt", script);
        const TScriptParse lines = ParseScript(script);
        if (!lines.Ok) throw std::runtime_error(solution.string() + ": " + lines.Error);
        Put("rules", base, RulesInput({parsed.Levels[i]}, lines.Lines));
        // With the following level after it, finishing this level leads on into another.
        if (i + 1 < parsed.Levels.size())
          Put("rules", base + "-next", RulesInput({parsed.Levels[i], parsed.Levels[i + 1]}, lines.Lines));
      }
    }
    Put("options", "default.opt", Options(false));
    Put("options", "changed.opt", Options(true));
    Put("high_scores", "five.ten", HighScoreTable());
    Put("high_scores", "empty.ten", std::string(kHighScoreFileSize, '\0'));
    // The eight bytes after the table give the finished game's level and score, as the high-scores
    // target reads them.
    Put("high_scores", "five-and-a-game.ten", HighScoreTable() + std::string("\x12\0\0\0\x40\x9c\0\0", 8));
    Put("saved_games", "five.gam", SavedGames());
    // Two whole records and part of a third: the decoder must list two and report the damaged
    // tail.
    Put("saved_games", "damaged.gam", SavedGames().substr(0, 2 * kSavedGameSize + 17));
    // Best times: set, level, frames, speed, a tab between; a line that
    // cannot be read is kept as it stands.
    Put("best_times", "three.txt", "Cavewright\t1\t772\t5\nHollow Keep\t12\t4100\t3\nNight Market\t3\t900\t1\n");
    // Holds a non-number, a missing set, a CRLF ending, out-of-range values and no final newline.
    Put("best_times", "garbled.txt", "Cavewright\t2\tx\t5\n\tno set\nPebble Path\t1\t300\t4\r\nTin Whistle\t0\t1\t9");
  } catch (const std::exception& e) {
    std::cerr << "fuzz_seeds: " << e.what() << "\n";
    return 1;
  }
  std::cout << "fuzz_seeds: " << made << " seed files in " << out.string() << "\n";
  return 0;
}
