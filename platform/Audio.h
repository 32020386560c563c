// Sound through SDL_mixer: wave samples on one voice, and one MIDI player
// (FluidSynth with the system's General MIDI sound font, set up when music first plays)
// with an end-of-tune notice.
// Without an audio device both stay silent and report nothing as playing.
// While nothing plays for a while the device is closed, and reopened by the
// next sound.
// The device belongs to whoever makes the sounds and must outlive them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;
struct _Mix_Music;

class TAudioDevice {
 public:
  TAudioDevice();  // opens the device; Ok() tells whether it opened
  ~TAudioDevice();
  TAudioDevice(const TAudioDevice&) = delete;
  TAudioDevice& operator=(const TAudioDevice&) = delete;
  bool Ok() const { return ok_; }

  // The device itself is closed after kSilenceBeforeCloseMs in which nothing
  // played (its thread stops), and the next sound or tune opens it again.
  // The event loop checks every half second while it is open: the time
  // until the next check (-1 while closed), and the check itself, on the
  // loop's clock in milliseconds.
  static constexpr std::uint64_t kSilenceBeforeCloseMs = 2000;
  static bool MixerOpen();
  // Loads the sound library on a thread of its own, kPreloadDelayMs after
  // the call, so that the first device finds it loaded: the event loop calls
  // it once the first window shows its picture, and the player looks at the
  // start screen meanwhile. Without it the first device loads it.
  static constexpr std::uint32_t kPreloadDelayMs = 1000;
  static void Preload();
  // The loudness of the music and of the effects, 0 (silent) to 100 (full):
  // applied at once to an open mixer, and whenever it opens again.
  static void SetVolumes(int musicPercent, int effectsPercent);
  // The mixer's own volumes, 0 to 128, as it plays now (-1 while closed).
  static int MixerMusicVolume();
  static int MixerEffectsVolume();
  static int SilenceCheckDueIn(std::uint64_t now);
  static void CheckSilence(std::uint64_t now);

 private:
  bool ok_ = false;
};

// Eight (or any number of) samples, played once each on a single channel:
// starting one cuts off the one still playing.
class TWaveVoice {
 public:
  TWaveVoice() = default;
  ~TWaveVoice();
  bool Load(const std::vector<std::string>& paths);  // false if any is missing
  void Play(int index);
  bool Playing() const;

 private:
  struct ChunkDeleter {
    void operator()(Mix_Chunk* c) const;
  };
  std::vector<std::unique_ptr<Mix_Chunk, ChunkDeleter>> chunks_;
};

class TMidiPlayer {
 public:
  TMidiPlayer();
  ~TMidiPlayer();
  // Opens a file (closing the one open); false when it cannot be opened:
  // no device, or no MIDI file. The tune itself, and with the first tune the
  // synthesizer and its sound font, are loaded when it is first played.
  bool Open(const std::string& path);
  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& name) { fileName_ = name; }
  // Plays from the start; on reaching the end, OnFinished runs on the UI
  // thread. False when the tune cannot be loaded or played.
  bool Play();
  void Stop();  // no end-of-tune notice
  bool Playing() const;
  std::function<void()> OnFinished;

  // Used by the event loop to deliver the notice on the UI thread.
  static void DeliverFinished();
  // True when the audio thread has reported the end of a tune not yet delivered.
  static bool FinishedPending();
  // Whether the synthesizer has been set up since the device opened, and how
  // many tunes have been loaded in all (for the tests: music off loads none).
  static bool SynthesizerReady();
  static int TunesLoaded();

 private:
  struct MusicDeleter {
    void operator()(_Mix_Music* m) const;
  };
  std::string tune_;  // the file's bytes, which music_ plays from: declared first, it outlives it
  std::unique_ptr<_Mix_Music, MusicDeleter> music_;
  std::string fileName_;
  bool openable_ = false;  // the open file is a MIDI file, loaded or not yet
  bool playing_ = false;
  std::uint32_t generation_ = 0;  // the play command this player last gave
};
