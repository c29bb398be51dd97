#include "kit/dialogs_flyouts/popup.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>

#include "kit/core/motion_policy.h"
#include "kit/core/painting.h"
#include "kit/core/widget_utils.h"
#include "kit/dialogs_flyouts/flyout.h"
#include "kit/dialogs_flyouts/popup_accessible.h"
#include "kit/overlay/overlay_coordinator.h"
#include "kit/overlay/presentation.h"

namespace fluent::dialogs_flyouts {

namespace {

bool isSelfOrDescendant(const QWidget* self, const QWidget* widget) {
    return widget && (widget == self || self->isAncestorOf(widget));
}

}  // namespace

Popup::Popup(QWidget* parent) : QWidget(parent), m_explicitParent(parent) {
    detail::installPopupAccessibleFactory();
    m_coordinator = new overlay::OverlayCoordinator(this, this);
    connect(m_coordinator, &overlay::OverlayCoordinator::hostGeometryChanged, this, &Popup::immediateReposition);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setContentsMargins(kShadowMargin, kShadowMargin, kShadowMargin, kShadowMargin);
    resize(320 + 2 * kShadowMargin, 160 + 2 * kShadowMargin);
    m_progressAnimation = new QPropertyAnimation(this, "popupProgress", this);
    connect(m_progressAnimation, &QPropertyAnimation::finished, this, &Popup::onAnimationFinished);
    m_opacityEffect = new QGraphicsOpacityEffect(this);
    m_opacityEffect->setOpacity(0.0);
    setGraphicsEffect(m_opacityEffect);
    hide();
    onThemeChanged();
}

Popup::~Popup() {
    if (m_filterInstalled && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

QPoint Popup::computePosition() {
    QWidget* host = hostWindow();
    if (!host) return pos();
    const QRect s = overlaySurfaceRect(host);
    return {s.left() + (s.width() - width()) / 2, s.top() + (s.height() - height()) / 2};
}

QWidget* Popup::anchorWidget() const {
    return nullptr;
}

QWidget* Popup::hostWindow() const {
    return overlay::hostWindowFor(m_explicitParent, parentWidget());
}

QRect Popup::surfaceRect() const {
    return rect().adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
}

QSize Popup::contentSize() const {
    return {std::max(0, width() - 2 * kShadowMargin), std::max(0, height() - 2 * kShadowMargin)};
}

void Popup::setClosePolicy(ClosePolicy policy) {
    if (m_closePolicy == policy) return;
    m_closePolicy = policy;
    QPointer<Popup> guard(this);
    emit closePolicyChanged(policy);
    if (guard) detail::notifyPopupActionsChanged(this);
}

void Popup::setModal(bool modal) {
    if (m_modal == modal) return;
    m_modal = modal;
    updateScrim();
    QPointer<Popup> guard(this);
    emit modalChanged(modal);
    if (guard) detail::notifyPopupModalChanged(this);
}

void Popup::setDim(bool dim) {
    if (m_dim == dim) return;
    m_dim = dim;
    updateScrim();
    emit dimChanged(dim);
}

void Popup::setAnimationEnabled(bool enabled) {
    if (m_animationEnabled == enabled) return;
    m_animationEnabled = enabled;
    QPointer<Popup> guard(this);
    emit animationEnabledChanged(enabled);
    if (!enabled && guard && m_progressAnimation->state() == QAbstractAnimation::Running)
        m_progressAnimation->setCurrentTime(m_progressAnimation->duration());
}

void Popup::setPopupProgress(double progress) {
    if (qFuzzyCompare(progress + 1.0, m_popupProgress + 1.0)) return;
    m_popupProgress = progress;
    m_opacityEffect->setOpacity(progress);
    update();
    emit popupProgressChanged(progress);
}

void Popup::setFocusOnOpen(bool focus) {
    m_coordinator->setFocusOnOpen(focus);
}

bool Popup::focusOnOpen() const {
    return m_coordinator->focusOnOpen();
}

void Popup::setAnchorPoint(QWidget* widget, const QPoint& point) {
    if (!widget) return;
    m_anchorPointPresented = overlay::mapToPresentation(widget, point);
    m_anchorPointWidget = widget;
    m_anchorPointLocal = point;
    m_anchorPointMode = true;
    if (m_isOpen) scheduleReposition();
}

void Popup::setOwnerWidget(QWidget* widget) {
    if (m_ownerWidget == widget) return;
    m_ownerWidget = widget;
    if (syncThemeOverride()) onThemeChanged();
}

void Popup::setPendingCloseReason(CloseReason reason) {
    m_pendingCloseReason = reason;
    m_hasPendingCloseReason = true;
}

void Popup::close() {
    closeWithReason(m_hasPendingCloseReason ? m_pendingCloseReason : Programmatic);
}

void Popup::setIsOpen(bool open) {
    if (open)
        this->open();
    else
        close();
}

// After a signal: stop quietly when a slot deleted or closed the popup.
bool Popup::abortOpen(const QPointer<Popup>& guard) {
    if (!guard) return true;
    if (!m_opening || m_closing) {
        m_opening = false;
        if (m_progressAnimation->state() != QAbstractAnimation::Running) m_closing = false;
        return true;
    }
    return false;
}

void Popup::open() {
    if (m_opening || (m_isOpen && !m_closing)) return;
    m_opening = true;
    QPointer<Popup> guard(this);
    m_progressAnimation->stop();
    m_closing = false;
    m_pendingCloseReason = Programmatic;
    m_hasPendingCloseReason = false;

    m_focusRestoreTarget.clear();
    if (m_coordinator->focusOnOpen() && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QWidget* focus = QApplication::focusWidget();
        if (focus && !isSelfOrDescendant(this, focus)) m_focusRestoreTarget = focus;
    }
    QWidget* host = hostWindow();
    m_coordinator->attachToHost(host);
    if (syncThemeOverride()) onThemeChanged();

    emit opening();
    if (abortOpen(guard)) return;
    emit aboutToShow();
    if (abortOpen(guard)) return;
    if (!m_isOpen) {
        m_isOpen = true;
        emit isOpenChanged(true);
        if (abortOpen(guard)) return;
        detail::notifyPopupOpenChanged(this, true);
    }

    ensurePolished();
    if (QLayout* l = layout()) {
        l->activate();
        const QSize hint = l->totalSizeHint();
        if (hint.isValid() && !hint.isEmpty()) resize(hint);
    }
    move(popupPosition());
    show();
    m_coordinator->raise();
    if (m_coordinator->focusOnOpen()) setFocus(Qt::PopupFocusReason);
    if (!m_filterInstalled) {
        QCoreApplication::instance()->installEventFilter(this);
        m_filterInstalled = true;
    }
    updateScrim();

    if (m_animationEnabled) {
        const MotionTokens motion = motionTokens();
        m_progressAnimation->setStartValue(m_popupProgress);
        m_progressAnimation->setEndValue(1.0);
        m_progressAnimation->setEasingCurve(motion.easeOutBack);
        startAnimation(m_progressAnimation, motion.normalDuration, m_animationEnabled);
        if (guard) m_opening = false;
        return;
    }
    setPopupProgress(1.0);
    if (abortOpen(guard)) return;
    emit opened();
    if (guard) m_opening = false;
}

void Popup::closeWithReason(CloseReason reason) {
    if (m_closing) return;
    if (!m_isOpen && !isVisible() && m_progressAnimation->state() != QAbstractAnimation::Running && !m_opening) return;
    m_progressAnimation->stop();
    m_closing = true;
    m_pendingCloseReason = reason;
    m_hasPendingCloseReason = true;
    QPointer<Popup> guard(this);

    emit closing(reason);
    if (!guard) return;
    emit aboutToHide();
    if (!guard || !m_closing) return;
    if (m_isOpen) {
        m_isOpen = false;
        emit isOpenChanged(false);
        if (!guard || m_isOpen || !m_closing) return;
        detail::notifyPopupOpenChanged(this, false);
    }
    if (m_filterInstalled) {
        QCoreApplication::instance()->removeEventFilter(this);
        m_filterInstalled = false;
    }
    if (m_animationEnabled && isVisible()) {
        const MotionTokens motion = motionTokens();
        m_progressAnimation->setStartValue(m_popupProgress);
        m_progressAnimation->setEndValue(0.0);
        m_progressAnimation->setEasingCurve(motion.easeInQuint);
        startAnimation(m_progressAnimation, motion.normalDuration, m_animationEnabled);
        return;
    }
    setPopupProgress(0.0);
    if (guard) finishClose();
}

void Popup::onAnimationFinished() {
    if (m_closing) {
        finishClose();
    } else if (m_isOpen) {
        QPointer<Popup> guard(this);
        emit opened();
        if (guard) m_opening = false;
    }
}

void Popup::finishClose() {
    if (m_isOpen) {
        m_closing = false;
        return;
    }
    if (!m_opening) m_closing = false;
    const bool hasApp = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    QWidget* focus = hasApp ? QApplication::focusWidget() : nullptr;
    const bool mayRestore = !hasApp || !focus || isSelfOrDescendant(this, focus);
    QPointer<QWidget> target = m_focusRestoreTarget;
    m_focusRestoreTarget.clear();
    hide();
    m_coordinator->releaseScrim(false);
    if (mayRestore && target && target->isVisible() && target->isEnabled() && target->focusPolicy() != Qt::NoFocus)
        target->setFocus(Qt::PopupFocusReason);
    QPointer<Popup> guard(this);
    emit closed();
    if (guard) {
        m_pendingCloseReason = Programmatic;
        m_hasPendingCloseReason = false;
    }
}

QWidget* Popup::trackedTarget() const {
    if (m_anchorPointMode) return m_anchorPointWidget.data();
    return anchorWidget();
}

void Popup::closeForPendingReason(CloseReason fallback) {
    closeWithReason(m_hasPendingCloseReason ? m_pendingCloseReason : fallback);
}

bool Popup::eventFilter(QObject* watched, QEvent* event) {
    if (!m_isOpen && !isVisible()) return false;
    QWidget* target = trackedTarget();
    if (target && event->type() == QEvent::Destroy && watched == target) {
        m_focusRestoreTarget.clear();
        if (auto* flyout = qobject_cast<Flyout*>(this)) flyout->setAnchor(nullptr);
        closeForPendingReason(TargetDestroyed);
        return false;
    }
    if (overlay::affectsPresentation(watched, event, target)) scheduleReposition();

    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (!m_closePolicy.testFlag(CloseOnEscape)) return false;
        closeForPendingReason(Escape);
        event->accept();
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress && m_closePolicy.testFlag(CloseOnPressOutside)) {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (!surfaceRect().contains(mapFromGlobal(global))) closeForPendingReason(LightDismiss);
        return false;
    }
    return false;
}

void Popup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && m_closePolicy.testFlag(CloseOnEscape)) {
        closeForPendingReason(Escape);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Popup::scheduleReposition() {
    if (m_repositionPending) return;
    m_repositionPending = true;
    QTimer::singleShot(0, this, &Popup::deferredReposition);
}

void Popup::deferredReposition() {
    m_repositionPending = false;
    if ((!m_isOpen && !isVisible()) || m_closing) return;
    QWidget* target = trackedTarget();
    if (!target) return;
    if (syncThemeOverride()) onThemeChanged();
    if (overlay::isPresentedVisible(target)) {
        QWidget* host = hostWindow();
        if (host && host != parentWidget()) {
            m_coordinator->attachToHost(host);
            show();
            updateScrim();
        }
        move(popupPosition());
        m_coordinator->raise();
        return;
    }
    closeForPendingReason(Programmatic);
}

void Popup::immediateReposition() {
    if ((m_isOpen || isVisible()) && !m_closing) {
        move(popupPosition());
        m_coordinator->raise();
    }
}

QPoint Popup::popupPosition() {
    if (!m_anchorPointMode) return computePosition();
    QPoint p = m_anchorPointPresented;
    if (m_anchorPointWidget && m_anchorPointWidget->window()) {
        p = overlay::mapToPresentation(m_anchorPointWidget, m_anchorPointLocal);
        if (overlay::isIndirectlyPresented(m_anchorPointWidget)) {
            const QRect s = overlaySurfaceRect(hostWindow());
            const QSize c = contentSize();
            if (!s.isEmpty()) {
                const int maxX = s.left() + s.width() - c.width();
                const int maxY = s.top() + s.height() - c.height();
                p.setX(maxX < s.left() ? s.left() : std::max(s.left(), std::min(p.x(), maxX)));
                p.setY(maxY < s.top() ? s.top() : std::max(s.top(), std::min(p.y(), maxY)));
            }
        }
    }
    return p - QPoint(kShadowMargin, kShadowMargin);
}

void Popup::updateScrim() {
    if ((!m_isOpen && !isVisible()) || (!m_modal && !m_dim)) {
        m_coordinator->releaseScrim(false);
        return;
    }
    QWidget* host = m_coordinator->host() ? m_coordinator->host() : hostWindow();
    if (!host) return;
    m_coordinator->attachToHost(host);
    overlay::OverlayScrim* scrim = m_coordinator->ensureScrim(QStringLiteral("PopupScrim"));
    if (!scrim) return;
    scrim->setModalAndDim(m_modal, m_dim);
    inheritThemeOverride(scrim, this);
    scrim->show();
    m_coordinator->raise();
}

bool Popup::syncThemeOverride() {
    QWidget* source = trackedTarget();
    if (!source)
        source = m_ownerWidget ? m_ownerWidget.data() : m_explicitParent ? m_explicitParent.data() : parentWidget();
    bool changed = inheritThemeOverride(this, source);
    if (overlay::OverlayScrim* scrim = m_coordinator->scrim()) changed = inheritThemeOverride(scrim, this) || changed;
    return changed;
}

void Popup::onThemeChanged() {
    const QColor colour = themeColors().bgLayer;
    if (property("fluentSurfaceColor").value<QColor>() != colour) setProperty("fluentSurfaceColor", colour);
    update();
    refreshFluentChildren(this);
    if (overlay::OverlayScrim* scrim = m_coordinator ? m_coordinator->scrim() : nullptr) scrim->onThemeChanged();
}

void Popup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect surface = surfaceRect();
    const int r = radiusTokens().overlay;
    const ElevationSpec e = elevationSpec(3);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 10; ++i) {
        QColor c = e.color;
        c.setAlphaF(std::clamp((1.0 - i / 10.0) * e.opacity * 0.35, 0.0, 1.0));
        painter.setBrush(c);
        painter.drawRoundedRect(QRectF(surface.adjusted(-i, -i, i, i).translated(0, 2)), r + i, r + i);
    }
    const ThemeColors& colors = themeColors();
    paintSurface(&painter, QRectF(surface), {colors.bgLayer, colors.strokeDefault, 1.0, double(r)});
}

}  // namespace fluent::dialogs_flyouts
