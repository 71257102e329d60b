/*
 * Checks how bool and int arrays are kept as Base64 text in a settings store: the bytes they
 * encode to, what a read gives for intact, absent or damaged text, and how two tabs' versions of
 * one array are merged. Expected bytes and stored texts are written out as literals, so an encoder
 * and a reader that changed together would still be caught. An absent key gives the caller's
 * defaults silently, while a present but unreadable one gives an empty array and one error. The
 * merge is tried first on single values and then through SharedStorage, where a tab writes, saves
 * and then shares.
 */
#include "core/prefs_array.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/base64.h"
#include "engine/log.h"
#include "engine/store.h"
#include "shared/weapon_tables.h"
#include "../support/shared_storage.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;

// The index must lie in 0 to size - 1, as the element access is unchecked.
std::vector<bool> only_true(int size, int index) {
  std::vector<bool> v(size_t(size), false);
  v[size_t(index)] = true;
  return v;
}

// A bool block is the kind byte 2, the count in four bytes with the lowest first, then the
// elements packed eight to a byte from the lowest bit up. Element 16 of 20 falls in data byte 16 /
// 8 = 2 at bit 0, giving 0, 0, 1. Elements 0, 2, 3 and 7 give 1 + 4 + 8 + 128 = 0x8D.
TEST(PrefsArray, BoolArraysEncodeToTheStoredText) {
  const struct {
    std::vector<bool> values;
    std::vector<uint8_t> block;
    // Null where the case compares the bytes alone.
    const char* text;
  } cases[] = {
      {only_true(20, 16), {2, 20, 0, 0, 0, 0, 0, 1}, "AhQAAAAAAAE="},
      {{}, {2, 0, 0, 0, 0}, "AgAAAAA="},
      {{true, false, true, true, false, false, false, true},
       {2, 8, 0, 0, 0, 0x8D},
       nullptr},
      {{true, false, false, false, false, false, false, false, true},
       {2, 9, 0, 0, 0, 0x01, 0x01},
       nullptr},
  };
  for (const auto& c : cases) {
    auto block = core::encode_bool_block(c.values);
    EXPECT_EQ(block, c.block) << "size " << c.values.size();
    if (c.text) {
      EXPECT_EQ(engine::base64_encode(block), c.text);
    }
  }
}

// An int block is the kind byte 1 and then four bytes per element, lowest first, so 0x01020304 is
// stored as 4, 3, 2, 1. It has no count: the length follows from the block's size, and an empty
// array is the kind byte alone.
TEST(PrefsArray, IntArraysEncodeToTheStoredText) {
  const struct {
    std::vector<int> values;
    std::vector<uint8_t> block;
    const char* text;
  } cases[] = {
      {{0, 1, 2}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}, "AQAAAAABAAAAAgAAAA=="},
      {{}, {1}, "AQ=="},
      {{-1, INT_MIN, 0x01020304},
       {1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80, 4, 3, 2, 1},
       nullptr},
  };
  for (const auto& c : cases) {
    auto block = core::encode_int_block(c.values);
    EXPECT_EQ(block, c.block) << "size " << c.values.size();
    if (c.text) {
      EXPECT_EQ(engine::base64_encode(block), c.text);
    }
  }
}

TEST(PrefsArray, WritesStoreBase64TextUnderTheKey) {
  engine::SettingsStore store;
  core::write_bool_array(store, "checkKontrole", only_true(20, 16));
  core::write_int_array(store, "vr_Oruzja", {0, 1, 2});
  EXPECT_EQ(store.get_string("checkKontrole", ""), "AhQAAAAAAAE=");
  EXPECT_EQ(store.get_string("vr_Oruzja", ""), "AQAAAAABAAAAAgAAAA==");
}

TEST(PrefsArray, StoredBoolTextsRead) {
  const struct {
    const char* text;
    std::vector<bool> expected;
    const char* what;
  } cases[] = {
      {"AhQAAAAAAAE=", only_true(20, 16), "twenty toggles, element 16 on"},
      {"AgAAAAA=", {}, "empty array"},
      // count 10, one byte 0xFF: elements past the stored bits are false
      {"AgoAAAD/", {true, true, true, true, true, true, true, true, false, false},
       "count beyond the bits"},
      // count 3, one byte 0xFF: surplus bits are dropped
      {"AgMAAAD/", {true, true, true}, "bits beyond the count"},
  };
  for (const auto& c : cases) {
    engine::SettingsStore store;
    store.set_string("k", c.text);
    LogCapture log;
    // The default true and the size 20 apply to an absent key only. With count 10 and eight stored
    // bits, elements 8 and 9 come back false and not true, and the stored empty array is not
    // filled up to 20.
    EXPECT_EQ(core::read_bool_array(store, "k", true, 20), c.expected) << c.what;
    EXPECT_TRUE(log.lines().empty()) << c.what;
  }
}

TEST(PrefsArray, StoredIntTextsRead) {
  const struct {
    const char* text;
    std::vector<int> expected;
  } cases[] = {
      {"AQAAAAABAAAAAgAAAA==", {0, 1, 2}},
      {"AQ==", {}},
      {"Af////8AAACABAMCAQ==", {-1, INT_MIN, 0x01020304}},
  };
  for (const auto& c : cases) {
    engine::SettingsStore store;
    store.set_string("k", c.text);
    LogCapture log;
    // The size 13 is likewise no demand on stored data: three stored ints stay three.
    EXPECT_EQ(core::read_int_array(store, "k", 1, 13), c.expected) << c.text;
    EXPECT_TRUE(log.lines().empty()) << c.text;
  }
}

// Sizes 0 to 70 cover full and partly filled last bytes many times over, and the fixed seed makes
// a failure repeatable. One store serves the whole loop, so a write must fully replace the shorter
// array before it. The large unsigned random numbers become negative ints, which covers the sign
// bit.
TEST(PrefsArray, RandomArraysRoundTripThroughTheStore) {
  std::mt19937 rng(7);
  engine::SettingsStore store;
  for (int n = 0; n <= 70; ++n) {
    std::vector<bool> bools;
    std::vector<int> ints;
    for (int i = 0; i < n; ++i) {
      bools.push_back(rng() & 1);
      ints.push_back(int(rng()));
    }
    core::write_bool_array(store, "b", bools);
    core::write_int_array(store, "i", ints);
    EXPECT_EQ(core::read_bool_array(store, "b", false, 5), bools) << n;
    EXPECT_EQ(core::read_int_array(store, "i", 1, 5), ints) << n;
  }
}

TEST(PrefsArray, MissingKeyGivesDefaults) {
  engine::SettingsStore store;
  LogCapture log;
  EXPECT_EQ(core::read_int_array(store, "vr_Oruzja", 1, weapon_tables::kWeapons), std::vector<int>(size_t(weapon_tables::kWeapons), 1));
  EXPECT_EQ(core::read_bool_array(store, "checkKontrole", false, 20), std::vector<bool>(20, false));
  EXPECT_EQ(core::read_bool_array(store, "other", true, 3), std::vector<bool>(3, true));
  EXPECT_TRUE(core::read_int_array(store, "none", 7, 0).empty());
  EXPECT_TRUE(log.lines().empty());
}

enum class Read { bools, ints };

// A present key that cannot be read yields an empty array, never the default, and one error.
TEST(PrefsArray, DamagedOrMistypedValuesGiveEmptyArrayAndOneError) {
  // The expected messages show the int reader judging length before kind. The 8-byte bool block
  // leaves 7 bytes after the kind byte, not a multiple of 4, so it is reported as corrupt; the
  // empty bool block leaves 4, passes that check and is reported as the wrong kind.
  const struct {
    Read read;
    engine::StoreValue stored;
    const char* log;
    const char* what;
  } cases[] = {
      {Read::bools, std::string(""), "Corrupt preference file for k", "empty text"},
      {Read::bools, std::string("AgAA"), "Corrupt preference file for k", "block of 3 bytes"},
      {Read::bools, std::string("AhQAAA=="), "Corrupt preference file for k",
       "header cut after the count's first bytes"},
      {Read::bools, std::string("AhQA AAAAAAE="), "Corrupt preference file for k", "not Base64"},
      {Read::bools, std::string("AhQAAAAAAAE"), "Corrupt preference file for k", "lost padding"},
      {Read::bools, 42, "Corrupt preference file for k", "stored as an int"},
      {Read::bools, 1.5f, "Corrupt preference file for k", "stored as a float"},
      {Read::bools, std::string("Av////8="), "Corrupt preference file for k", "negative count"},
      {Read::bools, std::string("Av///38A"), "Corrupt preference file for k", "absurd count"},
      {Read::bools, std::string("AQAAAAABAAAAAgAAAA=="), "k is not a boolean array", "int array"},
      {Read::bools, std::string("AAAAAAA="), "k is not a boolean array", "float kind code"},
      {Read::ints, std::string(""), "Corrupt preference file for k", "empty text"},
      {Read::ints, std::string("AhQAAAAAAAE="), "Corrupt preference file for k",
       "bool array of 8 bytes"},
      {Read::ints, std::string("AQAAAAABAA=="), "Corrupt preference file for k", "7-byte block"},
      {Read::ints, std::string("@@@@"), "Corrupt preference file for k", "not Base64"},
      {Read::ints, 13, "Corrupt preference file for k", "stored as an int"},
      {Read::ints, std::string("AgAAAAA="), "k is not a Int32 array", "empty bool array"},
      {Read::ints, std::string("AwAAAAA="), "k is not a Int32 array", "string kind code"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine::SettingsStore store;
    // Stores the value through the setter of its own type, so that the int and float cases really
    // hold a number under the key and not text.
    std::visit([&](const auto& v) {
      using T = std::decay_t<decltype(v)>;
      if constexpr (std::is_same_v<T, int>) store.set_int("k", v);
      else if constexpr (std::is_same_v<T, float>) store.set_float("k", v);
      else store.set_string("k", v);
    }, c.stored);
    LogCapture log;
    // The defaults would have 20 or 13 elements, so a size of 0 also proves that the reader did
    // not fall back to them.
    size_t got = c.read == Read::bools ? core::read_bool_array(store, "k", true, 20).size()
                                       : core::read_int_array(store, "k", 1, 13).size();
    EXPECT_EQ(got, 0u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::error);
    EXPECT_EQ(log.lines()[0].text, c.log);
    EXPECT_EQ(store.get(std::string("k")), c.stored) << "a read must not repair the value";
  }
}

// ---- another tab's newer array ---------------------------------------------------------------

using Value = std::optional<engine::StoreValue>;

// A bool array as stored, from its elements written as "0" and "1".
Value bits(const std::string& elements) {
  std::vector<bool> values;
  for (char c : elements) values.push_back(c == '1');
  return engine::base64_encode(core::encode_bool_block(values));
}
Value ints(const std::vector<int>& values) { return engine::base64_encode(core::encode_int_block(values)); }

// Comparing base with mine tells which elements this tab changed; those come from mine and the
// rest from theirs. From {1, 2, 3} to {1, 5, 3} only element 1 changed, so theirs {7, 9, 3}
// becomes {7, 5, 3}. Where elements cannot be matched up, through a missing base, another kind or
// a length this tab changed, the result is mine as a whole.
TEST(PrefsArrayMerge, ElementsThisTabChangedTakeItsValuesTheRestTheOtherTabs) {
  const Value none;
  const struct {
    // base is the value this tab started from, and an empty optional means that the key is absent.
    Value base, mine, theirs, merged;
    const char* what;
  } cases[] = {
      {bits("0000"), bits("0100"), bits("0001"), bits("0101"), "different elements both stay"},
      {bits("0100"), bits("0000"), bits("0110"), bits("0010"), "an element switched back stays back"},
      {bits("0000"), bits("0100"), bits("0100"), bits("0100"), "the same change on both sides"},
      {ints({1, 2, 3}), ints({1, 5, 3}), ints({7, 9, 3}), ints({7, 5, 3}), "the same element: the later save's"},
      {bits("000"), bits("100"), bits("00011"), bits("10011"), "theirs longer keeps its elements"},
      {bits("00000"), bits("00001"), bits("01"), bits("01001"), "theirs shorter grows to the change, the gap from mine"},
      {bits("000"), bits("0000"), bits("110"), bits("0000"), "this tab changed the length: its array whole"},
      {ints({1, 2}), ints({1, 3}), ints({1, 2}), ints({1, 3}), "theirs unchanged: mine"},
      {none, bits("01"), bits("10"), bits("01"), "this tab made the key: its array whole"},
      {bits("00"), none, bits("10"), none, "this tab removed the key"},
      {bits("00"), bits("01"), none, bits("01"), "the other tab removed the key: mine"},
      {bits("00"), bits("01"), ints({1, 0}), bits("01"), "another kind there: mine"},
      {bits("00"), bits("01"), std::string("AgIAAAAH"), bits("01"), "a block no tab writes (bits past the count): mine"},
      {std::string("no"), std::string("yes"), std::string("da"), std::string("yes"), "not arrays: mine"},
      {1, 2, 3, 2, "an int: mine"},
  };
  for (const auto& c : cases) EXPECT_EQ(core::merge_changed_elements(c.base, c.mine, c.theirs), c.merged) << c.what;
}

// Two tabs flip different toggles and each saves; a fresh page has both, and so does each tab
// once it has shared after the other.
TEST(PrefsArrayMerge, TwoTabsFlippingDifferentTogglesKeepBoth) {
  SharedStorage storage;
  {
    // Both arrays must exist before the two tabs open, since they give the merge its base. Without
    // one, the tab that shares last would win with its whole array.
    auto first = storage.open_tab();
    core::write_bool_array(*first, "checkKontrole", std::vector<bool>(20, false));
    core::write_int_array(*first, "vr_Oruzja", {0, 1, 2, 3});
    first->save();
    storage.share(first, core::merge_changed_elements);
  }
  auto a = storage.open_tab(), b = storage.open_tab();
  // Rewrites both arrays whole, though one element differs in each; picking out the real change is
  // left to the merge.
  auto change = [&](SharedStorage::Tab& tab, int toggle, int position, int gun) {
    auto toggles = core::read_bool_array(*tab, "checkKontrole", false, 20);
    toggles[size_t(toggle)] = !toggles[size_t(toggle)];
    core::write_bool_array(*tab, "checkKontrole", toggles);
    auto order = core::read_int_array(*tab, "vr_Oruzja", 0, 4);
    order[size_t(position)] = gun;
    core::write_int_array(*tab, "vr_Oruzja", order);
    tab->save();
    storage.share(tab, core::merge_changed_elements);
  };
  // Tab a puts 9 at position 0 and b puts 8 at position 3, so {0, 1, 2, 3} must end as {9, 1, 2,
  // 8}. If b's array simply replaced the stored one, the result would be {0, 1, 2, 8}.
  change(a, 1, 0, 9);
  change(b, 3, 3, 8);
  std::vector<bool> toggles(20, false);
  toggles[1] = toggles[3] = true;
  const std::vector<int> order{9, 1, 2, 8};
  auto page = storage.fresh_page();
  EXPECT_EQ(core::read_bool_array(*page, "checkKontrole", false, 20), toggles);
  EXPECT_EQ(core::read_int_array(*page, "vr_Oruzja", 0, 4), order);
  // Tab a shared before b did, so it needs this second share to pick up b's changes. It has
  // changed nothing since, and b's elements must come through.
  storage.share(a, core::merge_changed_elements);
  EXPECT_EQ(core::read_bool_array(*a, "checkKontrole", false, 20), toggles);
  EXPECT_EQ(core::read_int_array(*a, "vr_Oruzja", 0, 4), order);
}

}  // namespace
