// ToggleSwitch, RatingControl and ToggleButton scenarios in their states.

#include <QCoreApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "kit/basicinput/rating_control.h"
#include "kit/basicinput/toggle_button.h"
#include "kit/basicinput/toggle_switch.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::basicinput::RatingControl;
using fluent::basicinput::ToggleButton;
using fluent::basicinput::ToggleSwitch;

namespace {

// What the pointer entering does: the attribute the painters read, plus the event.
void hoverOver(QWidget* w, QPointF at) {
    w->setAttribute(Qt::WA_UnderMouse);
    QEnterEvent enter(at, at, at);
    QCoreApplication::sendEvent(w, &enter);
    // The move event carries the pointer position. A widget that tracks where the pointer is, such
    // as the rating preview below, needs that position in addition to the enter event.
    QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}

// The knob is put directly at its end position, 1.0 for on and 0.0 for off, matching the state.
// The picture then does not depend on how far a transition has gone.
ToggleSwitch* makeSwitch(bool on) {
    auto* toggle = new ToggleSwitch;
    toggle->setOnContent("On");
    toggle->setOffContent("Off");
    toggle->setIsOn(on);
    toggle->setKnobPosition(on ? 1.0 : 0.0);
    return toggle;
}

// Each inner list is one grid row, and widget c of row r goes to cell (r, c). Shorter rows simply
// leave their trailing cells empty.
QWidget* grid(const QList<QList<QWidget*>>& rows) {
    auto* host = new QWidget;
    auto* layout = new QGridLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(24);
    layout->setVerticalSpacing(12);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) layout->addWidget(rows[r][c], r, c);
    return host;
}

}  // namespace

KIT_SHOT_SCENARIO(toggleSwitchStates, "toggle-switch/states",
                  "ToggleSwitch: off/on at rest, hovered, pressed, disabled, keyboard focus, right to left") {
    ToggleSwitch* hoveredOff = makeSwitch(false);
    // (5, 5) lies inside the switch, near its top-left corner.
    hoverOver(hoveredOff, QPointF(5, 5));
    ToggleSwitch* pressedOn = makeSwitch(true);
    // Only a press is sent and no release follows, so the switch stays in its pressed state for
    // the picture.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(pressedOn, &press);
    ToggleSwitch* disabledOff = makeSwitch(false);
    disabledOff->setEnabled(false);
    ToggleSwitch* disabledOn = makeSwitch(true);
    disabledOn->setEnabled(false);
    ToggleSwitch* focused = makeSwitch(true);
    focused->setFocus();
    // A key press, here Shift, is sent after setFocus so that the focus counts as keyboard focus,
    // the state this row shows.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    QCoreApplication::sendEvent(focused, &key);
    ToggleSwitch* rtl = makeSwitch(true);
    rtl->setLayoutDirection(Qt::RightToLeft);
    // Rows, top to bottom: off and on at rest, hovered off and pressed on, the disabled pair,
    // keyboard focus and right to left.
    return grid(
        {{makeSwitch(false), makeSwitch(true)}, {hoveredOff, pressedOn}, {disabledOff, disabledOn}, {focused, rtl}});
}

KIT_SHOT_SCENARIO(ratingControlStates, "rating-control/states",
                  "RatingControl: 3.5 with caption, placeholder 3, hover preview, read-only, disabled, right to left") {
    auto* rated = new RatingControl;
    rated->setValue(3.5);
    rated->setCaption("128 reviews");
    auto* placeholder = new RatingControl;
    placeholder->setPlaceholderValue(3);
    auto* preview = new RatingControl;
    preview->setValue(2);
    // The control is resized to its size hint before starRect is read. Without this, the star
    // geometry would be taken from a widget that has not been sized yet.
    preview->resize(preview->sizeHint());
    // The pointer is put over the centre of star 3 while the value is 2. The hover preview
    // therefore differs from the set value.
    hoverOver(preview, QPointF(preview->starRect(3).center()));
    auto* readOnly = new RatingControl;
    readOnly->setValue(4);
    readOnly->setIsReadOnly(true);
    auto* disabled = new RatingControl;
    disabled->setValue(2.5);
    disabled->setEnabled(false);
    auto* rtl = new RatingControl;
    rtl->setValue(1.5);
    rtl->setLayoutDirection(Qt::RightToLeft);
    // One control per row, giving a single column.
    return grid({{rated}, {placeholder}, {preview}, {readOnly}, {disabled}, {rtl}});
}

KIT_SHOT_SCENARIO(toggleButtonStates, "toggle-button/states",
                  "ToggleButton: unchecked, checked, partially checked, disabled checked") {
    auto* unchecked = new ToggleButton("Bold");
    auto* checked = new ToggleButton("Italic");
    checked->setCheckState(Qt::Checked);
    auto* partial = new ToggleButton("Mixed");
    partial->setThreeState(true);
    partial->setCheckState(Qt::PartiallyChecked);
    auto* disabled = new ToggleButton("Underline");
    disabled->setCheckState(Qt::Checked);
    disabled->setEnabled(false);
    return grid({{unchecked, checked, partial, disabled}});
}
