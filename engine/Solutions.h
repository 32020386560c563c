// Where a level's solution (a recording that completes it, as
// cavewright-sim plays it) is found: one the level designer's proof found,
// kept for the player beside his sets ("<set>.solutions/NNN.txt" in the
// folder of his set files), or one shipped in the program folder
// ("Demos/<set>/NNN.txt"). A designer's solution names the tiles it was
// found for ("# tiles <fingerprint>"), so one whose level has since been
// changed is never offered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Global.h"

// A short hex fingerprint of a level's tiles.
std::string TilesFingerprint(const TTileGrid& tiles);
// The fingerprint a solution's text names, or empty.
std::string SolutionFingerprint(const std::string& text);

// DataFolders.LevelMaps + set + ".solutions/"; empty for an unsafe name.
std::string PlayerSolutionsFolder(const std::string& set);
std::string PlayerSolutionPath(const std::string& set, int level);

// The file of the solution to show for level `level` of `set`, whose tiles
// are `tiles`: the player's own when it was found for these tiles, else the
// shipped one; empty when there is none.
std::string FindSolution(const std::string& programFolder, const std::string& set, int level, const TTileGrid& tiles);

// Keeps a solution found for the level (a script's text), with the tiles'
// fingerprint in its header. False with the reason.
bool StoreSolution(const std::string& set, int level, const TTileGrid& tiles, const std::string& script,
                   std::string& error);

// The organizer's edits: `order` holds, for each new position i (0-based),
// the old number of the level now there; a level's solution moves with it
// and a deleted level's goes. Failures are left as they are (a solution
// whose level changed is never offered, see the fingerprint).
void RenumberSolutions(const std::string& set, const std::vector<int>& order, int oldCount);
