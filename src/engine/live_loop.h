#pragma once
// The window's frame loop (desktop and browser). Headless runs, scripts and a fixed frame time
// step and draw every frame instead, so that their frames are the same run after run.
//
// One turn:
//   1. the time slept on a still screen goes on the game's clocks (World::rested)
//   2. hidden or minimised: no frame; the sounds hold, the clocks stand still, the loop waits
//   3. a frame: events, step, draw, present; a frame that would show what the window shows
//      already is stepped but not drawn or presented
//   4. after a drawn frame the next follows at once (presenting paces it); after an undrawn
//      one the World says whether anything changes by itself (World::next_change): if so the
//      next frame comes at the display's pace, else the loop sleeps until input arrives or the
//      next timed change (a sequence's wait, a delayed call) comes due.
// An event ends a sleep at once, so the press that ends a still spell is drawn in the frame that
// follows it, as on a screen that never slept.
#include <functional>
#include <map>
#include <string>

namespace engine {

class World;

struct LiveLoopParts {
  World& world;
  std::function<bool()> frame;              // events, step, draw if changed, present: whether it drew
  std::function<bool()> busy_elsewhere;     // the renderer's or the window's own work needs frames
  std::function<bool(double)> rest;         // the window's rest: whether an event is waiting
  std::function<bool()> shown;              // the window is on screen
  std::function<bool()> stopping;
  std::function<void(bool held)> hold_sounds;
  std::function<void()> poll;               // takes the window's events while it is hidden
  std::function<double()> now;              // seconds on a steady clock
  std::function<void()> ticked = [] {};     // after each frame and stretch of waiting (the figures' sampling)
  bool browser = false;                     // rests pause the page's frames and return at once
  double refresh_s = 1.0 / 60.0;            // the display's frame time
};

class LiveLoop {
 public:
  explicit LiveLoop(LiveLoopParts parts) : p_(std::move(parts)) {}
  void turn();

  long frames() const { return frames_; }  // stepped
  long drawn() const { return drawn_; }
  long rests() const { return rests_; }    // still spells slept
  // What kept undrawn frames from sleeping, and how often: the figures show it, so that a
  // component that says it changes when it does not is found.
  const std::map<std::string, long>& kept_awake() const { return kept_awake_; }

 private:
  void after_frame(double frame_began, bool drew);
  void rest(double seconds, bool still);
  void wait_while_hidden();

  LiveLoopParts p_;
  long frames_ = 0, drawn_ = 0, rests_ = 0;
  bool resting_ = false, sounds_held_ = false;
  double rest_began_ = 0.0, rest_planned_ = 0.0;
  std::map<std::string, long> kept_awake_;
};

}  // namespace engine
