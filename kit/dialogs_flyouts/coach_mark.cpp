/*
 * Shows a card that points at a target inside the target's window. coachMarkPlacement is the pure
 * geometry step: from the widget size, the host's overlay surface and the target rectangle, it
 * returns a position and which card edge carries the beak, and where on that edge. The widget
 * gathers those inputs in reposition and fades itself in and out with an opacity effect. While
 * open it filters every application event to catch Escape, the target's destruction and changes
 * that move the target, folding the moves into one deferred reposition per event-loop turn.
 */
#include "kit/dialogs_flyouts/coach_mark.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>
#include <algorithm>

#include "kit/accessibility/accessible_events.h"
#include "kit/core/motion_policy.h"
#include "kit/core/painting.h"
#include "kit/core/widget_utils.h"
#include "kit/dialogs_flyouts/popup_accessible.h"
#include "kit/overlay/overlay_coordinator.h"
#include "kit/overlay/presentation.h"

namespace fluent::dialogs_flyouts {

namespace detail {

namespace {

// v kept in [low, high]; the lower bound wins when the range is empty.
int clampLowWins(int v, int low, int high) {
    // With v = 50, low = 10 and high = 5 the result is 10, so a card larger than the surface is
    // pinned to its left or top edge.
    return std::max(low, std::min(high, v));
}

}  // namespace

CoachMarkPlacement coachMarkPlacement(const CoachMarkGeometry& g, int placement) {
    const QSize s = g.size;
    const QRect& surface = g.surface;
    CoachMarkPlacement out;
    if (!g.hasTarget) {
        // Without a target the widget is centred on the surface, or on a rectangle of its own size
        // at the origin when there is no surface, and beakSide stays 0.
        const QRect area = surface.isEmpty() ? QRect(QPoint(0, 0), s) : surface;
        out.position = area.center() - QPoint(s.width() / 2, s.height() / 2);
        return out;
    }
    const QRect& t = g.target;
    const int gap = CoachMark::kTargetGap;
    QPoint p;
    // Each placement puts the beak on the card edge facing the target: Top uses the bottom edge
    // (2), Left the right edge (4) and Right the left edge (3).
    switch (placement) {
        case CoachMark::Top:
            out.beakSide = 2;
            p = {t.center().x() - s.width() / 2, t.top() - s.height() - gap};
            break;
        case CoachMark::Left:
            out.beakSide = 4;
            p = {t.left() - s.width() - gap, t.center().y() - s.height() / 2};
            break;
        case CoachMark::Right:
            out.beakSide = 3;
            p = {t.right() + gap, t.center().y() - s.height() / 2};
            break;
        default:  // Bottom, and Auto, which does no search
            out.beakSide = 1;
            // For Bottom, the widget top is 3 pixels below the target and the card begins 16
            // pixels further down. The beak apex sits 9 pixels above the card, so it ends 10
            // pixels below the target.
            p = {t.center().x() - s.width() / 2, t.bottom() + gap};
            break;
    }
    if (!surface.isEmpty()) {
        p.setX(clampLowWins(p.x(), surface.left(), surface.right() - s.width()));
        p.setY(clampLowWins(p.y(), surface.top(), surface.bottom() - s.height()));
    }
    out.position = p;
    // The anchor is in widget coordinates: along x for a top or bottom beak and along y otherwise.
    // It is kept radius + 9 inside the card's ends so the beak's 9-pixel half-base stays off the
    // rounded corners. With a 330-wide card (a 362-wide widget) and radius 8, the range is [33,
    // 328], and a target centre at widget x 10 gives 33.
    const QRect card = QRect(QPoint(0, 0), s).marginsRemoved(QMargins(16, 16, 16, 16));
    const int inset = g.radius + 9;
    if (out.beakSide <= 2)
        out.beakAnchor = clampLowWins(t.center().x() - p.x(), card.left() + inset, card.right() - inset);
    else
        out.beakAnchor = clampLowWins(t.center().y() - p.y(), card.top() + inset, card.bottom() - inset);
    return out;
}

}  // namespace detail

// Clearing the window flags keeps the mark a child drawn inside its host rather than a separate
// window; it starts hidden at opacity 0.
CoachMark::CoachMark(QWidget* parent) : QWidget(parent), m_explicitParent(parent) {
    detail::installPopupAccessibleFactory();
    m_coordinator = new overlay::OverlayCoordinator(this, this);
    connect(m_coordinator, &overlay::OverlayCoordinator::hostGeometryChanged, this, [this] {
        if (m_open) reposition(false);
    });
    setObjectName(QStringLiteral("CoachMark"));
    attachToHost();
    setWindowFlags(Qt::WindowFlags());
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    m_opacityEffect = new QGraphicsOpacityEffect(this);
    m_opacityEffect->setOpacity(0.0);
    setGraphicsEffect(m_opacityEffect);
    m_contentHost = new QWidget(this);
    m_contentHost->setObjectName(QStringLiteral("CoachMarkContent"));
    m_fadeAnimation = new QPropertyAnimation(this, "fadeOpacity", this);
    connect(m_fadeAnimation, &QPropertyAnimation::finished, this, &CoachMark::onFadeFinished);
    m_moveAnimation = new QPropertyAnimation(this, "pos", this);
    // The widget is the card plus a shadow margin on each side: the default 330 x 168 card gives
    // 362 x 200.
    resize(m_cardSize + QSize(2 * kShadowMargin, 2 * kShadowMargin));
    m_contentHost->setGeometry(cardRect());
    hide();
    update();
    refreshFluentChildren(this);
}

CoachMark::~CoachMark() {
    if (m_filterInstalled && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

double CoachMark::fadeOpacity() const {
    return m_opacityEffect ? m_opacityEffect->opacity() : 1.0;
}

void CoachMark::setFadeOpacity(double opacity) {
    if (m_opacityEffect) m_opacityEffect->setOpacity(std::clamp(opacity, 0.0, 1.0));
}

QRect CoachMark::cardRect() const {
    return rect().marginsRemoved(QMargins(kShadowMargin, kShadowMargin, kShadowMargin, kShadowMargin));
}

QWidget* CoachMark::hostWindow() const {
    // The coordinator's current host wins, then the explicit parent's presentation window, then
    // the plain parent.
    if (QWidget* host = m_coordinator->host()) return host;
    if (m_explicitParent) return overlay::presentationWindow(m_explicitParent);
    return parentWidget();
}

void CoachMark::attachToHost() {
    QWidget* host = m_explicitParent ? overlay::presentationWindow(m_explicitParent) : parentWidget();
    if (host) m_coordinator->attachToHost(host);
}

bool CoachMark::syncTheme() {
    // The theme follows the target when one is set, else the explicit parent; the result decides
    // whether children are refreshed.
    QWidget* source = m_target ? m_target.data() : m_explicitParent.data();
    return inheritThemeOverride(this, source);
}

void CoachMark::setCardSize(const QSize& size) {
    if (m_cardSize == size) return;
    m_cardSize = size;
    resize(size + QSize(2 * kShadowMargin, 2 * kShadowMargin));
    m_contentHost->setGeometry(cardRect());
    if (m_open) reposition(false);
}

void CoachMark::setTarget(QWidget* target) {
    if (m_target == target) return;
    m_target = target;
    accessibility::detail::notifyObjectReorder(this);
    if (syncTheme()) onThemeChanged();
    if (m_open) {
        // While open, a new target or placement slides the card to its new spot and raises it
        // through the coordinator.
        reposition(true);
        m_coordinator->raise();
    }
}

void CoachMark::setPlacement(Placement placement) {
    if (m_placement == placement) return;
    m_placement = placement;
    if (m_open) {
        reposition(true);
        m_coordinator->raise();
    }
}

void CoachMark::setOpen(bool open) {
    if (open)
        this->open();
    else
        close();
}

void CoachMark::startFade(double from, double to, const QEasingCurve& curve) {
    // Only prepares the animation; callers start it after emitting openChanged. Stopping does not
    // emit finished, so only the last fade reaches onFadeFinished.
    m_fadeAnimation->stop();
    m_fadeAnimation->setEasingCurve(curve);
    m_fadeAnimation->setStartValue(from);
    m_fadeAnimation->setEndValue(to);
}

void CoachMark::open() {
    if (m_open) return;
    m_open = true;
    attachToHost();
    if (syncTheme()) onThemeChanged();
    // Runs while the widget is still hidden, so the card is moved straight into place before its
    // first frame.
    reposition(false);
    setFadeOpacity(0.0);
    show();
    m_coordinator->raise();
    // The application-wide filter is what lets Escape, target destruction and target moves
    // anywhere reach the mark.
    if (!m_filterInstalled) {
        QCoreApplication::instance()->installEventFilter(this);
        m_filterInstalled = true;
    }
    const MotionTokens motion = motionTokens();
    startFade(0.0, 1.0, motion.easeOutCubic);
    QPointer<CoachMark> guard(this);
    emit openChanged(true);
    // A slot may have deleted the mark or closed it again; then the notice and the fade-in are
    // skipped.
    if (!guard || !m_open) return;
    detail::notifyCoachMarkOpenChanged(this, true);
    startAnimation(m_fadeAnimation, motion.normalDuration, true);
}

void CoachMark::close() {
    if (!m_open) return;
    m_open = false;
    if (m_filterInstalled) {
        QCoreApplication::instance()->removeEventFilter(this);
        m_filterInstalled = false;
    }
    m_moveAnimation->stop();
    const MotionTokens motion = motionTokens();
    // Fading from the current opacity lets a close during the fade-in reverse without a jump; the
    // widget is hidden only when the fade ends.
    startFade(fadeOpacity(), 0.0, motion.easeInQuint);
    QPointer<CoachMark> guard(this);
    emit openChanged(false);
    if (!guard || m_open) return;
    detail::notifyCoachMarkOpenChanged(this, false);
    startAnimation(m_fadeAnimation, motion.normalDuration, true);
}

void CoachMark::onFadeFinished() {
    if (m_open) {
        emit opened();
        return;
    }
    hide();
    emit closed();
}

void CoachMark::reposition(bool animated) {
    QWidget* host = hostWindow();
    detail::CoachMarkGeometry g;
    g.size = size();
    g.surface = host ? overlaySurfaceRect(host) : QRect();
    g.radius = radiusTokens().overlay;
    g.hasTarget = m_target;
    if (m_target) {
        // The target rectangle must be in host coordinates. It is used as is when the target is
        // presented in the host; otherwise its global origin is mapped into the host, or left
        // global when there is no host.
        const QRect presented = overlay::presentationRect(m_target);
        if (host && host == overlay::presentationWindow(m_target)) {
            g.target = presented;
        } else {
            const QPoint global = overlay::mapToPresentationGlobal(m_target, QPoint(0, 0));
            g.target = QRect(host ? host->mapFromGlobal(global) : global, presented.size());
        }
    }
    const detail::CoachMarkPlacement placed = detail::coachMarkPlacement(g, m_placement);
    m_beakVisible = placed.beakSide != 0;
    m_beakSide = placed.beakSide;
    m_beakAnchor = placed.beakAnchor;
    // Hidden or unanimated moves jump straight to the new spot, stopping any slide in progress.
    if (!animated || !isVisible()) {
        m_moveAnimation->stop();
        move(placed.position);
        update();
        return;
    }
    const MotionTokens motion = motionTokens();
    m_moveAnimation->stop();
    m_moveAnimation->setEasingCurve(motion.easeOutCubic);
    m_moveAnimation->setStartValue(pos());
    m_moveAnimation->setEndValue(placed.position);
    startAnimation(m_moveAnimation, motion.normalDuration, true);
    update();
}

void CoachMark::deferredReposition() {
    // Cleared first so events during this pass can schedule another.
    m_repositionPending = false;
    if (!m_open) return;
    if (syncTheme()) onThemeChanged();
    // A target that is no longer presented visibly closes the mark instead of moving it.
    if (m_target && !overlay::isPresentedVisible(m_target)) {
        close();
        return;
    }
    reposition(false);
    m_coordinator->raise();
}

bool CoachMark::eventFilter(QObject* watched, QEvent* event) {
    if (!m_open) return QWidget::eventFilter(watched, event);
    // The target pointer is cleared before the notice and the close so nothing reads the dying
    // widget; the guard covers a notice that deletes the mark.
    if (event->type() == QEvent::Destroy && m_target && watched == m_target) {
        m_target.clear();
        QPointer<CoachMark> guard(this);
        accessibility::detail::notifyObjectReorder(this);
        if (guard) close();
        return false;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (overlay::presentationWindowFor(watched) != hostWindow()) return false;
        // Non-widget receivers start from the focus widget. The walk stops at the first ancestor
        // marked as an overlay surface, and the mark closes when that ancestor is itself or when
        // there is none.
        QWidget* w = watched->isWidgetType() ? static_cast<QWidget*>(watched) : QApplication::focusWidget();
        for (; w; w = w->parentWidget()) {
            if (w->property(overlay::kOverlaySurfaceProperty).toBool()) break;
        }
        // Another popup or dialog in this window owns its own Escape.
        if (w && w != this) return false;
        close();
        event->accept();
        return true;
    }
    QWidget* source = m_target ? m_target.data() : m_explicitParent ? m_explicitParent.data() : parentWidget();
    // Many such events in one turn schedule a single deferred reposition through the zero-delay
    // timer.
    if (overlay::affectsPresentation(watched, event, source) && !m_repositionPending) {
        m_repositionPending = true;
        QTimer::singleShot(0, this, &CoachMark::deferredReposition);
    }
    return false;
}

void CoachMark::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_contentHost->setGeometry(cardRect());
}

void CoachMark::onThemeChanged() {
    update();
    refreshFluentChildren(this);
}

void CoachMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect card = cardRect();
    const int r = radiusTokens().overlay;
    paintElevationShadow(&painter, QRectF(card), ShadowStyle{elevationSpec(3), double(r)});

    QPainterPath path;
    path.addRoundedRect(QRectF(card), r, r);
    // The beak is a triangle with an 18-pixel base centred on the anchor and its apex 9 pixels
    // outside the card edge. Uniting it with the rounded card gives one outline, so the 1-pixel
    // stroke has no seam.
    if (m_beakVisible) {
        const int a = m_beakAnchor;
        QPolygonF beak;
        switch (m_beakSide) {
            case 1:
                beak << QPointF(a - 9, card.top()) << QPointF(a + 9, card.top()) << QPointF(a, card.top() - 9);
                break;
            case 2:
                beak << QPointF(a - 9, card.bottom()) << QPointF(a + 9, card.bottom()) << QPointF(a, card.bottom() + 9);
                break;
            case 3:
                beak << QPointF(card.left(), a - 9) << QPointF(card.left(), a + 9) << QPointF(card.left() - 9, a);
                break;
            default:
                beak << QPointF(card.right(), a - 9) << QPointF(card.right(), a + 9) << QPointF(card.right() + 9, a);
                break;
        }
        QPainterPath beakPath;
        beakPath.addPolygon(beak);
        beakPath.closeSubpath();
        path = path.united(beakPath);
    }
    const ThemeColors& colors = themeColors();
    painter.setPen(QPen(colors.strokeDefault, 1.0));
    painter.setBrush(colors.bgLayer);
    painter.drawPath(path);
}

}  // namespace fluent::dialogs_flyouts
