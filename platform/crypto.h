// Published cryptographic primitives (OpenSSL's libcrypto): digests, HMAC, strong random
// bytes and their hexadecimal text. Never hand-written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::platform::crypto {

// `count` bytes from the system's cryptographically strong source. Throws std::runtime_error
// when it has none.
std::vector<std::uint8_t> randomBytes(std::size_t count);
// SHA-1 digest (20 bytes) of the bytes.
std::vector<std::uint8_t> sha1(std::string_view bytes);
// HMAC-SHA512 (64 bytes) of `message` under `key`.
std::vector<std::uint8_t> hmacSha512(std::string_view key, std::string_view message);
// Two lower-case hexadecimal digits per byte, in byte order: {0x0A, 0xFF} gives "0aff".
std::string toHex(const std::vector<std::uint8_t>& bytes);

}  // namespace zelvane::platform::crypto
