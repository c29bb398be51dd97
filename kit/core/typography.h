#pragma once

// The type ramp and the kit's font family names.

#include <QObject>
#include <QString>

#include "kit/core/theme_tokens.h"

// Lives in the global namespace so that widgets can declare properties of type
// Typography::FontRole.
class Typography {
    Q_GADGET
public:
    enum class FontRole {
        Caption = 0,
        Body = 1,
        BodyStrong = 2,
        BodyLarge = 3,
        BodyLargeStrong = 4,
        Subtitle = 5,
        Title = 6,
        TitleLarge = 7,
        Display = 8,
    };
    Q_ENUM(FontRole)
};

namespace fluent {

// Plain character constants, so copies made during static initialisation never
// see an unconstructed object.
inline constexpr char kTextFontFamily[] = "Ombrekit UI Text";
inline constexpr char kHeadingFontFamily[] = "Ombrekit UI Heading";
inline constexpr char kDisplayFontFamily[] = "Ombrekit UI Display";
inline constexpr char kCjkFallbackFontFamily[] = "Ombrekit UI Simplified Chinese";
inline constexpr char kIconFontFamily[] = "Ombrekit Icons";

// Brackets of the text-colour rule the label writes into its style sheet.
inline constexpr char kLabelTextColorBegin[] = "/* Ombrekit.Label.TextColor.Begin */";
inline constexpr char kLabelTextColorEnd[] = "/* Ombrekit.Label.TextColor.End */";

// The unscaled ramp row of a role; a role outside Caption..Display gives the Body row.
FontSpec typeRampRow(Typography::FontRole role);

// A ramp row scaled by `fontScale` (halves round away from zero); a non-empty
// `fontFamily` replaces the row's family and drops its style name.
FontSpec resolveTypography(Typography::FontRole role, const QString& fontFamily, double fontScale);

}  // namespace fluent
