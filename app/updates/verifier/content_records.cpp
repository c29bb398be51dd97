/*
 * Parses and cross-checks the records that link a release manifest to its release-notes documents.
 * parseReleaseContent reads an index of at most two language documents, each through
 * parseContentDescriptor, and requires them all to share one content id and revision.
 * selectContentDescriptor then picks one by language with fixed fallbacks. parseContentBinding
 * reads the installer release a document claims, and bindingEquals compares two such records field
 * by field. The parsers refuse through require with CONTENT_FORMAT, and isSemanticVersion is a
 * plain predicate.
 */
#include "app/updates/verifier/content_records.h"

#include <algorithm>

namespace tovask::updates::verifier {
namespace {

constexpr double kMaxRevision = 2147483647.0;
constexpr double kMaxDocumentBytes = 65536.0;
constexpr double kMaxSafeInteger = 9007199254740991.0;

// The text must start with a lowercase ASCII letter, then use only lowercase letters, digits and
// hyphens, at most 32 bytes in all.
bool isPlatformName(std::string_view text) {
    return !text.empty() && text.size() <= 32 && text.front() >= 'a' && text.front() <= 'z' &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

// Used for the pre-release and build parts of a version: a non-empty mix of ASCII letters, digits,
// dots and hyphens.
bool isVersionLabel(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '-';
    });
}

}  // namespace

// Writes the same seven keys that parseContentDescriptor requires.
Json ReleaseContentDescriptor::toJson() const {
    return Json{{"profile", profile}, {"contentId", contentId}, {"revision", revision},  {"locale", locale},
                {"url", url},         {"sha256", sha256},       {"sizeBytes", sizeBytes}};
}

ReleaseContentDescriptor parseContentDescriptor(const Json& value, const ReleaseSetup& setup) {
    checkObjectKeys(value, {"profile", "contentId", "revision", "locale", "url", "sha256", "sizeBytes"});
    ReleaseContentDescriptor d;
    d.profile = contentString(value["profile"]);
    require(d.profile == kContentProfile, kContentFormat);
    d.contentId = contentString(value["contentId"]);
    require(isLowercaseUuid(d.contentId), kContentFormat);
    d.sha256 = contentString(value["sha256"]);
    require(isLowercaseSha256(d.sha256), kContentFormat);
    d.locale = contentString(value["locale"]);
    require(isContentLocale(d.locale), kContentFormat);
    // The revision is read before the URL because the expected URL embeds it.
    d.revision = integerInRange(value["revision"], 1, kMaxRevision);
    // The address is derived from the other fields, so a descriptor can point nowhere else.
    const std::string expectedUrl = setup.updateApiOrigin + "/v1/public/release-content/" + d.contentId + "/" +
                                    std::to_string(d.revision) + "/" + d.locale + "/" + d.sha256 + ".json";
    // For example, revision 3 and locale "en" give updateApiOrigin +
    // "/v1/public/release-content/<contentId>/3/en/<sha256>.json".
    d.url = contentString(value["url"]);
    require(d.url == expectedUrl, kContentFormat);
    // The range of 1 to 65536 matches kMaxContentDocumentBytes, which parseContentDocument
    // enforces on the downloaded bytes.
    d.sizeBytes = integerInRange(value["sizeBytes"], 1, kMaxDocumentBytes);
    return d;
}

ReleaseContentIndex parseReleaseContent(const Json& value, const ReleaseSetup& setup) {
    checkObjectKeys(value, {"profile", "defaultLocale", "documents"});
    ReleaseContentIndex index;
    index.defaultLocale = contentString(value["defaultLocale"]);
    require(isContentLocale(index.defaultLocale), kContentFormat);
    index.profile = contentString(value["profile"]);
    require(index.profile == kContentProfile, kContentFormat);
    const Json& documents = value["documents"];
    // Only the keys "zh-CN" and "en" are allowed and none is required, but the default locale must
    // be one of them, so at least one document exists.
    checkObjectKeys(documents, {}, {"zh-CN", "en"});
    require(documents.contains(index.defaultLocale), kContentFormat);
    for (const auto& [language, item] : documents.items()) {  // ascending by name: "en" first
        ReleaseContentDescriptor descriptor = parseContentDescriptor(item, setup);
        // The key must match the descriptor's own locale, so an "en" key holding a zh-CN
        // descriptor is refused.
        require(descriptor.locale == language, kContentFormat);
        // Each descriptor is compared with all earlier ones, so every language shares one content
        // id and revision; only locale, URL, digest and size may differ.
        for (const auto& [otherLanguage, other] : index.documents) {
            (void)otherLanguage;
            require(other.contentId == descriptor.contentId && other.revision == descriptor.revision, kContentFormat);
        }
        index.documents.emplace(language, std::move(descriptor));
    }
    return index;
}

std::optional<ReleaseContentDescriptor> selectContentDescriptor(const ReleaseContentIndex& index,
                                                                std::string_view language) {
    // For example, language "fr" with default "en" misses "fr" and returns the "en" descriptor.
    // The result is nullopt only when none of the four keys is present.
    for (std::string_view candidate :
         {language, std::string_view(index.defaultLocale), std::string_view("zh-CN"), std::string_view("en")}) {
        auto it = index.documents.find(std::string(candidate));
        if (it != index.documents.end()) return it->second;
    }
    return std::nullopt;
}

ReleaseContentBinding parseContentBinding(const Json& value) {
    checkObjectKeys(value, {"productId", "platform", "architecture", "version", "fileId", "sha256", "sizeBytes"},
                    {"buildRevision"});
    ReleaseContentBinding b;
    b.productId = contentString(value["productId"]);
    require(isProductId(b.productId), kContentFormat);
    b.platform = contentString(value["platform"]);
    require(isPlatformName(b.platform), kContentFormat);
    b.architecture = contentString(value["architecture"]);
    require(isContentSlug(b.architecture), kContentFormat);
    b.version = contentString(value["version"]);
    require(isSemanticVersion(b.version), kContentFormat);
    b.fileId = contentString(value["fileId"]);
    require(isLowercaseUuid(b.fileId), kContentFormat);
    b.sha256 = contentString(value["sha256"]);
    require(isLowercaseSha256(b.sha256), kContentFormat);
    // The range ends at 2^53-1, the largest integer a double holds exactly. When the key is
    // absent, buildRevision stays empty.
    if (value.contains("buildRevision")) b.buildRevision = integerInRange(value["buildRevision"], 0, kMaxSafeInteger);
    b.sizeBytes = integerInRange(value["sizeBytes"], 1, kMaxSafeInteger);
    return b;
}

// Comparing the optionals makes two absent build revisions equal, while an absent one and 0
// differ.
bool bindingEquals(const ReleaseContentBinding& a, const ReleaseContentBinding& b) {
    return a.productId == b.productId && a.platform == b.platform && a.architecture == b.architecture &&
           a.version == b.version && a.fileId == b.fileId && a.sha256 == b.sha256 && a.sizeBytes == b.sizeBytes &&
           a.buildRevision == b.buildRevision;
}

// Accepts MAJOR.MINOR.PATCH with an optional "-pre" and "+build", at most 80 bytes. For example,
// "1.2.3-rc.1+b5": the build part "b5" is split off, then the pre-release "rc.1", leaving "1.2.3"
// for the digit check.
bool isSemanticVersion(std::string_view text) {
    if (text.empty() || text.size() > 80) return false;
    std::string_view rest = text;
    // The split at '+' comes first, so a hyphen inside the build part stays there: "1.0.0+a-b"
    // yields build "a-b" and the rest "1.0.0".
    if (const std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
        if (!isVersionLabel(rest.substr(plus + 1))) return false;
        rest = rest.substr(0, plus);
    }
    // This splits at the first hyphen, so "1.0.0-a-b" yields the pre-release "a-b".
    if (const std::size_t dash = rest.find('-'); dash != std::string_view::npos) {
        if (!isVersionLabel(rest.substr(dash + 1))) return false;
        rest = rest.substr(0, dash);
    }
    for (int part = 0; part < 3; ++part) {
        const std::size_t dot = rest.find('.');
        const std::string_view digits = part < 2 ? rest.substr(0, dot) : rest;
        if (digits.empty() || !isAsciiDigits(digits)) return false;
        if (part < 2) {
            if (dot == std::string_view::npos) return false;
            rest = rest.substr(dot + 1);
        }
    }
    return true;
}

}  // namespace tovask::updates::verifier
