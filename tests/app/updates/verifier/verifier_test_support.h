#pragma once

// Keys, signed offers and release-content documents made inside the tests,
// and the verifier's C interface called with them.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/updates/verifier/release_setup.h"

namespace verifiertest {

using Json = nlohmann::json;

inline constexpr char kKeyId[] = "test-signing-key-0123456789abcdefg";      // 34
inline constexpr char kApiOrigin[] = "https://api.example.test";            // 24, also the issuer
inline constexpr char kAudience[] = "test-audience-companion-1";            // 25
inline constexpr char kAppId[] = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";  // 38
inline constexpr char kDownloadOrigin[] = "https://dl.example.test";
inline constexpr char kHelpOrigin[] = "https://www.example.test/";  // 25
inline constexpr char kProfile[] = "pelquin-release-content-v1";

inline constexpr char kFileId[] = "0f8e2c4a-1b3d-4e5f-8a9b-0c1d2e3f4a5b";
inline constexpr char kInstallerSha[] = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
inline constexpr char kContentId[] = "5d1f3c2a-7b6e-4f80-9a1b-2c3d4e5f6071";
inline constexpr char kImageId[] = "11111111-2222-4333-8444-555555555555";
inline constexpr char kVideoId[] = "66666666-7777-4888-8999-aaaaaaaaaaaa";
inline constexpr char kImageSha[] = "1111111111111111111111111111111111111111111111111111111111111111";
inline constexpr char kVideoSha[] = "2222222222222222222222222222222222222222222222222222222222222222";

inline constexpr std::uint64_t kIat = 1765000000;
inline constexpr std::uint64_t kNow = kIat + 10;

struct KeyPair {
    std::array<unsigned char, 32> publicKey{};
    std::array<unsigned char, 64> secretKey{};
};

KeyPair makeKeyPair();
// SubjectPublicKeyInfo PEM of a raw Ed25519 key (any 32 bytes, a curve point or not).
std::string pemFromRawKey(const std::array<unsigned char, 32>& raw);
std::string sign(const KeyPair& key, std::string_view message);  // 64 bytes

std::string base64(std::string_view bytes);     // standard alphabet, padded
std::string base64url(std::string_view bytes);  // URL-safe, unpadded
std::string sha256Hex(std::string_view bytes);

// The C interface, with the answer copied and freed.
std::string call(std::string_view request);
inline std::string call(const std::string& request) {
    return call(std::string_view(request));
}
inline std::string call(const char* request) {
    return call(std::string_view(request));
}
std::string call(const Json& request);
std::string failure(std::string_view code);
std::string success(const Json& value);

tovask::updates::verifier::ReleaseSetup testSetup(const KeyPair& key);

// Every test runs against a key and a setup of its own, never the built-in ones.
class VerifierTest : public ::testing::Test {
protected:
    VerifierTest() : key(makeKeyPair()), setup(testSetup(key)) {}
    KeyPair key;
    tovask::updates::verifier::ScopedReleaseSetup setup;
};

// ---- signed offers ----

Json validManifest();
// The approved exception that lets validManifest()'s installer go unsigned.
Json signatureException();
// The offer the verifier makes of validManifest(), as compact text.
std::string expectedOfferText(std::uint64_t expires = kIat + 300);
std::string acceptedOffer(std::uint64_t expires = kIat + 300);  // the whole response

struct Offer {
    Json header{{"alg", "EdDSA"}, {"kid", kKeyId}, {"typ", "JWT"}};
    Json claims;
    // Raw JSON texts used in place of header or claims when set.
    std::optional<std::string> headerText;
    std::optional<std::string> claimsText;
    // Text replacements in the written claims, for spellings a JSON value cannot hold ("-0", "1.0", 2^64).
    std::vector<std::pair<std::string, std::string>> claimsSpelling;
    // Edits of the encoded segments before they are signed, and after.
    std::function<void(std::string& header, std::string& payload)> beforeSigning;
    std::function<void(std::string& header, std::string& payload, std::string& signature)> afterSigning;

    Offer();  // iat kIat, exp kIat + 300, validManifest()
    std::string token(const KeyPair& key) const;
    std::string body(const KeyPair& key) const;  // {"signedManifest": token}
};

Json manifestRequest(std::string_view body, std::uint64_t now = kNow);

// ---- release-content documents ----

Json validBinding();
Json descriptorJson(std::string_view locale, std::string_view sha256, std::uint64_t sizeBytes,
                    std::uint64_t revision = 3, std::string_view contentId = kContentId);
Json imageResource(std::string_view id = kImageId, std::string_view sha = kImageSha);
Json videoResource(std::string_view id = kVideoId, std::string_view sha = kVideoSha);
Json runs(std::string_view text);  // rich text of one run
Json paragraph(std::string_view text);
// Heading, paragraph with marks and a link, nested list, image and video.
Json validDocument();
// A document request whose descriptor names exactly these bytes.
Json documentRequest(std::string_view bytes, std::string_view locale = "zh-CN");

// One document check: validDocument() edited, sent with a descriptor made for
// its bytes, then the request edited. An empty code means the document is accepted
// and answered as parsed.
struct DocumentCase {
    const char* name;
    std::function<void(Json& document)> editDocument;
    std::string_view code;
    std::function<void(Json& request)> editRequest = {};
};
void expectDocumentCases(std::initializer_list<DocumentCase> cases);

}  // namespace verifiertest
