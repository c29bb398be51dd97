#pragma once

// The signed release offer: a compact EdDSA JSON Web Token in the offer body.

#include <cstdint>
#include <string_view>

#include "app/updates/verifier/release_crypto.h"
#include "app/updates/verifier/release_setup.h"
#include "app/updates/verifier/verifier_common.h"

namespace tovask::updates::verifier {

inline constexpr std::size_t kMaxOfferBodyBytes = 131072;
inline constexpr std::size_t kMaxTokenBytes = 65536;
inline constexpr std::uint64_t kTokenLifetimeSeconds = 300;
inline constexpr std::uint64_t kClockSkewSeconds = 30;

struct VerifiedManifest {
    Json manifest;  // the "manifest" claim, null when absent
    std::uint64_t expires = 0;
};

// Proves the token in the offer body; refuses with UPDATE_MANIFEST_INVALID.
VerifiedManifest verifySignedManifest(std::string_view body, std::uint64_t now, const Ed25519PublicKey& key,
                                      const ReleaseSetup& setup);

}  // namespace tovask::updates::verifier
