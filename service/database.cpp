// SQLite and PostgreSQL behind one small interface. SQLite: one connection guarded by a lock,
// write-ahead log and a busy timeout so that tools may use the file while the service runs.
// PostgreSQL: a pool of libpqxx connections, "?" turned into "$n".
#include "service/database.h"

#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <pqxx/pqxx>
#include <regex>
#include <stdexcept>

namespace zelvane::service {
namespace {

// Runs SQL transactions on either of two engines and hides the difference from callers.
// openDatabase picks the engine from the URL prefix; transaction() then opens a transaction, wraps
// it in the engine's SqlTransaction, hands that to the caller's function, and commits or rolls
// back. Inside, query and execute both go through a private run() that binds the values and raises
// errors as exceptions, which is what triggers the rollback. SQLite callers queue on one mutex,
// while PostgreSQL callers queue for an idle pool entry. The transaction object lives only for the
// duration of the call, so the function must not keep it.
class SqliteTransaction final : public SqlTransaction {
public:
    explicit SqliteTransaction(sqlite3* db) : db_(db) {}

    std::vector<SqlRow> query(std::string_view sql, const std::vector<SqlValue>& values) override {
        std::vector<SqlRow> rows;
        run(sql, values, &rows);
        return rows;
    }
    // The count comes from sqlite3_changes, which reports the latest INSERT, UPDATE or DELETE on
    // the connection, so it has meaning only after one of those.
    int64_t execute(std::string_view sql, const std::vector<SqlValue>& values) override {
        run(sql, values, nullptr);
        return sqlite3_changes(db_);
    }

private:
    void run(std::string_view sql, const std::vector<SqlValue>& values, std::vector<SqlRow>* rows) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(stmt, sqlite3_finalize);
        for (size_t i = 0; i < values.size(); ++i) {
            int index = static_cast<int>(i + 1);
            // Integers travel as decimal text and are turned back here, so SQLite compares and
            // stores them as numbers rather than texts. SQLITE_TRANSIENT makes SQLite take its own
            // copy of a text.
            int rc =
                values[i].isInteger
                    ? sqlite3_bind_int64(stmt, index, std::stoll(values[i].text))
                    : sqlite3_bind_text(stmt, index, values[i].text.data(),
                                        static_cast<int>(values[i].text.size()), SQLITE_TRANSIENT);
            if (rc != SQLITE_OK)
                throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
        }
        for (;;) {
            int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW)
                throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
            // execute passes no row list, yet the statement is still stepped to its end so that
            // all of its work is done.
            if (!rows) continue;
            SqlRow row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                // The text is fetched before its byte count, since fetching may convert the value
                // and change its length. Passing the length keeps any zero byte inside the text.
                const unsigned char* text = sqlite3_column_text(stmt, c);
                row.emplace_back(text ? reinterpret_cast<const char*>(text) : "",
                                 text ? static_cast<size_t>(sqlite3_column_bytes(stmt, c)) : 0);
            }
            rows->push_back(std::move(row));
        }
    }
    sqlite3* db_;
};

class SqliteDatabase final : public Database {
public:
    explicit SqliteDatabase(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK) {
            // The reason must be read before the close, because the message belongs to the handle.
            // SQLite leaves the handle null when it could not allocate one.
            std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error("cannot open the SQLite store " + path + ": " + why);
        }
        sqlite3_busy_timeout(db_, 10000);
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    }
    ~SqliteDatabase() override { sqlite3_close(db_); }

    void transaction(const std::function<void(SqlTransaction&)>& work) override {
        // Held while the caller's function runs, so that function must not start another
        // transaction on this database: the mutex is not recursive.
        std::lock_guard lock(mutex_);
        // IMMEDIATE takes the write lock at the start, so waiting for another process happens here
        // under the busy timeout and not halfway through the work. It stands before the try
        // because a failed BEGIN leaves nothing to roll back.
        exec("BEGIN IMMEDIATE");
        try {
            SqliteTransaction t(db_);
            work(t);
            exec("COMMIT");
        } catch (...) {
            // The result is ignored: SQLite may already have rolled back by itself, and the first
            // exception is the one worth passing on.
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
    std::string_view kind() const override { return "sqlite"; }

private:
    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
    }
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

// "?" placeholders to PostgreSQL's "$1", "$2"…; the statements hold no "?" inside literals.
std::string numberPlaceholders(std::string_view sql) {
    std::string out;
    // Numbers follow the order of appearance: "a = ? AND b = ?" becomes "a = $1 AND b = $2".
    int n = 0;
    for (char c : sql) {
        if (c == '?')
            out += "$" + std::to_string(++n);
        else
            out += c;
    }
    return out;
}

class PostgresTransaction final : public SqlTransaction {
public:
    explicit PostgresTransaction(pqxx::work& work) : work_(work) {}
    std::vector<SqlRow> query(std::string_view sql, const std::vector<SqlValue>& values) override {
        pqxx::result r = run(sql, values);
        std::vector<SqlRow> rows;
        for (const auto& row : r) {
            SqlRow out;
            for (const auto& field : row) out.push_back(field.is_null() ? "" : field.c_str());
            rows.push_back(std::move(out));
        }
        return rows;
    }
    int64_t execute(std::string_view sql, const std::vector<SqlValue>& values) override {
        return static_cast<int64_t>(run(sql, values).affected_rows());
    }

private:
    pqxx::result run(std::string_view sql, const std::vector<SqlValue>& values) {
        std::vector<std::string> texts;
        texts.reserve(values.size());
        // Integers are sent as text too; the server derives each parameter's type from the
        // statement.
        for (const auto& v : values) texts.push_back(v.text);
        return work_.exec_params(numberPlaceholders(sql),
                                 pqxx::prepare::make_dynamic_params(texts));
    }
    pqxx::work& work_;
};

class PostgresDatabase final : public Database {
public:
    PostgresDatabase(const std::string& url, int connections) : url_(url) {
        try {
            // At least one entry is needed, since take() would otherwise wait forever on an empty
            // pool.
            for (int i = 0; i < std::max(1, connections); ++i)
                idle_.push_back(std::make_unique<pqxx::connection>(url));
        } catch (const std::exception& e) {
            throw std::runtime_error(std::string("cannot connect to PostgreSQL: ") + e.what());
        }
    }

    void transaction(const std::function<void(SqlTransaction&)>& work) override {
        std::unique_ptr<pqxx::connection> c = take();
        try {
            if (!c || !c->is_open()) c = std::make_unique<pqxx::connection>(url_);
            {
                // The inner scope ends the pqxx transaction before the connection goes back to the
                // pool. If the function throws, the destructor aborts the uncommitted work first.
                pqxx::work w(*c);
                PostgresTransaction t(w);
                work(t);
                w.commit();
            }
        } catch (const pqxx::broken_connection&) {
            // The server went away: the next transaction opens a fresh connection.
            give(nullptr);
            throw std::runtime_error("the PostgreSQL connection was lost");
        } catch (...) {
            give(std::move(c));
            throw;
        }
        give(std::move(c));
    }
    std::string_view kind() const override { return "postgresql"; }

private:
    std::unique_ptr<pqxx::connection> take() {
        std::unique_lock lock(mutex_);
        // Blocks while all entries are in use. The predicate is checked again after each wake-up,
        // so a spurious one does no harm.
        available_.wait(lock, [&] { return !idle_.empty(); });
        auto c = std::move(idle_.back());
        idle_.pop_back();
        return c;
    }
    // Each take() must be matched by one give(), even with null, or the pool shrinks and callers
    // end up waiting for an entry that never returns.
    void give(std::unique_ptr<pqxx::connection> c) {
        {
            std::lock_guard lock(mutex_);
            idle_.push_back(std::move(c));
        }
        available_.notify_one();
    }
    std::string url_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<pqxx::connection>> idle_;  // a null entry reconnects when taken
};

}  // namespace

std::unique_ptr<Database> openDatabase(const std::string& url, int connections) {
    if (url.rfind("sqlite:", 0) == 0) {
        std::string path = url.substr(7);
        if (path.empty()) throw std::runtime_error("the SQLite store needs a path: sqlite:PATH");
        return std::make_unique<SqliteDatabase>(path);
    }
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
        return std::make_unique<PostgresDatabase>(url, connections);
    throw std::runtime_error("unknown store '" + redactDatabaseUrl(url) +
                             "': use sqlite:PATH or postgresql://…");
}

std::string redactDatabaseUrl(const std::string& url) {
    // user:password@ in a URI, and password=… in a key/value query part.
    std::string out = std::regex_replace(url, std::regex(R"(://([^:/@]*):[^@]*@)"), "://$1:***@");
    return std::regex_replace(out, std::regex(R"((password=)[^&\s]*)"), "$1***");
}

}  // namespace zelvane::service
