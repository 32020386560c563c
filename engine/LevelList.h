// The levels of one map set as the level picker and the organizer hold them:
// the copies in memory, pages of twelve, the selection, and the organizer's
// edits on them (move, delete, reset). No drawing here: the level browser
// (design/LevelBrowser.h) draws what this decides.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Global.h"

constexpr int kLevelsPerPage = 12;

// A range of page pictures to draw again, From..To inclusive; empty when
// From > To.
struct TPageSpan {
  int From = 0, To = -1;
  bool Empty() const { return From > To; }
};

class TLevelList {
 public:
  std::vector<TLevelMap> Levels;  // level n is Levels[n - 1]
  // The set's names file as read (NamesText) and its lines as stored, moved
  // and deleted with their levels: one line per level when the set has a
  // names file (Named), else none; a line the game cannot show moves as it
  // is. NamesMoved: a move or deletion changed their order, so the names
  // file must be written with the set.
  std::string NamesText;
  std::vector<std::string> NameLines;
  bool Named = false;
  bool NamesMoved = false;
  // For each level, the number it had when the set was read, moved and
  // deleted with it (the solutions kept for the levels follow them), and
  // how many levels were read.
  std::vector<int> Origins;
  int LoadedCount = 0;
  std::int32_t FirstLevel = 1;   // level shown in slot 1
  std::int32_t CurrentPage = 0;  // page whose picture is highlighted
  std::int32_t Selection = 0;    // selected level; 0 = none
  TLevelMap Scratch;             // the level last fetched

  int Count() const { return static_cast<int>(Levels.size()); }
  // (n - 1) / 12, truncating toward zero: PageOf(0) is 0.
  static int PageOf(int n) { return (n - 1) / kLevelsPerPage; }
  // Pages needed for the levels: (count + 11) / 12.
  int PageCount() const { return (Count() + kLevelsPerPage - 1) / kLevelsPerPage; }
  // First and last level of page i; the last page ends at the last level.
  void PageRange(int i, int& first, int& last) const;
  // "Levels 013 - 024", or "Level 025" for a page of one level.
  std::string PageCaption(int i) const;

  // Empties Levels and reads level 1, 2, 3 ... of the set until one cannot
  // be read, and the set's names. Throws EInOutError when the set file
  // cannot be opened at all.
  void LoadLevels(const std::string& setName);
  // Copies level n into Scratch; false (Scratch untouched) when there is none.
  bool FetchLevel(int n);

  // ---- the organizer's edits, on the copies only --------------------------
  // Takes the selected level out and puts it back as level t (the levels
  // between close up); it stays selected as level t. Gives the pages whose
  // pictures changed (the old page of the selection to t's page). Nothing
  // happens, and an empty span comes back, when nothing is selected, t is
  // the selection itself or t is not a level.
  TPageSpan MoveSelection(int t);
  // Removes the selected level; the selection stays on the same number, or
  // on the new last level when the last was deleted (0 when none is left).
  // False, changing nothing, when nothing is selected. `fromPage` receives
  // the page of the deleted level: every page picture from it on shifted.
  bool DeleteSelection(int& fromPage);
  // Every SOLVED level (status 2 or more) becomes TESTED OK (1); true when
  // at least one did.
  bool ResetSolved();
};
