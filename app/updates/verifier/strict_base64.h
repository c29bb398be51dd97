#pragma once

// Canonical Base64 decoders (RFC 4648). Library decoders accept whitespace,
// missing padding or stray bits; every such variation of a signed or hashed
// text must be refused here, so these accept exactly one spelling per byte string.

#include <optional>
#include <string>
#include <string_view>

namespace tovask::updates::verifier {

// Standard alphabet with "=" padding required where RFC 4648 section 4 puts it.
std::optional<std::string> decodeBase64(std::string_view text);

// URL-safe alphabet (section 5) without any padding.
std::optional<std::string> decodeBase64Url(std::string_view text);

}  // namespace tovask::updates::verifier
