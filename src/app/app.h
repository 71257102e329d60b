#pragma once
// The program around the game: services, window, the frame loop, the runner and the figures.
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/keyboard_controls.h"
#include "app/options.h"
#include "engine/world.h"

namespace engine {
class LiveLoop;
class SettingsStore;
class AudioDevice;
class Web;
class Cameras;
namespace platform {
class Window;
class Renderer;
struct WindowPlacement;
}  // namespace platform
}  // namespace engine

namespace app {

class DesktopHost;


class App {
 public:
  explicit App(Options options);
  ~App();
  // Runs to the end; returns the exit status.
  int run();
  // After run(): lets the workers finish the files they are writing (web downloads, kept rasters)
  // and closes the store, so the process may end without destroying the rest.
  void close_what_must_close();

 private:
  bool start();
  bool frame();  // whether it drew (the window's loop leaves a frame that changes nothing undrawn)
  // Whether the window's own loop runs (engine/live_loop.h): it sleeps through still screens.
  bool sleeps_when_still() const;
  void note_cpu();  // --bench: the CPU time taken in each second of the window's run
  int finish(int status);  // after the last frame: screenshot, figures, save; the exit status
  // The page's questions: "field CLASS.FIELD" gives a class-level field's value, "text NAME" an
  // active object's text, "point NAME" where the pointer would press that object (screen pixels
  // from the bottom-left); "" otherwise.
  std::string answer_page(std::string_view question);
  bool stopping() const;  // the window closed or a stop signal came
  void keep_screen_on_at_a_gun();  // the screen stays on while the gun side is shown
  bool screenshot(const std::filesystem::path& file);
  // The game's requests for a picture of the screen (the desktop's share): read back now,
  // written on a worker, answered on the main loop once written.
  void serve_picture_requests();
  void answer_written_pictures();
  bool resize(glm::ivec2 size);  // the script's `size`: the window takes a new size
  bool open_cameras();      // false on a bad --camera (already logged)
  // The window as the last run left it, unless --size or --headless says otherwise.
  engine::platform::WindowPlacement kept_window_placement() const;
  bool open_window(const engine::platform::WindowPlacement& kept);
  void keep_window_placement();  // for the next run
  bool open_start_scene();  // false when the scene cannot be opened (already logged)
  void print_bench() const;
  bool write_files_used(const std::filesystem::path& file) const;
  void print_sample() const;  // --sample-every

  struct PictureWrite {
    std::filesystem::path file;
    engine::World::PictureDone done;
    std::future<bool> written;
  };
  std::vector<PictureWrite> picture_writes_;

  Options opt_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::unique_ptr<engine::SettingsStore> store_;
  std::unique_ptr<engine::AudioDevice> audio_;
  std::unique_ptr<engine::Web> web_;
  std::unique_ptr<engine::Cameras> cameras_;  // before the World: its textures go first
  std::unique_ptr<engine::World> world_;
  std::unique_ptr<DesktopHost> host_;
  std::unique_ptr<engine::platform::Window> window_;
  std::unique_ptr<engine::platform::Renderer> renderer_;
  std::unique_ptr<engine::LiveLoop> live_;  // the window's loop (engine/live_loop.h); null for headless runs and scripts
  KeyboardControls keys_;
  bool quit_ = false;
  bool screen_kept_on_ = false;
  long frames_ = 0;
  struct Second {
    double cpu;  // process CPU seconds so far
    long drawn;  // frames drawn so far
  };
  std::vector<Second> cpu_seconds_;  // --bench: taken at each whole second of the run
  double cpu_wall_ = 0.0;            // the run's second the last of them was taken at
  // --bench figures, in microseconds per frame.
  std::vector<double> update_us_, draw_us_, present_us_;
  double first_frame_ms_ = 0.0;
  double next_sample_s_ = 0.0;  // --sample-every: game time of the next sample
  struct SlowFrame {
    long index;
    double whole_us, update_us, draw_us;
    std::string work;  // the loads, uploads, saves and first uses it did
  };
  std::vector<SlowFrame> slow_frames_;
  long uploads_ = 0;  // textures made or refilled from pictures in memory
};

}  // namespace app
