#pragma once
// The persistent key-value settings store: ints, floats and strings, on SQLite.
// Writes change memory at once; save() writes every changed key in one transaction.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace engine {

using StoreValue = std::variant<int, float, std::string>;

class SettingsStore {
 public:
  // Opens (or creates) the file. A file that is not SQLite or has another schema is logged,
  // renamed aside with a timestamp and replaced by an empty store. A folder that cannot be
  // written is reported once; the store then works in memory only.
  explicit SettingsStore(std::filesystem::path file);
  // A store with no file at all (tests, or no data folder).
  SettingsStore();
  ~SettingsStore();  // saves, as an orderly exit does
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  int get_int(const std::string& key, int fallback) const;
  float get_float(const std::string& key, float fallback) const;
  std::string get_string(const std::string& key, const std::string& fallback) const;
  bool has(const std::string& key) const;
  std::optional<StoreValue> get(const std::string& key) const;

  void set_int(const std::string& key, int value);
  void set_float(const std::string& key, float value);
  void set_string(const std::string& key, const std::string& value);
  void remove(const std::string& key);

  // Writes every changed key in one transaction; true when it reached the disk (or there is no file).
  bool save();
  bool persistent() const;  // false when working in memory only

  // How a key both copies changed is settled (nullopt: the key is absent): `base` is the key as
  // the shared storage held it when this copy changed it, `mine` this copy's value, `theirs` the
  // other copy's. The answer becomes the key's value. Without a rule this copy's value stands.
  using MergeRule = std::function<std::optional<StoreValue>(const std::optional<StoreValue>& base,
                                                            const std::optional<StoreValue>& mine,
                                                            const std::optional<StoreValue>& theirs)>;
  // Another copy of the game (a second browser tab on the same storage) saved since this one
  // last read or shared the file; `theirs` is a copy of what it saved. A key this copy has
  // changed since it last shared the file is settled by `rule`; every other key takes theirs, in
  // memory and in the file, so neither copy's changes undo the other's. The file takes only what
  // this copy saved: a change not saved yet stays in memory for the next save.
  bool merge_from(const std::filesystem::path& theirs, std::string& error, const MergeRule& rule = {});
  // Each save is numbered; `shared(n)` says saves up to n reached the storage the copies share.
  int saves() const { return saves_; }
  void shared(int up_to);
  const std::filesystem::path& file() const { return file_; }

 private:
  struct Db;
  void open();
  void open_read_only();
  void set_aside_and_reopen(const std::string& why);
  bool write_changes(std::string& error);
  bool put(const std::string& key, const std::optional<StoreValue>& value);
  bool abandon(std::string& error);
  void report_write_failure(const std::string& why);
  void mark(const std::string& key, StoreValue value);

  std::filesystem::path file_;
  std::map<std::string, StoreValue> values_;
  // A key this copy changed that the other copies may not have yet.
  struct Change {
    std::optional<StoreValue> base;   // the key as the shared storage held it, as far as known
    int save = 0;                     // the save that last wrote it; 0: the file still holds base
    std::optional<StoreValue> saved;  // what that save left in the file
  };
  std::map<std::string, bool> dirty_;  // key -> still present (false: deleted)
  std::map<std::string, Change> changes_;  // from the key's first change until it is shared
  int saves_ = 0;
  std::unique_ptr<Db> db_;
  bool reported_write_failure_ = false;
};

}  // namespace engine
