/*
 * Keeps the round count of each gun family and paints it on the screen. The four classes hand
 * their own class-level count to the same three helpers: one empties it on the first frame, one
 * takes a round per shot, one writes the text each frame. They differ in the handle flag they
 * clear: a full load or an empty gun clears it, and the triggers then refuse to fire until it is
 * set again. bullets_vul clears none.
 */
#include "firing/counters.h"

#include <algorithm>
#include <string>

#include "engine/log.h"
#include "engine/ui.h"
#include "shared/state.h"

namespace {

constexpr const char* kDisplay = "txt_bullets_num";

// Every counter starts its gun empty, unless the display is missing: then the count is left
// alone so a broken scene does not also lose the rounds.
void start_counter(const engine::Behaviour& b, int& bullets) {
  if (!b.find(kDisplay)) {
    engine::log_error("Couldn't find an object with tag 'txt_bullets_num' . ");
    return;
  }
  // The parameter is a reference, so this empties the class-level count itself, and triggers that
  // test for at least one round stay silent until set_bulets fills it.
  bullets = 0;
}

// Returns quietly when the object or its label is missing; this runs every frame, so a log line
// here would repeat every frame.
void show_count(const engine::Behaviour& b, int bullets, int max_bullets) {
  engine::GameObject* o = b.find(kDisplay);
  if (!o) return;
  auto* label = o->get<engine::UiText>();
  if (!label) return;
  std::string text = std::to_string(bullets) + "/" + std::to_string(max_bullets);
  // The label is written only when the text differs, so it is left alone between shots. With 7
  // rounds of 30 it reads "7/30".
  if (label->text != text) label->text = std::move(text);
}

void spend_round(int& bullets) {
  if (shared::main_init::_unlimitAmmo) return;
  // A count of 1 becomes 0, and a count of 0 stays 0 because max(-1, 0) is 0.
  bullets = std::max(bullets - 1, 0);
}

}  // namespace

// ---- bulletsNo ------------------------------------------------------------------------------

void bulletsNo::dec_bulets() { spend_round(Bullets); }

void bulletsNo::set_bulets(int i) {
  Bullets = i;
  // Only the exact value 100 clears the flag: setting 50 leaves a cocked gun cocked.
  if (Bullets == 100) shared::gizmo::OnceReloaded = false;
}

void bulletsNo::on_first_frame() { start_counter(*this, Bullets); }

void bulletsNo::on_frame() {
  // Copied before the text is built, so the display shows this gun's capacity and not one left by
  // an earlier gun.
  max_bullets = brojMetkova;
  show_count(*this, Bullets, max_bullets);
  // Tested every frame and not just on the last shot, so a flag set while the count is 0 is
  // cleared again. The gun has to be filled before it is cocked.
  if (Bullets == 0) shared::gizmo::OnceReloaded = false;
}

// ---- bulletSS -------------------------------------------------------------------------------

void bulletSS::dec_bulets() { spend_round(Bullets); }

void bulletSS::set_bulets(int i) {
  Bullets = i;
  // The same rule as in bulletsNo with this gun's own full value: 30 uncocks, 29 does not.
  if (Bullets == 30) shared::reload_script::OnceReloaded = false;
}

void bulletSS::on_first_frame() { start_counter(*this, Bullets); }

void bulletSS::on_frame() {
  show_count(*this, Bullets, max_bullets);
  if (Bullets == 0) shared::reload_script::OnceReloaded = false;
}

// ---- bullets_m60 ----------------------------------------------------------------------------

void bullets_m60::dec_bulets() { spend_round(Bullets); }

void bullets_m60::set_bulets(int i) {
  Bullets = i;
  if (Bullets == 100) shared::reload_script_m60::OnceReloaded = false;
}

void bullets_m60::on_first_frame() { start_counter(*this, Bullets); }

void bullets_m60::on_frame() {
  show_count(*this, Bullets, max_bullets);
  // The M60 trigger relies on this to uncock after the last round, as it does not clear the flag
  // itself.
  if (Bullets == 0) shared::reload_script_m60::OnceReloaded = false;
}

// ---- bullets_vul ----------------------------------------------------------------------------

void bullets_vul::dec_bulets() { spend_round(Bullets); }

void bullets_vul::set_bulets(int i) { Bullets = i; }

void bullets_vul::on_first_frame() { start_counter(*this, Bullets); }

void bullets_vul::on_frame() { show_count(*this, Bullets, max_bullets); }

// ---- registration ---------------------------------------------------------------------------

SALVO_CLASS(bulletsNo) {
  // The capacity belongs to each placed counter, while the two fields below are shared by all
  // instances of the class.
  c.field("brojMetkova", &bulletsNo::brojMetkova);
  c.static_field("Bullets", &bulletsNo::Bullets);
  c.static_field("max_bullets", &bulletsNo::max_bullets);
  c.op("dec_bulets", &bulletsNo::dec_bulets);
  c.op("set_bulets", &bulletsNo::set_bulets);
}

SALVO_CLASS(bulletSS) {
  c.static_field("Bullets", &bulletSS::Bullets);
  c.static_field("max_bullets", &bulletSS::max_bullets);
  c.op("dec_bulets", &bulletSS::dec_bulets);
  c.op("set_bulets", &bulletSS::set_bulets);
}

SALVO_CLASS(bullets_m60) {
  c.static_field("Bullets", &bullets_m60::Bullets);
  c.static_field("max_bullets", &bullets_m60::max_bullets);
  c.op("dec_bulets", &bullets_m60::dec_bulets);
  c.op("set_bulets", &bullets_m60::set_bulets);
}

SALVO_CLASS(bullets_vul) {
  c.static_field("Bullets", &bullets_vul::Bullets);
  c.static_field("max_bullets", &bullets_vul::max_bullets);
  c.op("dec_bulets", &bullets_vul::dec_bulets);
  c.op("set_bulets", &bullets_vul::set_bulets);
}
