/*
 * Defines the game's shared state, held in one set of globals that every engine step reads and
 * changes. It also holds the current host, with a do-nothing host used whenever none is set, and
 * the conversions between grid cells and screen pixels. The movement tables are built here too:
 * ComputeCellFlags derives each cell's movement flags from the tiles around it. RecomputeCellFlags
 * applies this to CurrentLevel.Tiles, so it must run again whenever those tiles change. Name
 * lookups for game and actor states are included.
 */
#include "engine/Global.h"

#include "engine/Host.h"

TGameRecord Game;
TLevelMap CurrentLevel;
std::array<std::array<std::uint8_t, kCols>, kRows> CellFlags{};
bool RedrawBackground = false;
std::string SelectedMapSet;
std::int32_t SelectedLevel = 0;
std::int32_t DesignerLevel = 0;
std::string NoticeText = "Level saved";
std::uint8_t ExtrasResumeState = gsNone;
TDataFolders DataFolders;

namespace {
TGameHost NullHost;
// Host() therefore always has an object to return; SetHost(nullptr) puts the do-nothing host back.
TGameHost* CurrentHost = &NullHost;

// Tiles an actor can move into sideways (and, for the climb test, from below).
bool OpenSideways(std::uint8_t t) {
  switch (t) {
    case tlEmpty:
    case tlLadder:
    case tlHiddenLadder:
    case tlTreasure:
    case tlGuard:
    case tlCavewright:
    case tlHole: return true;
    default: return false;
  }
}
// Adds rope to the sideways set, so a ladder can be climbed up into a rope tile.
bool OpenAbove(std::uint8_t t) { return OpenSideways(t) || t == tlRope; }
// These are the tiles an actor would drop through when standing above them, trap doors and hidden
// ladders among them.
bool FallsInto(std::uint8_t t) {
  switch (t) {
    case tlEmpty:
    case tlRope:
    case tlTrapDoor:
    case tlHiddenLadder:
    case tlTreasure:
    case tlGuard:
    case tlCavewright:
    case tlHole: return true;
    default: return false;
  }
}
}  // namespace

TGameHost& Host() { return *CurrentHost; }
void SetHost(TGameHost* host) { CurrentHost = host ? host : &NullHost; }

TPoint CellToPixel(int row, int col) { return {col * kCellW + kFieldX, row * kCellH + kFieldY}; }

// Because division truncates toward zero, (-1)/kCellW is 0 for any cell width above 1. A point
// just left of or above the field therefore still maps to cell 0.
TCell PixelToCell(int x, int y) {
  // Integer division truncates toward zero, as the guards' rules expect.
  return {(y - kFieldY) / kCellH, (x - kFieldX) / kCellW};
}

std::uint8_t StateDirection(std::uint8_t state) {
  // The top bit is masked off, so a state with it set gives the same direction as the state
  // without it.
  switch (state & 0x7F) {
    case asRunLeft:
    case asRopeLeft: return dirLeft;
    case asRunRight:
    case asRopeRight: return dirRight;
    case asClimbOut:
    case asClimbUp: return dirUp;
    case asClimbDown:
    case asFalling: return dirDown;
    default: return dirNone;
  }
}

TPoint StepOffset(std::uint8_t direction, int step) {
  int dx = 0, dy = 0;
  switch (direction) {
    case dirUp: dy = -1; break;
    case dirDown: dy = 1; break;
    case dirLeft: dx = -1; break;
    case dirRight: dx = 1; break;
    default: return {0, 0};
  }
  // Step 0 moves 6 pixels sideways or 8 vertically; any other step moves 7 either way. An unknown
  // direction gives no offset.
  if (step == 0) return {dx * 6, dy * 8};
  return {dx * 7, dy * 7};
}

void RecomputeCellFlags() { ComputeCellFlags(CurrentLevel.Tiles, CellFlags); }

void ComputeCellFlags(const TTileGrid& t, TTileGrid& flags) {
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const std::uint8_t own = t[r][c];
      std::uint8_t f = 0;
      if (c > 0) {
        const std::uint8_t n = t[r][c - 1];
        // An open neighbour gives the rope flag when this cell is a rope and the walk flag
        // otherwise. A rope neighbour always gives the rope flag.
        if (OpenSideways(n)) f |= (own == tlRope) ? CanRopeLeft : CanWalkLeft;
        else if (n == tlRope) f |= CanRopeLeft;
      }
      if (c < kCols - 1) {
        const std::uint8_t n = t[r][c + 1];
        if (OpenSideways(n)) f |= (own == tlRope) ? CanRopeRight : CanWalkRight;
        else if (n == tlRope) f |= CanRopeRight;
      }
      // Climbing up is allowed only from a ladder, and only into an open or rope tile.
      if (r > 0 && own == tlLadder && OpenAbove(t[r - 1][c])) f |= CanClimbUp;
      if (r < kRows - 1) {
        const std::uint8_t n = t[r + 1][c];
        if (n == tlLadder) {
          f |= LadderBelow;
        } else if (FallsInto(n)) {
          // A ladder or rope cell keeps its sideways flags and gains Unsupported. Any other cell
          // above a fall-through tile loses all its flags and gets Unsupported alone, so it can
          // only fall. The bottom row never gets Unsupported.
          if (own == tlLadder || own == tlRope) f |= Unsupported;
          else f = Unsupported;
        }
      }
      flags[r][c] = f;
    }
  }
}

bool GuardBelow(int row, int col) {
  if (row >= kRows - 1) return false;
  // Guards are numbered from 1, and the count is capped at kMaxGuards.
  for (int i = 1; i <= Game.GuardCount && i <= kMaxGuards; ++i) {
    const TCell cell = PixelToCell(Game.Guards[i].X, Game.Guards[i].Y);
    if (cell.Row == row + 1 && cell.Col == col) return true;
  }
  return false;
}

void ResetGameForPlayWindow() {
  Game.Level = 0;
  Game.State = gsNone;
  Game.MapSetName = "Cavewright";
  Game.Score = 0;
  Game.PendingScore = 0;
  Game.Lives = 0;
  Game.Holes.clear();
  // Reserving room for 64 holes means the first holes added do not reallocate.
  Game.Holes.reserve(64);
  DesignerLevel = 0;
  Game.ShowDebug = false;
  Game.EditProtected = false;
  Game.Demo = false;
}

std::string CutMapSetName(const std::string& name) {
  return name.size() > static_cast<size_t>(kMapSetNameMax) ? name.substr(0, kMapSetNameMax) : name;
}

const char* GameStateName(std::uint8_t state) {
  switch (state) {
    case gsNone: return "None";
    case gsLoading: return "Loading";
    case gsReady: return "Ready";
    case gsPlaying: return "Playing";
    case gsEnding: return "Ending";
    case gsPaused: return "Paused";
    case gsGameOver: return "Game Over";
    case gsDesigning: return "Designing";
    default: return "Unknown";
  }
}

const char* GameStateId(std::uint8_t state) {
  static const char* const names[] = {"gsNone",     "gsLoading", "gsReady",  "gsPlaying",  "gsDigLeft",
                                      "gsDigRight", "gsEnding",  "gsPaused", "gsGameOver", "gsDesigning"};
  // The table follows the state numbers 0 to 9 in order; any larger value gives "gsUnknown".
  return state < 10 ? names[state] : "gsUnknown";
}

const char* ActorStateId(std::uint8_t state) {
  static const char* const names[] = {"asWaiting",  "asStandLeft", "asStand",     "asStandRight", "asRunLeft",
                                      "asRunRight", "asRopeLeft",  "asRopeRight", "asTrapped",    "asClimbOut",
                                      "asClimbUp",  "asClimbDown", "asFalling",   "asHanging",    "asDigLeft",
                                      "asDigRight", "asReborn"};
  // There are 17 names in state order; any value from 17 up gives "asUnknown".
  return state < 17 ? names[state] : "asUnknown";
}
