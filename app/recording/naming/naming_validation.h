#pragma once

// Whether a naming rule may be saved, whether a recording may start under it,
// how the account name read from Webcast Mate is written into it, and what its
// previews show. Pure functions: every problem comes back as a ready-to-show
// text, empty meaning no objection.

#include <string>
#include <string_view>

#include "app/recording/naming/date_time.h"
#include "app/recording/naming/naming_config.h"

namespace tovask::materials {

struct NamingPreview {
    std::string fileName;      // the name the rule gives for the sample time, or a placeholder
    std::string note;          // a line under the preview; may be empty
    bool samplesUsed = false;  // sample values stood in for an empty project or account
};

// The first objection in a fixed order, empty when the rule may be saved.
std::string validateNamingConfig(const NamingConfig& config);
// The objection that blocks a recording: a validation failure, or an automatic
// account name that has not been read yet.
std::string namingReadinessError(const NamingConfig& config);
// Writes the account name into the selected profile (creating and selecting
// "automatic-live-account" when there is no profile). Unchanged for a manual
// account source. Throws std::runtime_error("Invalid account name") for a
// non-empty name that breaks the name rule, and the JSON library's errors for
// a malformed configuration; callers keep the configuration they had.
NamingConfig applyAutomaticAccount(NamingConfig config, std::string_view accountName);
// Empty when a recording into `recordFolder` may start under this rule: it is
// ready, and the name it gives is valid and fits the path limit with the folder.
std::string namingPreflight(const NamingConfig& config, std::wstring_view recordFolder);
// The same check for a folder given as UTF-8.
std::string namingPreflight(const NamingConfig& config, std::string_view recordFolderUtf8);
// The preview of a custom rule at `sampleTime` (segment 1, ".mp4").
NamingPreview namingPreview(NamingConfig config, const DateTime& sampleTime);
// The preview of the summary card: the custom rule's preview when naming is
// on, else Webcast Mate's own name for `sampleTime`.
NamingPreview namingSummaryPreview(const NamingConfig& config, const DateTime& sampleTime);

}  // namespace tovask::materials
