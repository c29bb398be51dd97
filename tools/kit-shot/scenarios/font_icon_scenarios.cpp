// FontIcon scenarios: glyph sets at the common sizes, and its states.

#include <QGridLayout>
#include <QWidget>

#include "kit/core/font_icon.h"
#include "tools/kit-shot/kit_shot.h"

namespace {

// Builds a one-character string from a single UCS-4 code point.
QString glyph(char32_t c) {
    return QString::fromUcs4(&c, 1);
}

// Legacy glyphs the kit itself uses, plus catalogue names.
QStringList sampleGlyphs() {
    // Twelve code points followed by two catalogue names make fourteen columns in each grid row.
    return {glyph(0xE70D),
            glyph(0xE76C),
            glyph(0xE713),
            glyph(0xE721),
            glyph(0xE711),
            glyph(0xE73E),
            glyph(0xE946),
            glyph(0xE7BA),
            glyph(0xE783),
            glyph(0xE74D),
            glyph(0xE8C8),
            glyph(0xE77B),
            QStringLiteral("ic_fluent_mail_20_regular"),
            QStringLiteral("ic_fluent_calendar_ltr_24_regular")};
}

// One row per size and one column per sample glyph. The optional configure callback gets each icon
// and its column; fontIconSizes and fontIconSnapped pass none.
QWidget* grid(const QList<int>& sizes, const std::function<void(fluent::FontIcon*, int column)>& configure = {}) {
    auto* w = new QWidget;
    auto* layout = new QGridLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(12);
    const QStringList glyphs = sampleGlyphs();
    // Row r uses sizes[r]. With {16, 20, 24} that gives 3 × 14 = 42 icons; with four sizes it
    // gives 56.
    for (int row = 0; row < sizes.size(); ++row)
        for (int column = 0; column < glyphs.size(); ++column) {
            auto* icon = new fluent::FontIcon(glyphs[column]);
            icon->setIconSize(sizes[row]);
            // An empty std::function is false, so the call is skipped when no callback was given.
            if (configure) configure(icon, column);
            layout->addWidget(icon, row, column, Qt::AlignCenter);
        }
    return w;
}

}  // namespace

KIT_SHOT_SCENARIO(fontIconSizes, "font-icon/sizes", "FontIcon: legacy and named glyphs at 16, 20 and 24 px") {
    // Three rows at 16, 20 and 24 px with the default grid spacing of 12.
    return grid({16, 20, 24});
}

KIT_SHOT_SCENARIO(fontIconSnapped, "font-icon/snapped", "FontIcon: 14, 18, 36 and 44 px snap to 16, 20, 40, 48") {
    // Each requested size is passed as is through setIconSize; any snapping happens inside
    // FontIcon.
    return grid({14, 18, 36, 44});
}

KIT_SHOT_SCENARIO(fontIconStates, "font-icon/states", "FontIcon: enabled, disabled, custom colour, rotated") {
    auto* w = new QWidget;
    auto* layout = new QGridLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(16);
    // Only the top row uses these angles (0, 90, 180, 45). The disabled and coloured rows repeat
    // the same unrotated icon in all four columns.
    const double rotations[] = {0, 90, 180, 45};
    for (int column = 0; column < 4; ++column) {
        auto* enabled = new fluent::FontIcon(glyph(0xE72A));  // arrow right
        enabled->setIconSize(24);
        enabled->setRotation(rotations[column]);
        layout->addWidget(enabled, 0, column);
        auto* disabled = new fluent::FontIcon(glyph(0xE72A));
        disabled->setIconSize(24);
        disabled->setEnabled(false);
        layout->addWidget(disabled, 1, column);
        auto* coloured = new fluent::FontIcon(glyph(0xE734));  // star
        coloured->setIconSize(24);
        // The colour is read from the icon's own theme colours, so the accent follows the active
        // theme.
        coloured->setColor(coloured->themeColors().accentDefault);
        layout->addWidget(coloured, 2, column);
    }
    return w;
}
