#include "engine/platform/main_loop.h"

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <cstdlib>
#endif

namespace engine::platform {

#ifdef __EMSCRIPTEN__
namespace {
std::function<std::string(std::string_view)> page_answer;
std::function<void()> page_hidden;
std::function<void()> page_back;
SharedSettings shared_settings;

struct Loop {
  std::function<bool()> frame;
  std::function<int()> finish;
};

void browser_frame(void* arg) {
  auto* loop = static_cast<Loop*>(arg);
  double started = emscripten_get_now();
  bool more = loop->frame();
  // The page keeps each frame's cost (milliseconds) and learns when the first one is drawn.
  EM_ASM({ if (Module.salvoFrameDone) Module.salvoFrameDone($0); }, emscripten_get_now() - started);
  if (more) return;
  emscripten_cancel_main_loop();
  int status = loop->finish();
  delete loop;
  // Tells the page the game has ended, with its status (the page shows it).
  EM_ASM({ if (Module.salvoEnded) Module.salvoEnded($0); }, status);
  std::exit(status);
}
}  // namespace

int run_frames(std::function<bool()> frame, std::function<int()> finish) {
  // 0 frames per second: follow the browser's animation frames (the display's refresh). The
  // caller's stack is not kept for the frames (an unwinding one would run its destructors).
  emscripten_set_main_loop_arg(browser_frame, new Loop{std::move(frame), std::move(finish)}, 0, 0);
  return 0;
}

void run_beside(const std::function<void()>& beside, const std::function<void()>& here) {
  beside();
  here();
}

void answer_page(std::function<std::string(std::string_view)> answer) { page_answer = std::move(answer); }

void when_page_hidden(std::function<void()> save) { page_hidden = std::move(save); }

void when_page_back(std::function<void()> back) { page_back = std::move(back); }

void share_settings(SharedSettings settings) { shared_settings = std::move(settings); }

void keep_screen_on(bool on) {
  EM_ASM({ if (Module.salvoKeepAwake) Module.salvoKeepAwake(!!$0); }, on);
}

float files_arrived() {
  return float(EM_ASM_DOUBLE({ return Module.salvoFilesArrived === undefined ? 1 : Module.salvoFilesArrived; }));
}

void files_saved() {
  // The page's script owns the copy to IndexedDB, so overlapping saves are merged there.
  EM_ASM({ if (Module.salvoPersist) Module.salvoPersist(); });
}
#else
int run_frames(std::function<bool()> frame, std::function<int()> finish) {
  while (frame()) {
  }
  return finish();
}

void run_beside(const std::function<void()>& beside, const std::function<void()>& here) {
  std::thread worker(beside);
  here();
  worker.join();
}

void files_saved() {}

float files_arrived() { return 1.0f; }

void answer_page(std::function<std::string(std::string_view)>) {}

void when_page_hidden(std::function<void()>) {}

void when_page_back(std::function<void()>) {}

void share_settings(SharedSettings) {}

void keep_screen_on(bool) {}
#endif

void end_process(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace engine::platform

#ifdef __EMSCRIPTEN__
// Called by the page (Module.ccall). The answer lives until the next question.
extern "C" EMSCRIPTEN_KEEPALIVE const char* salvo_ask(const char* question) {
  static std::string answer;
  auto& ask = engine::platform::page_answer;
  answer = ask && question ? ask(question) : std::string();
  return answer.c_str();
}

// Called by the page when it is hidden, frozen or left.
extern "C" EMSCRIPTEN_KEEPALIVE void salvo_page_hidden() {
  if (engine::platform::page_hidden) engine::platform::page_hidden();
}

// Called by the page around sharing the settings file (engine::platform::SharedSettings).
extern "C" EMSCRIPTEN_KEEPALIVE int salvo_settings_saves() {
  auto& s = engine::platform::shared_settings;
  return s.saves ? s.saves() : 0;
}
extern "C" EMSCRIPTEN_KEEPALIVE int salvo_settings_merge(const char* theirs) {
  auto& s = engine::platform::shared_settings;
  return s.merge && theirs && s.merge(theirs) ? 1 : 0;
}
extern "C" EMSCRIPTEN_KEEPALIVE void salvo_settings_shared(int up_to) {
  auto& s = engine::platform::shared_settings;
  if (s.shared) s.shared(up_to);
}

// Called by the page when the phone's back gesture took the page's history entry away.
extern "C" EMSCRIPTEN_KEEPALIVE void salvo_page_back() {
  if (engine::platform::page_back) engine::platform::page_back();
}
#endif
