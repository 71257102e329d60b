#include "engine/platform/window.h"
#include "engine/platform/main_loop.h"
#include "engine/platform/rumble.h"
#include "engine/platform/virtual_gamepad.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/eventloop.h>
#endif

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "engine/log.h"
#include "engine/world.h"

namespace engine::platform {
namespace {
constexpr float kScrollPerNotch = 0.1f;  // the scroll axis moves a tenth per wheel notch

// Key names reach Input in lower case, so the space bar is "space", the same name the gamepad code
// sends. Keys SDL has no name for give an empty string.
std::string lower_key_name(SDL_Keycode sym) {
  std::string name = SDL_GetKeyName(sym);
  for (auto& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  return name;
}

using GetString = const unsigned char* (*)(unsigned);
std::string gl_renderer_name() {
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned kGlRenderer = 0x1F01;
  const unsigned char* s = get ? get(kGlRenderer) : nullptr;
  return s ? reinterpret_cast<const char*>(s) : "";
}

// A window manager carries a request out a little later; SDL waits 100 ms for it at most. The
// size is checked against the server's this many frames after a request or a window event.
constexpr int kSettleFrames = 30;

// Whether at least a 64-point corner of the rectangle lies on one of the displays.
bool on_a_display(glm::ivec2 position, glm::ivec2 size) {
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect d{};
    if (SDL_GetDisplayBounds(i, &d) != 0) continue;
    int w = std::min(position.x + size.x, d.x + d.w) - std::max(position.x, d.x);
    int h = std::min(position.y + size.y, d.y + d.h) - std::max(position.y, d.y);
    if (w >= 64 && h >= 64) return true;
  }
  return false;
}
}  // namespace

Window::Window() = default;

Window::~Window() {
  pacer_.stop();
  virtual_pad_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::open(const std::string& title, glm::ivec2 size, bool headless, std::string_view backend,
                  std::optional<glm::ivec2> position) {
  if (window_) return true;
  headless_ = headless;
  if (headless) {
    // A video system already up on a real display would show the window: start it again off screen.
    const char* current = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    if (current && std::string_view(current) != "offscreen") {
      log_error("headless run, but the video system is already running on \"" + std::string(current) + "\"");
      return false;
    }
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  }
  // Touch and mouse stay apart: fingers arrive as fingers, and mouse events made from touches are ignored.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  // The desktop entry finds the window by its class; under Wayland by the entry's own name.
  setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", "org.salvo.Salvo", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log_error(std::string("cannot start SDL video: ") + SDL_GetError());
    return false;
  }
  video_ = true;
  if (headless && std::string_view(SDL_GetCurrentVideoDriver()) != "offscreen") {
    log_error("headless run, but SDL's offscreen video driver is not available");
    return false;
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (headless) flags |= SDL_WINDOW_HIDDEN;
  size = glm::max(size, glm::ivec2(1));
  if (position && (headless || !on_a_display(*position, size))) position.reset();
  int x = position ? position->x : int(SDL_WINDOWPOS_CENTERED), y = position ? position->y : int(SDL_WINDOWPOS_CENTERED);
  window_ = SDL_CreateWindow(title.c_str(), x, y, size.x, size.y, flags);
  if (!window_) {
    log_error(std::string("cannot open a window: ") + SDL_GetError());
    return false;
  }
  if (!create_renderer(backend)) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  if (!headless) {
    follow_real_size();  // a window manager may have fitted a large window to the screen already
    settle_frames_ = kSettleFrames;
    gamepads_open();  // pads then arrive as SDL_CONTROLLERDEVICEADDED
  }
  last_size_ = this->size();
  return true;
}

bool Window::create_renderer(std::string_view forced) {
  std::vector<std::string_view> order = {"opengl", "opengles2", "software"};
  // The browser has WebGL, which is GLES2. Trying desktop OpenGL there first makes SDL remake the
  // window, and the remade one no longer hears the canvas's mouse and touch events.
  if (in_browser()) order = {"opengles2", "software"};
  if (!forced.empty()) order = {forced};
  std::string failures;
  for (auto name : order) {
    // A driver chosen by hint turns SDL's batching off unless batching is asked for as well.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, std::string(name).c_str());
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    Uint32 flags = name == "software" ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
    if (!headless_) flags |= SDL_RENDERER_PRESENTVSYNC;
    renderer_ = SDL_CreateRenderer(window_, -1, flags);
    SDL_RendererInfo info{};
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && name == info.name) {
      backend_ = info.name;
      if (name != "software") gpu_ = gl_renderer_name();
      log_debug("drawing with SDL's " + backend_ + " renderer" + (gpu_.empty() ? "" : " on " + gpu_) +
               (headless_ ? ", off screen" : ""));
      if (backend_ == "software" && forced.empty()) log_warning("no OpenGL: drawing falls back to the slow software renderer");
      // The browser paces frames itself: one per animation frame, and WebGL has no fences.
      pacer_.start(renderer_, backend_ != "software" && !in_browser());
      return true;
    }
    failures.append(" ").append(name).append(": ");
    failures.append(renderer_ ? std::string("gave ") + info.name : std::string(SDL_GetError())).append(";");
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  log_error("no SDL renderer could be made (" + failures.substr(1) + ")");
  return false;
}

// Stays {0, 0} while there is no renderer.
glm::ivec2 Window::size() const {
  int w = 0, h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return {w, h};
}

float Window::dpi() const {
  if (!window_ || headless_) return 0.0f;
#ifdef __EMSCRIPTEN__
  // A CSS pixel is 1/96 inch by definition; the canvas is drawn at the device's pixel ratio.
  return 96.0f * float(emscripten_get_device_pixel_ratio());
#endif
  float ddpi = 0.0f;
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0 || ddpi <= 0.0f) return 0.0f;
  // High-DPI: the display counts window points, the game drawable pixels.
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  return ddpi * float(size().x) / float(std::max(ww, 1));
}

float Window::refresh_rate() const {
  SDL_DisplayMode mode{};
  if (!window_ || headless_ || SDL_GetWindowDisplayMode(window_, &mode) != 0) return 0.0f;
  return float(mode.refresh_rate);
}

void Window::present() {
  if (!renderer_) return;
  SDL_RenderPresent(renderer_);
  pacer_.frame_presented();
  ++presents_;
}

bool Window::shown() const {
  if (!window_) return false;
#ifdef __EMSCRIPTEN__
  if (EM_ASM_INT({ return document.hidden ? 1 : 0; })) return false;
#endif
  return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
}

#ifdef __EMSCRIPTEN__
namespace {
// The page's frames, paused on a still screen until an event or the due time.
bool frames_paused = false;
long rest_timer = 0;

void resume_frames() {
  if (!frames_paused) return;
  frames_paused = false;
  if (rest_timer) emscripten_clear_timeout(rest_timer), rest_timer = 0;
  emscripten_resume_main_loop();
}

int resume_on_event(void*, SDL_Event*) {
  resume_frames();
  return 0;
}
}  // namespace

bool Window::rest(double seconds) {
  static bool watching = false;
  if (!watching) SDL_AddEventWatch(resume_on_event, nullptr), watching = true;
  if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return true;
  frames_paused = true;
  emscripten_pause_main_loop();
  if (std::isfinite(seconds))
    rest_timer = emscripten_set_timeout([](void*) { rest_timer = 0, resume_frames(); }, seconds * 1000.0, nullptr);
  return false;
}
#else
bool Window::rest(double seconds) {
  if (!window_) return false;
  // The virtual pad's lines come on standard input, which SDL does not watch: look at it often.
  constexpr double kPadLook = 0.01;
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(std::min(seconds, 86400.0)));
  for (;;) {
    double left = std::chrono::duration<double>(until - Clock::now()).count();
    if (left <= 0.0) return false;
    double slice = virtual_pad_ ? std::min(left, kPadLook) : left;
    if (SDL_WaitEventTimeout(nullptr, int(std::ceil(std::min(slice, 3600.0) * 1000.0)))) return true;
    if (virtual_pad_) {
      virtual_pad_->pump();
      SDL_PumpEvents();
      if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return true;
    }
  }
}
#endif

bool Window::attach_virtual_gamepad() {
  if (!virtual_pad_) virtual_pad_ = std::make_unique<VirtualGamepad>();
  return virtual_pad_->attach();
}

WindowRect Window::current_rect() const {
  WindowRect r;
  SDL_GetWindowPosition(window_, &r.position.x, &r.position.y);
  SDL_GetWindowSize(window_, &r.size.x, &r.size.y);
  return r;
}

WindowPlacement Window::placement() const {
  if (!window_ || headless_) return {};
  WindowRect r = fullscreen_ ? windowed_ : current_rect();
  return {r.position, r.size, fullscreen_};
}

// In the browser full screen is the page's (the canvas alone would lose the page's notices), and
// only a key or a tap may ask for it, which this is.
void Window::toggle_fullscreen() {
#ifdef __EMSCRIPTEN__
  EM_ASM({ if (Module.salvoToggleFullscreen) Module.salvoToggleFullscreen(); });
#else
  set_fullscreen(!fullscreen_);
#endif
}

void Window::set_fullscreen(bool on) {
  if (!window_ || headless_ || on == fullscreen_) return;
  if (on) windowed_ = current_rect();
  settle_frames_ = kSettleFrames;
  // With no window manager nobody carries out SDL's request, yet SDL would report the display's
  // size from then on.
  if (covering_ || x11_fullscreen_manager(window_) == false) {
    cover_display(on);
    return;
  }
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
  else log_warning(std::string("fullscreen: ") + SDL_GetError());
}

// Full screen without a window manager: a borderless window over the whole display, which the
// server grants at once since nobody stands between.
void Window::cover_display(bool on) {
  WindowRect want = windowed_;
  if (on) {
    SDL_Rect d{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &d) != 0) {
      log_warning(std::string("fullscreen: ") + SDL_GetError());
      return;
    }
    want = {{d.x, d.y}, {d.w, d.h}};
  }
  SDL_SetWindowBordered(window_, on ? SDL_FALSE : SDL_TRUE);
  SDL_SetWindowPosition(window_, want.position.x, want.position.y);
  SDL_SetWindowSize(window_, want.size.x, want.size.y);
  std::optional<WindowRect> real = x11_real_rect(window_);
  if (on && real && real->size != want.size) {
    log_warning("full screen is not available on this display: the window stays as it is");
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowPosition(window_, windowed_.position.x, windowed_.position.y);
    SDL_SetWindowSize(window_, windowed_.size.x, windowed_.size.y);
    on = false;
  }
  fullscreen_ = covering_ = on;
  follow_real_size();
}

void Window::follow_real_size() {
  if (!window_ || headless_ || (fullscreen_ && !covering_)) return;  // the manager is still carrying it out
  std::optional<WindowRect> real = x11_real_rect(window_);
  if (!real || real->size.x <= 0 || real->size.y <= 0) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  // Asking SDL for the size the window already has changes nothing on screen, but SDL takes it
  // as the window's size and tells the renderer.
  if (real->size != glm::ivec2(w, h)) SDL_SetWindowSize(window_, real->size.x, real->size.y);
}

bool Window::set_size(glm::ivec2 size) {
  if (!window_ || size.x <= 0 || size.y <= 0) return false;
  set_fullscreen(false);
  SDL_SetWindowSize(window_, size.x, size.y);
  settle_frames_ = kSettleFrames;
  // SDL reports what it asked for; the server says what the window manager made of it.
  std::optional<WindowRect> real = x11_real_rect(window_);
  for (int waited_ms = 0; real && real->size != size && waited_ms < 300; waited_ms += 10) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    real = x11_real_rect(window_);
  }
  if (real && real->size != size) follow_real_size();
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w == size.x && h == size.y) return true;
  log_warning("the window could not be made " + std::to_string(size.x) + "x" + std::to_string(size.y) + ": it is " +
              std::to_string(w) + "x" + std::to_string(h));
  return false;
}

// Scales window points to drawable pixels and flips y to point up. With an 800x600 window and a
// 1600x1200 drawable, k is 2 and the point (100, 50) becomes (200, 1100).
glm::vec2 Window::to_screen(float x, float y) const {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  glm::vec2 px = glm::vec2(size());
  // High-DPI: window points are not drawable pixels.
  glm::vec2 k = px / glm::vec2(std::max(ww, 1), std::max(wh, 1));
  return {x * k.x, px.y - y * k.y};
}

bool Window::poll(World& world) {
  if (!window_) return false;
  Input& input = world.input();
  touch_event_ = false;
  if (virtual_pad_) virtual_pad_->pump();
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e, input);
  if (settle_frames_ > 0 && --settle_frames_ == 0) follow_real_size();
  if (touch_event_ || !fingers_.empty()) {
    input.set_fingers(fingers_);
    // Age the fingers as Input does, so the next frame starts from what it reported.
    std::erase_if(fingers_, [](const Touch& t) { return t.phase == TouchPhase::ended || t.phase == TouchPhase::canceled; });
    for (auto& f : fingers_) f.phase = TouchPhase::stationary, f.delta = {};
  }
  glm::ivec2 now = size();
  if (now != last_size_ && now.x > 0 && now.y > 0) last_size_ = now;
  if (world.screen_size() != last_size_ && last_size_.x > 0) {
    world.set_screen_size(last_size_);
    // A window moved to another screen, or a page zoomed, has another pixel density.
    world.set_screen_dpi(dpi());
  }
  return !closed_;
}

void Window::handle(const SDL_Event& e, Input& input) {
  switch (e.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_MAXIMIZED ||
          e.window.event == SDL_WINDOWEVENT_RESTORED)
        settle_frames_ = kSettleFrames;
      // What the window showed may be gone: the next frame is drawn whether or not it changed.
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
          e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        redraw_ = true;
      // A key or button held while the window lost focus would never see its release.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) release_all(input);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID) input.set_pointer(to_screen(float(e.motion.x), float(e.motion.y)));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      input.set_pointer(to_screen(float(e.button.x), float(e.button.y)));
      input.set_primary(e.type == SDL_MOUSEBUTTONDOWN);
      if (e.type == SDL_MOUSEBUTTONDOWN) input.note_pointer_used();
      break;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      float notches = e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
      input.add_scroll(notches * kScrollPerNotch);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      bool down = e.type == SDL_KEYDOWN;
      SDL_Keycode sym = e.key.keysym.sym;
      if (down && e.key.repeat) break;
      if (down && (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK)) input.press_back();
      if (down && sym == SDLK_F11) toggle_fullscreen();
      std::string name = lower_key_name(sym);
      if (name.empty()) break;
      input.set_key(name, down);
      if (down) held_keys_.insert(name);
      else held_keys_.erase(name);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      handle_finger(e, input);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // A pad plugged in while the game runs is opened here and works from its first button.
      SDL_GameControllerOpen(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      pad_removed(e.cdevice.which, input);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      handle_pad_button(e.cbutton.which, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN, input);
      break;
    case SDL_CONTROLLERAXISMOTION:
      // The right trigger fires like A: held past half way.
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        PadHeld& pad = pads_[e.caxis.which];
        pad.trigger = e.caxis.value > 16384;
        pad_key(e.caxis.which, "space", pad.trigger || pad.fire, input);
      }
      break;
    default:
      break;
  }
}

// A gamepad plays the keyboard's shortcuts: A (or the right trigger) fires, X racks the handle,
// Y works the magazine, B and the D-pad move the selector, the right shoulder zooms, the left
// shoulder mirrors the view, Back is the back key.
void Window::handle_pad_button(int pad, int button, bool down, Input& input) {
  // Off the gun the D-pad and A work the menus instead: they arrive under names of their own too.
  switch (SDL_GameControllerButton(button)) {
    case SDL_CONTROLLER_BUTTON_A: pad_key(pad, "pad a", down, input); break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: pad_key(pad, "pad left", down, input); break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: pad_key(pad, "pad right", down, input); break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: pad_key(pad, "pad up", down, input); break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: pad_key(pad, "pad down", down, input); break;
    default: break;
  }
  switch (SDL_GameControllerButton(button)) {
    case SDL_CONTROLLER_BUTTON_A: {
      PadHeld& held = pads_[pad];
      held.fire = down;
      pad_key(pad, "space", down || held.trigger, input);
      break;
    }
    case SDL_CONTROLLER_BUTTON_X: pad_key(pad, "r", down, input); break;
    case SDL_CONTROLLER_BUTTON_Y: pad_key(pad, "m", down, input); break;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: pad_key(pad, "l", down, input); break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: pad_key(pad, "k", down, input); break;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: pad_key(pad, "z", down, input); break;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: pad_key(pad, "x", down, input); break;
    case SDL_CONTROLLER_BUTTON_BACK:
      if (down) input.press_back();
      break;
    default: break;
  }
}

void Window::pad_key(int pad, const std::string& key, bool down, Input& input) {
  if (down) pads_[pad].keys.insert(key);
  else pads_[pad].keys.erase(key);
  bool held = std::any_of(pads_.begin(), pads_.end(), [&](auto& p) { return p.second.keys.count(key) > 0; });
  input.set_key(key, held);
}

// A pad pulled out sends no releases: whatever it held (the trigger, a handle's key) lets go now.
void Window::pad_removed(int pad, Input& input) {
  if (SDL_GameController* c = SDL_GameControllerFromInstanceID(pad)) SDL_GameControllerClose(c);
  auto it = pads_.find(pad);
  if (it == pads_.end()) return;
  std::unordered_set<std::string> keys = std::move(it->second.keys);
  pads_.erase(it);
  for (const std::string& key : keys)
    input.set_key(key, std::any_of(pads_.begin(), pads_.end(), [&](auto& p) { return p.second.keys.count(key) > 0; }));
}

void Window::handle_finger(const SDL_Event& e, Input& input) {
  touch_event_ = true;
  if (e.type == SDL_FINGERDOWN) input.note_pointer_used();
  const SDL_TouchFingerEvent& f = e.tfinger;
  glm::vec2 px = glm::vec2(size());
  glm::vec2 pos{f.x * px.x, (1.0f - f.y) * px.y};
  auto known = finger_ids_.find(f.fingerId);
  if (e.type == SDL_FINGERDOWN && known == finger_ids_.end()) {
    int id = 0;
    while (std::any_of(finger_ids_.begin(), finger_ids_.end(), [&](auto& kv) { return kv.second == id; })) ++id;
    finger_ids_[f.fingerId] = id;
    fingers_.push_back({id, pos, {}, TouchPhase::began});
    if (id == 0) input.set_pointer(pos), input.set_primary(true);
    return;
  }
  if (known == finger_ids_.end()) return;
  int id = known->second;
  auto t = std::find_if(fingers_.begin(), fingers_.end(), [&](const Touch& x) { return x.id == id; });
  if (t == fingers_.end()) return;
  t->delta += glm::vec2(f.dx * px.x, -f.dy * px.y);
  t->position = pos;
  if (e.type == SDL_FINGERUP) {
    t->phase = TouchPhase::ended;
    finger_ids_.erase(known);
  } else if (t->phase != TouchPhase::began) {
    t->phase = TouchPhase::moved;
  }
  if (id == 0) {
    input.set_pointer(pos);
    if (e.type == SDL_FINGERUP) input.set_primary(false);
  }
}

// Canceled fingers go out in this same poll and are then dropped. With the ids cleared, later
// motion from a finger still on the glass is ignored until it is put down anew.
void Window::release_all(Input& input) {
  input.set_primary(false);
  for (auto& k : held_keys_) input.set_key(k, false);
  held_keys_.clear();
  for (auto& f : fingers_) f.phase = TouchPhase::canceled;
  if (!fingers_.empty()) touch_event_ = true;
  finger_ids_.clear();
}

}  // namespace engine::platform
