// Little-endian fields of the fixed-size file records.
#pragma once

#include <cstdint>

// The value is written low byte first through an unsigned copy, so negative numbers keep their
// bits: -1 becomes FF FF FF FF.
inline void PutInt32(std::uint8_t* at, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The bytes are read back in the same order, so 01 00 00 00 gives 1.
inline std::int32_t GetInt32(const std::uint8_t* at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(at[i]) << (8 * i);
  return static_cast<std::int32_t>(v);
}
