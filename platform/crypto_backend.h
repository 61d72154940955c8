// What the cryptographic helpers (platform/crypto.h) and the protected credentials ask of
// OpenSSL's libcrypto, through an interface so that a run that needs no cryptography never
// loads it: natively the module zelvane-crypto.so (platform/backend_loader.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::platform {

class CryptoBackend {
public:
    static constexpr size_t AES_KEY_SIZE = 32, GCM_NONCE_SIZE = 12, GCM_TAG_SIZE = 16;

    virtual ~CryptoBackend() = default;
    // Fills `out` from the system's strong source; false when it has none.
    virtual bool randomBytes(unsigned char* out, size_t count) = 0;
    virtual std::vector<std::uint8_t> sha1(std::string_view bytes) = 0;
    virtual std::vector<std::uint8_t> hmacSha512(std::string_view key,
                                                 std::string_view message) = 0;
    // AES-256-GCM: `plain` sealed under the key and nonce with `ad` authenticated, the cipher
    // text (as long as `plain`) then the tag written to `out`; false when it fails.
    virtual bool sealAesGcm(const unsigned char* key, const unsigned char* nonce,
                            std::string_view ad, std::string_view plain, unsigned char* out) = 0;
    // The reverse: `size` bytes of cipher text and the tag after them opened into `out`; false
    // when the tag does not match (or it fails).
    virtual bool openAesGcm(const unsigned char* key, const unsigned char* nonce,
                            std::string_view ad, const unsigned char* sealed, size_t size,
                            unsigned char* out) = 0;
    // Base64 with padding; the decoder answers the bytes written (padding counted as zero
    // bytes), or -1 for text that is not base64.
    virtual std::string base64(const unsigned char* bytes, size_t size) = 0;
    virtual int unbase64(std::string_view text, unsigned char* out) = 0;
};

// The name the OpenSSL backend is registered or opened under.
inline constexpr const char* CRYPTO_BACKEND = "crypto";

}  // namespace zelvane::platform
