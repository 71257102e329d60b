#pragma once
// The tool buttons beside the gun. Each of the nine buttons "btn_gun_meny_1" … "_9" of the panel
// "panel_gun_menu" passes the finger's press, hold and release on to one part of the gun, so the
// part reacts as if touched: button 1 is the fire button (the trigger gets its hover message on
// the press and every frame it is held, then the release), the others send one press and one
// release per touch. The panel fades the buttons a few seconds after the last touch.
//
//   _toolScript                    on the root of every gun: nine entry points the gun scene
//                                  calls once at set-up; they do nothing
//   _toolScript_ButtonsReflection  on each button: the forwarder
//   main_panel_gun_menu            on the panel: the fader
#include <string>

#include "engine/behaviour.h"
#include "gunscene/slow_motion.h"

class _toolScript : public engine::Behaviour {
 public:
  void FIRE(bool) {}
  void RELOAD(bool) {}
  void LOCK(bool) {}
  void CLIP(bool) {}
  void AttGrenade(bool) {}
  void Silencer(bool) {}
  void GunStock(bool) {}
  void FrontHandle(bool) {}
  void FireGranade(bool) {}
};

class _toolScript_ButtonsReflection : public engine::Behaviour {
 public:
  engine::ObjRef button;  // the gun part that receives the messages; may be empty
  // What a press sends instead of the press message, for a part that a press alone would not
  // work (the drag handle is pulled back); empty: the press message.
  std::string press_op;

  void on_frame() override;
  void on_pointer_down() override;
  void on_pointer_up() override;
  void on_pointer_enter() override { isInside = true; }
  void on_pointer_exit() override { isInside = false; }

 private:
  gunscene::SlowMotionPitch pitch_;
  bool isInside = false;   // the pointer is over this button
  bool is_fire_button() const;
  void slowdown();
};

class main_panel_gun_menu : public engine::Behaviour {
 public:
  void on_first_frame() override;
  // Full opacity again and the countdown restarted; bound to the buttons' touch in the scene.
  // The touched button is passed along and not used.
  void SET_cekaj_smanji_alpha(const engine::Value& btn);
  int countdown() const { return cekaj_smanji_alpha; }

 private:
  int cekaj_smanji_alpha = 5;  // one-second ticks left before the buttons fade
  engine::Sequence RepeatingFunction();
  void set_alpha(float a);
};

namespace gunscene {

// The part of `gun` that plays tool button k's role (1 to 9): the first object under the gun
// carrying one of the classes that answer that role, or null. The roles in button order: fire,
// reload, lock, clip, grenade launcher, silencer, stock, front handle, grenade fire; launcher,
// silencer, front handle and grenade fire have no part here, so those buttons are never shown.
engine::GameObject* tool_part(engine::GameObject* gun, int k);

// Points every forwarder of the panel at the part of `gun` that plays its button's role, or at
// nothing.
void aim_tool_buttons(engine::GameObject& panel, engine::GameObject* gun);

}  // namespace gunscene
