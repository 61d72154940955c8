// What the service keeps: accounts, devices waiting for their e-mail confirmation, device
// sessions with their (hashed) tokens, one progress record per account, authorisation rate
// events, reward codes and recorded analytics requests. Every secret is kept as its SHA-256.
// Thread-safe; several processes may share one PostgreSQL store.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/database.h"

namespace zelvane::service {

// A device waiting for, or granted by, its e-mail confirmation.
struct PendingDevice {
    std::string id;
    std::string accountId;
    std::string firstTokenHash;
    bool accepted = false;
};

// One token of a device session: the current one (supersededAt 0) or one replaced recently.
struct SessionToken {
    std::string sessionId;
    std::string accountId;
    std::string tokenHash;
    int64_t supersededAt = 0;
    int64_t lastUsed = 0;
};

struct KeyCode {
    std::string code;
    int amount = 0;
};

struct TrackedRequest {
    int64_t receivedAtMicros = 0;
    std::string method;
    std::string query;
};

class Store {
public:
    // Takes over `db` and creates the tables that are missing.
    explicit Store(std::unique_ptr<Database> db);

    Database& database() { return *db_; }

    // The account of `email` (already normalised), created with `lang` when new; its id.
    std::string ensureAccount(const std::string& email, const std::string& lang, int64_t now);
    // Sets the account's language.
    void setLang(const std::string& accountId, const std::string& lang);
    // The account's language ("" when unknown).
    std::string lang(const std::string& accountId);

    // Records a device's request, replacing any earlier unconfirmed one of the same device for
    // the same account.
    void putPendingDevice(const std::string& accountId, const std::string& deviceId,
                          const std::string& description, const std::string& firstTokenHash,
                          const std::string& confirmHash, int64_t now, int64_t expiresAt);
    // Description of the unexpired request whose confirmation code hashes to `confirmHash`.
    std::optional<std::string> pendingDescription(const std::string& confirmHash, int64_t now);
    // Accepts the unexpired request of `confirmHash`; false when there is none.
    bool acceptPendingDevice(const std::string& confirmHash, int64_t now);
    // The unexpired requests of `deviceId`.
    std::vector<PendingDevice> pendingDevices(const std::string& deviceId, int64_t now);
    // Turns the accepted request `pendingId` into a session whose token (already superseded at
    // `now`, so valid for the grace period only) is `firstTokenHash`, and adds the session's
    // current token `nextTokenHash`. False when another request took it first.
    bool promotePendingDevice(const PendingDevice& pending, const std::string& deviceId,
                              const std::string& nextTokenHash, int64_t now);

    // Every token of every session of `deviceId`.
    std::vector<SessionToken> sessionTokens(const std::string& deviceId);
    // Makes `nextTokenHash` the session's current token: the tokens current until now stay
    // valid until now + grace; older ones are removed.
    void rotateToken(const std::string& sessionId, const std::string& nextTokenHash, int64_t now,
                     int64_t grace);
    // Removes a session and its tokens (an expired one).
    void removeSession(const std::string& sessionId);

    // The account's stored progress record holder (JSON text), if any.
    std::optional<std::string> record(const std::string& accountId);
    // Replaces the record by `change(stored)` atomically against other writers (retrying when
    // another process wrote in between); returns what was stored.
    std::string updateRecord(
        const std::string& accountId,
        const std::function<std::string(const std::optional<std::string>&)>& change, int64_t now);

    // Records one event of `kind` for `subject` at `now` and returns how many events of that
    // kind and subject there are since `since`, this one included (older ones are removed).
    int countEvent(const std::string& kind, const std::string& subject, int64_t now, int64_t since);

    // Reward codes and what each is worth (amount 0 or less: refused).
    std::optional<int> keyCodeAmount(const std::string& code);
    void setKeyCode(const std::string& code, int amount);
    bool removeKeyCode(const std::string& code);
    std::vector<KeyCode> keyCodes();

    // Analytics requests received by the tracking endpoint.
    void recordTracking(int64_t receivedAtMicros, const std::string& method,
                        const std::string& query);
    std::vector<TrackedRequest> trackedRequests();

private:
    std::unique_ptr<Database> db_;
};

}  // namespace zelvane::service
