// Where the player's own files live. A program folder the player can write
// (the portable folder the game was unpacked or built into) keeps every
// file, as it always has. When the player cannot write it (an installed
// game), the options, the settings, the high scores, the saved games, the
// player's map sets and the completion counts go to the player's folder,
// $XDG_DATA_HOME/cavewright/ (~/.local/share/cavewright/ by default); the
// shipped sets are still read from the program folder, and a shipped set
// that must be written is first copied to the player's "Level Maps".
#pragma once

#include <string>

#include "engine/Global.h"

// The folders chosen for a program folder (they become DataFolders), and
// what the choice means for the player.
struct TDataFolderChoice : TDataFolders {
  bool UserFolder = false;  // Options is the player's folder, made on first use
  std::string Message;      // why nothing the player changes can be kept; empty when all is well
};

// Whether the player may write the program folder and its "Level Maps" (a
// "Level Maps" that is missing decides nothing). Asked once, at start.
bool ProgramFolderWritable(const std::string& programFolder);

// The player's folder for these environment values (null when unset), with
// a trailing '/': $XDG_DATA_HOME/cavewright/ when XDG_DATA_HOME is an
// absolute path, else $HOME/.local/share/cavewright/ when HOME is one; empty
// when neither is.
std::string UserDataFolder(const char* xdgDataHome, const char* home);

// The folders for a program folder (with its trailing '/'). A writable one
// keeps everything; otherwise the player's folder takes the player's files,
// or, with no such folder, the program folder stays in use (nothing can be
// saved) and Message says so.
TDataFolderChoice ChooseDataFolders(const std::string& programFolder, bool programWritable, const char* xdgDataHome,
                                    const char* home);

// Creates the player's folder and its "High Scores" and "Level Maps" where
// they are missing, each with mode 0700 as the XDG rules ask (folders that
// exist are left as they are). False, with the folder and the system's
// reason in `error`, when one cannot be made or is no folder.
bool CreateUserFolder(const std::string& folder, std::string& error);

// Start-up: chooses the folders for this program folder and this process's
// environment, creates the player's folder when it is used, and sets
// DataFolders.Options, DataFolders.LevelMaps and DataFolders.ShippedLevelMaps. An installed
// game (its data found in the installed data folder, not beside the
// executable) always keeps the player's files in the player's folder, even
// when it could write its own (run as root); a portable program folder is
// used while it can be written. When the player's folder cannot be made,
// the program folder stays in use as it is. Returns what the player should
// be told (empty when all is well).
std::string SetUpDataFolders(const std::string& programFolder, bool installed = false);

// Sets DataFolders.Options, DataFolders.LevelMaps and DataFolders.ShippedLevelMaps as
// SetUpDataFolders first chooses them, but creates nothing: for the checks
// made before the program may write anything (a command line that is
// refused writes nothing).
void PointAtDataFolders(const std::string& programFolder, bool installed = false);

// Makes sure that the set can be written in DataFolders.LevelMaps: when only a
// shipped copy exists, it is copied there first (to a side file renamed
// into place, so a failed copy leaves nothing behind). Returns the path to
// write; empty with a message naming the file and the reason in `error` when
// the name is unsafe or the copy fails. With copyShipped false (the set is
// about to be written whole) nothing is copied. A program folder that keeps
// every set gives DataFolders.LevelMaps + name + ".lms" and does nothing else.
std::string PrepareSetForWriting(const std::string& setName, std::string& error, bool copyShipped = true);
