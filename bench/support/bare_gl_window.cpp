// The baseline of the footprint benchmark: a bare SDL2 + OpenGL program that opens a
// 1024x768 window, then clears and presents it as fast as the display lets it (swap
// interval 1 where the driver offers it, as the game asks), with its frames per second in
// the title every 30 frames. Runs until its window is closed or it is killed.
#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include <cstdio>

int main(int, char**) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "no display: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        1024, 768, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (!window) {
    std::fprintf(stderr, "no window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    std::fprintf(stderr, "no context: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(1);
  Uint64 periodStart = SDL_GetPerformanceCounter();
  int frames = 0;
  for (;;) {
    SDL_Event event;
    while (SDL_PollEvent(&event))
      if (event.type == SDL_QUIT) return 0;
    glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    if (++frames == 30) {
      const Uint64 now = SDL_GetPerformanceCounter();
      const double seconds = static_cast<double>(now - periodStart) /
                             static_cast<double>(SDL_GetPerformanceFrequency());
      char title[64];
      std::snprintf(title, sizeof title, "bare - %lu fps",
                    static_cast<unsigned long>(frames / (seconds > 0 ? seconds : 1)));
      SDL_SetWindowTitle(window, title);
      periodStart = now;
      frames = 0;
    }
  }
}
