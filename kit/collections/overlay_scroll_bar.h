#pragma once

// Kit overlay bars over the hidden native bars of an item view. The native bars
// stay the source of range, page step and value.

#include <QString>
#include <Qt>
#include <functional>

class QAbstractItemView;
class QAbstractScrollArea;
class QAbstractSlider;
class QScrollBar;
class QWheelEvent;

namespace fluent::scrolling {
class OverscrollController;
class ScrollBar;
}  // namespace fluent::scrolling

namespace fluent::collections::detail {

// A hidden kit bar, child of the view, whose value follows the native bar both ways.
fluent::scrolling::ScrollBar* createOverlayScrollBar(Qt::Orientation orientation, QAbstractItemView* view,
                                                     QScrollBar* nativeBar, const QString& objectName);

// Rubber-band wheel scrolling of the view by pixels on its native vertical bar,
// owned by the view; `baseWheelEvent` is the view's own wheel handling.
fluent::scrolling::OverscrollController* createVerticalOverscroll(QAbstractItemView* view, int wheelStep,
                                                                  std::function<void(QWheelEvent*)> baseWheelEvent);

// Copies range and page step; shows the kit bar only when there is something to scroll.
bool syncOverlayScrollBar(QAbstractSlider* kitBar, QAbstractSlider* nativeBar);

// Hides both native bars, syncs the vertical kit bar and, when it shows, lays
// it along the view's right edge (`rightInset` px in) from `top` + 2 to 2 px
// above the bottom, over the other children.
void layoutOverlayVerticalBar(QAbstractScrollArea* view, fluent::scrolling::ScrollBar* kitBar, int top, int rightInset);

// The same for the horizontal kit bar: along the bottom edge (`bottomInset` px
// in), from `left` + 2 to 2 px short of the right edge.
void layoutOverlayHorizontalBar(QAbstractScrollArea* view, fluent::scrolling::ScrollBar* kitBar, int left,
                                int bottomInset);

}  // namespace fluent::collections::detail
