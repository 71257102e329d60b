/*
 * Fires the M60 while its trigger is held, using a handle flag, box flag and round count of its
 * own, apart from those of the other machine guns. A press pulls the trigger back and clicks for
 * whatever is not ready; later passes fire at the pace of `fireRate`, and release sends the
 * trigger forward.
 */
#include "firing/trigger_m60.h"

#include "engine/log.h"
#include "firing/counters.h"
#include "shared/state.h"


SALVO_CLASS(trigger_script_m60) {
  c.field("fireRate", &trigger_script_m60::fireRate);
  c.field("GunShot", &trigger_script_m60::GunShot);
  c.field("Shells_falls", &trigger_script_m60::Shells_falls);
  c.field("Locked", &trigger_script_m60::Locked);
  c.static_field("pressed", &trigger_script_m60::pressed);
  c.op("Pucaj", &trigger_script_m60::Pucaj);
  c.op("trigger_back", &trigger_script_m60::trigger_back);
  c.op("trigger_fwd", &trigger_script_m60::trigger_fwd);
}

void trigger_script_m60::on_activate() {
  parts.forget();
  CauraEff = parts.find(*this, "Caure");
  find_gun_root();
  find_own_parts();
}

void trigger_script_m60::on_first_frame() {
  opalio_cekaj = false;
  if (!GunShot) engine::log_warning("trigger_script_m60 on \"" + object().name() + "\": no GunShot set; the M60 fires silently");
}

void trigger_script_m60::trigger_back() { trigger_parts::cross_fade_from(anim.get(), "trigger_back", 3.0f); }

// There is no separate forward clip: the pull clip is run with a negative speed.
void trigger_script_m60::trigger_fwd() { trigger_parts::cross_fade_from(anim.get(), "trigger_back", -2.5f); }

// The first pass of a press never fires: the first shot waits a whole `fireRate` for the next.
void trigger_script_m60::on_hover() {
  // Read before the pull, which can mark the trigger as pressed; read afterwards, it would let the
  // first pass fire.
  bool held = pressed;
  if (!pull(fireRate, [this] {
        trigger_back();
        dry_clicks();
      }))
    return;
  if (held) Pucaj();
}

// One click for each reason the gun cannot fire, all at once.
void trigger_script_m60::dry_clicks() {
  // An uncocked, empty gun with its box on gives two clicks.
  click_for_each(Locked, {!shared::reload_script_m60::OnceReloaded, !shared::clip_script_m60::clip, bullets_m60::Bullets == 0});
}

void trigger_script_m60::Pucaj() {
  if (opalio_cekaj) return;
  trigger_parts::GuardScope guard(opalio_cekaj);
  if (!shared::reload_script_m60::OnceReloaded || bullets_m60::Bullets < 1) return;
  if (anim) anim->play("trigger_back");
  trigger_parts::play_emitter(parts.beside(*this, "eff_pucaj"));
  if (aud) aud->play_once(GunShot, shot_cue());
  trigger_parts::shot_feedback(world());
  start_sequence("Shells", Shells(Shells_falls));
  start_sequence("WaitAnim", recoil_and_return("m60_recoil", 2.3f, 0.1f));
  start_sequence("WaitShells", trigger_parts::emit_after(0.022f, CauraEff));
  cycle_bolt_panel();
  // The last round takes the count from 1 to 0 and the flag stays set here; the counter clears it
  // in its next frame. Until then the count test above stops another shot.
  spend_round<bullets_m60>("bullets_m60");
}

// Adds the trigger's return stroke to the shared letting go.
void trigger_script_m60::on_release() {
  let_go();
  trigger_fwd();
}
