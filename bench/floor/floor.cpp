// The start-up floor: what any SDL2 program pays to show one textured frame the way Salvo does.
// It opens the same window (OpenGL renderer with batching, off screen with --headless), uploads one
// texture, draws it, reads one pixel back so the GL work is really finished, and exits.
// Usage: salvo_floor [--headless] [--size WxH]
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {
struct Args {
  bool headless = false;
  int w = 1280, h = 720;
  bool sized = false;
};

bool parse(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) a.headless = true;
    else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &a.w, &a.h) == 2 && a.w > 0 && a.h > 0)
      a.sized = true;
    else return false;
  }
  // The same default sizes as the game: 1920x1080 off screen, 1280x720 in a window.
  if (a.headless && !a.sized) a.w = 1920, a.h = 1080;
  return true;
}

// A 256x256 picture with a gradient, so the draw samples a real texture.
SDL_Texture* make_texture(SDL_Renderer* r) {
  const int n = 256;
  std::vector<Uint32> pixels(n * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) pixels[y * n + x] = 0xFF000000u | Uint32(x) << 16 | Uint32(y) << 8 | 0x40u;
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, n, n);
  if (t) SDL_UpdateTexture(t, nullptr, pixels.data(), n * 4);
  return t;
}
}  // namespace

int main(int argc, char** argv) {
  Args a;
  if (!parse(argc, argv, a)) {
    std::fprintf(stderr, "usage: %s [--headless] [--size WxH]\n", argv[0]);
    return 2;
  }
  if (a.headless) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
    return 1;
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (a.headless) flags |= SDL_WINDOW_HIDDEN;
  SDL_Window* win = SDL_CreateWindow("Salvo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, a.w, a.h, flags);
  Uint32 rflags = SDL_RENDERER_ACCELERATED | (a.headless ? 0 : SDL_RENDERER_PRESENTVSYNC);
  SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, rflags) : nullptr;
  SDL_Texture* t = r ? make_texture(r) : nullptr;
  if (!t) {
    std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  SDL_Rect dst{a.w / 4, a.h / 4, a.w / 2, a.h / 2};
  SDL_RenderCopy(r, t, nullptr, &dst);
  Uint32 pixel = 0;
  SDL_Rect one{a.w / 2, a.h / 2, 1, 1};
  int read = SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
  SDL_RenderPresent(r);
  if (read != 0 || pixel == 0xFF000000u) {
    std::fprintf(stderr, "the texture was not drawn (pixel %08x): %s\n", pixel, SDL_GetError());
    return 1;
  }
  SDL_DestroyTexture(t);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(win);
  SDL_Quit();
  return 0;
}
