// OpenSSL behind the service's few cryptographic needs.
#include "service/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace zelvane::service {

// Writes two lower-case digits per byte, high half first, so byte 0x0A becomes "0a" and empty
// input gives an empty string.
std::string toHex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Reading as unsigned char keeps bytes from 0x80 up from turning negative and indexing outside
    // the digits.
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// The 32-byte digest comes back as 64 hex characters; a failure in OpenSSL throws, so no partial
// digest is returned.
std::string sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return toHex(std::string_view(reinterpret_cast<const char*>(digest), size));
}

// Key and message are taken as raw bytes with explicit lengths, so embedded zeros count. The
// result is 128 hex characters.
std::string hmacSha512Hex(std::string_view key, std::string_view message) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!HMAC(EVP_sha512(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest,
              &size))
        throw std::runtime_error("HMAC-SHA512 failed");
    return toHex(std::string_view(reinterpret_cast<const char*>(digest), size));
}

// The activation secret is used twice, inside the message and as the HMAC key. The order of the
// parts and every fixed text affect the token, so changing one of them changes every token
// computed here.
std::string firstToken(const FirstTokenTexts& texts, std::string_view email,
                       std::string_view deviceId, std::string_view activationSecret) {
    std::string message = texts.prefix;
    message.append(email).append(texts.separator).append(deviceId).append(texts.productTag);
    message.append(activationSecret).append(texts.suffix);
    return hmacSha512Hex(activationSecret, message);
}

// The result is twice as long as the count: 16 bytes give 32 characters. When the generator fails
// it throws rather than return predictable bytes.
std::string randomHex(size_t byteCount) {
    std::vector<unsigned char> bytes(byteCount);
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw std::runtime_error("no strong random bytes");
    return toHex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool constantTimeEqual(std::string_view a, std::string_view b) {
    // CRYPTO_memcmp reads the same number of bytes from both sides, so unequal lengths must be
    // turned away first. For equal lengths, the time taken does not depend on where the contents
    // differ.
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace zelvane::service
