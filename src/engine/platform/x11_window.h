#pragma once
// What the X server says about a window, behind SDL's back. SDL keeps its own copy of a window's
// size and believes a request it made: when a window manager refuses a resize, or there is no
// window manager to carry out full screen, SDL still reports the size it asked for, and a game
// that lays itself out by it draws past the window's edge. Only on X11; elsewhere nothing is known.
#include <optional>

#include <glm/glm.hpp>

struct SDL_Window;

namespace engine::platform {

struct WindowRect {
  glm::ivec2 position{0};  // of the window's inside, from the screen's top-left
  glm::ivec2 size{0};
};

// The window's real size and place once the server has handled every request sent so far;
// nothing off X11.
std::optional<WindowRect> x11_real_rect(SDL_Window* window);

// Whether a window manager that can make windows full screen runs on the window's display
// (EWMH: _NET_SUPPORTING_WM_CHECK names a live window and _NET_SUPPORTED lists
// _NET_WM_STATE_FULLSCREEN). Nothing off X11.
std::optional<bool> x11_fullscreen_manager(SDL_Window* window);

}  // namespace engine::platform
