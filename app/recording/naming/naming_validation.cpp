/*
 * Checks a naming rule in a fixed sequence and turns every problem into a ready-to-show text.
 * validateOrThrow does the checking and lets the JSON library throw on missing or mistyped
 * members; validateNamingConfig turns any such exception into one generic text.
 * namingReadinessError builds on validation, and preflight builds on readiness plus a sample file
 * name and the path length. The previews run the same name generator on a copy with sample values
 * filled in, and applyAutomaticAccount is the one function that returns a changed rule.
 */
#include "app/recording/naming/naming_validation.h"

#include <array>
#include <set>
#include <stdexcept>

#include "app/recording/naming/name_rule.h"
#include "platform/strings.h"

namespace tovask::materials {
namespace {

constexpr std::string_view kRestoreDefaultsText = "命名设置无效，请恢复默认后重新设置。";
constexpr std::string_view kAccountSourceText = "账号名称来源无效，请重新设置。";
constexpr std::string_view kCountText = "请保留 1–20 个命名标签。";
constexpr std::string_view kProfileText = "账号档案无效，请重新设置。";
constexpr std::string_view kSeparatorText = "请选择有效的分隔符。";
constexpr std::string_view kSessionLabelText = "场次备注无效，请重新设置。";
constexpr std::string_view kUnknownFieldText = "命名标签无法识别，请恢复默认。";
constexpr std::string_view kRepeatedFieldText = "同一种字段标签不能重复添加。";
constexpr std::string_view kDateTimeFormatText = "请选择有效的日期/时间格式。";
constexpr std::string_view kSegmentFormatText = "请选择有效的段号格式。";
constexpr std::string_view kEmptyProjectText = "项目：请填写项目名称，或移除“项目”标签。";
constexpr std::string_view kMalformedText = "命名设置无效，请重新选择账号和标签。";
constexpr std::string_view kAccountNotReadText =
    "尚未读取到账号名称，请打开并登录 Webcast Mate，等待读取后再录制；也可移除“账号”标签。";
constexpr std::string_view kReadinessMalformedText = "命名设置无效，请重新设置。";
constexpr std::string_view kBadSampleNameText = "生成的文件名无效，请调整命名标签。";
constexpr std::string_view kPathTooLongText = "文件名或路径过长，请缩短项目、账号或场次标签。";

// Limits for the counts step: at most 100 profiles (zero is allowed) and 1 to 20 tags, so 21 tags
// fail with kCountText.
constexpr size_t kMaxProfiles = 100;
constexpr size_t kMinTags = 1;
constexpr size_t kMaxTags = 20;
// A full path plus the reserve below must stay within 240 UTF-16 units.
constexpr size_t kMaxPathUnits = 240;
constexpr size_t kPathReserveUnits = 5;  // room for a clash suffix such as "_02"

constexpr std::string_view kAutomaticProfileId = "automatic-live-account";
constexpr std::string_view kExampleProfileId = "example";

// get_ref throws the JSON library's type error for anything but a string; callers rely on a
// surrounding catch to turn that into a text.
const std::string& textOf(const nlohmann::json& value) {
    return value.get_ref<const std::string&>();
}

std::string validateOrThrow(const NamingConfig& config) {
    // 1. The shape that every later step relies on.
    if (!config.is_object()) return std::string(kRestoreDefaultsText);
    const auto& version = config.at("version");
    const auto& enabled = config.at("enabled");
    // version must be a number equal to 1 and enabled a real boolean; a missing member makes at()
    // throw, which validateNamingConfig reports as kMalformedText.
    if (!version.is_number() || version != 1 || !enabled.is_boolean()) return std::string(kRestoreDefaultsText);

    // 2. Where the account name comes from.
    const auto source = config.find("accountSource");
    // A missing source counts as automatic; a present source that is not text throws in textOf.
    const std::string accountSource = source == config.end() ? std::string("automatic") : textOf(*source);
    if (accountSource != "automatic" && accountSource != "manual") return std::string(kAccountSourceText);

    // 3. Counts.
    const auto& profiles = config.at("profiles");
    const auto& tags = config.at("tags");
    if (!profiles.is_array() || profiles.size() > kMaxProfiles) return std::string(kCountText);
    if (!tags.is_array() || tags.size() < kMinTags || tags.size() > kMaxTags) return std::string(kCountText);

    // 4. Profiles: unique, non-empty ids (compared byte for byte), text names.
    std::set<std::string> ids;
    for (const auto& profile : profiles) {
        if (!profile.is_object()) return std::string(kMalformedText);
        const auto& id = textOf(profile.at("id"));
        // insert(...).second is false for a repeat, so the second profile with id "a" fails; an id
        // that is not text throws in textOf.
        if (id.empty() || !ids.insert(id).second) return std::string(kProfileText);
        if (!profile.at("project").is_string() || !profile.at("account").is_string()) return std::string(kProfileText);
    }

    // 5. and 6.
    const auto& separator = textOf(config.at("separator"));
    // Only these three one-character separators pass; an empty separator or "__" is refused.
    if (separator != "_" && separator != "-" && separator != " ") return std::string(kSeparatorText);
    const auto& sessionLabel = config.at("sessionLabel");
    if (!sessionLabel.is_string()) return std::string(kSessionLabelText);

    // 7. Tags.
    std::set<std::string> fields;
    for (const auto& tag : tags) {
        if (!tag.is_object()) return std::string(kMalformedText);
        const auto& field = textOf(tag.at("field"));
        if (namingFieldLabel(field).empty()) return std::string(kUnknownFieldText);
        // Fixed text tags may repeat, every other field may appear once, so a second "date" fails
        // even with another format; "fields" therefore never holds "text".
        if (field != "text" && !fields.insert(field).second) return std::string(kRepeatedFieldText);
        if (field == "date" || field == "time" || field == "segment") {
            const auto formatIt = tag.find("format");
            // A missing format becomes empty text, which neither branch accepts.
            const std::string format = formatIt == tag.end() ? std::string() : textOf(*formatIt);
            if (field == "segment") {
                if (format != "prefix" && format != "number") return std::string(kSegmentFormatText);
            } else if (format != "compact" && format != "dashed") {
                return std::string(kDateTimeFormatText);
            }
        }
        if (field == "text") {
            // Fixed text is held to the same rule as a whole name, including the 80-unit limit.
            if (auto error = validateMaterialName(textOf(tag.at("text")), true); !error.empty()) return error;
        }
    }

    // 8. The names that go into file names, only while custom naming is on.
    if (!enabled.get<bool>()) return {};
    // Throws when no profile has the selected id; the catch in validateNamingConfig turns that
    // into kMalformedText.
    const auto& profile = selectedNamingProfile(config);
    if (fields.contains("project")) {
        const auto& project = textOf(profile.at("project"));
        // The project is checked only while its tag is used, and an empty one gets its own text
        // before the general name rule runs.
        if (project.empty()) return std::string(kEmptyProjectText);
        if (auto error = validateSingleName(project); !error.empty()) return "项目：" + error;
    }
    if (fields.contains("account")) {
        const auto& account = textOf(profile.at("account"));
        // An automatic name that is still missing blocks recording, not saving.
        if (!(account.empty() && accountSource == "automatic")) {
            if (auto error = validateSingleName(account); !error.empty()) return "账号名称：" + error;
        }
    }
    if (fields.contains("session")) {
        const auto& label = textOf(sessionLabel);
        // An empty session label is allowed; a non-empty one must pass the name rule.
        if (!label.empty()) {
            if (auto error = validateSingleName(label); !error.empty()) return "场次备注：" + error;
        }
    }
    return {};
}

// `folderUnits` is the record folder's length in UTF-16 units. The sample name
// is joined to the folder with one "/" (a trailing separator is not doubled).
std::string preflight(const NamingConfig& config, size_t folderUnits, bool folderEndsWithSeparator) {
    // Readiness comes first, so a rule still waiting for its account never reaches the sample
    // name; a disabled rule gives no file name to check.
    if (auto error = namingReadinessError(config); !error.empty()) return error;
    if (!namingEnabled(config)) return {};
    std::string sample;
    try {
        const DateTime now = DateTime::currentLocal();
        // Segment 1000 gives the widest segment text a session normally reaches.
        sample = buildMaterialFileName(config, now, now, 1000, ".mp4");
    } catch (...) {
        return std::string(kBadSampleNameText);
    }
    // The 80-unit limit is off here because the whole path is measured below.
    if (!validateMaterialName(sample, false).empty()) return std::string(kBadSampleNameText);
    // Example: folder "D:/rec" is 6 units with no trailing separator, so 1 is added; a 40-unit
    // sample gives 47, and 47 plus the reserve of 5 is 52, under 240. An empty folder adds no
    // separator.
    const size_t separatorUnits = folderUnits == 0 || folderEndsWithSeparator ? 0 : 1;
    const size_t pathUnits = folderUnits + separatorUnits + *utf16Length(sample);
    if (pathUnits + kPathReserveUnits > kMaxPathUnits) return std::string(kPathTooLongText);
    return {};
}

// Both slashes count on every platform, since a folder text may use either.
bool isSeparator(wchar_t c) {
    return c == L'/' || c == L'\\';
}

}  // namespace

std::string validateNamingConfig(const NamingConfig& config) {
    // Catching everything turns missing members, wrong types and an unmatched selected profile
    // into one text, so validation itself never throws.
    try {
        return validateOrThrow(config);
    } catch (...) {
        return std::string(kMalformedText);
    }
}

std::string namingReadinessError(const NamingConfig& config) {
    if (auto error = validateNamingConfig(config); !error.empty()) return error;
    // Validation has passed, so a manual account cannot be empty here: only an unread automatic
    // account reaches kAccountNotReadText.
    try {
        if (namingEnabled(config) && hasNamingTag(config, "account") &&
            textOf(selectedNamingProfile(config).at("account")).empty()) {
            return std::string(kAccountNotReadText);
        }
    } catch (...) {
        return std::string(kReadinessMalformedText);
    }
    return {};
}

NamingConfig applyAutomaticAccount(NamingConfig config, std::string_view accountName) {
    // A manual source gets the rule back untouched, and the name is not checked.
    if (!automaticAccountSource(config)) return config;
    // An empty name passes and clears the account, which readiness then reports as not read while
    // an enabled rule uses the account tag.
    if (!accountName.empty() && !validateSingleName(accountName).empty()) {
        throw std::runtime_error("Invalid account name");
    }
    // A non-object would silently become an object below.
    if (!config.is_object()) throw std::runtime_error("Invalid naming configuration");
    // operator[] adds a null "profiles" when it is missing; null and an empty array both get the
    // new automatic profile, which is also selected.
    auto& profiles = config["profiles"];
    if (profiles.is_null() || (profiles.is_array() && profiles.empty())) {
        config["selectedProfile"] = kAutomaticProfileId;
        profiles = nlohmann::json::array({{{"id", kAutomaticProfileId}, {"project", ""}, {"account", ""}}});
    }
    const auto& selected = config.at("selectedProfile");
    for (auto& profile : config.at("profiles")) {
        // Every profile whose id equals the selected one gets the name; when none matches the rule
        // comes back unchanged, and a missing "selectedProfile" or profile "id" throws.
        if (profile.at("id") == selected) profile["account"] = std::string(accountName);
    }
    return config;
}

std::string namingPreflight(const NamingConfig& config, std::wstring_view recordFolder) {
    // The wide text's UTF-16 length cannot fail, unlike the UTF-8 overload below.
    return preflight(config, utf16Length(recordFolder), !recordFolder.empty() && isSeparator(recordFolder.back()));
}

std::string namingPreflight(const NamingConfig& config, std::string_view recordFolderUtf8) {
    // Malformed UTF-8 cannot be a folder that exists; it counts as too long.
    const auto units = utf16Length(recordFolderUtf8);
    if (!units) return std::string(kPathTooLongText);
    return preflight(config, *units, !recordFolderUtf8.empty() && isSeparator(recordFolderUtf8.back()));
}

NamingPreview namingPreview(NamingConfig config, const DateTime& sampleTime) {
    NamingPreview preview;
    try {
        auto& profiles = config.at("profiles");
        // A null "profiles" also counts as empty; a missing one makes at() throw and gives the
        // placeholder below.
        if (profiles.is_null() || profiles.empty()) {
            profiles = nlohmann::json::array({{{"id", kExampleProfileId}, {"project", ""}, {"account", ""}}});
            config["selectedProfile"] = kExampleProfileId;
        }
        auto& profile = selectedNamingProfile(config);
        const bool enabled = namingEnabled(config);
        // An unread automatic account shows a waiting text instead of a file name; the note
        // depends on whether the rule is enabled.
        if (automaticAccountSource(config) && hasNamingTag(config, "account") &&
            textOf(profile.at("account")).empty()) {
            return {"等待账号名称",
                    enabled ? "规则可保存，读取账号名称后才能录制。" : "读取账号名称后显示预览 · 规则预览，未启用",
                    false};
        }
        static constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kSamples{{
            {"project", "项目示例"},
            {"account", "账号示例"},
        }};
        // Only fields whose tag is used are filled: an empty project, or an empty manual account,
        // becomes the sample text and marks the preview as using samples.
        for (const auto& [field, sample] : kSamples) {
            if (!hasNamingTag(config, field)) continue;
            auto& value = profile.at(std::string(field));
            if (textOf(value).empty()) {
                value = std::string(sample);
                preview.samplesUsed = true;
            }
        }
        // Segment 1 and the same sample time for session and clip, so the date and time tags show
        // one moment.
        preview.fileName = buildMaterialFileName(config, sampleTime, sampleTime, 1, ".mp4");
        if (preview.samplesUsed) preview.note = "空白字段仅显示示例";
        // With both notes the line reads "空白字段仅显示示例 · 规则预览，未启用".
        if (!enabled) preview.note += preview.note.empty() ? "规则预览，未启用" : " · 规则预览，未启用";
        return preview;
    } catch (...) {
        // samplesUsed keeps whatever was set before the failure.
        return {"请检查素材命名设置", "无法预览当前规则", preview.samplesUsed};
    }
}

NamingPreview namingSummaryPreview(const NamingConfig& config, const DateTime& sampleTime) {
    // find is called only on an object; end() stands for no member otherwise.
    const auto enabled = config.is_object() ? config.find("enabled") : config.end();
    if (!config.is_object() || enabled == config.end() || !enabled->is_boolean()) {
        return {"请检查素材命名设置", "无法预览当前规则", false};
    }
    // An enabled rule gets the full preview, including its waiting text and its placeholder.
    if (enabled->get<bool>()) return namingPreview(config, sampleTime);
    // Webcast Mate's own naming, in the offset the sample time carries.
    return {sampleTime.format("yyyy-MM-dd-HH-mm-ss") + ".mp4", "Webcast Mate 默认命名 · 自定义未启用", false};
}

}  // namespace tovask::materials
