/*
 * Exposes the verifier through two C functions. release_verifier_call parses a JSON request,
 * dispatches on its op to the link, manifest or document check, and returns the result or refusal
 * code as a malloc'd JSON text that release_verifier_free releases. The active setup is read once
 * per call and passed down, so all checks in one call see the same setup. Refusals travel as
 * Rejected exceptions up to the C boundary, where every exception becomes an error response.
 */
#include "app/updates/verifier/release_verifier.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/updates/verifier/content_document.h"
#include "app/updates/verifier/help_link.h"
#include "app/updates/verifier/release_manifest.h"
#include "app/updates/verifier/strict_base64.h"

namespace tovask::updates::verifier {
namespace {

// The instant checked is the request's now, not a clock reading. Unreadable bytes, bad Base64, an
// unreadable key and a missing now all report UPDATE_MANIFEST_INVALID.
Json answerManifest(const Json& request, const ReleaseSetup& setup) {
    const std::string* bytes = stringValue(member(request, "bytes"));
    require(bytes != nullptr, kManifestInvalid);
    const std::optional<std::string> body = decodeBase64(*bytes);
    require(body.has_value(), kManifestInvalid);
    // The key is read on every call: nothing survives from one call to the next.
    const std::optional<Ed25519PublicKey> key = readSigningKey(setup.signingKeyPem);
    require(key.has_value(), kManifestInvalid);
    const std::optional<std::uint64_t> now = nonNegativeInteger(member(request, "now"));
    require(now.has_value(), kManifestInvalid);
    return validateReleaseManifest(verifySignedManifest(*body, *now, *key, setup), setup);
}

Json answerDocument(const Json& request, const ReleaseSetup& setup) {
    const std::string* bytes = stringValue(member(request, "bytes"));
    require(bytes != nullptr, kManifestInvalid);
    const std::optional<std::string> decoded = decodeBase64(*bytes);
    // Unlike the manifest path, bad Base64 in a document is reported with the content-format code.
    require(decoded.has_value(), kContentFormat);
    const ReleaseContentDescriptor descriptor = parseContentDescriptor(member(request, "descriptor"), setup);
    const ReleaseContentBinding binding = parseContentBinding(member(request, "binding"));
    CheckedContentDocument checked = parseContentDocument(*decoded, descriptor, binding, setup);
    // After the document passes its own checks, the product ids of its resources are checked as
    // well, and a failure there counts as a manifest failure.
    require(checkResourceProductIds(member(checked.document, "resources")), kManifestInvalid);
    return std::move(checked.document);
}

Json answer(const char* request, std::size_t length, const ReleaseSetup& setup) {
    // A null pointer, or a request longer than the limit, is refused before any byte is read.
    require(request != nullptr && length <= RELEASE_VERIFIER_MAX_REQUEST_BYTES, kManifestInvalid);
    const std::optional<Json> parsed = parseJsonText(std::string_view(request, length));
    require(parsed.has_value(), kManifestInvalid);
    const Json& op = member(*parsed, "op");
    if (isStringEqual(op, "link")) {
        const std::string* url = stringValue(member(*parsed, "url"));
        require(url != nullptr, kManifestInvalid);
        // The link op answers a plain boolean, so a disallowed link is a successful false rather
        // than an error.
        return isAllowedHelpLink(*url, setup.helpWebOrigin);
    }
    if (isStringEqual(op, "manifest")) return answerManifest(*parsed, setup);
    if (isStringEqual(op, "document")) return answerDocument(*parsed, setup);
    // Reached for an unknown or missing op.
    reject(kManifestInvalid);
}

std::string failureText(std::string_view code) {
    // The code is inserted without escaping, so it must be plain text without quotes or
    // backslashes.
    return "{\"error\":\"" + std::string(code) + "\",\"ok\":false}";
}

char* copyOut(std::string_view text) {
    // One extra byte for the terminating NUL; null comes back when allocation fails.
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out) {
        std::memcpy(out, text.data(), text.size());
        out[text.size()] = '\0';
    }
    return out;
}

}  // namespace
}  // namespace tovask::updates::verifier

extern "C" char* release_verifier_call(const char* request, size_t length) {  // NOLINT(readability-identifier-naming)
    using namespace tovask::updates::verifier;
    try {
        std::string response;
        try {
            Json answered = Json::object();
            answered["ok"] = true;
            answered["value"] = answer(request, length, activeReleaseSetup());
            // Members are written in byte order, so "ok" precedes "value".
            response = writeJson(answered);
        } catch (const Rejected& rejected) {
            response = failureText(rejected.code);
        } catch (...) {
            // A broken invariant is contained here and answered like any refusal.
            response = failureText(kManifestInvalid);
        }
        // Copying happens outside the inner handlers, so a failure while building the response is
        // caught by the outer one.
        return copyOut(response);
    } catch (...) {
        // Used when even the refusal text could not be built; copyOut may still return null.
        return copyOut(R"({"error":"UPDATE_MANIFEST_INVALID","ok":false})");
    }
}

extern "C" void release_verifier_free(char* response) {  // NOLINT(readability-identifier-naming)
    std::free(response);
}
