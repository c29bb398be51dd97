// ComboBox scenarios: closed boxes (enabled, long text, disabled) and an open box
// whose drop-down shows the current row.

#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "kit/basicinput/combobox/combo_box.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::basicinput::ComboBox;

namespace {

// Eight items, where index 3 is long enough to be elided at the fixed 220 px width. The parent is
// passed directly so the box is a child even without a layout, as in the open scenario.
ComboBox* makeBox(QWidget* parent, int current) {
    auto* box = new ComboBox(parent);
    box->addItems({QStringLiteral("Instance 1"), QStringLiteral("Instance 2"), QStringLiteral("Instance 3"),
                   QStringLiteral("Instance 4 with a long descriptive name"), QStringLiteral("Instance 5"),
                   QStringLiteral("Instance 6"), QStringLiteral("Instance 7"), QStringLiteral("Instance 8")});
    box->setCurrentIndex(current);
    box->setFixedWidth(220);
    return box;
}

}  // namespace

KIT_SHOT_SCENARIO(comboBoxClosed, "combo-box/closed", "ComboBox closed: rest, long text elided, disabled") {
    auto* w = new QWidget;
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeBox(w, 0));
    layout->addWidget(makeBox(w, 3));
    ComboBox* disabled = makeBox(w, 1);
    disabled->setEnabled(false);
    layout->addWidget(disabled);
    return w;
}

KIT_SHOT_SCENARIO(comboBoxOpen, "combo-box/open", "ComboBox open: six of eight rows, current row 2 highlighted") {
    auto* w = new QWidget;
    // The host has a fixed size, and the box is positioned by hand because there is no layout.
    w->setFixedSize(300, 340);
    ComboBox* box = makeBox(w, 2);
    box->move(10, 10);
    // The popup opens in a zero-delay timer with the box as its context, so it runs after show,
    // during render's single event-loop pass.
    QTimer::singleShot(0, box, [box] { box->showPopup(); });
    return w;
}
