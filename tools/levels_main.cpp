// cavewright-levels: turns a level map set file into its text form and back.
//
//   cavewright-levels dump SET.lms            print the set as text
//   cavewright-levels build TEXT -o SET.lms   write the set described by TEXT
//   cavewright-levels check SET.lms|TEXT      check every level (one line each)
//
// A dump built back gives the same file byte for byte (status, reserved bytes
// and tiles). Level names and hints, which the set file has no room for, go
// to the names file beside it (SET.names, engine/LevelNames.h): build writes
// it (or removes a stale one when no level has a name), dump reads it. Exit status: 0 done, 1 the input was bad, a file failed or
// (check) a level failed, 2 the command line was wrong.
#include <array>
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
#include "engine/FileWrite.h"
#include "engine/LevelCheck.h"
#include "engine/FileRead.h"
#include "engine/LevelNames.h"
#include "engine/Levels.h"
#include "engine/TextLevels.h"

namespace {

constexpr const char* kUsage =
    "usage: cavewright-levels dump SET.lms\n"
    "       cavewright-levels build TEXT -o SET.lms\n"
    "       cavewright-levels check SET.lms|TEXT\n";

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
          std::cerr << "cavewright-levels: warning: " << path << ": level " << i + 1 << " row " << r + 1
                    << " column " << c + 1 << " holds tile code " << int(levels[i].Tiles[r][c])
                    << ", which is not a stored tile\n";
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

// Checks every level of a set file or a text set: the designer's rules and
// whether each chest and then the top row can be reached (guards ignored).
int Check(const std::string& path) {
  std::string data;
  const bool binary = path.size() > 4 && path.compare(path.size() - 4, 4, ".lms") == 0;
  if (!ReadWholeFile(path, binary ? kMaxSetFileBytes : kMaxTextSetBytes, binary ? "level map set file" : "text set",
                     data))
    return 1;
  std::vector<TLevelMap> levels;
  if (binary) {
    levels = DecodeLevelSet(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    if (data.size() % kLevelRecordSize != 0)
      std::cerr << "cavewright-levels: warning: " << path << " ends in an incomplete record\n";
  } else {
    TTextParseResult parsed = ParseTextLevels(data);
    if (!parsed.Ok) {
      std::cerr << "cavewright-levels: " << path << ": " << parsed.Error << "\n";
      return 1;
    }
    levels = std::move(parsed.Levels);
  }
  if (levels.empty()) {
    std::cerr << "cavewright-levels: " << path << " holds no levels\n";
    return 1;
  }
  bool allOk = true;
  for (size_t i = 0; i < levels.size(); ++i) {
    const TLevelCheck result = CheckLevel(levels[i].Tiles);
    char number[16];
    std::snprintf(number, sizeof number, "%3.3d", static_cast<int>(i + 1));
    std::string line = std::string("level ") + number + ": ";
    if (result.Ok()) {
      line += "ok";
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
  std::string Command;  // dump, build, check; empty for --help
  std::string Input, Output;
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
  } else {
    throw TUsageError("unknown command \"" + a.Command + "\"");
  }
  return a;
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
  return Build(args.Input, args.Output);
}
