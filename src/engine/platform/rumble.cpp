/*
 * Rumbles a connected gamepad through SDL. A request first makes sure the controller subsystem is
 * up, then reuses or finds an open pad and sends it the level and duration. The open pad and a
 * failed start-up stay in globals between calls.
 */
#include "engine/platform/rumble.h"

#include <SDL.h>

#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/log.h"

namespace engine::platform {
namespace {
SDL_GameController* g_pad = nullptr;
bool g_unavailable = false;  // reported once; no retry on every shot

// Keeps the open pad while it stays attached. A detached one is closed before the scan, which
// takes the first controller that opens.
SDL_GameController* first_pad() {
  if (g_pad && SDL_GameControllerGetAttached(g_pad)) return g_pad;
  if (g_pad) SDL_GameControllerClose(g_pad), g_pad = nullptr;
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i) && (g_pad = SDL_GameControllerOpen(i))) return g_pad;
  return nullptr;
}
}  // namespace

bool gamepads_open() {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return true;
  if (g_unavailable) return false;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    g_unavailable = true;
    log_warning(std::string("no gamepad support: ") + SDL_GetError());
    return false;
  }
  return true;
}

bool rumble(int ms, float strength) {
  if (ms <= 0) return false;
#ifdef __EMSCRIPTEN__
  // In the browser the phone itself vibrates (where it can); a gamepad there rumbles as well.
  EM_ASM({ if (Module.salvoVibrate) Module.salvoVibrate($0); }, ms);
#endif
  if (!gamepads_open()) return false;
  SDL_GameController* pad = first_pad();
  if (!pad) return false;
  // Clamped first, since the level must fit 16 bits: 0.6 gives 39321.
  auto level = Uint16(std::clamp(strength, 0.0f, 1.0f) * 0xffff);
  return SDL_GameControllerRumble(pad, level, level, Uint32(ms)) == 0;
}

}  // namespace engine::platform
