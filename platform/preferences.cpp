// The preference store on SQLite. Writes wait in memory until flush() applies them all in one
// transaction (rollback journal, synchronous=FULL: a committed flush survives a crash, a
// crash during one leaves the previous state, which SQLite restores from its journal on the
// next open). A failed commit is rolled back and its writes stay pending. Without a usable
// file, the pending writes are the store.
#include "platform/preferences.h"

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <system_error>
#include <variant>

#include "platform/files.h"
#include "platform/log.h"

namespace zelvane::platform {

namespace {

using Value = std::variant<std::string, long long, double>;

struct Store {
    // A key mapped to nullopt was deleted since the last flush.
    std::map<std::string, std::optional<Value>, std::less<>> pending;
    bool clearAll = false;  // deleteAll() since the last flush
    bool isOpen = false;
    bool explicitFile = false;  // opened by open(), not by first use
    std::string dataRoot;       // the data folder the store was opened for
    std::string file;
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
};

Store& store() {
    static Store s;
    return s;
}

bool exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    log::error("Preferences: {} ({})", message != nullptr ? message : "error", sql);
    sqlite3_free(message);
    return false;
}

// Opens and prepares one database file; null when it is not usable.
sqlite3* openDatabase(const std::string& file, int& code) {
    sqlite3* db = nullptr;
    code = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        // A rollback journal rather than WAL: no shared memory file, which the browser's file
        // system lacks, and one database file to carry around.
        code = sqlite3_exec(db,
                            "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
                            "CREATE TABLE IF NOT EXISTS preferences("
                            "key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;",
                            nullptr, nullptr, nullptr);
    }
    if (code == SQLITE_OK) return db;
    log::error("Preferences: cannot use {}: {}", file,
               db != nullptr ? sqlite3_errmsg(db) : "no memory");
    sqlite3_close(db);
    return nullptr;
}

void openFile(Store& s, const std::string& file) {
    Files::makeDirectories(std::filesystem::path(file).parent_path().string());
    int code = SQLITE_OK;
    s.db = openDatabase(file, code);
    if (s.db == nullptr && (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)) {
        // Unreadable for good: keep it aside for inspection and start afresh.
        std::error_code ec;
        std::filesystem::rename(file, file + ".corrupt", ec);
        log::error("Preferences: {} is damaged; moved to {}.corrupt", file, file);
        s.db = openDatabase(file, code);
    }
    if (s.db == nullptr) return;
    if (sqlite3_prepare_v2(s.db, "SELECT value FROM preferences WHERE key = ?1", -1, &s.select,
                           nullptr) != SQLITE_OK) {
        log::error("Preferences: {}", sqlite3_errmsg(s.db));
        sqlite3_close(s.db);
        s.db = nullptr;
        return;
    }
    s.file = file;
}

void closeFile(Store& s) {
    if (s.db == nullptr) return;
    sqlite3_finalize(s.select);
    sqlite3_close(s.db);
    s.select = nullptr;
    s.db = nullptr;
    s.file.clear();
}

std::optional<Value> readStored(Store& s, std::string_view key) {
    if (s.db == nullptr) return std::nullopt;
    sqlite3_stmt* st = s.select;
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    std::optional<Value> out;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        switch (sqlite3_column_type(st, 0)) {
            case SQLITE_INTEGER:
                out = static_cast<long long>(sqlite3_column_int64(st, 0));
                break;
            case SQLITE_FLOAT:
                out = sqlite3_column_double(st, 0);
                break;
            case SQLITE_NULL:
                break;
            default: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                out = std::string(text != nullptr ? text : "",
                                  static_cast<size_t>(sqlite3_column_bytes(st, 0)));
            }
        }
    } else if (rc != SQLITE_DONE) {
        log::error("Preferences: cannot read {}: {}", key, sqlite3_errmsg(s.db));
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return out;
}

// Applies the pending writes in one transaction; false (rolled back) on any failure.
bool commitPending(Store& s) {
    if (!exec(s.db, "BEGIN IMMEDIATE")) return false;
    bool ok = !s.clearAll || exec(s.db, "DELETE FROM preferences");
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    ok = ok &&
         sqlite3_prepare_v2(s.db, "INSERT OR REPLACE INTO preferences(key, value) VALUES(?1, ?2)",
                            -1, &upsert, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(s.db, "DELETE FROM preferences WHERE key = ?1", -1, &remove, nullptr) ==
             SQLITE_OK;
    for (auto it = s.pending.begin(); ok && it != s.pending.end(); ++it) {
        const std::string& key = it->first;
        sqlite3_stmt* st = it->second ? upsert : remove;
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (it->second) {
            const Value& v = *it->second;
            if (const auto* text = std::get_if<std::string>(&v))
                sqlite3_bind_text(st, 2, text->data(), static_cast<int>(text->size()),
                                  SQLITE_STATIC);
            else if (const auto* i = std::get_if<long long>(&v))
                sqlite3_bind_int64(st, 2, *i);
            else
                sqlite3_bind_double(st, 2, std::get<double>(v));
        }
        ok = sqlite3_step(st) == SQLITE_DONE;
    }
    if (!ok) log::error("Preferences: cannot write: {}", sqlite3_errmsg(s.db));
    sqlite3_finalize(upsert);
    sqlite3_finalize(remove);
    if (ok && sqlite3_exec(s.db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    if (ok) log::error("Preferences: cannot commit: {}", sqlite3_errmsg(s.db));
    if (sqlite3_get_autocommit(s.db) == 0)
        sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

bool hasDatabase(const Store& s) { return s.db != nullptr; }

// Commits the pending writes to the database; with none open they stay as the store.
bool flushStore(Store& s) {
    if (!hasDatabase(s)) return true;
    if (s.pending.empty() && !s.clearAll) return true;
    if (!commitPending(s)) return false;
    s.pending.clear();
    s.clearAll = false;
    Files::flush();
    return true;
}

void shut(Store& s) {
    if (!s.isOpen) return;
    if (!flushStore(s) && hasDatabase(s))
        log::error("Preferences: values written since the last flush are lost");
    closeFile(s);
    s.pending.clear();
    s.clearAll = false;
    s.isOpen = false;
    s.explicitFile = false;
}

void openAt(Store& s, const std::string& file) {
    shut(s);
    s.isOpen = true;
    if (!file.empty()) openFile(s, file);
}

// The store to use now: opened on first use, and again when the data folder changed.
Store& current() {
    Store& s = store();
    if (!s.isOpen || (!s.explicitFile && s.dataRoot != Files::dataRoot())) {
        openAt(s, Files::join(Files::dataRoot(), Preferences::FILE_NAME));
        s.dataRoot = Files::dataRoot();
    }
    return s;
}

std::optional<Value> lookup(std::string_view key) {
    Store& s = current();
    if (auto it = s.pending.find(key); it != s.pending.end()) return it->second;
    if (s.clearAll) return std::nullopt;
    return readStored(s, key);
}

void write(std::string_view key, std::optional<Value> value) {
    Store& s = current();
    auto it = s.pending.find(key);
    if (it == s.pending.end())
        s.pending.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
}

}  // namespace

void Preferences::open(const std::string& file) {
    Store& s = store();
    openAt(s, file);
    s.explicitFile = true;
}

void Preferences::close() { shut(store()); }

std::string Preferences::path() { return store().isOpen ? store().file : std::string(); }

bool Preferences::hasKey(std::string_view key) { return lookup(key).has_value(); }

std::optional<std::string> Preferences::getString(std::string_view key) {
    auto v = lookup(key);
    if (!v) return std::nullopt;
    if (auto* text = std::get_if<std::string>(&*v)) return std::move(*text);
    return std::nullopt;
}

std::string Preferences::getString(std::string_view key, std::string_view fallback) {
    return getString(key).value_or(std::string(fallback));
}

std::optional<int> Preferences::getInt(std::string_view key) {
    const auto v = lookup(key);
    if (!v) return std::nullopt;
    if (const auto* i = std::get_if<long long>(&*v)) return static_cast<int>(*i);
    return std::nullopt;
}

int Preferences::getInt(std::string_view key, int fallback) {
    return getInt(key).value_or(fallback);
}

std::optional<float> Preferences::getFloat(std::string_view key) {
    const auto v = lookup(key);
    if (!v) return std::nullopt;
    if (const auto* f = std::get_if<double>(&*v)) return static_cast<float>(*f);
    return std::nullopt;
}

float Preferences::getFloat(std::string_view key, float fallback) {
    return getFloat(key).value_or(fallback);
}

void Preferences::setString(std::string_view key, std::string_view value) {
    write(key, Value(std::string(value)));
}
void Preferences::setInt(std::string_view key, int value) {
    write(key, Value(static_cast<long long>(value)));
}
void Preferences::setFloat(std::string_view key, float value) {
    write(key, Value(static_cast<double>(value)));
}
void Preferences::deleteKey(std::string_view key) { write(key, std::nullopt); }

void Preferences::deleteAll() {
    Store& s = current();
    s.pending.clear();
    s.clearAll = true;
}

bool Preferences::flush() { return flushStore(current()); }

}  // namespace zelvane::platform
