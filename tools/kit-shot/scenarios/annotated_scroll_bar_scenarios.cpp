// AnnotatedScrollBar scenarios: month labels with the indicator at rest,
// under the pointer (active colour), and disabled.

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QWidget>

#include "kit/scrolling/annotated/annotated_scroll_bar.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::scrolling::AnnotatedScrollBar;

namespace {

// All three bars share the same six labels on a 0–1000 range with a page step of 200. Only the
// value, and so the indicator position, differs.
AnnotatedScrollBar* makeBar(int value) {
    auto* bar = new AnnotatedScrollBar;
    // The fixed 97x300 size makes the three bars identical in width and height, so they can be
    // compared side by side.
    bar->setFixedSize(97, 300);
    bar->setRange(0, 1000);
    bar->setPageStep(200);
    bar->setLabels({{"Dec", 0, "December 2026"},
                    {"Oct", 180, ""},
                    {"Sep", 190, "dropped: too close to October"},
                    {"Jun", 420, ""},
                    {"Mar", 700, ""},
                    {"Jan", 1000, "January 2026"}});
    bar->setValue(value);
    return bar;
}

}  // namespace

KIT_SHOT_SCENARIO(annotatedScrollBarStates, "annotated-scroll-bar/states",
                  "AnnotatedScrollBar: at rest, pressed-looking (active indicator), disabled") {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    layout->addWidget(makeBar(300));
    AnnotatedScrollBar* active = makeBar(560);
    // What the pointer entering does: the indicator takes its active colour.
    QMouseEvent move(QEvent::MouseMove, QPointF(80, 150), QPointF(80, 150), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(active, &move);
    layout->addWidget(active);
    // The disabled bar sits at value 0, the start of the range.
    AnnotatedScrollBar* disabled = makeBar(0);
    disabled->setEnabled(false);
    layout->addWidget(disabled);
    return row;
}
