/*
 * Checks release_verifier_call and release_verifier_free directly with raw request bytes and
 * compares each answer as exact text. It covers the request size limit, null and empty input, the
 * strict JSON reading of requests, the spelling of now, canonical standard Base64 in bytes, bytes
 * of the wrong type, and signing keys that cannot be read.
 */
#include <string>

#include "app/updates/verifier/release_verifier.h"
#include "tests/app/updates/verifier/verifier_test_support.h"

namespace verifiertest {
namespace {

using VerifierInterfaceTest = VerifierTest;

// Every refusal that is not a content-format fault expects this one answer.
const std::string kInvalid = failure("UPDATE_MANIFEST_INVALID");

TEST_F(VerifierInterfaceTest, RequestSizeLimitIsExact) {
    const std::string link = Json{{"op", "link"}, {"url", std::string(kHelpOrigin) + "help/a"}}.dump();
    // Spaces after the object are allowed, so padding with them makes a valid request of exactly
    // RELEASE_VERIFIER_MAX_REQUEST_BYTES (524288) bytes. That request succeeds, and one byte more
    // is refused.
    std::string largest = link + std::string(RELEASE_VERIFIER_MAX_REQUEST_BYTES - link.size(), ' ');
    ASSERT_EQ(largest.size(), 524288u);
    EXPECT_EQ(call(largest), success(true));
    EXPECT_EQ(call(largest + " "), kInvalid);
    // A default string_view passes a null pointer with size 0, and the next line passes a non-null
    // empty string. Both are refused.
    EXPECT_EQ(call(std::string_view()), kInvalid);
    EXPECT_EQ(call(std::string_view("", 0)), kInvalid);
}

TEST_F(VerifierInterfaceTest, NullRequestIsAnsweredAndNullResponseIsIgnoredOnFree) {
    // A null pointer with a nonzero size still gets an allocated failure answer, which must be
    // released through release_verifier_free. free also accepts null.
    char* response = release_verifier_call(nullptr, 10);
    ASSERT_NE(response, nullptr);
    EXPECT_STREQ(response, kInvalid.c_str());
    release_verifier_free(response);
    release_verifier_free(nullptr);
}

TEST_F(VerifierInterfaceTest, RequestsThatAreNotAKnownOperation) {
    const std::string url = std::string(kHelpOrigin) + "help/a";
    // Only a JSON object whose op is exactly a known name is served: a different case, a trailing
    // space or an unknown name is refused. Whitespace after the object is allowed. Other trailing
    // text, a second value, a trailing comma, a comment, ill-formed UTF-8, a byte-order mark or an
    // embedded NUL is refused.
    struct Case {
        std::string request;
        std::string expected;
    } cases[] = {
        {"[]", kInvalid},
        {R"("link")", kInvalid},
        {"{}", kInvalid},
        {R"({"op":null,"url":"x"})", kInvalid},
        {R"({"op":"LINK","url":"x"})", kInvalid},
        {R"({"op":"link ","url":"x"})", kInvalid},
        {R"({"op":"verify","url":"x"})", kInvalid},
        {R"({"op":"link","url":"x"})", success(false)},
        {R"({"op":"link","url":"x"} )"
         "\n\t",
         success(false)},
        {R"({"op":"link","url":"x"} x)", kInvalid},
        {R"({"op":"link","url":"x"}{})", kInvalid},
        {R"({"op":"link","url":"x",})", kInvalid},
        {R"({"op":"link","url":"x"} /* note */)", kInvalid},
        {"{\"op\":\"link\",\"url\":\"\xFF\"}", kInvalid},
        {"{\"op\":\"link\",\"url\":\"\xC3\"}", kInvalid},
        {"{\"op\":\"link\",\"url\":\"\xED\xA0\x80\"}", kInvalid},  // a surrogate written in UTF-8
        {"\xEF\xBB\xBF{\"op\":\"link\",\"url\":\"x\"}", kInvalid},
        {std::string("{\"op\":\"link\",\"url\":\"x\"}\0", 24), kInvalid},
        {std::string("{\"op\":\"link\",\"url\":\"x\"}\0[", 25), kInvalid},
        {std::string("{\"op\":\"link\",\"url\":\"x\0\"}", 24), kInvalid},
        // A repeated member keeps its last occurrence.
        {R"({"op":"manifest","op":"link","url":"x"})", success(false)},
        {R"({"op":"link","url":5,"url":")" + url + R"("})", success(true)},
        {R"({"op":"link","url":")" + url + R"(","url":5})", kInvalid},
        // Members the verifier does not read change nothing.
        {R"({"op":"link","url":")" + url + R"(","now":-1,"bytes":[1,{"a":null}]})", success(true)},
    };
    // Requests hold raw bytes, including NULs, so call gets each std::string with its full size
    // rather than as a C string.
    for (const Case& c : cases) EXPECT_EQ(call(c.request), c.expected) << c.request;
}

TEST_F(VerifierInterfaceTest, DeepNestingInAnUnreadMemberIsHarmless) {
    const std::string prefix = R"({"op":"link","url":"x","deep":)";
    // The nesting fills the request to one byte under the limit. With a 30-byte prefix, (524288 −
    // 30 − 1) / 2 = 262128, so 30 + 524256 + 1 = 524287 bytes.
    const std::size_t depth = (RELEASE_VERIFIER_MAX_REQUEST_BYTES - prefix.size() - 1) / 2;
    const std::string request = prefix + std::string(depth, '[') + std::string(depth, ']') + "}";
    // success(false) shows that the unread member was skipped without failing on depth and that
    // the link check still ran.
    EXPECT_EQ(call(request), success(false));
}

TEST_F(VerifierInterfaceTest, NowMustBeAPlainUnsigned64BitInteger) {
    // A token issued at 0 is valid at now 0, so only the spelling of "now" decides.
    Offer offer;
    offer.claims["iat"] = 0;
    offer.claims["exp"] = 300;
    // bytes is the standard padded Base64 of the signed body.
    const std::string bytes = base64(offer.body(key));
    const auto request = [&](const std::string& now) {
        return R"({"op":"manifest","bytes":")" + bytes + R"(","now":)" + now + "}";
    };
    // Plain 0 is accepted. Every spelling below is refused: negative zero, a fraction, an
    // exponent, a negative value, a value past 2^64 − 1, a string, null and a boolean.
    EXPECT_EQ(call(request("0")), acceptedOffer(300));
    for (const char* now : {"-0", "0.0", "0e0", "-1", "1.0", "18446744073709551616", "\"0\"", "null", "true"}) {
        EXPECT_EQ(call(request(now)), kInvalid) << now;
    }
    // The largest value is a number; the token then fails on its expiry.
    EXPECT_EQ(call(request("18446744073709551615")), kInvalid);
    // A manifest request with no now is refused.
    EXPECT_EQ(call(R"({"op":"manifest","bytes":")" + bytes + R"("})"), kInvalid);
}

TEST_F(VerifierInterfaceTest, BytesMustBeCanonicalStandardBase64) {
    const std::string offerBody = Offer().body(key);
    // A body whose encoding ends in "==", so that padding can be left out.
    const std::string body = offerBody + std::string((4 - offerBody.size() % 3) % 3, ' ');
    ASSERT_EQ(body.size() % 3, 1u);
    const std::string good = base64(body);
    std::string lastBitSet = good;
    // The third-from-last character is the symbol before "==". Its index is a multiple of 16 (A,
    // Q, g or w), so the next ASCII character is the next index, for example 'Q' (16) to 'R' (17),
    // which sets an unused bit.
    lastBitSet[lastBitSet.size() - 3] = static_cast<char>(lastBitSet[lastBitSet.size() - 3] + 1);
    // Bad forms, in order: padding dropped, one '=' dropped, extra padding, a line break, a space,
    // an '=' in place of a symbol, and a stray bit.
    const std::string variants[] = {
        good.substr(0, good.size() - 2),
        good.substr(0, good.size() - 1),
        good + "==",
        good.substr(0, 40) + "\n" + good.substr(40),
        good.substr(0, 40) + " " + good.substr(40),
        good.substr(0, 40) + "=" + good.substr(41),
        lastBitSet,
    };
    EXPECT_EQ(call(Json{{"op", "manifest"}, {"bytes", good}, {"now", kNow}}), acceptedOffer());
    const std::string document = validDocument().dump();
    const std::string documentBytes = base64(document);
    for (const std::string& bytes : variants) {
        EXPECT_EQ(call(Json{{"op", "manifest"}, {"bytes", bytes}, {"now", kNow}}), kInvalid) << bytes.size();
        // In a document request the same bad encodings give CONTENT_FORMAT instead of the generic
        // answer.
        Json request = documentRequest(document);
        request["bytes"] = bytes;
        EXPECT_EQ(call(request), failure("CONTENT_FORMAT")) << bytes.size();
    }
    // The URL-safe alphabet is not standard Base64.
    std::string urlSafe = documentBytes;
    for (char& c : urlSafe) c = c == '+' ? '-' : c == '/' ? '_' : c;
    // The swap changes something only if the encoding contains '+' or '/'. Otherwise there is
    // nothing to check.
    if (urlSafe != documentBytes) {
        Json request = documentRequest(document);
        request["bytes"] = urlSafe;
        EXPECT_EQ(call(request), failure("CONTENT_FORMAT"));
    }
}

TEST_F(VerifierInterfaceTest, BytesThatAreNotAStringAreNotAFormatFault) {
    // bytes that are not a string is a fault in the request's shape, answered with the generic
    // failure in both ops, unlike an undecodable string, which gives CONTENT_FORMAT.
    for (const Json& bytes : {Json(5), Json(nullptr), Json::array()}) {
        Json request = documentRequest(validDocument().dump());
        request["bytes"] = bytes;
        EXPECT_EQ(call(request), kInvalid) << bytes;
        EXPECT_EQ(call(Json{{"op", "manifest"}, {"bytes", bytes}, {"now", kNow}}), kInvalid) << bytes;
    }
    Json request = documentRequest(validDocument().dump());
    request.erase("bytes");
    EXPECT_EQ(call(request), kInvalid);
}

TEST_F(VerifierInterfaceTest, AnUnreadableSigningKeyFailsEveryManifest) {
    const std::string body = Offer().body(key);
    auto setupWith = [&](std::string pem) {
        auto setup = testSetup(key);
        setup.signingKeyPem = std::move(pem);
        return setup;
    };
    // Three unusable keys: empty text, the PEM cut after 60 characters, and the PEM with the 16
    // characters that encode its 12-byte prefix replaced by another 16-character prefix.
    const std::string pem = pemFromRawKey(key.publicKey);
    for (const std::string& broken :
         {std::string(), pem.substr(0, 60),
          std::string("-----BEGIN PUBLIC KEY-----\n") + "MCowBQYDK2VuAyEA" + pem.substr(43)}) {
        // Each broken key is in force only for its iteration. The manifest, valid for the real
        // key, is refused under every one of them.
        tovask::updates::verifier::ScopedReleaseSetup scoped(setupWith(broken));
        EXPECT_EQ(call(manifestRequest(body)), kInvalid);
    }
}

}  // namespace
}  // namespace verifiertest
