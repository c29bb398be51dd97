/*
 * Works out where an anchored popup's surface goes and applies it to a Popup that tracks an anchor
 * widget. The pure helpers in detail take the anchor rectangle, content size, window surface and
 * gap, and return the surface's top-left. Auto is settled by the space above and below the anchor,
 * and the result is kept 4 px inside the window. Flyout holds the anchor as a guarded pointer
 * along with the placement, gap and clamp flag. Its computePosition gathers that geometry, falls
 * back to the base centring for Full or when there is no presentation window, and shifts by the
 * shadow margin.
 */
#include "kit/dialogs_flyouts/flyout.h"

#include "kit/accessibility/accessible_events.h"
#include "kit/core/widget_utils.h"
#include "kit/overlay/presentation.h"

namespace fluent::dialogs_flyouts {

namespace detail {

// An empty window rectangle means no clamping, so the point comes back unchanged.
QPoint clampSurfaceToWindow(const QPoint& p, const QSize& content, const QRect& window) {
    if (window.isEmpty()) return p;
    // Each axis is kept 4 px inside the window. With start 0, length 100 and size 40, the range is
    // 4..56, so v=70 becomes 56. When the content is too big (size 95 gives maxV 1, which is below
    // 4), the surface is pinned at 4.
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
    // Bottom wins if the content fits below, or if it fits on neither side and below has at least
    // as much room. With below 50, above 200 and need 100, the result is Top.
    return (below >= need || (above < need && below >= above)) ? Flyout::Bottom : Flyout::Top;
}

QPoint flyoutSurfacePosition(const FlyoutGeometry& g, int placement) {
    const QSize c = g.content;
    if (placement == Flyout::Auto) placement = resolveAutoPlacement(g);
    // Full ignores the anchor, centres in the window and skips the clamp.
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
        // Bottom and any other value land here, centred under the anchor.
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
    m_anchor.clear();
}

QWidget* Flyout::anchorWidget() const {
    return m_anchor.data();
}

void Flyout::setAnchor(QWidget* widget) {
    // Leaving early skips the accessibility reorder notice when the anchor is unchanged.
    if (m_anchor == widget) return;
    m_anchor = widget;
    accessibility::detail::notifyObjectReorder(this);
}

void Flyout::showAt(QWidget* widget) {
    if (m_anchor != widget) setAnchor(widget);
    open();
}

void Flyout::setPlacement(Placement placement) {
    if (m_placement == placement) return;
    m_placement = placement;
    emit placementChanged(placement);
}

void Flyout::setAnchorOffset(int px) {
    if (m_anchorOffset == px) return;
    m_anchorOffset = px;
    emit anchorOffsetChanged(px);
}

void Flyout::setClampToWindow(bool enabled) {
    if (m_clampToWindow == enabled) return;
    m_clampToWindow = enabled;
    emit clampToWindowChanged(enabled);
}

QRect Flyout::anchorRect() const {
    // The rectangle is empty when the anchor is gone or has no presentation window.
    if (!m_anchor || !overlay::presentationWindow(m_anchor)) return {};
    return overlay::presentationRect(m_anchor);
}

QPoint Flyout::clampToSurface(const QPoint& p) const {
    if (!m_clampToWindow) return p;
    // Without an anchor, the parent widget stands in as the clamping window.
    QWidget* window = m_anchor ? overlay::presentationWindow(m_anchor) : parentWidget();
    if (!window) return p;
    return detail::clampSurfaceToWindow(p, contentSize(), overlaySurfaceRect(window));
}

QPoint Flyout::computePosition() {
    QWidget* window = m_anchor ? overlay::presentationWindow(m_anchor) : nullptr;
    if (!window) return Popup::computePosition();
    detail::FlyoutGeometry g{anchorRect(), contentSize(), overlaySurfaceRect(window), m_anchorOffset};
    // Auto is settled here so that the Full test below sees a concrete side.
    int side = m_placement == Auto ? detail::resolveAutoPlacement(g) : m_placement;
    if (side == Full) return Popup::computePosition();
    // An empty window makes clampSurfaceToWindow return the point unchanged, which turns clamping
    // off.
    if (!m_clampToWindow) g.window = QRect();
    // The geometry gives the panel's corner; the widget starts kShadowMargin further up and left.
    return detail::flyoutSurfacePosition(g, side) - QPoint(kShadowMargin, kShadowMargin);
}

}  // namespace fluent::dialogs_flyouts
