// Published cryptographic primitives (OpenSSL's libcrypto, opened on first use): digests,
// HMAC, strong random bytes and their hexadecimal text. Never hand-written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::platform {
class CryptoBackend;
}

namespace zelvane::platform::crypto {

// The OpenSSL backend, opened on first use; null, with the reason in `error`, without it.
CryptoBackend* openBackend(std::string& error);

// `count` bytes from the system's cryptographically strong source. Throws std::runtime_error
// when it has none.
std::vector<std::uint8_t> randomBytes(std::size_t count);
// SHA-1 digest (20 bytes) of the bytes. It and the HMAC throw std::runtime_error when there
// is no cryptography (its backend cannot be opened).
std::vector<std::uint8_t> sha1(std::string_view bytes);
// HMAC-SHA512 (64 bytes) of `message` under `key`.
std::vector<std::uint8_t> hmacSha512(std::string_view key, std::string_view message);
// Two lower-case hexadecimal digits per byte, in byte order: {0x0A, 0xFF} gives "0aff".
std::string toHex(const std::vector<std::uint8_t>& bytes);
// Overwrites secret bytes with zeros in a way the compiler does not drop.
void cleanse(void* data, std::size_t size);

}  // namespace zelvane::platform::crypto
