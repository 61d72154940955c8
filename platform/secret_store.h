// What the protected credentials (platform/credentials.h) ask of the desktop session's Secret
// Service (GNOME Keyring, KWallet): one secret text per data folder. Natively the module
// zelvane-secret.so (platform/backend_loader.h), opened only when the session has a bus.
#pragma once

#include <optional>
#include <string>

namespace zelvane::platform {

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The secret kept for `folder`; nothing when there is none (`reachable` true), or nothing
    // with `reachable` false and the reason in `error` when the service cannot be asked.
    virtual std::optional<std::string> lookup(const std::string& folder, bool& reachable,
                                              std::string& error) = 0;
    // Keeps `secret` for `folder`; false, with the reason in `error`, when it cannot.
    virtual bool store(const std::string& folder, const std::string& secret,
                       std::string& error) = 0;
};

// The name the Secret Service backend is registered or opened under.
inline constexpr const char* SECRET_BACKEND = "secret";

}  // namespace zelvane::platform
