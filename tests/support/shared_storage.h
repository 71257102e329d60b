#pragma once
// Copies of the game on one storage, as browser tabs on one IndexedDB: each tab plays on a
// settings file of its own, copied from the storage when it opens, and `share` does what the
// page does after a save: a file another tab shared since is merged in, then this tab's file
// becomes the storage's.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/store.h"
#include "scratch_dir.h"

class SharedStorage {
 public:
  struct Tab {
    std::filesystem::path dir;
    std::unique_ptr<engine::SettingsStore> store;
    int seen = 0;  // the storage's version this tab last read or wrote
    engine::SettingsStore& operator*() { return *store; }
    engine::SettingsStore* operator->() { return store.get(); }
  };

  SharedStorage() : root_(scratch_dir("salvo-tabs")) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "storage");
  }
  ~SharedStorage() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  Tab open_tab() {
    Tab tab;
    tab.dir = root_ / ("tab" + std::to_string(++tabs_));
    std::filesystem::create_directories(tab.dir);
    copy_settings(root_ / "storage", tab.dir);
    tab.store = std::make_unique<engine::SettingsStore>(tab.dir / kFile);
    tab.seen = version_;
    return tab;
  }

  // False when another tab's file could not be merged in (it is shared over all the same).
  bool share(Tab& tab, const engine::SettingsStore::MergeRule& rule = {}) {
    int saves = tab->saves();
    bool merged = true;
    if (tab.seen != version_) {
      auto theirs = tab.dir / "theirs";
      std::filesystem::create_directories(theirs);
      std::filesystem::remove(theirs / (std::string(kFile) + "-shm"));
      copy_settings(root_ / "storage", theirs);
      std::string error;
      merged = tab->merge_from(theirs / kFile, error, rule);
      EXPECT_TRUE(merged) << error;
    }
    copy_settings(tab.dir, root_ / "storage");
    tab.seen = ++version_;
    tab->shared(saves);
    return merged;
  }

  // The storage's file opened as a fresh page would open it.
  std::unique_ptr<engine::SettingsStore> fresh_page() { return open_tab().store; }

 private:
  static constexpr const char* kFile = "settings.sqlite3";

  // The settings file and its log, as the page copies them.
  static void copy_settings(const std::filesystem::path& from, const std::filesystem::path& to) {
    for (std::string suffix : {"", "-wal"}) {
      auto source = from / (kFile + suffix), target = to / (kFile + suffix);
      if (std::filesystem::exists(source))
        std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
      else
        std::filesystem::remove(target);
    }
  }

  std::filesystem::path root_;
  int version_ = 0;
  int tabs_ = 0;
};
