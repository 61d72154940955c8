// The service's cryptography, all from OpenSSL: digests, the first token's HMAC, random secrets
// and the constant-time comparison every secret check goes through.
#pragma once

#include <string>
#include <string_view>

namespace zelvane::service {

// The four fixed texts framing the first token's message; the game must hold the same.
struct FirstTokenTexts {
    std::string prefix;      // one character
    std::string separator;   // one character
    std::string productTag;  // 18 characters
    std::string suffix;      // 13 characters
};

// Lower-case hexadecimal of `bytes`, two digits per byte.
std::string toHex(std::string_view bytes);
// SHA-256 of `text`, 64 lower-case hexadecimal digits: the stored form of every secret.
std::string sha256Hex(std::string_view text);
// HMAC-SHA512 of `message` keyed with `key`, 128 lower-case hexadecimal digits.
std::string hmacSha512Hex(std::string_view key, std::string_view message);
// The token a device proves its activation secret with once its e-mail accepted it.
std::string firstToken(const FirstTokenTexts& texts, std::string_view email,
                       std::string_view deviceId, std::string_view activationSecret);
// `byteCount` strong random bytes as lower-case hexadecimal (2 × byteCount digits).
// Throws std::runtime_error when the system has no randomness to give.
std::string randomHex(size_t byteCount);
// Equality of two texts in time that depends only on their lengths (CRYPTO_memcmp).
bool constantTimeEqual(std::string_view a, std::string_view b);

}  // namespace zelvane::service
