// The desktop session's Secret Service through libsecret: one item of the default collection
// per data folder, kept encrypted by the session's keyring. The module zelvane-secret.so.
#include <libsecret/secret.h>

#include <cstring>

#include "platform/secret_store.h"

namespace zelvane::platform {

namespace {

// Keeps a text secret in the session's keyring and finds it again by a schema and one attribute,
// the folder. lookup() and store() both go through keySchema() with the same attribute, so what
// one writes the other finds; changing the schema's name or attribute would leave stored items
// unfound. Both calls block until the service answers, which may include waiting for the user to
// unlock the keyring.
const SecretSchema* keySchema() {
    static const SecretSchema schema = {
        "org.zelvane.DeviceKey",
        SECRET_SCHEMA_NONE,
        {{"folder", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

class SecretService final : public SecretStore {
public:
    std::optional<std::string> lookup(const std::string& folder, bool& reachable,
                                      std::string& error) override {
        GError* failure = nullptr;
        gchar* text = secret_password_lookup_sync(keySchema(), nullptr, &failure, "folder",
                                                  folder.c_str(), nullptr);
        // Tells two empty answers apart: a failure counts as a service that could not be asked,
        // while a null text without one means it has no item for this folder.
        reachable = failure == nullptr;
        if (failure != nullptr) {
            error = failure->message;
            g_error_free(failure);
            return std::nullopt;
        }
        if (text == nullptr) return std::nullopt;
        std::string secret(text);
        secret_password_free(text);  // cleared before it is freed
        return secret;
    }

    bool store(const std::string& folder, const std::string& secret, std::string& error) override {
        GError* failure = nullptr;
        // An item already stored for the same folder is replaced, not doubled. The attribute list
        // is variadic and needs its closing nullptr.
        const gboolean ok = secret_password_store_sync(
            keySchema(), SECRET_COLLECTION_DEFAULT, "Zelvane device key", secret.c_str(), nullptr,
            &failure, "folder", folder.c_str(), nullptr);
        if (failure != nullptr) {
            error = failure->message;
            g_error_free(failure);
            return false;
        }
        return ok != FALSE;
    }
};

}  // namespace

}  // namespace zelvane::platform

// The module's entry (platform/backend_loader.h).
extern "C" __attribute__((visibility("default"))) void* zelvane_secret_backend() {
    static zelvane::platform::SecretService service;
    return static_cast<zelvane::platform::SecretStore*>(&service);
}
