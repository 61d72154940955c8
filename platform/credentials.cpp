// Credential storage: AES-256-GCM through OpenSSL's EVP interface. A stored value is the text
// "v1:" followed by the base64 of nonce (12 bytes), ciphertext and tag (16 bytes); the key
// name is the additional authenticated data, so a value moved to another key does not read.
#include "platform/credentials.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/preferences.h"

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
};

KeyCache& keyCache() {
    static KeyCache c;
    return c;
}

constexpr fs::perms OWNER_ONLY = fs::perms::owner_read | fs::perms::owner_write;

// Writes a new random key; its file is restricted to the owner before the key goes in.
std::optional<DeviceKey> createKey(const std::string& file) {
    DeviceKey key{};
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
        log::error("Credentials: no random bytes for a device key");
        return std::nullopt;
    }
    const std::string temp = file + ".tmp";
    std::error_code ec;
    { std::ofstream(temp, std::ios::binary | std::ios::trunc); }
    fs::permissions(temp, OWNER_ONLY, fs::perm_options::replace, ec);
    bool ok = !ec;
    if (ok) {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(key.data()),
                  static_cast<std::streamsize>(key.size()));
        out.flush();
        ok = static_cast<bool>(out);
    }
    if (ok) fs::rename(temp, file, ec);
    if (!ok || ec) {
        log::error("Credentials: cannot write the device key {}", file);
        fs::remove(temp, ec);
        OPENSSL_cleanse(key.data(), key.size());
        return std::nullopt;
    }
    Files::flush();
    return key;
}

// The device key of the current data folder, read once per folder (and again if its file
// went away), created when there is none.
const DeviceKey* deviceKey() {
    KeyCache& c = keyCache();
    std::error_code ec;
    if (c.key && c.root == Files::dataRoot() &&
        fs::exists(Files::join(c.root, Credentials::KEY_FILE), ec))
        return &*c.key;
    if (c.key) OPENSSL_cleanse(c.key->data(), c.key->size());
    c.key.reset();
    c.root = Files::dataRoot();
    const std::string file = Files::join(c.root, Credentials::KEY_FILE);
    if (fs::exists(file, ec)) {
        const auto text = Files::readText(file);
        if (text && text->size() == KEY_SIZE) {
            const fs::perms p = fs::status(file, ec).permissions();
            if (!ec && (p & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none) {
                log::warning("Credentials: {} was readable by others; restricted to its owner",
                             file);
                fs::permissions(file, OWNER_ONLY, fs::perm_options::replace, ec);
            }
            DeviceKey key{};
            std::copy(text->begin(), text->end(), reinterpret_cast<char*>(key.data()));
            c.key = key;
            return &*c.key;
        }
        log::warning("Credentials: {} is not a device key; a new one replaces it", file);
    }
    c.key = createKey(file);
    return c.key ? &*c.key : nullptr;
}

std::string base64(const std::vector<unsigned char>& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::optional<std::vector<unsigned char>> unbase64(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::vector<unsigned char> out(text.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    size_t size = static_cast<size_t>(n);
    // EVP_DecodeBlock counts the padding as zero bytes.
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) --size;
    out.resize(size);
    return out;
}

std::string aad(std::string_view key) { return "zelvane:" + std::string(key); }

std::optional<std::string> seal(const DeviceKey& dk, std::string_view key, std::string_view value) {
    std::vector<unsigned char> out(NONCE_SIZE + value.size() + TAG_SIZE);
    if (RAND_bytes(out.data(), static_cast<int>(NONCE_SIZE)) != 1) return std::nullopt;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const std::string ad = aad(key);
    int len = 0;
    bool ok =
        ctx != nullptr &&
        EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, dk.data(), out.data()) == 1 &&
        EVP_EncryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(ad.data()),
                          static_cast<int>(ad.size())) == 1 &&
        EVP_EncryptUpdate(ctx, out.data() + NONCE_SIZE, &len,
                          reinterpret_cast<const unsigned char*>(value.data()),
                          static_cast<int>(value.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx, out.data() + NONCE_SIZE + len, &len) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(TAG_SIZE),
                            out.data() + NONCE_SIZE + value.size()) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) return std::nullopt;
    return std::string(PREFIX) + base64(out);
}

std::optional<std::string> unseal(const DeviceKey& dk, std::string_view key,
                                  std::string_view stored) {
    if (stored.substr(0, PREFIX.size()) != PREFIX) return std::nullopt;
    const auto bytes = unbase64(stored.substr(PREFIX.size()));
    if (!bytes || bytes->size() < NONCE_SIZE + TAG_SIZE) return std::nullopt;
    const size_t size = bytes->size() - NONCE_SIZE - TAG_SIZE;
    std::string out(size, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const std::string ad = aad(key);
    std::vector<unsigned char> tag(bytes->end() - TAG_SIZE, bytes->end());
    int len = 0;
    bool ok =
        ctx != nullptr &&
        EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, dk.data(), bytes->data()) == 1 &&
        EVP_DecryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(ad.data()),
                          static_cast<int>(ad.size())) == 1 &&
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                          bytes->data() + NONCE_SIZE, static_cast<int>(size)) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(TAG_SIZE), tag.data()) ==
            1 &&
        EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + len, &len) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) {
        OPENSSL_cleanse(out.data(), out.size());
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
