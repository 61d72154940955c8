// Cryptographic primitives: OpenSSL's, through the crypto backend (platform/crypto_backend.h),
// opened the first time one is asked for.
#include "platform/crypto.h"

#include <string.h>

#include <stdexcept>

#include "platform/backend_loader.h"
#include "platform/crypto_backend.h"

namespace zelvane::platform::crypto {

namespace {

// Turns a missing backend into an exception, so the callers below use the reference unchecked. The
// loader's reason goes into the message.
CryptoBackend& openssl() {
    std::string error;
    CryptoBackend* b = platform::backend<CryptoBackend>(CRYPTO_BACKEND, error);
    if (b == nullptr) throw std::runtime_error("No cryptography on this device: " + error);
    return *b;
}

}  // namespace

CryptoBackend* openBackend(std::string& error) {
    return platform::backend<CryptoBackend>(CRYPTO_BACKEND, error);
}

std::vector<std::uint8_t> randomBytes(std::size_t count) {
    std::vector<std::uint8_t> out(count);
    // A false answer throws, so a caller does not receive the buffer of zeros the vector starts
    // as.
    if (!openssl().randomBytes(out.data(), count))
        throw std::runtime_error("No strong random bytes on this device");
    return out;
}

std::vector<std::uint8_t> sha1(std::string_view bytes) { return openssl().sha1(bytes); }

std::vector<std::uint8_t> hmacSha512(std::string_view key, std::string_view message) {
    return openssl().hmacSha512(key, message);
}

void cleanse(void* data, std::size_t size) { ::explicit_bzero(data, size); }

std::string toHex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    // Two characters per byte are reserved up front, so the appends below do not regrow the
    // string.
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        // The high four bits come first: 0xA3 gives HEX[10], 'a', then HEX[3], '3'.
        out += HEX[b >> 4];
        out += HEX[b & 15];
    }
    return out;
}

}  // namespace zelvane::platform::crypto
