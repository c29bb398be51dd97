#include "app/updates/verifier/help_link.h"

namespace tovask::updates::verifier {
namespace {

constexpr std::size_t kMaxLinkBytes = 256;

bool isSegmentChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Every piece between separators is a non-empty run of segment characters.
bool hasOnlySegments(std::string_view rest, std::string_view separators) {
    if (rest.empty()) return false;
    bool segmentOpen = false;
    for (char c : rest) {
        if (isSegmentChar(c)) {
            segmentOpen = true;
        } else if (separators.find(c) != std::string_view::npos && segmentOpen) {
            segmentOpen = false;
        } else {
            return false;
        }
    }
    return segmentOpen;
}

}  // namespace

bool isAllowedHelpLink(std::string_view url, std::string_view webOrigin) {
    if (webOrigin.empty() || url.size() < webOrigin.size() || url.size() > kMaxLinkBytes ||
        !url.starts_with(webOrigin)) {
        return false;
    }
    const std::string_view path = url.substr(webOrigin.size());
    // "software/" is tried first; a text too short for it can only be a help page.
    if (path.starts_with("software/")) return hasOnlySegments(path.substr(9), "-");
    if (path.starts_with("help/")) return hasOnlySegments(path.substr(5), "-/");
    return false;
}

}  // namespace tovask::updates::verifier
