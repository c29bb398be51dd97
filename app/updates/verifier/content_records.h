#pragma once

// Records naming a release-notes document (descriptor), the set of them in a
// release manifest (index) and the installer release a document belongs to
// (binding). Every parser refuses with CONTENT_FORMAT.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/updates/verifier/release_setup.h"
#include "app/updates/verifier/verifier_common.h"

namespace tovask::updates::verifier {

struct ReleaseContentDescriptor {
    std::string profile;
    std::string contentId;
    std::string locale;
    std::string url;
    std::string sha256;
    std::uint64_t revision = 0;
    std::uint64_t sizeBytes = 0;

    Json toJson() const;
};

struct ReleaseContentIndex {
    std::string profile;
    std::string defaultLocale;
    std::map<std::string, ReleaseContentDescriptor> documents;  // by language
};

struct ReleaseContentBinding {
    std::string productId;
    std::string platform;
    std::string architecture;
    std::string version;
    std::string fileId;
    std::string sha256;
    std::uint64_t sizeBytes = 0;
    std::optional<std::uint64_t> buildRevision;
};

ReleaseContentDescriptor parseContentDescriptor(const Json& value, const ReleaseSetup& setup);
ReleaseContentBinding parseContentBinding(const Json& value);
ReleaseContentIndex parseReleaseContent(const Json& value, const ReleaseSetup& setup);

// The descriptor of the first language held among: language, the default, "zh-CN", "en".
std::optional<ReleaseContentDescriptor> selectContentDescriptor(const ReleaseContentIndex& index,
                                                                std::string_view language);

bool bindingEquals(const ReleaseContentBinding& a, const ReleaseContentBinding& b);

bool isSemanticVersion(std::string_view text);

}  // namespace tovask::updates::verifier
