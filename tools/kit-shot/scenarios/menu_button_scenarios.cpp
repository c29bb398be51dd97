// DropDownButton, SplitButton and ToggleSplitButton scenarios: styles, open
// and pressed looks, hovered parts, disabled and right to left.

#include <QCoreApplication>
#include <QGridLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QVariantAnimation>
#include <QWidget>

#include "kit/basicinput/drop_down_button.h"
#include "kit/basicinput/split_button.h"
#include "kit/basicinput/toggle_split_button.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::basicinput::Button;
using fluent::basicinput::DropDownButton;
using fluent::basicinput::SplitButton;
using fluent::basicinput::ToggleSplitButton;

namespace {

// Lays the widgets out in a single grid row, one column each, in list order, 12 px apart.
QWidget* row(const QList<QWidget*>& widgets) {
    auto* host = new QWidget;
    auto* layout = new QGridLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(12);
    for (int i = 0; i < widgets.size(); ++i) layout->addWidget(widgets[i], 0, i);
    return host;
}

// The menu is parented to `menuOwner`, not to the button, so it lives as long as the scenario's
// host.
DropDownButton* makeButton(const QString& text, QWidget* menuOwner) {
    auto* button = new DropDownButton(text);
    auto* menu = new QMenu(menuOwner);
    menu->addAction("First");
    button->setMenu(menu);
    return button;
}

}  // namespace

KIT_SHOT_SCENARIO(dropDownButtonStates, "drop-down-button/states",
                  "DropDownButton: standard, accent, open, chevron mid-dip, disabled, right to left") {
    auto* host = new QWidget;
    DropDownButton* accent = makeButton("Accent", host);
    accent->setFluentStyle(Button::Accent);
    DropDownButton* open = makeButton("Open", host);
    // Each instance changes only one property, so each shows one look.
    open->setOpen(true);
    DropDownButton* dipping = makeButton("Pressed", host);
    // A press progress of 0.5 draws the chevron halfway through its dip.
    dipping->setPressProgress(0.5);
    DropDownButton* disabled = makeButton("Disabled", host);
    disabled->setEnabled(false);
    DropDownButton* rtl = makeButton("RTL", host);
    rtl->setLayoutDirection(Qt::RightToLeft);
    QWidget* buttons = row({makeButton("Sort", host), accent, open, dipping, disabled, rtl});
    // The row is reparented to host and then placed in host's own layout, so the host's size
    // follows the buttons.
    buttons->setParent(host);
    auto* layout = new QGridLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buttons);
    return host;
}

KIT_SHOT_SCENARIO(
    splitButtonStates, "split-button/states",
    "SplitButton: rest, secondary hovered, primary pressed, accent, checked toggle, disabled, right to left") {
    auto* host = new QWidget;
    // Gives each button a menu owned by the host, and sizes the button to its hint at once, so
    // width() is already right for the move event sent next.
    const auto make = [host](SplitButton* button) {
        auto* menu = new QMenu(host);
        menu->addAction("More");
        button->setMenu(menu);
        button->resize(button->sizeHint());
        return button;
    };
    SplitButton* hovered = make(new SplitButton("Reply"));
    // The pointer sits 10 px in from the right edge, over the secondary part; no global position
    // is given.
    QMouseEvent move(QEvent::MouseMove, QPointF(hovered->width() - 10, 10), QPointF(), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(hovered, &move);
    SplitButton* pressed = make(new SplitButton("Send"));
    // The press is at (10, 10), on the primary part, and no release follows, so the button stays
    // pressed.
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(pressed, &down);
    // The part animation is stopped, so it no longer changes the pressed look before capture.
    pressed->partAnimationForTesting()->stop();
    SplitButton* accent = make(new SplitButton("Accent"));
    accent->setFluentStyle(Button::Accent);
    auto* checked = new ToggleSplitButton("Bold");
    // The toggle button goes through the same make helper as the others, then is checked.
    make(checked)->setChecked(true);
    SplitButton* disabled = make(new SplitButton("Disabled"));
    disabled->setEnabled(false);
    SplitButton* rtl = make(new SplitButton("RTL"));
    rtl->setLayoutDirection(Qt::RightToLeft);
    // The order of the row follows the scenario title: rest, hovered, pressed, accent, checked,
    // disabled and right to left.
    QWidget* buttons = row({make(new SplitButton("Save")), hovered, pressed, accent, checked, disabled, rtl});
    buttons->setParent(host);
    auto* layout = new QGridLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buttons);
    return host;
}
