/*
 * Stores typed key-value preferences in one SQLite table. Every public call except Save locks the
 * one mutex; reads and writes then prepare a short-lived Statement, bind its values and step it.
 * Open chooses the file; before it, after Close or after a failed Open, Db falls back to a store
 * in memory. Because each Statement is declared after the lock, it is finalised before the mutex
 * is released.
 */
#include "platform/engine/PlayerPrefs.h"

#include <sqlite3.h>

#include <filesystem>
#include <mutex>

#include "platform/engine/EngineLog.h"

namespace Engine {

namespace {

// Value types as stored in the `type` column.
enum class PrefType { Int = 0, Float = 1, String = 2 };

struct PrefsState {
  std::mutex mutex;
  sqlite3* db = nullptr;
  std::string lastProblem;  // of the last Open
};

PrefsState& State() {
  static PrefsState* state = new PrefsState;  // lives as long as the process
  return *state;
}

// Must run before the next SQLite call on db, which could replace the message.
void LogDbError(sqlite3* db, const std::string& what) {
  EngineLog::LogError("PlayerPrefs: " + what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

sqlite3* OpenDb(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    // SQLite can hand back a handle even when opening fails; it carries the message and still has
    // to be closed.
    LogDbError(db, "cannot open '" + path + "'");
    sqlite3_close(db);
    return nullptr;
  }
  const char* schema = "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";
  // Opening does not read the file, so this is usually the first point where a file that is not a
  // database fails.
  if (sqlite3_exec(db, schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    LogDbError(db, "cannot prepare '" + path + "'");
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

// The open store; an in-memory one until Open.
sqlite3* Db(PrefsState& s) {
  if (!s.db) s.db = OpenDb(":memory:");
  return s.db;
}

class Statement {
 public:
  // A null db or a failed prepare leaves stmt_ null; callers test ok() or rely on Run and Row,
  // which check it.
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (db && sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      LogDbError(db, sql);
      stmt_ = nullptr;
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }
  // Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the text, so v need not outlive
  // the call.
  void Text(int i, const std::string& v) { sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT); }
  // Runs a statement without rows; logs a failure.
  bool Run(const std::string& what) {
    if (!stmt_) return false;
    if (sqlite3_step(stmt_) != SQLITE_DONE) {
      LogDbError(db_, what);
      return false;
    }
    return true;
  }
  bool Row() { return stmt_ && sqlite3_step(stmt_) == SQLITE_ROW; }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

template <class Bind>
void Set(const std::string& key, PrefType type, Bind bindValue) {
  // A key has one row whatever its type: SetInt("a", 5) followed by SetString("a", "x") leaves
  // only the string, and GetInt("a", 1) then returns 1.
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  Statement st(Db(s), "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)");
  if (!st.ok()) return;
  st.Text(1, key);
  sqlite3_bind_int(st.get(), 2, static_cast<int>(type));
  bindValue(st.get());
  st.Run("cannot store '" + key + "'");
}

// Reads the value of `key` when it is stored with `type`.
template <class Read, class T>
T Get(const std::string& key, PrefType type, T fallback, Read read) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  Statement st(Db(s), "SELECT value FROM prefs WHERE key = ?1 AND type = ?2");
  if (!st.ok()) return fallback;
  st.Text(1, key);
  sqlite3_bind_int(st.get(), 2, static_cast<int>(type));
  // The reader has to copy its result, because the column data dies with the statement.
  return st.Row() ? read(st.get()) : fallback;
}

}  // namespace

bool PlayerPrefs::Open(const std::string& path) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  sqlite3_close(s.db);
  s.db = nullptr;
  s.lastProblem.clear();
  std::error_code ec;
  auto parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  s.db = OpenDb(path);
  // symlink_status does not follow links, so a dangling link also counts as something to move
  // aside; a path where nothing exists skips this.
  if (!s.db && std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
    // Damaged (not a store, or not a file): keep it aside for a look and start a fresh store,
    // rather than losing every setting silently to a store in memory.
    std::string aside = path + ".damaged";
    // Takes the first free name: .damaged, then .damaged-1, then .damaged-2, so earlier copies are
    // kept.
    for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(aside, ec)); ++n)
      aside = path + ".damaged-" + std::to_string(n);
    std::filesystem::rename(path, aside, ec);
    if (!ec) {
      std::string problem = "the preference store '" + path + "' was damaged: moved aside to '" + aside +
                            "', its settings start anew";
      EngineLog::LogError(problem);
      // Kept even when the fresh store opens, so Open can return true while LastOpenProblem is not
      // empty.
      s.lastProblem = std::move(problem);
      s.db = OpenDb(path);
    }
  }
  if (!s.db && s.lastProblem.empty()) s.lastProblem = "the preference store '" + path + "' cannot be opened";
  return s.db != nullptr;  // on failure the next use falls back to a store in memory
}

std::string PlayerPrefs::LastOpenProblem() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.lastProblem;
}

void PlayerPrefs::Close() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  sqlite3_close(s.db);
  s.db = nullptr;
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
  Set(key, PrefType::String, [&](sqlite3_stmt* st) {
    sqlite3_bind_text(st, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  });
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  return Get(key, PrefType::String, defaultValue, [](sqlite3_stmt* st) {
    // The text is fetched before its byte count, since the fetch may convert the value and change
    // the size.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
  });
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
  Set(key, PrefType::Int, [&](sqlite3_stmt* st) { sqlite3_bind_int(st, 3, value); });
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
  return Get(key, PrefType::Int, defaultValue, [](sqlite3_stmt* st) { return sqlite3_column_int(st, 0); });
}

void PlayerPrefs::SetFloat(const std::string& key, float value) {
  // Widening to double loses nothing, so GetFloat returns the same float.
  Set(key, PrefType::Float, [&](sqlite3_stmt* st) { sqlite3_bind_double(st, 3, value); });
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
  return Get(key, PrefType::Float, defaultValue,
             [](sqlite3_stmt* st) { return static_cast<float>(sqlite3_column_double(st, 0)); });
}

bool PlayerPrefs::HasKey(const std::string& key) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Ignores the type, so HasKey can be true while a getter of another type returns its default.
  Statement st(Db(s), "SELECT 1 FROM prefs WHERE key = ?1");
  if (!st.ok()) return false;
  st.Text(1, key);
  return st.Row();
}

void PlayerPrefs::DeleteKey(const std::string& key) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  Statement st(Db(s), "DELETE FROM prefs WHERE key = ?1");
  if (!st.ok()) return;
  st.Text(1, key);
  st.Run("cannot delete '" + key + "'");
}

void PlayerPrefs::DeleteAll() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  Statement st(Db(s), "DELETE FROM prefs");
  st.Run("cannot delete all keys");
}

// Nothing to flush: each write runs outside an explicit transaction, so SQLite commits it as the
// statement completes.
void PlayerPrefs::Save() {}

}  // namespace Engine
