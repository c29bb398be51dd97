// DropDownButton scenarios: styles, open (pressed look), mid-dip chevron,
// disabled and right to left.

#include <QGridLayout>
#include <QMenu>
#include <QWidget>

#include "kit/basicinput/drop_down_button.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::basicinput::Button;
using fluent::basicinput::DropDownButton;

namespace {

QWidget* row(const QList<QWidget*>& widgets) {
    auto* host = new QWidget;
    auto* layout = new QGridLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(12);
    for (int i = 0; i < widgets.size(); ++i) layout->addWidget(widgets[i], 0, i);
    return host;
}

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
    open->setOpen(true);
    DropDownButton* dipping = makeButton("Pressed", host);
    dipping->setPressProgress(0.5);
    DropDownButton* disabled = makeButton("Disabled", host);
    disabled->setEnabled(false);
    DropDownButton* rtl = makeButton("RTL", host);
    rtl->setLayoutDirection(Qt::RightToLeft);
    QWidget* buttons = row({makeButton("Sort", host), accent, open, dipping, disabled, rtl});
    buttons->setParent(host);
    auto* layout = new QGridLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buttons);
    return host;
}
