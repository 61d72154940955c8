// Protected credential storage for the account's secrets (access token, activation secret).
// Each value is encrypted with AES-256-GCM under a random 256-bit device key, bound to its key
// name, and kept in the preference store, so that it shares the store's flush (a value is
// durable once Preferences::flush() has run) and deletion rules. The device key lives in the
// desktop session's Secret Service (GNOME Keyring, KWallet) when there is one (a session bus
// in DBUS_SESSION_BUS_ADDRESS and the desktop build), else in the file "device.key" of the
// data folder, readable and writable by its owner only and written durably; it is created on
// first use. A value that cannot be decrypted (another device key, tampering)
// counts as absent. Values are never written to the log. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelvane::platform {

class Credentials {
public:
    static constexpr const char* KEY_FILE = "device.key";

    static bool has(std::string_view key);
    static std::optional<std::string> get(std::string_view key);
    // Stores the value (not flushed: Preferences::flush() makes it durable).
    static void set(std::string_view key, std::string_view value);
    // Deletes the value (not flushed).
    static void remove(std::string_view key);

    // The name under which the encrypted value sits in the preference store.
    static std::string storageKey(std::string_view key);
};

}  // namespace zelvane::platform
