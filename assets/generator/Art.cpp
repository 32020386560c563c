/*
 * Reads pixel art written as text into a palette of characters mapped to colours and a table of
 * named character grids, then turns grids into bitmaps. LoadFile reads a whole file and passes its
 * text to LoadText, which goes line by line and acts on each line's first word. The palette, grid
 * and compose directives read on to an "end" line. Directives that build from other grids copy
 * them through Find and store results through Define, so a grid must exist before it is used, and
 * no name may be used twice. Define checks cells against the palette as it stands at that moment,
 * so palette lines must come first; that includes '.', which ghost and compose treat as an undrawn
 * cell.
 */
#include "Art.h"

#include <fstream>
#include <sstream>

namespace {

// Splits on any whitespace; a blank line gives an empty vector.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Strips spaces, tabs and carriage returns at both ends, so files with CRLF line ends read like LF
// ones; an all-blank line gives "".
std::string Trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// std::stoi stops at the first character it cannot use, so used must cover the whole word: "12x"
// is refused. Text that is not a number, or is out of int range, makes stoi throw; used is then 0
// and the same error follows. Number("300", 0, 255, ...) throws.
int Number(const std::string& word, int lo, int hi, const std::string& where) {
  size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(word, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != word.size() || value < lo || value > hi)
    throw EArtError(where + ": expected a number " + std::to_string(lo) + ".." + std::to_string(hi) + ", got \"" +
                    word + "\"");
  return value;
}

}  // namespace

void TArtBook::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EArtError(path + ": cannot open");
  std::ostringstream text;
  text << in.rdbuf();
  LoadText(text.str(), path);
}

const TArtBook::TGrid& TArtBook::Find(const std::string& name, const std::string& where) const {
  auto it = grids_.find(name);
  if (it == grids_.end()) throw EArtError(where + ": no grid named \"" + name + "\"");
  return it->second;
}

// Accepted only when it is non-empty, rectangular, uses palette characters only, and its name is
// new (emplace never overwrites).
void TArtBook::Define(const std::string& name, TGrid grid, const std::string& where) {
  if (grid.empty() || grid[0].empty()) throw EArtError(where + ": grid \"" + name + "\" is empty");
  for (const std::string& row : grid) {
    if (row.size() != grid[0].size()) throw EArtError(where + ": grid \"" + name + "\" has rows of different lengths");
    for (char c : row)
      if (!palette_.count(c))
        throw EArtError(where + ": grid \"" + name + "\" uses '" + std::string(1, c) +
                        "', which is not in the palette");
  }
  if (!grids_.emplace(name, std::move(grid)).second)
    throw EArtError(where + ": grid \"" + name + "\" is defined twice");
}

void TArtBook::LoadText(const std::string& text, const std::string& origin) {
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  // Reads lineNo when called, so each message names the line being handled at that moment.
  auto where = [&] { return origin + ":" + std::to_string(lineNo); };
  // Reads the lines of a block up to its "end" line.
  auto block = [&](const std::string& what) {
    std::vector<std::pair<int, std::string>> lines;
    const int start = lineNo;
    while (std::getline(in, raw)) {
      ++lineNo;
      std::string line = Trimmed(raw);
      if (line == "end") return lines;
      lines.emplace_back(lineNo, line);
    }
    // With no "end" before the text runs out, the message names the line that opened the block.
    lineNo = start;
    throw EArtError(where() + ": " + what + " has no \"end\" line");
  };

  while (std::getline(in, raw)) {
    ++lineNo;
    const std::string line = Trimmed(raw);
    // Lines starting with ';' are comments. Any other line here is non-empty, so w[0] exists.
    if (line.empty() || line[0] == ';') continue;
    const std::vector<std::string> w = Words(line);
    const std::string& op = w[0];
    auto need = [&](size_t lo, size_t hi) {
      if (w.size() < lo || w.size() > hi) throw EArtError(where() + ": wrong number of words for \"" + op + "\"");
    };
    if (op == "palette") {
      need(1, 1);
      for (const auto& [no, entry] : block("palette")) {
        // Errors inside a block name the entry's own line.
        lineNo = no;
        if (entry.empty() || entry[0] == ';') continue;
        const std::vector<std::string> p = Words(entry);
        if (p.size() != 4 || p[0].size() != 1)
          throw EArtError(where() + ": a palette line is a character and three numbers");
        const TColor c{std::uint8_t(Number(p[1], 0, 255, where())), std::uint8_t(Number(p[2], 0, 255, where())),
                       std::uint8_t(Number(p[3], 0, 255, where()))};
        // Giving a character the same colour again is accepted; giving it another colour throws.
        auto [it, added] = palette_.emplace(p[0][0], c);
        if (!added && !(it->second == c)) throw EArtError(where() + ": '" + p[0] + "' is already another colour");
      }
    } else if (op == "grid") {
      need(2, 2);
      // Taken before the block is read, so Define's errors name the "grid" line, not the "end"
      // line.
      const std::string at = where();
      TGrid grid;
      for (auto& [no, row] : block("grid " + w[1])) {
        lineNo = no;
        if (row.empty()) throw EArtError(where() + ": empty row inside grid \"" + w[1] + "\"");
        grid.push_back(row);
      }
      Define(w[1], std::move(grid), at);
    } else if (op == "mirror") {
      need(3, 3);
      TGrid g = Find(w[2], where());
      for (std::string& row : g) row.assign(row.rbegin(), row.rend());
      Define(w[1], std::move(g), where());
    } else if (op == "recolor") {
      need(3, 64);
      TGrid g = Find(w[2], where());
      std::map<char, char> swap;
      for (size_t i = 3; i < w.size(); ++i) {
        if (w[i].size() != 3 || w[i][1] != '=')
          throw EArtError(where() + ": a recolour is written a=b, got \"" + w[i] + "\"");
        // Each cell is looked up once, so "a=b b=a" swaps the two without chaining. A later pair
        // for the same character replaces an earlier one.
        swap[w[i][0]] = w[i][2];
      }
      for (std::string& row : g)
        for (char& c : row)
          if (auto it = swap.find(c); it != swap.end()) c = it->second;
      Define(w[1], std::move(g), where());
    } else if (op == "ghost") {
      // ghost Name Src c step phase [fill]: every step-th drawn pixel along
      // the diagonals in colour c, the other drawn pixels in `fill` (or
      // left out): a figure half there, for materialising and faint views.
      need(6, 7);
      TGrid g = Find(w[2], where());
      if (w[3].size() != 1) throw EArtError(where() + ": ghost colour must be one character");
      const int step = Number(w[4], 1, 16, where()), phase = Number(w[5], 0, 15, where());
      if (w.size() == 7 && w[6].size() != 1) throw EArtError(where() + ": ghost fill must be one character");
      const char fill = w.size() == 7 ? w[6][0] : '.';
      for (size_t y = 0; y < g.size(); ++y)
        for (size_t x = 0; x < g[y].size(); ++x)
          if (g[y][x] != '.') g[y][x] = (int(x + y) + phase) % step == 0 ? w[3][0] : fill;
      Define(w[1], std::move(g), where());
    } else if (op == "rows") {
      // rows Name Src first last: a horizontal slice, both rows included.
      need(5, 5);
      const TGrid& src = Find(w[2], where());
      // last's lower bound is first, so the slice is never reversed: from a 10-row source, "rows N
      // S 2 5" keeps rows 2 to 5, four rows.
      const int first = Number(w[3], 0, int(src.size()) - 1, where()),
                last = Number(w[4], first, int(src.size()) - 1, where());
      Define(w[1], TGrid(src.begin() + first, src.begin() + last + 1), where());
    } else if (op == "stack") {
      // At least two sources. Sources of different widths make Define throw for uneven rows.
      need(4, 16);
      TGrid g;
      for (size_t i = 2; i < w.size(); ++i) {
        const TGrid& part = Find(w[i], where());
        g.insert(g.end(), part.begin(), part.end());
      }
      Define(w[1], std::move(g), where());
    } else if (op == "compose") {
      need(4, 4);
      const std::string at = where();
      const int width = Number(w[2], 1, 1000, at), height = Number(w[3], 1, 1000, at);
      // The canvas starts as all '.'.
      TGrid g(size_t(height), std::string(size_t(width), '.'));
      for (const auto& [no, entry] : block("compose " + w[1])) {
        lineNo = no;
        if (entry.empty() || entry[0] == ';') continue;
        const std::vector<std::string> p = Words(entry);
        if (p.size() != 3) throw EArtError(where() + ": a compose line is a grid name and x y");
        const TGrid& part = Find(p[0], where());
        const int ox = Number(p[1], -1000, 1000, where()), oy = Number(p[2], -1000, 1000, where());
        for (size_t y = 0; y < part.size(); ++y)
          for (size_t x = 0; x < part[y].size(); ++x) {
            const int tx = ox + int(x), ty = oy + int(y);
            // '.' is skipped before the bounds check, so a part may reach past the canvas where it
            // is undrawn. Parts placed later overwrite earlier ones.
            if (part[y][x] == '.') continue;
            if (tx < 0 || ty < 0 || tx >= width || ty >= height)
              throw EArtError(where() + ": \"" + p[0] + "\" does not fit inside " + w[1]);
            g[size_t(ty)][size_t(tx)] = part[y][x];
          }
      }
      Define(w[1], std::move(g), at);
    } else {
      throw EArtError(where() + ": unknown directive \"" + op + "\"");
    }
  }
}

TColor TArtBook::Colour(char c) const {
  auto it = palette_.find(c);
  if (it == palette_.end()) throw EArtError(std::string("palette has no '") + c + "'");
  return it->second;
}

TBitmap TArtBook::Render(const std::string& name, int width, int height) const {
  const TGrid& g = Find(name, "art");
  const int w = int(g[0].size()), h = int(g.size());
  // A width or height of 0 accepts any size.
  if ((width && w != width) || (height && h != height))
    throw EArtError("grid \"" + name + "\" is " + std::to_string(w) + " x " + std::to_string(h) + ", expected " +
                    std::to_string(width) + " x " + std::to_string(height));
  TBitmap bmp(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bmp.SetPixel(x, y, palette_.at(g[size_t(y)][size_t(x)]));
  return bmp;
}
