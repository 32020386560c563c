// The level browser's arithmetic without a window: pages of twelve and their
// captions, the organizer's moves and deletions, and resetting SOLVED.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/LevelList.h"

namespace {

// A list of `count` levels; level n carries n in its reserved bytes, so
// the tests can tell which level ended up where.
TLevelList ListOf(int count) {
  TLevelList list;
  for (int n = 1; n <= count; ++n) {
    TLevelMap level;
    level.Reserved[0] = static_cast<std::uint8_t>(n);
    level.Reserved[1] = static_cast<std::uint8_t>(n >> 8);
    list.Levels.push_back(level);
  }
  return list;
}

int Id(const TLevelList& list, int n) {
  const TLevelMap& l = list.Levels.at(static_cast<size_t>(n - 1));
  return l.Reserved[0] | (l.Reserved[1] << 8);
}

std::vector<std::string> Captions(const TLevelList& list) {
  std::vector<std::string> captions;
  for (int i = 0; i < list.PageCount(); ++i) captions.push_back(list.PageCaption(i));
  return captions;
}

}  // namespace

TEST(LevelList, PagesOfTwelveAndTheirCaptions) {
  EXPECT_EQ(TLevelList::PageOf(0), 0);
  EXPECT_EQ(TLevelList::PageOf(1), 0);
  EXPECT_EQ(TLevelList::PageOf(12), 0);
  EXPECT_EQ(TLevelList::PageOf(13), 1);
  EXPECT_EQ(TLevelList::PageOf(25), 2);

  EXPECT_EQ(Captions(ListOf(0)), std::vector<std::string>{});
  EXPECT_EQ(Captions(ListOf(1)), std::vector<std::string>{"Level 001"});
  EXPECT_EQ(Captions(ListOf(24)), (std::vector<std::string>{"Levels 001 - 012", "Levels 013 - 024"}));
  EXPECT_EQ(Captions(ListOf(25)), (std::vector<std::string>{"Levels 001 - 012", "Levels 013 - 024", "Level 025"}));
  EXPECT_EQ(Captions(ListOf(1000)).back(), "Levels 997 - 1000");
}

TEST(LevelList, FetchCopiesOnlyExistingLevels) {
  TLevelList list = ListOf(3);
  ASSERT_TRUE(list.FetchLevel(3));
  EXPECT_EQ(list.Scratch.Reserved[0], 3);
  EXPECT_FALSE(list.FetchLevel(0));
  EXPECT_FALSE(list.FetchLevel(4));
  EXPECT_EQ(list.Scratch.Reserved[0], 3) << "a failed fetch leaves the scratch level alone";
}

TEST(LevelList, MovesRenumberTheLevelsBetween) {
  struct TCase {
    int Count, From, To;
    std::vector<int> Expect;  // ids of levels 1..Count after the move
    TPageSpan Pages;
  };
  std::vector<int> ident67;
  for (int n = 1; n <= 67; ++n) ident67.push_back(n);
  // 67 onto 14: 14 is the old 67, the old 14..66 become 15..67.
  std::vector<int> down = ident67;
  down.erase(down.begin() + 66);
  down.insert(down.begin() + 13, 67);
  // 14 onto 67: 67 is the old 14, the old 15..67 become 14..66.
  std::vector<int> up = ident67;
  up.erase(up.begin() + 13);
  up.push_back(14);
  const TCase cases[] = {
      {67, 67, 14, down, {1, 5}},
      {67, 14, 67, up, {1, 5}},
      {30,
       5,
       30,
       {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 5},
       {0, 2}},
      {3, 1, 2, {2, 1, 3}, {0, 0}},
  };
  for (const TCase& c : cases) {
    TLevelList list = ListOf(c.Count);
    list.Selection = c.From;
    const TPageSpan span = list.MoveSelection(c.To);
    std::vector<int> ids;
    for (int n = 1; n <= list.Count(); ++n) ids.push_back(Id(list, n));
    EXPECT_EQ(ids, c.Expect) << c.From << " onto " << c.To;
    EXPECT_EQ(list.Selection, c.To) << "the moved level stays selected";
    EXPECT_EQ(span.From, c.Pages.From);
    EXPECT_EQ(span.To, c.Pages.To);
  }

  // Moving 67 onto 14 and back restores the order.
  TLevelList list = ListOf(67);
  list.Selection = 67;
  list.MoveSelection(14);
  list.MoveSelection(67);
  for (int n = 1; n <= 67; ++n) ASSERT_EQ(Id(list, n), n);
}

TEST(LevelList, RefusedMovesChangeNothing) {
  for (auto [selection, target] : {std::pair{0, 3}, {3, 3}, {3, 0}, {3, 6}, {9, 2}}) {
    TLevelList list = ListOf(5);
    list.Selection = selection;
    EXPECT_TRUE(list.MoveSelection(target).Empty()) << selection << " onto " << target;
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(Id(list, n), n);
    EXPECT_EQ(list.Selection, selection);
  }
}

TEST(LevelList, Deletions) {
  struct TCase {
    int Count, Selected;
    int Selection;  // after the deletion
    int FromPage;
    std::vector<std::string> Captions;
  };
  const TCase cases[] = {
      // The last of 30: 29 is selected and the third page reads 025 - 029.
      {30, 30, 29, 2, {"Levels 001 - 012", "Levels 013 - 024", "Levels 025 - 029"}},
      // The last of 13: the second page is gone, 12 is selected.
      {13, 13, 12, 1, {"Levels 001 - 012"}},
      // The only level: nothing left, nothing selected.
      {1, 1, 0, 0, {}},
      // One in the middle: the selection stays on its number.
      {25, 5, 5, 0, {"Levels 001 - 012", "Levels 013 - 024"}},
  };
  for (const TCase& c : cases) {
    TLevelList list = ListOf(c.Count);
    list.Selection = c.Selected;
    int fromPage = -1;
    ASSERT_TRUE(list.DeleteSelection(fromPage));
    EXPECT_EQ(list.Count(), c.Count - 1);
    EXPECT_EQ(list.Selection, c.Selection) << "deleting " << c.Selected << " of " << c.Count;
    EXPECT_EQ(fromPage, c.FromPage);
    EXPECT_EQ(Captions(list), c.Captions);
    for (int n = 1; n <= list.Count(); ++n) EXPECT_EQ(Id(list, n), n < c.Selected ? n : n + 1);
  }

  TLevelList none = ListOf(4);
  int fromPage = -1;
  EXPECT_FALSE(none.DeleteSelection(fromPage)) << "nothing selected";
  none.Selection = 5;
  EXPECT_FALSE(none.DeleteSelection(fromPage)) << "a selection beyond the levels";
  EXPECT_EQ(none.Count(), 4);
}

TEST(LevelList, ResetTurnsSolvedIntoTestedOk) {
  TLevelList list = ListOf(4);
  const int statuses[] = {0, 1, 2, 7};
  for (int i = 0; i < 4; ++i) list.Levels[static_cast<size_t>(i)].Status = statuses[i];
  EXPECT_TRUE(list.ResetSolved());
  std::vector<int> after;
  for (const TLevelMap& l : list.Levels) after.push_back(l.Status);
  EXPECT_EQ(after, (std::vector<int>{0, 1, 1, 1}));
  EXPECT_FALSE(list.ResetSolved()) << "nothing SOLVED is left: no change";
}

TEST(LevelList, NamesMoveAndGoWithTheirLevels) {
  // Every level's name is its id: after moves and a deletion each level must
  // still carry its own.
  TLevelList list = ListOf(30);
  list.Named = true;
  // Line 7 is one the game cannot show: it moves as it is stored.
  for (int n = 1; n <= 30; ++n)
    list.NameLines.push_back("Level " + std::to_string(n) + (n == 5 ? "\tHint" : n == 7 ? "\x01\r" : ""));
  list.Selection = 5;
  list.MoveSelection(30);
  list.Selection = 29;
  list.MoveSelection(2);
  int fromPage = 0;
  list.Selection = 10;
  ASSERT_TRUE(list.DeleteSelection(fromPage));
  ASSERT_EQ(list.NameLines.size(), list.Levels.size());
  EXPECT_TRUE(list.NamesMoved);
  for (int n = 1; n <= list.Count(); ++n) {
    const int id = Id(list, n);
    EXPECT_EQ(list.NameLines[static_cast<size_t>(n - 1)], "Level " + std::to_string(id) +
                                                              (id == 5   ? "\tHint"
                                                               : id == 7 ? "\x01\r"
                                                                         : ""))
        << "level " << n << ": the hint travels too";
  }

  // A set without names keeps none, whatever moves.
  TLevelList plain = ListOf(5);
  plain.Selection = 1;
  plain.MoveSelection(5);
  ASSERT_TRUE(plain.DeleteSelection(fromPage));
  EXPECT_TRUE(plain.NameLines.empty());
  EXPECT_FALSE(plain.NamesMoved);
}
