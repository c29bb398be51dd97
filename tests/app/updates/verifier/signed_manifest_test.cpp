/*
 * Checks how the verifier treats signed manifest tokens, end to end through the manifest request.
 * Most cases build an Offer, whose header and claims are serialized, Base64url-encoded and signed,
 * with hooks that change the segments before or after signing. The token is wrapped as a
 * signedManifest body, and the exact answer text is compared with either the accepted offer or the
 * single invalid answer. The tables cover segment encoding, header members, signature bytes, claim
 * values and clock windows, body and token size limits, and nesting depth. Edits made before
 * signing are still covered by a valid signature, so a refusal there comes from the format rule
 * alone.
 */
#include <sodium.h>

#include <cstdint>
#include <limits>
#include <string>

#include "tests/app/updates/verifier/verifier_test_support.h"

namespace verifiertest {
namespace {

using SignedManifestTest = VerifierTest;

// Every refused case in this file expects this same answer, so the answer text never shows which
// rule refused a token.
const std::string kInvalid = failure("UPDATE_MANIFEST_INVALID");

// Signs the offer with the given key and asks the verifier at the given clock. Signing with a key
// other than the fixture's tests signature refusal without changing any other field.
std::string answer(const Offer& offer, const KeyPair& key, std::uint64_t now = kNow) {
    return call(manifestRequest(offer.body(key), now));
}

// Swaps every occurrence of one character for another. Used to turn URL-safe Base64 symbols into
// their standard-alphabet counterparts.
std::string replaceAll(std::string text, char from, char to) {
    for (char& c : text) c = c == from ? to : c;
    return text;
}

// Decodes unpadded URL-safe Base64 into raw bytes. The buffer starts at the text length, which is
// an upper bound because 4 symbols decode to at most 3 bytes, and it is then cut to the decoded
// length.
std::string fromBase64url(const std::string& text) {
    std::string raw(text.size(), '\0');
    size_t length = 0;
    sodium_base642bin(reinterpret_cast<unsigned char*>(raw.data()), raw.size(), text.c_str(), text.size(), nullptr,
                      &length, nullptr, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    raw.resize(length);
    return raw;
}

// Adds the group order L to the little-endian scalar S of a signature.
std::string addGroupOrder(std::string signature) {
    static const unsigned char kOrder[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                             0xa2, 0xde, 0xf9, 0xde, 0x14, 0,    0,    0,    0,    0,    0,
                                             0,    0,    0,    0,    0,    0,    0,    0,    0,    0x10};
    // The scalar is bytes 32 to 63 of the 64-byte signature, after the 32-byte R. The addition
    // runs byte by byte with a carry; for example, 0xFF + 0xED stores 0xEC and carries 1 into the
    // next byte.
    unsigned carry = 0;
    for (int i = 0; i < 32; ++i) {
        const unsigned sum = static_cast<unsigned char>(signature[32 + i]) + kOrder[i] + carry;
        signature[32 + i] = static_cast<char>(sum & 0xFF);
        carry = sum >> 8;
    }
    return signature;
}

// Returns the alphabet symbol whose 6-bit index has bit 0 set: find gives the index and OR 1
// forces the low bit, so 'A' (0) becomes 'B' (1) and 'w' (48) becomes 'x' (49). In the last symbol
// of an encoding with unused low bits, this sets one of the unused bits.
char setLowBit(char symbol) {
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    return kAlphabet[kAlphabet.find(symbol) | 1];
}

// One row of the token table. edit changes a fresh Offer before it is turned into a token, now is
// the verifier's clock, and accepted chooses between the accepted offer and the invalid answer.
struct TokenCase {
    const char* name;
    std::function<void(Offer&)> edit;
    // These defaults let most rows give only a name and an edit and expect refusal at the standard
    // clock.
    std::uint64_t now = kNow;
    bool accepted = false;
};

// Accepted rows sit next to refused ones so that each refusal is shown to come from the edit and
// not from the rest of the token.
TEST_F(SignedManifestTest, TokenRules) {
    using Segments = std::string&;
    // The clock rows pin the window: a token is accepted from now = iat − 30 through iat + 299,
    // and refused at iat − 31 and iat + 300. The lifetime rows show exp must be exactly iat + 300,
    // since 299 and 301 are both refused.
    const TokenCase cases[] = {
        {"valid", [](Offer&) {}, kNow, true},
        // Segments.
        {"four segments", [](Offer& o) { o.afterSigning = [](Segments, Segments, Segments s) { s += ".e30"; }; }},
        {"trailing dot", [](Offer& o) { o.afterSigning = [](Segments, Segments, Segments s) { s += "."; }; }},
        {"padded header",
         [](Offer& o) {
             // A header whose encoding needs padding, padded as standard Base64 would be.
             while (base64url(o.header.dump()).size() % 4 == 0) o.header["n"] = o.header.value("n", "") + "x";
             // Padding is added before signing, so the signature covers the padded segment and
             // only the no-padding rule can refuse it. The loop above grows a header member until
             // the segment length is not a multiple of 4, so the appended '=' characters are real
             // padding.
             o.beforeSigning = [](Segments h, Segments) {
                 while (h.size() % 4) h += "=";
             };
         }},
        {"padded payload", [](Offer& o) { o.beforeSigning = [](Segments, Segments p) { p += "="; }; }},
        {"padded signature", [](Offer& o) { o.afterSigning = [](Segments, Segments, Segments s) { s += "=="; }; }},
        {"standard alphabet in header",
         [](Offer& o) {
             // An aligned run of three '>' encodes to "Pj4-" and three '?' to "Pz8_". Six of each
             // give at least one aligned run at any offset, so the header segment contains both
             // URL-safe symbols.
             o.header["note"] = ">>>>>>??????";
             // Swapping '-' and '_' for '+' and '/' before signing keeps the signature valid, so
             // only the alphabet rule refuses the header. The next row, with the same note and no
             // swap, is accepted.
             o.beforeSigning = [](Segments h, Segments) { h = replaceAll(replaceAll(h, '-', '+'), '_', '/'); };
         }},
        {"url-safe symbols are fine", [](Offer& o) { o.header["note"] = ">>>>>>??????"; }, kNow, true},
        {"stray bits in payload",
         [](Offer& o) {
             // Claims whose encoding ends in a symbol with four unused bits; one of them is set.
             while (o.claims.dump().size() % 3 != 1) o.claims["pad"] = o.claims.value("pad", "") + "x";
             // With claims length 1 mod 3, the payload ends in two symbols, and the second holds 2
             // data bits and 4 zero bits. Setting its bit 0 leaves the decoded bytes unchanged but
             // makes the spelling non-canonical. The "pad" claim grown in the loop is an extra
             // claim, which the verifier allows.
             o.beforeSigning = [](Segments, Segments p) { p.back() = setLowBit(p.back()); };
         }},
        {"no stray bits",
         [](Offer& o) {
             while (o.claims.dump().size() % 3 != 1) o.claims["pad"] = o.claims.value("pad", "") + "x";
         },
         kNow, true},
        // Header.
        {"alg with a space", [](Offer& o) { o.header["alg"] = "EdDSA "; }},
        {"alg lower case", [](Offer& o) { o.header["alg"] = "eddsa"; }},
        {"alg none", [](Offer& o) { o.header["alg"] = "none"; }},
        {"alg missing", [](Offer& o) { o.header.erase("alg"); }},
        {"typ lower case", [](Offer& o) { o.header["typ"] = "jwt"; }},
        {"kid of another key", [](Offer& o) { o.header["kid"] = "test-signing-key-0123456789abcdefh"; }},
        {"crit null", [](Offer& o) { o.header["crit"] = nullptr; }},
        {"crit list", [](Offer& o) { o.header["crit"] = Json::array({"exp"}); }},
        {"extra header member", [](Offer& o) { o.header["cty"] = "JSON"; }, kNow, true},
        {"header an array", [](Offer& o) { o.headerText = "[]"; }},
        {"header not JSON", [](Offer& o) { o.headerText = "{\"alg\":\"EdDSA\""; }},
        {"header with BOM", [](Offer& o) { o.headerText = "\xEF\xBB\xBF" + o.header.dump(); }},
        {"repeated alg keeps the last",
         [](Offer& o) {
             // Duplicate alg members: the header is read with the last value winning, so this one
             // reads as EdDSA and is accepted.
             o.headerText = R"({"alg":"none","alg":"EdDSA","kid":")" + std::string(kKeyId) + R"(","typ":"JWT"})";
         },
         kNow, true},
        {"repeated alg keeps the last, bad",
         [](Offer& o) {
             // The same duplicate in the other order ends on none, so the header is refused.
             o.headerText = R"({"alg":"EdDSA","alg":"none","kid":")" + std::string(kKeyId) + R"(","typ":"JWT"})";
         }},
        // Signature.
        // The genuine signature cut to 63 bytes, or with a 65th byte a lax check would ignore.
        {"63-byte signature",
         [](Offer& o) {
             // The signature is decoded, cut or extended, and re-encoded, so the segment stays
             // canonical Base64url and only the byte count can refuse it.
             o.afterSigning = [](Segments, Segments, Segments s) { s = base64url(fromBase64url(s).substr(0, 63)); };
         }},
        {"65-byte signature",
         [](Offer& o) {
             o.afterSigning = [](Segments, Segments, Segments s) { s = base64url(fromBase64url(s) + '\0'); };
         }},
        {"flipped payload byte",
         [](Offer& o) { o.afterSigning = [](Segments, Segments p, Segments) { p[10] = p[10] == 'A' ? 'B' : 'A'; }; }},
        {"flipped header byte",
         [](Offer& o) { o.afterSigning = [](Segments h, Segments, Segments) { h[5] = h[5] == 'A' ? 'B' : 'A'; }; }},
        {"empty signature", [](Offer& o) { o.afterSigning = [](Segments, Segments, Segments s) { s.clear(); }; }},
        // Claims.
        {"lifetime 299", [](Offer& o) { o.claims["exp"] = kIat + 299; }},
        {"lifetime 301", [](Offer& o) { o.claims["exp"] = kIat + 301; }},
        {"exp below iat", [](Offer& o) { o.claims["exp"] = kIat - 300; }},
        {"issued 30 s ahead", [](Offer&) {}, kIat - 30, true},
        {"issued 31 s ahead", [](Offer&) {}, kIat - 31},
        {"last valid second", [](Offer&) {}, kIat + 299, true},
        {"expired", [](Offer&) {}, kIat + 300},
        {"largest now", [](Offer&) {}, std::numeric_limits<std::uint64_t>::max()},
        {"iat as 1.7e9",
         [](Offer& o) {
             // claimsSpelling rewrites the dumped claims text, and token throws if the exact
             // spelling is absent. This row therefore depends on iat being dumped as that digit
             // string, and it shows the same instant written as a floating-point literal is
             // refused.
             o.claimsSpelling = {{R"("iat":1765000000)", R"("iat":1.765e9)"}};
         }},
        {"iat as -0",
         [](Offer& o) {
             // iat and exp are moved to 0 and 300 so that "-0" spells the real value. At now 10
             // the token is inside its window, so only the spelling can refuse it, as the plain-0
             // row accepted below shows.
             o.claims["iat"] = 0;
             o.claims["exp"] = 300;
             o.claimsSpelling = {{R"("iat":0)", R"("iat":-0)"}};
         },
         10},
        {"iat 0 is fine",
         [](Offer& o) {
             o.claims["iat"] = 0;
             o.claims["exp"] = 300;
         },
         10, true},
        {"exp as 2^64",
         [](Offer& o) {
             // 2^64 is one above the largest unsigned 64-bit value, so this exp cannot be held as
             // a uint64.
             o.claimsSpelling = {{R"("exp":1765000300)", R"("exp":18446744073709551616)"}};
         }},
        {"exp as text", [](Offer& o) { o.claims["exp"] = std::to_string(kIat + 300); }},
        {"exp missing", [](Offer& o) { o.claims.erase("exp"); }},
        {"iss of another origin", [](Offer& o) { o.claims["iss"] = "https://api.example.tesT"; }},
        {"iss missing", [](Offer& o) { o.claims.erase("iss"); }},
        {"aud as array", [](Offer& o) { o.claims["aud"] = Json::array({kAudience}); }},
        {"aud with a trailing space", [](Offer& o) { o.claims["aud"] = std::string(kAudience) + " "; }},
        {"extra claim", [](Offer& o) { o.claims["jti"] = "x"; }, kNow, true},
        {"repeated iat keeps the last",
         [](Offer& o) {
             // An iat of 1 would be far outside the window, so acceptance shows the parser kept
             // the last iat. The next row reverses the order and is refused.
             o.claimsSpelling = {{R"("iat":1765000000)", R"("iat":1,"iat":1765000000)"}};
         },
         kNow, true},
        {"repeated iat keeps the last, bad",
         [](Offer& o) {
             o.claimsSpelling = {{R"("iat":1765000000)", R"("iat":1765000000,"iat":1)"}};
         }},
        {"claims with BOM", [](Offer& o) { o.claimsText = "\xEF\xBB\xBF" + o.claims.dump(); }},
        {"claims an array", [](Offer& o) { o.claimsText = "[" + o.claims.dump() + "]"; }},
        {"no manifest claim", [](Offer& o) { o.claims.erase("manifest"); }},
    };
    // Each row starts from a fresh Offer, so no edit leaks into the next row. The row name is
    // streamed into the failure message.
    for (const TokenCase& c : cases) {
        Offer offer;
        c.edit(offer);
        std::string expected = kInvalid;
        // The expected expiry is read after the edit, so a row that changes exp and is accepted
        // expects that changed value echoed back.
        if (c.accepted) expected = acceptedOffer(offer.claims["exp"].get<std::uint64_t>());
        EXPECT_EQ(answer(offer, key, c.now), expected) << c.name;
    }
}

TEST_F(SignedManifestTest, TwoSegmentsFail) {
    const std::string token = Offer().token(key);
    // Cutting at the last dot drops the signature segment and leaves only header.payload.
    const std::string twoSegments = token.substr(0, token.rfind('.'));
    EXPECT_EQ(call(manifestRequest(Json{{"signedManifest", twoSegments}}.dump())), kInvalid);
}

TEST_F(SignedManifestTest, NonCanonicalScalarIsRefused) {
    // S + L verifies under the group equation; only the canonical-S rule refuses it.
    Offer offer;
    offer.afterSigning = [](std::string&, std::string&, std::string& s) {
        s = base64url(addGroupOrder(fromBase64url(s)));
    };
    EXPECT_EQ(answer(offer, key), kInvalid);
}

TEST_F(SignedManifestTest, SmallOrderKeysAndPointsAreRefused) {
    // The identity point as key: with R the identity and S zero, [S]B = R + [h]A
    // holds for every message, which a lenient check takes for a valid signature.
    std::array<unsigned char, 32> identity{};
    identity[0] = 1;
    std::array<unsigned char, 32> orderFour{};  // y = 0, a point of order 4
    // Each iteration swaps only the configured public key. ScopedReleaseSetup keeps that key in
    // force for its iteration.
    auto setup = testSetup(key);
    const std::string identityR = std::string(1, '\x01') + std::string(63, '\0');
    const std::string zero(64, '\0');
    for (const auto& [smallKey, signature] :
         {std::pair{identity, identityR}, std::pair{identity, zero}, std::pair{orderFour, zero}}) {
        setup.signingKeyPem = pemFromRawKey(smallKey);
        // The token is still signed with the fixture key, but afterSigning replaces the whole
        // signature, so the key used for signing plays no part.
        tovask::updates::verifier::ScopedReleaseSetup scoped(setup);
        Offer offer;
        offer.afterSigning = [sig = signature](std::string&, std::string&, std::string& s) { s = base64url(sig); };
        EXPECT_EQ(answer(offer, key), kInvalid);
    }
    // A genuine key with a small-order R and zero S.
    Offer offer;
    // Here the configured key is the fixture's genuine one. Only the signature is replaced, by the
    // identity R with zero S.
    offer.afterSigning = [&](std::string&, std::string&, std::string& s) { s = base64url(identityR); };
    EXPECT_EQ(answer(offer, key), kInvalid);
}

TEST_F(SignedManifestTest, AnotherKeysSignatureIsRefused) {
    // A freshly generated pair signs the token. kid and every claim stay the same, so only the
    // signature can fail.
    EXPECT_EQ(answer(Offer(), makeKeyPair()), kInvalid);
}

TEST_F(SignedManifestTest, BodyRules) {
    const std::string token = Offer().token(key);
    // The padding rows grow this body with trailing spaces: 131072 bytes in total are accepted and
    // 131073 are refused. The limit is therefore inclusive, and trailing whitespace counts toward
    // it.
    const std::string body = Json{{"signedManifest", token}}.dump();
    const struct {
        const char* name;
        std::string body;
        bool accepted;
    } cases[] = {
        {"largest body", body + std::string(131072 - body.size(), ' '), true},
        {"body one byte over", body + std::string(131073 - body.size(), ' '), false},
        {"other members ignored", R"({"a":[1,2],"signedManifest":")" + token + R"(","z":null})", true},
        {"repeated member keeps the last", R"({"signedManifest":"x","signedManifest":")" + token + R"("})", true},
        {"byte-order mark", "\xEF\xBB\xBF" + body, false},
        {"not an object", "[" + body + "]", false},
        {"token not a string", R"({"signedManifest":5})", false},
        {"no token", R"({"signed":")" + token + R"("})", false},
        {"text after the object", body + "x", false},
        {"empty", "", false},
    };
    // manifestRequest Base64-encodes each body, so the size limit applies to the decoded body
    // bytes, not to the request text.
    for (const auto& c : cases) {
        EXPECT_EQ(call(manifestRequest(c.body)), c.accepted ? acceptedOffer() : kInvalid) << c.name;
    }
}

// A valid token of exactly the given length, its claims padded with an unread member.
std::string tokenOfLength(const KeyPair& key, std::size_t length) {
    // An unpadded segment is 4k, 4k + 2 or 4k + 3 characters long, never 1 mod 4, so claims
    // padding alone cannot reach every total. Trying four header pad sizes shifts the remainder
    // the claims loop starts from.
    for (std::size_t headerPad = 0; headerPad < 4; ++headerPad) {
        Offer offer;
        offer.header["pad"] = std::string(headerPad, 'h');
        offer.claims["pad"] = "";
        const std::size_t base = offer.token(key).size();
        // Padding only makes the token longer, so a base already past the target cannot be
        // reached. The empty result then fails the caller's size assertion.
        if (base > length) return {};
        // Each 3 bytes of claims add 4 characters.
        for (std::size_t extra = (length - base) * 3 / 4 - 2; extra < (length - base) * 3 / 4 + 3; ++extra) {
            offer.claims["pad"] = std::string(extra, 'c');
            std::string token = offer.token(key);
            if (token.size() == length) return token;
        }
    }
    return {};
}

// 65536 characters is the largest token accepted; one character more is refused.
TEST_F(SignedManifestTest, TokenLengthLimitIsExact) {
    const std::string largest = tokenOfLength(key, 65536);
    const std::string over = tokenOfLength(key, 65537);
    // ASSERT stops here if no token of the exact length was built, because the comparisons below
    // would then check the wrong size.
    ASSERT_EQ(largest.size(), 65536u);
    ASSERT_EQ(over.size(), 65537u);
    EXPECT_EQ(call(manifestRequest(Json{{"signedManifest", largest}}.dump())), acceptedOffer());
    EXPECT_EQ(call(manifestRequest(Json{{"signedManifest", over}}.dump())), kInvalid);
}

TEST_F(SignedManifestTest, DeeplyNestedSignedValuesAreAnsweredWithoutCrashing) {
    // Nesting as deep as a token can hold, in a value passed on as given (an unsigned
    // installer's thumbprint) and in one that is refused (the build revision).
    const std::size_t depth = 20000;
    // 20000 '[' and 20000 ']' make 40000 bytes. Base64url turns that into about 53334 characters,
    // which leaves room for the rest of the claims under the 65536-character token limit.
    const std::string deep = std::string(depth, '[') + std::string(depth, ']');
    for (const char* name : {"signerThumbprint", "buildRevision"}) {
        Offer offer;
        Json& record = offer.claims["manifest"]["windows"];
        record["codeSignature"] = "NOT_SIGNED";
        record["signatureException"] = signatureException();
        // The quoted placeholder is replaced in the dumped text, so the nested arrays go in as raw
        // JSON and are never built as a Json value.
        record[name] = "@DEEP@";
        offer.claimsSpelling = {{R"("@DEEP@")", deep}};
        const std::string response = answer(offer, key);
        if (std::string_view(name) == "buildRevision") {
            EXPECT_EQ(response, kInvalid);
        } else {
            // The thumbprint must come back byte for byte, followed by sizeBytes as the next
            // member of the byte-ordered answer.
            EXPECT_TRUE(response.starts_with(R"({"ok":true,"value":{)")) << response.substr(0, 200);
            EXPECT_NE(response.find(R"("signerThumbprint":)" + deep + R"(,"sizeBytes")"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace verifiertest
