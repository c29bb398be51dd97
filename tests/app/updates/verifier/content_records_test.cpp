/*
 * Tests the verifier's checks on content descriptors and build bindings with tables of cases. Each
 * case gives a name, an edit to the default document, the expected code (empty means accepted)
 * and, optionally, an edit to the request. The descriptor cases need identity fields such as
 * revision and content id to agree between document and request, so the helpers rebuild the
 * request descriptor whenever a case changes them in the document. Most binding cases write the
 * same value into both sides, so that only the value's own format decides the result.
 */
#include <string>

#include "tests/app/updates/verifier/verifier_test_support.h"

namespace verifiertest {
namespace {

using ContentRecordsTest = VerifierTest;

// Every rejected case in this file expects this code.
constexpr std::string_view kFormat = "CONTENT_FORMAT";

// A descriptor for the same bytes with other identity fields (its address follows them).
auto describeAs(std::uint64_t revision, std::string_view contentId = kContentId) {
    // The content id is copied into a std::string because the lambda outlives the call, and a
    // string_view argument could point at a temporary. Locale, digest and size are read back from
    // the current descriptor, so the described bytes stay the same.
    return [revision, contentId = std::string(contentId)](Json& request) {
        // A copy, so the fields read below stay valid while the descriptor is replaced.
        const Json d = request["descriptor"];
        request["descriptor"] = descriptorJson(d["locale"].get<std::string>(), d["sha256"].get<std::string>(),
                                               d["sizeBytes"].get<std::uint64_t>(), revision, contentId);
    };
}
// Sets or adds one member of the request descriptor and leaves the rest as built, so only that
// member can cause a rejection.
auto descriptorMember(const char* name, Json value) {
    return [name, value](Json& request) { request["descriptor"][name] = value; };
}
// Sets the document's revision. Cases pair it with describeAs so the request descriptor carries
// the same number.
auto revision(Json value) {
    return [value](Json& document) { document["revision"] = value; };
}

TEST_F(ContentRecordsTest, Descriptor) {
    // Wraps a string edit of the request descriptor's url: it reads the url, edits a copy and
    // writes it back.
    const auto url = [](std::function<void(std::string&)> edit) {
        return [edit](Json& request) {
            std::string u = request["descriptor"]["url"];
            edit(u);
            request["descriptor"]["url"] = u;
        };
    };
    // The revision cases fix the range: 0 and 2147483648 are rejected, while 1 and 2147483647
    // pass. A whole-valued 5.0 in the request counts as 5, but 5.5 and the string "5" are rejected
    // even though the document says 5. An added member, even a null one, fails, and so do a
    // missing or null descriptor or url and sizes of 0 or 65537.
    expectDocumentCases({
        {"valid", {}, ""},
        {"revision 0", revision(0), kFormat, describeAs(0)},
        {"revision 1", revision(1), "", describeAs(1)},
        {"revision 2147483647", revision(2147483647), "", describeAs(2147483647)},
        {"revision 2147483648", revision(2147483648u), kFormat, describeAs(2147483648u)},
        {"revision 5.0 is 5", revision(5), "",
         [](Json& r) {
             // Builds the matching descriptor first and then overrides only the revision, so the
             // number's spelling is the only difference.
             describeAs(5)(r);
             r["descriptor"]["revision"] = 5.0;
         }},
        {"revision 5.5", revision(5), kFormat,
         [](Json& r) {
             describeAs(5)(r);
             r["descriptor"]["revision"] = 5.5;
         }},
        {"revision as text", revision(5), kFormat,
         [](Json& r) {
             describeAs(5)(r);
             r["descriptor"]["revision"] = "5";
         }},
        {"size 65537", {}, kFormat, descriptorMember("sizeBytes", 65537)},
        {"size 0", {}, kFormat, descriptorMember("sizeBytes", 0)},
        {"eighth member null", {}, kFormat, descriptorMember("extra", nullptr)},
        {"no url", {}, kFormat, [](Json& r) { r["descriptor"].erase("url"); }},
        {"no descriptor", {}, kFormat, [](Json& r) { r.erase("descriptor"); }},
        {"descriptor null", {}, kFormat, [](Json& r) { r["descriptor"] = nullptr; }},
        {"url of another host", {}, kFormat, url([](std::string& u) { u.replace(8, 3, "cdn"); })},
        {"url with upper-case digest", {}, kFormat, url([](std::string& u) {
             // Upper-cases the 64 characters that end five bytes before the end of the url. For a
             // 100-byte url that is bytes 31 to 94; the rest stays as built.
             for (std::size_t i = u.size() - 69; i < u.size() - 5; ++i) u[i] = static_cast<char>(std::toupper(u[i]));
         })},
        {"url with trailing slash", {}, kFormat, url([](std::string& u) { u += "/"; })},
        {"url with query", {}, kFormat, url([](std::string& u) { u += "?v=1"; })},
        {"digest in upper case",
         {},
         kFormat,
         [](Json& r) {
             std::string sha = r["descriptor"]["sha256"];
             for (char& c : sha) c = static_cast<char>(std::toupper(c));
             // Rebuilds the descriptor with locale zh-CN, the same size, the default revision and
             // content id, and the upper-cased digest, so the digest's case is the change under
             // test.
             r["descriptor"] = descriptorJson("zh-CN", sha, r["descriptor"]["sizeBytes"].get<std::uint64_t>());
         }},
        {"content id in upper case", [](Json& d) { d["contentId"] = "5D1F3C2A-7B6E-4F80-9A1B-2C3D4E5F6071"; }, kFormat,
         describeAs(3, "5D1F3C2A-7B6E-4F80-9A1B-2C3D4E5F6071")},
        {"locale fr", {}, kFormat, descriptorMember("locale", "fr")},
        {"profile", {}, kFormat, descriptorMember("profile", "pelquin-release-content-v2")},
    });
}

TEST_F(ContentRecordsTest, Binding) {
    // Builds a case that writes the same binding member into document and request and expects
    // acceptance, so agreement is given and only the value's format decides.
    auto both = [](const char* name, Json value) {
        return DocumentCase{name, [name, value](Json& d) { d["binding"][name] = value; }, "",
                            [name, value](Json& r) { r["binding"][name] = value; }};
    };
    // Same as both, but the case expects the format code.
    auto bothFail = [&](const char* name, Json value) {
        DocumentCase c = both(name, std::move(value));
        c.code = kFormat;
        return c;
    };
    // Names the case after the version string itself and writes that string into both bindings.
    auto version = [&](const char* v, bool passes) {
        DocumentCase c = both("version", v);
        c.name = v;
        c.code = passes ? "" : kFormat;
        return c;
    };
    // A build revision of 0 on only one side fails, and so does a pair of differing revisions,
    // while 0 on both passes. Build revisions and sizes pass at 9007199254740991 (2^53−1) and fail
    // at 2^53. Versions here accept leading zeros and empty pre-release parts. They reject two or
    // four parts, a v prefix, an empty pre-release or build part, and a second plus sign.
    expectDocumentCases({
        {"request binding with build revision 0", {}, kFormat, [](Json& r) { r["binding"]["buildRevision"] = 0; }},
        {"document binding with build revision 0", [](Json& d) { d["binding"]["buildRevision"] = 0; }, kFormat},
        both("buildRevision", 0),
        both("buildRevision", 9007199254740991u),
        bothFail("buildRevision", 9007199254740992u),
        bothFail("buildRevision", -1),
        {"build revisions differ", [](Json& d) { d["binding"]["buildRevision"] = 1; }, kFormat,
         [](Json& r) { r["binding"]["buildRevision"] = 2; }},
        {"request binding missing", {}, kFormat, [](Json& r) { r.erase("binding"); }},
        bothFail("extra", 1),
        {"versions differ", [](Json& d) { d["binding"]["version"] = "1.0.4"; }, kFormat},
        version("1.0.2", true),
        version("10.20.30-beta.1+build.7", true),
        version("1.0.0-rc-1", true),
        version("01.2.3", true),
        version("1.2.3-a..b", true),
        version("1.0", false),
        version("1.0.0.0", false),
        version("v1.0.0", false),
        version("1.0.0-", false),
        version("1.0.0+", false),
        version("1.0.0+a+b", false),
        version("1..0", false),
        both("platform", "windows"),
        bothFail("platform", "9x"),
        bothFail("platform", "-x"),
        bothFail("platform", std::string(33, 'w')),
        both("architecture", "9x"),
        bothFail("architecture", "-x"),
        bothFail("architecture", "X64"),
        both("productId", "9-companion"),
        both("productId", std::string(120, 'p')),
        bothFail("productId", std::string(121, 'p')),
        bothFail("productId", "-companion"),
        bothFail("productId", ""),
        bothFail("fileId", "0f8e2c4a1b3d4e5f8a9b0c1d2e3f4a5b"),
        bothFail("sha256", "00"),
        both("sizeBytes", 9007199254740991u),
        both("sizeBytes", 5.0),
        bothFail("sizeBytes", 9007199254740992u),
        bothFail("sizeBytes", 0),
        bothFail("sizeBytes", "5"),
    });
}

}  // namespace
}  // namespace verifiertest
