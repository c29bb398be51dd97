#pragma once

// The user's rule for naming recorded material. It stays a JSON value
// everywhere (settings, naming request file, journals): every reader looks
// members up by key and must cope with a malformed object.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tovask::materials {

using NamingConfig = nlohmann::json;

// "version" 1, "enabled" false, "accountSource" "automatic", no profiles, an
// empty "selectedProfile" and "sessionLabel", "separator" "_" and the tags
// project, account, date (compact), segment (prefix), time (compact).
NamingConfig defaultNamingConfig();

// The display label of a tag field word; empty for any unknown word, which is
// what makes the validator reject it.
std::string namingFieldLabel(std::string_view field);

// "enabled" when it is a boolean of an object; false otherwise.
bool namingEnabled(const NamingConfig& config);
// True unless "accountSource" is a text other than "automatic".
bool automaticAccountSource(const NamingConfig& config);
// Whether some tag has this "field". Walks the tags in order and gives up
// (false) at the first malformed tag before a match.
bool hasNamingTag(const NamingConfig& config, std::string_view field);
// Custom naming is on, the account comes from Webcast Mate and an account tag
// is used: only then does a recording wait for the account name.
bool needsAutomaticAccount(const NamingConfig& config);

}  // namespace tovask::materials
