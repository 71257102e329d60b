// The order of moments, activation, destruction and handles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/internal/templates.h"
#include "engine/log.h"
#include "engine/world.h"

namespace {

// Probes append to this list from inside engine callbacks, and the tests read it back through
// take(), which empties it. An expectation therefore covers just the moments since the previous
// take(), and a forgotten take() makes the next comparison fail with older entries.
std::vector<std::string> g_journal;

// Records every moment it receives as "label:moment"; a few switches let a moment reach back
// into the tree the way game logic does.
class core_probe : public engine::Behaviour {
 public:
  static inline std::string next_label = "?";  // moments run inside add(), before a caller could set it
  // Copied when the component is constructed, so the label is in place before on_create writes its
  // first entry. A template replaces it through the registered field, also before creation, which
  // is why tree.json's probes already log as "a:create".
  std::string label = next_label;
  std::string hide_child_on_activate;  // a child to switch off from on_activate
  bool destroy_self_on_deactivate = false;
  bool destroy_self_on_destroy = false;

  void note(const char* moment) { g_journal.push_back(label + ":" + moment); }
  void on_create() override { note("create"); }
  void on_activate() override {
    note("activate");
    if (!hide_child_on_activate.empty())
      if (auto* c = object().find_child(hide_child_on_activate)) c->set_active(false);
  }
  void on_first_frame() override { note("first"); }
  void on_frame() override { note("frame"); }
  void on_late_frame() override { note("late"); }
  void on_deactivate() override {
    note("deactivate");
    // During a destroy this calls destroy() again on an object whose destruction is already under
    // way, so the engine has to tolerate the re-entry.
    if (destroy_self_on_deactivate) world().destroy(&object());
  }
  void on_destroy() override {
    note("destroy");
    if (destroy_self_on_destroy) world().destroy(&object());
  }
};

// Registration lets a template file set these two by name. The destroy switches are not
// registered, so tests set them through the pointer that probe() returns.
SALVO_CLASS(core_probe) {
  c.field("label", &core_probe::label);
  c.field("hide_child_on_activate", &core_probe::hide_child_on_activate);
}

using Journal = std::vector<std::string>;

class CoreLifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    // The journal is global and outlives each test's world, so leftovers from an earlier test
    // would otherwise turn up in the first comparison.
    g_journal.clear();
    world.time().fixed_dt = 1.0f / 60.0f;
  }
  // std::exchange hands back the collected entries and leaves an empty list behind in one step.
  Journal take() { return std::exchange(g_journal, {}); }
  // The label has to be stored before add(), because on an active object add() already runs
  // on_create and on_activate. It stays in next_label until the next call.
  core_probe* probe(engine::GameObject* o, std::string label) {
    core_probe::next_label = std::move(label);
    return o->add<core_probe>();
  }
  engine::World world{{SALVO_SOURCE_DIR "/tests/data"}};
};

// tests/data/templates/lifecycle/tree.json: root (probes a, b) > child (c) and an inactive
// child "sleeper" (s) > grandchild (g).
TEST_F(CoreLifecycle, MomentsRunParentFirstThroughCreationFramesAndDeactivation) {
  auto tpl = world.load_template("lifecycle/tree");
  ASSERT_TRUE(tpl);
  engine::GameObject* root = world.instantiate(tpl);
  ASSERT_TRUE(root);
  // Creation and activation run as a pair per component: b is created after a is already active,
  // and c follows once the parent's components are done. The sleeper branch is inactive, so s and
  // g log nothing yet.
  EXPECT_EQ(take(), (Journal{"a:create", "a:activate", "b:create", "b:activate", "c:create", "c:activate"}));

  // step() and end_frame() are called separately here, so the journal is read after the late
  // moments but before the frame is closed.
  world.step();
  // Each phase passes over the whole tree before the next one starts, so c's first frame comes
  // before a's on_frame.
  EXPECT_EQ(take(), (Journal{"a:first", "b:first", "c:first", "a:frame", "b:frame", "c:frame", "a:late",
                             "b:late", "c:late"}));
  world.end_frame();
  world.step();
  EXPECT_EQ(take(), (Journal{"a:frame", "b:frame", "c:frame", "a:late", "b:late", "c:late"}));
  world.end_frame();

  root->set_active(false);
  EXPECT_EQ(take(), (Journal{"a:deactivate", "b:deactivate", "c:deactivate"}));
  world.run_frames(2);
  // Two whole frames pass without an entry: an inactive tree gets neither frame nor late moments.
  EXPECT_EQ(take(), Journal{});

  // Reactivation: activation again, but neither creation nor a second first frame.
  root->set_active(true);
  EXPECT_EQ(take(), (Journal{"a:activate", "b:activate", "c:activate"}));
  world.step();
  EXPECT_EQ(take(), (Journal{"a:frame", "b:frame", "c:frame", "a:late", "b:late", "c:late"}));
  world.end_frame();

  // The inactive branch is created the first time it becomes active, parent first.
  root->find_child("sleeper")->set_active(true);
  EXPECT_EQ(take(), (Journal{"s:create", "s:activate", "g:create", "g:activate"}));
  world.step();
  // The newcomers' first frames run ahead of everyone's on_frame, even that of the older a, b and
  // c. In the later phases s and g come last.
  EXPECT_EQ(take(), (Journal{"s:first", "g:first", "a:frame", "b:frame", "c:frame", "s:frame", "g:frame",
                             "a:late", "b:late", "c:late", "s:late", "g:late"}));
  world.end_frame();
}

TEST_F(CoreLifecycle, ComponentsAddedLaterGetTheirOwnCreationAndFirstFrame) {
  engine::GameObject* o = world.create("host");
  probe(o, "early");
  EXPECT_EQ(take(), (Journal{"early:create", "early:activate"}));
  world.run_frames(1);
  take();

  o->set_active(false);
  take();
  probe(o, "late");  // added while the object is switched off
  // add() on an inactive object constructs the component but holds back on_create and on_activate
  // until the object is switched on.
  EXPECT_EQ(take(), Journal{});
  o->set_active(true);
  // "early" was created before, so it is just activated again, while "late" gets its postponed
  // creation directly before its own activation.
  EXPECT_EQ(take(), (Journal{"early:activate", "late:create", "late:activate"}));
  world.step();
  EXPECT_EQ(take(), (Journal{"late:first", "early:frame", "late:frame", "early:late", "late:late"}));
  world.end_frame();
}

TEST_F(CoreLifecycle, ChildSwitchedOffDuringItsParentsActivationGetsNoMoments) {
  engine::GameObject* parent = world.create("parent");
  // Switched off before the child and the probes exist, so nothing is created yet and the later
  // activation is the first for both objects.
  parent->set_active(false);
  engine::GameObject* kid = world.create("kid", parent);
  probe(kid, "kid");
  auto* p = probe(parent, "parent");
  p->hide_child_on_activate = "kid";

  parent->set_active(true);
  // The child's active flag has to be looked at after the parent's on_activate has run. The child
  // logs no deactivation either, since it was never activated.
  EXPECT_EQ(take(), (Journal{"parent:create", "parent:activate"}));
  EXPECT_FALSE(kid->active());
  world.run_frames(1);
  take();

  kid->set_active(true);
  // Being skipped earlier did not use up the kid's creation; it happens now, on its first real
  // activation.
  EXPECT_EQ(take(), (Journal{"kid:create", "kid:activate"}));
}

TEST_F(CoreLifecycle, DestroyDeactivatesThenDestroysAndSkipsWhatWasNeverCreated) {
  engine::GameObject* root = world.create("root");
  probe(root, "r");
  engine::GameObject* off = world.create("off", root);
  off->set_active(false);
  probe(off, "off");
  world.run_frames(1);
  take();

  world.destroy(root);
  // Both moments run inside destroy(), without waiting for the end of the frame. "off" was never
  // active and so never created, which is why it gets no on_destroy.
  EXPECT_EQ(take(), (Journal{"r:deactivate", "r:destroy"}));
  EXPECT_EQ(world.find("root"), nullptr);
  world.end_frame();
  // Counted after end_frame(), when the objects destroyed during the frame have been released.
  EXPECT_EQ(world.live_objects(), 0u);
}

TEST_F(CoreLifecycle, DestroyingItselfFromItsOwnEndMomentsIsHarmless) {
  for (bool from_destroy : {false, true}) {
    SCOPED_TRACE(from_destroy ? "from on_destroy" : "from on_deactivate");
    engine::GameObject* o = world.create("selfish");
    auto* p = probe(o, "s");
    // The first round destroys again from on_deactivate and the second from on_destroy, so one
    // switch is on in each round.
    p->destroy_self_on_deactivate = !from_destroy;
    p->destroy_self_on_destroy = from_destroy;
    world.run_frames(1);
    take();
    world.destroy(o);
    // One entry of each kind shows that the nested destroy() did not start a second round of
    // moments.
    EXPECT_EQ(take(), (Journal{"s:deactivate", "s:destroy"}));
    world.run_frames(2);
    EXPECT_EQ(world.live_objects(), 0u);
  }
}

TEST_F(CoreLifecycle, HandlesGoNullWhenTheObjectIsDestroyedAndStayNullWhenItsSlotIsReused) {
  engine::GameObject* o = world.create("target");
  auto* p = probe(o, "t");
  engine::ObjRef ref = o;
  engine::CompRef<core_probe> comp = p;
  ASSERT_TRUE(ref);
  ASSERT_EQ(comp.get(), p);

  world.destroy(o);
  EXPECT_FALSE(ref);  // at once, not only after the frame
  EXPECT_EQ(comp.get(), nullptr);
  world.end_frame();

  engine::GameObject* again = world.create("target");
  // The handle pairs a slot index with a generation. The new object has the same index, so an
  // index comparison alone would make the old handle point at the wrong object.
  EXPECT_EQ(again->id().index, ref.id().index);  // the slot came back...
  EXPECT_FALSE(ref);                              // ...under a new generation
  EXPECT_EQ(comp.get(), nullptr);
  EXPECT_EQ(engine::ObjRef().get(), nullptr);
}

TEST_F(CoreLifecycle, DelayedDestroyWaitsForGameTime) {
  world.time().fixed_dt = 0.1f;
  engine::GameObject* o = world.create("later");
  engine::ObjRef ref = o;
  world.run_frames(1);  // the clock starts with the first frame
  world.destroy(o, 0.5f);
  // At 0.1 s a frame, four frames make 0.4 s and the object is still there; the fifth reaches the
  // 0.5 s delay and removes it.
  world.run_frames(4);
  EXPECT_TRUE(ref);
  world.run_frames(1);
  EXPECT_FALSE(ref);
}

TEST_F(CoreLifecycle, ObjectsCreatedUnderADestroyedParentGoWithIt) {
  engine::GameObject* parent = world.create("doomed");
  world.destroy(parent);
  // The parent is already destroyed but not yet released, as end_frame() has not run, so its
  // pointer can still be passed here.
  engine::GameObject* orphan = world.create("orphan", parent);
  engine::ObjRef ref = orphan;
  EXPECT_EQ(world.find("orphan"), nullptr);
  world.end_frame();
  EXPECT_FALSE(ref);
  EXPECT_EQ(world.live_objects(), 0u);
  world.create("orphan");
  EXPECT_EQ(world.find_all("orphan").size(), 1u);  // no stale entry left in the name index
}

TEST_F(CoreLifecycle, ReparentingKeepsTheWorldPlacementAndFollowsTheNewParentsActivity) {
  engine::GameObject* a = world.create("a");
  // Offset, rotation and scale all differ between the two parents, so a kid that merely kept its
  // local values would visibly move. Equal x and y scale avoids shear, so the same placement can
  // be expressed again as position, angle and scale under b.
  a->position = {2, 1, 0};
  a->set_angle(30.0f);
  a->scale = {2, 2, 1};
  engine::GameObject* b = world.create("b");
  b->position = {-1, 4, 0};
  b->set_angle(-75.0f);
  engine::GameObject* kid = world.create("kid", a);
  kid->position = {1, 0.5f, 0};
  kid->set_angle(10.0f);
  probe(kid, "k");
  take();
  glm::mat4 before = kid->world_matrix();

  b->set_active(false);
  kid->set_parent(b);
  // b is off before the move, so set_parent() itself has to deactivate the kid.
  EXPECT_EQ(take(), Journal{"k:deactivate"});
  glm::mat4 after = kid->world_matrix();
  // Compared with a tolerance because the local placement is recomputed in floating point for the
  // new parent.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(after[c][r], before[c][r], 1e-4f) << c << "," << r;
  EXPECT_EQ(kid->parent(), b);
  EXPECT_EQ(world.find("kid"), nullptr);

  b->set_active(true);
  EXPECT_EQ(take(), Journal{"k:activate"});
  EXPECT_EQ(world.find("kid"), kid);
}

}  // namespace
