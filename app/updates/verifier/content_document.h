#pragma once

// A release-notes document: checked byte for byte against the descriptor of
// the signed offer, then against a closed schema with fixed limits.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "app/updates/verifier/content_records.h"
#include "app/updates/verifier/release_setup.h"
#include "app/updates/verifier/verifier_common.h"

namespace tovask::updates::verifier {

inline constexpr std::size_t kMaxContentDocumentBytes = 65536;

struct ContentResource {
    std::string id;
    std::string kind;  // "image" or "video"
    std::string url;
    std::string sha256;
    std::string mimeType;
    std::uint64_t sizeBytes = 0;
};

// What the block grammar shares while one document is checked.
struct DocumentCheckContext {
    std::map<std::string, ContentResource> resources;
    std::set<std::string> referencedIds;
    std::uint64_t nodeCount = 1;  // the document itself
    std::uint64_t imageReferences = 0;
    std::uint64_t videoReferences = 0;
    std::string_view helpWebOrigin;
};

struct CheckedContentDocument {
    Json document;
    std::map<std::string, ContentResource> resources;
    std::string plainText;
};

// Refuses with CONTENT_INTEGRITY (size or digest) or CONTENT_FORMAT.
CheckedContentDocument parseContentDocument(std::string_view bytes, const ReleaseContentDescriptor& descriptor,
                                            const ReleaseContentBinding& binding, const ReleaseSetup& setup);

ContentResource parseContentResource(const Json& value, const ReleaseSetup& setup);

// Every resource belongs to this product.
bool checkResourceProductIds(const Json& resources);

// Block grammar (all refuse with CONTENT_FORMAT). Each gives the plain text of what it checked.
std::string parseContentBlock(DocumentCheckContext& context, const Json& block, unsigned listLevel);
std::string parseRichText(DocumentCheckContext& context, const Json& value);
void referenceResource(DocumentCheckContext& context, const Json& value, std::string_view kind);
void checkPlainText(const Json& value, std::size_t maxBytes);

}  // namespace tovask::updates::verifier
