#pragma once

// Ed25519 verification and SHA-256 for the release verifier.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tovask::updates::verifier {

using Ed25519PublicKey = std::array<unsigned char, 32>;

// The raw key of an Ed25519 PEM SubjectPublicKeyInfo block; nothing for any other text or key type.
std::optional<Ed25519PublicKey> readSigningKey(std::string_view pem);

// Strict Ed25519 (RFC 8032): canonical S, no small-order R or key, cofactorless equation.
// OpenSSL alone accepts small-order forgeries, so libsodium does the check.
bool verifyEd25519(const Ed25519PublicKey& key, std::string_view message, std::string_view signature);

// 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

}  // namespace tovask::updates::verifier
