/*
 * Turns the configured PEM text into a raw 32-byte Ed25519 key with OpenSSL, checks detached
 * signatures with libsodium, and hashes bytes to lower-case hex. verifyEd25519 takes only the raw
 * key, so a caller must first get it from readSigningKey. libsodium is started lazily on the first
 * verification.
 */
#include "app/updates/verifier/release_crypto.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sodium.h>

#include <memory>
#include <stdexcept>

namespace tovask::updates::verifier {
namespace {

// Deleters that free the OpenSSL objects on every return path, including the early ones.
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

void ensureSodium() {
    // Runs once per process through a function-local static. sodium_init returns 0 on a first
    // start and 1 when libsodium is already started, so both count as ready. A failure is thrown
    // again on every later call.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium cannot start");
}

}  // namespace

std::optional<Ed25519PublicKey> readSigningKey(std::string_view pem) {
    std::optional<Ed25519PublicKey> result;
    // Texts over 4096 bytes are refused, which also keeps the size within the int that
    // BIO_new_mem_buf takes.
    if (pem.size() > 4096) return result;
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (bio) {
        std::unique_ptr<EVP_PKEY, PkeyFree> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
        Ed25519PublicKey raw{};
        // In, the buffer size; out, the number of bytes written, which must then be exactly 32.
        std::size_t length = raw.size();
        if (key && EVP_PKEY_get_base_id(key.get()) == EVP_PKEY_ED25519 &&
            EVP_PKEY_get_raw_public_key(key.get(), raw.data(), &length) == 1 && length == raw.size()) {
            result = raw;
        }
    }
    // Failures leave entries in OpenSSL's per-thread queue; keep it empty for other users.
    ERR_clear_error();
    return result;
}

bool verifyEd25519(const Ed25519PublicKey& key, std::string_view message, std::string_view signature) {
    ensureSodium();
    // Any length other than 64 bytes is refused before libsodium sees it.
    if (signature.size() != crypto_sign_BYTES) return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                       key.data()) == 0;
}

std::string sha256Hex(std::string_view bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(sizeof digest * 2);
    for (unsigned char byte : digest) {
        // High nibble first: byte 0xA7 gives 'a' then '7'.
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 0x0F]);
    }
    return out;
}

}  // namespace tovask::updates::verifier
