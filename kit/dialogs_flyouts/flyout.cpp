#include "kit/dialogs_flyouts/flyout.h"

#include "kit/accessibility/accessible_events.h"
#include "kit/core/widget_utils.h"
#include "kit/overlay/presentation.h"

namespace fluent::dialogs_flyouts {

namespace detail {

QPoint clampSurfaceToWindow(const QPoint& p, const QSize& content, const QRect& window) {
    if (window.isEmpty()) return p;
    auto clampAxis = [](int v, int start, int length, int size) {
        const int minV = start + 4;
        const int maxV = start + length - size - 4;
        return maxV >= minV ? std::max(minV, std::min(maxV, v)) : minV;
    };
    return {clampAxis(p.x(), window.left(), window.width(), content.width()),
            clampAxis(p.y(), window.top(), window.height(), content.height())};
}

int resolveAutoPlacement(const FlyoutGeometry& g) {
    const int below = g.window.bottom() - g.anchor.bottom();
    const int above = g.anchor.top() - g.window.top();
    const int need = g.content.height() + g.offset;
    return (below >= need || (above < need && below >= above)) ? Flyout::Bottom : Flyout::Top;
}

QPoint flyoutSurfacePosition(const FlyoutGeometry& g, int placement) {
    const QSize c = g.content;
    if (placement == Flyout::Auto) placement = resolveAutoPlacement(g);
    if (placement == Flyout::Full)
        return {g.window.left() + (g.window.width() - c.width()) / 2,
                g.window.top() + (g.window.height() - c.height()) / 2};
    const QRect r = g.anchor;
    QPoint p;
    switch (placement) {
        case Flyout::Top:
            p = {r.center().x() - c.width() / 2, r.top() - g.offset - c.height()};
            break;
        case Flyout::Left:
            p = {r.left() - g.offset - c.width(), r.center().y() - c.height() / 2};
            break;
        case Flyout::Right:
            p = {r.right() + g.offset, r.center().y() - c.height() / 2};
            break;
        default:
            p = {r.center().x() - c.width() / 2, r.bottom() + g.offset};
            break;
    }
    return clampSurfaceToWindow(p, c, g.window);
}

}  // namespace detail

Flyout::Flyout(QWidget* parent) : Popup(parent) {
    setModal(false);
    setDim(false);
    setClosePolicy(ClosePolicy(CloseOnPressOutside | CloseOnEscape));
}

Flyout::~Flyout() {
    anchor_.clear();
}

QWidget* Flyout::anchorWidget() const {
    return anchor_.data();
}

void Flyout::setAnchor(QWidget* widget) {
    if (anchor_ == widget) return;
    anchor_ = widget;
    accessibility::detail::notifyObjectReorder(this);
}

void Flyout::showAt(QWidget* widget) {
    if (anchor_ != widget) setAnchor(widget);
    open();
}

void Flyout::setPlacement(Placement placement) {
    if (placement_ == placement) return;
    placement_ = placement;
    emit placementChanged(placement);
}

void Flyout::setAnchorOffset(int px) {
    if (anchorOffset_ == px) return;
    anchorOffset_ = px;
    emit anchorOffsetChanged(px);
}

void Flyout::setClampToWindow(bool enabled) {
    if (clampToWindow_ == enabled) return;
    clampToWindow_ = enabled;
    emit clampToWindowChanged(enabled);
}

QRect Flyout::anchorRect() const {
    if (!anchor_ || !overlay::presentationWindow(anchor_)) return {};
    return overlay::presentationRect(anchor_);
}

QPoint Flyout::clampToSurface(const QPoint& p) const {
    if (!clampToWindow_) return p;
    QWidget* window = anchor_ ? overlay::presentationWindow(anchor_) : parentWidget();
    if (!window) return p;
    return detail::clampSurfaceToWindow(p, contentSize(), overlaySurfaceRect(window));
}

QPoint Flyout::computePosition() {
    QWidget* window = anchor_ ? overlay::presentationWindow(anchor_) : nullptr;
    if (!window) return Popup::computePosition();
    detail::FlyoutGeometry g{anchorRect(), contentSize(), overlaySurfaceRect(window), anchorOffset_};
    int side = placement_ == Auto ? detail::resolveAutoPlacement(g) : placement_;
    if (side == Full) return Popup::computePosition();
    if (!clampToWindow_) g.window = QRect();
    return detail::flyoutSurfacePosition(g, side) - QPoint(kShadowMargin, kShadowMargin);
}

}  // namespace fluent::dialogs_flyouts
