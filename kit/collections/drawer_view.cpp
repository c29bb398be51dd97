/*
 * A drawer that slides in from one edge of its host window's overlay surface, with a scrim behind
 * it. The `position` property (0 hidden, 1 fully shown) drives everything: relayout shifts the
 * widget out by the hidden fraction and passes the same value to the scrim as progress. open() and
 * close() animate `position` and record in pendingCompletion which finish step runs when the
 * animation ends; with animation off they set the position and finish at once. An application-wide
 * event filter watches the host window for Escape, presses outside, edge presses that start an
 * opening drag, and hides that abort the drawer. Drags turn pointer travel along the edge axis
 * into position and settle at the halfway mark; QPointer guards follow each signal because a slot
 * may delete the view.
 */
#include "kit/collections/drawer_view.h"

#include <QApplication>
#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <cmath>

#include "kit/accessibility/accessible_events.h"
#include "kit/collections/drawer_view_accessible.h"
#include "kit/core/motion_policy.h"
#include "kit/core/painting.h"
#include "kit/core/widget_utils.h"
#include "kit/overlay/overlay_coordinator.h"
#include "kit/overlay/presentation.h"

namespace fluent::collections {

namespace {

// Position changes at or below this size count as no change in setPosition() and open().
constexpr double kPositionEpsilon = 0.0001;
// Which finish step onAnimationFinished() runs: none, finishOpen() or finishClose().
constexpr int kCompletionNone = 0;
constexpr int kCompletionOpen = 1;
constexpr int kCompletionClose = 2;

// Composes the drawer and its children through one pixmap with alpha, so the
// rounded surface and the content blend as a single layer.
class DrawerAlphaEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;
    ~DrawerAlphaEffect() override = default;

    // The effect adds no margin, so its bounds match the source's.
    QRectF boundingRectFor(const QRectF& rect) const override { return rect; }

protected:
    // Draws the device-coordinate pixmap under an identity transform, so it lands at its device
    // offset without being transformed a second time; the painter's transform is restored
    // afterwards. A null source pixmap draws nothing.
    void draw(QPainter* painter) override {
        QPoint offset;
        const QPixmap pixmap =
            sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
        if (pixmap.isNull()) return;
        const QTransform saved = painter->worldTransform();
        painter->setWorldTransform(QTransform());
        painter->drawPixmap(offset, pixmap);
        painter->setWorldTransform(saved);
    }
};

// NaN maps to 0 because std::clamp passes NaN through, as every comparison with it is false.
double clampPosition(double value) {
    if (std::isnan(value)) return 0.0;
    return std::clamp(value, 0.0, 1.0);
}

// Left and Right drawers slide along x, Top and Bottom along y.
bool horizontalEdge(DrawerView::DrawerEdge edge) {
    return edge == DrawerView::DrawerEdge::Left || edge == DrawerView::DrawerEdge::Right;
}

}  // namespace

// position is the shown fraction in 0..1. hadHost tells a host that was given and later destroyed
// from one never given. geometryCache holds the last geometry relayout computed. opening and
// aborting block re-entry while signals run.
struct DrawerView::Private {
    bool isOpen = false;
    DrawerEdge edge = DrawerEdge::Left;
    double position = 0.0;
    int drawerLength = 320;
    QMargins availableMargins;
    bool modal = true;
    bool dim = true;
    ClosePolicy closePolicy = ClosePolicy(CloseOnPressOutside | CloseOnEscape);
    bool interactive = true;
    int dragMargin = 24;
    int outerCornerRadius = 8;
    bool animationEnabled = true;

    QPointer<QWidget> host;
    bool hadHost = false;
    bool closing = false;
    QPointer<QWidget> restoreFocus;
    AdoptedWidget content;
    overlay::OverlayCoordinator* coordinator = nullptr;
    QPropertyAnimation* positionAnimation = nullptr;
    int pendingCompletion = kCompletionNone;
    bool filterInstalled = false;
    bool aborting = false;
    bool opening = false;
    QRect geometryCache;
    QRect contentRect;
    QRect scrimRect;
    bool dragging = false;
    QPoint dragStart;
    double dragStartPosition = 0.0;
};

DrawerView::DrawerView(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>()) {
    d->host = parent;
    d->hadHost = parent != nullptr;
    d->content.ownership = WidgetOwnership::Borrowed;
    detail::installDrawerViewAccessibleFactory();

    d->coordinator = new overlay::OverlayCoordinator(this, this);
    // Ignored while the drawer is idle (hidden, closed, not dragging); otherwise it refits, or
    // closes at once if the host is gone.
    connect(d->coordinator, &overlay::OverlayCoordinator::hostGeometryChanged, this, [this] {
        if (!isVisible() && !d->isOpen && !d->dragging) return;
        if (isHostAvailable())
            relayout();
        else
            abortImmediately();
    });
    // Closes only when the policy allows and the press falls outside the drawer's shape, so a
    // press in a cut-off rounded corner also counts as outside.
    connect(d->coordinator, &overlay::OverlayCoordinator::scrimPressed, this, [this](QPoint globalPos) {
        if (isVisible() && isEnabled() && d->closePolicy.testFlag(CloseOnPressOutside) &&
            !containsGlobalPoint(globalPos))
            close();
    });

    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setGraphicsEffect(new DrawerAlphaEffect(this));
    setFocusPolicy(Qt::StrongFocus);

    // Starts hidden at its size hint; relayout gives it real geometry once it is shown.
    resize(sizeHint());
    hide();

    // The animation drives the "position" property, so each frame passes through setPosition() and
    // relayout().
    d->positionAnimation = new QPropertyAnimation(this, "position", this);
    connect(d->positionAnimation, &QAbstractAnimation::finished, this, &DrawerView::onAnimationFinished);

    // Installed once for the whole application and removed in the destructor.
    if (!d->filterInstalled && qApp) {
        qApp->installEventFilter(this);
        d->filterInstalled = true;
    }

    if (QWidget* window = hostWindow()) d->coordinator->attachToHost(window);
    update();
}

// Stops the animation and clears the pending completion first, so no finish step and none of its
// signals run during teardown. Content is released without the Delete option and with the previous
// parent restored.
DrawerView::~DrawerView() {
    if (d->filterInstalled && qApp) qApp->removeEventFilter(this);
    d->positionAnimation->stop();
    d->pendingCompletion = kCompletionNone;
    d->coordinator->releaseScrim(false);
    releaseContent(false, true);
}

// --- properties ---------------------------------------------------------------

bool DrawerView::isOpen() const {
    return d->isOpen;
}
DrawerView::DrawerEdge DrawerView::edge() const {
    return d->edge;
}
double DrawerView::position() const {
    return d->position;
}
int DrawerView::drawerLength() const {
    return d->drawerLength;
}
QMargins DrawerView::availableMargins() const {
    return d->availableMargins;
}
bool DrawerView::isModal() const {
    return d->modal;
}
bool DrawerView::isDim() const {
    return d->dim;
}
DrawerView::ClosePolicy DrawerView::closePolicy() const {
    return d->closePolicy;
}
bool DrawerView::isInteractive() const {
    return d->interactive;
}
int DrawerView::dragMargin() const {
    return d->dragMargin;
}
int DrawerView::outerCornerRadius() const {
    return d->outerCornerRadius;
}
bool DrawerView::animationEnabled() const {
    return d->animationEnabled;
}
QWidget* DrawerView::contentWidget() const {
    return d->content.widget.data();
}
WidgetOwnership DrawerView::contentOwnership() const {
    return d->content.ownership;
}

// Routed through open() and close() so animation, scrim and signals follow.
void DrawerView::setIsOpen(bool open) {
    if (open)
        this->open();
    else
        close();
}

// The shape's rounded corners depend on the edge, so any mask is cleared too.
void DrawerView::setEdge(DrawerEdge edge) {
    if (edge == d->edge) return;
    d->edge = edge;
    relayout();
    clearMask();
    updateGeometry();
    emit edgeChanged(edge);
}

// Example: from 0.5, a request of 0.50005 differs by 0.00005 ≤ 0.0001 and changes nothing; NaN
// becomes 0 first.
void DrawerView::setPosition(double position) {
    position = clampPosition(position);
    if (std::abs(position - d->position) <= kPositionEpsilon) return;
    d->position = position;
    relayout();
    update();
    emit positionChanged(position);
}

// At least 1 px; drawerRect() caps it again at the available span.
void DrawerView::setDrawerLength(int length) {
    length = std::max(length, 1);
    if (length == d->drawerLength) return;
    d->drawerLength = length;
    relayout();
    updateGeometry();
    emit drawerLengthChanged(length);
}

// Each negative side becomes 0; availableRect() clamps the margins again against the surface.
void DrawerView::setAvailableMargins(const QMargins& margins) {
    const QMargins m(std::max(margins.left(), 0), std::max(margins.top(), 0), std::max(margins.right(), 0),
                     std::max(margins.bottom(), 0));
    if (m == d->availableMargins) return;
    d->availableMargins = m;
    relayout();
    clearMask();
    updateGeometry();
    emit availableMarginsChanged(m);
}

void DrawerView::setModal(bool modal) {
    if (modal == d->modal) return;
    d->modal = modal;
    // syncScrim() can run code that deletes this view, so notification stops if it did.
    QPointer<DrawerView> alive(this);
    syncScrim();
    if (!alive) return;
    detail::notifyDrawerViewModalChanged(this);
    emit modalChanged(modal);
}

void DrawerView::setDim(bool dim) {
    if (dim == d->dim) return;
    d->dim = dim;
    syncScrim();
    emit dimChanged(dim);
}

void DrawerView::setClosePolicy(ClosePolicy policy) {
    if (policy == d->closePolicy) return;
    d->closePolicy = policy;
    detail::notifyDrawerViewActionsChanged(this);
    emit closePolicyChanged(policy);
}

void DrawerView::setInteractive(bool interactive) {
    if (interactive == d->interactive) return;
    d->interactive = interactive;
    // Ends a drag in progress without settling, so the drawer stays at the position it was dragged
    // to.
    if (!interactive) clearDrag();
    emit interactiveChanged(interactive);
}

// 0 turns off opening by dragging from the edge (see isInOpenDragZone()).
void DrawerView::setDragMargin(int margin) {
    margin = std::max(margin, 0);
    if (margin == d->dragMargin) return;
    d->dragMargin = margin;
    emit dragMarginChanged(margin);
}

// The radius shapes both the painted surface and the hit test in containsGlobalPoint().
void DrawerView::setOuterCornerRadius(int radius) {
    radius = std::max(radius, 0);
    if (radius == d->outerCornerRadius) return;
    d->outerCornerRadius = radius;
    clearMask();
    layoutContent();
    update();
    emit outerCornerRadiusChanged(radius);
}

void DrawerView::setAnimationEnabled(bool enabled) {
    if (enabled == d->animationEnabled) return;
    d->animationEnabled = enabled;
    QPointer<DrawerView> alive(this);
    // stop() does not emit finished, so the finish step is called directly and the drawer lands at
    // once on the animation's target state.
    if (!enabled && d->positionAnimation->state() == QAbstractAnimation::Running) {
        d->positionAnimation->stop();
        onAnimationFinished();
        if (!alive) return;
    }
    emit animationEnabledChanged(enabled);
}

// Refuses this view or one of its ancestors as content. The same widget again only updates its
// ownership. Otherwise the old content is released (owned content deleted) and the new one
// adopted; null content is always Borrowed. contentOwnershipChanged fires only when the ownership
// differs from before, e.g. Owned content replaced by nothing emits Borrowed.
bool DrawerView::setContentWidget(QWidget* widget, WidgetOwnership ownership) {
    if (widget && (widget == this || widget->isAncestorOf(this))) return false;
    if (widget && widget == d->content.widget) {
        if (ownership != d->content.ownership) {
            d->content.ownership = ownership;
            emit contentOwnershipChanged(ownership);
        }
        return true;
    }
    const WidgetOwnership previousOwnership = d->content.ownership;
    releaseContent(true, true);
    if (!widget) ownership = WidgetOwnership::Borrowed;
    if (widget) {
        // The destroyed callback clears the record if the content is deleted elsewhere.
        d->content = adoptWidget(widget, ownership, this, [this](const QObject*) { onContentDestroyed(); });
        widget->setParent(this);
        widget->setAutoFillBackground(false);
        widget->setAttribute(Qt::WA_NoSystemBackground);
        widget->setAttribute(Qt::WA_TranslucentBackground);
        widget->clearMask();
        // Placed at the cached content rectangle and shown only if the drawer itself is visible.
        widget->setGeometry(d->contentRect);
        widget->setVisible(isVisible());
    } else {
        d->content.ownership = ownership;
    }
    layoutContent();
    accessibility::detail::notifyObjectReorder(this);
    QPointer<DrawerView> alive(this);
    emit contentWidgetChanged(widget);
    if (alive && ownership != previousOwnership) emit contentOwnershipChanged(ownership);
    return true;
}

// Hides the content first. When the parent is not to be restored, a Reparented widget's previous
// parent is forgotten so the release leaves it where it is. The record always ends as Borrowed.
void DrawerView::releaseContent(bool deleteOwned, bool restoreParent) {
    if (QWidget* widget = d->content.widget.data()) widget->hide();
    if (!restoreParent && d->content.ownership == WidgetOwnership::Reparented) d->content.previousParent.clear();
    releaseAdoptedWidget(d->content, deleteOwned ? OwnedRelease::Delete : OwnedRelease::KeepAsChild);
    d->content.ownership = WidgetOwnership::Borrowed;
}

// The content died on its own: the record is reset without releasing anything, because the widget
// no longer exists.
void DrawerView::onContentDestroyed() {
    const WidgetOwnership previous = d->content.ownership;
    QObject::disconnect(d->content.destroyedConnection);
    d->content = AdoptedWidget{};
    d->content.ownership = WidgetOwnership::Borrowed;
    layoutContent();
    accessibility::detail::notifyObjectReorder(this);
    QPointer<DrawerView> alive(this);
    emit contentWidgetChanged(nullptr);
    if (alive && previous != WidgetOwnership::Borrowed) emit contentOwnershipChanged(WidgetOwnership::Borrowed);
}

// --- geometry -----------------------------------------------------------------

QWidget* DrawerView::hostWindow() const {
    // Falls back to the coordinator's host when the host and parent give no window.
    if (QWidget* window = overlay::hostWindowFor(d->host, parentWidget())) return window;
    return d->coordinator ? d->coordinator->host() : nullptr;
}

// Surface minus margins, clamped so at least 1 px remains on each axis. Example: width 800 with
// left margin 900 → left 799, right 0, width 1. With no window it is the size hint at the origin;
// an empty surface is returned as it is.
QRect DrawerView::availableRect() const {
    const QWidget* window = hostWindow();
    const QRect surface = window ? overlaySurfaceRect(window) : QRect(QPoint(0, 0), sizeHint());
    if (surface.isEmpty()) return surface;
    const int w = surface.width();
    const int h = surface.height();
    const QMargins& m = d->availableMargins;
    const int left = std::clamp(m.left(), 0, w - 1);
    const int top = std::clamp(m.top(), 0, h - 1);
    const int right = std::clamp(m.right(), 0, w - left - 1);
    const int bottom = std::clamp(m.bottom(), 0, h - top - 1);
    return surface.adjusted(left, top, -right, -bottom);
}

// The drawer spans the whole available side and reaches in min(span, drawerLength), at least 1 px.
// Example: 300 px available and length 320 → 300 px.
QRect DrawerView::drawerRect() const {
    const QRect a = availableRect();
    const int span = horizontalEdge(d->edge) ? a.width() : a.height();
    const int extent = std::max(1, std::min(std::max(span, 1), d->drawerLength));
    switch (d->edge) {
        case DrawerEdge::Left:
            return QRect(a.left(), a.top(), extent, a.height());
        case DrawerEdge::Right:
            return QRect(a.left() + a.width() - extent, a.top(), extent, a.height());
        case DrawerEdge::Top:
            return QRect(a.left(), a.top(), a.width(), extent);
        case DrawerEdge::Bottom:
        default:
            return QRect(a.left(), a.top() + a.height() - extent, a.width(), extent);
    }
}

// Example: Left edge, extent 320, position 0.25 → shown 80, so the rectangle moves 240 px left of
// its open place. With an unchanged geometry and no scrim there is nothing to update.
void DrawerView::relayout() {
    const double p = clampPosition(d->position);
    const QRect r = drawerRect();
    const int extent = horizontalEdge(d->edge) ? r.width() : r.height();
    const int shown = int(std::lround(extent * p));
    QRect g = r;
    switch (d->edge) {
        case DrawerEdge::Left:
            g.translate(shown - extent, 0);
            break;
        case DrawerEdge::Right:
            g.translate(extent - shown, 0);
            break;
        case DrawerEdge::Top:
            g.translate(0, shown - extent);
            break;
        case DrawerEdge::Bottom:
            g.translate(0, extent - shown);
            break;
    }
    overlay::OverlayScrim* scrim = d->coordinator->scrim();
    if (g != d->geometryCache) {
        d->geometryCache = g;
        // Unparented drawers keep their geometry; the cache still records the target.
        if (parentWidget() && geometry() != g) setGeometry(g);
    } else if (!scrim) {
        return;
    }
    const QWidget* window = hostWindow();
    // The scrim covers the whole surface, and its progress follows the position.
    d->scrimRect = window ? overlaySurfaceRect(window) : QRect();
    if (scrim) {
        scrim->setGeometry(d->scrimRect);
        scrim->setProgress(d->position);
    }
    layoutContent();
}

// Content fills the widget. It is refit as well when the content moved itself away from the cached
// rectangle.
void DrawerView::layoutContent() {
    const QRect r = rect();
    QWidget* content = d->content.widget.data();
    if (r != d->contentRect || (content && content->geometry() != d->contentRect)) {
        d->contentRect = r;
        if (content) content->setGeometry(r);
    }
}

// The radius is capped at half the smaller side; each edge rounds a different set of corners.
QPainterPath DrawerView::shapePath(const QRectF& rect) const {
    const double radius = std::min<double>(d->outerCornerRadius, std::min(rect.width(), rect.height()) / 2.0);
    switch (d->edge) {
        case DrawerEdge::Left:
            return roundedRectPath(rect, radius, false, true, true, false);
        case DrawerEdge::Right:
            return roundedRectPath(rect, radius, true, false, false, true);
        case DrawerEdge::Top:
            return roundedRectPath(rect, radius, false, false, true, true);
        case DrawerEdge::Bottom:
        default:
            return roundedRectPath(rect, radius, true, true, false, false);
    }
}

// Unparented drawers contain nothing. With a radius below 1 the rectangle test is enough;
// otherwise the path test puts points in the rounded corners outside.
bool DrawerView::containsGlobalPoint(const QPoint& globalPos) const {
    if (!parentWidget()) return false;
    const QPoint local = mapFromGlobal(globalPos);
    if (!rect().contains(local)) return false;
    if (d->outerCornerRadius < 1) return true;
    return shapePath(QRectF(rect())).contains(QPointF(local));
}

// drawerLength along the slide axis and 480 across, each grown to the content's hint. Example:
// Left edge, content 200×600 → 320×600.
QSize DrawerView::sizeHint() const {
    QWidget* content = d->content.widget.data();
    const QSize c = content ? content->sizeHint() : QSize();
    if (horizontalEdge(d->edge)) return {std::max(c.width(), d->drawerLength), std::max(c.height(), 480)};
    return {std::max(c.width(), 480), std::max(c.height(), d->drawerLength)};
}

// drawerLength clamped to 48..120 across the slide axis: length 320 → 120, length 30 → 48.
QSize DrawerView::minimumSizeHint() const {
    QWidget* content = d->content.widget.data();
    const QSize c = content ? content->minimumSizeHint() : QSize();
    const int across = std::max(std::min(d->drawerLength, 120), 48);
    if (horizontalEdge(d->edge)) return {across, std::max(c.height(), 120)};
    return {std::max(c.width(), 120), across};
}

// --- painting -----------------------------------------------------------------

void DrawerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (rect().isEmpty()) return;
    // Source mode clears to transparent, so earlier pixels don't build up under the translucent
    // background.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // With this property set only the clear is painted, not the surface.
    if (property("fluentSkipSurfacePaint").toBool()) return;
    const ThemeColors& colors = themeColors();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.bgLayer);
    painter.drawPath(shapePath(QRectF(rect())));
    painter.setPen(QPen(colors.strokeDefault, 1.0));
    // The stroke is inset half a pixel so the 1 px line falls on whole pixels.
    painter.drawPath(shapePath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
}

void DrawerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContent();
    clearMask();
}

void DrawerView::onThemeChanged() {
    FluentElement::onThemeChanged();
    update();
    if (overlay::OverlayScrim* scrim = d->coordinator->scrim()) scrim->onThemeChanged();
}

QPropertyAnimation* DrawerView::positionAnimationForTesting() const {
    return d->positionAnimation;
}

overlay::OverlayCoordinator* DrawerView::coordinatorForTesting() const {
    return d->coordinator;
}

bool DrawerView::isDraggingForTesting() const {
    return d->dragging;
}

// --- opening and closing --------------------------------------------------------

void DrawerView::open() {
    // The opening guard stops re-entry from slots run by prepareShow(). An open drawer at position
    // 1 that isn't closing stays as it is; a closing one reverses from its current position.
    if (d->opening) return;
    if (d->isOpen && !d->closing && std::abs(d->position - 1.0) <= kPositionEpsilon) return;
    d->opening = true;
    d->positionAnimation->stop();
    d->pendingCompletion = kCompletionNone;
    d->closing = false;
    QPointer<DrawerView> alive(this);
    prepareShow();
    if (!alive) return;
    if (d->animationEnabled) {
        animateTo(1.0, kCompletionOpen);
    } else {
        setPosition(1.0);
        if (alive) finishOpen();
    }
    // Cleared only if the view survived; after deletion d is gone.
    if (alive) d->opening = false;
}

void DrawerView::close() {
    // Nothing to do when hidden and closed, or when already closing.
    if ((!isVisible() && !d->isOpen) || d->closing) return;
    d->positionAnimation->stop();
    d->pendingCompletion = kCompletionNone;
    d->closing = true;
    clearDrag();
    QPointer<DrawerView> alive(this);
    emit aboutToHide();
    // A slot of aboutToHide may delete the view or reopen it, which clears closing.
    if (!alive || !d->closing) return;
    if (d->animationEnabled) {
        animateTo(0.0, kCompletionClose);
    } else {
        setPosition(0.0);
        if (alive) finishClose();
    }
}

// Ease-out when opening, ease-in when closing, always from the current position. KeepWhenStopped
// keeps the reused animation object alive.
void DrawerView::animateTo(double target, int completion) {
    const MotionTokens motion = motionTokens();
    d->pendingCompletion = completion;
    d->positionAnimation->setEasingCurve(completion == kCompletionOpen ? motion.easeOutCubic : motion.easeInCubic);
    d->positionAnimation->setStartValue(d->position);
    d->positionAnimation->setEndValue(target);
    startAnimation(d->positionAnimation, motion.normalDuration, d->animationEnabled,
                   QAbstractAnimation::KeepWhenStopped);
}

void DrawerView::onAnimationFinished() {
    // Read before finishing, because the finish step may start a new animation; the value is reset
    // only if nothing replaced it.
    const int completion = d->pendingCompletion;
    QPointer<DrawerView> alive(this);
    if (completion == kCompletionOpen)
        finishOpen();
    else if (completion == kCompletionClose)
        finishClose();
    if (alive && d->pendingCompletion == completion) d->pendingCompletion = kCompletionNone;
}

void DrawerView::prepareShow() {
    if (QWidget* window = hostWindow()) d->coordinator->attachToHost(window);
    // Laid out before show(), so the first frame appears at the current position.
    relayout();
    QPointer<DrawerView> alive(this);
    if (!isVisible()) {
        QWidget* focus = QApplication::focusWidget();
        // Focus is remembered only when the drawer becomes visible and only if it was held outside
        // the drawer.
        d->restoreFocus = (focus && focus != this && !isAncestorOf(focus)) ? focus : nullptr;
        emit aboutToShow();
        if (!alive) return;
    }
    show();
    syncScrim();
    d->coordinator->raise();
    if (QWidget* content = d->content.widget.data()) content->show();
    setFocus(Qt::PopupFocusReason);
}

void DrawerView::finishOpen() {
    d->closing = false;
    setPosition(1.0);
    QPointer<DrawerView> alive(this);
    if (!alive) return;
    d->coordinator->raise();
    // Already open (e.g. reopened mid-close): only opened is emitted again.
    if (d->isOpen) {
        emit opened();
        return;
    }
    d->isOpen = true;
    detail::notifyDrawerViewOpenChanged(this);
    emit isOpenChanged(true);
    // A slot of isOpenChanged may have closed the drawer, in which case opened is not emitted.
    if (alive && d->isOpen && !d->closing) emit opened();
}

void DrawerView::finishClose() {
    d->closing = false;
    setPosition(0.0);
    QPointer<DrawerView> alive(this);
    if (!alive) return;
    QWidget* focus = QApplication::focusWidget();
    // Checked before hide(), which moves focus elsewhere.
    const bool focusInside = !focus || focus == this || isAncestorOf(focus);
    QPointer<QWidget> restore = d->restoreFocus;
    d->restoreFocus.clear();
    hide();
    d->coordinator->releaseScrim(false);
    if (QWidget* content = d->content.widget.data()) content->hide();
    if (d->isOpen) {
        d->isOpen = false;
        detail::notifyDrawerViewOpenChanged(this);
        emit isOpenChanged(false);
        // A slot may have reopened or deleted the drawer; then restoring focus and closed are
        // skipped.
        if (!alive || d->isOpen || isVisible()) return;
    }
    // Focus goes back only if it was inside the drawer or nowhere, and the saved widget can still
    // take it.
    if (focusInside && restore && restore->isVisible() && restore->isEnabled() && restore->focusPolicy() != Qt::NoFocus)
        restore->setFocus(Qt::PopupFocusReason);
    emit closed();
}

// Closes with no animation. aborting blocks re-entry, since finishClose() emits signals whose
// slots can raise further host events.
void DrawerView::abortImmediately() {
    if (d->aborting) return;
    if (!isVisible() && !d->isOpen && !d->dragging) return;
    d->aborting = true;
    d->positionAnimation->stop();
    d->pendingCompletion = kCompletionNone;
    d->closing = false;
    clearDrag();
    QPointer<DrawerView> alive(this);
    finishClose();
    if (alive) d->aborting = false;
}

void DrawerView::syncScrim() {
    // An idle drawer has no scrim to keep in sync.
    if (!isVisible() && !d->isOpen && !d->dragging) return;
    QWidget* window = hostWindow();
    if (!window) return;
    // Neither modal nor dim needs no scrim at all.
    if (!d->modal && !d->dim) {
        d->coordinator->releaseScrim(false);
        return;
    }
    d->coordinator->attachToHost(window);
    overlay::OverlayScrim* scrim = d->coordinator->ensureScrim(QStringLiteral("DrawerViewScrim"));
    if (!scrim) return;
    scrim->setModalAndDim(d->modal, d->dim);
    scrim->setProgress(d->position);
    scrim->show();
    // Raised again so the drawer stays above the newly shown scrim.
    d->coordinator->raise();
}

bool DrawerView::isHostAvailable() const {
    QWidget* window = hostWindow();
    if (!window) return false;
    // A host given and later destroyed makes the drawer unusable even though a window is still
    // known.
    if (d->hadHost && !d->host) return false;
    QWidget* host = d->host.data();
    // With no separate host, the window's visibility decides; otherwise the host must be visible
    // within it.
    if (!host || host == window) return window->isVisible();
    return host->isVisibleTo(window);
}

// --- events and gestures ------------------------------------------------------------

bool DrawerView::eventFilter(QObject* watched, QEvent* event) {
    QWidget* window = hostWindow();
    if (!window) return QWidget::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    // Cheap rejection first: the filter sees every event of the application.
    if (type != QEvent::Hide && type != QEvent::KeyPress && type != QEvent::MouseButtonPress &&
        type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return QWidget::eventFilter(watched, event);
    // Events from other windows pass untouched.
    if (overlay::presentationWindowFor(watched) != window) return QWidget::eventFilter(watched, event);

    if (type == QEvent::Hide) {
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* host = d->host ? d->host.data() : window;
        // Hiding the host or any of its ancestors closes the drawer at once.
        if (widget && (widget == host || widget->isAncestorOf(host))) {
            abortImmediately();
            return false;
        }
    }
    // Any watched event while the host is unavailable also aborts.
    if (!isHostAvailable()) {
        abortImmediately();
        return false;
    }
    switch (type) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (isVisible() && key->key() == Qt::Key_Escape && d->closePolicy.testFlag(CloseOnEscape)) {
                close();
                event->accept();
                return true;
            }
            break;
        }
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Presses during a drag are ignored here.
            if (mouse->button() != Qt::LeftButton || d->dragging) break;
            const QPoint p = mouse->globalPosition().toPoint();
            // Closes but does not consume the press, so the widget under the pointer still gets
            // it.
            if (isVisible() && isEnabled() && d->closePolicy.testFlag(CloseOnPressOutside) && !containsGlobalPoint(p)) {
                close();
                break;
            }
            // No drag starts while the open or close animation runs.
            if (isEnabled() && d->interactive && d->positionAnimation->state() != QAbstractAnimation::Running) {
                if (isVisible() && containsGlobalPoint(p)) {
                    d->positionAnimation->stop();
                    d->pendingCompletion = kCompletionNone;
                    d->dragging = true;
                    d->dragStart = p;
                    d->dragStartPosition = d->position;
                } else if (!isVisible() && isInOpenDragZone(p)) {
                    beginDrag(p, true);
                }
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            if (d->dragging) endDrag();
            break;
        case QEvent::MouseMove:
            // The filter sees moves across the whole window, so a drag keeps following after the
            // pointer leaves the drawer.
            if (d->dragging) dragMove(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            break;
        default:
            break;
    }
    // Returns false so each event still reaches its target; only Escape is consumed.
    return false;
}

void DrawerView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isEnabled() && d->interactive &&
        d->positionAnimation->state() != QAbstractAnimation::Running) {
        // A press on the drawer itself starts a drag in place, without showing anything.
        beginDrag(event->globalPosition().toPoint(), false);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void DrawerView::mouseMoveEvent(QMouseEvent* event) {
    if (d->dragging) {
        dragMove(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void DrawerView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && d->dragging) {
        endDrag();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// A band dragMargin px wide at the edge, minus the first min(dragMargin, resize border) px.
// Example: margin 24, border 8, Left edge → a.left()+8 ≤ x < a.left()+24.
bool DrawerView::isInOpenDragZone(const QPoint& globalPos) const {
    QWidget* window = hostWindow();
    if (d->dragMargin <= 0 || !window) return false;
    const QPoint p = window->mapFromGlobal(globalPos);
    const QRect a = availableRect();
    if (!a.contains(p)) return false;
    const int border = std::max(window->property("fluentWindowResizeBorderWidth").toInt(), 0);
    const int inset = std::min(d->dragMargin, border);
    const int margin = d->dragMargin;
    switch (d->edge) {
        case DrawerEdge::Left:
            return a.left() + inset <= p.x() && p.x() < a.left() + margin;
        case DrawerEdge::Right:
            return a.right() - margin < p.x() && p.x() <= a.right() - inset;
        case DrawerEdge::Top:
            return a.top() + inset <= p.y() && p.y() < a.top() + margin;
        case DrawerEdge::Bottom:
        default:
            return a.bottom() - margin < p.y() && p.y() <= a.bottom() - inset;
    }
}

// A drag from the edge shows the drawer first at its current position, normally 0.
void DrawerView::beginDrag(const QPoint& globalPos, bool fromEdge) {
    if (!d->interactive || !isEnabled()) return;
    d->positionAnimation->stop();
    d->pendingCompletion = kCompletionNone;
    if (fromEdge) {
        QPointer<DrawerView> alive(this);
        prepareShow();
        if (!alive) return;
    }
    d->dragging = true;
    d->dragStart = globalPos;
    d->dragStartPosition = d->position;
}

// Window coordinates; only differences are used, so the origin cancels.
int DrawerView::axisCoordinate(const QPoint& globalPos) const {
    const QWidget* window = hostWindow();
    const QPoint p = window ? window->mapFromGlobal(globalPos) : globalPos;
    return horizontalEdge(d->edge) ? p.x() : p.y();
}

void DrawerView::dragMove(const QPoint& globalPos) {
    if (!d->dragging) return;
    const int travel = axisCoordinate(globalPos) - axisCoordinate(d->dragStart);
    const QRect r = drawerRect();
    const double extent = std::max(1, horizontalEdge(d->edge) ? r.width() : r.height());
    const bool leading = d->edge == DrawerEdge::Left || d->edge == DrawerEdge::Top;
    // Travel is negated for Right and Bottom. Example: Right, extent 300, start 1.0, pointer moves
    // +150 → moved −0.5 → position 0.5.
    const double moved = leading ? travel / extent : -travel / extent;
    setPosition(std::clamp(d->dragStartPosition + moved, 0.0, 1.0));
}

// Settles at the halfway mark: 0.5 or more opens, less closes, animating from where the drag left
// it.
void DrawerView::endDrag() {
    if (!d->dragging) return;
    clearDrag();
    if (d->position >= 0.5)
        open();
    else
        close();
}

// Resets only the drag state; the position stays where the drag left it.
void DrawerView::clearDrag() {
    d->dragging = false;
    d->dragStart = QPoint();
    d->dragStartPosition = 0.0;
}

}  // namespace fluent::collections
