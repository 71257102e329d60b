// Templates and scenes from JSON: fields by name, references, "(Clone)" names, lookups by name,
// load errors, scene loads at once and in the background.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/internal/templates.h"
#include "engine/log.h"
#include "engine/world.h"

namespace {

// Gives the loader a target for the kinds of value the tests put in JSON: numbers, text, vectors,
// handles, a template and lists. The tests build objects from template or scene files and compare
// these fields with what the files hold. The defaults differ from the values expected of the gun,
// so a field the loader skipped shows up as a failure.
class core_fields : public engine::Behaviour {
 public:
  int count = 0;
  float rate = 0.0f;
  std::string label;
  bool on = false;
  glm::vec2 offset{0.0f};
  glm::vec4 tint{1.0f};
  engine::ObjRef target, self;
  engine::CompRef<core_fields> peer;
  engine::TemplatePtr shell;
  std::vector<int> steps;
  std::vector<engine::ObjRef> parts;
};
// These strings are the keys used in the files, and they come back in error messages as
// "core_fields.count". Renaming one breaks both the test data and the expected messages.
SALVO_CLASS(core_fields) {
  c.field("count", &core_fields::count);
  c.field("rate", &core_fields::rate);
  c.field("label", &core_fields::label);
  c.field("on", &core_fields::on);
  c.field("offset", &core_fields::offset);
  c.field("tint", &core_fields::tint);
  c.field("target", &core_fields::target);
  c.field("self", &core_fields::self);
  c.field("peer", &core_fields::peer);
  c.field("shell", &core_fields::shell);
  c.field("steps", &core_fields::steps);
  c.field("parts", &core_fields::parts);
}

class CoreTemplates : public ::testing::Test {
 protected:
  // Resource paths such as "fields/gun" are resolved below this folder, so the tests do not depend
  // on the working directory.
  engine::World world{{SALVO_SOURCE_DIR "/tests/data"}};
};

TEST_F(CoreTemplates, FieldsPlacementAndReferencesComeFromTheFile) {
  engine::GameObject* gun = world.instantiate(world.load_template("fields/gun"));
  ASSERT_TRUE(gun);
  EXPECT_EQ(gun->name(), "gun");
  EXPECT_EQ(gun->tag, "Weapon");
  EXPECT_EQ(gun->position, glm::vec3(1, 2, 0));
  EXPECT_EQ(gun->scale, glm::vec3(2, 2, 1));
  // The angle needs a tolerance because it comes out of a rotation calculation; the position and
  // scale above are small whole numbers that floats hold exactly.
  EXPECT_NEAR(gun->angle(), 90.0f, 1e-4f);

  auto* f = gun->get<core_fields>();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->count, 30);
  // 0.125 is exact in binary, so plain equality is fine here, unlike 128/255 for the tint below.
  EXPECT_EQ(f->rate, 0.125f);
  EXPECT_EQ(f->label, "MG4");
  EXPECT_TRUE(f->on);
  EXPECT_EQ(f->offset, glm::vec2(0.5f, -1.0f));
  EXPECT_NEAR(f->tint.g, 128.0f / 255.0f, 1e-6f);
  EXPECT_NEAR(f->tint.a, 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(f->steps, (std::vector<int>{1, 2, 3}));

  engine::GameObject* body = gun->find_child("body");
  engine::GameObject* barrel = gun->find_path("body/barrel");
  // Checked before the references are compared, since two null pointers would otherwise count as a
  // match.
  ASSERT_TRUE(body && barrel);
  EXPECT_EQ(f->target.get(), barrel);  // references reach inactive objects too
  EXPECT_EQ(f->self.get(), gun);
  EXPECT_EQ(f->peer.get(), body->get<core_fields>());
  ASSERT_EQ(f->parts.size(), 2u);
  EXPECT_EQ(f->parts[0].get(), body);
  EXPECT_EQ(f->parts[1].get(), barrel);
  ASSERT_TRUE(f->shell);
  // A template field holds the loaded template itself, not an object in the world, and the
  // template keeps the path it was loaded by.
  EXPECT_EQ(f->shell->path, "Prefab/ShellAnimHold");

  // An included template keeps its own references, under the name and placement of the node.
  engine::GameObject* mag = gun->find_child("magazine");
  ASSERT_TRUE(mag);
  EXPECT_EQ(mag->position, glm::vec3(0, -1, 0));
  ASSERT_TRUE(mag->get<core_fields>());
  EXPECT_EQ(mag->get<core_fields>()->label, "part");
  // The reference is resolved within the included branch, so it finds this magazine's own spring.
  EXPECT_EQ(mag->get<core_fields>()->target.get(), mag->find_child("spring"));
}

TEST_F(CoreTemplates, IncludesChainAndEachLayerAddsToTheOneBelow) {
  engine::GameObject* holder = world.instantiate(world.load_template("fields/uses_variant"));
  ASSERT_TRUE(holder);
  engine::GameObject* v = holder->find_child("variant");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->position, glm::vec3(3, 0, 0));
  auto fields = v->get_all<core_fields>();
  // Including adds components and does not merge them: the included file's component comes first,
  // followed by the one the variant adds.
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0]->label, "part");
  EXPECT_EQ(fields[1]->label, "variant");
  // Both layers end up on the same spring, so a reference written in the outer layer can reach
  // objects brought in by the inner one.
  for (auto* f : fields) EXPECT_EQ(f->target.get(), v->find_child("spring"));

  // An error inside an included file names that file and the object it became.
  engine::LogCapture log;
  world.instantiate(world.load_template("bad/includes_bad"));
  EXPECT_TRUE(log.contains("unknown_field.json: object \"inner\": class core_fields has no field \"fireRatee\""));
}

TEST_F(CoreTemplates, SpawnedObjectsAreNamedWithCloneAndPlacedInTheWorld) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {{"Prefab/ShellAnimHold", "ShellAnimHold(Clone)"}, {"Prefab/Unnamed", "Unnamed(Clone)"}};
  engine::GameObject* holder = world.create("holder");
  // With this offset and scale, reading the spawn position as local would put the object at x = 10
  // + 2 * 1 = 12 and y = 2 * 2 = 4, well away from the expected (1, 2).
  holder->position = {10, 0, 0};
  holder->scale = {2, 2, 1};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto tpl = world.load_template(c.path);
    engine::GameObject* loose = world.spawn(tpl, {1, 2, 0});
    // glm takes w first, so this is the identity rotation.
    engine::GameObject* held = world.spawn(tpl, {1, 2, 0}, glm::quat(1, 0, 0, 0), holder);
    ASSERT_TRUE(loose && held);
    EXPECT_EQ(loose->name(), c.name);
    // Two objects share the name at this point, and find() returns the one spawned first.
    EXPECT_EQ(world.find(c.name), loose);
    EXPECT_EQ(world.find_all(c.name).size(), 2u);
    EXPECT_EQ(held->parent(), holder);
    glm::vec3 at = held->world_position();
    EXPECT_NEAR(at.x, 1.0f, 1e-5f);
    EXPECT_NEAR(at.y, 2.0f, 1e-5f);
  }
  // Only the spawned root carries the suffix.
  EXPECT_TRUE(world.find("Shell"));
  // No object bears the plain name, because the spawned roots were renamed and the template itself
  // is not an object in the world.
  EXPECT_EQ(world.find("ShellAnimHold"), nullptr);
  // Instantiating (scene objects) keeps the plain name.
  EXPECT_EQ(world.instantiate(world.load_template("Prefab/Unnamed"))->name(), "Unnamed");
}

TEST_F(CoreTemplates, FindByNameSeesActiveObjectsOnlyChildLookupSeesAll) {
  engine::GameObject* gun = world.instantiate(world.load_template("fields/gun"));
  ASSERT_TRUE(gun);
  EXPECT_EQ(world.find("body"), gun->find_child("body"));
  EXPECT_EQ(world.find("barrel"), nullptr);  // inactive
  EXPECT_TRUE(gun->find_path("body/barrel"));
  EXPECT_TRUE(gun->find_child("body")->find_child("barrel"));
  EXPECT_EQ(gun->find_child("barrel"), nullptr);  // a child lookup is one level

  // Its parent is active, so the barrel's own flag was the one thing keeping it out of the name
  // lookup.
  gun->find_path("body/barrel")->set_active(true);
  EXPECT_TRUE(world.find("barrel"));
  gun->find_child("body")->set_active(false);  // a switched-off parent hides the subtree
  EXPECT_EQ(world.find("barrel"), nullptr);
  EXPECT_EQ(world.find("body"), nullptr);

  // Renaming moves the object in the index; destroying takes it out.
  engine::GameObject* mag = gun->find_child("magazine");
  mag->set_name("Sarzer");
  EXPECT_EQ(world.find("magazine"), nullptr);
  EXPECT_EQ(world.find("Sarzer"), mag);
  world.destroy(mag);
  EXPECT_EQ(world.find("Sarzer"), nullptr);
  // Child lookup sees inactive objects but not destroyed ones, and that holds at once, before the
  // frame ends.
  EXPECT_EQ(gun->find_child("Sarzer"), nullptr);
}

// Each bad file loads what it can, logs one clear line naming the file (and the object and the
// field where there is one) and never crashes.
TEST_F(CoreTemplates, BadFilesGiveClearErrors) {
  const struct {
    const char* path;
    // Searched for in the joined text of the error lines, so the pieces may come from different
    // lines, as the two entries of the last case do.
    std::vector<std::string> mentions;
    bool builds;  // an object is still made from what was readable
  } cases[] = {
      {"bad/unknown_class", {"unknown_class.json", "\"trigger\"", "no_such_class"}, true},
      {"bad/unknown_field", {"unknown_field.json", "\"trigger\"", "core_fields", "fireRatee"}, true},
      {"bad/wrong_type", {"wrong_type.json", "\"trigger\"", "core_fields.count", "integer"}, true},
      {"bad/missing_resource", {"missing_resource.json", "\"trigger\"", "core_fields.shell", "Prefab/NoSuchShell"}, true},
      {"bad/missing_object", {"missing_object.json", "\"trigger\"", "core_fields.target", "hammer"}, true},
      {"bad/wrong_component", {"wrong_component.json", "\"trigger\"", "core_fields.peer", "\"spring\" has no component"}, true},
      {"bad/malformed", {"malformed.json", "malformed JSON"}, false},
      {"bad/overflow", {"overflow.json", "malformed JSON at \"components[0].rate\"", "number overflow"}, false},
      {"bad/int_overflow", {"int_overflow.json", "\"trigger\"", "core_fields.count", "out of range"}, true},
      {"bad/float_overflow", {"float_overflow.json", "\"trigger\"", "core_fields.rate", "core_fields.offset"}, true},
      {"bad/bad_rotation", {"bad_rotation.json", "\"trigger\"", "rotation"}, true},
      {"bad/bad_position", {"bad_position.json", "\"trigger\"", "position"}, true},
      {"bad/bad_active", {"bad_active.json", "\"trigger\"", "active"}, true},
      {"bad/unknown_key", {"unknown_key.json", "\"trigger\"", "childs"}, true},
      {"bad/self_include", {"self_include.json", "bad/self_include", "includes itself"}, true},
      // A component made by the gun kit names the description line it came from.
      {"bad/made_from", {"core_fields.count (int): expected an integer (made from MG4.gun:7)",
                         "core_fields.target: no object at path \"hammer\" (made from MG4.gun:7)"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    engine::LogCapture log;
    auto started = std::chrono::steady_clock::now();
    engine::GameObject* o = world.instantiate(world.load_template(c.path));
    // A file that includes itself could keep the loader busy for good; the generous limit tells
    // that apart from a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << "a loop, not a loaded machine";
    EXPECT_EQ(o != nullptr, c.builds);
    ASSERT_GE(log.count(engine::LogLevel::error), 1);
    std::string text;
    for (auto& l : log.lines())
      if (l.level == engine::LogLevel::error) text += l.text + "\n";
    for (auto& m : c.mentions) EXPECT_NE(text.find(m), std::string::npos) << "missing \"" << m << "\" in:\n" << text;
    // Catches a loader that stops in time but has already built a long chain of nested objects
    // from a cyclic include.
    EXPECT_LE(world.live_objects(), 12u);
    // Runs a frame with the partly loaded object in place, to show that it can take part in the
    // world like any other.
    world.run_frames(1);
    // The malformed and overflowing files give no object. Elsewhere the object is removed, so the
    // next round's count does not build up.
    if (o) world.destroy(o);
  }
}

TEST_F(CoreTemplates, GoodFieldsStillLoadNextToABadOne) {
  engine::LogCapture log;
  engine::GameObject* o = world.instantiate(world.load_template("bad/unknown_field"));
  ASSERT_TRUE(o && o->get<core_fields>());
  // The misspelled field sits in the same component, yet count is filled in: a bad field is
  // skipped by itself.
  EXPECT_EQ(o->get<core_fields>()->count, 4);
  o = world.instantiate(world.load_template("bad/wrong_type"));
  EXPECT_EQ(o->get<core_fields>()->rate, 0.5f);
}

TEST_F(CoreTemplates, AMissingTemplateIsNullWithAnErrorAndSpawnCopes) {
  engine::LogCapture log;
  auto tpl = world.load_template("Prefab/NotThere");
  EXPECT_FALSE(tpl);
  EXPECT_TRUE(log.contains("Prefab/NotThere"));
  // A null template is accepted and passed on as a null object, so a caller can check once, at the
  // end.
  EXPECT_EQ(world.spawn(tpl, {0, 0, 0}), nullptr);
  EXPECT_EQ(world.instantiate(tpl), nullptr);
  // A resource path never leaves the asset folders.
  EXPECT_FALSE(world.load_template("../templates/Prefab/ShellAnimHold"));
  EXPECT_FALSE(world.load_template("/etc/passwd"));
}

// ---- scenes -------------------------------------------------------------------------------

class CoreScenes : public CoreTemplates {};

TEST_F(CoreScenes, LoadingReplacesTheSceneButKeepsMarkedObjects) {
  ASSERT_TRUE(world.load_scene("core_first"));
  EXPECT_EQ(world.scene_name(), "core_first");
  engine::GameObject* kept = world.find("GlobalSettings");
  engine::GameObject* menu = world.find("menu");
  ASSERT_TRUE(kept && menu);
  auto* mf = menu->get<core_fields>();
  // ASSERT_TRUE above has made sure that kept is not null, so this cannot pass on an unresolved
  // reference.
  EXPECT_EQ(mf->target.get(), kept);  // scene references start at a root object's name
  EXPECT_EQ(mf->peer.get(), world.find("panel")->get<core_fields>());
  // A handle is kept because the menu object goes away with its scene, and the raw pointer could
  // not be tested afterwards.
  engine::ObjRef menu_ref = menu;
  world.run_frames(1);

  ASSERT_TRUE(world.load_scene("core_second"));
  EXPECT_FALSE(menu_ref);
  EXPECT_EQ(world.find("menu"), nullptr);
  // The same pointer as before the load, so the object was carried over and not built anew.
  EXPECT_EQ(world.find("GlobalSettings"), kept);
  EXPECT_TRUE(world.find("gunScene"));
  world.run_frames(1);
  EXPECT_EQ(world.find("GlobalSettings"), kept);
  // GlobalSettings and gunScene are what remains. The frame run before this lets the old scene's
  // objects be released, so they no longer count.
  EXPECT_EQ(world.live_objects(), 2u);
}

TEST_F(CoreScenes, ABadSceneIsRefusedAndTheCurrentOneStays) {
  ASSERT_TRUE(world.load_scene("core_second"));
  for (const char* name : {"core_broken", "no_such_scene"}) {
    SCOPED_TRACE(name);
    engine::LogCapture log;
    // The new scene has to be read and accepted before the old one is taken down; otherwise the
    // lookup of gunScene below would fail.
    EXPECT_FALSE(world.load_scene(name));
    EXPECT_GE(log.count(engine::LogLevel::error), 1);
    EXPECT_TRUE(log.contains(name));
    EXPECT_TRUE(world.find("gunScene"));
    EXPECT_EQ(world.scene_name(), "core_second");
  }
}

TEST_F(CoreScenes, BackgroundLoadHoldsActivationUntilAllowed) {
  ASSERT_TRUE(world.load_scene("core_first"));
  engine::SceneLoad* load = world.load_scene_async("core_second");
  ASSERT_TRUE(load);
  // Set before the first frame runs, so the load has no chance to switch scenes before the hold is
  // in place.
  load->allow_activation = false;
  float last = 0.0f;
  for (int i = 0; i < 10; ++i) {
    world.run_frames(1);
    // Progress may stand still but must not fall, which a loading bar relies on.
    EXPECT_GE(load->progress, last);
    last = load->progress;
    EXPECT_FALSE(load->done);
    EXPECT_TRUE(world.find("menu"));  // the old scene keeps running
    EXPECT_EQ(world.find("gunScene"), nullptr);
  }
  // While activation is held, progress stops at 0.9; it reaches 1.0 when the new scene has taken
  // over.
  EXPECT_NEAR(load->progress, 0.9f, 1e-6f);

  load->allow_activation = true;
  // With loading finished during the hold, a single frame is enough to swap the scenes.
  world.run_frames(1);
  EXPECT_TRUE(load->done);
  EXPECT_FALSE(load->failed);
  EXPECT_EQ(load->progress, 1.0f);
  EXPECT_TRUE(world.find("gunScene"));
  EXPECT_EQ(world.find("menu"), nullptr);
  EXPECT_EQ(world.scene_name(), "core_second");

  engine::LogCapture log;
  // Even for an unknown name the call returns an object to watch, so the failure is reported
  // through its flags and not by a null pointer.
  engine::SceneLoad* bad = world.load_scene_async("no_such_scene");
  world.run_frames(5);
  // done is set on failure too, so a caller waiting for it does not wait forever but has to look
  // at failed before counting on the new scene.
  EXPECT_TRUE(bad->done);
  EXPECT_TRUE(bad->failed);
  EXPECT_TRUE(world.find("gunScene"));
}

}  // namespace
