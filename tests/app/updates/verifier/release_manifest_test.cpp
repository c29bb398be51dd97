/*
 * Tests how the verifier judges a release manifest carried in an offer token's claims, and the
 * offer it returns. Each ManifestCase edits the default manifest and names either the expected
 * failure code or, when the code is empty, a change to the expected offer. run builds and sends
 * the request with the fixture key, expected builds the answer that request must produce, and
 * expectCases compares the two for each case. The helpers keep linked fields such as version, file
 * name and url consistent, so a case changes only the field it tests.
 */
#include <string>

#include "tests/app/updates/verifier/verifier_test_support.h"

namespace verifiertest {
namespace {

using ReleaseManifestTest = VerifierTest;

// Code for a malformed manifest. When a case also lacks a published record, this code is reported,
// as the schema and product cases show.
constexpr std::string_view kInvalid = "UPDATE_MANIFEST_INVALID";
constexpr std::string_view kNotPublished = "UPDATE_NOT_PUBLISHED";

// Builds the download url for a file name under the fixed file id, so url and file name agree.
std::string installerUrl(const std::string& fileName) {
    return std::string(kDownloadOrigin) + "/releases/vantrel/" + kFileId + "/" + fileName;
}

// Changes the file name and its url together, so a case tests the name itself and not a url
// mismatch.
void setFileName(Json& m, const std::string& fileName) {
    m["windows"]["fileName"] = fileName;
    m["windows"]["url"] = installerUrl(fileName);
}

// Keeps the file name in step with the version, because a file name carrying another version is
// rejected.
void setVersion(Json& m, const std::string& version) {
    m["windows"]["version"] = version;
    setFileName(m, "vantrel-" + version + "-setup-x64.exe");
}

// Mirrors setVersion on the expected offer, where the version also appears in the binding.
void offerVersion(Json& offer, const std::string& version) {
    offer["version"] = version;
    offer["binding"]["version"] = version;
    offer["fileName"] = "vantrel-" + version + "-setup-x64.exe";
    offer["url"] = installerUrl(offer["fileName"]);
}

// Turns the windows record into an unsigned one that is still accepted: the state becomes
// NOT_SIGNED, the thumbprint is removed and the support helper's signature exception is added.
void makeUnsigned(Json& m) {
    m["windows"]["codeSignature"] = "NOT_SIGNED";
    m["windows"].erase("signerThumbprint");
    m["windows"]["signatureException"] = signatureException();
}

// Expected offer for an unsigned record: the state is copied, and the thumbprint comes back as
// null.
void offerUnsigned(Json& offer) {
    offer["codeSignature"] = "NOT_SIGNED";
    offer["signerThumbprint"] = nullptr;
}

struct ManifestCase {
    const char* name;
    std::function<void(Json& manifest)> edit;
    std::string_view code;                              // empty: accepted
    std::function<void(Json& offer)> offerChange = {};  // applied to the expected offer
    // Pairs passed to the offer as claimsSpelling. The size cases use them to put raw number text
    // such as -0 or 18446744073709551616 in place of the quoted placeholder "@S@", so the sent
    // text has a spelling that a Json value set directly would not keep as written.
    std::vector<std::pair<std::string, std::string>> spelling = {};
};

// Starts from a fresh default Offer for every case, so edits never carry over between cases.
std::string run(const KeyPair& key, const ManifestCase& c) {
    Offer offer;
    c.edit(offer.claims["manifest"]);
    offer.claimsSpelling = c.spelling;
    return call(manifestRequest(offer.body(key)));
}

// For an accepted case the whole expected offer is compared, not just success, so every field the
// verifier copies out is checked.
std::string expected(const ManifestCase& c) {
    if (!c.code.empty()) return failure(c.code);
    Json offer = Json::parse(expectedOfferText());
    if (c.offerChange) c.offerChange(offer);
    return success(offer);
}

// Each comparison is tagged with the case name so that a failure names its case.
void expectCases(const KeyPair& key, std::initializer_list<ManifestCase> cases) {
    for (const ManifestCase& c : cases) EXPECT_EQ(run(key, c), expected(c)) << c.name;
}

// Case edit that sets one member of the windows record.
auto win(const char* name, Json value) {
    return [name, value](Json& m) { m["windows"][name] = value; };
}
// Case edit that removes one member of the windows record.
auto drop(const char* name) {
    return [name](Json& m) { m["windows"].erase(name); };
}

TEST_F(ReleaseManifestTest, SchemaProductAndPublication) {
    // A schemaVersion of 2, the float 1.0 or the string "1" is rejected as invalid. A windows
    // record that is missing, null, draft, lower-case published or without a status gives
    // kNotPublished. Unknown members at any level are ignored.
    expectCases(key, {
                         {"valid", [](Json&) {}, ""},
                         {"schema 2", [](Json& m) { m["schemaVersion"] = 2; }, kInvalid},
                         {"schema 1.0", [](Json& m) { m["schemaVersion"] = 1.0; }, kInvalid},
                         {"schema text", [](Json& m) { m["schemaVersion"] = "1"; }, kInvalid},
                         {"schema 1.0 and unpublished",
                          [](Json& m) {
                              // Both a format fault and an unpublished status; the format fault is
                              // the one reported.
                              m["schemaVersion"] = 1.0;
                              m["windows"]["status"] = "DRAFT";
                          },
                          kInvalid},
                         {"product in other case, unpublished",
                          [](Json& m) {
                              // A product id that differs only in case still gives kInvalid when
                              // the windows record is gone, so the product mismatch outranks the
                              // missing record.
                              m["productId"] = "Companion";
                              m.erase("windows");
                          },
                          kInvalid},
                         {"manifest an array", [](Json& m) { m = Json::array(); }, kInvalid},
                         {"no windows record", [](Json& m) { m.erase("windows"); }, kNotPublished},
                         {"windows record null", [](Json& m) { m["windows"] = nullptr; }, kNotPublished},
                         {"status draft", win("status", "DRAFT"), kNotPublished},
                         {"status lower case", win("status", "published"), kNotPublished},
                         {"status missing", drop("status"), kNotPublished},
                         {"unknown members ignored",
                          [](Json& m) {
                              // Unknown members at the top, in the windows record and in the
                              // installer object leave the default expected offer unchanged.
                              m["extra"] = 1;
                              m["windows"]["extra"] = {1, 2};
                              m["windows"]["installer"]["x"] = 0;
                          },
                          ""},
                     });
}

TEST_F(ReleaseManifestTest, VersionsFileNamesAndSizes) {
    // The 180-byte name is a 24-byte prefix, 152 'a' characters and the 4-byte .exe; name181 has
    // one more 'a'.
    const std::string name180 = "vantrel-1.0.3-setup-x64_" + std::string(152, 'a') + ".exe";
    ASSERT_EQ(name180.size(), 180u);
    const std::string name181 = "vantrel-1.0.3-setup-x64_" + std::string(153, 'a') + ".exe";
    // Builds a case that changes the file name and url in the manifest, and the same two fields in
    // the expected offer for when it passes.
    auto fileNameCase = [](const char* label, std::string name, bool passes) {
        return ManifestCase{label, [name](Json& m) { setFileName(m, name); }, passes ? "" : kInvalid,
                            [name](Json& o) {
                                o["fileName"] = name;
                                o["url"] = installerUrl(name);
                            }};
    };
    // Builds a case, named by its version, that updates version, file name and url in both the
    // manifest and the expected offer.
    auto versionCase = [](const char* v, bool passes) {
        return ManifestCase{v, [v](Json& m) { setVersion(m, v); }, passes ? "" : kInvalid,
                            [v](Json& o) { offerVersion(o, v); }};
    };
    // Manifest versions need exactly three parts, with no leading zero, sign or pre-release tag; a
    // part may reach 4294967295, and 4294967296 fails. File names may carry a suffix such as _b7,
    // but not an upper-case extension, spaces, parentheses or another version, and at most 180
    // bytes. File id and digest must be lower case. Sizes reject 0, the float 1.0, text, -0 and
    // 2^64, and they pass at 2147483648 but fail at 2147483649.
    expectCases(key, {
                         versionCase("1.2", false),
                         versionCase("1.2.3.4", false),
                         versionCase("01.2.3", false),
                         versionCase("1.2.-3", false),
                         versionCase("1.2.4294967296", false),
                         versionCase("1.2.3-rc1", false),
                         versionCase("0.0.0", true),
                         versionCase("4294967295.0.1", true),
                         {"version a number", win("version", 103), kInvalid},
                         fileNameCase("build suffix", "vantrel-1.0.3-setup-x64_b7.exe", true),
                         fileNameCase("upper-case extension", "vantrel-1.0.3-setup-x64.EXE", false),
                         fileNameCase("space and parentheses", "vantrel-1.0.3-setup-x64 (2).exe", false),
                         fileNameCase("another version", "vantrel-1.0.30-setup-x64.exe", false),
                         fileNameCase("180 bytes", name180, true),
                         fileNameCase("181 bytes", name181, false),
                         {"file name a number", win("fileName", 1), kInvalid},
                         {"file id upper case", win("fileId", "0F8E2C4A-1B3D-4E5F-8A9B-0C1D2E3F4A5B"), kInvalid},
                         {"sha256 upper case",
                          win("sha256", "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF"), kInvalid},
                         {"size 2 GiB", win("sizeBytes", 2147483648u), "",
                          [](Json& o) {
                              // An accepted size is copied into both the offer and its binding.
                              o["sizeBytes"] = 2147483648u;
                              o["binding"]["sizeBytes"] = 2147483648u;
                          }},
                         {"size over 2 GiB", win("sizeBytes", 2147483649u), kInvalid},
                         {"size 0", win("sizeBytes", 0), kInvalid},
                         {"size 1.0", win("sizeBytes", 1.0), kInvalid},
                         {"size -0", win("sizeBytes", "@S@"), kInvalid, {}, {{R"("@S@")", "-0"}}},
                         {"size 2^64", win("sizeBytes", "@S@"), kInvalid, {}, {{R"("@S@")", "18446744073709551616"}}},
                         {"size text", win("sizeBytes", "123456789"), kInvalid},
                         {"build revision 7", win("buildRevision", 7), "",
                          [](Json& o) {
                              o["buildRevision"] = 7;
                              o["binding"]["buildRevision"] = 7;
                          }},
                         {"build revision 7.0 as given", win("buildRevision", 7.0), "",
                          [](Json& o) {
                              // The float 7.0 is accepted and carried into the offer as 7.0, not
                              // turned into 7. Build revision 0 passes, while 2^53, -1 and null
                              // fail.
                              o["buildRevision"] = 7.0;
                              o["binding"]["buildRevision"] = 7.0;
                          }},
                         {"build revision 0", win("buildRevision", 0), "",
                          [](Json& o) {
                              o["buildRevision"] = 0;
                              o["binding"]["buildRevision"] = 0;
                          }},
                         {"build revision 2^53", win("buildRevision", 9007199254740992u), kInvalid},
                         {"build revision -1", win("buildRevision", -1), kInvalid},
                         {"build revision null", win("buildRevision", nullptr), kInvalid},
                     });
}

TEST_F(ReleaseManifestTest, DownloadPlatformAndInstaller) {
    // Expected url for the default file name, used as the base for the url edits.
    const std::string url = installerUrl("vantrel-1.0.3-setup-x64.exe");
    auto installer = [](const char* name, Json value) {
        return [name, value](Json& m) { m["windows"]["installer"][name] = value; };
    };
    // The case-change edit writes DL over bytes 8 and 9. The other-origin edit keeps everything
    // after the first 23 bytes and puts a different 23-byte origin in front. Platform,
    // architecture, anonymous download and each tested installer field must hold one exact value,
    // and the text "true" or "false" does not stand in for a boolean.
    expectCases(key, {
                         {"url in other case", win("url", std::string(url).replace(8, 2, "DL")), kInvalid},
                         {"url with trailing slash", win("url", url + "/"), kInvalid},
                         {"url of another origin", win("url", "https://dl.example.tesx" + url.substr(23)), kInvalid},
                         {"url missing", drop("url"), kInvalid},
                         {"platform", win("platform", "Windows"), kInvalid},
                         {"architecture", win("architecture", "arm64"), kInvalid},
                         {"anonymous download as text", win("anonymousDownload", "true"), kInvalid},
                         {"anonymous download false", win("anonymousDownload", false), kInvalid},
                         {"installer missing", drop("installer"), kInvalid},
                         {"installer type", installer("type", "NSIS"), kInvalid},
                         {"installer app id lower case", installer("appId", "{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}"),
                          kInvalid},
                         {"installer scope", installer("scope", "MACHINE"), kInvalid},
                         {"installer elevation", installer("requiresElevation", true), kInvalid},
                         {"installer elevation as text", installer("requiresElevation", "false"), kInvalid},
                         {"installer executable", installer("executableRelativePath", "Vantrel.exe"), kInvalid},
                         {"installer upgrade", installer("upgradeBehavior", "SIDE_BY_SIDE"), kInvalid},
                     });
}

TEST_F(ReleaseManifestTest, CodeSignatureAndException) {
    // Makes the record unsigned and then changes one field of its signature exception.
    auto exception = [](const char* name, Json value) {
        return [name, value](Json& m) {
            makeUnsigned(m);
            m["windows"]["signatureException"][name] = value;
        };
    };
    // A thumbprint containing a non-hex g fails, and so do one of 39 characters, a missing
    // thumbprint on a signed record and an unknown signature state. Changing any single exception
    // field from its helper value fails, even a size written as 123456789.0. Approval evidence of
    // 256 bytes passes, while 257 bytes or an empty string fails.
    expectCases(
        key, {
                 {"thumbprint with g", win("signerThumbprint", "0123456789ABCDEFabcdef0123456789ABCDEF0g"), kInvalid},
                 {"thumbprint of 39", win("signerThumbprint", "0123456789ABCDEFabcdef0123456789ABCDEF0"), kInvalid},
                 {"thumbprint missing", drop("signerThumbprint"), kInvalid},
                 {"signature state unknown", win("codeSignature", "INVALID"), kInvalid},
                 {"unsigned with exception", makeUnsigned, "", offerUnsigned},
                 {"unsigned keeps any thumbprint",
                  [](Json& m) {
                      // Once the record is unsigned, the thumbprint is not checked: even an object
                      // is accepted and passed through to the offer unchanged.
                      makeUnsigned(m);
                      m["windows"]["signerThumbprint"] = {{"a", 1}};
                  },
                  "",
                  [](Json& o) {
                      offerUnsigned(o);
                      o["signerThumbprint"] = {{"a", 1}};
                  }},
                 {"unsigned without exception",
                  [](Json& m) {
                      // An unsigned record without an exception is refused.
                      makeUnsigned(m);
                      m["windows"].erase("signatureException");
                  },
                  kInvalid},
                 {"exception kind", exception("kind", "APPROVED"), kInvalid},
                 {"exception file id", exception("fileId", "0f8e2c4a-1b3d-4e5f-8a9b-0c1d2e3f4a5c"), kInvalid},
                 {"exception sha256", exception("sha256", kImageSha), kInvalid},
                 {"exception size", exception("sizeBytes", 123456788), kInvalid},
                 {"exception size 1.0 spelled", exception("sizeBytes", 123456789.0), kInvalid},
                 {"exception version", exception("version", "1.0.4"), kInvalid},
                 {"exception for other artifacts", exception("appliesToOtherArtifacts", true), kInvalid},
                 {"evidence of 256 bytes", exception("approvalEvidence", std::string(256, 'e')), "", offerUnsigned},
                 {"evidence of 257 bytes", exception("approvalEvidence", std::string(257, 'e')), kInvalid},
                 {"evidence empty", exception("approvalEvidence", ""), kInvalid},
             });
}

TEST_F(ReleaseManifestTest, ReleaseNotesAndPublication) {
    // Edit that replaces the release notes in the windows record.
    auto notes = [](Json value) { return win("releaseNotes", std::move(value)); };
    // Expected-offer edit that sets releaseNotes to the given value.
    auto offerNotes = [](Json value) { return [value](Json& o) { o["releaseNotes"] = value; }; };
    const std::string longest(8192, 'n');
    // Missing notes give an empty object in the offer, but null or an empty object in the manifest
    // fails, and so does an fr entry. Note text must hold something other than white space, and
    // NEL and U+3000 count as white space. It may contain LF, TAB and CR but not NUL, ESC or DEL,
    // and is limited to 8192 bytes. publishedAt must be present and must not be a number.
    expectCases(key, {
                         {"no notes", drop("releaseNotes"), "", offerNotes(Json::object())},
                         {"notes null", notes(nullptr), kInvalid},
                         {"notes empty", notes(Json::object()), kInvalid},
                         {"notes in another language", notes({{"fr", "x"}}), kInvalid},
                         {"notes spaces only", notes({{"en", " \t "}}), kInvalid},
                         {"notes of NEL and ideographic space only", notes({{"en", "\u0085\u3000"}}), kInvalid},
                         {"notes with NUL", notes({{"en", std::string("a\0b", 3)}}), kInvalid},
                         {"notes with ESC", notes({{"en", "a\x1b"}}), kInvalid},
                         {"notes with DEL", notes({{"en", "a\x7f"}}), kInvalid},
                         {"notes with LF and TAB", notes({{"en", "a\n\tb\r"}}), "", offerNotes({{"en", "a\n\tb\r"}})},
                         {"notes of 8192 bytes", notes({{"zh-CN", longest}}), "", offerNotes({{"zh-CN", longest}})},
                         {"notes of 8193 bytes", notes({{"zh-CN", longest + "n"}}), kInvalid},
                         {"notes not text", notes({{"en", 1}}), kInvalid},
                         {"published at a number", win("publishedAt", 20261201), kInvalid},
                         {"published at missing", drop("publishedAt"), kInvalid},
                     });
}

TEST_F(ReleaseManifestTest, ReleaseContentOnlyChoosesTheDescriptor) {
    // Applies an edit to the windows record's releaseContent object.
    auto content = [](std::function<void(Json&)> edit) {
        return [edit](Json& m) { edit(m["windows"]["releaseContent"]); };
    };
    // Expected-offer edit that sets the chosen descriptor.
    auto descriptorIs = [](Json value) { return [value](Json& o) { o["descriptor"] = value; }; };
    const Json en = descriptorJson("en", kVideoSha, 1024);
    // Every case here is accepted: broken or inconsistent release content never rejects the
    // manifest and only leaves the descriptor null. The null cases are a missing default-locale
    // document, an extra fr document, an en document naming zh-CN, differing content ids or
    // revisions, another profile, an extra member and a descriptor with a bad size.
    expectCases(
        key, {
                 {"no release content", drop("releaseContent"), "", descriptorIs(nullptr)},
                 {"release content null", win("releaseContent", nullptr), "", descriptorIs(nullptr)},
                 {"only en, default en", content([](Json& c) {
                      // With zh-CN removed and en as the default, the en descriptor built above is
                      // the expected result.
                      c["documents"].erase("zh-CN");
                      c["defaultLocale"] = "en";
                  }),
                  "", descriptorIs(en)},
                 {"only en, default zh-CN", content([](Json& c) { c["documents"].erase("zh-CN"); }), "",
                  descriptorIs(nullptr)},
                 {"default en with both", content([](Json& c) { c["defaultLocale"] = "en"; }), "", [](Json&) {}},
                 {"no documents", content([](Json& c) { c["documents"] = Json::object(); }), "", descriptorIs(nullptr)},
                 {"documents in fr", content([](Json& c) { c["documents"]["fr"] = c["documents"]["en"]; }), "",
                  descriptorIs(nullptr)},
                 {"en says zh-CN", content([](Json& c) { c["documents"]["en"]["locale"] = "zh-CN"; }), "",
                  descriptorIs(nullptr)},
                 {"content ids differ", content([](Json& c) {
                      c["documents"]["en"] =
                          descriptorJson("en", kVideoSha, 1024, 3, "5d1f3c2a-7b6e-4f80-9a1b-2c3d4e5f6072");
                  }),
                  "", descriptorIs(nullptr)},
                 {"revisions differ",
                  content([](Json& c) { c["documents"]["en"] = descriptorJson("en", kVideoSha, 1024, 4); }), "",
                  descriptorIs(nullptr)},
                 {"profile", content([](Json& c) { c["profile"] = "other"; }), "", descriptorIs(nullptr)},
                 {"extra member", content([](Json& c) { c["x"] = nullptr; }), "", descriptorIs(nullptr)},
                 {"broken descriptor", content([](Json& c) { c["documents"]["en"]["sizeBytes"] = 65537; }), "",
                  descriptorIs(nullptr)},
             });
}

TEST_F(ReleaseManifestTest, ExpiresComesFromTheToken) {
    Offer offer;
    offer.claims["iat"] = kIat - 100;
    offer.claims["exp"] = kIat + 200;
    // Expiry values inside the manifest and its windows record that must not reach the offer.
    offer.claims["manifest"]["expires"] = 1;
    offer.claims["manifest"]["windows"]["expires"] = 2;
    // The accepted offer must carry the token's exp, kIat + 200, rather than either manifest
    // value.
    EXPECT_EQ(call(manifestRequest(offer.body(key))), acceptedOffer(kIat + 200));
}

}  // namespace
}  // namespace verifiertest
