// The eight sound effects, synthesised and written as mono 16-bit PCM WAV
// files at 44100 Hz: the rate the game opens its audio device at, so that
// loading a sample does not resample it (which costs far more than the
// whole rest of opening the play window).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kSampleRate = 44100;

// The bytes of a WAV file holding `samples` (mono, 16-bit, kSampleRate).
std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples);

// Writes StartGame.wav ... DigHole.wav into `folder`; throws
// std::runtime_error when a file cannot be written.
void WriteSounds(const std::string& folder);
