#pragma once
// The gun side of scene "main": on "_init". Every time the gun side is shown it spawns the chosen
// weapon under "MasterParent", fits it to the screen's shape, names it in the tool panel, lays out
// the tool buttons and applies the control toggles and the speed setting. It also owns the way
// back to the menu and the advert asked for after long firing.
#include <optional>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/behaviour.h"
#include "gunscene/slow_motion.h"
#include "shared/state.h"
#include "shared/weapon_tables.h"

namespace settings {
enum class Toggle : std::size_t;  // core/settings_keys.h
}

class main_init : public engine::Behaviour, public shared::main_init {
 public:
  // Template paths by weapon index ("Guns/MG4"); loaded when that gun is opened, so a gun whose
  // template is not there yet is reported then and never breaks the scene. The gun kit writes
  // the list into the scene from the gun descriptions.
  std::vector<std::string> oruzja;
  std::vector<engine::SoundClipPtr> Sound_Effects;  // looping ambiences, settings::kAmbienceToggles
  // One per clip, created on this object at the first set-up.
  std::vector<engine::CompRef<engine::SoundSource>> source_Sound_Effects;
  std::vector<engine::ObjRef> Particle_Media_Effect;  // settings::kMediaEffectToggles
  engine::ObjRef Init1, InitMenu, InitMain, InitMenuMain;  // the two sides' roots
  engine::ObjRef PanelMediaMenu, PanelSettings;
  engine::ObjRef MasterParentDrag;  // shown again when the back key closes the settings panel
  // Optional label that tells the player a gun cannot be opened yet.
  engine::ObjRef txt_not_built;

  // Set at each set-up.
  engine::ObjRef M_Parent, panel_gun_meny, go_GUN;

  static inline std::vector<bool> checkKontrole_b;  // the twenty toggles as last applied here

  void on_activate() override;
  void on_first_frame() override;
  // Also lays the gun side out again when the screen changes size (a window resized or put in
  // full screen, a phone turned), keeping the gun and its state as they are.
  void on_frame() override;

  void init_obj_after_settings();
  void SarzerReklama();
  void btn_menu_back();
  void slowdown();
  void provereZaFlash();

  // The weapon index at a menu position through the stored order; -1 when there is none.
  static int weapon_at(int menu_position);
  // Camera size for a camera aspect (width / height).
  static float camera_size_for(float aspect);
  // Uniform scale of "MasterParent" for a screen aspect; below 4:3 it fits the gun to the width.
  static float parent_scale_for(float aspect);
  // The gun's local scale, given its own x scale and z, for a screen aspect.
  static glm::vec3 gun_scale_for(float aspect, float currScale, glm::vec3 current);

 private:
  gunscene::SlowMotionPitch pitch_;

  engine::Sequence Init();
  engine::Sequence SetButtons();
  engine::Sequence HideBanner();
  engine::Sequence MirrorAfterFrame(bool on);

  bool toggle(settings::Toggle t) const;
  int chosen_weapon();
  engine::GameObject* spawn_weapon(int w);
  void fit_to_screen(engine::GameObject* gun);
  void relayout();
  void scale_for_screen();
  void layout_tool_buttons(int w);
  void place_tool_buttons();  // the shown ones: a column at the right, or a grid low on a narrow screen
  // Its home: the middle, moved or scaled down as far as it takes to keep the whole gun in view
  // below the top row of buttons, or across the upper half of a narrow screen.
  void place_gun();
  float top_row_bottom(float cam_y, float view_h);
  void place_name(engine::GameObject& label);
  void create_sound_sources();
  void apply_backdrop();
  void apply_sounds();
  void destroy_clones();
  void destroy_gun();

  // The name label as the scene set it, so every opening lays it out afresh.
  struct NameDesign {
    glm::vec2 anchored_position, size;
    float font_size;
  };
  std::optional<NameDesign> name_design_;
  // The gun's local scale under "MasterParent" as its template made it, before the screen's band.
  glm::vec3 gun_design_scale_{1.0f};
  glm::ivec2 laid_out_for_{0};  // the screen size of the last layout; {0, 0} before the first
};
