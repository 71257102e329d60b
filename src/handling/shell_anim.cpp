/*
 * Sets up small gun-scene objects at their first frame: a sprite copied from an object found by
 * name, a sound source to restart, a randomly chosen flight clip. A missing object or component
 * skips just its own step, so the remaining steps still run. Removal comes either from a timed
 * sequence or from an operation registered by name, and one behaviour instead reapplies its
 * rotation every frame.
 */
#include "handling/shell_anim.h"

#include <string>

#include "engine/animation.h"
#include "engine/log.h"
#include "engine/render.h"
#include "firing/trigger_vul.h"

using engine::part_of;

namespace {

// Shows the picture of a named sprite object on the behaviour's own renderer; returns it.
engine::SpritePtr take_picture(engine::Behaviour& b, std::string_view from) {
  auto* source = part_of<engine::SpriteRenderer>(b.find_or_warn(from));
  // Without a source renderer the object keeps the sprite it already has, and the caller's field
  // becomes null.
  if (!source) return nullptr;
  if (auto* own = b.object().get<engine::SpriteRenderer>()) own->sprite = source->sprite;
  return source->sprite;
}

// Plays one of the five flight clips "<stem>1" to "<stem>5", each equally likely.
void fly_one_of_five(engine::Behaviour& b, const std::string& stem) {
  // The upper bound is exclusive, so n runs from 1 to 5; n = 3 with the stem "m16_shell_anim_"
  // plays "m16_shell_anim_3".
  int n = b.world().random().range(1, 6);
  if (auto* anim = b.object().get<engine::AnimationPlayer>()) anim->play(stem + std::to_string(n));
}

}  // namespace

SALVO_CLASS(CaureRif) {
  c.field("shellSprite", &CaureRif::shellSprite);
  c.field("Gunshot", &CaureRif::Gunshot);
}

// Every shell restarts the gunshot source, so rapid fire restarts that sound.
void CaureRif::on_first_frame() {
  shellSprite = take_picture(*this, "ShellSprite");
  Gunshot = part_of<engine::SoundSource>(find_or_warn("SoundObj"));
  if (Gunshot) Gunshot->play();
  fly_one_of_five(*this, "m16_shell_anim_");
}

SALVO_CLASS(MeciRif) { c.field("bulletSprite", &MeciRif::bulletSprite); }

void MeciRif::on_first_frame() {
  bulletSprite = take_picture(*this, "BulletSprite");
  fly_one_of_five(*this, "t21_bullet_anim_");
}

SALVO_CLASS(Unisti) {}

void Unisti::on_first_frame() { start_sequence("UnistiGO", UnistiGO()); }

engine::Sequence Unisti::UnistiGO() {
  // The sequence is suspended here without blocking the frame; the object lives on until the wait
  // ends.
  co_await engine::wait_seconds(0.65f);
  world().destroy(&object());
}

SALVO_CLASS(bullet_des_script) { c.op("UnistiME", &bullet_des_script::UnistiME); }

void bullet_des_script::UnistiME() {
  engine::log_debug("UnistiMetak");
  world().destroy(&object());
}

SALVO_CLASS(cev) {
  c.field("circle", &cev::circle);
  c.field("rotateFloat", &cev::rotateFloat);
}

void cev::on_frame() { turn_about_world_x(object(), circle, rotateFloat); }

SALVO_CLASS(testEff) {
  c.field("Gunshot", &testEff::Gunshot);
  c.op("Pucanj", &testEff::Pucanj);
}

// The source is looked up once and kept, so Pucanj stays silent until this has run.
void testEff::on_first_frame() { Gunshot = part_of<engine::SoundSource>(find_or_warn("SoundObj")); }

void testEff::Pucanj() {
  if (Gunshot) Gunshot->play();
}
