// Language files, the text table and the localised labels.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "core/localisation.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace fs = std::filesystem;

namespace {

// One parser case: text is a whole language file and want the complete table, so a stray extra
// entry fails too. The name ends up in the test's name, which gtest limits to letters, digits and
// underscores.
struct ParseCase {
  const char* name;
  std::string text;
  TextTable want;
};

class LanguageFile : public ::testing::TestWithParam<ParseCase> {};

TEST_P(LanguageFile, Parses) {
  engine::LogCapture log;
  EXPECT_EQ(TextManager::parse(GetParam().text), GetParam().want);
}

// An entry is stored only once a further line has ended after its msgstr line. In
// last_entry_needs_a_line_after_it the blank line completes A, but nothing follows the text of K,
// so the table holds A alone. The last character of a key line is dropped whatever it is, which
// turns the unclosed Key into Ke.
INSTANTIATE_TEST_SUITE_P(
    Lines, LanguageFile,
    ::testing::Values(
        ParseCase{"entry", "msgid \"K\"\nmsgstr \"T\"\n\n", {{"K", "T"}}},
        ParseCase{"two_entries", "msgid \"A\"\nmsgstr \"x y\"\n\nmsgid \"B\"\nmsgstr \"z\"\n\n",
                  {{"A", "x y"}, {"B", "z"}}},
        ParseCase{"last_entry_needs_a_line_after_it", "msgid \"A\"\nmsgstr \"a\"\n\nmsgid \"K\"\nmsgstr \"T\"\n",
                  {{"A", "a"}}},
        ParseCase{"no_final_line_break", "msgid \"K\"\nmsgstr \"T\"", {}},
        // Editors on some systems save with a UTF-8 byte-order mark; the first entry still counts.
        ParseCase{"byte_order_mark", "\xEF\xBB\xBFmsgid \"K\"\r\nmsgstr \"T\"\r\n\r\n", {{"K", "T"}}},
        ParseCase{"crlf_lines", "msgid \"K\"\r\nmsgstr \"T\"\r\n\r\n", {{"K", "T"}}},
        ParseCase{"cr_lines", "msgid \"K\"\rmsgstr \"T\"\r\r", {{"K", "T"}}},
        ParseCase{"empty_text_is_stored_empty", "msgid \"K\"\nmsgstr \"\"\n\n", {{"K", ""}}},
        ParseCase{"key_without_closing_quote_loses_a_character", "msgid \"Key\nmsgstr \"T\"\n\n", {{"Ke", "T"}}},
        ParseCase{"backslash_stays", "msgid \"K\"\nmsgstr \"a\\nb \\\"\"\n\n", {{"K", "a\\nb \\\""}}},
        ParseCase{"completing_line_may_hold_anything", "msgid \"K\"\nmsgstr \"T\"\n# note\n", {{"K", "T"}}},
        // After an entry, further plain lines replace the text of the last key, joined by line feeds.
        ParseCase{"plain_lines_after_an_entry", "msgid \"K\"\nmsgstr \"T\"\n\nsecond\nthird\n",
                  {{"K", "second\nthird"}}},
        ParseCase{"lines_before_the_first_key_are_ignored", "header\n\nmsgstr \"x\"\n\nmsgid \"K\"\nmsgstr \"T\"\n\n",
                  {{"K", "T"}}},
        ParseCase{"bare_prefix", "msgid \"\nmsgstr \"\n\n", {}}),
    [](const ::testing::TestParamInfo<ParseCase>& i) { return std::string(i.param.name); });

// Both entries are complete, so the second overwrites the first. The second argument of parse
// names the source and leads the warning.
TEST(LanguageFileDuplicates, LaterTextWinsWithAWarning) {
  engine::LogCapture log;
  auto t = TextManager::parse("msgid \"K\"\nmsgstr \"one\"\n\nmsgid \"K\"\nmsgstr \"two\"\n\n", "Languages/x");
  EXPECT_EQ(t, (TextTable{{"K", "two"}}));
  EXPECT_TRUE(log.contains("Languages/x: the key \"K\" appears twice"));
}

// Gives a test its own Languages folder and a world with that folder's parent as its asset root.
// The process id and test name in the path keep parallel runs apart. local_xx lacks the "bye" of
// local_en, which tells a replaced table from a merged one.
class Localisation : public ::testing::Test {
 protected:
  void SetUp() override {
    // The text table is static and outlasts a world. Without this reset, UnknownKeysShowThemselves
    // could find a table left by an earlier test in the same process.
    engine::Registry::instance().reset_class_fields();
    root = fs::temp_directory_path() / ("salvo-lang-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root / "Languages");
    write("local_en", "msgid \"hello\"\nmsgstr \"Hello\"\n\nmsgid \"bye\"\nmsgstr \"Goodbye\"\n\n");
    write("local_xx", "msgid \"hello\"\nmsgstr \"Zdravo\"\n\n");
    world = std::make_unique<engine::World>(std::vector<fs::path>{root});
  }
  void TearDown() override {
    world.reset();
    fs::remove_all(root);
  }
  // Replaces the file if it exists, as UnknownKeysShowThemselves needs for local_en. The temporary
  // stream closes at the end of the statement, so the text is written out before a load can
  // follow.
  void write(const std::string& name, const std::string& text) {
    std::ofstream(root / "Languages" / name, std::ios::binary) << text;
  }
  // Returns the text component that the tx_LOC beside it fills. The lookup happens on activation,
  // so the key must be set while the object is off.
  engine::UiText* localised_label(const char* name, const char* key) {
    engine::GameObject* o = world->create(name);
    o->set_active(false);  // as a scene builds it: fields first, then the moments
    auto* text = o->add<engine::UiText>();
    o->add<tx_LOC>()->STRING = key;
    o->set_active(true);
    return text;
  }

  fs::path root;
  std::unique_ptr<engine::World> world;
};

TEST_F(Localisation, LoadFillsTheTableAndMakesTheInstance) {
  EXPECT_TRUE(TextManager::LoadLanguage(*world, std::string("local_en")));
  ASSERT_TRUE(TextManager::textTable);
  EXPECT_EQ(TextManager::GetText("hello"), "Hello");
  ASSERT_NE(TextManager::instance, nullptr);
  EXPECT_EQ(TextManager::instance->object().name(), "_LNG");
  EXPECT_EQ(world->find("_LNG"), &TextManager::instance->object());
  TextManager* first = TextManager::instance;
  TextManager::LoadLanguage(*world, std::string("local_xx"));
  EXPECT_EQ(TextManager::instance, first) << "one instance at a time";
  EXPECT_EQ(TextManager::GetText("hello"), "Zdravo");
  EXPECT_EQ(TextManager::GetText("bye"), "bye") << "a new file replaces the whole table";
}

// A named file that cannot be found returns false and keeps the old texts; an absent name also
// returns false but drops the table.
TEST_F(Localisation, MissingFileLeavesTheTable) {
  TextManager::LoadLanguage(*world, std::string("local_en"));
  engine::LogCapture log;
  EXPECT_FALSE(TextManager::LoadLanguage(*world, std::string("local_zz")));
  EXPECT_EQ(TextManager::GetText("hello"), "Hello");
}

TEST_F(Localisation, NoFileNameDropsTheTable) {
  TextManager::LoadLanguage(*world, std::string("local_en"));
  EXPECT_FALSE(TextManager::LoadLanguage(*world, std::nullopt));
  EXPECT_FALSE(TextManager::textTable);
  EXPECT_EQ(TextManager::GetText("hello"), "hello");
}

// GetText falls back to the key in three situations: no table, an entry with empty text, and a key
// the table lacks. The parser does store the empty text, so this fallback is made at lookup.
TEST_F(Localisation, UnknownKeysShowThemselves) {
  EXPECT_EQ(TextManager::GetText("hello"), "hello") << "no table yet";
  write("local_en", "msgid \"empty\"\nmsgstr \"\"\n\n");
  TextManager::LoadLanguage(*world, std::string("local_en"));
  EXPECT_EQ(TextManager::GetText("empty"), "empty");
  EXPECT_EQ(TextManager::GetText("missing"), "missing");
}

// A load reaches a label by activating it again, which repeats its lookup. An inactive label is
// passed over and keeps its old text until it is next activated.
TEST_F(Localisation, LoadingShowsEveryActiveLabelAgain) {
  engine::UiText* shown = localised_label("shown", "hello");
  engine::UiText* hidden = localised_label("hidden", "hello");
  hidden->object().set_active(false);
  EXPECT_EQ(shown->text, "hello") << "before any load the key shows";
  TextManager::LoadLanguage(*world, std::string("local_en"));
  EXPECT_EQ(shown->text, "Hello");
  EXPECT_EQ(hidden->text, "hello");
  EXPECT_TRUE(shown->object().active());
  hidden->object().set_active(true);
  EXPECT_EQ(hidden->text, "Hello") << "a label shown later looks its text up then";
}

// Counts the activations of the object it sits on.
class activation_count : public engine::Behaviour {
 public:
  int activations = 0;
  void on_activate() override { ++activations; }
};

// Reactivating a parent also reactivates its children. Handling the labels one by one would
// activate panel twice here, for title and for footer, so the expected count of 1 requires a
// shared parent to be treated once.
TEST_F(Localisation, LoadingShowsTheLabelsParentAgainOncePerParent) {
  engine::GameObject* panel = world->create("panel");
  auto* count = panel->add<activation_count>();
  engine::UiText* title = localised_label("title", "hello");
  engine::UiText* footer = localised_label("footer", "bye");
  title->object().set_parent(panel);
  footer->object().set_parent(panel);
  auto* own = title->object().add<activation_count>();
  engine::UiText* loose = localised_label("loose", "hello");  // no parent: it is shown again itself
  // Building the scene may already have raised the counters; zeroing them leaves just the load's
  // own activations.
  count->activations = own->activations = 0;

  TextManager::LoadLanguage(*world, std::string("local_en"));
  EXPECT_EQ(count->activations, 1) << "the parent of the two labels is shown again once";
  EXPECT_EQ(own->activations, 1) << "the label goes with its parent";
  EXPECT_EQ(title->text, "Hello");
  EXPECT_EQ(footer->text, "Goodbye");
  EXPECT_EQ(loose->text, "Hello");
  EXPECT_TRUE(panel->active());
}

// local_zz has no file, so the English text can only come from the fallback to local_en.
TEST_F(Localisation, SetLanguageFallsBackToEnglish) {
  engine::GameObject* o = world->create("lang");
  auto* tm = o->add<TextManager>();
  engine::LogCapture log;
  tm->SetLanguage("local_zz");
  EXPECT_EQ(TextManager::GetText("bye"), "Goodbye");
  tm->SetLanguage("local_xx");
  EXPECT_EQ(TextManager::GetText("hello"), "Zdravo");
}

// The instance belongs to an object in the world and the table does not, so destroying "_LNG"
// clears the one and leaves the other.
TEST_F(Localisation, InstanceIsMadeAgainAfterItsSceneGoes) {
  TextManager::LoadLanguage(*world, std::string("local_en"));
  world->destroy(world->find("_LNG"));
  world->run_frames(1);
  EXPECT_EQ(TextManager::instance, nullptr);
  EXPECT_TRUE(TextManager::textTable) << "the table outlives the scene";
  TextManager& again = TextManager::GetInstance(*world);
  EXPECT_EQ(again.object().name(), "_LNG");
}

// Every key a shipped label asks for has an English text.
TEST(EnglishFile, CoversEveryLocalisedLabel) {
  fs::path assets = SALVO_ASSETS_DIR;
  std::ifstream in(assets / "Languages" / "local_en", std::ios::binary);
  ASSERT_TRUE(in) << "no Languages/local_en in the assets";
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  engine::LogCapture log;
  TextTable table = TextManager::parse(text, "Languages/local_en");
  EXPECT_EQ(log.count(engine::LogLevel::warning), 0);
  // Counts the key lines in the raw text. A repeated key would also make the table smaller, but it
  // logs a warning and fails the check above, so a shortfall alone points to an unfinished entry.
  size_t msgids = 0;
  for (size_t at = text.find("msgid \""); at != std::string::npos; at = text.find("msgid \"", at + 1)) ++msgids;
  EXPECT_EQ(table.size(), msgids) << "an entry was lost (the file must end with a line after its last text)";

  std::set<std::string> keys;
  // Collects the STRING of tx_LOC objects at any depth of nested objects and arrays. It is a
  // std::function because a lambda cannot call itself by name.
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
    if (j.is_object()) {
      if (j.value("class", "") == "tx_LOC" && j.contains("STRING")) keys.insert(j["STRING"].get<std::string>());
      for (auto& [k, v] : j.items()) walk(v);
    } else if (j.is_array()) {
      for (auto& v : j) walk(v);
    }
  };
  // A missing folder is skipped. Parsing runs with exceptions off, so malformed JSON yields a
  // discarded value that is neither object nor array and adds no keys.
  for (const char* dir : {"templates", "scenes"}) {
    if (!fs::exists(assets / dir)) continue;
    for (auto& e : fs::recursive_directory_iterator(assets / dir))
      if (e.path().extension() == ".json") walk(nlohmann::json::parse(std::ifstream(e.path()), nullptr, false));
  }
  // Guards against a scan that finds nothing, for which the loop below would pass without checking
  // a key.
  EXPECT_GE(keys.size(), 19u) << "the settings panel alone has 19 localised labels";
  for (const std::string& k : keys) {
    auto it = table.find(k);
    EXPECT_TRUE(it != table.end() && !it->second.empty()) << "no English text for \"" << k << "\"";
  }
}

}  // namespace
