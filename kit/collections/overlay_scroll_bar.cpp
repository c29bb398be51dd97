/*
 * Builds and places the overlay scroll bars and the wheel overscroll for item views. A kit bar
 * starts hidden and, when a native bar is given, mirrors its value in both directions. Each layout
 * call hides the native bars, copies range and page step into the kit bar, and shows it only when
 * it can scroll. The bar is then placed along the right or bottom edge and raised above its
 * siblings. The overscroll controller moves the view's native vertical bar through callbacks.
 */
#include "kit/collections/overlay_scroll_bar.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <cmath>

#include "kit/scrolling/overscroll_controller.h"
#include "kit/scrolling/scroll_bar.h"

namespace fluent::collections::detail {

fluent::scrolling::ScrollBar* createOverlayScrollBar(Qt::Orientation orientation, QAbstractItemView* view,
                                                     QScrollBar* nativeBar, const QString& objectName) {
    // Parented to the view, so Qt deletes the bar along with it.
    auto* bar = new fluent::scrolling::ScrollBar(orientation, view);
    bar->setObjectName(objectName);
    bar->hide();
    if (nativeBar) {
        // Equal values emit nothing, so the pair cannot loop.
        QObject::connect(nativeBar, &QAbstractSlider::valueChanged, bar, &QAbstractSlider::setValue);
        QObject::connect(bar, &QAbstractSlider::valueChanged, nativeBar, &QAbstractSlider::setValue);
    }
    return bar;
}

fluent::scrolling::OverscrollController* createVerticalOverscroll(QAbstractItemView* view, int wheelStep,
                                                                  std::function<void(QWheelEvent*)> baseWheelEvent) {
    fluent::scrolling::OverscrollController::Callbacks hooks;
    hooks.scrollBar = [view]() -> QScrollBar* { return view->verticalScrollBar(); };
    // A positive delta scrolls toward the minimum: value 100 and delta 39.6 round to 40, giving
    // 60. setValue clamps to the range, so at value 0 the value stays put and the callback returns
    // false.
    hooks.scrollBy = [view](double delta) {
        QScrollBar* native = view->verticalScrollBar();
        const int before = native->value();
        native->setValue(before - int(std::round(delta)));
        return native->value() != before;
    };
    hooks.refresh = [view] { view->viewport()->update(); };
    hooks.baseWheelEvent = std::move(baseWheelEvent);
    // Parented to the view, which therefore owns the controller's lifetime.
    return new fluent::scrolling::OverscrollController(view->viewport(), wheelStep, hooks, view);
}

bool syncOverlayScrollBar(QAbstractSlider* kitBar, QAbstractSlider* nativeBar) {
    if (!kitBar || !nativeBar) return false;
    kitBar->setRange(nativeBar->minimum(), nativeBar->maximum());
    kitBar->setPageStep(nativeBar->pageStep());
    // A range of 0 to 0 means the content fits, so the kit bar is hidden and layout stops.
    const bool scrollable = nativeBar->minimum() < nativeBar->maximum();
    kitBar->setVisible(scrollable);
    return scrollable;
}

namespace {

void hideNativeBars(QAbstractScrollArea* view) {
    for (QScrollBar* bar : {view->horizontalScrollBar(), view->verticalScrollBar()}) {
        if (!bar) continue;
        // With this attribute, a bar that the scroll area shows again under its policy still draws
        // nothing on screen.
        bar->setAttribute(Qt::WA_DontShowOnScreen);
        bar->hide();
    }
}

}  // namespace

void layoutOverlayVerticalBar(QAbstractScrollArea* view, fluent::scrolling::ScrollBar* kitBar, int top,
                              int rightInset) {
    // Runs before the null check, so the native bars are hidden even when no kit bar exists.
    hideNativeBars(view);
    if (!kitBar || !syncOverlayScrollBar(kitBar, view->verticalScrollBar())) return;
    const QRect r = view->rect();
    const int thickness = kitBar->thickness();
    // With a rect 200 high (bottom 199) and top 10, h is 185, placing the bar from y 12 to 196.
    // Views too short give a negative h, which the ternary clamps to 0.
    const int h = r.bottom() - top - 4;
    // With width 300, thickness 6 and no inset, x is 294, so the bar sits flush against the right
    // edge.
    kitBar->setGeometry(r.right() - thickness + 1 - rightInset, top + 2, thickness, h >= 1 ? h : 0);
    kitBar->raise();
}

void layoutOverlayHorizontalBar(QAbstractScrollArea* view, fluent::scrolling::ScrollBar* kitBar, int left,
                                int bottomInset) {
    hideNativeBars(view);
    if (!kitBar || !syncOverlayScrollBar(kitBar, view->horizontalScrollBar())) return;
    const QRect r = view->rect();
    const int thickness = kitBar->thickness();
    // With width 300 and left 0, w is 296 starting at x 2, leaving a 2-pixel gap at each end.
    const int w = r.width() - left - 4;
    // With bottom 199 and thickness 6, y is 194, flush with the bottom edge when bottomInset is 0.
    kitBar->setGeometry(r.left() + left + 2, r.bottom() - thickness + 1 - bottomInset, w >= 1 ? w : 0, thickness);
    kitBar->raise();
}

}  // namespace fluent::collections::detail
