// Credential storage: AES-256-GCM (OpenSSL's, through platform/crypto_backend.h). A stored value is
// the text "v1:" followed by the base64 of nonce (12 bytes), ciphertext and tag (16 bytes); the key
// name is the additional authenticated data, so a value moved to another key does not read.
#include "platform/credentials.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/backend_loader.h"
#include "platform/crypto.h"
#include "platform/crypto_backend.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/secret_store.h"

namespace fs = std::filesystem;

namespace zelvane::platform {

std::string Credentials::storageKey(std::string_view key) { return "secure:" + std::string(key); }

namespace {

constexpr size_t KEY_SIZE = 32;
constexpr size_t NONCE_SIZE = 12;
constexpr size_t TAG_SIZE = 16;
constexpr std::string_view PREFIX = "v1:";

using DeviceKey = std::array<unsigned char, KEY_SIZE>;

struct KeyCache {
    std::string root;  // data folder the key was read for
    std::optional<DeviceKey> key;
    bool inSecretService = false;  // the key lives in the Secret Service, not in the file
};

KeyCache& keyCache() {
    static KeyCache c;
    return c;
}

constexpr fs::perms OWNER_ONLY = fs::perms::owner_read | fs::perms::owner_write;

std::optional<DeviceKey> randomKey() {
    DeviceKey key{};
    std::string error;
    CryptoBackend* openssl = crypto::openBackend(error);
    if (openssl != nullptr && openssl->randomBytes(key.data(), key.size())) return key;
    log::error("Credentials: no random bytes for a device key{}",
               error.empty() ? "" : " (" + error + ")");
    return std::nullopt;
}

// Writes the key durably: into a temporary file restricted to the owner from its creation,
// flushed to the disk, renamed over the key file, and the folder's entry flushed too, so that
// a power cut leaves the old key file or the new one, never an empty one.
bool writeKeyFile(const std::string& file, const DeviceKey& key) {
    const std::string temp = file + ".tmp";
    const int fd =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    size_t done = 0;
    while (ok && done < key.size()) {
        const ssize_t n = ::write(fd, key.data() + done, key.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    std::error_code ec;
    if (ok) fs::rename(temp, file, ec);
    if (!ok || ec) {
        fs::remove(temp, ec);
        return false;
    }
#ifndef __EMSCRIPTEN__
    const std::string folder = fs::path(file).parent_path().string();
    const int dir =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
#endif
    Files::flush();
    return true;
}

// A new random key in the key file; nothing when it cannot be written (logged).
std::optional<DeviceKey> createKeyFile(const std::string& file) {
    auto key = randomKey();
    if (!key) return std::nullopt;
    if (writeKeyFile(file, *key)) return key;
    log::error("Credentials: cannot write the device key {}", file);
    crypto::cleanse(key->data(), key->size());
    return std::nullopt;
}

// The key stored in the key file, when it holds one.
std::optional<DeviceKey> readKeyFile(const std::string& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::nullopt;
    const auto text = Files::readText(file);
    if (!text || text->size() != KEY_SIZE) {
        log::warning("Credentials: {} is not a device key; a new one replaces it", file);
        return std::nullopt;
    }
    const fs::perms p = fs::status(file, ec).permissions();
    if (!ec && (p & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none) {
        log::warning("Credentials: {} was readable by others; restricted to its owner", file);
        fs::permissions(file, OWNER_ONLY, fs::perm_options::replace, ec);
    }
    DeviceKey key{};
    std::copy(text->begin(), text->end(), reinterpret_cast<char*>(key.data()));
    return key;
}

#ifndef __EMSCRIPTEN__
// The desktop session's Secret Service (platform/secret_store.h): the device key of each data
// folder is kept there, encrypted by the session's keyring and away from the data folder.
// Asked only when a session bus is there (never in headless runs or tests, which unset
// DBUS_SESSION_BUS_ADDRESS), and only when its backend can be opened.
bool sessionHasSecretService() {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return bus != nullptr && bus[0] != '\0';
}

std::string folderId(const std::string& root) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(fs::absolute(root, ec), ec);
    return ec ? root : p.string();
}

std::string toHex(const DeviceKey& key) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : key) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Looks the key up: the key, nothing when the service has none (`reachable` stays true), or
// nothing with `reachable` false when the service cannot be asked.
std::optional<DeviceKey> lookupSecret(SecretStore& service, const std::string& folder,
                                      bool& reachable) {
    std::string error;
    std::optional<std::string> text = service.lookup(folder, reachable, error);
    if (!reachable) {
        log::info("Credentials: no Secret Service ({}); the device key is kept in a file", error);
        return std::nullopt;
    }
    if (!text) return std::nullopt;
    std::optional<DeviceKey> key;
    const std::string_view hex(*text);
    if (hex.size() == 2 * KEY_SIZE) {
        DeviceKey k{};
        bool ok = true;
        for (size_t i = 0; i < KEY_SIZE && ok; ++i) {
            auto nibble = [&ok](char c) -> int {
                if (c >= '0' && c <= '9') return c - '0';
                if (c >= 'a' && c <= 'f') return c - 'a' + 10;
                ok = false;
                return 0;
            };
            k[i] = static_cast<unsigned char>(nibble(hex[2 * i]) * 16 + nibble(hex[2 * i + 1]));
        }
        if (ok) key = k;
    }
    crypto::cleanse(text->data(), text->size());
    if (!key) log::warning("Credentials: the Secret Service's device key is not one; ignored");
    return key;
}

bool storeSecret(SecretStore& service, const std::string& folder, const DeviceKey& key) {
    std::string hex = toHex(key);
    std::string error;
    const bool ok = service.store(folder, hex, error);
    crypto::cleanse(hex.data(), hex.size());
    if (!ok) log::warning("Credentials: the Secret Service cannot keep the device key ({})", error);
    return ok;
}

// The key from the Secret Service: found there, or moved there from the key file (which then
// goes), or created there. Nothing when the service cannot be used: the file is the fallback.
std::optional<DeviceKey> keyFromSecretService(const std::string& root, const std::string& file) {
    if (!sessionHasSecretService()) return std::nullopt;
    std::string error;
    SecretStore* service = backend<SecretStore>(SECRET_BACKEND, error);
    if (service == nullptr) {
        log::info("Credentials: no Secret Service ({}); the device key is kept in a file", error);
        return std::nullopt;
    }
    const std::string folder = folderId(root);
    bool reachable = false;
    if (auto key = lookupSecret(*service, folder, reachable)) return key;
    if (!reachable) return std::nullopt;
    std::optional<DeviceKey> key = readKeyFile(file);
    const bool fromFile = key.has_value();
    if (!key) key = randomKey();
    if (!key || !storeSecret(*service, folder, *key)) return fromFile ? key : std::nullopt;
    if (fromFile) {
        std::error_code ec;
        fs::remove(file, ec);
        log::info("Credentials: the device key moved from {} to the Secret Service", file);
    }
    return key;
}
#endif

// The device key of the current data folder, read once per folder (and again if its file
// went away), created when there is none: in the Secret Service when the session has one,
// else in the key file.
const DeviceKey* deviceKey() {
    KeyCache& c = keyCache();
    std::error_code ec;
    const std::string file = Files::join(Files::dataRoot(), Credentials::KEY_FILE);
    if (c.key && c.root == Files::dataRoot() && (c.inSecretService || fs::exists(file, ec)))
        return &*c.key;
    if (c.key) crypto::cleanse(c.key->data(), c.key->size());
    c.key.reset();
    c.inSecretService = false;
    c.root = Files::dataRoot();
#ifndef __EMSCRIPTEN__
    if (auto key = keyFromSecretService(c.root, file)) {
        c.key = key;
        c.inSecretService = !fs::exists(file, ec);
        return &*c.key;
    }
#endif
    c.key = readKeyFile(file);
    if (!c.key) c.key = createKeyFile(file);
    return c.key ? &*c.key : nullptr;
}

std::string base64(CryptoBackend& openssl, const std::vector<unsigned char>& bytes) {
    return openssl.base64(bytes.data(), bytes.size());
}

std::optional<std::vector<unsigned char>> unbase64(CryptoBackend& openssl, std::string_view text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::vector<unsigned char> out(text.size() / 4 * 3);
    const int n = openssl.unbase64(text, out.data());
    if (n < 0) return std::nullopt;
    size_t size = static_cast<size_t>(n);
    // The decoder counts the padding as zero bytes.
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) --size;
    out.resize(size);
    return out;
}

std::string aad(std::string_view key) { return "zelvane:" + std::string(key); }

// The backend, or null (logged once a run) when there is no cryptography.
CryptoBackend* openssl() {
    std::string error;
    CryptoBackend* b = crypto::openBackend(error);
    static bool told = false;
    if (b == nullptr && !told) {
        told = true;
        log::error("Credentials: {}", error);
    }
    return b;
}

std::optional<std::string> seal(const DeviceKey& dk, std::string_view key, std::string_view value) {
    CryptoBackend* c = openssl();
    if (c == nullptr) return std::nullopt;
    std::vector<unsigned char> out(NONCE_SIZE + value.size() + TAG_SIZE);
    if (!c->randomBytes(out.data(), NONCE_SIZE)) return std::nullopt;
    if (!c->sealAesGcm(dk.data(), out.data(), aad(key), value, out.data() + NONCE_SIZE))
        return std::nullopt;
    return std::string(PREFIX) + base64(*c, out);
}

std::optional<std::string> unseal(const DeviceKey& dk, std::string_view key,
                                  std::string_view stored) {
    CryptoBackend* c = openssl();
    if (c == nullptr || stored.substr(0, PREFIX.size()) != PREFIX) return std::nullopt;
    const auto bytes = unbase64(*c, stored.substr(PREFIX.size()));
    if (!bytes || bytes->size() < NONCE_SIZE + TAG_SIZE) return std::nullopt;
    const size_t size = bytes->size() - NONCE_SIZE - TAG_SIZE;
    std::string out(size, '\0');
    if (!c->openAesGcm(dk.data(), bytes->data(), aad(key), bytes->data() + NONCE_SIZE, size,
                       reinterpret_cast<unsigned char*>(out.data()))) {
        crypto::cleanse(out.data(), out.size());
        return std::nullopt;
    }
    return out;
}

}  // namespace

bool Credentials::has(std::string_view key) { return get(key).has_value(); }

std::optional<std::string> Credentials::get(std::string_view key) {
    const auto stored = Preferences::getString(storageKey(key));
    if (!stored) return std::nullopt;
    const DeviceKey* dk = deviceKey();
    if (dk == nullptr) return std::nullopt;
    auto value = unseal(*dk, key, *stored);
    if (!value)
        log::warning("Credentials: the stored {} cannot be read with this device's key", key);
    return value;
}

void Credentials::set(std::string_view key, std::string_view value) {
    const DeviceKey* dk = deviceKey();
    const auto sealed = dk != nullptr ? seal(*dk, key, value) : std::nullopt;
    if (!sealed) {
        log::error("Credentials: {} cannot be stored", key);
        return;
    }
    Preferences::setString(storageKey(key), *sealed);
}

void Credentials::remove(std::string_view key) { Preferences::deleteKey(storageKey(key)); }

}  // namespace zelvane::platform
