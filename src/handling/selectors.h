#pragma once
// Fire-mode selectors. Each kind sits on the selector's hit area and publishes its position in
// class-level flags that the triggers read:
//   lock_script      tap: safe <-> full auto
//   kalasLock        vertical swipes along safe, full auto, single shot
//   swipeHoriz       swipes: safe <-> full auto; left and right follow the mirrored view
//   lock_script_vul  tap: the rotary gun's barrel cluster spins or stops
// The selector's tool button forwards press and release here, so a swipe is the pointer's travel
// between those two moments. Every selector finds its picture and sound on the object "lock".
#include <glm/glm.hpp>

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/behaviour.h"
#include "shared/held_control.h"
#include "shared/state.h"

// The direction of a swipe, judged on its unit vector with strict +-0.5 bounds, so a diagonal
// at exactly 60 degrees and a tap (zero vector) match nothing.
enum class SwipeDir { none, up, down, right, left };
// The shortest travel that counts as a swipe: 3 mm on a screen of `dpi` pixels per inch (an
// unknown density, 0 or less, counts as a desktop screen's 96), so a finger's jitter is a tap.
float least_swipe_pixels(float dpi);
// The swipe from one pointer position to another, normalized; a travel shorter than `least`
// pixels gives the zero vector, as a tap does.
glm::vec2 swipe_vector(glm::vec2 from, glm::vec2 to, float least = 0.0f);
bool swipe_is(glm::vec2 unit, SwipeDir dir);

class lock_script : public engine::Behaviour, public shared::lock_script {
 public:
  engine::SoundClipPtr cock;  // switch sound

  void on_first_frame() override;
  void on_release() override;

 private:
  engine::CompRef<engine::AnimationPlayer> anim;
  engine::CompRef<engine::SoundSource> aud;
};

class kalasLock : public shared::HeldControl<shared::kalasLock>, public shared::kalasLock {
 public:
  bool lockFree = false;  // the lever starts on full auto
  engine::SoundClipPtr on, off;  // a step made / a step refused
  glm::vec2 firstPressPos{0.0f}, secondPressPos{0.0f}, currentSwipe{0.0f};

  void on_activate() override;
  void on_first_frame() override;
  void on_press() override;
  void on_release() override;

 private:
  void swipe_up();
  void swipe_down();
  // Moves the lever picture ("Kocnica") to a state and sounds the step.
  void step_to(const char* state);
  void refuse();

  engine::CompRef<engine::SoundSource> zvuk;
};

class swipeHoriz : public shared::HeldControl<shared::swipeHoriz>, public shared::swipeHoriz {
 public:
  engine::SoundClipPtr on, off;
  bool lockFree = false;  // starts on full auto
  bool vertical = false;  // mirrored view: left/right swipes that would move the lever do nothing
  bool done = false;      // the lever picture stands at full auto (follows a move after 0.2 s)
  bool invert = true;     // the view is not mirrored
  glm::vec2 firstPressPos{0.0f}, secondPressPos{0.0f}, currentSwipe{0.0f};

  void on_activate() override;
  void on_first_frame() override;
  void on_frame() override;
  void on_press() override;
  void on_release() override;
  // A move was made and `done` has not followed it yet.
  bool settling() const { return sequence_running("DoneTrue") || sequence_running("DoneFalse"); }

 private:
  enum class Move { to_auto, to_safe, refuse, nothing };
  Move judge(glm::vec2 unit) const;
  void to_auto();
  void to_safe();
  engine::Sequence DoneTrue();
  engine::Sequence DoneFalse();

  engine::CompRef<engine::AnimationPlayer> anim;
  engine::CompRef<engine::SoundSource> aud;
};

class lock_script_vul : public shared::HeldControl<shared::lock_script_vul>, public shared::lock_script_vul {
 public:
  engine::SoundClipPtr start_gun, minigun_end;  // spin-up (the switch going on); spin-down
  engine::SoundClipPtr minigun_loop;            // the motor at speed, looped while the barrels turn
  bool paliBool = false;                        // spin wanted

  void on_activate() override;
  void on_first_frame() override;
  void on_press() override;
  void on_release() override;

 private:
  engine::Sequence Mode();
  engine::Sequence Radi();
  engine::Sequence neRadi();
  // The motor's sound: the spin-up handing over to the loop, or (`from_rest` false, the switch
  // found on after the gun was away) the loop at once; and both gone as the spin-down starts.
  void motor_on(bool from_rest);
  void motor_off();

  engine::CompRef<engine::AnimationPlayer> anim;
  engine::CompRef<engine::SoundSource> aud;
  unsigned spinUpVoice_ = 0, loopVoice_ = 0;
};
