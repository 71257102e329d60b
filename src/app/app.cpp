#include "app/app.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <thread>
#include <cstdio>
#include <fstream>
#include <string>
#include <iostream>
#include <numeric>
#include <random>

#include "app/desktop_host.h"
#include "engine/live_loop.h"
#include "app/runner.h"
#include "app/targets.h"
#include "core/prefs_array.h"
#include "core/save_load_GlobalSettings.h"
#include "core/settings_keys.h"
#include "core/sound_settings.h"
#include "engine/audio.h"
#include "engine/camera_device.h"
#include "engine/frame_work.h"
#include "engine/log.h"
#include "engine/picture.h"
#include "engine/platform/main_loop.h"
#include "engine/platform/renderer.h"
#include "engine/platform/stop_signals.h"
#include "engine/platform/window.h"
#include "engine/registry.h"
#include "engine/store.h"
#include "engine/web.h"
#include "promo/banner_server.h"
#include "engine/ui.h"

namespace app {
namespace {
std::filesystem::path exe_dir() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Assets are looked up beside the executable, whatever the working directory; that directory is
  // only the fallback when the link cannot be read.
  return ec ? std::filesystem::current_path() : p.parent_path();
}

// The assets sit next to the program in a build tree and under share/salvo once installed.
std::filesystem::path assets_dir() {
  std::filesystem::path exe = exe_dir();
  std::error_code ec;
  if (std::filesystem::is_directory(exe / "assets", ec)) return exe / "assets";
#ifdef SALVO_ASSETS_FROM_BIN
  std::filesystem::path installed = (exe / SALVO_ASSETS_FROM_BIN).lexically_normal();
  if (std::filesystem::is_directory(installed, ec)) return installed;
#endif
  return exe / "assets";  // missing: the first load names the folder it looked in
}

using Clock = std::chrono::steady_clock;
double us_since(Clock::time_point t) { return std::chrono::duration<double, std::micro>(Clock::now() - t).count(); }

// Every install and every run draws its own numbers (the first-run weapon order among them);
// --seed is how a run is made repeatable.
uint64_t entropy_seed() {
  std::random_device rd;
  return (uint64_t(rd()) << 32) ^ rd();
}

// CPU time of every thread of the process (the GL driver's among them), in seconds.
double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One frame at 60 Hz: any frame longer than this is a visible stutter.
constexpr double kFrameBudgetUs = 16'700.0;

// "picture guns/MG4/body.svg, sound shot_mg4 ×2": what a frame did, repeated notes counted.
std::string describe(const std::vector<engine::FrameWorkNote>& work) {
  std::vector<std::pair<std::string, int>> counted;
  for (auto& n : work) {
    std::string item = std::string(engine::frame_work_name(n.kind)) + " " + n.what;
    auto it = std::find_if(counted.begin(), counted.end(), [&](auto& c) { return c.first == item; });
    if (it == counted.end()) counted.emplace_back(item, 1);
    else ++it->second;
  }
  std::string out;
  for (auto& [item, n] : counted) out += (out.empty() ? "" : ", ") + item + (n > 1 ? " x" + std::to_string(n) : "");
  return out.empty() ? "no loads, uploads, saves or first uses" : out;
}


constexpr const char* kStartScene = "start";
constexpr const char* kModeObject = "Prefab/GameMode";
}  // namespace

App::App(Options options) : opt_(std::move(options)) {}
App::~App() = default;

bool App::start() {
  std::error_code ec;
  std::filesystem::create_directories(opt_.data_dir, ec);
  if (ec) engine::log_warning("cannot create the data folder " + opt_.data_dir.string() + ": " + ec.message());
  store_ = std::make_unique<engine::SettingsStore>(opt_.data_dir / "settings.sqlite3");
  audio_ = opt_.headless && !opt_.audio ? engine::AudioDevice::make_null() : engine::AudioDevice::make_openal();

  web_ = std::make_unique<engine::Web>(opt_.data_dir);
  if (opt_.headless)  // a test run never starts a browser
    web_->set_opener([](const std::string& url) {
      engine::log_info("open " + url + " (headless: not opened)");
      return true;
    });
  promo::BannerServer::flag_url = opt_.banner_url;
  if (!open_cameras()) return false;

  engine::Services services;
  services.store = store_.get();
  services.audio = audio_.get();
  services.web = web_.get();
  services.cameras = cameras_.get();
  services.files_arrived = engine::platform::files_arrived;
  world_ = std::make_unique<engine::World>(std::vector<std::filesystem::path>{assets_dir()}, services);
  host_ = std::make_unique<DesktopHost>(*world_, opt_.device);
  world_->set_host(host_.get());
  world_->set_pictures_folder(pictures_dir());
  core::apply_sound_settings(*world_);
  world_->time().fixed_dt = opt_.frame_time();
  world_->random().seed(opt_.seed ? *opt_.seed : entropy_seed());
  if (opt_.date) world_->calendar().fix(*opt_.date);

  // The scene loads on a worker while the main thread brings up SDL and OpenGL, the slowest part
  // of a start. The worker is the World's only user until it is joined; the window and the
  // renderer touch SDL alone, so the two never meet.
  world_->set_screen_size(opt_.window_size());
  bool scene_opened = false, opened = false;
  engine::platform::WindowPlacement kept = kept_window_placement();  // before the worker uses the store
  engine::platform::run_beside([this, &scene_opened] { scene_opened = open_start_scene(); },
                               [this, &opened, &kept] { opened = open_window(kept); });
  if (!opened) {
    engine::log_error("cannot open a window" + std::string(opt_.headless ? " (even off screen)" : ": is there a display? Try --headless"));
    return false;
  }
  if (!scene_opened) return false;
  if (opt_.virtual_gamepad && !window_->attach_virtual_gamepad()) return false;
  world_->set_screen_size(window_->size());
  world_->set_screen_dpi(window_->dpi());
  engine::platform::answer_page([this](std::string_view q) { return answer_page(q); });
  engine::platform::when_page_hidden([this] { store_->save(); });
  engine::platform::when_page_back([this] { world_->input().press_back(); });
  // Another tab's save merges in key by key; an array both tabs changed (the twenty toggles are
  // one) element by element, so each tab's own switches survive.
  engine::platform::share_settings({[this] { return store_->saves(); },
                                    [this](const std::string& theirs) {
                                      std::string error;
                                      if (store_->merge_from(theirs, error, core::merge_changed_elements)) return true;
                                      engine::log_error("Settings saved in another tab could not be merged in (" + error + ")");
                                      return false;
                                    },
                                    [this](int up_to) { store_->shared(up_to); }});
  return true;
}

engine::platform::WindowPlacement App::kept_window_placement() const {
  engine::platform::WindowPlacement kept;
  bool restore = !opt_.headless && !opt_.size && !engine::platform::in_browser();
  if (restore) {
    glm::ivec2 size{settings::read(*store_, settings::windowWidth), settings::read(*store_, settings::windowHeight)};
    glm::ivec2 at{settings::read(*store_, settings::windowX), settings::read(*store_, settings::windowY)};
    if (size.x >= 16 && size.y >= 16 && size.x <= 16384 && size.y <= 16384) kept.size = size;
    if (at.x != -1 || at.y != -1) kept.position = at;
    kept.fullscreen = settings::read(*store_, settings::windowFullscreen) == 1;
  }
  return kept;
}

bool App::open_window(const engine::platform::WindowPlacement& kept) {
  glm::ivec2 size = kept.size.x > 0 ? kept.size : opt_.window_size();
  window_ = std::make_unique<engine::platform::Window>();
  if (!window_->open("Salvo", size, opt_.headless, {}, kept.position)) return false;
  if (kept.fullscreen) window_->set_fullscreen(true);
  renderer_ = std::make_unique<engine::platform::Renderer>(*window_);
  return true;
}

void App::keep_window_placement() {
  if (!window_ || window_->headless() || engine::platform::in_browser()) return;
  engine::platform::WindowPlacement p = window_->placement();
  if (p.size.x <= 0 || p.size.y <= 0) return;
  settings::write(*store_, settings::windowX, p.position ? p.position->x : -1);
  settings::write(*store_, settings::windowY, p.position ? p.position->y : -1);
  settings::write(*store_, settings::windowWidth, p.size.x);
  settings::write(*store_, settings::windowHeight, p.size.y);
  settings::write(*store_, settings::windowFullscreen, p.fullscreen ? 1 : 0);
}

bool App::open_cameras() {
  std::string error;
  auto backend = engine::make_cameras_from_option(opt_.camera, error);
  if (!error.empty()) {
    engine::log_error("--camera: " + error);
    return false;
  }
  cameras_ = std::make_unique<engine::Cameras>(backend);
  // Headless frames run as fast as the machine lets them: the synthetic camera keeps to their
  // clock, so a script's screenshot shows the picture of the frame it is at.
  if (opt_.headless) cameras_->set_lockstep();
  size_t n = cameras_->devices().size();
  if (backend && n) engine::log_debug("cameras: " + std::to_string(n) + " through " + backend->describe());
  else if (opt_.camera == "none" || engine::platform::in_browser()) engine::log_debug("cameras: none");
  else engine::log_debug("cameras: none found (--camera synthetic shows a test picture)");
  return true;
}

std::string App::answer_page(std::string_view question) {
  auto ask = [&](std::string_view verb) {
    return question.starts_with(verb) ? std::string(question.substr(verb.size())) : std::string();
  };
  if (std::string field = ask("field "); !field.empty()) {
    size_t dot = field.find('.');
    const auto* cls = dot == std::string::npos ? nullptr : engine::Registry::instance().find(field.substr(0, dot));
    const auto* f = cls ? cls->static_field(field.substr(dot + 1)) : nullptr;
    return f ? f->show() : "";
  }
  if (std::string name = ask("text "); !name.empty()) {
    engine::GameObject* o = resolve_target(*world_, name);
    auto* text = o ? o->get<engine::UiText>() : nullptr;
    return text ? text->text : "";
  }
  if (std::string name = ask("touch "); !name.empty()) {  // the touch area, screen pixels
    engine::GameObject* o = resolve_target(*world_, name);
    glm::vec2 lo, hi;
    if (auto* r = o ? o->get<engine::UiRect>() : nullptr; r && r->takes_pointer) r->screen_rect(lo, hi);
    else if (auto* h = o ? o->get<engine::HitArea>() : nullptr) world_->touch_box(*h, lo, hi);
    else return "";
    return std::to_string(lo.x) + " " + std::to_string(lo.y) + " " + std::to_string(hi.x) + " " + std::to_string(hi.y);
  }
  if (std::string name = ask("point "); !name.empty()) {
    engine::GameObject* o = resolve_target(*world_, name);
    if (!o) return "";
    glm::vec2 p = screen_point_of(*world_, *o);
    return std::to_string(p.x) + " " + std::to_string(p.y);
  }
  return "";
}

bool App::open_start_scene() {
  // Without --scene the game starts in the start scene, which loads "main" on the menu side;
  // --gun opens "main" on the gun side at once, at that menu position.
  std::string scene = !opt_.scene.empty() ? opt_.scene : opt_.gun ? "main" : kStartScene;
  if (opt_.gun) {
    save_load_GlobalSettings::cold_Init(*world_);
    settings::write(*store_, settings::menu_pozicija, *opt_.gun);
  }
  if (!world_->load_scene(scene)) {
    engine::log_error("cannot open the scene \"" + scene + "\"");
    return false;
  }
  if (scene == "main") {
    // The start scene brings the mode object; a run that skips it needs one of its own.
    if (world_->components_of("GameModeSelection").empty()) world_->instantiate(world_->load_template(kModeObject));
    if (opt_.gun) show_gun_side(*world_);
  }
  return true;
}

bool App::stopping() const { return quit_ || world_->quit_requested() || engine::platform::stop_signal() != 0; }

// A player holding the phone at a gun is not touching it all the time (aiming, listening).
void App::keep_screen_on_at_a_gun() {
  bool at_gun = !world_->components_of("main_init").empty();
  if (at_gun == screen_kept_on_) return;
  screen_kept_on_ = at_gun;
  engine::platform::keep_screen_on(at_gun);
}

bool App::frame() {
  if (!window_->poll(*world_)) quit_ = true;
  keys_.update(*world_);
  auto t0 = Clock::now();
  world_->step();
  keep_screen_on_at_a_gun();
  double update = us_since(t0);
  auto t1 = Clock::now();
  // The window's loop leaves a frame that shows what the window shows already undrawn; a picture
  // of the screen wants the frame drawn.
  bool only_if_changed = sleeps_when_still() && !window_->take_redraw() && !world_->screen_picture_wanted();
  bool drew = renderer_->draw(*world_, only_if_changed);
  serve_picture_requests();
  double draw = us_since(t1);
  auto t2 = Clock::now();
  world_->end_frame();
  update += us_since(t2);
  // The figures time the run as it is, without waits of their own: presenting includes the
  // window's wait for the driver to finish the frame before.
  auto t3 = Clock::now();
  if (drew) window_->present();
  double present = us_since(t3);
  if (frames_ == 0) first_frame_ms_ = us_since(started_) / 1000.0;
  std::vector<engine::FrameWorkNote> work = engine::take_frame_work();
  if (opt_.bench) {
    update_us_.push_back(update), draw_us_.push_back(draw), present_us_.push_back(present);
    // The first drawn frame also sets the scene up; after it every frame is held to the budget.
    double whole = update + draw + present;
    if (frames_ > 0 && whole > kFrameBudgetUs) slow_frames_.push_back({frames_, whole, update, draw, describe(work)});
    for (auto& n : work) uploads_ += n.kind == engine::FrameWork::upload;
  }
  ++frames_;
  // A headless run that plays its sound keeps to the clock the output mixes by, frame by frame,
  // so the sound heard (or recorded) lines up with the game's fixed frame times.
  if (opt_.headless && opt_.audio) std::this_thread::sleep_until(started_ + std::chrono::duration_cast<Clock::duration>(
                                                                                std::chrono::duration<double>(double(frames_) * opt_.frame_time())));
  // Counted in frames, so a change of game speed does not stretch the sampling.
  if (opt_.sample_every > 0.0f && double(frames_) * opt_.frame_time() >= next_sample_s_) {
    print_sample();
    next_sample_s_ += opt_.sample_every;
  }
  return drew;
}

// Headless runs, scripts and a fixed frame time step and draw every frame, so that their frames
// are the same run after run; so does a run of a set number of frames, which must come to its end.
bool App::sleeps_when_still() const {
  return !opt_.headless && opt_.script.empty() && opt_.fixed_dt <= 0.0f && opt_.frames < 0;
}

void App::note_cpu() {
  if (!opt_.bench) return;
  double wall = std::chrono::duration<double>(Clock::now() - started_).count();
  long drawn = live_ ? live_->drawn() : 0;
  if (cpu_seconds_.empty()) cpu_seconds_.push_back({process_cpu_seconds(), drawn}), cpu_wall_ = std::floor(wall);
  // One figure per whole second of the run: the CPU time its threads took in that second, and the
  // frames drawn in it (a sleep looks in every quarter second, so no second goes unseen).
  if (wall < cpu_wall_ + 1.0) return;
  double cpu = process_cpu_seconds();
  while (wall >= cpu_wall_ + 1.0) cpu_seconds_.push_back({cpu, drawn}), cpu_wall_ += 1.0;
}

void App::print_sample() const {
  long rss_kb = 0;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) rss_kb = std::stol(line.substr(6));
  std::error_code ec;
  long files = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    ++files;
  // The listing holds the folder open itself while it runs.
  std::printf("sample: %.0f s, %zu objects, %zu sequences, %ld kB resident, %ld files open\n",
              double(frames_) * opt_.frame_time(), world_->live_objects(), world_->running_sequences(), rss_kb,
              std::max(0L, files - 1));
  std::fflush(stdout);
}

bool App::screenshot(const std::filesystem::path& file) { return renderer_ && renderer_->screenshot(file); }

namespace {
// "salvo-2027-01-03-002700.png" in the folder, with "-2", "-3" ... when that name is taken.
std::filesystem::path picture_name(const std::filesystem::path& folder) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  std::filesystem::path file = folder / ("salvo-" + std::string(stamp) + ".png");
  for (int n = 2; std::filesystem::exists(file); ++n) file = folder / ("salvo-" + std::string(stamp) + "-" + std::to_string(n) + ".png");
  return file;
}
}  // namespace

void App::serve_picture_requests() {
  answer_written_pictures();
  std::vector<engine::World::PictureDone> wanted = world_->take_screen_picture_requests();
  if (wanted.empty()) return;
  const std::filesystem::path& folder = world_->pictures_folder();
  engine::PicturePtr frame = renderer_ && !folder.empty() ? renderer_->read_frame() : nullptr;
  for (auto& done : wanted) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::filesystem::path file = folder.empty() ? folder : picture_name(folder);
    if (!frame || ec) {
      if (ec) engine::log_error("cannot make the pictures folder " + folder.string() + ": " + ec.message());
      done(file, false);
      continue;
    }
    std::future<bool> written = std::async(std::launch::async, [frame, file] {
      std::string error;
      if (engine::save_png(*frame, file.string(), error)) return true;
      engine::log_error("cannot save the picture " + file.string() + ": " + error);
      return false;
    });
    // A headless run is repeatable frame for frame: it waits for the file.
    if (opt_.headless) written.wait();
    picture_writes_.push_back({file, std::move(done), std::move(written)});
  }
  answer_written_pictures();
}

void App::answer_written_pictures() {
  std::erase_if(picture_writes_, [](PictureWrite& w) {
    if (w.written.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    bool ok = w.written.get();
    if (ok) engine::log_info("picture saved: " + w.file.string());
    w.done(w.file, ok);
    return true;
  });
}

bool App::resize(glm::ivec2 size) {
  if (!window_->headless()) {
    // A window manager may keep the window as it is; the game goes on at the size it really has.
    window_->set_size(size);
    world_->set_screen_size(window_->size());
    return true;
  }
  // An off-screen surface keeps the size it was made with, so a headless run draws on a new one;
  // its pictures are made again at the sizes the new screen needs.
  std::string backend = window_->backend();
  renderer_.reset();
  window_ = std::make_unique<engine::platform::Window>();
  if (!window_->open("Salvo", size, true, backend)) {
    quit_ = true;  // nothing is left to draw on
    return false;
  }
  renderer_ = std::make_unique<engine::platform::Renderer>(*window_);
  world_->set_screen_size(window_->size());
  return true;
}

int App::run() {
  engine::platform::catch_stop_signals();
  if (!start()) return 2;
  int status = 0;
  if (!opt_.script.empty()) {
    ScriptRunner runner({*world_, [this] { frame(); }, [this](const std::filesystem::path& f) { return screenshot(f); },
                         [this] { return stopping(); }, [this](glm::ivec2 size) { return resize(size); }},
                        std::cout, std::cerr);
    if (!runner.load(opt_.script)) return 2;
    status = runner.run();
  }
  if (sleeps_when_still()) {
    double refresh = window_->refresh_rate() > 0.0f ? 1.0 / double(window_->refresh_rate()) : 1.0 / 60.0;
    live_ = std::make_unique<engine::LiveLoop>(engine::LiveLoopParts{
        *world_, [this] { return frame(); }, [this] { return renderer_->busy() || window_->settling(); },
        [this](double s) { return window_->rest(s); }, [this] { return window_->shown(); }, [this] { return stopping(); },
        [this](bool held) { audio_->set_paused(held); },
        [this] {
          if (!window_->poll(*world_)) quit_ = true;
        },
        [] { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }, [this] { note_cpu(); },
        engine::platform::in_browser(), refresh});
  }
  bool until_closed = opt_.script.empty() || !opt_.headless;
  auto more = [this, until_closed] {
    return !stopping() && (opt_.frames < 0 ? until_closed && !opt_.headless : frames_ < opt_.frames);
  };
  auto step = [this, more] {
    if (!more()) return false;
    if (live_) live_->turn();
    else frame();
    return true;
  };
  return engine::platform::run_frames(step, [this, status] { return finish(status); });
}

void App::close_what_must_close() {
  if (renderer_) renderer_->finish_disk_writes();
  web_.reset();
  store_.reset();
  // A recording output (OpenAL Soft's wave backend) completes its file's header only on close.
  audio_.reset();
}

int App::finish(int status) {
  if (opt_.headless && opt_.script.empty() && opt_.frames < 0 && frames_ == 0 && !stopping()) frame();
  if (!opt_.screenshot.empty() && !screenshot(opt_.screenshot)) {
    engine::log_error("could not write the screenshot " + opt_.screenshot.string());
    if (status == 0) status = 2;
  }
  if (!opt_.files_used.empty() && !write_files_used(opt_.files_used)) {
    engine::log_error("could not write the list of files used to " + opt_.files_used.string());
    if (status == 0) status = 2;
  }
  if (opt_.bench) print_bench();
  keep_window_placement();
  store_->save();
  // Stopped by a signal: the run did not finish, whatever it had checked so far.
  if (int sig = engine::platform::stop_signal()) return 128 + sig;
  return status;
}

bool App::write_files_used(const std::filesystem::path& file) const {
  std::ofstream out(file, std::ios::trunc);
  for (const std::string& name : world_->assets().files_found()) out << name << '\n';
  return bool(out.flush());
}

void App::print_bench() const {
  auto stats = [](std::vector<double> v, const char* what) {
    if (v.empty()) return;
    std::sort(v.begin(), v.end());
    double mean = std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
    std::printf("bench: %-40s mean %9.2f us  median %9.2f us  p99 %9.2f us  max %9.2f us\n", what, mean,
                v[v.size() / 2], v[std::min(v.size() - 1, size_t(double(v.size()) * 0.99))], v.back());
  };
  std::printf("bench: frames %ld at %dx%d, %zu objects, %zu sequences running\n", frames_, world_->screen_size().x,
              world_->screen_size().y, world_->live_objects(), world_->running_sequences());
  stats(update_us_, "frame without drawing");
  stats(draw_us_, "drawing (handed to the driver)");
  stats(present_us_, "presenting (waits on the frame before)");
  std::vector<double> whole(update_us_.size());
  for (size_t i = 0; i < whole.size(); ++i) whole[i] = update_us_[i] + draw_us_[i] + present_us_[i];
  stats(whole, "whole frame");
  // The budget counts frames after the first drawn one, which also sets the scene up.
  if (whole.size() > 1)
    std::printf("bench: worst whole frame after the first %.2f us\n", *std::max_element(whole.begin() + 1, whole.end()));
  std::printf("bench: frames over %.1f ms after the first: %zu\n", kFrameBudgetUs / 1000.0, slow_frames_.size());
  std::printf("bench: texture uploads of pictures in memory (banners, camera images): %ld\n", uploads_);
  for (auto& f : slow_frames_)
    std::printf("bench: slow frame %ld: %.2f ms (update %.2f, drawing %.2f): %s\n", f.index, f.whole_us / 1000.0,
                f.update_us / 1000.0, f.draw_us / 1000.0, f.work.c_str());
  if (live_) {
    std::printf("bench: frames stepped %ld, drawn %ld (the rest showed what the window showed); still spells slept %ld\n",
                live_->frames(), live_->drawn(), live_->rests());
    double wall = std::chrono::duration<double>(Clock::now() - started_).count();
    std::printf("bench: CPU %.1f %% of one core over the run (%.1f s)\n", 100.0 * process_cpu_seconds() / wall, wall);
    std::string cpu, frames;
    for (size_t i = 1; i < cpu_seconds_.size(); ++i) {
      const char* gap = i > 1 ? " " : "";
      cpu += gap + std::to_string(int(std::lround(100.0 * (cpu_seconds_[i].cpu - cpu_seconds_[i - 1].cpu))));
      frames += gap + std::to_string(cpu_seconds_[i].drawn - cpu_seconds_[i - 1].drawn);
    }
    if (!cpu.empty()) std::printf("bench: CPU %% of one core, each second: %s\n", cpu.c_str());
    if (!frames.empty()) std::printf("bench: frames drawn, each second: %s\n", frames.c_str());
    for (auto& [why, n] : live_->kept_awake())
      std::printf("bench: undrawn frames that did not sleep, kept by %s: %ld\n", why.c_str(), n);
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("bench: process start to first drawn frame %.1f ms\n", first_frame_ms_);
  std::printf("bench: peak memory %.1f MB (resident set)\n", double(ru.ru_maxrss) / 1024.0);
  // The resident set counts shared library pages (Mesa's LLVM is most of them); the program's
  // own memory is the anonymous part.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("RssAnon") || line.starts_with("RssFile"))
      std::printf("bench: now %s\n", line.c_str());
}

}  // namespace app
