// The yardstick scripts/perf.sh --instructions measures the game's start
// against: a minimal SDL program (the video system alone, no other library)
// that shows one window of the size given, its own pixels (no OpenGL behind
// them, as the game draws) filled and shown once; it then writes "shown" on
// stdout and waits for SDL_QUIT (SIGTERM).
// Usage: perf-start WIDTHxHEIGHT
#include <SDL.h>

#include <cstdio>

int main(int argc, char** argv) {
  int w = 0, h = 0;
  if (argc != 2 || std::sscanf(argv[1], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
    std::fprintf(stderr, "usage: perf-start WIDTHxHEIGHT\n");
    return 2;
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "perf-start: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("Reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
  SDL_Surface* pixels = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!pixels) {
    std::fprintf(stderr, "perf-start: %s\n", SDL_GetError());
    return 1;
  }
  SDL_FillRect(pixels, nullptr, SDL_MapRGB(pixels->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window);
  std::printf("shown\n");
  std::fflush(stdout);
  SDL_Event e;
  while (SDL_WaitEvent(&e) && e.type != SDL_QUIT) {
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
