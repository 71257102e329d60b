#pragma once
// The program's window on SDL2: resizable, high-DPI aware, vsync, F11 for fullscreen. It feeds
// the engine's input (screen pixels, origin bottom-left, y up) and the screen size, which is the
// size the window really has: where the display server refused a size SDL asked for, SDL's own
// copy is set right (x11_window.h). Without a window manager, full screen is the window covering
// its display.
// Headless it is a surface on SDL's "offscreen" video driver drawn by the same OpenGL renderer
// (Mesa's llvmpipe): nothing is ever shown and no audio device is opened.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input.h"
#include "engine/platform/frame_pacer.h"
#include "engine/platform/x11_window.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {
class World;
}

namespace engine::platform {

class VirtualGamepad;

// Where the window stands and how big it is when not full screen, and whether it is full screen:
// what the program keeps from one run to the next.
struct WindowPlacement {
  std::optional<glm::ivec2> position;  // of the window's inside, from the screen's top-left; none: centred
  glm::ivec2 size{0};                  // window points
  bool fullscreen = false;
};

// The X11 window class (WM_CLASS) the desktop entry's StartupWMClass names.
inline constexpr const char* kWindowClass = "salvo";

class Window {
 public:
  Window();
  ~Window();  // destroy the Renderer drawing into this window first
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window (or the off-screen surface) and its SDL renderer: OpenGL, else OpenGL ES 2,
  // else software. `backend` forces one of those by name ("" = that order). A `position` that
  // would show less than a corner of the window on any display is dropped (centred instead).
  // False, logged, on failure.
  bool open(const std::string& title, glm::ivec2 size, bool headless, std::string_view backend = {},
            std::optional<glm::ivec2> position = {});
  // Feeds this frame's events into world.input() and the screen size; false once the user closed it.
  bool poll(World& world);
  // Shows the frame drawn since the last present; waits while the driver is a frame behind.
  void present();
  // On a still screen: waits until an event arrives or `seconds` pass (infinity: no limit) and
  // returns whether an event is waiting; the event stays queued for the next poll. In the
  // browser, where nothing may block, it returns false at once after pausing the page's frames:
  // the next event, or the time, resumes them.
  bool rest(double seconds);
  // On screen: false while minimised or hidden (in the browser, while the tab is in the background).
  bool shown() const;
  // The window lost what it showed (uncovered, shown again, resized): the next frame is to be
  // drawn whole even if nothing in the game changed. Reading it clears it.
  bool take_redraw() { return std::exchange(redraw_, false); }
  // Frames are still to come before the size is checked against the server's: the window's loop
  // keeps stepping them instead of sleeping.
  bool settling() const { return settle_frames_ > 0; }

  bool is_open() const { return window_ != nullptr; }
  bool headless() const { return headless_; }
  glm::ivec2 size() const;                     // drawable size in pixels
  float dpi() const;                           // drawable pixels per inch; 0 when unknown (headless)
  float refresh_rate() const;                  // the display's frames per second; 0 when unknown
  const std::string& backend() const { return backend_; }  // "opengl", "opengles2" or "software"
  const std::string& gpu() const { return gpu_; }          // the GL renderer string, when there is one
  long presents() const { return presents_; }  // frames shown so far
  const FramePacer& pacer() const { return pacer_; }
  // For tests: a gamepad worked through standard input (see virtual_gamepad.h). False, logged, when
  // SDL cannot make one.
  bool attach_virtual_gamepad();
  // Full screen through the window manager; with none, the window covers its display instead, and
  // where even that is refused it stays as it is (logged).
  void set_fullscreen(bool on);
  void toggle_fullscreen();  // F11; in the browser the page goes full screen
  bool fullscreen() const { return fullscreen_; }
  WindowPlacement placement() const;  // of a real window; headless ones have none worth keeping
  // Resizes the window (leaving full screen first), as a user dragging its corner would; the
  // next poll reports the new size. False, logged, when it was refused: the window keeps the size
  // it really has, and size() says which.
  bool set_size(glm::ivec2 size);

  SDL_Window* sdl_window() const { return window_; }
  SDL_Renderer* sdl_renderer() const { return renderer_; }

 private:
  bool create_renderer(std::string_view backend);
  void handle(const SDL_Event& e, Input& input);
  void handle_finger(const SDL_Event& e, Input& input);
  void handle_pad_button(int pad, int button, bool down, Input& input);
  void pad_key(int pad, const std::string& key, bool down, Input& input);
  void pad_removed(int pad, Input& input);
  void release_all(Input& input);
  void cover_display(bool on);
  void follow_real_size();  // SDL's copy of the size becomes the server's
  WindowRect current_rect() const;
  glm::vec2 to_screen(float x, float y) const;  // window points to game pixels

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool headless_ = false, closed_ = false, fullscreen_ = false, video_ = false, redraw_ = false;
  std::string backend_, gpu_;
  long presents_ = 0;
  FramePacer pacer_;
  std::unique_ptr<VirtualGamepad> virtual_pad_;
  glm::ivec2 last_size_{0};
  WindowRect windowed_;    // where full screen returns to
  bool covering_ = false;  // full screen made by covering the display (no window manager)
  int settle_frames_ = 0;  // frames until the size is checked against the server's
  std::unordered_set<std::string> held_keys_;
  // Real touch fingers, mirrored the way Input ages them (ended fingers go after one frame).
  std::vector<Touch> fingers_;
  std::map<long long, int> finger_ids_;  // SDL finger id -> touch id (lowest free, as phones number them)
  bool touch_event_ = false;
  // What each pad (by SDL's joystick instance id) holds down: keys it plays, and whether A and the
  // right trigger hold fire. A key stays down while any pad holds it.
  struct PadHeld {
    std::unordered_set<std::string> keys;
    bool fire = false, trigger = false;
  };
  std::map<int, PadHeld> pads_;
};

}  // namespace engine::platform
