#include "kit/dialogs_flyouts/popup.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWindow>

#include "kit/core/keyboard_focus.h"
#include "kit/core/motion_policy.h"
#include "kit/core/painting.h"
#include "kit/core/widget_utils.h"
#include "kit/dialogs_flyouts/flyout.h"
#include "kit/dialogs_flyouts/popup_accessible.h"
#include "kit/overlay/overlay_coordinator.h"
#include "kit/overlay/presentation.h"

namespace fluent::dialogs_flyouts {

namespace {

// The widget an input event of `watched` is meant for: for a press the widget
// under the pointer in that window (a press ignored by a child reaches its
// parents too), for a key the focus widget.
QWidget* eventWidget(QObject* watched, QEvent* event) {
    QWidget* top = nullptr;
    if (watched->isWidgetType()) {
        top = static_cast<QWidget*>(watched)->window();
    } else if (auto* window = qobject_cast<QWindow*>(watched)) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->windowHandle() == window) {
                top = w;
                break;
            }
        }
    }
    if (!top) return nullptr;
    if (event->type() == QEvent::MouseButtonPress) {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        QWidget* child = top->childAt(top->mapFromGlobal(global));
        return child ? child : top;
    }
    if (watched->isWidgetType()) return static_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == top ? focus : top;
}

// The widget a surface was opened from: a kit popup's anchor or the widget it
// was made for; a menu or list window is parented to the control that opened it.
QWidget* openedFrom(QWidget* w) {
    if (auto* popup = qobject_cast<Popup*>(w)) {
        if (QWidget* anchor = popup->anchorWidget()) return anchor;
        if (QWidget* owner = popup->explicitParent()) return owner;
    }
    return w->parentWidget();
}

}  // namespace

Popup::Popup(QWidget* parent) : QWidget(parent), explicitParent_(parent) {
    detail::installPopupAccessibleFactory();
    coordinator_ = new overlay::OverlayCoordinator(this, this);
    connect(coordinator_, &overlay::OverlayCoordinator::hostGeometryChanged, this, &Popup::immediateReposition);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setContentsMargins(kShadowMargin, kShadowMargin, kShadowMargin, kShadowMargin);
    resize(320 + 2 * kShadowMargin, 160 + 2 * kShadowMargin);
    progressAnimation_ = new QPropertyAnimation(this, "popupProgress", this);
    connect(progressAnimation_, &QPropertyAnimation::finished, this, &Popup::onAnimationFinished);
    opacityEffect_ = new QGraphicsOpacityEffect(this);
    opacityEffect_->setOpacity(0.0);
    setGraphicsEffect(opacityEffect_);
    hide();
    onThemeChanged();
}

Popup::~Popup() {
    if (filterInstalled_ && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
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
    return overlay::hostWindowFor(explicitParent_, parentWidget());
}

QRect Popup::surfaceRect() const {
    return rect().adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
}

QSize Popup::contentSize() const {
    return {std::max(0, width() - 2 * kShadowMargin), std::max(0, height() - 2 * kShadowMargin)};
}

void Popup::setClosePolicy(ClosePolicy policy) {
    if (closePolicy_ == policy) return;
    closePolicy_ = policy;
    QPointer<Popup> guard(this);
    emit closePolicyChanged(policy);
    if (guard) detail::notifyPopupActionsChanged(this);
}

void Popup::setModal(bool modal) {
    if (modal_ == modal) return;
    modal_ = modal;
    updateScrim();
    QPointer<Popup> guard(this);
    emit modalChanged(modal);
    if (guard) detail::notifyPopupModalChanged(this);
}

void Popup::setDim(bool dim) {
    if (dim_ == dim) return;
    dim_ = dim;
    updateScrim();
    emit dimChanged(dim);
}

void Popup::setAnimationEnabled(bool enabled) {
    if (animationEnabled_ == enabled) return;
    animationEnabled_ = enabled;
    QPointer<Popup> guard(this);
    emit animationEnabledChanged(enabled);
    if (!enabled && guard && progressAnimation_->state() == QAbstractAnimation::Running)
        progressAnimation_->setCurrentTime(progressAnimation_->duration());
}

void Popup::setPopupProgress(double progress) {
    if (qFuzzyCompare(progress + 1.0, popupProgress_ + 1.0)) return;
    popupProgress_ = progress;
    opacityEffect_->setOpacity(progress);
    update();
    emit popupProgressChanged(progress);
}

void Popup::setFocusOnOpen(bool focus) {
    coordinator_->setFocusOnOpen(focus);
}

bool Popup::focusOnOpen() const {
    return coordinator_->focusOnOpen();
}

void Popup::setAnchorPoint(QWidget* widget, const QPoint& point) {
    if (!widget) return;
    anchorPointPresented_ = overlay::mapToPresentation(widget, point);
    anchorPointWidget_ = widget;
    anchorPointLocal_ = point;
    anchorPointMode_ = true;
    if (isOpen_) scheduleReposition();
}

void Popup::setOwnerWidget(QWidget* widget) {
    if (ownerWidget_ == widget) return;
    ownerWidget_ = widget;
    if (syncThemeOverride()) onThemeChanged();
}

void Popup::setPendingCloseReason(CloseReason reason) {
    pendingCloseReason_ = reason;
    hasPendingCloseReason_ = true;
}

void Popup::close() {
    closeWithReason(hasPendingCloseReason_ ? pendingCloseReason_ : Programmatic);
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
    if (!opening_ || closing_) {
        opening_ = false;
        if (progressAnimation_->state() != QAbstractAnimation::Running) closing_ = false;
        return true;
    }
    return false;
}

void Popup::open() {
    if (opening_ || (isOpen_ && !closing_)) return;
    opening_ = true;
    QPointer<Popup> guard(this);
    progressAnimation_->stop();
    closing_ = false;
    pendingCloseReason_ = Programmatic;
    hasPendingCloseReason_ = false;

    focusRestoreTarget_.clear();
    if (coordinator_->focusOnOpen() && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QWidget* focus = QApplication::focusWidget();
        if (focus && !isSelfOrDescendant(this, focus)) focusRestoreTarget_ = focus;
    }
    QWidget* host = hostWindow();
    coordinator_->attachToHost(host);
    if (syncThemeOverride()) onThemeChanged();

    emit opening();
    if (abortOpen(guard)) return;
    emit aboutToShow();
    if (abortOpen(guard)) return;
    if (!isOpen_) {
        isOpen_ = true;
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
    coordinator_->raise();
    if (coordinator_->focusOnOpen()) {
        QWidget* first = firstTabStop(this);
        (first ? first : this)->setFocus(Qt::PopupFocusReason);
    }
    if (!filterInstalled_) {
        QCoreApplication::instance()->installEventFilter(this);
        filterInstalled_ = true;
    }
    updateScrim();

    if (animationEnabled_) {
        const MotionTokens motion = motionTokens();
        progressAnimation_->setStartValue(popupProgress_);
        progressAnimation_->setEndValue(1.0);
        progressAnimation_->setEasingCurve(motion.easeOutBack);
        startAnimation(progressAnimation_, motion.normalDuration, animationEnabled_);
        if (guard) opening_ = false;
        return;
    }
    setPopupProgress(1.0);
    if (abortOpen(guard)) return;
    emit opened();
    if (guard) opening_ = false;
}

void Popup::closeWithReason(CloseReason reason) {
    if (closing_) return;
    if (!isOpen_ && !isVisible() && progressAnimation_->state() != QAbstractAnimation::Running && !opening_) return;
    progressAnimation_->stop();
    closing_ = true;
    pendingCloseReason_ = reason;
    hasPendingCloseReason_ = true;
    QPointer<Popup> guard(this);

    emit closing(reason);
    if (!guard) return;
    emit aboutToHide();
    if (!guard || !closing_) return;
    if (isOpen_) {
        isOpen_ = false;
        emit isOpenChanged(false);
        if (!guard || isOpen_ || !closing_) return;
        detail::notifyPopupOpenChanged(this, false);
    }
    if (filterInstalled_) {
        QCoreApplication::instance()->removeEventFilter(this);
        filterInstalled_ = false;
    }
    if (animationEnabled_ && isVisible()) {
        const MotionTokens motion = motionTokens();
        progressAnimation_->setStartValue(popupProgress_);
        progressAnimation_->setEndValue(0.0);
        progressAnimation_->setEasingCurve(motion.easeInQuint);
        startAnimation(progressAnimation_, motion.normalDuration, animationEnabled_);
        return;
    }
    setPopupProgress(0.0);
    if (guard) finishClose();
}

void Popup::onAnimationFinished() {
    if (closing_) {
        finishClose();
    } else if (isOpen_) {
        QPointer<Popup> guard(this);
        emit opened();
        if (guard) opening_ = false;
    }
}

void Popup::finishClose() {
    if (isOpen_) {
        closing_ = false;
        return;
    }
    if (!opening_) closing_ = false;
    const bool hasApp = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    QWidget* focus = hasApp ? QApplication::focusWidget() : nullptr;
    const bool mayRestore = !hasApp || !focus || isSelfOrDescendant(this, focus);
    QPointer<QWidget> target = focusRestoreTarget_;
    focusRestoreTarget_.clear();
    // The focus goes back before hiding: hiding first would pass it to the next
    // field of the window on the way.
    if (mayRestore) focusIfAble(target, Qt::PopupFocusReason);
    hide();
    coordinator_->releaseScrim(false);
    QPointer<Popup> guard(this);
    emit closed();
    if (guard) {
        pendingCloseReason_ = Programmatic;
        hasPendingCloseReason_ = false;
    }
}

QWidget* Popup::trackedTarget() const {
    if (anchorPointMode_) return anchorPointWidget_.data();
    return anchorWidget();
}

void Popup::closeForPendingReason(CloseReason fallback) {
    closeWithReason(hasPendingCloseReason_ ? pendingCloseReason_ : fallback);
}

bool Popup::eventFilter(QObject* watched, QEvent* event) {
    if (!isOpen_ && !isVisible()) return false;
    QWidget* target = trackedTarget();
    if (target && event->type() == QEvent::Destroy && watched == target) {
        focusRestoreTarget_.clear();
        if (auto* flyout = qobject_cast<Flyout*>(this)) flyout->setAnchor(nullptr);
        closeForPendingReason(TargetDestroyed);
        return false;
    }
    if (overlay::affectsPresentation(watched, event, target)) scheduleReposition();

    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (!closePolicy_.testFlag(CloseOnEscape)) return false;
        // Escape in a menu or popup opened from inside closes that one only.
        if (isNestedSurface(eventWidget(watched, event))) return false;
        closeForPendingReason(Escape);
        event->accept();
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress && closePolicy_.testFlag(CloseOnPressOutside)) {
        if (isNestedSurface(eventWidget(watched, event))) return false;
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (!surfaceRect().contains(mapFromGlobal(global))) closeForPendingReason(LightDismiss);
        return false;
    }
    return false;
}

bool Popup::isNestedSurface(QWidget* widget) const {
    if (!widget || isSelfOrDescendant(this, widget)) return false;
    for (int depth = 0; widget && depth < 64; ++depth) {
        if (widget == this) return true;
        widget = openedFrom(widget);
    }
    return false;
}

bool Popup::focusNextPrevChild(bool next) {
    // Tab stays inside while open; once closing starts the window's order applies again.
    if (isOpen_ && !closing_ && cycleFocusWithin(this, next)) return true;
    return QWidget::focusNextPrevChild(next);
}

void Popup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && closePolicy_.testFlag(CloseOnEscape)) {
        closeForPendingReason(Escape);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Popup::scheduleReposition() {
    if (repositionPending_) return;
    repositionPending_ = true;
    QTimer::singleShot(0, this, &Popup::deferredReposition);
}

void Popup::deferredReposition() {
    repositionPending_ = false;
    if ((!isOpen_ && !isVisible()) || closing_) return;
    QWidget* target = trackedTarget();
    if (!target) return;
    if (syncThemeOverride()) onThemeChanged();
    if (overlay::isPresentedVisible(target)) {
        QWidget* host = hostWindow();
        if (host && host != parentWidget()) {
            coordinator_->attachToHost(host);
            show();
            updateScrim();
        }
        move(popupPosition());
        coordinator_->raise();
        return;
    }
    closeForPendingReason(Programmatic);
}

void Popup::immediateReposition() {
    if ((isOpen_ || isVisible()) && !closing_) {
        move(popupPosition());
        coordinator_->raise();
    }
}

QPoint Popup::popupPosition() {
    if (!anchorPointMode_) return computePosition();
    QPoint p = anchorPointPresented_;
    if (anchorPointWidget_ && anchorPointWidget_->window()) {
        p = overlay::mapToPresentation(anchorPointWidget_, anchorPointLocal_);
        if (overlay::isIndirectlyPresented(anchorPointWidget_)) {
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
    if ((!isOpen_ && !isVisible()) || (!modal_ && !dim_)) {
        coordinator_->releaseScrim(false);
        return;
    }
    QWidget* host = coordinator_->host() ? coordinator_->host() : hostWindow();
    if (!host) return;
    coordinator_->attachToHost(host);
    overlay::OverlayScrim* scrim = coordinator_->ensureScrim(QStringLiteral("PopupScrim"));
    if (!scrim) return;
    scrim->setModalAndDim(modal_, dim_);
    inheritThemeOverride(scrim, this);
    scrim->show();
    coordinator_->raise();
}

bool Popup::syncThemeOverride() {
    QWidget* source = trackedTarget();
    if (!source)
        source = ownerWidget_ ? ownerWidget_.data() : explicitParent_ ? explicitParent_.data() : parentWidget();
    bool changed = inheritThemeOverride(this, source);
    if (overlay::OverlayScrim* scrim = coordinator_->scrim()) changed = inheritThemeOverride(scrim, this) || changed;
    return changed;
}

void Popup::onThemeChanged() {
    const QColor colour = themeColors().bgLayer;
    if (property("fluentSurfaceColor").value<QColor>() != colour) setProperty("fluentSurfaceColor", colour);
    update();
    refreshFluentChildren(this);
    if (overlay::OverlayScrim* scrim = coordinator_ ? coordinator_->scrim() : nullptr) scrim->onThemeChanged();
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
