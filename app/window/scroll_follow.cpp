#include "app/window/scroll_follow.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

namespace tovask::ui {

namespace {

// The margin kept between what is brought into view and the view's edge.
constexpr int kViewMargin = 12;

QScrollArea* enclosingScrollArea(QWidget* widget) {
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up)) return area;
    return nullptr;
}

// A row shown just now must have its place, and the page its height, before
// anything on it is measured.
void settle(QScrollArea* area) {
    if (QLayout* layout = area->widget()->layout()) layout->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

struct Span {
    int top;
    int bottom;
};

Span spanOnPage(QWidget* content, QWidget* first, QWidget* last) {
    return {first->mapTo(content, QPoint(0, 0)).y(), last->mapTo(content, QPoint(0, last->height())).y()};
}

bool showsWhole(const Span& span, int value, int shown) {
    return span.top >= value && span.bottom <= value + shown;
}

bool within(QWidget* widget, QWidget* first, QWidget* last) {
    for (QWidget* part : {first, last})
        if (widget == part || part->isAncestorOf(widget)) return true;
    return false;
}

// Scrolls the area by the one rule; `first` and `last` lie on its page.
void bringSpanIntoView(QScrollArea* area, QWidget* first, QWidget* last) {
    QWidget* content = area->widget();
    settle(area);
    QScrollBar* bar = area->verticalScrollBar();
    const int now = bar->value();
    const int shown = area->viewport()->height();
    const Span span = spanOnPage(content, first, last);
    if (showsWhole(span, now, shown)) return;
    int value = span.top < now || span.bottom - span.top + 2 * kViewMargin > shown ? span.top - kViewMargin
                                                                                   : span.bottom + kViewMargin - shown;
    if (value < now && span.bottom + kViewMargin <= shown) value = 0;
    QWidget* focus = first->window()->focusWidget();
    if (focus && content->isAncestorOf(focus) && !within(focus, first, last)) {
        const Span at = spanOnPage(content, focus, focus);
        // The focused control keeps its margin from the edge, or at least its place.
        if (showsWhole(at, now, shown))
            value =
                std::clamp(value, std::min(now, at.bottom + kViewMargin - shown), std::max(now, at.top - kViewMargin));
    }
    bar->setValue(value);
}

// Qt's scroll area follows a Tab move only when it starts inside the area, and
// it shows a line edit's cursor rather than the whole field.
class FocusInView : public QObject {
public:
    explicit FocusInView(QScrollArea* area) : QObject(area), m_area(area) { qApp->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType()) return false;
        // The keyboard's moves only: a click lands on what the user sees, an
        // activation returns to a control the user may have scrolled away from
        // on purpose, and a control the program gives the focus to must not
        // take the view from what the user reads.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason)
            return false;
        QWidget* content = m_area->widget();
        auto* control = static_cast<QWidget*>(watched);
        if (content && content->isAncestorOf(control)) bringSpanIntoView(m_area, control, control);
        return false;
    }

private:
    QScrollArea* m_area;
};

}  // namespace

void bringIntoView(QWidget* first, QWidget* last) {
    if (!first) return;
    const QPointer<QWidget> guardFirst(first);
    const QPointer<QWidget> guardLast(last ? last : first);
    QTimer::singleShot(0, first, [guardFirst, guardLast] {
        if (!guardFirst || !guardLast) return;
        QScrollArea* area = enclosingScrollArea(guardFirst);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(guardLast)) return;
        bringSpanIntoView(area, guardFirst, guardLast);
    });
}

void keepFocusInView(QScrollArea* area) {
    if (area) new FocusInView(area);
}

}  // namespace tovask::ui
