// Background tunes: note lists in a small text format (see
// assets/music/README) turned into Standard MIDI Files (format 1: a tempo
// track, then one track per part).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TTuneInfo {
  int Tracks = 0;      // instrument tracks, without the tempo track
  double Seconds = 0;  // playing time
};

// Parses a note list and returns the MIDI file's bytes; `origin` names the
// source in error messages (std::runtime_error, "origin:line: ...").
std::vector<std::uint8_t> CompileTune(const std::string& text, const std::string& origin, TTuneInfo* info = nullptr);

// A MIDI variable-length quantity (7 bits a byte, most significant first).
void PutVarLen(std::vector<std::uint8_t>& out, std::uint32_t value);

// Compiles every *.txt in `sourceFolder` into `<outFolder>/<name>.mid` and
// returns how many were written.
int WriteTunes(const std::string& sourceFolder, const std::string& outFolder);
