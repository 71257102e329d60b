#include "gunscene/main_init.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/save_load_GlobalSettings.h"
#include "core/settings_keys.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "firing/gun_record.h"
#include "flow/start_init.h"
#include "gunscene/gun_name_layout.h"
#include "gunscene/gun_reach.h"
#include "gunscene/tool_buttons.h"
#include "handling/btn_Zoom.h"
#include "view/mirror.h"

namespace {

constexpr const char* kClone = "(Clone)";
constexpr const char* kButtonPrefix = "btn_gun_meny_";
constexpr const char* kIconPrefix = "scene_gun/Menu_Guns/0";
constexpr const char* kHiddenIcon = "scene_gun/Menu_Guns/xx";
// The buttons beside the tool panel on the top row, left of the gun's name.
constexpr const char* kTopButtons[] = {"btn_back", "btn_media", "btn_settings"};
// What a wide screen keeps free below the gun and above it under the top row of buttons, as a
// share of the view's height.
constexpr float kWideMargin = 0.005f;

// The tool script's entry points, in the order the set-up calls them.
constexpr const char* kToolEntryPoints[] = {"FIRE",    "RELOAD",   "LOCK",        "CLIP",       "AttGrenade",
                                            "Silencer", "GunStock", "FrontHandle", "FireGranade"};

bool is_clone(const engine::GameObject& o) { return o.name().find(kClone) != std::string::npos; }

// Cuts out the first marker and keeps the rest: "MG4(Clone)" becomes "MG4", and a name without the
// marker comes back unchanged.
std::string without_clone(std::string name) {
  if (auto at = name.find(kClone); at != std::string::npos) name.erase(at, std::string(kClone).size());
  return name;
}

}  // namespace

// ---- pure rules of the set-up ----------------------------------------------------------------

float main_init::camera_size_for(float aspect) { return aspect >= 1.58f ? 5.0f : 4.2f; }

float main_init::parent_scale_for(float aspect) {
  // Below 4:3 the shape's formula falls faster than the view narrows (it reaches 0 at 0.78 and
  // turns the gun over below), so there the gun keeps the share of the width it has at 4:3; the
  // camera's size is the same on both sides of that point, so the two meet without a jump.
  constexpr float k4by3 = 4.0f / 3.0f;
  constexpr float width_share = (1.0f + k4by3 - 1.7777778f) / k4by3;
  return std::max(1.0f + aspect - 1.7777778f, aspect * width_share);
}

glm::vec3 main_init::gun_scale_for(float aspect, float currScale, glm::vec3 current) {
  // Both bounds are exclusive, so exactly 1.76 keeps the current scale and exactly 2.0 falls to
  // the wide case below. At 16:9 a currScale of 1 gives 0.87 on x and y.
  if (aspect > 1.76f && aspect < 2.0f) return {currScale * 0.87f, currScale * 0.87f, 1.0f};
  if (aspect < 1.4f) return {currScale * 1.03f, currScale * 1.05f, 1.0f};
  if (aspect >= 2.0f) return {currScale * 0.76f, currScale * 0.78f, 1.0f};
  return current;  // 1.4 to 1.76: the gun keeps the scale it has
}

// Both the position and the stored value are checked, because callers index the 13-row tables with
// the result. With a stored order of 3, 0 position 1 gives weapon 0, position 2 gives -1, and a
// stored 13 would also give -1.
int main_init::weapon_at(int menu_position) {
  const auto& order = save_load_GlobalSettings::vr_Oruzja;
  if (menu_position < 0 || menu_position >= int(order.size())) return -1;
  int w = order[size_t(menu_position)];
  return w >= 0 && w < weapon_tables::kWeapons ? w : -1;
}

// ---- moments ---------------------------------------------------------------------------------

void main_init::on_activate() {
  laid_out_for_ = {0, 0};  // the set-up lays everything out at the end of this frame
  start_sequence("Init", Init());
  start_sequence("HideBanner", HideBanner());
  invoke("provereZaFlash", 0.15f);
}

void main_init::on_first_frame() { advOnStart = false; }

void main_init::on_frame() {
  if (laid_out_for_.x > 0 && world().screen_size() != laid_out_for_) relayout();
  if (!input().back_down()) return;
  if (PanelMediaMenu && PanelMediaMenu->active()) {
    PanelMediaMenu->set_active(false);
  } else if (!PanelSettings || !PanelSettings->active()) {
    btn_menu_back();
  } else {
    PanelSettings->set_active(false);
    if (MasterParentDrag) MasterParentDrag->set_active(true);
  }
}

// ---- set-up ----------------------------------------------------------------------------------

engine::Sequence main_init::Init() {
  co_await engine::end_of_frame();
  M_Parent = find("MasterParent");
  if (!M_Parent) {
    engine::log_error("main_init: no active object \"MasterParent\"; the gun cannot be shown");
    co_return;
  }
  destroy_gun();
  int w = chosen_weapon();
  btn_Zoom::zoom_ratio = 0;
  if (engine::Camera* cam = world().main_camera()) cam->orthographic_size = camera_size_for(cam->aspect());
  laid_out_for_ = world().screen_size();
  M_Parent->position = {0.0f, 0.0f, -3.0f};
  gun_home = {0.0f, 0.0f, 1.0f};
  if (engine::GameObject* drag = find("MasterParent_drag")) drag->set_world_position(gun_home);
  destroy_clones();
  go_GUN = w >= 0 ? spawn_weapon(w) : nullptr;
  gun_record::open(go_GUN ? oruzja_podaci[size_t(w)][0] : std::string());
  fit_to_screen(go_GUN.get());
  place_gun();
  if (w >= 0) layout_tool_buttons(w);
  // The tool buttons work the parts of the gun just spawned.
  if (panel_gun_meny) gunscene::aim_tool_buttons(*panel_gun_meny.get(), go_GUN.get());
  start_sequence("SetButtons", SetButtons());
  create_sound_sources();
  // The new gun's sound sources have never been given the game's pitch, even when the speed
  // is the one last seen.
  pitch_.forget();
  init_obj_after_settings();
}

int main_init::chosen_weapon() {
  // Opened straight onto the gun side the menu has not loaded the weapon order yet; loading it
  // here is what the menu would have done first.
  if (save_load_GlobalSettings::vr_Oruzja.empty()) save_load_GlobalSettings::cold_Init(world());
  int p = settings::read(world().store(), settings::menu_pozicija);
  int w = weapon_at(p);
  if (w < 0)
    engine::log_error("main_init: menu position " + std::to_string(p) +
                      " has no weapon in the stored weapon order; no gun is shown");
  return w;
}

// Expects w between 0 and 12, as chosen_weapon guarantees. The template list may be shorter than
// the tables: a missing or empty path and a path that does not resolve both end in a null result
// and a message, not a failed load.
engine::GameObject* main_init::spawn_weapon(int w) {
  const std::string& name = oruzja_podaci[size_t(w)][0];
  std::string path = size_t(w) < oruzja.size() ? oruzja[size_t(w)] : std::string();
  bool present = !path.empty() && world().assets().resolve("templates/" + path, {".json"});
  // Set on both outcomes, so a label left from a gun that could not be opened disappears once one
  // can.
  if (engine::GameObject* label = txt_not_built.get()) label->set_active(!present);
  if (!present) {
    std::string why = name + " is not built yet";
    engine::log_warning(why + (path.empty() ? std::string(" (no template set for it)")
                                            : " (no template \"" + path + "\")"));
    if (txt_not_built)
      if (auto* t = txt_not_built->get<engine::UiText>()) t->text = why;
    return nullptr;
  }
  engine::GameObject* gun = world().spawn(world().load_template(path), {0.0f, 0.0f, -1.0f});
  // The cleaned name keeps destroy_clones from treating the gun as a leftover; removing it is the
  // task of destroy_gun.
  if (gun) gun->set_name(without_clone(gun->name()));
  return gun;
}

void main_init::fit_to_screen(engine::GameObject* gun) {
  M_Parent->scale = glm::vec3(1.0f);
  if (gun) gun->set_parent(M_Parent.get(), true);
  gun_design_scale_ = gun ? gun->scale : glm::vec3(1.0f);
  scale_for_screen();
}

// "MasterParent" and the gun by the screen's aspect; the gun's band applies to its design scale,
// so the result is the same however often the screen has changed since the gun was spawned.
void main_init::scale_for_screen() {
  glm::ivec2 screen = world().screen_size();
  float aspect = screen.y > 0 ? float(screen.x) / float(screen.y) : 16.0f / 9.0f;
  M_Parent->scale = glm::vec3(parent_scale_for(aspect));
  if (engine::GameObject* gun = go_GUN.get())
    gun->scale = gun_scale_for(aspect, gun_design_scale_.x, gun_design_scale_);
}

// Upright, the shape's rule leaves the gun small in the middle of a tall screen. There it is
// scaled to span the width (and no more than a third of the height) and stands in the upper
// half, clear of the top row of buttons, so the lower half is free for the thumbs and controls.
// On a wide screen the shape's rule stands unless the gun, with its feed seated or hanging out,
// would leave the view or reach into the top row of buttons: then it moves up or down as far as
// it must, and on a screen too short for it even so (a phone on its side, a low window) it is
// scaled down to the height there is.
void main_init::place_gun() {
  engine::Camera* cam = world().main_camera();
  engine::GameObject* drag = find("MasterParent_drag");
  engine::GameObject* gun = go_GUN.get();
  gun_home = {0.0f, 0.0f, 1.0f};
  if (drag) drag->set_world_position(gun_home);
  if (!cam || !drag || !gun || !M_Parent) return;
  glm::vec2 lo, hi;
  if (!(world().narrow() ? gunscene::drawn_bounds(*gun, lo, hi) : gunscene::reach_bounds(*gun, lo, hi))) return;
  glm::vec2 size = hi - lo;
  if (size.x <= 0.0f || size.y <= 0.0f) return;
  // Measured against the widest zoom step's view, so a turn while zoomed in lays out the same.
  float view_h = 2.0f * camera_size_for(cam->aspect()), view_w = view_h * cam->aspect();
  glm::vec3 cam_at = cam->object().world_position();
  glm::vec3 holder = drag->world_position();
  // Scaled about the holder, so the drawn bounds move with the scale.
  auto scale_by = [&](float grow) {
    M_Parent->scale *= grow;
    lo = glm::vec2(holder) + (lo - glm::vec2(holder)) * grow;
    hi = glm::vec2(holder) + (hi - glm::vec2(holder)) * grow;
  };
  glm::vec2 shift{0.0f};
  if (world().narrow()) {
    scale_by(std::min(0.94f * view_w / size.x, view_h / 3.0f / size.y));
    shift = glm::vec2{cam_at.x, cam_at.y + 0.2f * view_h} - (lo + hi) * 0.5f;
  } else {
    float bottom = cam_at.y - 0.5f * view_h + kWideMargin * view_h;
    float top = top_row_bottom(cam_at.y, view_h) - kWideMargin * view_h;
    if (top - bottom < size.y) scale_by((top - bottom) / size.y);
    if (lo.y < bottom) shift.y = bottom - lo.y;
    else if (hi.y > top) shift.y = std::max(top - hi.y, bottom - lo.y);
  }
  gun_home = glm::vec3(glm::vec2(holder) + shift, holder.z);
  drag->set_world_position(gun_home);
}

// The world height, on the widest zoom step's view, of the lowest edge of the top row of buttons;
// the view's top edge when they are not there.
float main_init::top_row_bottom(float cam_y, float view_h) {
  float screen_h = float(world().screen_size().y), top = cam_y + 0.5f * view_h;
  if (screen_h <= 0.0f) return top;
  float lowest = screen_h;
  for (const char* n : kTopButtons)
    if (engine::GameObject* b = find(n))
      if (auto* r = b->get<engine::UiRect>()) {
        glm::vec2 a, z;
        r->screen_rect(a, z);
        lowest = std::min(lowest, a.y);
      }
  return cam_y + (lowest / screen_h - 0.5f) * view_h;
}

// What the set-up fits to the screen, fitted again; the gun, the rounds, the feed, the handle,
// the selector, the zoom step and where the gun was dragged stay as they are.
void main_init::relayout() {
  laid_out_for_ = world().screen_size();
  if (engine::Camera* cam = world().main_camera())
    cam->orthographic_size = btn_Zoom::camera_size(btn_Zoom::zoom_ratio, cam->aspect());
  // A gun resting at home moves to the new screen's home; one the player dragged stays.
  engine::GameObject* drag = find("MasterParent_drag");
  bool at_home = drag && glm::length(drag->world_position() - gun_home) < 1e-3f;
  if (M_Parent) {
    glm::vec3 keep = drag ? drag->world_position() : glm::vec3(0.0f);
    scale_for_screen();
    place_gun();
    if (drag && !at_home) drag->set_world_position(keep);
  }
  place_tool_buttons();
  // The parts that size themselves to the screen (backdrops, emitters) do it again, after the
  // camera has its new size.
  for (engine::GameObject* o : world().all_objects())
    if (!o->destroyed() && o->active()) world().send(o, "screen_resized", {}, engine::Receiver::optional);
}

void main_init::layout_tool_buttons(int w) {
  panel_gun_meny = find("panel_gun_menu");
  if (!panel_gun_meny) {
    engine::log_error("main_init: no active object \"panel_gun_menu\"; the tool buttons stay as they are");
    return;
  }
  engine::GameObject* name = panel_gun_meny->find_child("txt_gun_name");
  if (name)
    if (auto* t = name->get<engine::UiText>()) t->text = oruzja_podaci[size_t(w)][0];
  for (int k = 1; k <= weapon_tables::kToolButtons; ++k) {
    engine::GameObject* btn = panel_gun_meny->find_child(kButtonPrefix + std::to_string(k));
    if (!btn) continue;
    auto* image = btn->get<engine::UiImage>();
    // A button whose gun has no part for it would do nothing: it is not shown either.
    if (oruzja_podaci[size_t(w)][size_t(k)] == weapon_tables::kHidden || !gunscene::tool_part(go_GUN.get(), k)) {
      if (image) image->sprite = world().assets().sprite(kHiddenIcon);
      btn->set_active(false);
      continue;
    }
    btn->set_active(true);
    if (image) image->sprite = world().assets().sprite(kIconPrefix + std::to_string(k - 1));
  }
  place_tool_buttons();
}

// The shown buttons in order, 50 reference pixels apart down the right edge. On a narrow screen
// they are a grid in the lower right, above the zoom button: the fire button nearest the thumb,
// each a finger's size, as many to a row as the width takes.
void main_init::place_tool_buttons() {
  if (!panel_gun_meny) return;
  constexpr float kNarrowSize = 72.0f, kNarrowPitch = 88.0f, kNarrowMargin = 16.0f, kNarrowBottom = 188.0f;
  float k = world().ui_scale();
  float width = k > 0.0f ? float(world().screen_size().x) / k : 0.0f;
  int columns = std::max(1, int((width - 2.0f * kNarrowMargin) / kNarrowPitch));
  int shown = 0;
  for (int i = 1; i <= weapon_tables::kToolButtons; ++i) {
    engine::GameObject* btn = panel_gun_meny->find_child(kButtonPrefix + std::to_string(i));
    auto* rect = btn && btn->active_self() ? btn->get<engine::UiRect>() : nullptr;
    if (!rect) continue;
    rect->anchored_position.y = -100.0f - 50.0f * float(shown);
    int col = shown % columns, row = shown / columns;
    rect->narrow_anchor_min = rect->narrow_anchor_max = {1.0f, 0.0f};
    rect->narrow_pivot = {0.5f, 0.5f};
    rect->narrow_size = {kNarrowSize, kNarrowSize};
    rect->narrow_position = {-(kNarrowMargin + kNarrowSize * 0.5f + kNarrowPitch * float(col)),
                             kNarrowBottom + kNarrowPitch * float(row)};
    ++shown;
  }
  // The record readout stands at the left above the grid's top row, clear of the rounds panel.
  if (engine::GameObject* record = find("panel_record"))
    if (auto* rect = record->get<engine::UiRect>()) {
      int rows = std::max(1, (shown + columns - 1) / columns);
      rect->narrow_anchor_min = rect->narrow_anchor_max = {0.0f, 0.0f};
      rect->narrow_pivot = {0.0f, 0.0f};
      rect->narrow_position = {kNarrowMargin * 2.0f,
                               kNarrowBottom + kNarrowPitch * float(rows - 1) + kNarrowSize * 0.5f + kNarrowMargin};
    }
  if (engine::GameObject* name = panel_gun_meny->find_child("txt_gun_name")) place_name(*name);
}

// Keeps the name clear of the buttons at the top left and of the tool column on narrow screens.
void main_init::place_name(engine::GameObject& label) {
  auto* rect = label.get<engine::UiRect>();
  auto* text = label.get<engine::UiText>();
  if (!rect || !text) return;
  if (!name_design_) name_design_ = NameDesign{rect->anchored_position, rect->size, text->font_size};
  rect->anchored_position = name_design_->anchored_position;
  rect->size = name_design_->size;
  text->font_size = name_design_->font_size;

  float k = world().ui_scale();
  std::vector<gunscene::Box> top, tools;
  if (engine::GameObject* side = panel_gun_meny->parent())
    for (const char* n : kTopButtons)
      if (engine::GameObject* b = side->find_child(n); b && b->active())
        if (auto* r = b->get<engine::UiRect>()) top.push_back(gunscene::screen_box(*r));
  for (int i = 1; i <= weapon_tables::kToolButtons; ++i)
    if (engine::GameObject* b = panel_gun_meny->find_child(kButtonPrefix + std::to_string(i)); b && b->active())
      if (auto* r = b->get<engine::UiRect>()) tools.push_back(gunscene::screen_box(*r));
  gunscene::NameDesign design{gunscene::screen_box(*rect), text->font_size * k};
  auto place = gunscene::place_gun_name(text->text, design, float(world().screen_size().x), k, top, tools);
  gunscene::apply(place, *rect, *text, k);
}

engine::Sequence main_init::SetButtons() {
  if (!M_Parent) co_return;
  M_Parent->set_active(false);
  M_Parent->set_active(true);
  co_await engine::wait_seconds(0.3f);
  // The parent is checked again because it may have gone during the wait. The gun is taken as its
  // first child, so another object in that place would get the calls instead.
  engine::GameObject* gun = M_Parent ? M_Parent->child(0) : nullptr;
  if (!gun) co_return;
  // An entry point may destroy the gun while the loop runs. The reference then turns empty and the
  // remaining calls are dropped, where a plain pointer would dangle.
  engine::ObjRef keep(gun);
  for (const char* entry : kToolEntryPoints) {
    if (!keep) break;
    world().send(keep.get(), entry, true, engine::Receiver::optional);
  }
}

engine::Sequence main_init::HideBanner() {
  co_await engine::wait_seconds(0.3f);
  advOnStart = true;
}

void main_init::create_sound_sources() {
  // Init runs at every showing; without this test each one would add another set of sources to the
  // object. Index i here belongs to clip i, which apply_sounds relies on.
  if (!source_Sound_Effects.empty()) return;
  for (const auto& clip : Sound_Effects) {
    auto* src = object().add<engine::SoundSource>();
    src->clip = clip;
    src->loop = true;
    src->play_on_awake = false;
    source_Sound_Effects.emplace_back(src);
  }
}

// ---- settings --------------------------------------------------------------------------------

bool main_init::toggle(settings::Toggle t) const {
  size_t i = settings::index(t);
  return i < checkKontrole_b.size() && checkKontrole_b[i];
}

void main_init::init_obj_after_settings() {
  checkKontrole_b = settings::read(world().store(), settings::checkKontrole);
  if (engine::Camera* cam = world().main_camera()) cam->background = {0.0f, 0.0f, 0.0f, 1.0f};
  apply_backdrop();
  apply_sounds();
  float slider = settings::read(world().store(), settings::slider);
  if (!(slider >= 0.0f)) {
    engine::log_warning("main_init: stored \"slider\" is not a usable speed; running at normal speed");
    slider = settings::slider.fallback;
  }
  world().time().speed = std::min(slider / 20.0f, 1.0f);
  slowdown();
  const auto& effect_toggles = settings::kMediaEffectToggles;
  for (size_t i = 0; i < Particle_Media_Effect.size() && i < effect_toggles.size(); ++i)
    if (engine::GameObject* fx = Particle_Media_Effect[i].get()) fx->set_active(toggle(effect_toggles[i]));
  _unlimitAmmo = toggle(settings::Toggle::unlimited_ammo);
  start_sequence("MirrorAfterFrame", MirrorAfterFrame(toggle(settings::Toggle::mirror)));
}

void main_init::apply_backdrop() {
  engine::GameObject* camera = find("Main Camera");
  engine::GameObject* backdrop = camera ? camera->child(0) : nullptr;
  auto* sr = backdrop ? backdrop->get<engine::SpriteRenderer>() : nullptr;
  if (!sr) return;
  using settings::Toggle;
  if (toggle(Toggle::backdrop_blur)) sr->sprite = world().assets().sprite("scene_gun/Menu_Guns/blur");
  else if (toggle(Toggle::backdrop_blur2)) sr->sprite = world().assets().sprite("scene_gun/Menu_Guns/blur2");
  else sr->sprite = nullptr;
  // A new picture fits the screen's width anew.
  world().send(backdrop, "Resize", {}, engine::Receiver::optional);
}

void main_init::apply_sounds() {
  const auto& sound_toggles = settings::kAmbienceToggles;
  for (size_t i = 0; i < source_Sound_Effects.size() && i < sound_toggles.size(); ++i) {
    engine::SoundSource* src = source_Sound_Effects[i].get();
    if (!src) continue;
    if (!toggle(sound_toggles[i])) {
      src->stop();
      continue;
    }
    src->play();
    if (i == 1) src->set_volume(0.3f);
  }
}

engine::Sequence main_init::MirrorAfterFrame(bool on) {
  co_await engine::end_of_frame();
  mirror::mirorBool = on;
}

void main_init::slowdown() { pitch_.follow(world()); }

void main_init::provereZaFlash() {
  int flash = settings::read(world().store(), settings::FlashUkljucen);
  auto* menu = start_init::Instance;
  if (menu) menu->FlashTurnedOn = flash;
  auto show_marks = [menu](bool on) {
    if (!menu) return;
    if (menu->check1) menu->check1->set_active(on);
    if (menu->check2) menu->check2->set_active(on);
  };
  if (start_init::hasCameraPremission) {
    if (flash == 0) {
      engine::log_debug("PREMISSION - TURNING FLASH OFF MI");
      show_marks(false);
    } else if (flash == 1) {
      show_marks(true);
    }
  } else {
    show_marks(false);
    if (menu) menu->FlashTurnedOn = 0;
    settings::write(world().store(), settings::FlashUkljucen, 0);
    world().store().save();
  }
  // Opening and closing the panel loads and stores the settings; its closing message brings
  // them back here once more.
  if (!PanelSettings) {
    engine::log_warning("main_init: no settings panel set; the stored settings are applied once only");
    return;
  }
  PanelSettings->set_active(true);
  if (PanelSettings) PanelSettings->set_active(false);
}

// ---- adverts and the way back ----------------------------------------------------------------

void main_init::SarzerReklama() {
  try {
    if (world().host().on_device()) world().host().call("reklama_Home_NoAdmob", {""});
    engine::log_debug("\t!!!Sarzer reklama_Home_NoAdmob Pozvana !!!");
  } catch (const std::exception& e) {
    // The magazine that asked must go on working: report the host's failure and carry on.
    engine::log_error(std::string("reklama_Home_NoAdmob failed: ") + e.what());
  }
}

void main_init::destroy_gun() {
  engine::GameObject* parent = find("MasterParent");
  // Removes the first child alone; an empty parent is no error, as on the first showing.
  if (parent && parent->child(0)) world().destroy(parent->child(0));
}

void main_init::destroy_clones() {
  // The destroyed test matters because removing one clone can take others in the list with it.
  // Inactive clones are passed over.
  for (engine::GameObject* o : world().all_objects())
    if (!o->destroyed() && o->active() && is_clone(*o)) world().destroy(o);
}

void main_init::btn_menu_back() {
  world().time().speed = 1.0f;
  slowdown();  // what plays on in the menu returns to its own pitch
  destroy_gun();
  destroy_clones();
  if (Init1) Init1->set_active(true);
  if (InitMenu) InitMenu->set_active(true);
  if (InitMain) InitMain->set_active(false);
  if (InitMenuMain) InitMenuMain->set_active(false);
  auto* menu = start_init::Instance;
  if (!menu || !menu->PanelMenu2) return;
  engine::ObjRef chooser = menu->PanelMenu2;
  chooser->set_active(true);
  if (chooser) world().send(chooser.get(), "sakri_Menu1", {}, engine::Receiver::optional);
}

// ---- registration ----------------------------------------------------------------------------

SALVO_CLASS(main_init) {
  c.field("oruzja", &main_init::oruzja);
  c.field("Sound_Effects", &main_init::Sound_Effects);
  c.field("Particle_Media_Effect", &main_init::Particle_Media_Effect);
  c.field("Init1", &main_init::Init1);
  c.field("InitMenu", &main_init::InitMenu);
  c.field("InitMain", &main_init::InitMain);
  c.field("InitMenuMain", &main_init::InitMenuMain);
  c.field("PanelMediaMenu", &main_init::PanelMediaMenu);
  c.field("PanelSettings", &main_init::PanelSettings);
  c.field("MasterParentDrag", &main_init::MasterParentDrag);
  c.field("txt_not_built", &main_init::txt_not_built);
  c.static_field("_unlimitAmmo", &main_init::_unlimitAmmo);
  c.static_field("advOnStart", &main_init::advOnStart);
  c.static_field("gun_home", &main_init::gun_home);
  c.static_field("oruzja_podaci", &main_init::oruzja_podaci);
  c.static_field("oruzja_opis", &main_init::oruzja_opis);
  c.static_field("checkKontrole_b", &main_init::checkKontrole_b);
  c.op("init_obj_after_settings", &main_init::init_obj_after_settings);
  c.op("SarzerReklama", &main_init::SarzerReklama);
  c.op("btn_menu_back", &main_init::btn_menu_back);
  c.op("slowdown", &main_init::slowdown);
  c.op("provereZaFlash", &main_init::provereZaFlash);
}
