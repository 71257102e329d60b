#include "engine/store.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <set>
#include <string_view>
#include <system_error>

#include "engine/frame_work.h"
#include "engine/log.h"
#include "engine/platform/main_loop.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK(kind IN "
    "('int','float','string')), value NOT NULL)";
// Another copy of the game may hold the write lock for the length of one save; wait that long,
// never longer, so a start or a save cannot hang on it.
constexpr int kBusyWaitMs = 250;
constexpr int kRetryMs = 5;  // between tries where SQLite does not wait by itself
// SQLite turns a bound NaN into NULL, which the schema refuses; a NaN is kept as this text.
constexpr std::string_view kNanText = "NaN";

struct CloseHandle {
  // Closing succeeds only once the connection's statements are finalised, so a Statement must not
  // outlive its Handle.
  void operator()(sqlite3* h) const { sqlite3_close(h); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Handle = std::unique_ptr<sqlite3, CloseHandle>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// The two failures are handled differently: damaged leads to the file being moved aside,
// unavailable leaves it in place and leads to a read-only attempt.
enum class Outcome { ok, damaged, unavailable };

struct Opened {
  Handle handle;
  Outcome outcome = Outcome::ok;
  std::string reason;
  std::map<std::string, StoreValue> values;
};

bool is_damage(int rc) {
  // Extended result codes keep the primary code in the low byte: 267 (SQLITE_CORRUPT_VTAB) & 0xFF
  // is 11, SQLITE_CORRUPT.
  int primary = rc & 0xFF;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

Opened fail(Opened& r, int rc) {
  r.outcome = is_damage(rc) ? Outcome::damaged : Outcome::unavailable;
  // The connection has the more exact message, so this must run before the handle is closed.
  r.reason = r.handle ? sqlite3_errmsg(r.handle.get()) : sqlite3_errstr(rc);
  // r is a reference and Opened holds a unique_ptr, so it has to be moved out explicitly.
  return std::move(r);
}

int prepare(sqlite3* db, const char* sql, Statement& out) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  // On failure raw is null and out ends up empty.
  out.reset(raw);
  return rc;
}

std::string_view column_text(sqlite3_stmt* st, int col) {
  // The text is fetched before its length, so the byte count belongs to the UTF-8 form. The view
  // points into SQLite's memory and ends with the next step or finalise; callers copy what they
  // keep.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  return p ? std::string_view(p, size_t(sqlite3_column_bytes(st, col))) : std::string_view();
}

// Drops whitespace and case so that two spellings of the same CREATE statement compare equal:
// "CREATE TABLE prefs" becomes "createtableprefs".
std::string squeeze(std::string_view sql) {
  std::string out;
  for (char c : sql)
    if (!std::isspace(static_cast<unsigned char>(c)))
      out += char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

enum class Schema { empty, ours, foreign };

// The file is this store's when its settings table has the settings shape; tables and indexes
// someone added beside it do no harm. SQLite's own bookkeeping ("sqlite_autoindex_prefs_1",
// statistics tables) is not schema.
int read_schema(sqlite3* db, Schema& schema) {
  Statement st;
  int rc = prepare(db, "SELECT type, name, sql FROM sqlite_master", st);
  if (rc != SQLITE_OK) return rc;
  bool prefs = false, ours = false, others = false;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    std::string_view type = column_text(st.get(), 0), name = column_text(st.get(), 1);
    if (name.starts_with("sqlite_")) continue;
    if (type == "table" && name == "prefs") {
      prefs = true;
      ours = squeeze(column_text(st.get(), 2)) == squeeze(kSchema);
    } else {
      others = true;
    }
  }
  if (rc != SQLITE_DONE) return rc;
  schema = ours ? Schema::ours : prefs || others ? Schema::foreign : Schema::empty;
  return SQLITE_OK;
}

// A row the table's constraints refuse (a NULL value, an unknown kind) is one unreadable
// setting, which the loader reports and skips; only damage to the file's structure counts.
bool is_row_constraint(std::string_view line) {
  return line.starts_with("NULL value in prefs.") || line.starts_with("CHECK constraint failed in prefs");
}

int quick_check(sqlite3* db, std::string& verdict) {
  Statement st;
  int rc = prepare(db, "PRAGMA quick_check", st);
  if (rc != SQLITE_OK) return rc;
  verdict = "ok";
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    std::string_view line = column_text(st.get(), 0);
    if (line != "ok" && !is_row_constraint(line)) {
      verdict = line;
      return SQLITE_OK;
    }
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Creates the settings table under the write lock. Another copy of the game starting on the
// same fresh folder may have created it since the schema was read; then that one is used.
int create_schema(sqlite3* db, Schema& schema) {
  int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return rc;
  if ((rc = read_schema(db, schema)) == SQLITE_OK && schema == Schema::empty)
    rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return rc;
}

int use_wal(sqlite3* db) {
  Statement st;
  int rc = prepare(db, "PRAGMA journal_mode=WAL", st);
  if (rc != SQLITE_OK) return rc;
  // Switching the journal needs the file to itself. When another copy opens it at the same
  // moment SQLite answers "busy" at once rather than risk a deadlock, so wait here instead.
  for (int waited = 0; ((rc = sqlite3_step(st.get())) & 0xFF) == SQLITE_BUSY && waited < kBusyWaitMs; waited += kRetryMs) {
    sqlite3_reset(st.get());
    sqlite3_sleep(kRetryMs);
  }
  if (rc != SQLITE_ROW) return rc;
  if (column_text(st.get(), 0) != "wal")
    log_warning("Settings file: write-ahead log unavailable, using " +
                std::string(column_text(st.get(), 0)) + " journal");
  return sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
}

// The kind column and the stored type must agree; otherwise the result is empty and the row counts
// as unreadable.
std::optional<StoreValue> row_value(sqlite3_stmt* st) {
  std::string_view kind = column_text(st, 1);
  int type = sqlite3_column_type(st, 2);
  if (kind == "int" && type == SQLITE_INTEGER) {
    sqlite3_int64 v = sqlite3_column_int64(st, 2);
    // A number outside int, such as 3000000000, falls through to nullopt instead of being cut
    // down.
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
      return int(v);
  } else if (kind == "float" && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
    return float(sqlite3_column_double(st, 2));
  } else if (kind == "float" && type == SQLITE_TEXT && column_text(st, 2) == kNanText) {
    return std::numeric_limits<float>::quiet_NaN();
  } else if (kind == "string" && type == SQLITE_TEXT) {
    return std::string(column_text(st, 2));
  }
  return std::nullopt;
}

int load_rows(sqlite3* db, std::map<std::string, StoreValue>& values) {
  Statement st;
  int rc = prepare(db, "SELECT key, kind, value FROM prefs", st);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    std::string key(column_text(st.get(), 0));
    // A bad row is skipped without failing the load. It stays on disk until its key is set or
    // removed.
    if (auto v = row_value(st.get()))
      values[key] = std::move(*v);
    else
      log_warning("Settings key \"" + key + "\" holds an unreadable value; it reads as its default");
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

enum class Access { write, read, read_immutable };

// "immutable" lets SQLite read a file it cannot lock, as in a read-only folder.
std::string immutable_uri(const fs::path& file) {
  std::string uri = "file:";
  for (char c : file.string()) {
    // These characters have a meaning in a URI, so "a#1.db" becomes "file:a%231.db?immutable=1".
    if (c == '%' || c == '?' || c == '#') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", unsigned(static_cast<unsigned char>(c)));
      uri += hex;
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

Opened try_open(const fs::path& file, Access access) {
  Opened r;
  sqlite3* raw = nullptr;
  bool writable = access == Access::write;
  int flags = writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
  std::string name = file.string();
  if (access == Access::read_immutable) {
    name = immutable_uri(file);
    flags |= SQLITE_OPEN_URI;
  }
  int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
  r.handle.reset(raw);
  if (rc != SQLITE_OK) return fail(r, rc);
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyWaitMs);
  if (writable && sqlite3_db_readonly(raw, "main") == 1) {
    r.outcome = Outcome::unavailable;
    r.reason = "the file is read-only";
    return r;
  }
  Schema schema = Schema::empty;
  if ((rc = read_schema(raw, schema)) != SQLITE_OK) return fail(r, rc);
  if (schema == Schema::foreign) {
    r.outcome = Outcome::damaged;
    r.reason = "its tables are not the settings table";
    return r;
  }
  std::string verdict;
  if ((rc = quick_check(raw, verdict)) != SQLITE_OK) return fail(r, rc);
  if (verdict != "ok") {
    r.outcome = Outcome::damaged;
    r.reason = verdict;
    return r;
  }
  if (writable && (rc = use_wal(raw)) != SQLITE_OK) return fail(r, rc);
  if (schema == Schema::empty) {
    if (!writable) return r;
    if ((rc = create_schema(raw, schema)) != SQLITE_OK) return fail(r, rc);
    if (schema == Schema::foreign) {
      r.outcome = Outcome::damaged;
      r.reason = "its tables are not the settings table";
      return r;
    }
  }
  if ((rc = load_rows(raw, r.values)) != SQLITE_OK) return fail(r, rc);
  return r;
}

// Opens the file and loads every key. Read-only opening touches nothing on disk. On any
// outcome but ok the connection is already closed, so the file may be moved.
Opened open_file(const fs::path& file, Access access) {
  Opened r = try_open(file, access);
  // The reason was copied into a string, so it outlives the connection.
  if (r.outcome != Outcome::ok) r.handle.reset();
  return r;
}

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

fs::path with_suffix(const fs::path& p, std::string_view suffix) {
  fs::path out = p;
  // Appends to the full name and keeps the extension: "prefs.db" with "-wal" gives "prefs.db-wal",
  // the name SQLite uses.
  out += std::string(suffix);
  return out;
}

// Renames the file, and the log files SQLite keeps beside it, to "<name>.damaged-<time>".
// A log left beside the name would otherwise be replayed into the fresh store.
std::optional<fs::path> move_aside(const fs::path& file, std::string& error) {
  std::string base = ".damaged-" + timestamp();
  fs::path aside = with_suffix(file, base);
  std::error_code ec;
  // A second damaged file within the same second gets "-2", the next "-3", so an earlier one is
  // not overwritten.
  for (int n = 2; fs::exists(aside, ec); ++n) aside = with_suffix(file, base + "-" + std::to_string(n));
  fs::rename(file, aside, ec);
  for (const char* log_file : {"-wal", "-shm"}) {
    // Stops at the first error, because the next exists() call would overwrite ec and hide it.
    if (ec) break;
    if (fs::exists(with_suffix(file, log_file), ec))
      fs::rename(with_suffix(file, log_file), with_suffix(aside, log_file), ec);
  }
  if (!ec) return aside;
  error = ec.message();
  return std::nullopt;
}

const char* kind_name(const StoreValue& v) {
  // Indexed by the variant's alternative, so the order must follow StoreValue and the words must
  // be those the schema's CHECK accepts.
  static constexpr const char* names[] = {"int", "float", "string"};
  return names[v.index()];
}

// SQLITE_STATIC makes SQLite keep the pointer without copying, so the value must stay alive and
// unchanged until the statement has run. A float widens to double exactly and reads back the same.
int bind_value(sqlite3_stmt* st, int index, const StoreValue& value) {
  if (const int* i = std::get_if<int>(&value)) return sqlite3_bind_int(st, index, *i);
  if (const float* f = std::get_if<float>(&value)) {
    if (std::isnan(*f)) return sqlite3_bind_text(st, index, kNanText.data(), int(kNanText.size()), SQLITE_STATIC);
    return sqlite3_bind_double(st, index, *f);
  }
  const auto& s = std::get<std::string>(value);
  return sqlite3_bind_text(st, index, s.data(), int(s.size()), SQLITE_STATIC);
}

// Runs a statement that returns no rows and makes it ready for the next use.
bool run(sqlite3_stmt* st) {
  int rc = sqlite3_step(st);
  // Reset also after a failure, so the statement can be used again; clearing drops the pointers
  // bound with SQLITE_STATIC.
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return rc == SQLITE_DONE;
}

}  // namespace

// The open connection with its prepared statements. It exists only while the file can be written,
// so a null db_ means memory only.
struct SettingsStore::Db {
  Handle handle;  // declared first: the statements must be finalised before it closes
  Statement begin, commit, rollback, upsert, erase;

  bool prepare_all() {
    sqlite3* h = handle.get();
    // IMMEDIATE takes the write lock at the start, so a busy file is noticed before any row is
    // changed.
    return prepare(h, "BEGIN IMMEDIATE", begin) == SQLITE_OK &&
           prepare(h, "COMMIT", commit) == SQLITE_OK &&
           prepare(h, "ROLLBACK", rollback) == SQLITE_OK &&
           prepare(h,
                   "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                   "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                   upsert) == SQLITE_OK &&
           prepare(h, "DELETE FROM prefs WHERE key = ?1", erase) == SQLITE_OK;
  }
};

// A store without a file: everything stays in memory and save() reports success.
SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(fs::path file) : file_(std::move(file)) { open(); }

// Last chance to write pending changes; a failure here can only be logged.
SettingsStore::~SettingsStore() { save(); }

// values_ and db_ are set together at the end, once the file has loaded and the statements are
// prepared. Each earlier exit leaves db_ null.
void SettingsStore::open() {
  std::error_code ec;
  if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
  if (ec) {
    report_write_failure("its folder cannot be created: " + ec.message());
    return;
  }
  Opened r = open_file(file_, Access::write);
  if (r.outcome == Outcome::damaged) return set_aside_and_reopen(r.reason);
  if (r.outcome == Outcome::unavailable) {
    report_write_failure(r.reason);
    return open_read_only();
  }
  auto db = std::make_unique<Db>();
  db->handle = std::move(r.handle);
  if (!db->prepare_all()) {
    report_write_failure(sqlite3_errmsg(db->handle.get()));
    return open_read_only();
  }
  values_ = std::move(r.values);
  db_ = std::move(db);
}

// What could still be read is better than the defaults while the file cannot be written.
void SettingsStore::open_read_only() {
  // The connection is dropped after loading; only the values are kept, and save() goes on
  // returning false.
  Opened r = open_file(file_, Access::read);
  // Without a log file beside it the main file is complete, so reading it unlocked is exact.
  std::error_code ec;
  if (r.outcome != Outcome::ok && fs::exists(file_, ec) && !fs::exists(with_suffix(file_, "-wal"), ec))
    r = open_file(file_, Access::read_immutable);
  if (r.outcome == Outcome::ok) values_ = std::move(r.values);
}

void SettingsStore::set_aside_and_reopen(const std::string& why) {
  std::string error;
  auto aside = move_aside(file_, error);
  if (!aside) {
    // Never write over a file that may still hold the player's settings.
    log_error("Settings file " + file_.string() + " is damaged (" + why +
              ") and cannot be moved aside (" + error + "); settings are kept in memory only");
    // The message above already says that nothing is saved, so later reports are silenced.
    reported_write_failure_ = true;
    return;
  }
  log_error("Settings file " + file_.string() + " is damaged (" + why + "); moved it to " +
            aside->string() + " and started with empty settings");
  // The old name is free now, so this creates a new file. It is tried only once: a second failure
  // is reported and does not move anything again.
  Opened r = open_file(file_, Access::write);
  if (r.outcome != Outcome::ok) return report_write_failure(r.reason);
  auto db = std::make_unique<Db>();
  db->handle = std::move(r.handle);
  if (!db->prepare_all()) return report_write_failure(sqlite3_errmsg(db->handle.get()));
  db_ = std::move(db);
}

void SettingsStore::report_write_failure(const std::string& why) {
  // One message per run of failures; a save that writes its changes clears the flag.
  if (reported_write_failure_) return;
  reported_write_failure_ = true;
  log_error("Settings cannot be saved to " + file_.string() + " (" + why +
            "); changes are kept in memory only");
}

int SettingsStore::get_int(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  // A missing key and a value of another kind both give the fallback: a key set with set_float is
  // not converted here.
  const int* v = it == values_.end() ? nullptr : std::get_if<int>(&it->second);
  return v ? *v : fallback;
}

float SettingsStore::get_float(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  const float* v = it == values_.end() ? nullptr : std::get_if<float>(&it->second);
  return v ? *v : fallback;
}

std::string SettingsStore::get_string(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  const std::string* v = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
  return v ? *v : fallback;
}

bool SettingsStore::has(const std::string& key) const { return values_.count(key) != 0; }

std::optional<StoreValue> SettingsStore::get(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void SettingsStore::mark(const std::string& key, StoreValue value) {
  auto it = values_.find(key);
  if (it != values_.end() && it->second == value) return;  // nothing to save
  changes_.try_emplace(key, Change{get(key), 0, std::nullopt});
  values_[key] = std::move(value);
  dirty_[key] = true;
}

void SettingsStore::set_int(const std::string& key, int value) { mark(key, value); }
void SettingsStore::set_float(const std::string& key, float value) { mark(key, value); }
void SettingsStore::set_string(const std::string& key, const std::string& value) {
  mark(key, value);
}

void SettingsStore::remove(const std::string& key) {
  changes_.try_emplace(key, Change{get(key), 0, std::nullopt});
  values_.erase(key);
  // Also when the key was never loaded: an unreadable row on disk must go as well.
  dirty_[key] = false;
}

// SQLite's word for what went wrong, with an open transaction rolled back; always false.
bool SettingsStore::abandon(std::string& error) {
  sqlite3* h = db_->handle.get();
  error = sqlite3_errmsg(h);
  if (!sqlite3_get_autocommit(h)) run(db_->rollback.get());
  return false;
}

// Writes or deletes one row inside the open transaction.
bool SettingsStore::put(const std::string& key, const std::optional<StoreValue>& value) {
  sqlite3_stmt* st = value ? db_->upsert.get() : db_->erase.get();
  sqlite3_bind_text(st, 1, key.data(), int(key.size()), SQLITE_STATIC);
  if (value) {
    sqlite3_bind_text(st, 2, kind_name(*value), -1, SQLITE_STATIC);
    bind_value(st, 3, *value);
  }
  return run(st);
}

bool SettingsStore::write_changes(std::string& error) {
  if (!run(db_->begin.get())) return abandon(error);
  for (const auto& [key, present] : dirty_)
    if (!put(key, present ? get(key) : std::nullopt)) return abandon(error);
  if (!run(db_->commit.get())) return abandon(error);
  return true;
}

bool SettingsStore::save() {
  if (file_.empty()) {
    dirty_.clear();
    changes_.clear();  // nothing is shared without a file
    return true;
  }
  if (!db_) return false;
  if (dirty_.empty()) return true;
  note_frame_work(FrameWork::save, file_.filename().string());
  std::string error;
  if (!write_changes(error)) {
    report_write_failure(error);
    return false;  // the changes stay marked, so a later save tries again
  }
  ++saves_;
  for (const auto& [key, present] : dirty_) {
    Change& change = changes_[key];
    change.save = saves_;
    change.saved = present ? get(key) : std::nullopt;
  }
  dirty_.clear();
  reported_write_failure_ = false;
  platform::files_saved();
  return true;
}

void SettingsStore::shared(int up_to) {
  for (auto it = changes_.begin(); it != changes_.end();) {
    Change& change = it->second;
    if (change.save == 0 || change.save > up_to) {
      ++it;
    } else if (!dirty_.count(it->first)) {
      it = changes_.erase(it);
    } else {  // changed again since that save: the shared storage holds what the save wrote
      change.base = std::move(change.saved);
      change.saved.reset();
      change.save = 0;
      ++it;
    }
  }
}

bool SettingsStore::merge_from(const fs::path& theirs, std::string& error, const MergeRule& rule) {
  if (!db_) return error = "the settings are kept in memory only", false;
  Opened r = open_file(theirs, Access::write);
  if (r.outcome != Outcome::ok) return error = theirs.string() + ": " + r.reason, false;
  r.handle.reset();
  auto find = [](const std::map<std::string, StoreValue>& values, const std::string& key) {
    auto it = values.find(key);
    return it == values.end() ? std::optional<StoreValue>() : std::optional<StoreValue>(it->second);
  };
  std::set<std::string> keys;
  for (const auto* values : {&values_, &r.values})
    for (const auto& entry : *values) keys.insert(entry.first);
  for (const auto& entry : changes_) keys.insert(entry.first);
  // Worked out on copies, so a failed write leaves this copy as it was.
  std::map<std::string, StoreValue> merged = values_;
  std::map<std::string, Change> changes = changes_;
  if (!run(db_->begin.get())) return abandon(error);
  for (const std::string& key : keys) {
    std::optional<StoreValue> there = find(r.values, key), here = find(values_, key);
    std::optional<StoreValue> in_file = here, to_file = there, kept = there;
    if (auto it = changes.find(key); it != changes.end()) {
      Change& change = it->second;
      auto settle = [&](const std::optional<StoreValue>& mine) { return rule ? rule(change.base, mine, there) : mine; };
      in_file = change.save ? change.saved : change.base;
      to_file = change.save ? settle(change.saved) : there;
      kept = settle(here);
      if (change.save) change.saved = to_file;
      change.base = there;
    }
    if (to_file != in_file && !put(key, to_file)) return abandon(error);
    if (kept) merged[key] = std::move(*kept);
    else merged.erase(key);
  }
  if (!run(db_->commit.get())) return abandon(error);
  values_ = std::move(merged);
  changes_ = std::move(changes);
  return true;
}

// False both for a store without a file and for one whose file could only be read.
bool SettingsStore::persistent() const { return db_ != nullptr; }

}  // namespace engine
