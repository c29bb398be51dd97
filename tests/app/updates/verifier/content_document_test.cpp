/*
 * Checks the verifier's rules for release-notes documents through the VerifierTest fixture.
 * call(documentRequest(bytes)) submits raw document bytes with a descriptor and compares the
 * verifier's JSON answer. expectDocumentCases takes a name, a change to the valid document and an
 * expected code, where an empty code means accepted. The helpers here return either such changes,
 * as lambdas that edit a Json document, or block values that the cases combine. Boundary cases
 * come in pairs, the largest accepted value next to the first rejected one, so a changed limit
 * shows up as exactly one failing case.
 */
#include <string>

#include "tests/app/updates/verifier/verifier_test_support.h"

namespace verifiertest {
namespace {

using ContentDocumentTest = VerifierTest;

// Expected failure codes: a format or schema breach, bytes that do not match their descriptor, and
// resources that break the manifest's own rules.
constexpr std::string_view kFormat = "CONTENT_FORMAT";
constexpr std::string_view kIntegrity = "CONTENT_INTEGRITY";
constexpr std::string_view kInvalid = "UPDATE_MANIFEST_INVALID";

// A document with no resources and the given blocks.
auto onlyBlocks(Json blocks) {
    // Empties the resource list as well, so these blocks cannot reference an image or video that
    // would then go unreferenced.
    return [blocks](Json& d) {
        d["resources"] = Json::array();
        d["blocks"] = blocks;
    };
}
// Index 0 is the valid document's image resource and index 1 its video resource, as the cases
// below use them.
auto resource(std::size_t index, const char* name, Json value) {
    return [=](Json& d) { d["resources"][index][name] = value; };
}
// Edits the nested "video" description of resource 1, not the resource's top-level members.
auto video(const char* name, Json value) {
    return [=](Json& d) { d["resources"][1]["video"][name] = value; };
}
// An image block without a caption, which the Blocks cases show is optional.
Json imageBlock(std::string_view id = kImageId) {
    return {{"type", "image"}, {"resourceId", id}, {"alt", "a"}};
}
// The poster defaults to the image resource, the only kind a poster may name.
Json videoBlock(std::string_view id = kVideoId, std::string_view poster = kImageId) {
    return {{"type", "video"}, {"resourceId", id}, {"posterId", poster}, {"title", "t"}, {"summary", "s"}};
}
Json list(bool ordered, Json items) {
    return {{"type", "list"}, {"ordered", ordered}, {"items", std::move(items)}};
}
Json item(std::string_view text) {
    return {{"content", runs(text)}};
}
// children is given as a list block, so one call builds one extra level of nesting.
Json item(std::string_view text, Json children) {
    return {{"content", runs(text)}, {"children", std::move(children)}};
}

TEST_F(ContentDocumentTest, AnsweredAsParsedWithSortedMembers) {
    // Written out of order, spaced, with escapes; answered compact and sorted.
    const std::string bytes =
        std::string("{ \"blocks\" : [ {\"type\":\"paragraph\",\"content\":[{\"text\":\"x\\u0041\\n\"}]} ],") +
        R"("schemaVersion":1.0,"resources":[],"profile":")" + kProfile + R"(","locale":"zh-CN",)" +
        R"("revision":3,"contentId":")" + kContentId + R"(","binding":)" + validBinding().dump() + "}\n";
    const std::string expected = std::string(R"({"ok":true,"value":{"binding":{"architecture":"x64","fileId":")") +
                                 kFileId + R"(","platform":"windows","productId":"companion","sha256":")" +
                                 kInstallerSha + R"(","sizeBytes":123456789,"version":"1.0.3"},)" +
                                 R"("blocks":[{"content":[{"text":"xA\n"}],"type":"paragraph"}],"contentId":")" +
                                 kContentId + R"(","locale":"zh-CN","profile":")" + kProfile +
                                 R"(","resources":[],"revision":3,"schemaVersion":1.0}})";
    EXPECT_EQ(call(documentRequest(bytes)), expected);
}

TEST_F(ContentDocumentTest, BytesMustBeTheDescribedFile) {
    std::string document = validDocument().dump();
    // Trailing spaces keep the JSON valid and pad it to exactly 65536 bytes, the largest size
    // accepted.
    const std::string largest = document + std::string(65536 - document.size(), ' ');
    const std::string bom = "\xEF\xBB\xBF" + document;
    // Shifts only the descriptor's sizeBytes and leaves the bytes and the digest in the descriptor
    // as they were.
    auto withSize = [](Json request, std::int64_t delta) {
        request["descriptor"]["sizeBytes"] = request["descriptor"]["sizeBytes"].get<std::int64_t>() + delta;
        return request;
    };
    EXPECT_EQ(call(documentRequest(largest)), success(Json::parse(largest)));
    EXPECT_EQ(call(withSize(documentRequest(largest), -1)), failure(kIntegrity));
    EXPECT_EQ(call(withSize(documentRequest(document), 1)), failure(kIntegrity));
    EXPECT_EQ(call(withSize(documentRequest(document), -1)), failure(kIntegrity));
    // A 65537-byte file cannot be described; a descriptor of the first 65536 bytes does not fit it.
    Json over = documentRequest(largest);
    over["bytes"] = base64(largest + " ");
    EXPECT_EQ(call(over), failure(kIntegrity));
    Json otherDigest = documentRequest(document);
    // Same length as the described file with its last byte replaced, so only the digest differs.
    otherDigest["bytes"] = base64(document.substr(0, document.size() - 1) + " ");
    EXPECT_EQ(call(otherDigest), failure(kIntegrity));
    // A leading byte order mark, a truncated document, trailing garbage and empty bytes are all
    // described correctly but fail to parse, so they give the format code rather than the
    // integrity code.
    EXPECT_EQ(call(documentRequest(bom)), failure(kFormat));
    EXPECT_EQ(call(documentRequest(document.substr(0, document.size() - 1))), failure(kFormat));
    EXPECT_EQ(call(documentRequest(document + "x")), failure(kFormat));
    EXPECT_EQ(call(documentRequest("")), failure(kFormat));  // no descriptor describes an empty file
}

TEST_F(ContentDocumentTest, TopLevelMembers) {
    // The valid document has exactly eight members, so any ninth is rejected. Numbers compare by
    // value, so 1.0 and 3.0 pass. contentId, revision, locale and binding must equal the expected
    // values, and "Windows" shows the comparison is case-sensitive. An empty resource list passes;
    // an empty block list does not.
    expectDocumentCases({
        {"valid", {}, ""},
        {"schema 2", [](Json& d) { d["schemaVersion"] = 2; }, kFormat},
        {"schema 1.0", [](Json& d) { d["schemaVersion"] = 1.0; }, ""},
        {"ninth member", [](Json& d) { d["extra"] = nullptr; }, kFormat},
        {"no blocks", [](Json& d) { d.erase("blocks"); }, kFormat},
        {"document an array", [](Json& d) { d = Json::array({d}); }, kFormat},
        {"profile", [](Json& d) { d["profile"] = "pelquin-release-content-v2"; }, kFormat},
        {"content id differs", [](Json& d) { d["contentId"] = "5d1f3c2a-7b6e-4f80-9a1b-2c3d4e5f6072"; }, kFormat},
        {"revision differs", [](Json& d) { d["revision"] = 4; }, kFormat},
        {"revision 3.0", [](Json& d) { d["revision"] = 3.0; }, ""},
        {"locale differs", [](Json& d) { d["locale"] = "en"; }, kFormat},
        {"binding differs", [](Json& d) { d["binding"]["sizeBytes"] = 123456788; }, kFormat},
        {"binding broken", [](Json& d) { d["binding"]["platform"] = "Windows"; }, kFormat},
        {"resources not a list", [](Json& d) { d["resources"] = Json::object(); }, kFormat},
        {"no blocks in list", [](Json& d) { d["blocks"] = Json::array(); }, kFormat},
        {"no resources", onlyBlocks({paragraph("x")}), ""},
        {"resources of another product",
         [](Json& d) {
             // Rewrites each resource's product and URL consistently, including the matching
             // extension, so that the foreign product is the case under test; it gives the
             // manifest code instead of the format code.
             for (Json& r : d["resources"]) {
                 r["productId"] = "other-app";
                 r["url"] = std::string(kDownloadOrigin) + "/assets/other-app/" + r["id"].get<std::string>() + "/" +
                            r["sha256"].get<std::string>() + (r["kind"] == "image" ? ".webp" : ".mp4");
             }
         },
         kInvalid},
    });
}

TEST_F(ContentDocumentTest, Resources) {
    // Ten distinct ids, enough for the largest case below.
    static const char* const kIds[] = {"00000000-0000-4000-8000-000000000001", "00000000-0000-4000-8000-000000000002",
                                       "00000000-0000-4000-8000-000000000003", "00000000-0000-4000-8000-000000000004",
                                       "00000000-0000-4000-8000-000000000005", "00000000-0000-4000-8000-000000000006",
                                       "00000000-0000-4000-8000-000000000007", "00000000-0000-4000-8000-000000000008",
                                       "00000000-0000-4000-8000-000000000009", "00000000-0000-4000-8000-00000000000a"};
    // Builds count image resources, each referenced by exactly one image block, so no resource is
    // left unreferenced.
    auto images = [](std::size_t count) {
        return [count](Json& d) {
            d["resources"] = Json::array();
            d["blocks"] = Json::array();
            for (std::size_t i = 0; i < count; ++i) {
                d["resources"].push_back(imageResource(kIds[i], kImageSha));
                d["blocks"].push_back(imageBlock(kIds[i]));
            }
        };
    };
    expectDocumentCases({
        {"eight referenced images", images(8), ""},
        {"nine images, eight references at most", images(9), kFormat},
        {"ten resources", images(10), kFormat},
        {"same id twice", [](Json& d) { d["resources"].push_back(d["resources"][0]); }, kFormat},
        {"image 4000 by 4000",
         [](Json& d) {
             // 4000 by 4000 passes while 4096 by 4096 fails; the single side of 4097 is tested on
             // its own below.
             resource(0, "width", 4000)(d);
             resource(0, "height", 4000)(d);
         },
         ""},
        {"image 4096 by 4096",
         [](Json& d) {
             resource(0, "width", 4096)(d);
             resource(0, "height", 4096)(d);
         },
         kFormat},
        {"image 4097 wide", resource(0, "width", 4097), kFormat},
        {"image of 10 MiB", resource(0, "sizeBytes", 10485760), ""},
        {"image over 10 MiB", resource(0, "sizeBytes", 10485761), kFormat},
        {"image as png", resource(0, "mimeType", "image/png"), kFormat},
        {"image with video member", resource(0, "video", Json::object()), kFormat},
        {"image revision 2", resource(0, "revision", 2), kFormat},
        {"image url of another origin",
         resource(0, "url",
                  std::string("https://dl.example.tesx/assets/vantrel/") + kImageId + "/" + kImageSha + ".webp"),
         kFormat},
        {"image url as mp4",
         resource(0, "url", std::string(kDownloadOrigin) + "/assets/vantrel/" + kImageId + "/" + kImageSha + ".mp4"),
         kFormat},
        {"kind audio", resource(0, "kind", "audio"), kFormat},
        {"video 1080 by 1920",
         [](Json& d) {
             // Portrait video passes; the next case changes only the height, so its width stays at
             // the default that its name gives as 1920.
             resource(1, "width", 1080)(d);
             resource(1, "height", 1920)(d);
         },
         ""},
        {"video 1920 by 1200", resource(1, "height", 1200), kFormat},
        {"video 2048 wide", resource(1, "width", 2048), kFormat},
        {"video of 50 MiB", resource(1, "sizeBytes", 52428800), ""},
        {"video over 50 MiB", resource(1, "sizeBytes", 52428801), kFormat},
        {"media over 100 MiB",
         [](Json& d) {
             // The two videos alone come to 2 × 52428800 = 104857600 bytes, which is 100 MiB, so
             // adding the image puts the media total past it.
             d["resources"][1]["sizeBytes"] = 52428800;
             Json second = videoResource("66666666-7777-4888-8999-aaaaaaaaaaab");
             second["sizeBytes"] = 52428800;
             d["resources"].push_back(second);
         },
         kFormat},
        {"30000/1001 fps", {}, ""},
        {"30/1 fps",
         [](Json& d) {
             video("frameRateNumerator", 30)(d);
             video("frameRateDenominator", 1)(d);
         },
         ""},
        {"31/1 fps",
         [](Json& d) {
             video("frameRateNumerator", 31)(d);
             video("frameRateDenominator", 1)(d);
         },
         kFormat},
        {"60/1 fps",
         [](Json& d) {
             video("frameRateNumerator", 60)(d);
             video("frameRateDenominator", 1)(d);
         },
         kFormat},
        {"no audio codec", [](Json& d) { d["resources"][1]["video"].erase("audioCodec"); }, kFormat},
        {"audio codec null", video("audioCodec", nullptr), ""},
        {"audio codec opus", video("audioCodec", "opus"), kFormat},
        {"level 15", video("level", 15), kFormat},
        {"level 42", video("level", 42), kFormat},
        {"level 30.0", video("level", 30.0), ""},
        {"profile extended", video("profile", "extended"), kFormat},
        {"codec hevc", video("codec", "hevc"), kFormat},
        {"10-bit", video("pixelFormat", "yuv420p10le"), kFormat},
        {"hdr", video("colorSpace", "hdr"), kFormat},
        {"90 s", video("durationMs", 90000), ""},
        {"over 90 s", video("durationMs", 90001), kFormat},
        {"video description missing", [](Json& d) { d["resources"][1].erase("video"); }, kFormat},
        {"video description extra member", video("bitrate", 1), kFormat},
        {"unreferenced image", [](Json& d) { d["resources"].push_back(imageResource(kIds[0], kImageSha)); }, kFormat},
    });
}

TEST_F(ContentDocumentTest, Blocks) {
    // Three list levels, one more than the accepted list inside a list.
    const Json nestedTwice = list(false, {item("a", list(false, {item("b", list(false, {item("c")}))}))});
    // Blocks 3 and 4 of the valid document are its image and video blocks, as the edits below use
    // them. Headings allow only levels 2 and 3; the alt length limit is 1200, title 600 and
    // summary 2400. BEL is refused while a C1 control passes, and an alt of only U+FEFF counts as
    // blank while one of only U+0085 does not.
    expectDocumentCases({
        {"heading 1", onlyBlocks({{{"type", "heading"}, {"level", 1}, {"content", runs("h")}}}), kFormat},
        {"heading 2", onlyBlocks({{{"type", "heading"}, {"level", 2}, {"content", runs("h")}}}), ""},
        {"heading 3", onlyBlocks({{{"type", "heading"}, {"level", 3.0}, {"content", runs("h")}}}), ""},
        {"heading 4", onlyBlocks({{{"type", "heading"}, {"level", 4}, {"content", runs("h")}}}), kFormat},
        {"paragraph with level", onlyBlocks({{{"type", "paragraph"}, {"level", 2}, {"content", runs("p")}}}), kFormat},
        {"quote", onlyBlocks({{{"type", "quote"}, {"content", runs("q")}}}), ""},
        {"unknown type", onlyBlocks({{{"type", "table"}, {"content", runs("q")}}}), kFormat},
        {"type not text", onlyBlocks({{{"type", 1}, {"content", runs("q")}}}), kFormat},
        {"block not an object", onlyBlocks({"paragraph"}), kFormat},
        {"list in a list", onlyBlocks({list(true, {item("a", list(false, {item("b")}))})}), ""},
        {"list in a list in a list", onlyBlocks({nestedTwice}), kFormat},
        {"children not a list", onlyBlocks({list(true, {item("a", paragraph("b"))})}), kFormat},
        {"list without items", onlyBlocks({list(true, Json::array())}), kFormat},
        {"ordered as text", onlyBlocks({{{"type", "list"}, {"ordered", "yes"}, {"items", {item("a")}}}}), kFormat},
        {"item with extra member", onlyBlocks({list(true, {{{"content", runs("a")}, {"x", 1}}})}), kFormat},
        {"image twice counts twice", [](Json& d) { d["blocks"].push_back(imageBlock()); }, ""},
        {"nine references to one image",
         [](Json& d) {
             d["resources"] = {imageResource()};
             d["blocks"] = Json::array();
             // Nine blocks naming one resource exceed the limit of eight, so image references are
             // counted per block, not per resource.
             for (int i = 0; i < 9; ++i) d["blocks"].push_back(imageBlock());
         },
         kFormat},
        {"two video blocks",
         [](Json& d) {
             d["resources"].push_back(videoResource("66666666-7777-4888-8999-aaaaaaaaaaab"));
             d["blocks"].push_back(videoBlock("66666666-7777-4888-8999-aaaaaaaaaaab"));
         },
         kFormat},
        {"poster a video", [](Json& d) { d["blocks"][4]["posterId"] = kVideoId; }, kFormat},
        {"image block naming the video", [](Json& d) { d["blocks"][3]["resourceId"] = kVideoId; }, kFormat},
        {"unknown resource", [](Json& d) { d["blocks"][3]["resourceId"] = "00000000-0000-4000-8000-000000000001"; },
         kFormat},
        {"image without caption", [](Json& d) { d["blocks"][3].erase("caption"); }, ""},
        {"image alt a blank", [](Json& d) { d["blocks"][3]["alt"] = " "; }, kFormat},
        {"image alt of BOM only", [](Json& d) { d["blocks"][3]["alt"] = "\uFEFF"; }, kFormat},
        {"image alt of NEL only", [](Json& d) { d["blocks"][3]["alt"] = "\u0085"; }, ""},
        {"image alt 1200", [](Json& d) { d["blocks"][3]["alt"] = std::string(1200, 'a'); }, ""},
        {"image alt 1201", [](Json& d) { d["blocks"][3]["alt"] = std::string(1201, 'a'); }, kFormat},
        {"caption 1201", [](Json& d) { d["blocks"][3]["caption"] = std::string(1201, 'a'); }, kFormat},
        {"caption empty", [](Json& d) { d["blocks"][3]["caption"] = ""; }, kFormat},
        {"alt with BEL", [](Json& d) { d["blocks"][3]["alt"] = "a\x07"; }, kFormat},
        {"alt with C1 control", [](Json& d) { d["blocks"][3]["alt"] = "a\u0090"; }, ""},
        {"title 600", [](Json& d) { d["blocks"][4]["title"] = std::string(600, 't'); }, ""},
        {"title 601", [](Json& d) { d["blocks"][4]["title"] = std::string(601, 't'); }, kFormat},
        {"summary 2400", [](Json& d) { d["blocks"][4]["summary"] = std::string(2400, 's'); }, ""},
        {"summary 2401", [](Json& d) { d["blocks"][4]["summary"] = std::string(2401, 's'); }, kFormat},
        {"video without summary", [](Json& d) { d["blocks"][4].erase("summary"); }, kFormat},
        {"only white space", onlyBlocks({paragraph(" "), paragraph("\u3000\t")}), kFormat},
        {"blank run beside text", onlyBlocks({paragraph(" "), paragraph("x")}), ""},
    });
}

// Marks come from strong, em and code with no repeats, so at most three. Text runs are 1 to 8192
// bytes, and tab, line feed and carriage return are allowed. A link must lie under the help origin
// without a fragment, and a null href is refused rather than treated as absent.
TEST_F(ContentDocumentTest, RichText) {
    auto run = [](Json value) { return onlyBlocks({{{"type", "paragraph"}, {"content", {std::move(value)}}}}); };
    const std::string help = std::string(kHelpOrigin) + "help/faq";
    expectDocumentCases({
        {"marks em em", run({{"text", "x"}, {"marks", {"em", "em"}}}), kFormat},
        {"marks empty", run({{"text", "x"}, {"marks", Json::array()}}), ""},
        {"all three marks", run({{"text", "x"}, {"marks", {"strong", "code", "em"}}}), ""},
        {"marks bold", run({{"text", "x"}, {"marks", {"bold"}}}), kFormat},
        {"four marks", run({{"text", "x"}, {"marks", {"em", "code", "strong", "em"}}}), kFormat},
        {"marks not a list", run({{"text", "x"}, {"marks", "em"}}), kFormat},
        {"text with BEL", run({{"text", "a\x07"}}), kFormat},
        {"text with DEL", run({{"text", "a\x7f"}}), kFormat},
        {"text with tab and line feed", run({{"text", "a\tb\nc\r"}}), ""},
        {"text empty", run({{"text", ""}}), kFormat},
        {"text of 8192 bytes", run({{"text", std::string(8192, 'x')}}), ""},
        {"text of 8193 bytes", run({{"text", std::string(8193, 'x')}}), kFormat},
        {"text null", run({{"text", nullptr}}), kFormat},
        {"help link", run({{"text", "x"}, {"href", help}}), ""},
        {"link off the help site", run({{"text", "x"}, {"href", "https://evil.example.com/help/faq"}}), kFormat},
        {"link with a fragment", run({{"text", "x"}, {"href", help + "#top"}}), kFormat},
        {"link null", run({{"text", "x"}, {"href", nullptr}}), kFormat},
        {"run with extra member", run({{"text", "x"}, {"style", "red"}}), kFormat},
        {"rich text empty", onlyBlocks({{{"type", "paragraph"}, {"content", Json::array()}}}), kFormat},
        {"rich text a string", onlyBlocks({{{"type", "paragraph"}, {"content", "x"}}}), kFormat},
    });
}

// A single paragraph holding count one-letter runs.
Json paragraphOfRuns(std::size_t count) {
    Json content = Json::array();
    for (std::size_t i = 0; i < count; ++i) content.push_back({{"text", "r"}});
    return {{"type", "paragraph"}, {"content", content}};
}

// count paragraphs, each holding a single run.
Json paragraphs(std::size_t count) {
    Json blocks = Json::array();
    for (std::size_t i = 0; i < count; ++i) blocks.push_back(paragraph("p"));
    return blocks;
}

TEST_F(ContentDocumentTest, NodeLimit) {
    // Counting each block, list item and run as one node, the accepted cases come to 199: 1 + 198,
    // 99 × 2, and 1 + 2 + 2 + 1 + 193. Each rejected case comes to 200.
    expectDocumentCases({
        {"198 runs", onlyBlocks({paragraphOfRuns(198)}), ""},
        {"199 runs", onlyBlocks({paragraphOfRuns(199)}), kFormat},
        {"99 paragraphs", onlyBlocks(paragraphs(99)), ""},
        {"100 paragraphs", onlyBlocks(paragraphs(100)), kFormat},
        {"list items count", onlyBlocks({list(false, Json::array({item("a"), item("b")})), paragraphOfRuns(193)}), ""},
        {"list items count, one over",
         onlyBlocks({list(false, Json::array({item("a"), item("b")})), paragraphOfRuns(194)}), kFormat},
    });
}

TEST_F(ContentDocumentTest, PlainTextLengthCountsListLinesExactly) {
    // The list yields "1. a\n2. b\n  - x\n3. c" (20 bytes), joined to the paragraph by "\n\n".
    const Json nested = list(true, {item("a"), item("b", list(false, {item("x")})), item("c")});
    // 8192 - 20 - 2 = 8170 bytes of paragraph fill the limit exactly.
    const std::size_t room = 8192 - 20 - 2;
    expectDocumentCases({
        {"exactly 8192", onlyBlocks({nested, paragraph(std::string(room, 'p'))}), ""},
        {"8193", onlyBlocks({nested, paragraph(std::string(room + 1, 'p'))}), kFormat},
        {"trimmed to 8192", onlyBlocks({nested, paragraph(std::string(room, 'p') + "\u3000 ")}), ""},
    });
    // Images give "alt\ncaption", videos "title\nsummary", separated from the rest by "\n\n".
    auto media = [](std::size_t fill) {
        return [fill](Json& d) {
            d["blocks"] = {{{"type", "image"}, {"resourceId", kImageId}, {"alt", "al"}, {"caption", "ca"}},
                           {{"type", "video"},
                            {"resourceId", kVideoId},
                            {"posterId", kImageId},
                            {"title", "ti"},
                            {"summary", "su"}},
                           paragraph(std::string(fill, 'p'))};
        };
    };
    // "al\nca" and "ti\nsu" are 5 bytes each, and each adds a 2-byte separator: 8192 - 5 - 2 - 5 -
    // 2 = 8178.
    const std::size_t mediaRoom = 8192 - 5 - 2 - 5 - 2;
    expectDocumentCases({
        {"media exactly 8192", media(mediaRoom), ""},
        {"media 8193", media(mediaRoom + 1), kFormat},
    });
}

}  // namespace
}  // namespace verifiertest
