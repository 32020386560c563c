/*
 * Reads and writes the plain-text form of level sets, where each tile is one character from a
 * fixed table. ParseTextLevels walks the text line by line as a small state machine: outside a
 * level it accepts blank lines, ';' comments and a "level" header. Right after a header it accepts
 * one optional reserved line, then name and hint lines, then exactly kRows rows of kCols tiles.
 * FormatTextLevels writes the same layout back, and its output parses again under these rules.
 */
#include "engine/TextLevels.h"

#include <cctype>
#include <cstdint>
#include <optional>
#include <sstream>

#include "engine/CommandLine.h"

namespace {
// A character's position in this table is its tile code, so TileChar and TileFromChar undo each
// other for codes 0 to 11.
constexpr char kTileChars[] = ".#=H-Th$GCog";

// Reads one hex digit in either case; -1 marks any other character, and the reserved-line parser
// treats that as an error.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Characters of a UTF-8 string, or -1 when it is not well-formed UTF-8.
long Utf8Length(const std::string& s) {
  long n = 0;
  // Counts characters, not bytes. The lead byte's high bits give the sequence length (1 to 4), and
  // each following byte must have the form 10xxxxxx. A sequence that runs past the end fails.
  // Example: bytes C3 A9 give length 2 and a count of 1, while a lone A9 matches no lead form and
  // gives -1.
  for (size_t i = 0; i < s.size(); ++n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return -1;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return -1;
    // A two-byte sequence led by C0 or C1 encodes a value that fits in one byte, so it is refused.
    if (len == 2 && c < 0xC2) return -1;  // overlong
    i += len;
  }
  return n;
}

std::string TrimRight(const std::string& s) {
  // Carriage returns are stripped along with spaces and tabs. CRLF files therefore parse like LF
  // ones, and trailing blanks never count toward a row's tiles.
  size_t end = s.size();
  while (end > 0 && (s[end - 1] == '\r' || s[end - 1] == ' ' || s[end - 1] == '\t')) --end;
  return s.substr(0, end);
}
}  // namespace

bool IsLevelTextField(const std::string& s, std::size_t max) {
  // An empty text is accepted here; the parser refuses an empty name or hint itself before calling
  // this.
  if (s.empty()) return true;
  if (s.front() == ' ' || s.back() == ' ') return false;
  // Bytes are compared unsigned, so UTF-8 bytes of 0x80 and up pass on to the UTF-8 check, while
  // tabs, other control bytes and DEL are refused.
  for (const char ch : s)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) return false;
  // max limits characters, not bytes: a 40-character name of two-byte letters is 80 bytes and
  // still fits kLevelNameMax.
  const long n = Utf8Length(s);
  return n >= 0 && static_cast<std::size_t>(n) <= max;
}

char TileChar(std::uint8_t tile) { return tile < 12 ? kTileChars[tile] : '?'; }

int TileFromChar(char c) {
  for (int i = 0; i < 12; ++i)
    if (kTileChars[i] == c) return i;
  return -1;
}

TTextParseResult ParseTextLevels(const std::string& text) {
  TTextParseResult result;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  // Every error goes through here. It empties Levels and Texts so a failed parse never returns
  // partial levels, and it prefixes the 1-based number of the line being read.
  auto fail = [&](const std::string& why) {
    result.Ok = false;
    result.Levels.clear();
    result.Texts.clear();
    result.Error = "line " + std::to_string(lineNo) + ": " + why;
    return result;
  };

  // level and texts always point at the last elements of the two vectors. They are taken again
  // after each emplace_back, because growing a vector can move its elements.
  TLevelMap* level = nullptr;
  TLevelText* texts = nullptr;
  int rowsRead = 0;
  // reservedAllowed lasts from a header until the first other line; textAllowed lasts until the
  // first row.
  bool reservedAllowed = false;
  bool textAllowed = false;  // name and hint lines come before the first row
  while (std::getline(in, raw)) {
    ++lineNo;
    const std::string line = TrimRight(raw);
    // Once a header is seen, every line up to the last row counts as content. Blank lines and ';'
    // comments between rows are not skipped and fail as rows of the wrong length.
    const bool inRows = level != nullptr && rowsRead < kRows;
    if (!inRows) {
      if (line.empty() || line[0] == ';') continue;
      // "level" must stand alone or be followed by a space, so a line such as "levels" falls
      // through to the errors below.
      if (line.rfind("level", 0) == 0 && (line.size() == 5 || line[5] == ' ')) {
        result.Levels.emplace_back();
        result.Texts.emplace_back();
        level = &result.Levels.back();
        texts = &result.Texts.back();
        rowsRead = 0;
        reservedAllowed = true;
        textAllowed = true;
        std::string rest = line.substr(5);
        size_t p = rest.find_first_not_of(' ');
        if (p != std::string::npos) {
          rest = rest.substr(p);
          // Digits only: no sign, no spaces, nothing after them. The 32 bits
          // of the record are written as an unsigned number (a garbled
          // negative count dumps as its bit pattern), so any record round
          // trips.
          const std::optional<std::uint64_t> v = ParseWholeNumber(rest, 0, UINT32_MAX);
          if (!v) return fail("level status must be a whole number from 0 to 4294967295, got \"" + rest + "\"");
          // Example: "4294967295" becomes the 32-bit pattern of -1, which is how FormatTextLevels
          // prints a negative status.
          level->Status = static_cast<std::int32_t>(static_cast<std::uint32_t>(*v));
        }
        continue;
      }
      // Outside a level's rows only headers, blanks and comments are allowed. The message says
      // whether no level had begun yet or the previous one was already complete.
      if (level == nullptr) return fail("expected \"level\" to begin a level, got \"" + line + "\"");
      return fail("unexpected text after the 16 rows of a level: \"" + line + "\"");
    }
    // The reserved line is recognised only as the first line after a header; anywhere later it
    // would be read as a tile row.
    if (reservedAllowed && rowsRead == 0 && line.rfind("reserved", 0) == 0) {
      reservedAllowed = false;
      if (line.size() > 8 && line[8] != ' ') return fail("reserved must be followed by a space and 32 hex digits");
      std::string hex = line.substr(8);
      const size_t p = hex.find_first_not_of(' ');
      hex = p == std::string::npos ? std::string() : hex.substr(p);
      // A bare "reserved" leaves an empty hex text and fails here. Each pair of digits then gives
      // one byte, high digit first, so "ff" is 255.
      if (hex.size() != 32) return fail("reserved needs exactly 32 hex digits");
      for (int i = 0; i < 16; ++i) {
        const int hi = HexValue(hex[2 * i]), lo = HexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return fail("reserved has a character that is not a hex digit");
        level->Reserved[i] = static_cast<std::uint8_t>(hi * 16 + lo);
      }
      continue;
    }
    reservedAllowed = false;
    if (textAllowed && rowsRead == 0) {
      const bool isName = line.rfind("name", 0) == 0 && (line.size() == 4 || line[4] == ' ');
      const bool isHint = line.rfind("hint", 0) == 0 && (line.size() == 4 || line[4] == ' ');
      if (isName || isHint) {
        const char* field = isName ? "name" : "hint";
        std::string& value = isName ? texts->Name : texts->Hint;
        // A stored name or hint is never empty, since an empty one fails below, so a non-empty
        // value means this field was already given.
        if (!value.empty()) return fail(std::string("a second ") + field + " line for this level");
        std::string rest = line.substr(4);
        const size_t p = rest.find_first_not_of(' ');
        rest = p == std::string::npos ? std::string() : rest.substr(p);
        const std::size_t max = isName ? kLevelNameMax : kLevelHintMax;
        if (rest.empty()) return fail(std::string(field) + " needs a text after it");
        if (!IsLevelTextField(rest, max))
          return fail(std::string(field) + " must be one line of at most " + std::to_string(max) +
                      " characters (UTF-8, no tabs or control characters)");
        value = rest;
        continue;
      }
    }
    textAllowed = false;
    // Length is counted in bytes after trimming, so a row must hold exactly kCols single-byte tile
    // characters.
    if (line.size() != static_cast<size_t>(kCols))
      return fail("row " + std::to_string(rowsRead + 1) + " has " + std::to_string(line.size()) +
                  " tiles, expected 28");
    for (int c = 0; c < kCols; ++c) {
      const int t = TileFromChar(line[c]);
      if (t < 0) return fail("unknown tile '" + std::string(1, line[c]) + "' in column " + std::to_string(c + 1));
      // Codes above tlCavewright are valid characters of the table but are refused in a set.
      if (t > tlCavewright)  // holes exist only during play; a set never stores them
        return fail("tile '" + std::string(1, line[c]) + "' in column " + std::to_string(c + 1) +
                    " exists only during play");
      level->Tiles[rowsRead][c] = static_cast<std::uint8_t>(t);
    }
    ++rowsRead;
  }
  // A text that ends inside a level fails. lineNo moves one past the last line read, so the
  // message points where the missing rows belong.
  if (level != nullptr && rowsRead < kRows) {
    ++lineNo;
    return fail("level ends after " + std::to_string(rowsRead) + " rows, expected 16");
  }
  // Text with no "level" line at all succeeds with no levels.
  result.Ok = true;
  return result;
}

std::string FormatTiles(const TTileGrid& tiles) {
  std::string out;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) out += TileChar(tiles[r][c]);
    out += '\n';
  }
  return out;
}

std::string FormatTextLevels(const std::vector<TLevelMap>& levels, const std::vector<TLevelText>& texts) {
  static const char* const hex = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < levels.size(); ++i) {
    const TLevelMap& l = levels[i];
    // Levels are separated by a blank line and headed by a ';' comment with the 1-based level
    // number; the parser skips both.
    if (i > 0) out += '\n';
    out += "; level " + std::to_string(i + 1) + "\n";
    // The status is printed as unsigned, so a negative one round trips through the parser's
    // unsigned range.
    out += "level " + std::to_string(static_cast<std::uint32_t>(l.Status)) + "\n";
    bool anyReserved = false;
    for (auto b : l.Reserved) anyReserved |= b != 0;
    // A reserved line is written only when some byte is non-zero. Its digits are lowercase, which
    // HexValue also reads.
    if (anyReserved) {
      out += "reserved ";
      for (auto b : l.Reserved) {
        out += hex[b >> 4];
        out += hex[b & 15];
      }
      out += '\n';
    }
    // texts may be shorter than levels; levels past its end get no name or hint lines.
    if (i < texts.size()) {
      if (!texts[i].Name.empty()) out += "name " + texts[i].Name + "\n";
      if (!texts[i].Hint.empty()) out += "hint " + texts[i].Hint + "\n";
    }
    out += FormatTiles(l.Tiles);
  }
  return out;
}
