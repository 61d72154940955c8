// The SQL store under the service: SQLite (one file, the default) or PostgreSQL (shared by
// several processes). Statements are written once, with "?" placeholders, and always take
// their values as bound parameters, never spliced into the text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::service {

// One bound value: integers and texts are all the schema holds (no NULLs are bound).
struct SqlValue {
    SqlValue(std::string v) : text(std::move(v)) {}
    SqlValue(const char* v) : text(v) {}
    SqlValue(int64_t v) : text(std::to_string(v)), isInteger(true) {}
    SqlValue(int v) : SqlValue(static_cast<int64_t>(v)) {}
    std::string text;
    bool isInteger = false;
};

// A result row; NULL columns read as empty texts.
using SqlRow = std::vector<std::string>;

// Statements inside one transaction.
class SqlTransaction {
public:
    virtual ~SqlTransaction() = default;
    // Runs a query and returns its rows.
    virtual std::vector<SqlRow> query(std::string_view sql,
                                      const std::vector<SqlValue>& values) = 0;
    // Runs a statement and returns the number of rows it changed.
    virtual int64_t execute(std::string_view sql, const std::vector<SqlValue>& values) = 0;
};

class Database {
public:
    virtual ~Database() = default;
    // Runs `work` in one transaction: committed when it returns, rolled back when it throws
    // (the exception is passed on). Safe to call from several threads.
    virtual void transaction(const std::function<void(SqlTransaction&)>& work) = 0;
    // "sqlite" or "postgresql".
    virtual std::string_view kind() const = 0;
};

// Opens the store named by `url`: "sqlite:PATH" (the file is created when missing) or a
// PostgreSQL connection URI ("postgresql://…", "postgres://…"), with `connections` pooled
// connections. Throws std::runtime_error with the reason when it cannot be opened.
std::unique_ptr<Database> openDatabase(const std::string& url, int connections);

// The connection text of `url` with any password replaced by "***", for the log.
std::string redactDatabaseUrl(const std::string& url);

}  // namespace zelvane::service
