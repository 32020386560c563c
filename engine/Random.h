// The program's one uniform random generator. Deterministic for a seed on
// every platform (splitmix64), so a seed replays a whole game.
#pragma once

#include <cstdint>

class TRandom {
 public:
  explicit TRandom(std::uint64_t seed = 1) : state_(seed) {}
  void Seed(std::uint64_t seed) { state_ = seed; }
  // Uniform integer in 0..n-1; 0 when n <= 0.
  int Next(int n) {
    if (n <= 0) return 0;
    const std::uint64_t bound = static_cast<std::uint64_t>(n);
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    std::uint64_t v;
    do {
      v = Raw();
    } while (v >= limit);
    return static_cast<int>(v % bound);
  }

 private:
  std::uint64_t Raw() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint64_t state_;
};
