#pragma once

#include <string_view>

namespace tovask::updates::verifier {

// Whether release notes may link to the text: only the maker's help and
// software pages, made of lower-case letter and digit segments.
bool isAllowedHelpLink(std::string_view url, std::string_view webOrigin);

}  // namespace tovask::updates::verifier
