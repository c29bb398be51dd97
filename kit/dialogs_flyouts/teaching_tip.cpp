/*
 * Positions and paints a popup bubble that points at a target widget with a tail. Geometry is
 * worked out on plain values in detail: a placement value splits into a side and an alignment,
 * Auto is resolved by testing which side leaves room on the overlay surface, and the result is
 * clamped to that surface. TeachingTip fills a TeachingTipGeometry from its target and content
 * host, then sizes itself to the content plus the tail inset and shadow margins. It repositions
 * whenever target, placement, margin, tail or content layout change while open. It watches the
 * target so it closes when the target hides or is destroyed, and records close reasons so the
 * closing signal raised from aboutToHide can report them.
 */
#include "kit/dialogs_flyouts/teaching_tip.h"

#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "kit/accessibility/accessible_events.h"
#include "kit/core/painting.h"
#include "kit/core/widget_utils.h"
#include "kit/dialogs_flyouts/flyout.h"
#include "kit/overlay/presentation.h"

namespace fluent::dialogs_flyouts {

namespace detail {

namespace {

enum class Side { Top, Bottom, Left, Right };
enum class Align { Centre, Start, End };

// Relies on the enum order: 7–9 are Left variants, 10 and above Right, 1–3 Top. Everything else,
// including Auto (0) and 4–6, counts as Bottom.
Side sideOf(int placement) {
    if (placement >= TeachingTip::Left && placement <= TeachingTip::LeftBottom) return Side::Left;
    if (placement >= TeachingTip::Right) return Side::Right;
    if (placement >= TeachingTip::Top && placement <= TeachingTip::TopRight) return Side::Top;
    return Side::Bottom;
}

// Left/Top variants align the bubble's start edge with the target's; Right/Bottom variants align
// the end edges; plain sides centre it.
Align alignOf(int placement) {
    switch (placement) {
        case TeachingTip::TopLeft:
        case TeachingTip::BottomLeft:
        case TeachingTip::LeftTop:
        case TeachingTip::RightTop:
            return Align::Start;
        case TeachingTip::TopRight:
        case TeachingTip::BottomRight:
        case TeachingTip::LeftBottom:
        case TeachingTip::RightBottom:
            return Align::End;
        default:
            return Align::Centre;
    }
}

// Checks only the side facing away from the target against a 4 px border of the surface. For
// example, with a surface bottom of 599, a target bottom of 400, a gap of 16 and a bubble height
// of 200, y = 416 and 616 > 595, so Bottom does not fit.
bool fits(const TeachingTipGeometry& g, int placement) {
    const QPoint p = teachingTipBubblePosition(g, placement);
    const QRect& s = g.surface;
    switch (sideOf(placement)) {
        case Side::Bottom:
            return p.y() + g.bubble.height() <= s.bottom() - 4;
        case Side::Top:
            return p.y() >= s.top() + 4;
        case Side::Left:
            return p.x() >= s.left() + 4;
        case Side::Right:
            return p.x() + g.bubble.width() <= s.right() - 4;
    }
    return false;
}

}  // namespace

// gap is margin plus tail. For a target at (100,50) sized 80x30 and a 360x200 bubble with gap 16:
// Bottom gives y = 79 + 16 = 95 and x = 139 − 180 = −41. BottomRight gives x = 179 − 360 + 1 =
// −180, so the bubble's right edge lines up with the target's.
QPoint teachingTipBubblePosition(const TeachingTipGeometry& g, int placement) {
    const QRect& t = g.target;
    const int w = g.bubble.width();
    const int h = g.bubble.height();
    const int gap = g.margin + g.tail;
    const Side side = sideOf(placement);
    const Align align = alignOf(placement);
    if (side == Side::Top || side == Side::Bottom) {
        const int y = side == Side::Top ? t.top() - gap - h : t.bottom() + gap;
        const int x = align == Align::Start ? t.left()
                      : align == Align::End ? t.right() - w + 1
                                            : t.center().x() - w / 2;
        return {x, y};
    }
    const int x = side == Side::Left ? t.left() - gap - w : t.right() + gap;
    const int y = align == Align::Start ? t.top() : align == Align::End ? t.bottom() - h + 1 : t.center().y() - h / 2;
    return {x, y};
}

int resolveTeachingTipPlacement(const TeachingTipGeometry& g, int preferred) {
    // Explicit placements are returned even if they do not fit; only Auto is tested. With an empty
    // target or surface there is nothing to test, so the result is Bottom.
    if (preferred != TeachingTip::Auto) return preferred;
    if (g.target.isEmpty() || g.surface.isEmpty()) return TeachingTip::Bottom;
    for (int candidate : {TeachingTip::Bottom, TeachingTip::Top, TeachingTip::Right, TeachingTip::Left})
        if (fits(g, candidate)) return candidate;
    return TeachingTip::Bottom;
}

QPoint teachingTipClampedPosition(const TeachingTipGeometry& g, int placement) {
    const QPoint p = teachingTipBubblePosition(g, resolveTeachingTipPlacement(g, placement));
    // Negative bubble dimensions are raised to zero before clamping.
    return clampSurfaceToWindow(p, g.bubble.expandedTo(QSize(0, 0)), g.surface);
}

int teachingTipTailAnchor(int placement, const QRect& target, const QRect& bubble, int radius) {
    const Side side = sideOf(placement);
    const Align align = alignOf(placement);
    const bool horizontalEdge = side == Side::Top || side == Side::Bottom;
    const int start = horizontalEdge ? target.left() : target.top();
    const int end = horizontalEdge ? target.right() : target.bottom();
    const int length = horizontalEdge ? target.width() : target.height();
    // The tail sits at most 24 px in from the aligned end, or at the midpoint of a shorter target.
    // For example, an 80 px wide target with Start alignment gives left + 24.
    const int reach = std::min(length / 2, 24);
    int anchor = align == Align::Start ? start + reach
                 : align == Align::End ? end - reach
                                       : (horizontalEdge ? target.center().x() : target.center().y());
    // The bounds keep the tail's 20 px base, drawn at anchor ± 10 in paintEvent, clear of the
    // rounded corners. If the bubble is too short for both bounds, low wins because max is applied
    // last.
    const int low = (horizontalEdge ? bubble.left() : bubble.top()) + radius + 10;
    const int high = (horizontalEdge ? bubble.right() : bubble.bottom()) - radius - 10;
    anchor = std::min(anchor, high);
    return std::max(anchor, low);
}

}  // namespace detail

TeachingTip::TeachingTip(QWidget* parent) : Popup(parent) {
    // Defaults match the members: not modal, no dim, and no auto close until light dismiss is
    // enabled.
    setModal(false);
    setDim(false);
    setClosePolicy(NoAutoClose);
    m_contentHost = new QWidget(this);
    // The filter lets eventFilter see LayoutRequest on the content host and refit the bubble when
    // content changes.
    m_contentHost->installEventFilter(this);
    // Every hide, whatever triggers it, passes through relayClosing, so closing is emitted once
    // per close.
    connect(this, &Popup::aboutToHide, this, &TeachingTip::relayClosing);
    resizeToContent();
    Popup::onThemeChanged();
    update();
}

// The QPointer is null if the target died first; otherwise the filter is removed so the target
// does not call into a destroyed tip.
TeachingTip::~TeachingTip() {
    if (m_target) m_target->removeEventFilter(this);
}

QWidget* TeachingTip::anchorWidget() const {
    return m_target.data();
}

// A tail needs both the visible flag and a live target; without one, no space is reserved for it.
bool TeachingTip::tailActive() const {
    return m_tailVisible && m_target;
}

// Reserves kTailSize on the bubble side facing the target. A Top placement puts the bubble above
// the target, so the inset goes at the bottom. The default case covers the Bottom variants.
QMargins TeachingTip::tailInsets(PreferredPlacement placement) const {
    if (!tailActive()) return {};
    switch (placement) {
        case Top:
        case TopLeft:
        case TopRight:
            return {0, 0, 0, kTailSize};
        case Left:
        case LeftTop:
        case LeftBottom:
            return {0, 0, kTailSize, 0};
        case Right:
        case RightTop:
        case RightBottom:
            return {kTailSize, 0, 0, 0};
        default:
            return {0, kTailSize, 0, 0};
    }
}

QRect TeachingTip::bubbleRect(PreferredPlacement placement) const {
    return surfaceRect().marginsRemoved(tailInsets(placement));
}

// Without a layout the preferred 360x200 is used as is. With one, the width is at least the
// layout's minimum; for example, a 400 px minimum gives 400. The height then follows
// heightForWidth or the size hint at that width.
QSize TeachingTip::contentSize() const {
    const QLayout* layout = m_contentHost ? m_contentHost->layout() : nullptr;
    if (!layout) return m_preferredContentSize;
    const QSize minimum = layout->minimumSize();
    const int width = std::max(m_preferredContentSize.width(), minimum.width());
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->sizeHint().height();
    return {width, std::max(height, minimum.height())};
}

detail::TeachingTipGeometry TeachingTip::geometryFor(QWidget* window) const {
    detail::TeachingTipGeometry g;
    g.target = m_target ? overlay::presentationRect(m_target) : QRect();
    g.bubble = contentSize();
    g.surface = overlaySurfaceRect(window);
    g.margin = m_placementMargin;
    // With no active tail the gap shrinks to the margin alone, and no tail inset is reserved.
    g.tail = tailActive() ? kTailSize : 0;
    return g;
}

TeachingTip::PreferredPlacement TeachingTip::resolvedPlacement() const {
    if (m_preferredPlacement != Auto) return m_preferredPlacement;
    QWidget* window = m_target ? overlay::presentationWindow(m_target) : nullptr;
    // Without a target window, Auto falls back to Bottom, so callers never receive Auto.
    if (!window) return Bottom;
    return PreferredPlacement(detail::resolveTeachingTipPlacement(geometryFor(window), Auto));
}

QPoint TeachingTip::computePosition() {
    QWidget* window = m_target ? overlay::presentationWindow(m_target) : nullptr;
    // The size follows the side the tail ends up on; Auto may pick another side on every move.
    resizeToContent();
    if (!window) return Popup::computePosition();
    const detail::TeachingTipGeometry g = geometryFor(window);
    const QPoint p = detail::teachingTipClampedPosition(g, m_preferredPlacement);
    const QMargins insets = tailInsets(resolvedPlacement());
    // The clamped point is the bubble's corner. Subtracting the left/top tail inset and the shadow
    // margin gives the widget's own top-left, because the widget is larger than the bubble by
    // those amounts.
    return p - QPoint(insets.left() + kShadowMargin, insets.top() + kShadowMargin);
}

// The widget is the content size plus the tail insets plus a shadow margin on each side. For
// example, a Bottom tip with a tail and 360x200 content is 360 + 2·kShadowMargin wide and 212 +
// 2·kShadowMargin tall.
void TeachingTip::resizeToContent() {
    const QMargins insets = tailInsets(resolvedPlacement());
    resize(contentSize() + QSize(insets.left() + insets.right() + 2 * kShadowMargin,
                                 insets.top() + insets.bottom() + 2 * kShadowMargin));
    placeContentHost();
}

void TeachingTip::placeContentHost() {
    if (m_contentHost) m_contentHost->setGeometry(bubbleRect(resolvedPlacement()));
}

void TeachingTip::setTarget(QWidget* target) {
    if (m_target == target) return;
    // The filter moves from the old target to the new one, so only the current target's Destroy
    // and Hide events are watched.
    if (m_target) m_target->removeEventFilter(this);
    m_target = target;
    if (target) target->installEventFilter(this);
    // A slot on targetChanged may delete the tip; the guard stops any further use of this in that
    // case.
    QPointer<TeachingTip> guard(this);
    emit targetChanged(target);
    if (!guard) return;
    // The accessible relation is built from anchorWidget, so assistive tools are told to re-read
    // it.
    accessibility::detail::notifyObjectReorder(this);
    if (isOpen()) move(computePosition());
}

void TeachingTip::setPreferredPlacement(PreferredPlacement placement) {
    if (m_preferredPlacement == placement) return;
    m_preferredPlacement = placement;
    QPointer<TeachingTip> guard(this);
    emit preferredPlacementChanged(placement);
    if (guard && isOpen()) move(computePosition());
}

void TeachingTip::setPlacementMargin(int margin) {
    // Negative margins become 0 before the comparison, so setting −5 when the margin is already 0
    // emits nothing.
    margin = std::max(margin, 0);
    if (m_placementMargin == margin) return;
    m_placementMargin = margin;
    QPointer<TeachingTip> guard(this);
    emit placementMarginChanged(margin);
    if (guard && isOpen()) move(computePosition());
}

void TeachingTip::setLightDismissEnabled(bool enabled) {
    if (m_lightDismissEnabled == enabled) return;
    m_lightDismissEnabled = enabled;
    // Enabling light dismiss adds CloseOnEscape, which is also what lets PopupAccessible offer its
    // dismiss action.
    setClosePolicy(enabled ? ClosePolicy(CloseOnPressOutside | CloseOnEscape) : ClosePolicy(NoAutoClose));
    emit lightDismissEnabledChanged(enabled);
}

void TeachingTip::setTailVisible(bool visible) {
    if (m_tailVisible == visible) return;
    m_tailVisible = visible;
    QPointer<TeachingTip> guard(this);
    emit tailVisibleChanged(visible);
    if (!guard) return;
    // Resizes even while closed, because the tail inset appears or disappears with the flag.
    resizeToContent();
    if (isOpen()) move(computePosition());
    update();
}

// The reason is kept for relayClosing and is also passed to Popup as the pending reason, converted
// by numeric value.
void TeachingTip::recordReason(CloseReason reason) {
    m_tipCloseReason = reason;
    m_hasTipCloseReason = true;
    setPendingCloseReason(Popup::CloseReason(reason));
}

void TeachingTip::closeWithReason(CloseReason reason) {
    // The reason must be recorded before closing, because the close raises aboutToHide and
    // relayClosing reads it there.
    recordReason(reason);
    Popup::closeWithReason(Popup::CloseReason(reason));
}

void TeachingTip::relayClosing() {
    // A close with no recorded reason reports Programmatic.
    const CloseReason reason = m_hasTipCloseReason ? m_tipCloseReason : Programmatic;
    QPointer<TeachingTip> guard(this);
    emit closing(reason);
    if (!guard) return;
    // Resetting after the emit means the next close reports Programmatic unless a new reason is
    // recorded. The reset is skipped if a slot deleted the tip.
    m_tipCloseReason = Programmatic;
    m_hasTipCloseReason = false;
}

bool TeachingTip::eventFilter(QObject* watched, QEvent* event) {
    // The content's layout changed (set, filled, or a child's size hint moved): fit the bubble.
    if (watched == m_contentHost && event->type() == QEvent::LayoutRequest && contentSize() != m_contentHost->size()) {
        // An open tip repositions, and computePosition resizes as well; a closed tip only resizes.
        if (isOpen())
            move(computePosition());
        else
            resizeToContent();
    }
    // Taken before the target checks, so a destroyed target still closes a tip that was showing.
    const bool shown = isOpen() || isVisible();
    if (m_target && watched == m_target) {
        if (event->type() == QEvent::Destroy) {
            // Cleared first, so anchorWidget returns null during the reorder notification and the
            // close that follow.
            m_target.clear();
            QPointer<TeachingTip> guard(this);
            accessibility::detail::notifyObjectReorder(this);
            if (guard && shown) closeWithReason(TargetDestroyed);
            return false;
        }
        // A hidden target leaves nothing to point at, so the tip closes as Programmatic.
        if (event->type() == QEvent::Hide && shown) {
            closeWithReason(Programmatic);
            return false;
        }
    }
    // Only records LightDismiss; the event still goes on to Popup::eventFilter. A press counts as
    // outside when it falls beyond the whole widget rect, which includes the shadow and tail
    // areas.
    if (shown && m_lightDismissEnabled) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            recordReason(LightDismiss);
        } else if (event->type() == QEvent::MouseButtonPress) {
            const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            if (!rect().contains(mapFromGlobal(global))) recordReason(LightDismiss);
        }
    }
    return Popup::eventFilter(watched, event);
}

void TeachingTip::keyPressEvent(QKeyEvent* event) {
    // Records the reason before the base class handles Escape, so a resulting close reports
    // LightDismiss.
    if (event->key() == Qt::Key_Escape && m_lightDismissEnabled) recordReason(LightDismiss);
    Popup::keyPressEvent(event);
}

void TeachingTip::resizeEvent(QResizeEvent* event) {
    Popup::resizeEvent(event);
    // Keeps the content host in the bubble area after every size change.
    placeContentHost();
}

void TeachingTip::onThemeChanged() {
    Popup::onThemeChanged();
    update();
}

void TeachingTip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PreferredPlacement placement = resolvedPlacement();
    const QRect bubble = bubbleRect(placement);
    const int r = radiusTokens().overlay;
    QPainterPath path;
    path.addRoundedRect(QRectF(bubble), r, r);

    QWidget* window = m_target ? overlay::presentationWindow(m_target) : nullptr;
    const QRect presented = m_target ? overlay::presentationRect(m_target) : QRect();
    if (m_tailVisible && window && !presented.isEmpty()) {
        // The presented rect is in presentation-window coordinates; mapping through global
        // coordinates gives the tip's own coordinates, which the tail anchor needs.
        const QRect t(mapFromGlobal(window->mapToGlobal(presented.topLeft())), presented.size());
        const int a = detail::teachingTipTailAnchor(placement, t, bubble, r);
        QPolygonF tail;
        switch (placement) {
            case Top:
            case TopLeft:
            case TopRight:
                // The tail's base starts 2 px inside the bubble edge so the union leaves no seam,
                // and its apex reaches kTailSize past the edge into the reserved inset.
                tail << QPointF(a - 10, bubble.bottom() - 2) << QPointF(a + 10, bubble.bottom() - 2)
                     << QPointF(a, bubble.bottom() + kTailSize);
                break;
            case Left:
            case LeftTop:
            case LeftBottom:
                tail << QPointF(bubble.right() - 2, a - 10) << QPointF(bubble.right() - 2, a + 10)
                     << QPointF(bubble.right() + kTailSize, a);
                break;
            case Right:
            case RightTop:
            case RightBottom:
                tail << QPointF(bubble.left() + 2, a - 10) << QPointF(bubble.left() + 2, a + 10)
                     << QPointF(bubble.left() - kTailSize, a);
                break;
            default:
                tail << QPointF(a - 10, bubble.top() + 2) << QPointF(a + 10, bubble.top() + 2)
                     << QPointF(a, bubble.top() - kTailSize);
                break;
        }
        QPainterPath tailPath;
        tailPath.addPolygon(tail);
        tailPath.closeSubpath();
        path = path.united(tailPath);
    }

    // Shadow, fill and a 1 px stroke are all drawn from the united path, so the bubble and tail
    // read as one outline.
    paintPathShadow(&painter, path, ShadowStyle{elevationSpec(3), double(r)});
    const ThemeColors& colors = themeColors();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.bgLayer);
    painter.drawPath(path);
    painter.setPen(QPen(colors.strokeDefault, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

}  // namespace fluent::dialogs_flyouts
