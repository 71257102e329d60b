/*
 * Checks a persistent key-value settings store by writing through it and then looking at the
 * result from outside: a second store on the same path, a separate SQLite connection, or the raw
 * bytes on disk. The fixture gives each file-based test a private temporary folder, and log
 * captures count what the store reports while it opens, saves or fails. Several tests fork
 * children to get real kills, real races and dropped privileges, and the parent judges the outcome
 * from exit statuses and the file left behind. The last group opens tabs on one shared storage,
 * where a save updates a tab's own file and a separate share step merges it with what other tabs
 * shared.
 */
#include "engine/store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "../support/shared_storage.h"

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::SettingsStore;
using engine::StoreValue;

namespace {

// The value column has no declared type, so SQLite keeps integers, reals and text as they were
// bound. The text is compared word for word with what the database records, so even a change of
// spacing in the store's own statement fails a test.
constexpr const char* kSchema =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK(kind IN "
    "('int','float','string')), value NOT NULL)";

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void spit(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs SQL on the file through a connection of its own, as another program would.
void raw_exec(const fs::path& file, const std::string& sql) {
  // The message is copied before sqlite3_free, and the connection is closed before the last
  // assertion, because a failing ASSERT returns at once and would leave the file open. That return
  // leaves just this helper; the calling test carries on.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  std::string message = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Returns the first column of each row as text, with SQL NULL shown as the word NULL. A failed
// open or prepare gives an empty vector, which then shows up as a mismatch in the caller's
// comparison.
std::vector<std::string> raw_column(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::vector<std::string> out;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return out;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
    while (sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      out.emplace_back(t ? reinterpret_cast<const char*>(t) : "NULL");
    }
  // The statement has to be finalized first: sqlite3_close refuses a connection that still has
  // one.
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

uint32_t big_endian(const std::string& b, size_t at) {
  uint32_t v = 0;
  // The bytes 00 00 10 00 give 4096. The uint8_t cast stops a byte above 0x7F from being
  // sign-extended over the higher bits. The caller must make sure four bytes exist at the offset.
  for (size_t i = 0; i < 4; ++i) v = v << 8 | uint8_t(b[at + i]);
  return v;
}

// Transactions committed to the write-ahead log: frames that carry a database size end one.
int wal_commits(const fs::path& wal) {
  std::string b = slurp(wal);
  if (b.size() < 32) return 0;
  // The log starts with a 32-byte header holding the page size at offset 8 and two salts at offset
  // 16. Each frame is a 24-byte header plus one page, so with 4096-byte pages frames begin at 32,
  // 4152, 8272 and so on. The loop condition leaves out a frame cut short at the end.
  uint32_t page = big_endian(b, 8);
  int commits = 0;
  for (size_t at = 32; at + 24 + page <= b.size(); at += 24 + page) {
    if (b.compare(at + 8, 8, b, 16, 8) != 0) break;  // stale frame from before a restart
    commits += big_endian(b, at + 4) != 0;
  }
  return commits;
}

// Equality for round trips: NaN matches NaN, which == would deny, and two floats must agree bit
// for bit. Values of different kinds fall through to the variant's ==, which is false when the
// kinds differ, so an int 0 does not match a float 0.
bool same(const StoreValue& a, const StoreValue& b) {
  const float* fa = std::get_if<float>(&a);
  const float* fb = std::get_if<float>(&b);
  if (fa && fb && std::isnan(*fa)) return std::isnan(*fb);
  if (fa && fb) return std::memcmp(fa, fb, sizeof(float)) == 0;  // keeps -0 apart from 0
  return a == b;
}

void put(SettingsStore& store, const std::string& key, const StoreValue& v) {
  if (const int* i = std::get_if<int>(&v)) store.set_int(key, *i);
  else if (const float* f = std::get_if<float>(&v)) store.set_float(key, *f);
  else store.set_string(key, std::get<std::string>(v));
}

class StoreFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the template must be a writable string, and
    // dir_ is taken from it afterwards. The settings file itself is not created here.
    std::string tmpl = (fs::temp_directory_path() / "salvo-store-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    file_ = dir_ / "settings.sqlite3";
  }
  void TearDown() override {
    std::error_code ec;
    // A test may have taken away write permission on the folder, and without it the entries inside
    // could not be deleted. The error codes keep cleanup from throwing. Some tests also call
    // TearDown and SetUp themselves to get a fresh folder for each round.
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  std::vector<fs::path> damaged_copies() const {
    std::vector<fs::path> out;
    // The whole name must match: eight digits, a hyphen, six digits and nothing more. A moved log
    // with a further suffix is therefore not counted as another copy.
    static const std::regex name(R"(settings\.sqlite3\.damaged-\d{8}-\d{6})");
    for (const auto& e : fs::directory_iterator(dir_))
      if (std::regex_match(e.path().filename().string(), name)) out.push_back(e.path());
    return out;
  }

  fs::path dir_;
  fs::path file_;
};

// Values and keys that tend to break a round trip. SQLite turns a bound NaN into NULL, which the
// NOT NULL column refuses, so that sample cannot be stored as a plain real. The string with a nul
// inside passes its length, since construction from a bare literal would stop after the first
// letter. Keys holding SQL text check that keys are treated as data.
const std::pair<std::string, StoreValue> kSamples[] = {
    {"zero", 0},
    {"int max", INT_MAX},
    {"int min", INT_MIN},
    {"slider", 37.25f},
    {"tenth", 0.1f},
    {"negative zero", -0.0f},
    {"huge", std::numeric_limits<float>::max()},
    {"infinity", -std::numeric_limits<float>::infinity()},
    {"not a number", std::numeric_limits<float>::quiet_NaN()},
    {"PrviPut", std::string("no")},
    {"empty", std::string()},
    {"quotes", std::string("it's \"quoted\"; DROP TABLE prefs; --")},
    {"unicode", std::string("\xC5\xA1ibica \xE2\x9C\x93")},
    {"nul inside", std::string("a\0b", 3)},
    {"x'); DELETE FROM prefs; --", 7},
    {"", std::string("empty key")},
};

TEST_F(StoreFile, SavedValuesReadBackAfterReopen) {
  {
    SettingsStore store(file_);
    EXPECT_TRUE(store.persistent());
    for (const auto& [key, v] : kSamples) put(store, key, v);
    EXPECT_TRUE(store.save());
  }
  // The capture starts before the store is opened so that anything reported while loading is seen
  // too.
  LogCapture log;
  SettingsStore store(file_);
  for (const auto& [key, v] : kSamples) {
    auto got = store.get(key);
    ASSERT_TRUE(got.has_value()) << key;
    EXPECT_TRUE(same(*got, v)) << key;
  }
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(damaged_copies().empty());
}

// Reads do not convert between kinds: asking for the float 2.5 as an int gives the default -3, not
// 2.
TEST_F(StoreFile, ReadsGiveTheDefaultForMissingKeysAndOtherKinds) {
  SettingsStore store(file_);
  store.set_int("i", 5);
  store.set_float("f", 2.5f);
  store.set_string("s", "text");
  EXPECT_EQ(store.get_int("missing", -3), -3);
  EXPECT_EQ(store.get_int("f", -3), -3);
  EXPECT_EQ(store.get_int("s", -3), -3);
  EXPECT_EQ(store.get_float("i", 100.f), 100.f);
  EXPECT_EQ(store.get_float("s", 100.f), 100.f);
  EXPECT_EQ(store.get_string("i", "dflt"), "dflt");
  EXPECT_EQ(store.get_string("f", "dflt"), "dflt");
  EXPECT_EQ(store.get_int("i", -3), 5);
  store.set_string("i", "now text");  // a write may change a key's kind
  EXPECT_EQ(store.get_int("i", -3), -3);
  EXPECT_EQ(store.get_string("i", ""), "now text");
}

TEST_F(StoreFile, WritesChangeMemoryAtOnceAndTheFileOnlyOnSave) {
  SettingsStore writer(file_);
  writer.set_int("menu_pozicija", 4);
  writer.set_int("gone", 1);
  EXPECT_EQ(writer.get_int("menu_pozicija", 0), 4);
  // The temporary store reads what is on disk at this moment. It changes nothing, so its own
  // destruction does not disturb the file.
  EXPECT_FALSE(SettingsStore(file_).has("menu_pozicija"));
  ASSERT_TRUE(writer.save());
  EXPECT_EQ(SettingsStore(file_).get_int("menu_pozicija", 0), 4);

  writer.remove("gone");
  EXPECT_FALSE(writer.has("gone"));
  EXPECT_TRUE(SettingsStore(file_).has("gone"));
  ASSERT_TRUE(writer.save());
  EXPECT_FALSE(SettingsStore(file_).has("gone"));
  EXPECT_EQ(raw_column(file_, "SELECT key FROM prefs"), std::vector<std::string>{"menu_pozicija"});
}

// The temporary is destroyed at the end of its statement, with no call to save, so the value can
// reach the second store through the destructor alone.
TEST_F(StoreFile, DestructionSaves) {
  { SettingsStore(file_).set_string("PrviPut", "no"); }
  EXPECT_EQ(SettingsStore(file_).get_string("PrviPut", "yes"), "no");
}

TEST_F(StoreFile, FileHasTheSettingsSchemaInWalModeWithTypedValues) {
  {
    SettingsStore store(file_);
    store.set_int("i", 3);
    store.set_float("f", 1.5f);
    store.set_string("s", "x");
  }
  EXPECT_EQ(raw_column(file_, "SELECT sql FROM sqlite_master WHERE type = 'table'"),
            std::vector<std::string>{kSchema});
  // WAL mode is recorded in the database file, which is why a new connection reports it without
  // setting it.
  EXPECT_EQ(raw_column(file_, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
  EXPECT_EQ(raw_column(file_, "SELECT key || ' ' || kind || ' ' || typeof(value) FROM prefs "
                              "ORDER BY key"),
            (std::vector<std::string>{"f float real", "i int integer", "s string text"}));
}

TEST_F(StoreFile, SaveCommitsEveryChangeInOneTransaction) {
  // The store stays open while commits are counted, because SQLite normally folds the log into the
  // database and deletes it when the last connection closes.
  SettingsStore store(file_);
  for (int i = 0; i < 40; ++i) store.set_int("weaponUnlocked" + std::to_string(i), i);
  ASSERT_TRUE(store.save());
  int before = wal_commits(dir_ / "settings.sqlite3-wal");
  // Adding one makes each value differ from the saved one, so there are 40 real changes plus a
  // removal and a new string. If the count was 2 before this save, it must be 3 afterwards.
  for (int i = 0; i < 40; ++i) store.set_int("weaponUnlocked" + std::to_string(i), i + 1);
  store.remove("weaponUnlocked0");
  store.set_string("Links", "a;b");
  ASSERT_TRUE(store.save());
  EXPECT_EQ(wal_commits(dir_ / "settings.sqlite3-wal"), before + 1);
  ASSERT_TRUE(store.save());  // nothing changed: nothing written
  EXPECT_EQ(wal_commits(dir_ / "settings.sqlite3-wal"), before + 1);
}

// A child writes a value and saves, then keeps saving pairs of keys that must always match,
// and is killed at a moment that differs from round to round.
TEST_F(StoreFile, SavedValueSurvivesTheProcessBeingKilled) {
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    int pipe_fd[2];
    ASSERT_EQ(pipe(pipe_fd), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipe_fd[0]);
      SettingsStore store(file_);
      store.set_int("saved" + std::to_string(round), 1000 + round);
      bool ok = store.save();
      char byte = ok ? 'y' : 'n';
      // The byte is sent after save returns, so once the parent has read it the first value must
      // survive. The loop that follows has no exit, which means only a signal ends the child, and
      // no destructor gets a chance to save.
      if (write(pipe_fd[1], &byte, 1) != 1) _exit(2);
      for (int i = 0;; ++i) {
        store.set_int("pair a", i);
        store.set_int("pair b", i);
        store.save();
      }
    }
    // With the parent's write end closed, read returns 0 if the child dies early instead of
    // waiting forever.
    close(pipe_fd[1]);
    char byte = 0;
    ASSERT_EQ(read(pipe_fd[0], &byte, 1), 1);
    close(pipe_fd[0]);
    // The delay runs from 0 to 35 ms over the six rounds, so the kill lands at different points of
    // the save loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(round * 7));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Checked after the kill and the wait, so a failed save does not leave the endless child
    // running.
    ASSERT_EQ(byte, 'y');
    ASSERT_TRUE(WIFSIGNALED(status));

    LogCapture log;
    SettingsStore store(file_);
    // The file is kept between rounds, so earlier values must survive later kills too: round 3
    // expects 1000 to 1003 under saved0 to saved3.
    for (int r = 0; r <= round; ++r)
      EXPECT_EQ(store.get_int("saved" + std::to_string(r), -1), 1000 + r);
    // If the very first child dies before saving a pair, both reads give -1 and still match.
    // Unequal values would mean half a transaction reached the file.
    EXPECT_EQ(store.get_int("pair a", -1), store.get_int("pair b", -1));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(damaged_copies().empty());
  }
}

// Builds a valid database at a path that must not hold one yet, since the CREATE would fail. The
// 300 rows of 200-character values come to over 60,000 bytes, so the content spreads well past the
// first page.
std::string valid_database_bytes(const fs::path& scratch) {
  raw_exec(scratch, std::string(kSchema) + ";");
  std::string rows = "INSERT INTO prefs VALUES";
  for (int i = 0; i < 300; ++i)
    rows += (i ? ",('k" : "('k") + std::to_string(i) + "','string','" + std::string(200, 'v') + "')";
  raw_exec(scratch, rows + ";");
  return slurp(scratch);
}

// One way of spoiling a settings file: make leaves the bad file at the first path and may use the
// folder for scratch files.
struct DamageCase {
  const char* what;
  std::function<void(const fs::path& file, const fs::path& dir)> make;
};

TEST_F(StoreFile, DamagedOrForeignFileIsReportedMovedAsideAndReplaced) {
  const DamageCase cases[] = {
      {"not SQLite", [](auto& f, auto&) { spit(f, "checkKontrole=AhQAAAAAAAE=\n"); }},
      // The log must not be replayed into the fresh store.
      {"not SQLite, with a stale log beside it",
       [](auto& f, auto&) {
         spit(f, std::string(4096, '\x5A'));
         spit(fs::path(f.string() + "-wal"), std::string(5000, '\x01'));
       }},
      {"foreign tables", [](auto& f, auto&) { raw_exec(f, "CREATE TABLE scores(n INT);"); }},
      {"settings table of another shape",
       [](auto& f, auto&) { raw_exec(f, "CREATE TABLE prefs(key TEXT, value TEXT);"); }},
      {"SQLite header, damaged pages",
       [](auto& f, auto& dir) {
         std::string bytes = valid_database_bytes(dir / "scratch.db");
         // The first 4196 bytes stay intact, which with 4096-byte pages covers the header and the
         // schema on page one. The file still looks like SQLite at first glance, and the damage
         // lies in the pages behind it, where every third byte is overwritten.
         for (size_t i = 4096 + 100; i < bytes.size(); i += 3) bytes[i] = char(0xA5);
         spit(f, bytes);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, so the single copy expected below can come from this case alone.
    TearDown();
    SetUp();
    c.make(file_, dir_);
    // Read before the store opens, because opening moves the file away.
    std::string original = slurp(file_);
    {
      LogCapture log;
      SettingsStore store(file_);
      ASSERT_EQ(log.count(LogLevel::error), 1);
      EXPECT_TRUE(log.contains("damaged")) << log.lines()[0].text;
      EXPECT_TRUE(store.persistent());
      EXPECT_FALSE(store.has("checkKontrole"));
      store.set_int("menu_pozicija", 2);
      EXPECT_TRUE(store.save());
    }
    auto copies = damaged_copies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(slurp(copies[0]), original) << "the damaged file must be kept as it was";
    LogCapture log;
    // Opening again must be silent, which shows the replacement is a sound store and not one that
    // gets moved aside on each start.
    EXPECT_EQ(SettingsStore(file_).get_int("menu_pozicija", 0), 2);
    EXPECT_TRUE(log.lines().empty());
  }
}

// SQLite takes a zero-length file as an empty database, so this must count as a first start and
// not as damage.
TEST_F(StoreFile, EmptyFileIsAFreshStore) {
  spit(file_, "");
  LogCapture log;
  {
    SettingsStore store(file_);
    store.set_int("x", 1);
  }
  EXPECT_EQ(SettingsStore(file_).get_int("x", 0), 1);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(damaged_copies().empty());
}

// Rows the table's own constraints refuse, as another program could leave them: the table is
// swapped for a looser one of the same columns while they go in.
void insert_past_the_constraints(const fs::path& file, const std::string& rows) {
  const std::string loose = "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT, value)";
  // Edits the stored CREATE text directly and leaves the rows alone. Each raw_exec opens a new
  // connection that reads the schema afresh, so the insert between the two swaps obeys the loose
  // table. The text lands inside single quotes, so any quote in it must already be doubled.
  auto swap_to = [&](const std::string& sql) {
    raw_exec(file, "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql='" + sql +
                       "' WHERE type='table' AND name='prefs'; PRAGMA writable_schema=OFF;");
  };
  swap_to(loose);
  raw_exec(file, rows);
  std::string ours;  // kSchema as an SQL string literal
  // 'int' becomes ''int'', which SQLite stores as 'int' again, so the recorded schema ends up
  // identical to kSchema.
  for (const char* c = kSchema; *c; ++c) ours += *c == '\'' ? std::string("''") : std::string(1, *c);
  swap_to(ours);
}

// One bad row must not condemn the whole file. The number 1099511627776 is 2 to the 40th, too big
// for an int, and 'abc' is text under kind int; the real table accepts both because value has no
// type. The NULL and the kind 'bool' break its constraints and need the helper.
TEST_F(StoreFile, UnreadableRowReadsAsDefaultAndGoesWhenRewritten) {
  { SettingsStore(file_).set_int("good", 1); }
  raw_exec(file_,
           "INSERT INTO prefs VALUES('wide', 'int', 1099511627776), ('word', 'int', 'abc');");
  insert_past_the_constraints(file_, "INSERT INTO prefs VALUES('nothing', 'int', NULL), ('flag', 'bool', 1);");
  {
    LogCapture log;
    SettingsStore store(file_);
    EXPECT_EQ(log.count(LogLevel::error), 0) << (log.lines().empty() ? "" : log.lines()[0].text);
    // One warning for each unreadable row, and none for the good one.
    EXPECT_EQ(log.count(LogLevel::warning), 4);
    for (const char* key : {"wide", "word", "nothing", "flag"}) EXPECT_EQ(store.get_int(key, -1), -1) << key;
    EXPECT_EQ(store.get_int("good", -1), 1);
    store.set_int("wide", 5);
    store.set_int("nothing", 6);
    // Removal has to reach the file even though the store could not read a value for this key.
    store.remove("word");
    store.remove("flag");
  }
  EXPECT_TRUE(damaged_copies().empty());
  EXPECT_EQ(raw_column(file_, "SELECT key || '=' || value FROM prefs ORDER BY key"),
            (std::vector<std::string>{"good=1", "nothing=6", "wide=5"}));
}

TEST_F(StoreFile, ExtraTablesAndIndexesBesideTheSettingsTableAreKept) {
  {
    SettingsStore store(file_);
    store.set_int("menu_pozicija", 3);
  }
  // Unlike the case with foreign tables alone, the settings table is present here with its exact
  // schema, so the additions must not make the file count as damaged.
  raw_exec(file_, "CREATE TABLE extra(x); CREATE INDEX prefs_by_kind ON prefs(kind);");
  {
    LogCapture log;
    SettingsStore store(file_);
    // The streamed message is evaluated only when the check fails, and then there is at least one
    // line, so indexing the first is valid.
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;
    EXPECT_TRUE(store.persistent());
    EXPECT_EQ(store.get_int("menu_pozicija", 0), 3);
    store.set_int("menu_pozicija", 4);
    EXPECT_TRUE(store.save());
  }
  EXPECT_TRUE(damaged_copies().empty());
  EXPECT_EQ(SettingsStore(file_).get_int("menu_pozicija", 0), 4);
  EXPECT_EQ(raw_column(file_, "SELECT name FROM sqlite_master WHERE name IN ('extra', 'prefs_by_kind') ORDER BY name"),
            (std::vector<std::string>{"extra", "prefs_by_kind"}));
}

// Copies of the game started together on a fresh folder: each must end up with the one schema
// and save into it. The children are released at once through a pipe, and the race is run many
// times, so a lost start shows up in most runs without any timing in the checks.
TEST_F(StoreFile, CopiesStartedTogetherOnAFreshFolderAllSave) {
  constexpr int kCopies = 4;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    TearDown();
    SetUp();
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int c = 0; c < kCopies; ++c) {
      pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // A read reports end of file only when all write ends are closed, including the copy each
        // child inherits. A child that kept its own would hold back itself and the others.
        close(go[1]);
        char byte;
        if (read(go[0], &byte, 1) != 0) _exit(3);  // the parent closing the pipe is the start signal
        LogCapture log(false);  // a copy that fails says why on stderr
        SettingsStore store(file_);
        store.set_int("copy" + std::to_string(c), c + 10);
        // The log is looked at last so that it covers both opening and saving. _exit then skips
        // the destructor, which leaves the explicit save as the one that must succeed.
        bool ok = store.persistent() && store.save() && log.lines().empty();
        _exit(ok ? 0 : 1);
      }
      children.push_back(child);
    }
    close(go[0]);
    // This closes the last write end and releases all the children together.
    close(go[1]);
    for (pid_t child : children) {
      int status = 0;
      waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a copy lost its saves";
    }
    LogCapture log;
    SettingsStore store(file_);
    for (int c = 0; c < kCopies; ++c) EXPECT_EQ(store.get_int("copy" + std::to_string(c), -1), c + 10);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(damaged_copies().empty());
  }
}

// Expects a store that has already failed and reported it. The capture begins here, so that
// earlier report is left for the caller to check. Saves return false while reads keep giving the
// new values.
void expect_memory_only_with_one_report(SettingsStore& store) {
  LogCapture log;
  store.set_int("menu_pozicija", 9);
  EXPECT_FALSE(store.save());
  store.set_float("slider", 20.f);
  EXPECT_FALSE(store.save());
  EXPECT_FALSE(store.save());
  EXPECT_FALSE(store.persistent());
  EXPECT_EQ(store.get_int("menu_pozicija", 0), 9);
  EXPECT_EQ(store.get_float("slider", 100.f), 20.f);
  EXPECT_TRUE(log.lines().empty()) << "failures after the first report stay quiet";
}

TEST_F(StoreFile, FolderThatCannotExistIsReportedOnceAndPlayGoesOn) {
  // A regular file stands where a parent folder is needed, so creating the path fails even for
  // root, whom permissions would not stop.
  spit(dir_ / "plain-file", "");
  LogCapture log;
  SettingsStore store(dir_ / "plain-file" / "salvo" / "settings.sqlite3");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::error);
  expect_memory_only_with_one_report(store);
}

TEST_F(StoreFile, ReadOnlyFolderKeepsStoredValuesAndIsReportedOnce) {
  {
    SettingsStore store(file_);
    store.set_int("FlashUkljucen", 1);
  }
  // mkdtemp makes a folder open to its owner alone. The group and other bits are needed so that
  // the unprivileged child further down can enter and read it.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec |
                            fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  auto check = [&] {
    LogCapture log;
    SettingsStore store(file_);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::error);
    EXPECT_EQ(store.get_int("FlashUkljucen", 0), 1);
    expect_memory_only_with_one_report(store);
    EXPECT_TRUE(damaged_copies().empty());
  };
  // If the probe file cannot be created, permissions apply to this user and the check can run in
  // this process.
  if (!std::ofstream(dir_ / "probe")) return check();
  fs::remove(dir_ / "probe");
  // Root ignores file permissions (CI runs as root): look again as an unprivileged user.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const uid_t nobody = 65534;
    // The groups go first and the user id last, because a process that has given up root may no
    // longer change its groups.
    if (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0 || setresuid(nobody, nobody, nobody) != 0)
      _exit(77);
    if (std::ofstream(dir_ / "probe")) _exit(78);
    check();
    // Failures recorded in the child stay in its own copy of the test state, so the exit status
    // carries them: 0 for a pass, 1 for failed checks, 77 when privileges could not be dropped, 78
    // when the folder was still writable.
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot become an unprivileged user here";
  EXPECT_NE(WEXITSTATUS(status), 78) << "the folder is still writable for an unprivileged user";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the read-only store misbehaved (see the child's failures above)";
}

// Another program holding the write lock makes a save fail, not hang; the changes are kept
// and the next save after the lock is gone writes them.
TEST_F(StoreFile, LockedFileFailsTheSaveAndTheNextSaveCatchesUp) {
  SettingsStore store(file_);
  store.set_int("Last", 1);
  ASSERT_TRUE(store.save());
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    LogCapture log;
    store.set_int("maxNu", 4);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(store.save());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(store.save());
    // Two failed saves, one report.
    EXPECT_EQ(log.count(LogLevel::error), 1);
  }
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // Nothing is set between the failure and this save, so maxNu can reach the file only if the
  // store still holds it as an unsaved change.
  EXPECT_TRUE(store.save());
  EXPECT_EQ(SettingsStore(file_).get_int("maxNu", 0), 4);
  EXPECT_TRUE(damaged_copies().empty());
}

// A store built without a path has nothing to fail at, so save returns true, whereas a store whose
// path could not be used returns false. Both say they are not persistent.
TEST(StoreWithoutFile, KeepsValuesAndSavesTrivially) {
  LogCapture log;
  SettingsStore store;
  store.set_int("a", 1);
  EXPECT_TRUE(store.save());
  EXPECT_EQ(store.get_int("a", 0), 1);
  EXPECT_FALSE(store.persistent());
  EXPECT_TRUE(log.lines().empty());
}

// ---- two tabs on one storage -----------------------------------------------------------------

// Each key's value in a store, missing keys as nullopt.
void expect_ints(SettingsStore& store, const std::vector<std::pair<std::string, std::optional<int>>>& want,
                 const std::string& who) {
  for (const auto& [key, value] : want) {
    if (value) EXPECT_EQ(store.get_int(key, -1), *value) << who << ": " << key;
    else EXPECT_FALSE(store.has(key)) << who << ": " << key;
  }
}

TEST(SharedSettings, EachTabKeepsTheOthersChangesAndAKeyBothChangedTakesTheLaterSave) {
  SharedStorage storage;
  {
    auto first = storage.open_tab();
    for (const char* key : {"kept", "gone", "both"}) first->set_int(key, 0);
    first->save();
    storage.share(first);
  }
  // Both tabs open before either changes anything, so they start from the same three zeros and B
  // does not know of A's changes until it shares.
  auto a = storage.open_tab(), b = storage.open_tab();
  a->set_int("a", 1);
  a->remove("gone");
  a->set_int("both", 1);
  a->save();
  storage.share(a);
  b->set_int("b", 2);
  b->set_int("both", 2);
  b->save();
  storage.share(b);
  const std::vector<std::pair<std::string, std::optional<int>>> want = {
      {"kept", 0}, {"gone", std::nullopt}, {"a", 1}, {"b", 2}, {"both", 2}};
  expect_ints(*b, want, "the tab that shared last");
  expect_ints(*storage.fresh_page(), want, "a fresh page");
  // Tab A's changes were shared: sharing again, it takes what B shared since.
  a->set_int("a", 3);
  a->save();
  storage.share(a);
  // A still held 1 for "both", but that change had already been shared and no longer counts as its
  // own, so B's 2 replaces it.
  expect_ints(*a, {{"kept", 0}, {"gone", std::nullopt}, {"a", 3}, {"b", 2}, {"both", 2}}, "tab A");
}

TEST(SharedSettings, AChangeNotSavedYetStaysInMemoryWhileTheSharedFileTakesTheOtherTabs) {
  SharedStorage storage;
  auto a = storage.open_tab(), b = storage.open_tab();
  a->set_int("x", 1);
  a->save();
  storage.share(a);
  b->set_int("y", 5);
  b->save();
  // The shared file takes what was saved, so x stays 1 there while this tab's memory must keep 2
  // through the merge.
  b->set_int("x", 2);  // after the save, before the page shares it
  storage.share(b);
  EXPECT_EQ(b->get_int("x", 0), 2);
  expect_ints(*storage.fresh_page(), {{"x", 1}, {"y", 5}}, "before tab B saves x");
  b->save();
  storage.share(b);
  expect_ints(*storage.fresh_page(), {{"x", 2}, {"y", 5}}, "after");
}

// The rule gets the key as the storage held it when this tab changed it: the value read, then
// the other tab's after a merge, then what this tab's own shared save wrote.
TEST(SharedSettings, TheMergeRuleSeesTheKeyAsTheStorageLastHeldIt) {
  using Seen = std::array<std::string, 3>;  // base, mine, theirs; "-" for a missing key
  std::vector<Seen> seen;
  auto text = [](const std::optional<StoreValue>& v) { return v ? std::get<std::string>(*v) : std::string("-"); };
  // Records each call and keeps this tab's value, so the list shows both how often the rule was
  // asked and with what. Reading the values as strings works because each write in this test is a
  // string.
  SettingsStore::MergeRule rule = [&](const auto& base, const auto& mine, const auto& theirs) {
    seen.push_back({text(base), text(mine), text(theirs)});
    return mine;
  };
  SharedStorage storage;
  {
    auto first = storage.open_tab();
    first->set_string("k", "s0");
    first->save();
    storage.share(first);
  }
  auto a = storage.open_tab(), b = storage.open_tab();
  b->set_string("k", "b1");
  b->save();
  a->set_string("k", "a1");
  a->save();
  storage.share(a, rule);
  storage.share(b, rule);
  // A's share met no change by another tab, so the rule was not asked. B's share asks twice, once
  // for its saved file and once for its memory, and both held "b1" here.
  EXPECT_EQ(seen, (std::vector<Seen>{{"s0", "b1", "a1"}, {"s0", "b1", "a1"}}));  // the file's and memory's
  EXPECT_EQ(storage.fresh_page()->get_string("k", ""), "b1");

  seen.clear();
  b->set_string("k", "b2");
  b->save();
  b->set_string("k", "b3");  // changed again, not saved
  storage.share(a, rule);  // tab A changed nothing: it takes "b1" and shares it again
  storage.share(b, rule);
  // The file's copy is the saved "b2" and memory's is the later "b3". Both have "b1" as base,
  // since that is what B's previous share wrote.
  EXPECT_EQ(seen, (std::vector<Seen>{{"b1", "b2", "b1"}, {"b1", "b3", "b1"}}));

  seen.clear();
  a->set_string("k", "a3");
  a->save();
  storage.share(a, rule);
  storage.share(b, rule);  // k's last save was shared: the storage held "b2" when it became "b3"
  // A's share gives two calls against the "b2" that B had shared. B's share gives one, because its
  // saved value was already shared and just the unsaved "b3" in memory is left to settle.
  EXPECT_EQ(seen, (std::vector<Seen>{{"b1", "a3", "b2"}, {"b1", "a3", "b2"}, {"b2", "b3", "a3"}}));
  EXPECT_EQ(b->get_string("k", ""), "b3");
  // "b3" was never saved, so it won in B's memory but did not reach the storage.
  EXPECT_EQ(storage.fresh_page()->get_string("k", ""), "a3");
}

}  // namespace
