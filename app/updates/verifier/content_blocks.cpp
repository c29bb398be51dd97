// The block grammar of release-notes documents: paragraphs, quotes, headings,
// lists of two levels, images and one video, with rich text in runs.

#include <algorithm>
#include <array>

#include "app/updates/verifier/content_document.h"
#include "app/updates/verifier/help_link.h"

namespace tovask::updates::verifier {
namespace {

// A single counter covers the whole document: every block, list item and text run adds one. The
// count starts at 1 for the document itself, leaving 199 for its contents.
constexpr std::uint64_t kMaxNodes = 200;
constexpr std::size_t kMaxRuns = 200;
constexpr std::size_t kMaxListItems = 200;
constexpr std::size_t kMaxRunBytes = 8192;
// There are only three mark names (em, code and strong), each allowed at most once.
constexpr std::size_t kMaxMarks = 3;
// Counted per reference across the whole document, and a video's poster counts as an image
// reference.
constexpr std::uint64_t kMaxImageReferences = 8;
constexpr std::uint64_t kMaxVideoReferences = 1;

// Every failure in this file refuses with CONTENT_FORMAT.
void format(bool ok) {
    require(ok, kContentFormat);
}

void countNode(DocumentCheckContext& context) {
    ++context.nodeCount;
    format(context.nodeCount <= kMaxNodes);
}

void checkMarks(const Json& marks) {
    format(marks.is_array() && marks.size() <= kMaxMarks);
    std::array<bool, 3> seen{};
    for (const Json& mark : marks) {
        const std::string& name = contentString(mark);
        // An unknown name maps to 3, which is past the end of seen, so it fails the check below
        // before seen is indexed.
        const std::size_t index = name == "em" ? 0 : name == "code" ? 1 : name == "strong" ? 2 : 3;
        format(index < seen.size() && !seen[index]);
        seen[index] = true;
    }
}

// listLevel is 0 for a top-level list and 1 for a nested one. Items are indented two spaces per
// level, so the second item of an ordered nested list reads "  2. text".
std::string parseList(DocumentCheckContext& context, const Json& block, unsigned listLevel) {
    checkObjectKeys(block, {"type", "ordered", "items"});
    format(block["ordered"].is_boolean());
    const bool ordered = block["ordered"].get<bool>();
    const Json& items = block["items"];
    format(items.is_array() && !items.empty() && items.size() <= kMaxListItems);
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Json& item = items[i];
        countNode(context);
        checkObjectKeys(item, {"content"}, {"children"});
        if (i > 0) text += '\n';
        text += std::string(2 * listLevel, ' ');
        text += ordered ? std::to_string(i + 1) + "." : std::string("-");
        text += ' ';
        text += parseRichText(context, item["content"]);
        if (item.contains("children")) {
            const Json& children = item["children"];
            // Only a list may nest. parseContentBlock accepts a list only at level 0 or 1, so a
            // list nested inside a nested list reaches level 2 and is rejected.
            format(isStringEqual(member(children, "type"), "list"));
            text += '\n';
            // The child list counts as a node of its own, in addition to the item that holds it.
            text += parseContentBlock(context, children, listLevel + 1);
        }
    }
    return text;
}

}  // namespace

// The value must be a non-empty string within maxBytes that is not only white space and holds no
// disallowed control character.
void checkPlainText(const Json& value, std::size_t maxBytes) {
    const std::string& text = contentString(value);
    format(!text.empty() && text.size() <= maxBytes && !trimWhiteSpace(text, WhiteSpace::Content).empty() &&
           !hasDisallowedControlChar(text));
}

// The id must name a declared resource of the given kind. The same id may be referenced more than
// once: referencedIds keeps it once, but the counters grow with each reference. Any kind other
// than "image" counts as a video.
void referenceResource(DocumentCheckContext& context, const Json& value, std::string_view kind) {
    const std::string& id = contentString(value);
    auto it = context.resources.find(id);
    format(it != context.resources.end() && it->second.kind == kind);
    context.referencedIds.insert(id);
    if (kind == "image") {
        format(++context.imageReferences <= kMaxImageReferences);
    } else {
        format(++context.videoReferences <= kMaxVideoReferences);
    }
}

std::string parseRichText(DocumentCheckContext& context, const Json& value) {
    // A run list holds between 1 and 200 runs.
    format(value.is_array() && !value.empty() && value.size() <= kMaxRuns);
    std::string text;
    for (const Json& run : value) {
        countNode(context);
        checkObjectKeys(run, {"text"}, {"marks", "href"});
        const std::string& runText = contentString(run["text"]);
        format(!runText.empty() && runText.size() <= kMaxRunBytes && !hasDisallowedControlChar(runText));
        // Runs are joined with no separator, and marks and links leave no trace in the plain text.
        text += runText;
        if (run.contains("marks")) checkMarks(run["marks"]);
        if (run.contains("href")) format(isAllowedHelpLink(contentString(run["href"]), context.helpWebOrigin));
    }
    return text;
}

std::string parseContentBlock(DocumentCheckContext& context, const Json& block, unsigned listLevel) {
    countNode(context);
    const std::string& type = contentString(member(block, "type"));
    // The type is read before the keys are checked, and a list at level 2 or deeper falls through
    // to the rejection at the end.
    if (type == "list" && listLevel <= 1) return parseList(context, block, listLevel);
    if (type == "paragraph" || type == "quote") {
        checkObjectKeys(block, {"type", "content"});
        return parseRichText(context, block["content"]);
    }
    if (type == "heading") {
        checkObjectKeys(block, {"type", "level", "content"});
        // Only heading levels 2 and 3 are accepted.
        integerInRange(block["level"], 2, 3);
        return parseRichText(context, block["content"]);
    }
    if (type == "image") {
        checkObjectKeys(block, {"type", "resourceId", "alt"}, {"caption"});
        referenceResource(context, block["resourceId"], "image");
        checkPlainText(block["alt"], 1200);
        // The plain text of an image is its alt text, followed by its caption on the next line.
        std::string text = block["alt"].get<std::string>();
        if (block.contains("caption")) {
            checkPlainText(block["caption"], 1200);
            text += '\n';
            text += block["caption"].get<std::string>();
        }
        return text;
    }
    if (type == "video") {
        checkObjectKeys(block, {"type", "resourceId", "posterId", "title", "summary"});
        referenceResource(context, block["resourceId"], "video");
        referenceResource(context, block["posterId"], "image");
        checkPlainText(block["title"], 600);
        checkPlainText(block["summary"], 2400);
        // A video block makes two references, one to the video and one to its poster image.
        return block["title"].get<std::string>() + "\n" + block["summary"].get<std::string>();
    }
    // Any other type, and any list nested too deep, ends up here.
    reject(kContentFormat);
}

}  // namespace tovask::updates::verifier
