#pragma once
// The program's window on SDL2: resizable, high-DPI aware, vsync, F11 for fullscreen. It feeds
// the engine's input (screen pixels, origin bottom-left, y up) and the screen size.
// Headless it is a surface on SDL's "offscreen" video driver drawn by the same OpenGL renderer
// (Mesa's llvmpipe): nothing is ever shown and no audio device is opened.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input.h"
#include "engine/platform/frame_pacer.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {
class World;
}

namespace engine::platform {

class VirtualGamepad;

class Window {
 public:
  Window();
  ~Window();  // destroy the Renderer drawing into this window first
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window (or the off-screen surface) and its SDL renderer: OpenGL, else OpenGL ES 2,
  // else software. `backend` forces one of those by name ("" = that order). False, logged, on failure.
  bool open(const std::string& title, glm::ivec2 size, bool headless, std::string_view backend = {});
  // Feeds this frame's events into world.input() and the screen size; false once the user closed it.
  bool poll(World& world);
  // Shows the frame drawn since the last present; waits while the driver is a frame behind.
  void present();

  bool is_open() const { return window_ != nullptr; }
  bool headless() const { return headless_; }
  glm::ivec2 size() const;                     // drawable size in pixels
  float dpi() const;                           // drawable pixels per inch; 0 when unknown (headless)
  const std::string& backend() const { return backend_; }  // "opengl", "opengles2" or "software"
  const std::string& gpu() const { return gpu_; }          // the GL renderer string, when there is one
  long presents() const { return presents_; }  // frames shown so far
  const FramePacer& pacer() const { return pacer_; }
  // For tests: a gamepad worked through standard input (see virtual_gamepad.h). False, logged, when
  // SDL cannot make one.
  bool attach_virtual_gamepad();
  void set_fullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  // Resizes the window (leaving full screen first), as a user dragging its corner would; the
  // next poll reports the new size. False, logged, when SDL refused.
  bool set_size(glm::ivec2 size);

  SDL_Window* sdl_window() const { return window_; }
  SDL_Renderer* sdl_renderer() const { return renderer_; }

 private:
  bool create_renderer(std::string_view backend);
  void handle(const SDL_Event& e, Input& input);
  void handle_finger(const SDL_Event& e, Input& input);
  void handle_pad_button(int button, bool down, Input& input);
  void release_all(Input& input);
  glm::vec2 to_screen(float x, float y) const;  // window points to game pixels

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool headless_ = false, closed_ = false, fullscreen_ = false, video_ = false;
  std::string backend_, gpu_;
  long presents_ = 0;
  FramePacer pacer_;
  std::unique_ptr<VirtualGamepad> virtual_pad_;
  glm::ivec2 last_size_{0};
  std::unordered_set<std::string> held_keys_;
  // Real touch fingers, mirrored the way Input ages them (ended fingers go after one frame).
  std::vector<Touch> fingers_;
  std::map<long long, int> finger_ids_;  // SDL finger id -> touch id (lowest free, as phones number them)
  bool touch_event_ = false;
  bool pad_fire_ = false, pad_trigger_ = false;  // A and the right trigger both hold fire
};

}  // namespace engine::platform
