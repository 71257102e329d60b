#pragma once
// Behaviour: the base of every game-logic class. Adds sequences and delayed calls to Component.
#include <string>
#include <string_view>

#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/sequence.h"
#include "engine/world.h"

namespace engine {

class Behaviour : public Component {
 public:
  // Starts a sequence under a name (several may share one); runs it to its first wait now.
  void start_sequence(std::string name, Sequence seq);
  void stop_sequence(std::string_view name);
  void stop_all_sequences();
  bool sequence_running(std::string_view name) const;

  // Calls a registered operation of this behaviour after `delay` game seconds; a repeating call
  // repeats every `period` seconds. Delayed calls keep running while the object is inactive and
  // end when it is destroyed or cancelled by name.
  void invoke(std::string op, float delay);
  void invoke_repeating(std::string op, float delay, float period);
  void cancel_invoke(std::string_view op);
  void cancel_all_invokes();
  bool invoking(std::string_view op) const;

  // Shorthands for the engine services every behaviour uses.
  GameObject* find(std::string_view name) const { return world().find(name); }
  GameObject* find_or_warn(std::string_view name) const;
  const Time& time() const { return world().time(); }
  Input& input() const { return world().input(); }
};

}  // namespace engine
