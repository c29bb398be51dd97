/*
 * Proves a compact EdDSA JSON Web Token in the offer body's signedManifest member and returns its
 * manifest claim with the expiry. verifySignedManifest splits the token, checks the header, and
 * verifies the signature over the first two segments. Only then does it decode the claims and
 * check issuer, audience, a lifetime of exactly 300 seconds and the time window around now. Every
 * failure throws UPDATE_MANIFEST_INVALID.
 */
#include "app/updates/verifier/signed_manifest.h"

#include <algorithm>
#include <limits>

#include "app/updates/verifier/strict_base64.h"

namespace tovask::updates::verifier {
namespace {

// A segment is unpadded URL-safe Base64, and its decoded bytes must be a single JSON value.
Json decodeJsonSegment(std::string_view segment) {
    std::optional<std::string> bytes = decodeBase64Url(segment);
    require(bytes.has_value(), kManifestInvalid);
    std::optional<Json> value = parseJsonText(*bytes);
    require(value.has_value(), kManifestInvalid);
    return std::move(*value);
}

}  // namespace

VerifiedManifest verifySignedManifest(std::string_view body, std::uint64_t now, const Ed25519PublicKey& key,
                                      const ReleaseSetup& setup) {
    require(body.size() <= kMaxOfferBodyBytes, kManifestInvalid);
    std::optional<Json> offer = parseJsonText(body);
    require(offer.has_value(), kManifestInvalid);
    const std::string* token = stringValue(member(*offer, "signedManifest"));
    require(token != nullptr, kManifestInvalid);

    const std::string_view text = *token;
    // Exactly two dots make both finds below succeed and give three segments. An empty segment
    // then fails to decode.
    require(text.size() <= kMaxTokenBytes && std::count(text.begin(), text.end(), '.') == 2, kManifestInvalid);
    const std::size_t firstDot = text.find('.');
    const std::size_t secondDot = text.find('.', firstDot + 1);
    const std::string_view headerSegment = text.substr(0, firstDot);
    const std::string_view payloadSegment = text.substr(firstDot + 1, secondDot - firstDot - 1);
    const std::string_view signatureSegment = text.substr(secondDot + 1);

    const Json header = decodeJsonSegment(headerSegment);
    require(isStringEqual(member(header, "alg"), "EdDSA"), kManifestInvalid);
    require(isStringEqual(member(header, "kid"), setup.keyId), kManifestInvalid);
    require(isStringEqual(member(header, "typ"), "JWT"), kManifestInvalid);
    // A crit header is refused, whatever it lists.
    require(!hasMember(header, "crit"), kManifestInvalid);

    const std::optional<std::string> signature = decodeBase64Url(signatureSegment);
    require(signature.has_value() && signature->size() == 64, kManifestInvalid);
    // The signing input is the two segments exactly as they stand in the token.
    const std::string_view signingInput = text.substr(0, secondDot);
    require(verifyEd25519(key, signingInput, *signature), kManifestInvalid);

    // Claims are decoded only after the signature holds, so unsigned payload text is never parsed.
    Json claims = decodeJsonSegment(payloadSegment);
    const std::optional<std::uint64_t> iat = nonNegativeInteger(member(claims, "iat"));
    require(iat.has_value(), kManifestInvalid);
    const std::optional<std::uint64_t> exp = nonNegativeInteger(member(claims, "exp"));
    require(exp.has_value(), kManifestInvalid);
    require(isStringEqual(member(claims, "iss"), setup.updateApiOrigin), kManifestInvalid);
    require(isStringEqual(member(claims, "aud"), setup.tokenAudience), kManifestInvalid);
    // The lifetime must be exactly 300 seconds: iat 1000 needs exp 1300.
    require(*exp >= *iat && *exp - *iat == kTokenLifetimeSeconds, kManifestInvalid);
    // now plus 30 seconds of allowed skew, held at the largest value instead of wrapping.
    const std::uint64_t latestIssue = now > std::numeric_limits<std::uint64_t>::max() - kClockSkewSeconds
                                          ? std::numeric_limits<std::uint64_t>::max()
                                          : now + kClockSkewSeconds;
    require(*iat <= latestIssue, kManifestInvalid);
    // With iat 1000 and exp 1300, now may run from 970 up to 1299.
    require(now < *exp, kManifestInvalid);

    VerifiedManifest result;
    // A missing manifest claim leaves a null manifest, which then fails the schemaVersion check in
    // validateReleaseManifest.
    if (hasMember(claims, "manifest")) result.manifest = std::move(claims["manifest"]);
    result.expires = *exp;
    return result;
}

}  // namespace tovask::updates::verifier
