/*
 * Checks a downloaded release-notes document: first its size and SHA-256 against the descriptor,
 * before anything is parsed, then its JSON against a closed set of top-level keys and the expected
 * binding. parseContentResource validates each declared resource and fixes its URL from the
 * download origin, product, id and digest. The resource map then seeds a DocumentCheckContext,
 * which the block grammar fills with node counts and references as parseContentBlock walks the
 * blocks. The result keeps the parsed JSON, the resources by id and the trimmed plain text of all
 * blocks, and every refusal goes through require.
 */
#include "app/updates/verifier/content_document.h"

#include <algorithm>

#include "app/updates/verifier/release_crypto.h"

namespace tovask::updates::verifier {
namespace {

// That is eight images and one video, matching the reference caps; since every resource must also
// be referenced, more could not pass anyway.
constexpr std::size_t kMaxResources = 9;
// The cap applies to the declared sizes of all resources added together.
constexpr std::uint64_t kMaxMediaBytes = 104857600;
constexpr std::size_t kMaxBlocks = 200;
constexpr std::size_t kMaxPlainTextBytes = 8192;
// The largest signed 32-bit integer.
constexpr double kMaxRevision = 2147483647.0;

void format(bool ok) {
    require(ok, kContentFormat);
}

void checkVideoDescription(const Json& video) {
    checkObjectKeys(video, {"codec", "profile", "level", "pixelFormat", "colorSpace", "audioCodec", "durationMs",
                            "frameRateNumerator", "frameRateDenominator"});
    format(isStringEqual(video["codec"], "h264"));
    const std::string& profile = contentString(video["profile"]);
    format(profile == "baseline" || profile == "main" || profile == "high");
    const std::uint64_t level = integerInRange(video["level"], 10, 41);
    // The range check comes first, then this list, so values inside the range such as 14 or 25 are
    // still refused.
    static constexpr std::uint64_t kLevels[] = {10, 11, 12, 13, 20, 21, 22, 30, 31, 32, 40, 41};
    format(std::find(std::begin(kLevels), std::end(kLevels), level) != std::end(kLevels));
    format(isStringEqual(video["pixelFormat"], "yuv420p"));
    format(isStringEqual(video["colorSpace"], "sdr"));
    // The key must be present because the key list is closed, but it may be null for a video
    // without sound.
    format(video["audioCodec"].is_null() || isStringEqual(video["audioCodec"], "aac"));
    integerInRange(video["durationMs"], 1, 90000);
    const std::uint64_t numerator = integerInRange(video["frameRateNumerator"], 1, 1000000);
    const std::uint64_t denominator = integerInRange(video["frameRateDenominator"], 1, 1000000);
    // The frame rate may be at most 30 fps, checked in integer arithmetic. For example, 30000/1001
    // gives 30000 <= 30030 and passes, while 60/1 gives 60 > 30 and fails.
    format(numerator <= 30 * denominator);
}

}  // namespace

ContentResource parseContentResource(const Json& value, const ReleaseSetup& setup) {
    checkObjectKeys(
        value, {"id", "revision", "kind", "productId", "url", "sha256", "sizeBytes", "mimeType", "width", "height"},
        {"video"});
    ContentResource r;
    r.id = contentString(value["id"]);
    format(isLowercaseUuid(r.id));
    const std::string& productId = contentString(value["productId"]);
    format(isProductId(productId));
    r.sha256 = contentString(value["sha256"]);
    format(isLowercaseSha256(r.sha256));
    // Only revision 1 is accepted.
    integerInRange(value["revision"], 1, 1);
    r.kind = contentString(value["kind"]);
    format(r.kind == "image" || r.kind == "video");
    const bool image = r.kind == "image";
    // Images: up to 10485760 bytes, sides up to 4096 and at most 16,000,000 pixels, so 4096x4096
    // (16,777,216) fails while 4000x4000 passes. Videos: up to 52428800 bytes, sides up to 1920
    // and a shorter side of at most 1080, so 1920x1080 passes and 1920x1200 fails.
    r.sizeBytes = integerInRange(value["sizeBytes"], 1, image ? 10485760 : 52428800);
    const std::uint64_t width = integerInRange(value["width"], 1, image ? 4096 : 1920);
    const std::uint64_t height = integerInRange(value["height"], 1, image ? 4096 : 1920);
    format(image ? width * height <= 16000000 : std::min(width, height) <= 1080);
    r.mimeType = contentString(value["mimeType"]);
    format(r.mimeType == (image ? "image/webp" : "video/mp4"));
    // The URL must equal downloadOrigin + "/assets/<productId>/<id>/<sha256>.webp" (or ".mp4"), so
    // it is fully determined by fields already checked.
    const std::string expectedUrl =
        setup.downloadOrigin + "/assets/" + productId + "/" + r.id + "/" + r.sha256 + (image ? ".webp" : ".mp4");
    r.url = contentString(value["url"]);
    format(r.url == expectedUrl);
    if (image) {
        format(!value.contains("video"));
    } else {
        format(value.contains("video"));
        checkVideoDescription(value["video"]);
    }
    return r;
}

// This pins the product id to one literal, whereas parseContentResource only checks its form. An
// empty array passes, and a value that is not an array fails.
bool checkResourceProductIds(const Json& resources) {
    return resources.is_array() && std::all_of(resources.begin(), resources.end(), [](const Json& resource) {
               return isStringEqual(member(resource, "productId"), "vantrel");
           });
}

CheckedContentDocument parseContentDocument(std::string_view bytes, const ReleaseContentDescriptor& descriptor,
                                            const ReleaseContentBinding& binding, const ReleaseSetup& setup) {
    // Size before digest before parsing: a foreign file costs one bounded pass at most.
    require(bytes.size() <= kMaxContentDocumentBytes && bytes.size() == descriptor.sizeBytes, kContentIntegrity);
    require(sha256Hex(bytes) == descriptor.sha256, kContentIntegrity);

    std::optional<Json> parsed = parseJsonText(bytes);
    // A nullopt from parseJsonText, meaning the text is not JSON, is refused here.
    format(parsed.has_value());
    CheckedContentDocument result;
    result.document = std::move(*parsed);
    const Json& document = result.document;
    checkObjectKeys(document,
                    {"schemaVersion", "profile", "contentId", "revision", "locale", "binding", "resources", "blocks"});
    integerInRange(document["schemaVersion"], 1, 1);
    format(isStringEqual(document["profile"], kContentProfile));
    format(isStringEqual(document["contentId"], descriptor.contentId));
    format(integerInRange(document["revision"], 1, kMaxRevision) == descriptor.revision);
    format(isStringEqual(document["locale"], descriptor.locale));
    // The embedded binding is parsed with the same rules and must match field for field, including
    // whether buildRevision is present.
    format(bindingEquals(parseContentBinding(document["binding"]), binding));

    const Json& resources = document["resources"];
    format(resources.is_array() && resources.size() <= kMaxResources);
    std::uint64_t mediaBytes = 0;
    for (const Json& item : resources) {
        ContentResource resource = parseContentResource(item, setup);
        mediaBytes += resource.sizeBytes;
        const std::string id = resource.id;
        // A second resource with the same id makes emplace return false, which refuses the
        // document.
        format(result.resources.emplace(id, std::move(resource)).second);
    }
    format(mediaBytes <= kMaxMediaBytes);

    DocumentCheckContext context;
    context.resources = result.resources;
    context.helpWebOrigin = setup.helpWebOrigin;
    const Json& blocks = document["blocks"];
    format(blocks.is_array() && !blocks.empty() && blocks.size() <= kMaxBlocks);
    std::string text;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // Blocks are separated by a blank line in the plain text.
        if (i > 0) text += "\n\n";
        text += parseContentBlock(context, blocks[i], 0);
    }
    const std::string_view trimmed = trimWhiteSpace(text, WhiteSpace::Content);
    // The 8192-byte limit applies to the text after trimming.
    format(!trimmed.empty() && trimmed.size() <= kMaxPlainTextBytes);
    // Every referenced id was found among the resources, so equal sizes mean every declared
    // resource is referenced at least once.
    format(context.referencedIds.size() == result.resources.size());
    result.plainText = std::string(trimmed);
    return result;
}

}  // namespace tovask::updates::verifier
