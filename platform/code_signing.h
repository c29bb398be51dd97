#pragma once

// Authenticode: who signed a program file.

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The SHA-1 thumbprint (40 lower-case hexadecimal digits) of the certificate
// that made the file's primary Authenticode signature, provided that signature
// verifies and chains to a trusted root with revocation checked for the whole
// chain. nullopt for an unsigned, tampered or untrusted file and for any
// failure to tell: the answer fails closed.
//
// Windows: WinVerifyTrust (WINTRUST_ACTION_GENERIC_VERIFY_V2) and the leaf's
// CERT_SHA1_HASH_PROP_ID. Linux: `osslsigncode verify` against the trusted
// roots file, then the primary signer of the extracted signature.
std::optional<std::string> authenticodeSignerThumbprint(const std::filesystem::path& file);

// Linux only: the file of trusted root certificates (PEM) that signatures must
// chain to, instead of the system bundle; an empty path restores the bundle.
// Windows trusts its own root store and ignores this.
void setCodeSigningRootsForTesting(const std::filesystem::path& rootsFile);

}  // namespace platform
