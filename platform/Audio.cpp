// Sound through SDL_mixer: one effect channel and the music stream.
// SDL_mixer is loaded when the first audio device opens, not linked: at the
// program's start the dynamic loader would map and relocate it and all it
// links (FluidSynth, GLib, PulseAudio, JACK and the decoders), about a third
// of the instructions to the first window.
#include "platform/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/FileRead.h"

namespace {

// The SDL_mixer functions used here, looked up in the library once loaded.
// clang-format off
#define CW_MIXER_FUNCTIONS(X) \
  X(Mix_AllocateChannels) \
  X(Mix_CloseAudio) \
  X(Mix_FreeChunk) \
  X(Mix_FreeMusic) \
  X(Mix_HaltChannel) \
  X(Mix_HaltMusic) \
  X(Mix_HookMusicFinished) \
  X(Mix_Init) \
  X(Mix_LoadMUS_RW) \
  X(Mix_LoadWAV_RW) \
  X(Mix_OpenAudio) \
  X(Mix_PlayChannel) \
  X(Mix_PlayMusic) \
  X(Mix_Playing) \
  X(Mix_PlayingMusic) \
  X(Mix_QuerySpec) \
  X(Mix_Quit) \
  X(Mix_SetSoundFonts) \
  X(Mix_Volume) \
  X(Mix_VolumeMusic)
// clang-format on
struct TMixerLibrary {
#define CW_MIXER_POINTER(name) decltype(&::name) name = nullptr;
  CW_MIXER_FUNCTIONS(CW_MIXER_POINTER)
#undef CW_MIXER_POINTER
};
TMixerLibrary gMix;

constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

// Loads SDL_mixer (once; kept for the rest of the run). False, said once,
// when it is missing or lacks a function: the game is then silent.
bool LoadMixer() {
  static int state = 0;  // 0 not tried, 1 loaded, -1 failed
  if (state != 0) return state > 0;
  state = -1;
  void* lib = dlopen(kMixerLibrary, RTLD_LAZY | RTLD_LOCAL);
  if (!lib) {
    std::fprintf(stderr, "Cavewright: no sound: cannot load SDL_mixer: %s\n", dlerror());
    return false;
  }
  TMixerLibrary loaded;
  bool complete = true;
#define CW_MIXER_LOOKUP(name)                                           \
  loaded.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name)); \
  complete = complete && loaded.name != nullptr;
  CW_MIXER_FUNCTIONS(CW_MIXER_LOOKUP)
#undef CW_MIXER_LOOKUP
  if (!complete) {
    std::fprintf(stderr, "Cavewright: no sound: this SDL_mixer lacks a function the game needs\n");
    dlclose(lib);
    return false;
  }
  gMix = loaded;
  state = 1;
  return true;
}

// True while a device owner has the mixer (sounds can be loaded and
// played); the devices that opened or share it.
bool gDeviceOpen = false;
int gDeviceUsers = 0;

// The mixer's own device is closed while nothing plays, so that its thread
// does not run for silence, and opened again, in the format it had, by the
// next sound. A loaded tune keeps it open (the synthesizer belongs to the
// open device).
bool gMixerOpen = false;
int gMixerFreq = 0;
Uint16 gMixerFormat = 0;
int gMixerChannels = 0;
int gMusicLoaded = 0;
std::uint64_t gSilentSince = 0;  // 0: not seen silent since it last played
std::uint64_t gNextSilenceCheck = 0;
constexpr std::uint64_t kSilenceCheckMs = 500;
int gMusicVolume = MIX_MAX_VOLUME;  // the mixer's scale, 0..128
int gEffectsVolume = MIX_MAX_VOLUME;

void ApplyVolumes() {
  gMix.Mix_Volume(-1, gEffectsVolume);
  gMix.Mix_VolumeMusic(gMusicVolume);
}

// End-of-tune bookkeeping shared with the audio thread. Each play command
// gets a generation number; the hook reports the generation that was
// playing, and a deliberate stop clears it first so that the halt it causes
// reports nothing.
std::atomic<std::uint32_t> gPlayingGeneration{0};
std::atomic<std::uint32_t> gFinishedGeneration{0};
std::uint32_t gNextGeneration = 0;
TMidiPlayer* gCurrentPlayer = nullptr;  // UI thread only
Uint32 gWakeEvent = 0;                  // an SDL user event that wakes the loop

void MusicFinishedHook() {
  // Audio thread (or inside Mix_HaltMusic on the UI thread): no SDL_mixer
  // calls here, only the flag and a wake-up for the event loop.
  const std::uint32_t gen = gPlayingGeneration.exchange(0);
  if (gen == 0) return;
  gFinishedGeneration.store(gen);
  if (gWakeEvent != 0 && gWakeEvent != static_cast<Uint32>(-1)) {
    SDL_Event e{};
    e.type = gWakeEvent;
    SDL_PushEvent(&e);
  }
}

// Looked at without opening it: SDL_mixer opens the sound font itself.
bool FileReadable(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

// The largest files read whole: a long orchestral MIDI file, a sample of a
// minute of CD sound. Anything larger is no tune or sound of the game's, and
// is refused before it is read (it would otherwise be taken into memory).
constexpr std::uintmax_t kMaxTuneBytes = 4u << 20;
constexpr std::uintmax_t kMaxSoundBytes = 16u << 20;

// The MIDI decoder accepts any bytes and "plays" them as silence; a file that
// does not start as a standard MIDI file (or its RIFF wrapping) is refused.
bool LooksLikeMidi(const std::string& bytes) {
  return bytes.size() >= 4 && (bytes.compare(0, 4, "MThd") == 0 || bytes.compare(0, 4, "RIFF") == 0);
}

// The MIDI synthesizer and its sound font cost start-up time and several
// megabytes: they are set up when a tune is first played, not when the
// device opens or a tune is chosen. Counted for the tests.
bool gSynthReady = false;
int gTunesLoaded = 0;

void MusicFinishedHook();

// Opens the mixer's device (again), with one voice for the effects and the
// end-of-tune hook. The first open picks the format; a reopen asks for the
// same, which the loaded samples are in.
bool OpenMixer() {
  if (gMixerOpen) return true;
  bool opened = false;
  if (gMixerFreq != 0) {
    opened = gMix.Mix_OpenAudio(gMixerFreq, gMixerFormat, gMixerChannels, 1024) == 0;
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (opened && (gMix.Mix_QuerySpec(&freq, &format, &channels) == 0 || freq != gMixerFreq || format != gMixerFormat ||
                   channels != gMixerChannels)) {
      gMix.Mix_CloseAudio();  // the samples would play at the wrong speed
      opened = false;
    }
  } else {
    opened = gMix.Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
    if (!opened) opened = gMix.Mix_OpenAudio(22050, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
    if (opened) gMix.Mix_QuerySpec(&gMixerFreq, &gMixerFormat, &gMixerChannels);
  }
  if (!opened) {
    std::fprintf(stderr, "Cavewright: no sound: %s\n", Mix_GetError());
    return false;
  }
  gMix.Mix_AllocateChannels(1);  // effects share one voice
  ApplyVolumes();
  gMix.Mix_HookMusicFinished(MusicFinishedHook);
  gMixerOpen = true;
  gSilentSince = 0;
  return true;
}

void CloseMixer() {
  if (!gMixerOpen) return;
  gMix.Mix_HookMusicFinished(nullptr);
  gMix.Mix_HaltMusic();
  gMix.Mix_HaltChannel(-1);
  gMix.Mix_CloseAudio();
  gMixerOpen = false;
  gNextSilenceCheck = 0;
}

// The sound font FluidSynth itself would load ("synth.default-soundfont", as
// its packager set it), asked of the library SDL_mixer plays MIDI through;
// empty when the library is not there.
std::string FluidSynthDefault() {
  void* lib = nullptr;
  for (const char* name : {"libfluidsynth.so.3", "libfluidsynth.so.2"})
    if ((lib = dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
  if (!lib) return {};
  using TNew = void* (*)();
  using TDelete = void (*)(void*);
  using TDefault = int (*)(void*, const char*, char**);
  auto create = reinterpret_cast<TNew>(dlsym(lib, "new_fluid_settings"));
  auto destroy = reinterpret_cast<TDelete>(dlsym(lib, "delete_fluid_settings"));
  auto getDefault = reinterpret_cast<TDefault>(dlsym(lib, "fluid_settings_getstr_default"));
  std::string path;
  if (create && destroy && getDefault) {
    if (void* settings = create()) {
      char* value = nullptr;
      if (getDefault(settings, "synth.default-soundfont", &value) == 0 && value) path = value;
      destroy(settings);
    }
  }
  dlclose(lib);
  return path;
}

// The General MIDI sound font: the one the system chose among those
// installed, else FluidSynth's own default, else the first of the places
// distributions keep one. Empty when there is none.
std::string FindSoundFont() {
  const std::string system = "/usr/share/sounds/sf2/default-GM.sf2";
  if (FileReadable(system)) return system;
  if (const std::string own = FluidSynthDefault(); !own.empty() && FileReadable(own)) return own;
  static constexpr const char* kKnown[] = {
      "/usr/share/soundfonts/default.sf2",    "/usr/share/soundfonts/FluidR3_GM.sf2",
      "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
      "/usr/share/soundfonts/TimGM6mb.sf2",   "/app/share/soundfonts/default.sf2",
  };
  for (const char* path : kKnown)
    if (FileReadable(path)) return path;
  return {};
}

// Sets up the synthesizer; false when there is no sound font to play the
// tunes with (said once), and the music stays off.
bool PrepareSynthesizer() {
  if (gSynthReady) return true;
  // The player's own choice (SDL_SOUNDFONTS, which SDL_mixer reads) wins.
  if (const char* own = std::getenv("SDL_SOUNDFONTS"); !own || !*own) {
    const std::string font = FindSoundFont();
    if (font.empty()) {
      static bool told = false;
      if (!told)
        std::fprintf(stderr,
                     "Cavewright: no music: no General MIDI sound font was found (install one, such as "
                     "timgm6mb-soundfont, or name its file in SDL_SOUNDFONTS)\n");
      told = true;
      return false;
    }
    gMix.Mix_SetSoundFonts(font.c_str());
  }
  gMix.Mix_Init(MIX_INIT_MID);
  gSynthReady = true;
  return true;
}

}  // namespace

void TAudioDevice::Preload() {
  static bool started = false;
  if (started) return;
  started = true;
  // The loader's lock orders this with LoadMixer's own dlopen, which then
  // finds the library loaded (or loads it, if it comes first). The handle
  // is kept: the library stays for the run anyway.
  try {
    std::thread([] {
      SDL_Delay(kPreloadDelayMs);
      dlopen(kMixerLibrary, RTLD_LAZY | RTLD_LOCAL);
    }).detach();
  } catch (const std::exception&) {
    // No thread: the first device loads it.
  }
}

void TAudioDevice::SetVolumes(int musicPercent, int effectsPercent) {
  const auto scale = [](int percent) { return std::clamp(percent, 0, 100) * MIX_MAX_VOLUME / 100; };
  gMusicVolume = scale(musicPercent);
  gEffectsVolume = scale(effectsPercent);
  if (gMixerOpen) ApplyVolumes();
}

int TAudioDevice::MixerMusicVolume() { return gMixerOpen ? gMix.Mix_VolumeMusic(-1) : -1; }
int TAudioDevice::MixerEffectsVolume() { return gMixerOpen ? gMix.Mix_Volume(0, -1) : -1; }

TAudioDevice::TAudioDevice() {
  if (gDeviceOpen) {  // a second owner (a new play window) shares the open mixer
    ++gDeviceUsers;
    ok_ = true;
    return;
  }
  if (!LoadMixer()) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "Cavewright: no sound: %s\n", SDL_GetError());
    return;
  }
  gMixerFreq = 0;  // a new device picks its format afresh
  if (!OpenMixer()) {
    gMix.Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  if (gWakeEvent == 0) gWakeEvent = SDL_RegisterEvents(1);
  gPlayingGeneration = 0;
  gFinishedGeneration = 0;
  ok_ = true;
  gDeviceOpen = true;
  gDeviceUsers = 1;
}

TAudioDevice::~TAudioDevice() {
  if (!ok_ || --gDeviceUsers > 0) return;
  gPlayingGeneration = 0;
  CloseMixer();
  gMix.Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  gFinishedGeneration = 0;
  gDeviceOpen = false;
  gSynthReady = false;
}

void TWaveVoice::ChunkDeleter::operator()(Mix_Chunk* c) const {
  if (c) {
    if (gMixerOpen) gMix.Mix_HaltChannel(0);  // never free a sample while it plays
    gMix.Mix_FreeChunk(c);
  }
}

TWaveVoice::~TWaveVoice() = default;

bool TWaveVoice::Load(const std::vector<std::string>& paths) {
  chunks_.clear();
  bool all = true;
  for (const std::string& path : paths) {
    // Without a device nothing can be decoded; the samples stay silent, and
    // only a missing file counts as a failure.
    std::string bytes;
    const TFileRead read = ReadFileBytes(path, bytes, kMaxSoundBytes, "sound");
    if (!read && read.Outcome != TReadOutcome::Missing) std::fprintf(stderr, "Cavewright: %s\n", read.Error.c_str());
    Mix_Chunk* chunk = read && gDeviceOpen && OpenMixer()
                           ? gMix.Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1)
                           : nullptr;
    if (!chunk && (gDeviceOpen || !read)) all = false;
    // The mixer converts a sample to the device's format in a buffer made
    // for the conversion's worst case, several times the result, and keeps
    // it: give the rest back (the buffer is the mixer's, from SDL_malloc).
    if (chunk && chunk->allocated && chunk->abuf && chunk->alen > 0)
      if (void* fitted = SDL_realloc(chunk->abuf, chunk->alen)) chunk->abuf = static_cast<Uint8*>(fitted);
    chunks_.emplace_back(chunk);
  }
  return all;
}

void TWaveVoice::Play(int index) {
  if (!gDeviceOpen || index < 0 || index >= static_cast<int>(chunks_.size())) return;
  Mix_Chunk* chunk = chunks_[static_cast<size_t>(index)].get();
  if (!chunk || !OpenMixer()) return;
  gSilentSince = 0;
  // One voice: a new sample cuts off the one still playing.
  gMix.Mix_HaltChannel(0);
  gMix.Mix_PlayChannel(0, chunk, 0);
}

bool TWaveVoice::Playing() const { return gMixerOpen && gMix.Mix_Playing(0) != 0; }

void TMidiPlayer::MusicDeleter::operator()(_Mix_Music* m) const {
  if (!m) return;
  gMix.Mix_FreeMusic(m);  // halts it first when it is the one playing
  --gMusicLoaded;
}

TMidiPlayer::TMidiPlayer() = default;

TMidiPlayer::~TMidiPlayer() {
  Stop();
  if (gCurrentPlayer == this) gCurrentPlayer = nullptr;
}

bool TMidiPlayer::Open(const std::string& path) {
  Stop();
  music_.reset();
  tune_.clear();
  fileName_ = path;
  // Read and checked here; the tune is decoded (and with the first one the
  // synthesizer loaded) when it is played. Without a device it is not read.
  openable_ = false;
  if (!gDeviceOpen) return false;
  const TFileRead read = ReadFileBytes(path, tune_, kMaxTuneBytes, "tune");
  if (!read) {
    // The tune is passed over in silence; the reason goes to the log.
    if (read.Outcome != TReadOutcome::Missing) std::fprintf(stderr, "Cavewright: %s\n", read.Error.c_str());
    return false;
  }
  openable_ = LooksLikeMidi(tune_);
  if (!openable_) tune_.clear();
  return openable_;
}

bool TMidiPlayer::Play() {
  Stop();
  if (!gDeviceOpen || !openable_) return false;
  if (!OpenMixer()) return false;
  gSilentSince = 0;
  if (!music_) {
    if (!PrepareSynthesizer()) {
      openable_ = false;  // not tried again until another file is opened
      return false;
    }
    ++gTunesLoaded;
    // The music streams from the bytes read at Open, which it keeps.
    music_.reset(gMix.Mix_LoadMUS_RW(SDL_RWFromConstMem(tune_.data(), static_cast<int>(tune_.size())), 1));
    if (music_) ++gMusicLoaded;
    if (!music_) {
      openable_ = false;  // not tried again until another file is opened
      return false;
    }
  }
  const std::uint32_t gen = ++gNextGeneration == 0 ? ++gNextGeneration : gNextGeneration;
  generation_ = gen;
  gCurrentPlayer = this;
  gFinishedGeneration = 0;
  gPlayingGeneration = gen;  // before the music starts, so that its end is seen
  if (gMix.Mix_PlayMusic(music_.get(), 1) != 0) {
    gPlayingGeneration = 0;
    generation_ = 0;
    return false;
  }
  playing_ = true;
  return true;
}

void TMidiPlayer::Stop() {
  if (!playing_) return;
  playing_ = false;
  if (gCurrentPlayer == this) {
    // Clear the generation first: the halt calls the hook, which then has
    // nothing to report; drop a report that came in just before.
    gPlayingGeneration = 0;
    if (gMixerOpen) gMix.Mix_HaltMusic();
    gFinishedGeneration = 0;
  }
  generation_ = 0;
}

bool TMidiPlayer::Playing() const { return playing_ && gMixerOpen && gMix.Mix_PlayingMusic() != 0; }

bool TMidiPlayer::SynthesizerReady() { return gSynthReady; }

int TMidiPlayer::TunesLoaded() { return gTunesLoaded; }

bool TMidiPlayer::FinishedPending() { return gFinishedGeneration.load() != 0; }

void TMidiPlayer::DeliverFinished() {
  const std::uint32_t gen = gFinishedGeneration.exchange(0);
  if (gen == 0 || !gCurrentPlayer || gCurrentPlayer->generation_ != gen) return;
  TMidiPlayer& player = *gCurrentPlayer;
  player.playing_ = false;
  player.generation_ = 0;
  if (player.OnFinished) player.OnFinished();
}

bool TAudioDevice::MixerOpen() { return gMixerOpen; }

int TAudioDevice::SilenceCheckDueIn(std::uint64_t now) {
  if (!gMixerOpen) return -1;
  if (gNextSilenceCheck == 0) gNextSilenceCheck = now + kSilenceCheckMs;
  return gNextSilenceCheck > now ? static_cast<int>(gNextSilenceCheck - now) : 0;
}

void TAudioDevice::CheckSilence(std::uint64_t now) {
  if (!gMixerOpen) return;
  if (gNextSilenceCheck > now + kSilenceCheckMs) gNextSilenceCheck = now;  // the clock went back
  if (now < gNextSilenceCheck) return;
  gNextSilenceCheck = now + kSilenceCheckMs;
  if (gMusicLoaded > 0 || gMix.Mix_Playing(-1) != 0 || gMix.Mix_PlayingMusic() != 0) {
    gSilentSince = 0;
    return;
  }
  if (gSilentSince == 0 || gSilentSince > now) gSilentSince = now;
  if (now - gSilentSince >= kSilenceBeforeCloseMs) CloseMixer();
}
