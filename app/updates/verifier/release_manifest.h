#pragma once

// The release manifest inside a verified offer, checked against fixed
// expectations and turned into the release offer the update service holds.

#include <optional>
#include <string_view>

#include "app/updates/verifier/content_records.h"
#include "app/updates/verifier/release_setup.h"
#include "app/updates/verifier/signed_manifest.h"

namespace tovask::updates::verifier {

// The ReleaseOffer as JSON; refuses with UPDATE_NOT_PUBLISHED or UPDATE_MANIFEST_INVALID.
// Takes the manifest over: values passed on as given are moved, never deep-copied.
Json validateReleaseManifest(VerifiedManifest verified, const ReleaseSetup& setup);

bool isReleaseVersion(std::string_view text);
bool hasDisallowedFileNameChar(std::string_view text);
std::optional<ReleaseContentDescriptor> chooseOfferDescriptor(const ReleaseContentIndex& index);

}  // namespace tovask::updates::verifier
