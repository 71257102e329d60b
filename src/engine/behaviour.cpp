/*
 * Forwards sequences and delayed calls to the World, passing this behaviour as their owner.
 */
#include "engine/behaviour.h"

#include "engine/log.h"

namespace engine {

void Behaviour::start_sequence(std::string name, Sequence seq) { world().start_sequence(*this, std::move(name), std::move(seq)); }
void Behaviour::stop_sequence(std::string_view name) {
  // An empty name is how stop_all_sequences asks the World to stop every sequence of this
  // behaviour, so it is ignored here.
  if (!name.empty()) world().stop_sequences(*this, name);
}
void Behaviour::stop_all_sequences() { world().stop_sequences(*this, ""); }
bool Behaviour::sequence_running(std::string_view name) const { return world().sequence_running(*this, name); }

void Behaviour::invoke(std::string op, float delay) { world().invoke(*this, std::move(op), delay, 0.0f); }
void Behaviour::invoke_repeating(std::string op, float delay, float period) {
  // invoke passes a period of 0 for a single call, so a zero or negative one becomes a tiny
  // positive period to keep the call repeating.
  world().invoke(*this, std::move(op), delay, period > 0.0f ? period : 1e-4f);
}
void Behaviour::cancel_invoke(std::string_view op) {
  if (!op.empty()) world().cancel_invokes(*this, op);
}
void Behaviour::cancel_all_invokes() { world().cancel_invokes(*this, ""); }
bool Behaviour::invoking(std::string_view op) const { return world().invoking(*this, op); }

GameObject* Behaviour::find_or_warn(std::string_view name) const {
  GameObject* o = find(name);
  if (!o) log_warning(class_name() + ": no active object \"" + std::string(name) + "\"");
  return o;
}

}  // namespace engine
