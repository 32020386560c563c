// Shared helpers for the headless engine tests: load a level from text into
// the game, record what the rules ask of the window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/Global.h"
#include "engine/Host.h"
#include "support/RecordingHost.h"

// Puts 16 rows of 28 text-level characters into CurrentLevel.Tiles (rows
// given may be fewer than 16: the rest are filled with solid floor '=').
void LoadTiles(const std::vector<std::string>& rows);
// Resets Game to a fresh play-window state and installs the host.
void ResetGame(TRecordingHost& host);

// Whole files as bytes, for checking what was written byte for byte.
std::string ReadBytes(const std::filesystem::path& p);
void WriteBytes(const std::filesystem::path& p, const std::string& bytes);

// Puts an actor exactly on a cell.
void PutOnCell(TActor& actor, int row, int col);
// A hole at (row, col) one update away from having filled in.
THole HoleAboutToFill(int row, int col);

// Level n of the quick test sets: the hero starts top-left beside a chest on
// row 0, so taking the chest and stepping on completes it; a ladder in row
// 5, column n, and n in the reserved bytes tell the levels apart.
TLevelMap QuickLevel(int n, std::int32_t status = 0);
// The bytes of a set file holding these levels.
std::string SetBytes(const std::vector<TLevelMap>& levels);

// Runs `check` as an unprivileged player: root passes every access check,
// so as root it runs in a child that has become "nobody" (uid and gid
// 65534). True when the check held.
bool AsPlayer(const std::function<bool()>& check);
