// Breadcrumb, Pivot, SelectorBar and Stepper scenarios.

#include <QVBoxLayout>
#include <QWidget>

#include "kit/navigation/breadcrumb.h"
#include "kit/navigation/pivot.h"
#include "kit/navigation/selector_bar.h"
#include "kit/navigation/stepper.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::navigation::Breadcrumb;
using fluent::navigation::BreadcrumbItem;
using fluent::navigation::Pivot;
using fluent::navigation::PivotItem;
using fluent::navigation::SelectorBar;
using fluent::navigation::SelectorBarItem;
using fluent::navigation::Stepper;
using fluent::navigation::StepperItem;

namespace {

// Stacks the widgets top to bottom with no outer margin and 16 px between them. Adding a widget to
// the layout reparents it to the host, so the returned host owns every widget passed in and a
// scenario only has to return the host.
QWidget* column(const QList<QWidget*>& widgets) {
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    for (QWidget* w : widgets) layout->addWidget(w);
    return host;
}

// Every breadcrumb row gets the same five-item path, so width, overflow mode and size are the only
// things that differ between rows. Standard size applies unless a caller passes Large.
Breadcrumb* makeBreadcrumb(int width, Breadcrumb::OverflowMode mode,
                           Breadcrumb::BreadcrumbSize size = Breadcrumb::BreadcrumbSize::Standard) {
    auto* bar = new Breadcrumb;
    bar->setItems({{"Home", {}, true, {}},
                   {"Documents", {}, true, {}},
                   {"Recordings", {}, false, {}},
                   {"2026", {}, true, {}},
                   {"December", {}, true, {}}});
    bar->setOverflowMode(mode);
    bar->setBreadcrumbSize(size);
    // The fixed width is all the room the breadcrumb gets. The 260 px rows give the Middle and
    // Beginning modes something to collapse, while the 420 and 560 px rows are wider.
    bar->setFixedWidth(width);
    return bar;
}

// Names cycle through the eight-entry list, so n above 8 repeats them: n = 10 gives "Overview" and
// "Output" again at indices 8 and 9. The item's own index goes into its fourth field, and n of 0
// returns an empty list.
QList<PivotItem> pivotItems(int n) {
    const QStringList names{"Overview", "Output", "Recording", "Naming", "Updates", "About", "Logs", "Advanced"};
    QList<PivotItem> items;
    for (int i = 0; i < n; ++i) items.append({names[i % names.size()], {}, true, i, {}});
    return items;
}

}  // namespace

KIT_SHOT_SCENARIO(breadcrumbStates, "breadcrumb/states",
                  "Breadcrumb: full path, Middle and Beginning overflow, right to left, large, disabled") {
    // The right-to-left and disabled rows each need a setter after construction, so they are built
    // before the column. Every row still shares the same 420 px path as the first.
    Breadcrumb* rtl = makeBreadcrumb(420, Breadcrumb::OverflowMode::None);
    rtl->setLayoutDirection(Qt::RightToLeft);
    Breadcrumb* disabled = makeBreadcrumb(420, Breadcrumb::OverflowMode::None);
    disabled->setEnabled(false);
    // The order of this list is the top-to-bottom order in the picture and follows the scenario
    // description.
    return column({makeBreadcrumb(420, Breadcrumb::OverflowMode::None),
                   makeBreadcrumb(260, Breadcrumb::OverflowMode::Middle),
                   makeBreadcrumb(260, Breadcrumb::OverflowMode::Beginning), rtl,
                   makeBreadcrumb(560, Breadcrumb::OverflowMode::Middle, Breadcrumb::BreadcrumbSize::Large), disabled});
}

KIT_SHOT_SCENARIO(pivotStates, "pivot/states",
                  "Pivot: wide with an icon and a disabled item, scroll buttons, More button, right to left") {
    auto* wide = new Pivot;
    QList<PivotItem> items = pivotItems(4);
    // Only item 0 gets a glyph and only item 2 is disabled, so one pivot shows both beside plain,
    // enabled items.
    items[0].iconGlyph = QString(QChar(0xE8A5));
    items[2].enabled = false;
    wide->setItems(items);
    // Index 1 selects "Output", the item between the icon item and the disabled one.
    wide->setSelectedIndex(1);
    wide->setFixedWidth(520);
    auto* scrolling = new Pivot;
    scrolling->setItems(pivotItems(8));
    // Eight items in 360 px cannot all show, and no overflow behaviour is set here, so this row
    // shows the default, which the description names as scroll buttons.
    scrolling->setFixedWidth(360);
    // Index 3 selects "Naming", which sits partway along the overflowing strip.
    scrolling->setSelectedIndex(3);
    auto* more = new Pivot;
    more->setItems(pivotItems(8));
    // Same eight items, width and kind of selection as the scrolling pivot except for MoreButton,
    // so the two rows compare overflow behaviours directly.
    more->setOverflowBehavior(Pivot::OverflowBehavior::MoreButton);
    more->setFixedWidth(360);
    more->setSelectedIndex(0);
    auto* rtl = new Pivot;
    rtl->setItems(pivotItems(8));
    // The mirrored pivot repeats the overflowing case so the strip's layout is shown running from
    // the right.
    rtl->setLayoutDirection(Qt::RightToLeft);
    rtl->setFixedWidth(360);
    rtl->setSelectedIndex(0);
    return column({wide, scrolling, more, rtl});
}

KIT_SHOT_SCENARIO(selectorBarStates, "selector-bar/states",
                  "SelectorBar: narrow indicator, a hidden item, scroll buttons, More button") {
    // Builds a bar by appending items one at a time with only their text set. Names cycle every
    // seven, so the seven-item bars use each name exactly once. Selection is applied only after
    // all items exist.
    auto makeBar = [](int n, int width, int selected) {
        auto* bar = new SelectorBar;
        const QStringList names{"Recent", "Shared", "Favorites", "Archive", "Trash", "Tagged", "Pinned"};
        for (int i = 0; i < n; ++i) {
            SelectorBarItem item;
            item.text = names[i % names.size()];
            bar->appendItem(item);
        }
        bar->setFixedWidth(width);
        // The selected index refers to an already appended item: 3 in a four-item bar is the last
        // one, "Archive".
        bar->setSelectedIndex(selected);
        return bar;
    };
    SelectorBar* plain = makeBar(4, 520, 1);
    SelectorBar* hidden = makeBar(4, 520, 3);
    // Item 1 is hidden and item 2 disabled while the selection stays on item 3, so the indicator
    // sits past both changed items.
    hidden->setItemVisible(1, false);
    hidden->setItemEnabled(2, false);
    // Seven items in 300 px overflow. This bar and the unnamed makeBar(7, 300, 5) in the column
    // differ only in MoreButton, and both select index 5, "Tagged".
    SelectorBar* more = makeBar(7, 300, 5);
    more->setOverflowBehavior(SelectorBar::OverflowBehavior::MoreButton);
    return column({plain, hidden, makeBar(7, 300, 5), more});
}

KIT_SHOT_SCENARIO(stepperStates, "stepper/states",
                  "Stepper: horizontal with completed, current, error and disabled steps; vertical") {
    // Calling this lambda returns a fresh list each time, so the horizontal and vertical steppers
    // each get their own items built from identical data.
    auto items = [] {
        QList<StepperItem> list;
        // The helper captures the list by reference and appends one fully filled item per call.
        auto add = [&list](const QString& title, const QString& description, int state, bool enabled) {
            StepperItem item;
            item.title = title;
            item.description = description;
            // The state field is an int and takes the Stepper constants directly.
            item.state = state;
            item.enabled = enabled;
            list.append(item);
        };
        add("Account", "Signed in", Stepper::Completed, true);
        add("Canvas", "4K preset", Stepper::Completed, true);
        add("Output", "Camera 2", Stepper::Pending, true);
        add("Recording", "Folder missing", Stepper::Error, true);
        // The last step is disabled and has an empty description, so it shows a step with a title
        // only.
        add("Finish", "", Stepper::Pending, false);
        return list;
    };
    auto* horizontal = new Stepper;
    horizontal->setItems(items());
    // Index 2 makes the Pending "Output" step current right after the two Completed steps. The
    // vertical stepper uses index 1 instead, which lands on a Completed step.
    horizontal->setCurrentIndex(2);
    horizontal->setFixedSize(600, 104);
    auto* vertical = new Stepper;
    // The vertical stepper is given a tall, narrow fixed size (320 by 330) against the horizontal
    // one's 600 by 104.
    vertical->setOrientation(Qt::Vertical);
    vertical->setItems(items());
    vertical->setCurrentIndex(1);
    vertical->setFixedSize(320, 330);
    return column({horizontal, vertical});
}
