#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>
#include <stdexcept>

namespace {

// A mixing buffer in seconds and floating point; notes are added into it.
class TTape {
 public:
  explicit TTape(double seconds) : s_(size_t(seconds * kSampleRate), 0.0) {}

  // Adds a voice from `start` for `length` seconds. `wave` maps a phase in
  // cycles to -1..1; `freq` gives the frequency at time t (seconds into the
  // note); the envelope has a linear attack and an exponential decay.
  void Add(double start, double length, const std::function<double(double)>& wave,
           const std::function<double(double)>& freq, double volume, double attack, double decay) {
    const size_t first = size_t(start * kSampleRate);
    const size_t count = size_t(length * kSampleRate);
    double phase = 0;
    for (size_t i = 0; i < count && first + i < s_.size(); ++i) {
      const double t = double(i) / kSampleRate;
      double env = t < attack ? t / attack : std::exp(-(t - attack) / decay);
      const double tail = length - t;  // short release so no note ends in a click
      if (tail < 0.004) env *= tail / 0.004;
      s_[first + i] += volume * env * wave(phase);
      phase += freq(t) / kSampleRate;
    }
  }

  // Adds filtered noise: `cutoff` (0..1) smooths it, lower is duller. The
  // values were chosen at 22050 samples a second; the filter keeps its
  // corner frequency at any rate.
  void Noise(double start, double length, double volume, double cutoff, double attack, double decay,
             const std::function<double(double)>& shape = nullptr) {
    const size_t first = size_t(start * kSampleRate);
    const size_t count = size_t(length * kSampleRate);
    double low = 0;
    const double smooth = 1.0 - std::pow(1.0 - cutoff, 22050.0 / kSampleRate);
    for (size_t i = 0; i < count && first + i < s_.size(); ++i) {
      const double t = double(i) / kSampleRate;
      seed_ = seed_ * 1664525u + 1013904223u;
      const double white = double(seed_ >> 8) / double(1u << 24) * 2.0 - 1.0;
      low += smooth * (white - low);
      double env = t < attack ? t / attack : std::exp(-(t - attack) / decay);
      if (length - t < 0.004) env *= (length - t) / 0.004;
      if (shape) env *= shape(t);
      s_[first + i] += volume * env * low;
    }
  }

  // Scales to a common peak and rounds to 16 bits, with a short fade at
  // both ends.
  std::vector<std::int16_t> Finish(double peak = 0.7) const {
    double top = 1e-9;
    for (double v : s_) top = std::max(top, std::abs(v));
    std::vector<std::int16_t> out(s_.size());
    const size_t fade = kSampleRate / 400;
    for (size_t i = 0; i < s_.size(); ++i) {
      double v = s_[i] / top * peak;
      if (i < fade) v *= double(i) / fade;
      if (s_.size() - i <= fade) v *= double(s_.size() - 1 - i) / fade;
      out[i] = std::int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
    }
    return out;
  }

 private:
  std::vector<double> s_;
  std::uint32_t seed_ = 12345;
};

constexpr double kPi = std::numbers::pi;

double Sine(double p) { return std::sin(2 * kPi * p); }
double Triangle(double p) { return 4 * std::abs(p - std::floor(p + 0.5)) - 1; }
// A square wave with its harsh top harmonics left out (five odd partials).
double SoftSquare(double p) {
  double v = 0;
  for (int k = 1; k <= 9; k += 2) v += std::sin(2 * kPi * k * p) / k;
  return v * 0.9;
}
// A brassy tone: the first six harmonics falling off.
double Brass(double p) {
  double v = 0;
  for (int k = 1; k <= 6; ++k) v += std::sin(2 * kPi * k * p) / (k * 1.3);
  return v * 0.6;
}
// A bell: the fundamental with inharmonic partials.
double Bell(double p) { return 0.6 * Sine(p) + 0.25 * Sine(p * 2.76) + 0.15 * Sine(p * 5.4); }

double Note(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }
std::function<double(double)> Fixed(double f) {
  return [f](double) { return f; };
}

std::vector<std::int16_t> StartGame() {
  // C5 E5 G5 C6, rising, the last held.
  TTape t(0.62);
  const int notes[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) {
    const double len = i == 3 ? 0.36 : 0.11;
    t.Add(i * 0.085, len, SoftSquare, Fixed(Note(notes[i])), 0.5, 0.004, i == 3 ? 0.14 : 0.06);
    t.Add(i * 0.085, len, Sine, Fixed(Note(notes[i] + 12)), 0.25, 0.004, 0.05);
  }
  return t.Finish();
}

std::vector<std::int16_t> GameOver() {
  // G4 E4 C4, then a long low G3 that sags and wobbles.
  TTape t(1.25);
  const int notes[] = {67, 64, 60};
  for (int i = 0; i < 3; ++i) t.Add(i * 0.2, 0.22, Triangle, Fixed(Note(notes[i])), 0.6, 0.005, 0.12);
  t.Add(
      0.6, 0.65, Triangle,
      [](double s) { return Note(55) * (1.0 - 0.04 * s) * (1.0 + 0.015 * std::sin(2 * kPi * 6 * s)); }, 0.7, 0.01, 0.3);
  t.Add(0.6, 0.65, SoftSquare, Fixed(Note(43)), 0.2, 0.01, 0.3);
  return t.Finish();
}

std::vector<std::int16_t> ButtonClick() {
  // A short soft tick: a damped sine and a breath of noise.
  TTape t(0.045);
  t.Add(
      0, 0.045, Sine, [](double s) { return 1400.0 - 6000.0 * s; }, 0.8, 0.001, 0.008);
  t.Noise(0, 0.02, 0.15, 0.3, 0.0005, 0.004);
  return t.Finish(0.45);
}

std::vector<std::int16_t> CollectTreasure() {
  // Two bright bell strokes a fifth apart, with a sparkle on top.
  TTape t(0.6);
  t.Add(0, 0.6, Bell, Fixed(Note(88)), 0.6, 0.002, 0.12);
  t.Add(0.07, 0.53, Bell, Fixed(Note(95)), 0.6, 0.002, 0.16);
  t.Add(0.07, 0.3, Sine, Fixed(Note(107)), 0.12, 0.002, 0.05);
  return t.Finish();
}

std::vector<std::int16_t> IllegalAction() {
  // Two low buzzes, dull and short: a "no".
  TTape t(0.32);
  auto buzz = [](double p) { return std::tanh(3.0 * Triangle(p)) * 0.8; };
  t.Add(0, 0.12, buzz, Fixed(147), 0.7, 0.004, 0.2);
  t.Add(0, 0.12, buzz, Fixed(156), 0.5, 0.004, 0.2);
  t.Add(0.17, 0.14, buzz, Fixed(131), 0.7, 0.004, 0.2);
  t.Add(0.17, 0.14, buzz, Fixed(139), 0.5, 0.004, 0.2);
  return t.Finish(0.6);
}

std::vector<std::int16_t> LevelComplete() {
  // A little fanfare: G4 G4 G4 C5 ... E5 G5, ending on a held C-major chord.
  TTape t(1.35);
  struct Step {
    double at, len;
    int note;
  };
  const Step steps[] = {{0, 0.1, 67},    {0.12, 0.1, 67}, {0.24, 0.1, 67},
                        {0.36, 0.2, 72}, {0.6, 0.1, 76},  {0.72, 0.1, 79}};
  for (const Step& s : steps) t.Add(s.at, s.len, Brass, Fixed(Note(s.note)), 0.55, 0.01, 0.25);
  for (int n : {72, 76, 79, 84}) t.Add(0.84, 0.5, Brass, Fixed(Note(n)), 0.3, 0.015, 0.35);
  t.Add(0.84, 0.5, Sine, Fixed(Note(48)), 0.35, 0.015, 0.35);
  return t.Finish();
}

std::vector<std::int16_t> KillCW() {
  // A falling wail with a shaking vibrato and a thud at the end.
  TTape t(0.95);
  t.Add(
      0, 0.75, SoftSquare,
      [](double s) { return (880.0 * std::pow(0.12, s / 0.75)) * (1.0 + 0.06 * std::sin(2 * kPi * 14 * s)); }, 0.55,
      0.005, 0.6);
  t.Noise(0.7, 0.25, 0.8, 0.08, 0.002, 0.06);
  t.Add(
      0.7, 0.25, Sine, [](double s) { return 90.0 - 120.0 * s; }, 0.6, 0.002, 0.07);
  return t.Finish();
}

std::vector<std::int16_t> DigHole() {
  // Two scrapes of gritty noise, the second lower and longer.
  TTape t(0.3);
  auto grit = [](double s) { return 0.6 + 0.4 * std::sin(2 * kPi * 55 * s); };
  t.Noise(0, 0.11, 0.9, 0.35, 0.003, 0.05, grit);
  t.Noise(0.12, 0.18, 0.9, 0.2, 0.005, 0.07, grit);
  t.Add(
      0.12, 0.12, Triangle, [](double s) { return 160.0 - 300.0 * s; }, 0.25, 0.002, 0.04);
  return t.Finish(0.6);
}

void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(std::uint8_t(value >> (8 * i)));
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(tag[i]));
}

}  // namespace

std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples) {
  const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  PutLe(out, 36 + dataBytes, 4);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutLe(out, 16, 4);               // size of the format chunk
  PutLe(out, 1, 2);                // PCM
  PutLe(out, 1, 2);                // mono
  PutLe(out, kSampleRate, 4);      // samples per second
  PutLe(out, kSampleRate * 2, 4);  // bytes per second
  PutLe(out, 2, 2);                // bytes per sample frame
  PutLe(out, 16, 2);               // bits per sample
  PutTag(out, "data");
  PutLe(out, dataBytes, 4);
  for (std::int16_t s : samples) PutLe(out, std::uint16_t(s), 2);
  return out;
}

void WriteSounds(const std::string& folder) {
  const std::pair<const char*, std::vector<std::int16_t> (*)()> sounds[] = {{"StartGame", StartGame},
                                                                            {"GameOver", GameOver},
                                                                            {"ButtonClick", ButtonClick},
                                                                            {"CollectTreasure", CollectTreasure},
                                                                            {"IllegalAction", IllegalAction},
                                                                            {"LevelComplete", LevelComplete},
                                                                            {"KillCW", KillCW},
                                                                            {"DigHole", DigHole}};
  for (const auto& [name, make] : sounds) {
    const std::vector<std::uint8_t> bytes = EncodeWav(make());
    const std::string path = folder + "/" + name + ".wav";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error(path + ": cannot write");
  }
}
