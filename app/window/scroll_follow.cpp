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

// The margin kept between a control brought into view and the view's edge.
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

Span spanOnPage(QWidget* content, QWidget* widget) {
    const int top = widget->mapTo(content, QPoint(0, 0)).y();
    return {top, top + widget->height()};
}

bool showsWhole(const Span& span, int value, int shown) {
    return span.top >= value && span.bottom <= value + shown;
}

// The least move from `value` that shows the span whole with the margin, or
// its top with the margin when it is too tall for the view.
int valueShowing(const Span& span, int value, int shown) {
    if (showsWhole(span, value, shown)) return value;
    if (span.top < value || span.bottom - span.top + 2 * kViewMargin > shown) return span.top - kViewMargin;
    return span.bottom + kViewMargin - shown;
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
        // on purpose, and code that gives the focus shows what it means to.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason)
            return false;
        QWidget* content = m_area->widget();
        auto* control = static_cast<QWidget*>(watched);
        if (!content || !content->isAncestorOf(control)) return false;
        settle(m_area);
        QScrollBar* bar = m_area->verticalScrollBar();
        const Span span = spanOnPage(content, control);
        const int shown = m_area->viewport()->height();
        int value = valueShowing(span, bar->value(), shown);
        // Going up to a stop that the top of the page shows too, the page goes
        // to its top: the heading above the first stop comes with it.
        if (value < bar->value() && span.bottom + kViewMargin <= shown) value = 0;
        bar->setValue(value);
        return false;
    }

private:
    QScrollArea* m_area;
};

}  // namespace

void scrollIntoView(QWidget* widget) {
    if (!widget) return;
    QTimer::singleShot(0, widget, [widget] {
        if (QScrollArea* area = enclosingScrollArea(widget)) area->ensureWidgetVisible(widget, 0, kViewMargin);
    });
}

void revealBesideFocus(QWidget* widget) {
    if (!widget) return;
    QTimer::singleShot(0, widget, [widget] {
        QScrollArea* area = enclosingScrollArea(widget);
        QWidget* content = area ? area->widget() : nullptr;
        if (!content) return;
        settle(area);
        QScrollBar* bar = area->verticalScrollBar();
        const int now = bar->value();
        const int shown = area->viewport()->height();
        int value = valueShowing(spanOnPage(content, widget), now, shown);
        QWidget* focus = widget->window()->focusWidget();
        if (focus && focus != widget && content->isAncestorOf(focus)) {
            const Span at = spanOnPage(content, focus);
            // The focused control keeps its margin from the edge, or at least its place.
            if (showsWhole(at, now, shown))
                value = std::clamp(value, std::min(now, at.bottom + kViewMargin - shown),
                                   std::max(now, at.top - kViewMargin));
        }
        bar->setValue(value);
    });
}

void keepFocusInView(QScrollArea* area) {
    if (area) new FocusInView(area);
}

void revealFromTop(QWidget* first, QWidget* last) {
    if (!first || !last) return;
    const QPointer<QWidget> guardFirst(first);
    const QPointer<QWidget> guardLast(last);
    QTimer::singleShot(0, first, [guardFirst, guardLast] {
        if (!guardFirst || !guardLast) return;
        QScrollArea* area = enclosingScrollArea(guardFirst);
        if (!area || !area->widget()) return;
        QWidget* content = area->widget();
        settle(area);
        const int top = std::max(0, guardFirst->mapTo(content, QPoint(0, 0)).y() - kViewMargin);
        const int bottom = guardLast->mapTo(content, QPoint(0, guardLast->height())).y() + kViewMargin;
        QScrollBar* bar = area->verticalScrollBar();
        const int shown = area->viewport()->height();
        const auto fits = [&](int value) { return top >= value && bottom <= value + shown; };
        if (fits(bar->value())) return;
        bar->setValue(fits(0) ? 0 : top);
    });
}

}  // namespace tovask::ui
