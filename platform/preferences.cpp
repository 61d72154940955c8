// The preference store on SQLite. Writes wait in memory until flush() applies them all in one
// transaction (rollback journal, synchronous=FULL: a committed flush survives a crash, a
// crash during one leaves the previous state, which SQLite restores from its journal on the
// next open). A failed commit is rolled back and its writes stay pending. Without a usable
// file, the pending writes are the store. A damaged database (found by quick_check at open or
// by any statement that reports corruption) is mended: what still reads is copied into a new
// file and the damaged one is kept aside, numbered.
#include "platform/preferences.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <system_error>
#include <variant>
#include <vector>

#include "platform/files.h"
#include "platform/log.h"

namespace zelvane::platform {

namespace fs = std::filesystem;

namespace {

using Value = std::variant<std::string, long long, double>;

struct Store {
    // A key mapped to nullopt was deleted since the last flush.
    std::map<std::string, std::optional<Value>, std::less<>> pending;
    bool clearAll = false;  // deleteAll() since the last flush
    bool isOpen = false;
    bool explicitFile = false;  // opened by open(), not by first use
    std::string dataRoot;       // the data folder the store was opened for
    std::string file;           // the database open now
    std::string wanted;         // the file the store is for; empty for a store in memory by choice
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    int busyTimeoutMs = Preferences::DEFAULT_BUSY_TIMEOUT_MS;
    bool durable = true;  // commits wait for the disk (synchronous=FULL)
};

Store& store() {
    static Store s;
    return s;
}

bool isCorruption(int code) {
    code &= 0xFF;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

bool exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    log::error("Preferences: {} ({})", message != nullptr ? message : "error", sql);
    sqlite3_free(message);
    return false;
}

constexpr fs::perms OWNER_ONLY = fs::perms::owner_read | fs::perms::owner_write;

// The database and its journal hold the account's e-mail address: owner only. SQLite gives
// its journal the permissions of the database file, so the file is created with them.
void restrictToOwner(const std::string& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
        if (fd >= 0) ::close(fd);
    }
    for (const std::string& f : {file, file + "-journal"}) {
        const fs::file_status st = fs::status(f, ec);
        if (ec || !fs::is_regular_file(st)) continue;
        if ((st.permissions() & (fs::perms::group_all | fs::perms::others_all)) == fs::perms::none)
            continue;
        fs::permissions(f, OWNER_ONLY, fs::perm_options::replace, ec);
        if (ec) log::warning("Preferences: cannot restrict {} to its owner: {}", f, ec.message());
    }
}

// The first free name for a damaged copy: <file>.corrupt.1, .2, ...
std::string corruptName(const std::string& file) {
    std::error_code ec;
    for (int n = 1;; ++n) {
        std::string name = file + ".corrupt." + std::to_string(n);
        if (!fs::exists(name, ec) && !fs::exists(name + "-journal", ec)) return name;
    }
}

// The journal is deleted at each commit: a journal kept between commits would go on holding
// earlier versions of the store's pages (an e-mail address signed out of, say) next to it, and
// in the browser a copy of it would reach IndexedDB.
constexpr const char* JOURNAL_MODE = "PRAGMA journal_mode=DELETE";

// Opens one database file and checks it; null when it is not usable, with SQLite's code of
// the failure in `code` (SQLITE_CORRUPT when it opened but failed its check).
sqlite3* openDatabase(const std::string& file, int busyTimeoutMs, bool durable, int& code) {
    restrictToOwner(file);
    sqlite3* db = nullptr;
    code = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code == SQLITE_OK) {
        sqlite3_busy_timeout(db, busyTimeoutMs);
        // A rollback journal rather than WAL: no shared memory file, which the browser's file
        // system lacks, and one database file to carry around.
        code = sqlite3_exec(db, JOURNAL_MODE, nullptr, nullptr, nullptr);
        // Not durable (a throw-away folder): commits do not wait for the disk, from the first.
        if (code == SQLITE_OK)
            code = sqlite3_exec(db, durable ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF",
                                nullptr, nullptr, nullptr);
        if (code == SQLITE_OK)
            code = sqlite3_exec(db,
                                // 16 KiB pages for a new file (an existing one keeps its
                                // own): a 3 MB record is a chain of 190 pages, not 750, each
                                // one a write of its own and of the journal.
                                "PRAGMA page_size=16384;"
                                // A large record (100,000 scores: 3 MB, twice) is read back from
                                // memory after its own write; pages are only held once used.
                                "PRAGMA cache_size=-32768; PRAGMA mmap_size=67108864;"
                                "CREATE TABLE IF NOT EXISTS preferences("
                                "key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;",
                                nullptr, nullptr, nullptr);
    }
    if (code == SQLITE_OK) {
        // A page damaged after a good header opens without complaint: look at every page.
        sqlite3_stmt* check = nullptr;
        code = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr);
        if (code == SQLITE_OK) {
            const int rc = sqlite3_step(check);
            if (rc == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
                if (text == nullptr || std::string_view(text) != "ok") {
                    log::error("Preferences: {} fails its check: {}", file,
                               text != nullptr ? text : "?");
                    sqlite3_finalize(check);
                    sqlite3_close(db);
                    code = SQLITE_CORRUPT;
                    return nullptr;
                }
            } else {
                code = rc;
            }
        }
        sqlite3_finalize(check);
    }
    if (code == SQLITE_OK) return db;
    log::error("Preferences: cannot use {}: {}", file,
               db != nullptr ? sqlite3_errmsg(db) : "no memory");
    sqlite3_close(db);
    return nullptr;
}

Value columnValue(sqlite3_stmt* st, int column) {
    switch (sqlite3_column_type(st, column)) {
        case SQLITE_INTEGER:
            return static_cast<long long>(sqlite3_column_int64(st, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(st, column);
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
            return std::string(text != nullptr ? text : "",
                               static_cast<size_t>(sqlite3_column_bytes(st, column)));
        }
    }
}

// Every row of a damaged database that still reads: a scan from the first key until it
// fails, then one from the last key down to the damage.
std::map<std::string, Value, std::less<>> salvage(const std::string& file) {
    std::map<std::string, Value, std::less<>> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    for (const char* sql : {"SELECT key, value FROM preferences ORDER BY key",
                            "SELECT key, value FROM preferences ORDER BY key DESC"}) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                if (sqlite3_column_type(st, 1) == SQLITE_NULL) continue;
                const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                if (key == nullptr) continue;
                rows.emplace(std::string(key, static_cast<size_t>(sqlite3_column_bytes(st, 0))),
                             columnValue(st, 1));
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

bool insertRows(sqlite3* db, const std::map<std::string, Value, std::less<>>& rows);

void closeFile(Store& s) {
    if (s.db == nullptr) return;
    sqlite3_finalize(s.select);
    sqlite3_close(s.db);
    s.select = nullptr;
    s.db = nullptr;
    s.file.clear();
}

bool prepareSelect(Store& s) {
    if (sqlite3_prepare_v2(s.db, "SELECT value FROM preferences WHERE key = ?1", -1, &s.select,
                           nullptr) == SQLITE_OK)
        return true;
    log::error("Preferences: {}", sqlite3_errmsg(s.db));
    sqlite3_finalize(s.select);
    s.select = nullptr;
    sqlite3_close(s.db);
    s.db = nullptr;
    return false;
}

// Sets a damaged file aside (with its journal) and starts a new one holding every value that
// could still be read. The writes not yet flushed stay pending.
void mend(Store& s, std::string file) {
    auto rows = salvage(file);
    closeFile(s);
    const std::string copy = corruptName(file);
    std::error_code ec;
    fs::rename(file, copy, ec);
    if (ec) {
        log::error("Preferences: cannot move the damaged {} aside: {}", file, ec.message());
        return;
    }
    if (fs::exists(file + "-journal", ec)) fs::rename(file + "-journal", copy + "-journal", ec);
    log::error("Preferences: {} is damaged; moved to {}; {} values recovered", file, copy,
               rows.size());
    int code = SQLITE_OK;
    s.db = openDatabase(file, s.busyTimeoutMs, s.durable, code);
    if (s.db == nullptr) return;
    if (!prepareSelect(s)) return;
    s.file = file;
    if (!rows.empty() && !insertRows(s.db, rows))
        log::error("Preferences: the values recovered from {} could not be written", copy);
    Files::flush();
}

void openFile(Store& s, const std::string& file) {
    s.wanted = file;
    Files::makeDirectories(fs::path(file).parent_path().string());
    int code = SQLITE_OK;
    s.db = openDatabase(file, s.busyTimeoutMs, s.durable, code);
    if (s.db == nullptr && isCorruption(code)) {
        // Unreadable, or readable only in part: keep it aside for inspection and go on with
        // what still reads.
        mend(s, file);
        return;
    }
    if (s.db == nullptr || !prepareSelect(s)) return;
    s.file = file;
}

// Whether the store can be used: in memory by choice, or its file open (opened again now
// when an earlier open failed, for instance while another process held it locked).
bool reopen(Store& s) {
    if (s.db != nullptr || s.wanted.empty()) return true;
    openFile(s, s.wanted);
    return s.db != nullptr;
}

// One stored value; nothing when absent. Throws PreferencesReadError when the read fails; a
// read that finds corruption mends the store and reads again.
std::optional<Value> readStored(Store& s, std::string_view key) {
    for (int attempt = 0;; ++attempt) {
        if (!reopen(s)) throw PreferencesReadError("Preferences: cannot open " + s.wanted);
        if (s.db == nullptr) return std::nullopt;
        sqlite3_stmt* st = s.select;
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        std::optional<Value> out;
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL) out = columnValue(st, 0);
        const std::string problem =
            rc == SQLITE_ROW || rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(s.db);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (problem.empty()) return out;
        if (isCorruption(rc) && attempt == 0) {
            log::error("Preferences: cannot read {}: {}", key, problem);
            mend(s, s.file);
            continue;
        }
        throw PreferencesReadError(fmt::format("Preferences: cannot read {}: {}", key, problem));
    }
}

bool bindValue(sqlite3_stmt* st, int index, const Value& v) {
    if (const auto* text = std::get_if<std::string>(&v))
        return sqlite3_bind_text(st, index, text->data(), static_cast<int>(text->size()),
                                 SQLITE_STATIC) == SQLITE_OK;
    if (const auto* i = std::get_if<long long>(&v))
        return sqlite3_bind_int64(st, index, *i) == SQLITE_OK;
    return sqlite3_bind_double(st, index, std::get<double>(v)) == SQLITE_OK;
}

bool insertRows(sqlite3* db, const std::map<std::string, Value, std::less<>>& rows) {
    if (!exec(db, "BEGIN IMMEDIATE")) return false;
    sqlite3_stmt* st = nullptr;
    bool ok =
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO preferences(key, value) VALUES(?1, ?2)", -1,
                           &st, nullptr) == SQLITE_OK;
    for (auto it = rows.begin(); ok && it != rows.end(); ++it) {
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, it->first.data(), static_cast<int>(it->first.size()),
                          SQLITE_STATIC);
        ok = bindValue(st, 2, it->second) && sqlite3_step(st) == SQLITE_DONE;
    }
    sqlite3_finalize(st);
    if (ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    if (sqlite3_get_autocommit(db) == 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

// Applies the pending writes in one transaction; false (rolled back) on any failure, with the
// code of the failure in `code`.
bool commitPending(Store& s, int& code) {
    code = SQLITE_OK;
    if (!exec(s.db, "BEGIN IMMEDIATE")) {
        code = sqlite3_extended_errcode(s.db);
        return false;
    }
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
        if (it->second) bindValue(st, 2, *it->second);
        ok = sqlite3_step(st) == SQLITE_DONE;
    }
    if (!ok) {
        code = sqlite3_extended_errcode(s.db);
        log::error("Preferences: cannot write: {}", sqlite3_errmsg(s.db));
    }
    sqlite3_finalize(upsert);
    sqlite3_finalize(remove);
    if (ok && sqlite3_exec(s.db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    if (ok) {
        code = sqlite3_extended_errcode(s.db);
        log::error("Preferences: cannot commit: {}", sqlite3_errmsg(s.db));
    }
    if (sqlite3_get_autocommit(s.db) == 0)
        sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

bool hasDatabase(const Store& s) { return s.db != nullptr; }

// Commits the pending writes to the database; in memory they are the store. False when the
// file could not be opened or the commit failed: the writes stay pending.
bool flushStore(Store& s) {
    if (s.pending.empty() && !s.clearAll) return true;
    if (!reopen(s)) return false;
    if (!hasDatabase(s)) return true;
    int code = SQLITE_OK;
    if (!commitPending(s, code)) {
        // A damaged database is set aside and the writes go to the mended one.
        if (!isCorruption(code)) return false;
        mend(s, s.file);
        if (!hasDatabase(s) || !commitPending(s, code)) return false;
    }
    s.pending.clear();
    s.clearAll = false;
    Files::flush();
    return true;
}

void shut(Store& s) {
    if (!s.isOpen) return;
    if (!flushStore(s)) log::error("Preferences: values written since the last flush are lost");
    closeFile(s);
    s.wanted.clear();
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

// The value of a key: pending, else stored. Throws PreferencesReadError.
std::optional<Value> lookupStrict(std::string_view key) {
    Store& s = current();
    if (auto it = s.pending.find(key); it != s.pending.end()) return it->second;
    if (s.clearAll) return std::nullopt;
    return readStored(s, key);
}

// The same, with a failed read logged and answered as absent.
std::optional<Value> lookup(std::string_view key) {
    try {
        return lookupStrict(key);
    } catch (const PreferencesReadError& e) {
        log::error("{}", e.what());
        return std::nullopt;
    }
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

void Preferences::setBusyTimeout(int milliseconds) {
    Store& s = store();
    s.busyTimeoutMs = milliseconds;
    if (s.db != nullptr) sqlite3_busy_timeout(s.db, milliseconds);
}

void Preferences::setDurable(bool durable) {
    Store& s = store();
    s.durable = durable;
    if (s.db != nullptr) exec(s.db, durable ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF");
}

bool Preferences::durable() {
    Store& s = store();
    if (s.db == nullptr) return s.durable;
    sqlite3_stmt* st = nullptr;
    int level = -1;
    if (sqlite3_prepare_v2(s.db, "PRAGMA synchronous", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        level = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return level >= 2;  // FULL or EXTRA
}

bool Preferences::hasKey(std::string_view key) { return lookup(key).has_value(); }

std::optional<std::string> Preferences::readString(std::string_view key) {
    auto v = lookupStrict(key);
    if (!v) return std::nullopt;
    if (auto* text = std::get_if<std::string>(&*v)) return std::move(*text);
    return std::nullopt;
}

std::optional<int> Preferences::readInt(std::string_view key) {
    const auto v = lookupStrict(key);
    if (!v) return std::nullopt;
    if (const auto* i = std::get_if<long long>(&*v)) return static_cast<int>(*i);
    return std::nullopt;
}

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
