// The yardstick scripts/perf.sh measures the game against in the same run:
// a minimal SDL program with a 1280 x 960 window and the mixer's audio
// device open, waking 50 times a second and drawing twelve 40 x 44
// rectangles a frame into the window's own pixels, sent with
// SDL_UpdateWindowSurfaceRects. Runs until it gets SDL_QUIT (SIGTERM).
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "perf-reference: %s\n", SDL_GetError());
    return 1;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0)
    std::fprintf(stderr, "perf-reference: no audio: %s\n", Mix_GetError());
  SDL_Window* window = SDL_CreateWindow("Reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 960, 0);
  if (!window) {
    std::fprintf(stderr, "perf-reference: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Surface* pixels = SDL_GetWindowSurface(window);
  if (!pixels) return 1;
  SDL_FillRect(pixels, nullptr, SDL_MapRGB(pixels->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window);
  SDL_Rect rects[12];
  Uint64 due = SDL_GetTicks64();
  for (unsigned frame = 0;; ++frame) {
    SDL_Event e;
    const Uint64 now = SDL_GetTicks64();
    const int wait = due > now ? static_cast<int>(due - now) : 0;
    if (SDL_WaitEventTimeout(&e, wait)) {
      if (e.type == SDL_QUIT) break;
      continue;
    }
    due += 20;
    for (int i = 0; i < 12; ++i) {
      rects[i] = {static_cast<int>((frame * 7 + i * 97) % 1240), static_cast<int>((frame * 3 + i * 71) % 916), 40, 44};
      SDL_FillRect(pixels, &rects[i], SDL_MapRGB(pixels->format, (frame + i) & 255, (i * 20) & 255, 128));
    }
    SDL_UpdateWindowSurfaceRects(window, rects, 12);
  }
  SDL_DestroyWindow(window);
  Mix_CloseAudio();
  SDL_Quit();
  return 0;
}
