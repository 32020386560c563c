/*
 * Compiles a line-based text notation for tunes into Standard MIDI Files of format 1, and compiles
 * a whole folder of such sources. CompileTune reads the text one line at a time. It strips
 * comments, buffers repeat blocks and replays them, and sends settings to the newest track and
 * note lines to playLine. playLine appends note-on and note-off events at each track's running
 * tick. Once parsing ends, every track must last as long as the first. The output is a header, a
 * conductor track with title, tempo and time signature, then one track per part, all closed at
 * that common length. WriteTunes runs CompileTune over each .txt source in name order and writes
 * one .mid per source.
 */
#include "Music.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>

namespace {

// The header's time division and the base of every duration: a whole note is 4 × 480 = 1920 ticks.
constexpr int kTicksPerQuarter = 480;

// Order exists so that, when a note ends exactly where the next one on the same pitch starts, the
// old note-off is written before the new note-on and does not silence it.
struct TEvent {
  std::uint32_t Tick = 0;
  int Order = 0;  // at the same tick: note-offs (0) before everything else (1)
  std::vector<std::uint8_t> Bytes;
};

// Parsing state for one part: Tick is the cursor where the next token starts, and LastDuration is
// reused by any token written without "/duration".
struct TTrack {
  std::string Name;
  int Channel = 0;  // 0-based
  int Program = 0, Volume = 100, Pan = 64, Velocity = 90, Legato = 90;
  std::uint32_t Tick = 0;
  int LastDuration = kTicksPerQuarter;
  std::vector<TEvent> Events;
};

// General MIDI percussion key numbers, meant for tracks on channel index 9.
const std::map<std::string, int>& DrumNames() {
  static const std::map<std::string, int> names = {{"kick", 36}, {"rim", 37},     {"snare", 38},  {"clap", 39},
                                                   {"tom3", 43}, {"phat", 44},    {"hat", 42},    {"ohat", 46},
                                                   {"tom2", 47}, {"crash", 49},   {"tom1", 50},   {"ride", 51},
                                                   {"tamb", 54}, {"cowbell", 56}, {"shaker", 70}, {"wood", 76}};
  return names;
}

// A note name such as C4, F#3, Bb5 (C4 = 60), a drum name, or nNN.
int ParsePitch(const std::string& s, const std::string& where) {
  if (auto it = DrumNames().find(s); it != DrumNames().end()) return it->second;
  auto bad = [&] { return std::runtime_error(where + ": not a note: \"" + s + "\""); };
  // "nNN" gives a raw key number. All of the text after 'n' must be digits, so "n6x" fails because
  // stoi stops early, and the value must lie in 0..127.
  if (s.size() >= 2 && s[0] == 'n') {
    size_t used = 0;
    int v = -1;
    try {
      v = std::stoi(s.substr(1), &used);
    } catch (const std::exception&) {
      throw bad();
    }
    if (used != s.size() - 1 || v < 0 || v > 127) throw bad();
    return v;
  }
  // Semitones above C for the letters A to G. For example, F#3 is 5 + 1 + (3 + 1) × 12 = 54, and
  // C4 is 0 + 5 × 12 = 60. A letter with an accidental but no octave, such as "Bb", is rejected.
  static const int steps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (s.empty() || s[0] < 'A' || s[0] > 'G') throw bad();
  int pitch = steps[s[0] - 'A'];
  size_t i = 1;
  if (i < s.size() && (s[i] == '#' || s[i] == 'b')) pitch += s[i++] == '#' ? 1 : -1;
  if (i >= s.size()) throw bad();
  size_t used = 0;
  int octave = 0;
  try {
    octave = std::stoi(s.substr(i), &used);
  } catch (const std::exception&) {
    throw bad();
  }
  if (used != s.size() - i) throw bad();
  const int midi = pitch + (octave + 1) * 12;
  if (midi < 0 || midi > 127) throw bad();
  return midi;
}

// 1, 2, 4, 8, 16, 32, optionally dotted (".") or triplet ("t").
int ParseDuration(const std::string& s, const std::string& where) {
  std::string base = s;
  int num = 1, den = 1;
  if (!base.empty() && base.back() == '.') {
    base.pop_back();
    num = 3;
    den = 2;
  } else if (!base.empty() && base.back() == 't') {
    base.pop_back();
    num = 2;
    den = 3;
  }
  static const std::map<std::string, int> ticks = {{"1", 1920}, {"2", 960},  {"4", 480},
                                                   {"8", 240},  {"16", 120}, {"32", 60}};
  auto it = ticks.find(base);
  if (it == ticks.end()) throw std::runtime_error(where + ": not a duration: \"" + s + "\"");
  return it->second * num / den;
}

// Expects exactly the keyword and one integer. v starts at lo - 1, so a stoi failure falls out of
// range, and leftover characters such as "12x" fail the used check.
int Setting(const std::vector<std::string>& w, int lo, int hi, const std::string& where) {
  if (w.size() != 2) throw std::runtime_error(where + ": \"" + w[0] + "\" takes one number");
  size_t used = 0;
  int v = lo - 1;
  try {
    v = std::stoi(w[1], &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != w[1].size() || v < lo || v > hi)
    throw std::runtime_error(where + ": \"" + w[0] + "\" must be " + std::to_string(lo) + ".." + std::to_string(hi));
  return v;
}

// Writes the low `bytes` bytes of value, most significant first.
void PutBe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(std::uint8_t(value >> (8 * i)));
}

// Writes a chunk: the four tag characters, a 32-bit big-endian body length, then the body.
void PutChunk(std::vector<std::uint8_t>& out, const char* tag, const std::vector<std::uint8_t>& body) {
  out.insert(out.end(), tag, tag + 4);
  PutBe(out, std::uint32_t(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
}

// The body of a track chunk: events in time order as delta times, closed
// by End of Track at `endTick`.
std::vector<std::uint8_t> TrackBody(std::vector<TEvent> events, std::uint32_t endTick) {
  // The sort is stable, so at tick 0 the track name and setup events, added first, stay ahead of
  // the first note-ons that share their Order.
  std::stable_sort(events.begin(), events.end(), [](const TEvent& a, const TEvent& b) {
    return a.Tick != b.Tick ? a.Tick < b.Tick : a.Order < b.Order;
  });
  std::vector<std::uint8_t> body;
  std::uint32_t now = 0;
  for (const TEvent& e : events) {
    // Events are sorted, so each delta is non-negative. A note-off never passes the track's final
    // tick, because legato is at most 100% and a drum hit is at most its length, so endTick - now
    // cannot wrap.
    PutVarLen(body, e.Tick - now);
    now = e.Tick;
    body.insert(body.end(), e.Bytes.begin(), e.Bytes.end());
  }
  PutVarLen(body, endTick - now);
  body.insert(body.end(), {0xFF, 0x2F, 0x00});
  return body;
}

// A meta event: 0xFF, its type, a variable-length byte count, then the data. It sorts with Order
// 1.
TEvent Meta(std::uint32_t tick, std::uint8_t type, const std::vector<std::uint8_t>& data) {
  TEvent e{tick, 1, {0xFF, type}};
  PutVarLen(e.Bytes, std::uint32_t(data.size()));
  e.Bytes.insert(e.Bytes.end(), data.begin(), data.end());
  return e;
}

TEvent TextMeta(std::uint32_t tick, std::uint8_t type, const std::string& text) {
  return Meta(tick, type, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace

// Writes 7-bit groups, most significant first, with 0x80 set on every group but the last. For
// example, 480 = 3 × 128 + 96 becomes 0x83 0x60, and 0 becomes a single 0x00. Five groups cover
// any 32-bit value.
void PutVarLen(std::vector<std::uint8_t>& out, std::uint32_t value) {
  std::uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = std::uint8_t(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (n > 1) out.push_back(std::uint8_t(groups[--n] | 0x80));
  out.push_back(groups[0]);
}

std::vector<std::uint8_t> CompileTune(const std::string& text, const std::string& origin, TTuneInfo* info) {
  std::string title = "Untitled";
  int tempo = 120, beats = 4, beatUnit = 4;
  std::vector<TTrack> tracks;
  // Lines inside an open "repeat" block, replayed at "endrepeat".
  struct TRepeat {
    int Count;
    std::vector<std::pair<int, std::string>> Lines;
  };
  // A stack, so that repeat blocks can nest.
  std::vector<TRepeat> repeats;

  auto playLine = [&](const std::string& line, const std::string& where) {
    if (tracks.empty()) throw std::runtime_error(where + ": notes before the first \"track\"");
    TTrack& t = tracks.back();
    std::istringstream in(line);
    for (std::string token; in >> token;) {
      if (token == "|") continue;
      std::string pitches = token;
      // A token without "/" takes the track's last duration, so "C4/8 D4 E4" gives three eighth
      // notes.
      int length = t.LastDuration;
      if (auto slash = token.find('/'); slash != std::string::npos) {
        pitches = token.substr(0, slash);
        length = ParseDuration(token.substr(slash + 1), where);
        t.LastDuration = length;
      }
      if (pitches != "r") {
        // Drum notes are cut to at most 120 ticks. Other notes last legato percent of their
        // length, at least 1 tick; for example, length 480 at legato 90 ends 432 ticks later.
        const bool drum = t.Channel == 9;
        const std::uint32_t off =
            t.Tick + std::uint32_t(drum ? std::min(length, 120) : std::max(1, length * t.Legato / 100));
        std::istringstream parts(pitches);
        // A chord such as "C4+E4+G4/4" adds one on and off pair per pitch, all at the same ticks.
        for (std::string p; std::getline(parts, p, '+');) {
          const int pitch = ParsePitch(p, where);
          t.Events.push_back(
              {t.Tick, 1, {std::uint8_t(0x90 | t.Channel), std::uint8_t(pitch), std::uint8_t(t.Velocity)}});
          t.Events.push_back({off, 0, {std::uint8_t(0x80 | t.Channel), std::uint8_t(pitch), 0}});
        }
      }
      // The cursor advances for notes and for the rest "r" alike.
      t.Tick += std::uint32_t(length);
    }
  };

  std::function<void(const std::string&, const std::string&)> handle;
  handle = [&](const std::string& line, const std::string& where) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    if (w.empty()) return;
    const std::string& op = w[0];
    if (op == "title") {
      // The title is the rest of the line after the keyword, with leading spaces removed, so inner
      // spaces are kept.
      title = line.substr(line.find("title") + 5);
      title.erase(0, title.find_first_not_of(' '));
    } else if (op == "tempo") {
      tempo = Setting(w, 30, 300, where);
    } else if (op == "time") {
      if (w.size() != 3) throw std::runtime_error(where + ": \"time\" takes beats and beat unit");
      beats = Setting({w[0], w[1]}, 1, 16, where);
      beatUnit = Setting({w[0], w[2]}, 1, 16, where);
    } else if (op == "track") {
      TTrack t;
      // The offset 6 skips "track" and one separator. A bare "track" gets the name "Part".
      t.Name = w.size() > 1 ? line.substr(line.find("track") + 6) : "Part";
      t.Channel = int(tracks.size());
      // Tracks take channels in order but skip index 9, so the tenth track gets index 10. A later
      // "channel 10" line sets index 9 and makes the track a drum part.
      if (t.Channel >= 9) ++t.Channel;
      tracks.push_back(t);
    } else if (op == "channel" || op == "program" || op == "volume" || op == "pan" || op == "velocity" ||
               op == "legato") {
      if (tracks.empty()) throw std::runtime_error(where + ": \"" + op + "\" before the first \"track\"");
      TTrack& t = tracks.back();
      // Written 1-based in the text, stored 0-based.
      if (op == "channel") t.Channel = Setting(w, 1, 16, where) - 1;
      if (op == "program") t.Program = Setting(w, 0, 127, where);
      if (op == "volume") t.Volume = Setting(w, 0, 127, where);
      if (op == "pan") t.Pan = Setting(w, 0, 127, where);
      if (op == "velocity") t.Velocity = Setting(w, 1, 127, where);
      if (op == "legato") t.Legato = Setting(w, 10, 100, where);
    } else {
      // Any line that is not a keyword is read as notes for the newest track.
      playLine(line, where);
    }
  };

  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    const std::string where = origin + ":" + std::to_string(lineNo);
    // Text after ';' is a comment. Trailing spaces, tabs and carriage returns are trimmed, so CRLF
    // sources parse the same way.
    std::string line = raw.substr(0, raw.find(';'));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.pop_back();
    line.erase(0, line.find_first_not_of(" \t"));
    if (line.empty()) continue;
    if (line.rfind("repeat ", 0) == 0) {
      std::istringstream rw(line);
      std::string op, count, extra;
      rw >> op >> count >> extra;
      repeats.push_back({Setting({op, count}, 1, 64, where), {}});
      continue;
    }
    if (line == "endrepeat") {
      if (repeats.empty()) throw std::runtime_error(where + ": \"endrepeat\" without \"repeat\"");
      TRepeat r = std::move(repeats.back());
      repeats.pop_back();
      // The block's lines play Count times. If an outer block is still open, they are appended to
      // it instead, so "repeat 2" inside "repeat 3" plays six times. Each line keeps its own line
      // number for error messages.
      for (int i = 0; i < r.Count; ++i)
        for (const auto& [no, l] : r.Lines) {
          if (repeats.empty()) handle(l, origin + ":" + std::to_string(no));
          else repeats.back().Lines.emplace_back(no, l);
        }
      continue;
    }
    if (!repeats.empty()) {
      // Tracks cannot be opened inside a repeat. Any other keyword line, such as "tempo", is
      // replayed with the block.
      if (line.rfind("track", 0) == 0) throw std::runtime_error(where + ": \"track\" inside a repeat");
      repeats.back().Lines.emplace_back(lineNo, line);
      continue;
    }
    handle(line, where);
  }
  if (!repeats.empty()) throw std::runtime_error(origin + ": a \"repeat\" has no \"endrepeat\"");
  if (tracks.empty()) throw std::runtime_error(origin + ": no tracks");
  // The first track's length sets the end tick for every track, including the conductor.
  const std::uint32_t length = tracks[0].Tick;
  for (const TTrack& t : tracks)
    if (t.Tick != length)
      throw std::runtime_error(origin + ": track \"" + t.Name + "\" lasts " + std::to_string(t.Tick) +
                               " ticks, the first " + std::to_string(length));

  std::vector<std::uint8_t> file;
  std::vector<std::uint8_t> header;
  PutBe(header, 1, 2);  // format 1
  // The track count includes the conductor track as well as one per part.
  PutBe(header, std::uint32_t(tracks.size() + 1), 2);
  PutBe(header, kTicksPerQuarter, 2);
  PutChunk(file, "MThd", header);

  // For example, tempo 120 gives 500000 microseconds per quarter note.
  const std::uint32_t microsPerQuarter = std::uint32_t(60'000'000 / tempo);
  int unitLog = 0;
  while ((1 << unitLog) < beatUnit) ++unitLog;
  std::vector<TEvent> conductor = {
      TextMeta(0, 0x03, title),
      Meta(0, 0x51,
           {std::uint8_t(microsPerQuarter >> 16), std::uint8_t(microsPerQuarter >> 8), std::uint8_t(microsPerQuarter)}),
      Meta(0, 0x58, {std::uint8_t(beats), std::uint8_t(unitLog), 24, 8})};
  PutChunk(file, "MTrk", TrackBody(conductor, length));

  for (TTrack& t : tracks) {
    const std::uint8_t ch = std::uint8_t(t.Channel);
    std::vector<TEvent> events = {TextMeta(0, 0x03, t.Name),
                                  {0, 1, {std::uint8_t(0xC0 | ch), std::uint8_t(t.Program)}},
                                  {0, 1, {std::uint8_t(0xB0 | ch), 7, std::uint8_t(t.Volume)}},
                                  {0, 1, {std::uint8_t(0xB0 | ch), 10, std::uint8_t(t.Pan)}},
                                  {0, 1, {std::uint8_t(0xB0 | ch), 91, 40}}};
    events.insert(events.end(), t.Events.begin(), t.Events.end());
    PutChunk(file, "MTrk", TrackBody(std::move(events), length));
  }
  if (info) {
    info->Tracks = int(tracks.size());
    // Ticks divided by 480 give quarter notes, which at `tempo` per minute give seconds; for
    // example, 3840 ticks at 120 is 4 seconds.
    info->Seconds = double(length) / kTicksPerQuarter * 60.0 / tempo;
  }
  return file;
}

int WriteTunes(const std::string& sourceFolder, const std::string& outFolder) {
  namespace fs = std::filesystem;
  std::vector<fs::path> sources;
  for (const auto& entry : fs::directory_iterator(sourceFolder))
    if (entry.is_regular_file() && entry.path().extension() == ".txt") sources.push_back(entry.path());
  std::sort(sources.begin(), sources.end());
  int written = 0;
  for (const fs::path& src : sources) {
    const std::string name = src.stem().string();
    // The stem becomes the output file name, so only letters, digits, spaces, '-' and '_' are
    // allowed.
    const bool safe = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
             c == '_';
    });
    if (!safe)
      throw std::runtime_error(src.string() + ": a tune's file name may hold only letters, digits, spaces, - and _");
    std::ifstream in(src, std::ios::binary);
    if (!in) throw std::runtime_error(src.string() + ": cannot open");
    std::ostringstream text;
    text << in.rdbuf();
    TTuneInfo info;
    const std::vector<std::uint8_t> bytes = CompileTune(text.str(), src.string(), &info);
    const std::string path = outFolder + "/" + name + ".mid";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The stream's failure state covers both opening and writing the file.
    if (!out) throw std::runtime_error(path + ": cannot write");
    std::printf("  %s.mid: %d parts, %.0f s\n", name.c_str(), info.Tracks, info.Seconds);
    ++written;
  }
  return written;
}
