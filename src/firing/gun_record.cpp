/*
 * Turns the triggers' shot reports into a stored record per gun and draws that record as three
 * lines of text. Shots gather in static fields; letting go loads the gun's record, adds the burst,
 * writes it back and bumps a change counter. The readout compares that counter, the gun and the
 * design interval with what it last drew, and rewrites its labels only on a difference. A gun must
 * be opened first, since a burst without a gun name is dropped.
 */
#include "firing/gun_record.h"

#include <algorithm>
#include <cmath>

#include "core/settings_keys.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "firing/trigger_script.h"

namespace records {

// Shots are counted by the gaps between them: 5 rounds over 0.48 s have 4 gaps, so 4 x 60 / 0.48 =
// 500.
int rounds_per_minute(int rounds, float span) {
  // One round has no gap. The negated comparison also turns away a NaN span, so the division below
  // always has a positive divisor.
  if (rounds < 2 || !(span > 0.0f)) return 0;
  return int(std::lround(double(rounds - 1) * 60.0 / double(span)));
}

GunStats add_burst(GunStats s, int rounds, float span) {
  if (rounds < 1) return s;
  s.rounds += rounds;
  s.bursts += 1;
  s.longest = std::max(s.longest, rounds);
  // A shorter burst, or one whose rate comes out as 0, leaves the earlier rate standing: 4 rounds
  // after a burst rated at 500 still show 500.
  if (rounds >= kRatedBurst) {
    if (int rpm = rounds_per_minute(rounds, span); rpm > 0) s.rpm = rpm;
  }
  return s;
}

GunStats load(const engine::SettingsStore& store, std::string_view gun) {
  // A negative stored value is read as 0, so sums and maxima start from a sensible base.
  auto get = [&](const std::string& key) { return std::max(store.get_int(key, settings::stat_fallback), 0); };
  // The values fill GunStats by position, so this order must match the order of its fields.
  return {get(settings::stat_rounds(gun)), get(settings::stat_bursts(gun)), get(settings::stat_longest(gun)),
          get(settings::stat_rpm(gun))};
}

void write(engine::SettingsStore& store, std::string_view gun, const GunStats& s) {
  store.set_int(settings::stat_rounds(gun), s.rounds);
  store.set_int(settings::stat_bursts(gun), s.bursts);
  store.set_int(settings::stat_longest(gun), s.longest);
  store.set_int(settings::stat_rpm(gun), s.rpm);
}

std::array<std::string, 3> readout(const GunStats& s, float design_interval) {
  auto count = [](int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); };
  std::string rate = s.rpm > 0 ? std::to_string(s.rpm) : std::string("\u2014");
  // An interval of 0.12 s gives 60 / 0.12 = 500; an unknown interval shows "?" and avoids dividing
  // by zero.
  std::string design = design_interval > 0.0f ? std::to_string(int(std::lround(60.0 / design_interval))) : "?";
  return {count(s.rounds, "round", "rounds") + " \u00b7 " + count(s.bursts, "burst", "bursts"),
          "longest burst " + std::to_string(s.longest), rate + " rpm \u00b7 design " + design};
}

}  // namespace records

// ---- bookkeeping ------------------------------------------------------------------------------

void gun_record::open(std::string_view name) {
  gun = std::string(name);
  // An unfinished burst is dropped here, or its rounds would be credited to the gun just opened.
  burst_rounds = 0;
  ++changes;
}

void gun_record::fired(float t) {
  // The first shot sets both times, so a burst of one round has a span of 0 and no rate.
  if (burst_rounds == 0) burst_first = t;
  burst_last = t;
  ++burst_rounds;
}

void gun_record::let_go(engine::SettingsStore& store) {
  int rounds = burst_rounds;
  // Cleared before the early return, so a second letting go with no shot in between adds nothing.
  burst_rounds = 0;
  if (rounds < 1 || gun.empty()) return;
  records::GunStats s = records::add_burst(records::load(store, gun), rounds, burst_last - burst_first);
  records::write(store, gun, s);
  // A finished burst reaches the disk now, whatever happens to the process afterwards.
  if (!store.save()) engine::log_warning("the record of " + gun + " could not be saved; it is kept for this run");
  // Bumped even when the save failed, because the store already holds the new numbers.
  ++changes;
}

// ---- the readout ------------------------------------------------------------------------------

namespace {
// The readout's labels, one per line of records::readout.
constexpr const char* kLines[] = {"txt_record_rounds", "txt_record_longest", "txt_record_rate"};
}  // namespace

// The change counter starts at 0 and counts up, so -1 forces a redraw on the next frame.
void gun_record::on_activate() { shown_changes_ = -1; }

float gun_record::design_interval() {
  engine::GameObject* trigger = find("trigger");
  auto* t = trigger ? trigger->get<trigger_parts::Trigger>() : nullptr;
  return t ? t->shot_interval() : 0.0f;
}

void gun_record::on_frame() {
  // A positive interval is kept for as long as the gun stays the same. Until one is found the
  // trigger is looked up every frame, and its arrival changes the design rate from "?" to a
  // number.
  float interval = shown_interval_ > 0.0f && shown_gun_ == gun ? shown_interval_ : design_interval();
  if (shown_changes_ == changes && shown_gun_ == gun && interval == shown_interval_) return;
  auto lines = records::readout(records::load(world().store(), gun), interval);
  for (size_t i = 0; i < lines.size(); ++i) {
    engine::GameObject* o = object().find_child(kLines[i]);
    if (auto* label = o ? o->get<engine::UiText>() : nullptr) label->text = lines[i];
  }
  shown_changes_ = changes;
  shown_gun_ = gun;
  shown_interval_ = interval;
}

SALVO_CLASS(gun_record) {
  c.static_field("gun", &gun_record::gun);
  c.static_field("burst_rounds", &gun_record::burst_rounds);
  c.static_field("burst_first", &gun_record::burst_first);
  c.static_field("burst_last", &gun_record::burst_last);
  c.static_field("changes", &gun_record::changes);
}
