/*
 * Builds the default naming rule and answers small questions about a rule held as JSON. The
 * lookups never throw: a non-object, a missing member or a member of the wrong type gives a fixed
 * answer, so they can run on settings that were never validated. needsAutomaticAccount combines
 * three of them, and namingFieldLabel also serves as the list of the eight known tag fields.
 */
#include "app/recording/naming/naming_config.h"

#include <array>
#include <utility>

namespace tovask::materials {

NamingConfig defaultNamingConfig() {
    return {
        {"version", 1},
        {"enabled", false},
        {"accountSource", "automatic"},
        {"profiles", nlohmann::json::array()},
        {"selectedProfile", ""},
        {"sessionLabel", ""},
        {"separator", "_"},
        {"tags", nlohmann::json::array({
                     {{"field", "project"}},
                     {{"field", "account"}},
                     {{"field", "date"}, {"format", "compact"}},
                     {{"field", "segment"}, {"format", "prefix"}},
                     {{"field", "time"}, {"format", "compact"}},
                 })},
    };
}

std::string namingFieldLabel(std::string_view field) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kLabels{{
        {"project", "项目"},
        {"account", "账号"},
        {"date", "录制日期"},
        {"session", "场次"},
        {"segment", "段号"},
        {"time", "开始时间"},
        {"text", "自定义文字"},
        {"processing", "处理标记"},
    }};
    // Linear search over eight entries; the comparison is exact and case-sensitive, so "Project"
    // gets no label.
    for (const auto& [word, label] : kLabels) {
        if (word == field) return std::string(label);
    }
    return {};
}

bool namingEnabled(const NamingConfig& config) {
    if (!config.is_object()) return false;
    const auto it = config.find("enabled");
    return it != config.end() && it->is_boolean() && it->get<bool>();
}

bool automaticAccountSource(const NamingConfig& config) {
    // A missing or non-text source counts as automatic, as in the default rule; only another text,
    // such as "manual", turns it off.
    if (!config.is_object()) return true;
    const auto it = config.find("accountSource");
    if (it == config.end() || !it->is_string()) return true;
    return it->get_ref<const std::string&>() == "automatic";
}

bool hasNamingTag(const NamingConfig& config, std::string_view field) {
    if (!config.is_object()) return false;
    const auto tags = config.find("tags");
    if (tags == config.end() || !tags->is_array()) return false;
    for (const auto& tag : *tags) {
        // A non-object tag, or one without "field", ends the walk with false even when a later tag
        // would match; a "field" that is not text is only skipped.
        if (!tag.is_object()) return false;
        const auto word = tag.find("field");
        if (word == tag.end()) return false;
        if (word->is_string() && word->get_ref<const std::string&>() == field) return true;
    }
    return false;
}

bool needsAutomaticAccount(const NamingConfig& config) {
    // All three must hold, so a disabled rule or a manual source never waits, whatever its tags.
    return namingEnabled(config) && automaticAccountSource(config) && hasNamingTag(config, "account");
}

}  // namespace tovask::materials
