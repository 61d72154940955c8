// A second, independent SQLite connection to the preference store's file: it sees only what
// was committed, and it can hold the locks that another process of the game would hold.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>

namespace zelvane::testing {

class SecondConnection {
public:
    explicit SecondConnection(const std::string& file) {
        EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_busy_timeout(db_, 5000);
    }
    ~SecondConnection() { sqlite3_close(db_); }
    SecondConnection(const SecondConnection&) = delete;
    SecondConnection& operator=(const SecondConnection&) = delete;

    // Runs SQL; false (and a test failure) when it fails.
    bool exec(const std::string& sql) {
        char* message = nullptr;
        const bool ok = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK;
        EXPECT_TRUE(ok) << sql << ": " << (message != nullptr ? message : "");
        sqlite3_free(message);
        return ok;
    }
    // Every other connection waits: no reads, no writes ("BEGIN EXCLUSIVE").
    void lockAll() { exec("BEGIN EXCLUSIVE"); }
    // Other connections read but cannot commit ("BEGIN IMMEDIATE").
    void lockWrites() { exec("BEGIN IMMEDIATE"); }
    void release() { exec("ROLLBACK"); }

    // The committed value of a key as text (numbers in SQLite's text form); nothing when absent.
    std::optional<std::string> value(const std::string& key) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, "SELECT value FROM preferences WHERE key = ?1", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        std::optional<std::string> out;
        if (sqlite3_step(st) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            out = std::string(text != nullptr ? text : "",
                              static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        }
        sqlite3_finalize(st);
        return out;
    }
    void setText(const std::string& key, const std::string& text) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO preferences(key, value) VALUES(?1, ?2)", -1,
                           &st, nullptr);
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
    }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace zelvane::testing
