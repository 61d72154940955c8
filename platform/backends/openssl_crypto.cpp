// The cryptographic backend on OpenSSL's libcrypto: one-shot digests and HMAC, strong random
// bytes, AES-256-GCM through the EVP interface, base64. The module zelvane-crypto.so.
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include "platform/crypto_backend.h"

namespace zelvane::platform {

namespace {

// Answers the cryptographic calls through OpenSSL and keeps no state of its own between them, so
// they can come in whatever order. The AES pair shares one layout: sealAesGcm() writes the
// ciphertext followed by its tag, and openAesGcm() expects the tag right behind the ciphertext.
// Callers own the output buffers of the AES calls, randomBytes() and unbase64(), and must size
// them beforehand.
class OpenSslCrypto final : public CryptoBackend {
public:
    bool randomBytes(unsigned char* out, size_t count) override {
        return count == 0 || RAND_bytes(out, static_cast<int>(count)) == 1;
    }

    std::vector<std::uint8_t> sha1(std::string_view bytes) override {
        std::vector<std::uint8_t> out(SHA_DIGEST_LENGTH);
        SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out.data());
        return out;
    }

    std::vector<std::uint8_t> hmacSha512(std::string_view key, std::string_view message) override {
        // Room for the longest digest OpenSSL makes; the length HMAC reports, 64 bytes for
        // SHA-512, then sets the final size.
        std::vector<std::uint8_t> out(EVP_MAX_MD_SIZE);
        unsigned int length = 0;
        HMAC(EVP_sha512(), key.data(), static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(message.data()), message.size(), out.data(),
             &length);
        out.resize(length);
        return out;
    }

    bool sealAesGcm(const unsigned char* key, const unsigned char* nonce, std::string_view ad,
                    std::string_view plain, unsigned char* out) override {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int len = 0;
        // The chain stops at the first failing step, and its order matters: associated data goes
        // in with a null output, then the text, and the tag exists only after the final call. A
        // 5-byte text puts its ciphertext in the first 5 bytes of out and the tag from out + 5. A
        // nonce must not repeat under one key.
        const bool ok =
            ctx != nullptr &&
            EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, nonce) == 1 &&
            EVP_EncryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(ad.data()),
                              static_cast<int>(ad.size())) == 1 &&
            EVP_EncryptUpdate(ctx, out, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                              static_cast<int>(plain.size())) == 1 &&
            EVP_EncryptFinal_ex(ctx, out + len, &len) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(GCM_TAG_SIZE),
                                out + plain.size()) == 1;
        EVP_CIPHER_CTX_free(ctx);
        return ok;
    }

    bool openAesGcm(const unsigned char* key, const unsigned char* nonce, std::string_view ad,
                    const unsigned char* sealed, size_t size, unsigned char* out) override {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        std::vector<unsigned char> tag(sealed + size, sealed + size + GCM_TAG_SIZE);
        int len = 0;
        // The text is written to out before the final call checks the tag, so on false it is
        // unverified and must be thrown away. size counts the ciphertext without the tag.
        const bool ok =
            ctx != nullptr &&
            EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, nonce) == 1 &&
            EVP_DecryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(ad.data()),
                              static_cast<int>(ad.size())) == 1 &&
            EVP_DecryptUpdate(ctx, out, &len, sealed, static_cast<int>(size)) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(GCM_TAG_SIZE),
                                tag.data()) == 1 &&
            EVP_DecryptFinal_ex(ctx, out + len, &len) == 1;
        EVP_CIPHER_CTX_free(ctx);
        return ok;
    }

    std::string base64(const unsigned char* bytes, size_t size) override {
        // Four characters for three bytes or a part of them: 1 byte gives 4, 33 give 44. The zero
        // that EVP_EncodeBlock adds lands on the string's own terminator.
        std::string out(4 * ((size + 2) / 3), '\0');
        const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes,
                                      static_cast<int>(size));
        out.resize(static_cast<size_t>(n));
        return out;
    }

    int unbase64(std::string_view text, unsigned char* out) override {
        // Padding is counted as decoded bytes: "QQ==" answers 3 though it holds one, and the
        // caller takes off the rest. Malformed text gives a negative result.
        return EVP_DecodeBlock(out, reinterpret_cast<const unsigned char*>(text.data()),
                               static_cast<int>(text.size()));
    }
};

}  // namespace

}  // namespace zelvane::platform

// The module's entry (platform/backend_loader.h).
extern "C" __attribute__((visibility("default"))) void* zelvane_crypto_backend() {
    static zelvane::platform::OpenSslCrypto crypto;
    return static_cast<zelvane::platform::CryptoBackend*>(&crypto);
}
