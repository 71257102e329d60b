#pragma once
// How the program's frames are driven. On the desktop the loop is the program's own: frame after
// frame until it asks to stop. In the browser nothing may block, so each frame is one of the
// page's animation frames and the loop returns to the browser between them.
#include <functional>
#include <string>
#include <string_view>

namespace engine::platform {

// Calls `frame` until it returns false, then returns `finish()`. In the browser it returns 0 at
// once and the frames follow, one per animation frame, after main() has returned: what they use
// must outlive main(). There `finish` ends the program with its status.
int run_frames(std::function<bool()> frame, std::function<int()> finish);

// Runs `beside` on a worker thread while `here` runs on this one, and returns once both are done.
// Where there are no threads (the browser) it runs `beside`, then `here`.
void run_beside(const std::function<void()>& beside, const std::function<void()>& here);

// Files the program saved are made to survive it: a no-op where the disk keeps them already;
// in the browser the data folder is copied to the page's IndexedDB.
void files_saved();

// Questions the page may ask the running game, answered by `answer` ("" when it has no answer).
// The browser build's tests read the game's state through it; on the desktop nothing asks.
void answer_page(std::function<std::string(std::string_view question)> answer);

// `save` runs when the page is hidden, frozen or left (a phone switching apps, a closed tab): the
// browser's orderly exit, when whatever the game keeps must be saved. Never called on the desktop.
void when_page_hidden(std::function<void()> save);

// The settings file as the page's copies of the game share it (two tabs on one storage): before
// the page shares this copy's file it asks for the number of the last save, hands over another
// copy's newer file to merge in, and reports which saves reached the shared storage.
struct SharedSettings {
  std::function<int()> saves;
  std::function<bool(const std::string& theirs)> merge;
  std::function<void(int up_to)> shared;
};
void share_settings(SharedSettings settings);

// `back` runs when the phone's back gesture reaches the page (it is the game's back key there).
// Never called on the desktop, where the back key comes as a key.
void when_page_back(std::function<void()> back);

// The share (0..1) of the game's files in place. The browser's page sends the files the first
// frame needs before the game starts and the rest after it (so the page shows at once on a slow
// link); on the desktop every file is there, 1.
float files_arrived();

// Asks the screen to stay on (a gun is open) or lets it dim again. In the browser this is the
// page's wake lock; the desktop's own window keeps the screen on already (SDL turns the screen
// saver off), so it is a no-op there.
void keep_screen_on(bool on);

// Ends the desktop program with `status` at once, once the caller has saved and closed what must
// outlive it. The window, the GL driver (llvmpipe joins a thread per core) and the scene are left
// to the system, which frees them in one go: a closing window takes 15-20 ms less, and tearing
// the driver down no longer raises the peak memory after the last frame. Output is flushed first.
[[noreturn]] void end_process(int status);

// Whether the program takes everything down, object by object, before it exits. Only the
// sanitizer builds do, so their leak and race checks see a whole teardown; other builds end
// with end_process.
constexpr bool tears_down_at_exit() {
#if defined(SALVO_SANITIZE) || defined(SALVO_TSAN)
  return true;
#else
  return false;
#endif
}

// True in the browser build.
constexpr bool in_browser() {
#ifdef __EMSCRIPTEN__
  return true;
#else
  return false;
#endif
}

}  // namespace engine::platform
