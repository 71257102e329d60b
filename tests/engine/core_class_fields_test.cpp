// Class-level fields: the registry knows each one's start value and puts them all back in one call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/registry.h"

namespace {

// Six statics of different types, from plain numbers to a packed bool vector, serve as registry
// samples. The test below repeats their initialisers as expected values, so change both together.
class core_statics : public engine::Behaviour {
 public:
  static inline int rounds = 30;
  static inline bool locked = true;
  static inline float blend = 0.25f;
  static inline std::string label = "MG4";
  static inline std::vector<int> order = {2, 0, 1};
  static inline std::vector<bool> toggles = {true, false};
};
// Ties each name to the address of its static; the test later looks up "rounds" by this exact
// string.
SALVO_CLASS(core_statics) {
  c.static_field("rounds", &core_statics::rounds);
  c.static_field("locked", &core_statics::locked);
  c.static_field("blend", &core_statics::blend);
  c.static_field("label", &core_statics::label);
  c.static_field("order", &core_statics::order);
  c.static_field("toggles", &core_statics::toggles);
}

TEST(CoreClassFields, OneCallPutsEveryFieldBackToItsStartValue) {
  // Every new value differs from the start value, so no check below can pass unless the reset
  // really wrote the field.
  core_statics::rounds = 0;
  core_statics::locked = false;
  core_statics::blend = 1.0f;
  core_statics::label = "changed";
  core_statics::order = {};
  // Grows the vector from 2 elements to 20, so the reset has to restore its length as well as its
  // bits.
  core_statics::toggles.assign(20, true);
  engine::Registry::instance().reset_class_fields();
  EXPECT_EQ(core_statics::rounds, 30);
  EXPECT_TRUE(core_statics::locked);
  EXPECT_EQ(core_statics::blend, 0.25f);
  EXPECT_EQ(core_statics::label, "MG4");
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(core_statics::order, (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(core_statics::toggles, (std::vector<bool>{true, false}));

  // A value set by name (the script runner's `set`) goes back the same way.
  const engine::StaticFieldInfo* f = engine::Registry::of<core_statics>()->static_field("rounds");
  // A null `f` fails here and ends the test before `show()` could dereference it.
  ASSERT_TRUE(f && f->assign("7"));
  EXPECT_EQ(f->show(), "7");
  engine::Registry::instance().reset_class_fields();
  EXPECT_EQ(f->show(), "30");
}

}  // namespace
