// The block grammar of release-notes documents: paragraphs, quotes, headings,
// lists of two levels, images and one video, with rich text in runs.

#include <algorithm>
#include <array>

#include "app/updates/verifier/content_document.h"
#include "app/updates/verifier/help_link.h"

namespace tovask::updates::verifier {
namespace {

constexpr std::uint64_t kMaxNodes = 200;
constexpr std::size_t kMaxRuns = 200;
constexpr std::size_t kMaxListItems = 200;
constexpr std::size_t kMaxRunBytes = 8192;
constexpr std::size_t kMaxMarks = 3;
constexpr std::uint64_t kMaxImageReferences = 8;
constexpr std::uint64_t kMaxVideoReferences = 1;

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
        const std::size_t index = name == "em" ? 0 : name == "code" ? 1 : name == "strong" ? 2 : 3;
        format(index < seen.size() && !seen[index]);
        seen[index] = true;
    }
}

std::string parseList(DocumentCheckContext& context, const Json& block, unsigned listLevel) {
    check_object_keys(block, {"type", "ordered", "items"});
    format(block["ordered"].is_boolean());
    const bool ordered = block["ordered"].get<bool>();
    const Json& items = block["items"];
    format(items.is_array() && !items.empty() && items.size() <= kMaxListItems);
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Json& item = items[i];
        countNode(context);
        check_object_keys(item, {"content"}, {"children"});
        if (i > 0) text += '\n';
        text += std::string(2 * listLevel, ' ');
        text += ordered ? std::to_string(i + 1) + "." : std::string("-");
        text += ' ';
        text += parse_rich_text(context, item["content"]);
        if (item.contains("children")) {
            const Json& children = item["children"];
            format(isStringEqual(member(children, "type"), "list"));
            text += '\n';
            text += parse_content_block(context, children, listLevel + 1);
        }
    }
    return text;
}

}  // namespace

void check_plain_text(const Json& value, std::size_t maxBytes) {
    const std::string& text = contentString(value);
    format(!text.empty() && text.size() <= maxBytes && !trimWhiteSpace(text, WhiteSpace::Content).empty() &&
           !has_disallowed_control_char(text));
}

void reference_resource(DocumentCheckContext& context, const Json& value, std::string_view kind) {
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

std::string parse_rich_text(DocumentCheckContext& context, const Json& value) {
    format(value.is_array() && !value.empty() && value.size() <= kMaxRuns);
    std::string text;
    for (const Json& run : value) {
        countNode(context);
        check_object_keys(run, {"text"}, {"marks", "href"});
        const std::string& runText = contentString(run["text"]);
        format(!runText.empty() && runText.size() <= kMaxRunBytes && !has_disallowed_control_char(runText));
        text += runText;
        if (run.contains("marks")) checkMarks(run["marks"]);
        if (run.contains("href")) format(is_allowed_help_link(contentString(run["href"]), context.helpWebOrigin));
    }
    return text;
}

std::string parse_content_block(DocumentCheckContext& context, const Json& block, unsigned listLevel) {
    countNode(context);
    const std::string& type = contentString(member(block, "type"));
    if (type == "list" && listLevel <= 1) return parseList(context, block, listLevel);
    if (type == "paragraph" || type == "quote") {
        check_object_keys(block, {"type", "content"});
        return parse_rich_text(context, block["content"]);
    }
    if (type == "heading") {
        check_object_keys(block, {"type", "level", "content"});
        integer_in_range(block["level"], 2, 3);
        return parse_rich_text(context, block["content"]);
    }
    if (type == "image") {
        check_object_keys(block, {"type", "resourceId", "alt"}, {"caption"});
        reference_resource(context, block["resourceId"], "image");
        check_plain_text(block["alt"], 1200);
        std::string text = block["alt"].get<std::string>();
        if (block.contains("caption")) {
            check_plain_text(block["caption"], 1200);
            text += '\n';
            text += block["caption"].get<std::string>();
        }
        return text;
    }
    if (type == "video") {
        check_object_keys(block, {"type", "resourceId", "posterId", "title", "summary"});
        reference_resource(context, block["resourceId"], "video");
        reference_resource(context, block["posterId"], "image");
        check_plain_text(block["title"], 600);
        check_plain_text(block["summary"], 2400);
        return block["title"].get<std::string>() + "\n" + block["summary"].get<std::string>();
    }
    reject(kContentFormat);
}

}  // namespace tovask::updates::verifier
