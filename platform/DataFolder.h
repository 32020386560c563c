// Where the game's files are: a program folder the player unpacked or built
// keeps them beside the executable (the portable layout); an installed game
// keeps them in a data folder found from the executable's folder by a
// relative path (share/games/cavewright beside games/), so that the whole
// install can be moved to another root and still find its data.
#pragma once

#include <string>

// True when the folder holds the game's files (the start screen's picture).
bool HoldsGameFiles(const std::string& folder);

// The folder to use, with a trailing '/': exeFolder when it holds the game's
// files (exactly as a program folder always did), else exeFolder + installed
// (a relative path, lexically normalised) when that does, else exeFolder
// (the start then fails naming a file there).
std::string FindGameFolder(const std::string& exeFolder, const std::string& installed);

// Whether the folder FindGameFolder gives for these is the installed data
// folder rather than the executable's own (a portable program folder).
bool IsInstalledGameFolder(const std::string& exeFolder, const std::string& installed);

// The relative path from the executable's folder to the installed data
// folder, as the build was configured (e.g. "../share/games/cavewright").
std::string InstalledDataPath();
