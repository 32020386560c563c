#include "engine/LevelList.h"

#include <algorithm>
#include <cstdio>

#include "engine/LevelNames.h"
#include "engine/Levels.h"

void TLevelList::PageRange(int i, int& first, int& last) const {
  first = kLevelsPerPage * i + 1;
  last = std::min(kLevelsPerPage * i + kLevelsPerPage, Count());
}

std::string TLevelList::PageCaption(int i) const {
  int first = 0, last = 0;
  PageRange(i, first, last);
  char text[48];
  if (first >= last) std::snprintf(text, sizeof text, "Level %3.3d", first);
  else std::snprintf(text, sizeof text, "Levels %3.3d - %3.3d", first, last);
  return text;
}

void TLevelList::LoadLevels(const std::string& setName) {
  Levels.clear();
  NamesText.clear();
  NameLines.clear();
  Named = false;
  NamesMoved = false;
  Levels = ReadSet(setName);
  // A names file that cannot be read shows no names; the organizer's Done
  // then says why it cannot write the set.
  ReadNamesFile(setName, NamesText);
  NameLines = SplitNameLines(NamesText);
  Named = !NameLines.empty();
  // Lines past the last level belong to no level: a level added later must
  // not inherit one.
  if (Named) NameLines.resize(Levels.size());
}

bool TLevelList::FetchLevel(int n) {
  if (n < 1 || n > Count()) return false;
  Scratch = Levels[static_cast<size_t>(n - 1)];
  return true;
}

TPageSpan TLevelList::MoveSelection(int t) {
  const int s = Selection;
  if (s < 1 || s > Count() || t < 1 || t > Count() || t == s) return {};
  const int a = PageOf(s), b = PageOf(t);
  const auto from = Levels.begin() + (s - 1), to = Levels.begin() + (t - 1);
  // Moving down the list shifts the levels between up by one, and the other
  // way round: a rotation of the range either way.
  if (s < t) std::rotate(from, from + 1, to + 1);
  else std::rotate(to, from, from + 1);
  if (Named && NameLines.size() == Levels.size()) {
    const auto tf = NameLines.begin() + (s - 1), tt = NameLines.begin() + (t - 1);
    if (s < t) std::rotate(tf, tf + 1, tt + 1);
    else std::rotate(tt, tf, tf + 1);
    NamesMoved = true;
  }
  Selection = t;
  return {std::min(a, b), std::max(a, b)};
}

bool TLevelList::DeleteSelection(int& fromPage) {
  if (Selection <= 0 || Selection > Count()) return false;
  fromPage = PageOf(Selection);
  if (Named && NameLines.size() == Levels.size()) {
    NameLines.erase(NameLines.begin() + (Selection - 1));
    NamesMoved = true;
  }
  Levels.erase(Levels.begin() + (Selection - 1));
  if (Selection > Count()) --Selection;
  return true;
}

bool TLevelList::ResetSolved() {
  bool changed = false;
  for (TLevelMap& level : Levels)
    if (level.Status > 1) {
      level.Status = 1;
      changed = true;
    }
  return changed;
}
