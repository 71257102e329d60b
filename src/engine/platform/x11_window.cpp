/*
 * Asks the X server directly for a window's true rectangle and for whether full screen can be
 * carried out there. Both queries first go through x11_of, which turns the SDL window into a
 * display and window id and fails unless SDL runs on X11 and the Xlib calls were found. The table
 * of calls is filled once, on first use, and shared. An empty optional means the question could
 * not be answered.
 */
#include "engine/platform/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && !defined(__EMSCRIPTEN__)
#include <vector>

#include "engine/platform/shared_library.h"

namespace engine::platform {
namespace {
// SDL opened libX11 for its own driver; the calls are taken from the same copy.
struct Xlib {
  // decltype takes only the signature from the X headers, so these pointers need no link against
  // libX11.
  decltype(&::XSync) sync = nullptr;
  decltype(&::XGetGeometry) get_geometry = nullptr;
  decltype(&::XTranslateCoordinates) translate = nullptr;
  decltype(&::XInternAtom) intern = nullptr;
  decltype(&::XGetWindowProperty) get_property = nullptr;
  decltype(&::XFree) free = nullptr;
  bool ok = false;

  Xlib() {
    // Static, so the library object outlives this constructor and the pointers taken from it.
    static SharedLibrary lib("libX11", {"libX11.so.6"});
    lib.find(sync, "XSync");
    lib.find(get_geometry, "XGetGeometry");
    lib.find(translate, "XTranslateCoordinates");
    lib.find(intern, "XInternAtom");
    lib.find(get_property, "XGetWindowProperty");
    lib.find(free, "XFree");
    ok = lib.error().empty();
  }
};

const Xlib& xlib() {
  static Xlib x;
  return x;
}

bool x11_of(SDL_Window* window, Display*& display, ::Window& xwindow) {
  if (!window || !xlib().ok) return false;
  SDL_SysWMinfo info;
  // SDL compares this version with its own, so it must be filled in before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return display && xwindow;
}

// The window property `name` of `w` as a list of 32-bit items (atoms, windows).
std::vector<unsigned long> property(Display* d, ::Window w, const char* name, Atom type) {
  const Xlib& x = xlib();
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  // Format 32 items arrive as C longs, 8 bytes each on 64-bit Linux, hence the cast to unsigned
  // long. At most 1024 are read; a missing property or one of another type gives an empty list.
  if (x.get_property(d, w, x.intern(d, name, False), 0, 1024, False, type, &actual, &format, &count, &after, &data) ==
          Success &&
      data && format == 32)
    out.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
  if (data) x.free(data);
  return out;
}
}  // namespace

std::optional<WindowRect> x11_real_rect(SDL_Window* window) {
  Display* d = nullptr;
  ::Window w = 0;
  if (!x11_of(window, d, w)) return std::nullopt;
  const Xlib& x = xlib();
  // Waits until the server has handled earlier requests, such as a resize; False keeps the queued
  // events.
  x.sync(d, False);
  ::Window root = 0, child = 0;
  int gx = 0, gy = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (!x.get_geometry(d, w, &root, &gx, &gy, &width, &height, &border, &depth)) return std::nullopt;
  int rx = 0, ry = 0;
  // The gx and gy above are relative to the parent, which may be a window manager's frame, so the
  // window's own (0, 0) is translated to the root instead.
  if (!x.translate(d, w, root, 0, 0, &rx, &ry, &child)) return std::nullopt;
  return WindowRect{{rx, ry}, {int(width), int(height)}};
}

std::optional<bool> x11_fullscreen_manager(SDL_Window* window) {
  Display* d = nullptr;
  ::Window w = 0;
  if (!x11_of(window, d, w)) return std::nullopt;
  const Xlib& x = xlib();
  ::Window root = 0;
  int gx = 0, gy = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (!x.get_geometry(d, w, &root, &gx, &gy, &width, &height, &border, &depth)) return std::nullopt;
  if (property(d, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty()) return false;
  Atom fullscreen = x.intern(d, "_NET_WM_STATE_FULLSCREEN", False);
  for (unsigned long atom : property(d, root, "_NET_SUPPORTED", XA_ATOM))
    if (atom == fullscreen) return true;
  return false;
}

}  // namespace engine::platform
#else
namespace engine::platform {
std::optional<WindowRect> x11_real_rect(SDL_Window*) { return std::nullopt; }
std::optional<bool> x11_fullscreen_manager(SDL_Window*) { return std::nullopt; }
}  // namespace engine::platform
#endif
