/*
 * Shared helpers for the verifier tests. They cover libsodium key pairs, signing, Base64 and
 * SHA-256 hex, and a call wrapper that copies the C answer and frees it. They also build canned
 * answer texts and a valid signed manifest, where Offer turns header and claims into a
 * header.payload.signature token with hooks to change its text before or after signing. For
 * release content they build a valid document and the document request for it. A test edits an
 * Offer or a document, these builders encode it into a request, and the answer from call is
 * compared as exact text with success, failure or acceptedOffer.
 */
#include "tests/app/updates/verifier/verifier_test_support.h"

#include <sodium.h>

#include <stdexcept>

#include "app/updates/verifier/release_verifier.h"

namespace verifiertest {

// sodium_init must succeed before any other libsodium call. It may be called again and returns 1
// when already initialized, so only a negative result is an error.
KeyPair makeKeyPair() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium");
    KeyPair pair;
    crypto_sign_keypair(pair.publicKey.data(), pair.secretKey.data());
    return pair;
}

std::string pemFromRawKey(const std::array<unsigned char, 32>& raw) {
    // SubjectPublicKeyInfo: SEQUENCE { SEQUENCE { OID 1.3.101.112 } BIT STRING key }
    std::string der("\x30\x2a\x30\x05\x06\x03\x2b\x65\x70\x03\x21\x00", 12);
    // The 12-byte prefix plus 32 key bytes make 44 bytes, which Base64 writes as 60 characters on
    // one line.
    der.append(reinterpret_cast<const char*>(raw.data()), raw.size());
    return "-----BEGIN PUBLIC KEY-----\n" + base64(der) + "\n-----END PUBLIC KEY-----\n";
}

// Detached Ed25519 signature of crypto_sign_BYTES (64) bytes, R then S, returned as raw bytes.
std::string sign(const KeyPair& key, std::string_view message) {
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         key.secretKey.data());
    return std::string(reinterpret_cast<const char*>(signature), sizeof signature);
}

namespace {

std::string encode(std::string_view bytes, int variant) {
    // sodium_base64_ENCODED_LEN counts the terminating NUL, and the unpadded variant may write
    // fewer symbols, so the resize to the C-string length trims both.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), variant), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      variant);
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

}  // namespace

std::string base64(std::string_view bytes) {
    return encode(bytes, sodium_base64_VARIANT_ORIGINAL);
}
std::string base64url(std::string_view bytes) {
    return encode(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
}

// Lowercase hex of the digest: 64 characters plus the NUL that sodium_bin2hex writes, copied from
// the NUL-terminated buffer.
std::string sha256Hex(std::string_view bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

// Passes data and size as given, so embedded NULs and a null view reach the verifier unchanged.
// The answer is copied and then released. A null answer becomes "<null>" so that comparisons fail
// visibly.
std::string call(std::string_view request) {
    char* response = release_verifier_call(request.data(), request.size());
    if (response == nullptr) return "<null>";
    std::string text(response);
    release_verifier_free(response);
    return text;
}

std::string call(const Json& request) {
    return call(request.dump());
}

std::string failure(std::string_view code) {
    // Answers are compared as exact text, with members in byte order: error before ok here, and ok
    // before value in success.
    return R"({"error":")" + std::string(code) + R"(","ok":false})";
}

std::string success(const Json& value) {
    return R"({"ok":true,"value":)" + value.dump() + "}";
}

tovask::updates::verifier::ReleaseSetup testSetup(const KeyPair& key) {
    // Fields are given by position: the PEM of the public half, then the key id, origins, audience
    // and app id.
    return {pemFromRawKey(key.publicKey), kKeyId, kApiOrigin, kAudience, kAppId, kDownloadOrigin, kHelpOrigin};
}

// ---- signed offers ----

namespace {

std::string installerUrl() {
    return std::string(kDownloadOrigin) + "/releases/vantrel/" + kFileId + "/vantrel-1.0.3-setup-x64.exe";
}

}  // namespace

// A manifest the verifier accepts under testSetup at kNow. Its zh-CN descriptor, 2048 bytes at
// revision 3, is the one echoed in expectedOfferText.
Json validManifest() {
    Json releaseContent = {
        {"profile", kProfile},
        {"defaultLocale", "zh-CN"},
        {"documents",
         {{"zh-CN", descriptorJson("zh-CN", kImageSha, 2048)}, {"en", descriptorJson("en", kVideoSha, 1024)}}}};
    return {{"schemaVersion", 1},
            {"productId", "companion"},
            {"windows",
             {{"status", "PUBLISHED"},
              {"version", "1.0.3"},
              {"fileName", "vantrel-1.0.3-setup-x64.exe"},
              {"fileId", kFileId},
              {"sha256", kInstallerSha},
              {"sizeBytes", 123456789},
              {"url", installerUrl()},
              {"platform", "windows"},
              {"architecture", "x64"},
              {"anonymousDownload", true},
              {"installer",
               {{"type", "INNO_SETUP"},
                {"appId", kAppId},
                {"scope", "USER"},
                {"requiresElevation", false},
                {"executableRelativePath", "vantrel.exe"},
                {"upgradeBehavior", "SAME_APP_ID_IN_PLACE"}}},
              {"codeSignature", "VALID"},
              {"signerThumbprint", "0123456789ABCDEFabcdef0123456789ABCDEF01"},
              {"releaseNotes", {{"zh-CN", "修复若干问题。"}, {"en", "Fixes."}}},
              {"releaseContent", releaseContent},
              {"publishedAt", "2026-12-01T08:00:00Z"}}}};
}

// Goes with an unsigned installer. It repeats the file id, hash, size and version of the windows
// record.
Json signatureException() {
    return {{"kind", "HUMAN_APPROVED_UNSIGNED_ARTIFACT"},
            {"fileId", kFileId},
            {"sha256", kInstallerSha},
            {"sizeBytes", 123456789},
            {"version", "1.0.3"},
            {"appliesToOtherArtifacts", false},
            {"approvalEvidence", "ticket 7"}};
}

// The expected answer has buildRevision as null although the manifest has none. Its descriptor URL
// is rebuilt from the API origin, content id, revision, locale and hash.
std::string expectedOfferText(std::uint64_t expires) {
    // Written out by hand: members in byte order at every level, integers exact.
    return std::string(R"({"binding":{"architecture":"x64","fileId":")") + kFileId +
           R"(","platform":"windows","productId":"companion","sha256":")" + kInstallerSha +
           R"(","sizeBytes":123456789,"version":"1.0.3"},"buildRevision":null,"codeSignature":"VALID",)" +
           R"("descriptor":{"contentId":")" + kContentId + R"(","locale":"zh-CN","profile":")" + kProfile +
           R"(","revision":3,"sha256":")" + kImageSha + R"(","sizeBytes":2048,"url":")" + kApiOrigin +
           "/v1/public/release-content/" + kContentId + "/3/zh-CN/" + kImageSha + R"(.json"},"expires":)" +
           std::to_string(expires) + R"(,"fileId":")" + kFileId +
           R"(","fileName":"vantrel-1.0.3-setup-x64.exe","publishedAt":"2026-12-01T08:00:00Z",)" +
           R"("releaseNotes":{"en":"Fixes.","zh-CN":"修复若干问题。"},"sha256":")" + kInstallerSha +
           R"(","signerThumbprint":"0123456789ABCDEFabcdef0123456789ABCDEF01","sizeBytes":123456789,"url":")" +
           installerUrl() + R"(","version":"1.0.3"})";
}

// Takes ready-made text rather than a Json value, so the member order and number spelling of the
// expected answer stay fixed.
std::string acceptedOffer(std::uint64_t expires) {
    return R"({"ok":true,"value":)" + expectedOfferText(expires) + "}";
}

// Default claims give iat kIat and exp kIat + 300, the exact lifetime the verifier accepts, with
// the valid manifest inside.
Offer::Offer()
    : claims{
          {"iat", kIat}, {"exp", kIat + 300}, {"iss", kApiOrigin}, {"aud", kAudience}, {"manifest", validManifest()}} {}

std::string Offer::token(const KeyPair& key) const {
    // claimsText, when set, replaces the serialized claims entirely, and spelling edits then apply
    // to that text.
    std::string claimsJson = claimsText.value_or(claims.dump());
    // Each pair replaces only the first occurrence. A missing spelling throws, so a case cannot
    // silently check an unedited token.
    for (const auto& [from, to] : claimsSpelling) {
        const std::size_t at = claimsJson.find(from);
        if (at == std::string::npos) throw std::runtime_error("claims spelling not found: " + from);
        claimsJson.replace(at, from.size(), to);
    }
    std::string headerSegment = base64url(headerText.value_or(header.dump()));
    std::string payloadSegment = base64url(claimsJson);
    // Edits made here are covered by the signature. afterSigning runs once the signature exists,
    // so changing the header or payload there breaks it, while changing only the signature segment
    // tests its form.
    if (beforeSigning) beforeSigning(headerSegment, payloadSegment);
    // The signing input is the two encoded segments joined by a dot.
    std::string signature = base64url(sign(key, headerSegment + "." + payloadSegment));
    if (afterSigning) afterSigning(headerSegment, payloadSegment, signature);
    return headerSegment + "." + payloadSegment + "." + signature;
}

std::string Offer::body(const KeyPair& key) const {
    return Json{{"signedManifest", token(key)}}.dump();
}

Json manifestRequest(std::string_view body, std::uint64_t now) {
    // Standard padded Base64 of the body. Callers that pass only the body take now from the
    // declared default.
    return {{"op", "manifest"}, {"bytes", base64(body)}, {"now", now}};
}

// ---- release-content documents ----

Json validBinding() {
    return {{"productId", "companion"}, {"platform", "windows"},   {"architecture", "x64"}, {"version", "1.0.3"},
            {"fileId", kFileId},        {"sha256", kInstallerSha}, {"sizeBytes", 123456789}};
}

Json descriptorJson(std::string_view locale, std::string_view sha256, std::uint64_t sizeBytes, std::uint64_t revision,
                    std::string_view contentId) {
    // The URL embeds content id, revision, locale and hash, so descriptors that differ in any of
    // them also differ in URL.
    const std::string url = std::string(kApiOrigin) + "/v1/public/release-content/" + std::string(contentId) + "/" +
                            std::to_string(revision) + "/" + std::string(locale) + "/" + std::string(sha256) + ".json";
    return {{"profile", kProfile}, {"contentId", contentId}, {"revision", revision},  {"locale", locale},
            {"url", url},          {"sha256", sha256},       {"sizeBytes", sizeBytes}};
}

Json imageResource(std::string_view id, std::string_view sha) {
    return {
        {"id", id},
        {"revision", 1},
        {"kind", "image"},
        {"productId", "vantrel"},
        {"url", std::string(kDownloadOrigin) + "/assets/vantrel/" + std::string(id) + "/" + std::string(sha) + ".webp"},
        {"sha256", sha},
        {"sizeBytes", 20000},
        {"mimeType", "image/webp"},
        {"width", 1280},
        {"height", 720}};
}

Json videoResource(std::string_view id, std::string_view sha) {
    // The frame rate is a ratio, 30000/1001, about 29.97 frames per second.
    return {
        {"id", id},
        {"revision", 1},
        {"kind", "video"},
        {"productId", "vantrel"},
        {"url", std::string(kDownloadOrigin) + "/assets/vantrel/" + std::string(id) + "/" + std::string(sha) + ".mp4"},
        {"sha256", sha},
        {"sizeBytes", 5000000},
        {"mimeType", "video/mp4"},
        {"width", 1920},
        {"height", 1080},
        {"video",
         {{"codec", "h264"},
          {"profile", "high"},
          {"level", 41},
          {"pixelFormat", "yuv420p"},
          {"colorSpace", "sdr"},
          {"audioCodec", "aac"},
          {"durationMs", 30000},
          {"frameRateNumerator", 30000},
          {"frameRateDenominator", 1001}}}};
}

Json runs(std::string_view text) {
    // A content array of one run holding only text.
    return Json::array({{{"text", text}}});
}

Json paragraph(std::string_view text) {
    return {{"type", "paragraph"}, {"content", runs(text)}};
}

// Holds a heading, a paragraph with a linked and marked run, an ordered list with a nested
// unordered list, an image, and a video that uses the image as its poster.
Json validDocument() {
    Json linkedRun = {{"text", "帮助"}, {"marks", {"em", "strong"}}, {"href", std::string(kHelpOrigin) + "help/faq"}};
    Json list = {{"type", "list"},
                 {"ordered", true},
                 {"items",
                  {{{"content", runs("a")}},
                   {{"content", runs("b")},
                    {"children", {{"type", "list"}, {"ordered", false}, {"items", {{{"content", runs("x")}}}}}}},
                   {{"content", runs("c")}}}}};
    return {{"schemaVersion", 1},
            {"profile", kProfile},
            {"contentId", kContentId},
            {"revision", 3},
            {"locale", "zh-CN"},
            {"binding", validBinding()},
            {"resources", {imageResource(), videoResource()}},
            {"blocks",
             {{{"type", "heading"}, {"level", 2}, {"content", runs("新功能")}},
              {{"type", "paragraph"}, {"content", {{{"text", "见"}}, linkedRun}}},
              list,
              {{"type", "image"}, {"resourceId", kImageId}, {"alt", "截图"}, {"caption", "主窗口"}},
              {{"type", "video"},
               {"resourceId", kVideoId},
               {"posterId", kImageId},
               {"title", "演示"},
               {"summary", "一分钟演示"}}}}};
}

Json documentRequest(std::string_view bytes, std::string_view locale) {
    // The descriptor is computed from these exact bytes, their SHA-256 hex and length. A request
    // whose bytes are replaced afterwards keeps the old hash and size.
    return {{"op", "document"},
            {"bytes", base64(bytes)},
            {"descriptor", descriptorJson(locale, sha256Hex(bytes), bytes.size())},
            {"binding", validBinding()}};
}

void expectDocumentCases(std::initializer_list<DocumentCase> cases) {
    // Each case edits a fresh valid document, then the request built from its dumped bytes. An
    // empty code expects the document echoed as parsed from those bytes; otherwise the failure
    // with that code is expected.
    for (const DocumentCase& c : cases) {
        Json document = validDocument();
        if (c.editDocument) c.editDocument(document);
        const std::string bytes = document.dump();
        Json request = documentRequest(bytes);
        if (c.editRequest) c.editRequest(request);
        EXPECT_EQ(call(request), c.code.empty() ? success(Json::parse(bytes)) : failure(c.code)) << c.name;
    }
}

}  // namespace verifiertest
