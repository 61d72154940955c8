// The service's tables, in SQL that SQLite and PostgreSQL both read. Times are Unix seconds
// (tracking: microseconds); ids are random.
#include "service/store.h"

#include <stdexcept>

#include "service/crypto.h"

namespace zelvane::service {
namespace {

// Keeps accounts, device sign-ins, progress records, rate events, reward codes and tracked
// requests in one database, with every statement run inside a db_->transaction callback that hands
// its result out through captured variables. A device moves through the tables in order:
// putPendingDevice stores the request, acceptPendingDevice marks it, promotePendingDevice turns it
// into a session with tokens, and rotateToken then replaces the current token. The tables declare
// no foreign keys, so code that deletes a session must delete its tokens itself. In tokens,
// superseded_at 0 marks the current token and any other value is the time it was replaced.
const char* const SCHEMA[] = {
    "CREATE TABLE IF NOT EXISTS accounts (id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, "
    "lang TEXT NOT NULL, created_at BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS pending_devices (id TEXT PRIMARY KEY, account_id TEXT NOT NULL, "
    "device_id TEXT NOT NULL, description TEXT NOT NULL, first_token_hash TEXT NOT NULL, "
    "confirm_hash TEXT NOT NULL UNIQUE, accepted INTEGER NOT NULL, created_at BIGINT NOT NULL, "
    "expires_at BIGINT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS pending_devices_device ON pending_devices (device_id)",
    "CREATE TABLE IF NOT EXISTS sessions (id TEXT PRIMARY KEY, account_id TEXT NOT NULL, "
    "device_id TEXT NOT NULL, description TEXT NOT NULL, created_at BIGINT NOT NULL, "
    "last_used BIGINT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS sessions_device ON sessions (device_id)",
    "CREATE TABLE IF NOT EXISTS tokens (hash TEXT PRIMARY KEY, session_id TEXT NOT NULL, "
    "issued_at BIGINT NOT NULL, superseded_at BIGINT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS tokens_session ON tokens (session_id)",
    "CREATE TABLE IF NOT EXISTS records (account_id TEXT PRIMARY KEY, version BIGINT NOT NULL, "
    "body TEXT NOT NULL, updated_at BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS rate_events (kind TEXT NOT NULL, subject TEXT NOT NULL, "
    "at BIGINT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS rate_events_subject ON rate_events (kind, subject, at)",
    "CREATE INDEX IF NOT EXISTS rate_events_at ON rate_events (at)",
    "CREATE TABLE IF NOT EXISTS key_codes (code TEXT PRIMARY KEY, amount INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS tracking (id TEXT PRIMARY KEY, received_at BIGINT NOT NULL, "
    "method TEXT NOT NULL, query TEXT NOT NULL)",
};

// Ids are made before the insert, so a method can use a new id in several statements without
// reading a generated key back from the database.
std::string newId() { return randomHex(16); }

// Query results arrive as text, so numeric columns pass through here. Empty text becomes 0; text
// that does not start with a number, or is out of range, makes std::stoll throw.
int64_t toInt(const std::string& s) { return s.empty() ? 0 : std::stoll(s); }

}  // namespace

// Creates the tables before the object can be used. IF NOT EXISTS leaves a table that is already
// there untouched, so a column added to SCHEMA does not reach an existing database by this path.
Store::Store(std::unique_ptr<Database> db) : db_(std::move(db)) {
    // Two processes starting together on PostgreSQL may race on "IF NOT EXISTS"; the loser's
    // second try finds the tables.
    for (int attempt = 0;; ++attempt) {
        try {
            // The whole schema goes into one transaction, and each new attempt runs the full list
            // again from the start.
            db_->transaction([](SqlTransaction& t) {
                for (const char* sql : SCHEMA) t.execute(sql, {});
            });
            return;
        } catch (const std::exception&) {
            // Attempts count 0, 1, 2, so the third failure is passed on to the caller. An error
            // that is not a race, such as an unreachable database, therefore also surfaces after
            // three tries.
            if (attempt == 2) throw;
        }
    }
}

// Inserts first and reads afterwards, so two simultaneous calls for one e-mail end with the same
// id. For an existing account the conflict clause discards the new id and also `lang`, so the
// stored language stays as it was.
std::string Store::ensureAccount(const std::string& email, const std::string& lang, int64_t now) {
    std::string id;
    db_->transaction([&](SqlTransaction& t) {
        t.execute(
            "INSERT INTO accounts (id, email, lang, created_at) VALUES (?, ?, ?, ?) "
            "ON CONFLICT (email) DO NOTHING",
            {newId(), email, lang, now});
        // The id must be read back, because after a conflict the row carries the id of the earlier
        // insert and not the one generated above.
        auto rows = t.query("SELECT id FROM accounts WHERE email = ?", {email});
        if (rows.empty()) throw std::runtime_error("the account could not be created");
        id = rows[0][0];
    });
    return id;
}

// An unknown account matches no row and is silently ignored.
void Store::setLang(const std::string& accountId, const std::string& lang) {
    db_->transaction([&](SqlTransaction& t) {
        t.execute("UPDATE accounts SET lang = ? WHERE id = ?", {lang, accountId});
    });
}

std::string Store::lang(const std::string& accountId) {
    std::string lang;
    db_->transaction([&](SqlTransaction& t) {
        auto rows = t.query("SELECT lang FROM accounts WHERE id = ?", {accountId});
        if (!rows.empty()) lang = rows[0][0];
    });
    return lang;
}

// Also clears out expired requests of every account and device. An accepted request that has not
// expired survives, so asking again does not discard a confirmation the device has yet to pick up.
void Store::putPendingDevice(const std::string& accountId, const std::string& deviceId,
                             const std::string& description, const std::string& firstTokenHash,
                             const std::string& confirmHash, int64_t now, int64_t expiresAt) {
    db_->transaction([&](SqlTransaction& t) {
        t.execute(
            "DELETE FROM pending_devices WHERE (account_id = ? AND device_id = ? AND "
            "accepted = 0) OR expires_at < ?",
            {accountId, deviceId, now});
        t.execute(
            "INSERT INTO pending_devices (id, account_id, device_id, description, "
            "first_token_hash, confirm_hash, accepted, created_at, expires_at) "
            "VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?)",
            {newId(), accountId, deviceId, description, firstTokenHash, confirmHash, now,
             expiresAt});
    });
}

// A request is still valid in the second it expires: this test uses expires_at >= now, while the
// cleanup in putPendingDevice deletes only expires_at < now.
std::optional<std::string> Store::pendingDescription(const std::string& confirmHash, int64_t now) {
    std::optional<std::string> description;
    db_->transaction([&](SqlTransaction& t) {
        auto rows = t.query(
            "SELECT description FROM pending_devices WHERE confirm_hash = ? AND expires_at >= ?",
            {confirmHash, now});
        if (!rows.empty()) description = rows[0][0];
    });
    return description;
}

// The update does not look at the old value of `accepted`, so confirming twice returns true both
// times. Once promotePendingDevice has deleted the row, the same code returns false.
bool Store::acceptPendingDevice(const std::string& confirmHash, int64_t now) {
    int64_t changed = 0;
    db_->transaction([&](SqlTransaction& t) {
        changed = t.execute(
            "UPDATE pending_devices SET accepted = 1 WHERE confirm_hash = ? AND expires_at >= ?",
            {confirmHash, now});
    });
    return changed > 0;
}

// Can return several entries for one device, since requests for different accounts do not replace
// each other. Accepted and unaccepted ones are both included, so the caller has to look at
// `accepted`.
std::vector<PendingDevice> Store::pendingDevices(const std::string& deviceId, int64_t now) {
    std::vector<PendingDevice> out;
    db_->transaction([&](SqlTransaction& t) {
        for (auto& r : t.query("SELECT id, account_id, first_token_hash, accepted FROM "
                               "pending_devices WHERE device_id = ? AND expires_at >= ?",
                               {deviceId, now}))
            out.push_back({r[0], r[1], r[2], r[3] == "1"});
    });
    return out;
}

// Everything happens in one transaction, so the request is used up together with the creation of
// its session. Both early returns come before any row has been changed and leave `promoted` false.
bool Store::promotePendingDevice(const PendingDevice& pending, const std::string& deviceId,
                                 const std::string& nextTokenHash, int64_t now) {
    bool promoted = false;
    db_->transaction([&](SqlTransaction& t) {
        auto rows = t.query("SELECT description FROM pending_devices WHERE id = ? AND accepted = 1",
                            {pending.id});
        if (rows.empty()) return;
        // The delete count decides who wins: two calls may both have seen the accepted row, but
        // only the one that really removes it goes on to create a session.
        if (t.execute("DELETE FROM pending_devices WHERE id = ?", {pending.id}) != 1) return;
        // One session per device and account: an authorisation again replaces the old one.
        t.execute(
            "DELETE FROM tokens WHERE session_id IN (SELECT id FROM sessions WHERE "
            "account_id = ? AND device_id = ?)",
            {pending.accountId, deviceId});
        // Sessions go after their tokens, because the token delete above finds its rows through
        // the sessions table.
        t.execute("DELETE FROM sessions WHERE account_id = ? AND device_id = ?",
                  {pending.accountId, deviceId});
        std::string session = newId();
        t.execute(
            "INSERT INTO sessions (id, account_id, device_id, description, created_at, "
            "last_used) VALUES (?, ?, ?, ?, ?, ?)",
            {session, pending.accountId, deviceId, rows[0][0], now, now});
        // The first token is stored as superseded from the start, with superseded_at = now, while
        // the next token gets 0 and is the current one.
        t.execute(
            "INSERT INTO tokens (hash, session_id, issued_at, superseded_at) VALUES "
            "(?, ?, ?, ?)",
            {pending.firstTokenHash, session, now, now});
        t.execute(
            "INSERT INTO tokens (hash, session_id, issued_at, superseded_at) VALUES "
            "(?, ?, ?, 0)",
            {nextTokenHash, session, now});
        promoted = true;
    });
    return promoted;
}

// The join gives one entry per token, so a session with a current and a superseded token appears
// twice with the same lastUsed. No grace period is applied here; supersededAt is passed on for the
// caller to judge.
std::vector<SessionToken> Store::sessionTokens(const std::string& deviceId) {
    std::vector<SessionToken> out;
    db_->transaction([&](SqlTransaction& t) {
        for (auto& r : t.query("SELECT s.id, s.account_id, t.hash, t.superseded_at, s.last_used "
                               "FROM sessions s JOIN tokens t ON t.session_id = s.id "
                               "WHERE s.device_id = ?",
                               {deviceId}))
            out.push_back({r[0], r[1], r[2], toInt(r[3]), toInt(r[4])});
    });
    return out;
}

// Example with grace 300: a token superseded at 1000 survives a rotation at 1200, since 1000 is
// not below 900, and is deleted by one at 1400, since 1000 is below 1100.
void Store::rotateToken(const std::string& sessionId, const std::string& nextTokenHash, int64_t now,
                        int64_t grace) {
    db_->transaction([&](SqlTransaction& t) {
        t.execute(
            "DELETE FROM tokens WHERE session_id = ? AND superseded_at > 0 AND "
            "superseded_at < ?",
            {sessionId, now - grace});
        // Must run before the insert, or the new token would be marked superseded too. Only rows
        // with 0 are touched, so tokens already in their grace period keep their original time and
        // are not extended.
        t.execute("UPDATE tokens SET superseded_at = ? WHERE session_id = ? AND superseded_at = 0",
                  {now, sessionId});
        t.execute(
            "INSERT INTO tokens (hash, session_id, issued_at, superseded_at) VALUES "
            "(?, ?, ?, 0)",
            {nextTokenHash, sessionId, now});
        t.execute("UPDATE sessions SET last_used = ? WHERE id = ?", {now, sessionId});
    });
}

void Store::removeSession(const std::string& sessionId) {
    db_->transaction([&](SqlTransaction& t) {
        t.execute("DELETE FROM tokens WHERE session_id = ?", {sessionId});
        t.execute("DELETE FROM sessions WHERE id = ?", {sessionId});
    });
}

// No value means the account has no record yet, which differs from a record whose body is empty.
std::optional<std::string> Store::record(const std::string& accountId) {
    std::optional<std::string> body;
    db_->transaction([&](SqlTransaction& t) {
        auto rows = t.query("SELECT body FROM records WHERE account_id = ?", {accountId});
        if (!rows.empty()) body = rows[0][0];
    });
    return body;
}

// `change` runs once per attempt, up to 20 times, so it should depend only on its argument and
// have no effects that must not be repeated. It receives no value when the account has no record.
std::string Store::updateRecord(
    const std::string& accountId,
    const std::function<std::string(const std::optional<std::string>&)>& change, int64_t now) {
    // Optimistic: read the version, write only if it is still that version, else start over.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Reset for each attempt, and each attempt opens a new transaction to read the body and
        // version afresh.
        std::optional<std::string> written;
        db_->transaction([&](SqlTransaction& t) {
            auto rows =
                t.query("SELECT body, version FROM records WHERE account_id = ?", {accountId});
            std::optional<std::string> stored;
            int64_t version = 0;
            if (!rows.empty()) {
                stored = rows[0][0];
                version = toInt(rows[0][1]);
            }
            std::string next = change(stored);
            // Example: two writers both read version 7. The first update sets 8; the second then
            // matches no row with version 7, gets n = 0 and starts over from the new body. For a
            // first record, ON CONFLICT DO NOTHING gives the same 0 to the slower insert.
            int64_t n = rows.empty()
                            ? t.execute(
                                  "INSERT INTO records (account_id, version, body, "
                                  "updated_at) VALUES (?, 1, ?, ?) ON CONFLICT (account_id) "
                                  "DO NOTHING",
                                  {accountId, next, now})
                            : t.execute(
                                  "UPDATE records SET body = ?, version = ?, updated_at = ? "
                                  "WHERE account_id = ? AND version = ?",
                                  {next, version + 1, now, accountId, version});
            if (n == 1) written = std::move(next);
        });
        if (written) return *written;
    }
    throw std::runtime_error("the record kept changing under the upload");
}

// The event is stored before counting, so an attempt the caller then refuses still counts towards
// later ones. Cleanup is limited to `kind`, which lets different kinds use different windows.
int Store::countEvent(const std::string& kind, const std::string& subject, int64_t now,
                      int64_t since) {
    int count = 0;
    db_->transaction([&](SqlTransaction& t) {
        // Events older than the window count for nobody any more, whoever they were for.
        t.execute("DELETE FROM rate_events WHERE kind = ? AND at < ?", {kind, since});
        t.execute("INSERT INTO rate_events (kind, subject, at) VALUES (?, ?, ?)",
                  {kind, subject, now});
        // Needs no time condition, as the delete above has already removed this kind's events
        // before `since`; one exactly at `since` still counts.
        auto rows = t.query("SELECT COUNT(*) FROM rate_events WHERE kind = ? AND subject = ?",
                            {kind, subject});
        count = static_cast<int>(toInt(rows[0][0]));
    });
    return count;
}

// No value means the code is unknown; a stored amount of 0 or less is returned as it is, leaving
// the refusal to the caller.
std::optional<int> Store::keyCodeAmount(const std::string& code) {
    std::optional<int> amount;
    db_->transaction([&](SqlTransaction& t) {
        auto rows = t.query("SELECT amount FROM key_codes WHERE code = ?", {code});
        if (!rows.empty()) amount = static_cast<int>(toInt(rows[0][0]));
    });
    return amount;
}

// Inserts or overwrites in a single statement; `excluded` is the row that could not be inserted,
// so an existing code takes the new amount.
void Store::setKeyCode(const std::string& code, int amount) {
    db_->transaction([&](SqlTransaction& t) {
        t.execute(
            "INSERT INTO key_codes (code, amount) VALUES (?, ?) ON CONFLICT (code) DO "
            "UPDATE SET amount = excluded.amount",
            {code, amount});
    });
}

bool Store::removeKeyCode(const std::string& code) {
    int64_t n = 0;
    db_->transaction(
        [&](SqlTransaction& t) { n = t.execute("DELETE FROM key_codes WHERE code = ?", {code}); });
    return n > 0;
}

std::vector<KeyCode> Store::keyCodes() {
    std::vector<KeyCode> out;
    db_->transaction([&](SqlTransaction& t) {
        for (auto& r : t.query("SELECT code, amount FROM key_codes ORDER BY code", {}))
            out.push_back({r[0], static_cast<int>(toInt(r[1]))});
    });
    return out;
}

void Store::recordTracking(int64_t receivedAtMicros, const std::string& method,
                           const std::string& query) {
    db_->transaction([&](SqlTransaction& t) {
        t.execute("INSERT INTO tracking (id, received_at, method, query) VALUES (?, ?, ?, ?)",
                  {newId(), receivedAtMicros, method, query});
    });
}

// The id breaks ties between requests of the same microsecond. Ids are random, so this makes the
// order repeatable between calls but does not show which one arrived first.
std::vector<TrackedRequest> Store::trackedRequests() {
    std::vector<TrackedRequest> out;
    db_->transaction([&](SqlTransaction& t) {
        for (auto& r : t.query("SELECT received_at, method, query FROM tracking ORDER BY "
                               "received_at, id",
                               {}))
            out.push_back({toInt(r[0]), r[1], r[2]});
    });
    return out;
}

}  // namespace zelvane::service
