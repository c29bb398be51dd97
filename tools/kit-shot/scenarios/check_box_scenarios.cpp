// CheckBox and RadioButton scenarios: every check state in every interaction state.

#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include "kit/basicinput/check_box.h"
#include "kit/basicinput/radio_button.h"
#include "kit/textfields/label.h"
#include "tools/kit-shot/kit_shot.h"

using namespace fluent::basicinput;
using fluent::textfields::Label;

namespace {

// Five headers. Column 0 is the rest state, and columns 1 to 4 are handled in applyColumn.
const char* const kColumns[] = {"Rest", "Hover", "Pressed", "Disabled", "Keyboard focus"};

// Hover and press as the painters read them: the under-mouse attribute and the down flag.
void applyColumn(QAbstractButton* b, int column) {
    switch (column) {
        case 1:
            b->setAttribute(Qt::WA_UnderMouse);
            break;
        case 2:
            b->setAttribute(Qt::WA_UnderMouse);
            // setDown paints the pressed look without emitting clicked or toggled.
            b->setDown(true);
            break;
        case 3:
            b->setEnabled(false);
            break;
        case 4:
            // Deferred with b as the timer's context, so focus is set after render shows the
            // window.
            QTimer::singleShot(0, b, [b] {
                b->window()->activateWindow();
                b->setFocus(Qt::TabFocusReason);
                // Focus may arrive with the window's activation instead; a key press marks keyboard use too.
                QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
                QCoreApplication::sendEvent(b, &shift);
            });
            break;
        default:
            break;
    }
}

template <typename Make>
QWidget* stateGrid(const QStringList& rows, Make make) {
    auto* w = new QWidget;
    auto* layout = new QGridLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(8);
    for (int column = 0; column < 5; ++column)
        layout->addWidget(new Label(QString::fromLatin1(kColumns[column])), 0, column + 1);
    for (int row = 0; row < rows.size(); ++row) {
        layout->addWidget(new Label(rows[row]), row + 1, 0);
        for (int column = 0; column < 5; ++column) {
            // Only row 1 (Checked or Selected) gets the keyboard-focus cell, because only one
            // widget in the window can hold focus.
            if (column == 4 && row != 1) continue;  // one focus per window
            QAbstractButton* b = make(row);
            applyColumn(b, column);
            layout->addWidget(b, row + 1, column + 1);
        }
    }
    return w;
}

}  // namespace

KIT_SHOT_SCENARIO(checkBoxStates, "check-box/states", "CheckBox: unchecked, checked, partial in every state") {
    return stateGrid({"Unchecked", "Checked", "Partial"}, [](int row) -> QAbstractButton* {
        auto* box = new CheckBox(QStringLiteral("Option"));
        box->setTristate(true);
        const Qt::CheckState states[] = {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked};
        // The row index picks the state: 0 Unchecked, 1 Checked, 2 PartiallyChecked, matching the
        // row names.
        box->setCheckState(states[row]);
        return box;
    });
}

KIT_SHOT_SCENARIO(checkBoxVariants, "check-box/variants", "CheckBox: hover background, right to left, no text") {
    auto* w = new QWidget;
    auto* layout = new QGridLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* hovered = new CheckBox(QStringLiteral("Hover background"));
    hovered->setHoverBackgroundEnabled(true);
    // Hover is forced with the same attribute as the grid's hover column, without any mouse event.
    hovered->setAttribute(Qt::WA_UnderMouse);
    layout->addWidget(hovered, 0, 0);
    auto* rtl = new CheckBox(QStringLiteral("Right to left"));
    rtl->setLayoutDirection(Qt::RightToLeft);
    rtl->setChecked(true);
    // A minimum width of 200 makes the box wider than its text.
    rtl->setMinimumWidth(200);
    layout->addWidget(rtl, 0, 1);
    auto* bare = new CheckBox;
    bare->setChecked(true);
    layout->addWidget(bare, 0, 2);
    return w;
}

KIT_SHOT_SCENARIO(radioButtonStates, "radio-button/states", "RadioButton: unselected and selected in every state") {
    return stateGrid({"Unselected", "Selected"}, [](int row) -> QAbstractButton* {
        auto* radio = new RadioButton(QStringLiteral("Choice"));
        // Auto-exclusive is turned off because the radios share one parent. With it on, checking
        // one radio would uncheck the other checked radios in the grid.
        radio->setAutoExclusive(false);
        radio->setChecked(row == 1);
        return radio;
    });
}
