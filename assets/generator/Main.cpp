// cw_assetgen <assets source dir> <program dir>
//
// Builds every picture, sound and tune of the game from the text sources in
// the assets folder and writes them into the program folder: Assets/*.png,
// Sounds/*.wav, Music/*.mid, and copies the help pages (all but their
// README) into Help/.
#include <algorithm>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <vector>
#include <filesystem>
#include <string>

#include "Art.h"
#include "DesignPictures.h"
#include "DesignerPictures.h"
#include "IconPictures.h"
#include "Music.h"
#include "Pictures.h"
#include "RecordsPictures.h"
#include "Sounds.h"
#include "platform/Bitmap.h"

#ifndef CW_VERSION
#define CW_VERSION "0.0.0"
#endif

namespace fs = std::filesystem;

namespace {

// The art sources: the palette first, then every other *.txt in name order,
// so a grid may use grids of files earlier in that order.
TArtBook LoadArt(const fs::path& folder) {
  TArtBook art;
  art.LoadFile((folder / "palette.txt").string());
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file() && e.path().extension() == ".txt" && e.path().filename() != "palette.txt")
      files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) art.LoadFile(f.string());
  return art;
}

void CopyHelp(const fs::path& from, const fs::path& to) {
  if (!fs::is_directory(from)) return;
  for (const auto& e : fs::directory_iterator(from))
    if (e.is_regular_file() && e.path().filename() != "README")
      fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: cw_assetgen <assets source dir> <program dir>\n");
    return 2;
  }
  const fs::path source = argv[1], program = argv[2];
  try {
    for (const char* sub : {"Assets", "Sounds", "Music", "Help"}) fs::create_directories(program / sub);
    // Every caption needs its font; a picture without its text must not
    // pass for a finished one.
    SetFontFolder((program / "Fonts").string());
    for (int style : {int(fsRegular), int(fsBold), int(fsItalic), fsBold | fsItalic}) {
      TFont font;
      font.HeightPx = 12;
      font.Style = style;
      if (TBitmap::TextExtent("Cavewright", font).first <= 0)
        throw std::runtime_error((program / "Fonts").string() +
                                 ": the Liberation Sans fonts are missing or unreadable");
    }

    const TArtBook art = LoadArt(source / "art");
    WritePictures(art, (program / "Assets").string(), CW_VERSION);
    WriteDesignPictures((program / "Assets").string());
    WriteDesignerPictures(art, (program / "Assets").string());
    WriteRecordsPictures((program / "Assets").string());
    WriteIcons(art, (program / "Icons").string());
    WriteSounds((program / "Sounds").string());
    const int tunes = WriteTunes((source / "music").string(), (program / "Music").string());
    if (tunes < 3) throw std::runtime_error((source / "music").string() + ": fewer than three tunes");
    CopyHelp(source / "help", program / "Help");
  } catch (const std::exception& e) {
    CloseFonts();
    std::fprintf(stderr, "cw_assetgen: %s\n", e.what());
    return 1;
  }
  CloseFonts();
  return 0;
}
