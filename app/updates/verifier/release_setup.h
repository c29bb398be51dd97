#pragma once

// The release-signing setup the verifier trusts: the public key, the token's
// key id, issuer and audience, the installer's application id and the origins
// that signed releases may point to.

#include <string>

namespace tovask::updates::verifier {

struct ReleaseSetup {
    std::string signingKeyPem;    // Ed25519 public key, PEM SubjectPublicKeyInfo
    std::string keyId;            // 34 ASCII characters
    std::string updateApiOrigin;  // 24 characters; also the token issuer
    std::string tokenAudience;    // 25 ASCII characters
    std::string installerAppId;   // upper-case GUID in braces
    std::string downloadOrigin;   // no trailing slash
    std::string helpWebOrigin;    // 25 characters, with the final slash
};

// The values compiled into this build.
const ReleaseSetup& builtInReleaseSetup();

// The setup a call uses: the built-in one unless a ScopedReleaseSetup lives.
const ReleaseSetup& activeReleaseSetup();

// Replaces the active setup while it lives, so that tests can sign with keys
// they make themselves. Not for production code.
class ScopedReleaseSetup {
public:
    explicit ScopedReleaseSetup(ReleaseSetup setup);
    ~ScopedReleaseSetup();
    ScopedReleaseSetup(const ScopedReleaseSetup&) = delete;
    ScopedReleaseSetup& operator=(const ScopedReleaseSetup&) = delete;

private:
    ReleaseSetup m_setup;
    const ReleaseSetup* m_previous;
};

}  // namespace tovask::updates::verifier
