// Button scenarios: every style in every state, sizes and icon layouts, and
// the compound, hyperlink and repeat buttons.

#include <QGridLayout>
#include <QTimer>
#include <QWidget>

#include "kit/basicinput/compound_button.h"
#include "kit/basicinput/hyperlink_button.h"
#include "kit/basicinput/repeat_button.h"
#include "kit/core/icon_font.h"
#include "kit/textfields/label.h"
#include "tools/kit-shot/kit_shot.h"

using namespace fluent::basicinput;
using fluent::textfields::Label;

namespace {

// fromUcs4 also handles code points outside the Basic Multilingual Plane. The code points used
// here are icon-font glyphs.
QString glyph(char32_t c) {
    return QString::fromUcs4(&c, 1);
}

// Both grid scenarios use the same zero margins and spacing, so their images line up.
QGridLayout* grid(QWidget* w) {
    auto* layout = new QGridLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(10);
    return layout;
}

// Column by column: rest, hover, pressed, disabled, checked, focused.
enum Column { RestCol, HoverCol, PressedCol, DisabledCol, CheckedCol, FocusCol, ColumnCount };
// The array is indexed by Column, so its order must match the enum.
const char* const kColumnNames[] = {"Rest", "Hover", "Pressed", "Disabled", "Checked", "Focused"};

// Each column changes one property, and RestCol leaves the button as make() built it. Hover and
// Pressed set the painted interaction state directly instead of sending mouse events.
void applyColumn(Button* b, int column) {
    switch (column) {
        case HoverCol:
            b->setInteractionState(Button::Hover);
            break;
        case PressedCol:
            b->setInteractionState(Button::Pressed);
            break;
        case DisabledCol:
            b->setEnabled(false);
            break;
        case CheckedCol:
            // Checkable is set first because QAbstractButton ignores setChecked on a button that
            // is not checkable.
            b->setCheckable(true);
            b->setChecked(true);
            break;
        case FocusCol:
            b->setFocusVisual(true);
            // Focus needs the shown window; kit-shot runs the event loop once after showing.
            QTimer::singleShot(0, b, [b] {
                b->window()->activateWindow();
                b->setFocus(Qt::TabFocusReason);
            });
            break;
        default:
            break;
    }
}

template <typename Make>
QWidget* stateGrid(const QStringList& rowNames, Make make) {
    auto* w = new QWidget;
    QGridLayout* layout = grid(w);
    for (int column = 0; column < ColumnCount; ++column)
        layout->addWidget(new Label(QString::fromLatin1(kColumnNames[column])), 0, column + 1);
    for (int row = 0; row < rowNames.size(); ++row) {
        layout->addWidget(new Label(rowNames[row]), row + 1, 0);
        for (int column = 0; column < ColumnCount; ++column) {
            // Only row 0 gets a focused cell, so the other rows leave the Focused column empty.
            if (column == FocusCol && row != 0) continue;  // one focus per window
            Button* b = make(row);
            applyColumn(b, column);
            layout->addWidget(b, row + 1, column + 1);
        }
    }
    return w;
}

}  // namespace

KIT_SHOT_SCENARIO(buttonStyles, "button/styles",
                  "Button: Standard, Accent, Subtle and critical-on-hover in every state") {
    // The row index picks the variant: row 0 keeps the default style, and row 3 keeps the default
    // style but turns on critical-on-hover.
    return stateGrid({"Standard", "Accent", "Subtle", "Critical"}, [](int row) {
        auto* b = new Button(QStringLiteral("Button"));
        if (row == 1) b->setFluentStyle(Button::Accent);
        if (row == 2) b->setFluentStyle(Button::Subtle);
        if (row == 3) b->setCriticalOnHover(true);
        return b;
    });
}

// A 3x4 grid of sizes by icon layouts, followed by a fifth row of single-property buttons.
KIT_SHOT_SCENARIO(buttonLayouts, "button/layouts", "Button: sizes, icon layouts, radii, opacity and multi-line text") {
    auto* w = new QWidget;
    QGridLayout* layout = grid(w);
    const char* const layouts[] = {"Text only", "Icon before", "Icon only", "Icon after"};
    const char* const sizes[] = {"Small", "Standard", "Large"};
    for (int column = 0; column < 4; ++column)
        layout->addWidget(new Label(QString::fromLatin1(layouts[column])), 0, column + 1);
    for (int row = 0; row < 3; ++row) {
        layout->addWidget(new Label(QString::fromLatin1(sizes[row])), row + 1, 0);
        for (int column = 0; column < 4; ++column) {
            auto* b = new Button(QStringLiteral("Save"));
            // Both casts rely on enum order: ButtonSize 0..2 must match sizes[] and ButtonLayout
            // 0..3 must match layouts[].
            b->setFluentSize(static_cast<Button::ButtonSize>(row));
            b->setFluentLayout(static_cast<Button::ButtonLayout>(column));
            // The text-only column, column 0, gets no glyph.
            if (column != 0) b->setIconGlyph(glyph(0xE74E), 16, fluent::iconFontFamilyName());  // save
            // The one accent cell is the standard size with the icon before the text.
            if (row == 1 && column == 1) b->setFluentStyle(Button::Accent);
            layout->addWidget(b, row + 1, column + 1, Qt::AlignLeft);
        }
    }
    auto* radii = new Button(QStringLiteral("Custom radii"));
    radii->setCornerRadii(QMargins(12, 0, 12, 0));
    layout->addWidget(radii, 4, 1);
    auto* faded = new Button(QStringLiteral("Opacity 0.4"));
    faded->setContentOpacity(0.4);
    layout->addWidget(faded, 4, 2);
    auto* rotated = new Button(QStringLiteral("Rotated"));
    rotated->setIconGlyph(glyph(0xE70D), 16, fluent::iconFontFamilyName());
    rotated->setFluentLayout(Button::IconAfter);
    // Turns the trailing glyph half a turn, showing that rotation applies to the icon and not the
    // text.
    rotated->setIconRotation(180);
    layout->addWidget(rotated, 4, 3);
    auto* twoLines = new Button(QStringLiteral("Two\nlines"));
    layout->addWidget(twoLines, 4, 4);
    return w;
}

KIT_SHOT_SCENARIO(compoundButtonStates, "compound-button/states", "CompoundButton: second line per style and state") {
    return stateGrid({"Standard", "Accent", "Subtle"}, [](int row) {
        auto* b = new CompoundButton;
        b->setText(QStringLiteral("Start output"));
        b->setSecondaryText(QStringLiteral("Sends the canvas to the camera"));
        // The cast relies on the first three ButtonStyle values matching the row names Standard,
        // Accent and Subtle.
        b->setFluentStyle(static_cast<Button::ButtonStyle>(row));
        return b;
    });
}

KIT_SHOT_SCENARIO(hyperlinkButtonStates, "hyperlink-button/states",
                  "HyperlinkButton and RepeatButton: rest, hover (underlined), pressed, disabled") {
    auto* w = new QWidget;
    QGridLayout* layout = grid(w);
    const char* const names[] = {"Rest", "Hover", "Pressed", "Disabled"};
    // A single loop writes each column header and builds both buttons for that state. This grid
    // has no focus column.
    for (int column = 0; column < 4; ++column) {
        layout->addWidget(new Label(QString::fromLatin1(names[column])), 0, column + 1);
        auto* link = new HyperlinkButton(QStringLiteral("Release notes"));
        link->setUrl(QUrl(QStringLiteral("https://example.invalid/notes")));
        link->setShowUnderline(true);
        auto* repeat = new RepeatButton;
        repeat->setIconGlyph(glyph(0xE70E), 16, fluent::iconFontFamilyName());
        repeat->setFluentLayout(Button::IconOnly);
        // The casts give the braced list a single element type, Button*, so one loop applies the
        // state to both buttons.
        for (Button* b : {static_cast<Button*>(link), static_cast<Button*>(repeat)}) {
            if (column == 1) b->setInteractionState(Button::Hover);
            if (column == 2) b->setInteractionState(Button::Pressed);
            if (column == 3) b->setEnabled(false);
        }
        layout->addWidget(link, 1, column + 1);
        // With AlignLeft, the icon-only repeat button keeps its hinted width instead of stretching
        // across the cell.
        layout->addWidget(repeat, 2, column + 1, Qt::AlignLeft);
    }
    layout->addWidget(new Label(QStringLiteral("Hyperlink")), 1, 0);
    layout->addWidget(new Label(QStringLiteral("Repeat")), 2, 0);
    return w;
}
