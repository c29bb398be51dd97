#include "kit/dialogs_flyouts/dialog.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <cmath>

#include "kit/core/keyboard_focus.h"
#include "kit/core/motion_policy.h"
#include "kit/core/painting.h"
#include "kit/core/widget_utils.h"
#include "kit/overlay/overlay_coordinator.h"
#include "kit/overlay/overlay_scrim.h"
#include "kit/overlay/presentation.h"

namespace fluent::dialogs_flyouts {

namespace {

constexpr int kMaxWidgetSize = 16777215;

}  // namespace

Dialog::Dialog(QWidget* parent) : QDialog(parent), explicitParent_(parent) {
    coordinator_ = new overlay::OverlayCoordinator(this, this);
    connect(coordinator_, &overlay::OverlayCoordinator::hostGeometryChanged, this, &Dialog::onHostGeometryChanged);
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint | Qt::NoDropShadowWindowHint);
    attachDialog();
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setContentsMargins(kShadowMargin, kShadowMargin, kShadowMargin, kShadowMargin);
    opacityEffect_ = new QGraphicsOpacityEffect(this);
    opacityEffect_->setOpacity(1.0);
    setGraphicsEffect(opacityEffect_);
    progressAnimation_ = new QPropertyAnimation(this, "animationProgress", this);
    connect(progressAnimation_, &QPropertyAnimation::finished, this, &Dialog::onFadeFinished);
    update();
    refreshFluentChildren(this);
}

Dialog::~Dialog() {
    if (scrimAnimation_) {
        scrimAnimation_->stop();
        scrimAnimation_->setTargetObject(nullptr);
    }
    if (overlay::OverlayScrim* scrim = coordinator_->scrim()) {
        scrim->removeEventFilter(this);
        coordinator_->releaseScrim(true);
    }
}

QWidget* Dialog::hostWidget() const {
    if (QWidget* host = overlay::hostWindowFor(explicitParent_, parentWidget())) {
        // A parentless dialog is its own window, never its own host.
        if (host != this) return host;
    }
    return coordinator_->host();
}

void Dialog::setIsOpen(bool open) {
    if (open)
        this->open();
    else
        done(0);
}

void Dialog::setAnimationProgress(double progress) {
    animationProgress_ = progress;
    opacityEffect_->setOpacity(std::clamp(progress, 0.0, 1.0));
    update();
}

void Dialog::setDragEnabled(bool enabled) {
    if (dragEnabled_ == enabled) return;
    dragEnabled_ = enabled;
    emit dragEnabledChanged(enabled);
}

void Dialog::setAnimationEnabled(bool enabled) {
    if (animationEnabled_ == enabled) return;
    animationEnabled_ = enabled;
    QPointer<Dialog> guard(this);
    emit animationEnabledChanged(enabled);
    if (enabled || !guard) return;
    if (scrimAnimation_ && scrimAnimation_->state() == QAbstractAnimation::Running)
        scrimAnimation_->setCurrentTime(scrimAnimation_->duration());
    if (guard && progressAnimation_->state() == QAbstractAnimation::Running)
        progressAnimation_->setCurrentTime(progressAnimation_->duration());
}

void Dialog::setSmokeEnabled(bool enabled) {
    setDim(enabled);
    setModal(enabled);
}

void Dialog::setModal(bool modal) {
    if (modal_ == modal) return;
    const bool smokeBefore = smokeEnabled();
    modal_ = modal;
    if ((isOpen_ || isVisible()) && (modal_ || dim_))
        showScrim();
    else
        hideScrim();
    QPointer<Dialog> guard(this);
    emit modalChanged(modal);
    if (guard && smokeBefore != smokeEnabled()) emit smokeEnabledChanged(smokeEnabled());
}

void Dialog::setDim(bool dim) {
    if (dim_ == dim) return;
    const bool smokeBefore = smokeEnabled();
    dim_ = dim;
    if ((isOpen_ || isVisible()) && (modal_ || dim_))
        showScrim();
    else
        hideScrim();
    QPointer<Dialog> guard(this);
    emit dimChanged(dim);
    if (guard && smokeBefore != smokeEnabled()) emit smokeEnabledChanged(smokeEnabled());
}

void Dialog::setClosePolicy(ClosePolicy policy) {
    if (closePolicy_ == policy) return;
    closePolicy_ = policy;
    emit closePolicyChanged(policy);
}

void Dialog::attachDialog() {
    if (QWidget* host = hostWidget()) coordinator_->attachToHost(host);
}

bool Dialog::abortOpen(const QPointer<Dialog>& guard) {
    if (!guard) return true;
    if (!opening_ || closing_) {
        opening_ = false;
        if (progressAnimation_->state() != QAbstractAnimation::Running) closing_ = false;
        return true;
    }
    return false;
}

void Dialog::emitOpenedOnce(const QPointer<Dialog>& guard) {
    if (!guard || openedEmitted_ || !isOpen_ || closing_) return;
    openedEmitted_ = true;
    emit opened();
}

void Dialog::startFade(double to) {
    const MotionTokens motion = motionTokens();
    progressAnimation_->stop();
    progressAnimation_->setStartValue(animationProgress_);
    progressAnimation_->setEndValue(to);
    progressAnimation_->setEasingCurve(to > 0.5 ? motion.easeOutBack : motion.easeInQuint);
    startAnimation(progressAnimation_, motion.normalDuration, animationEnabled_);
}

void Dialog::open() {
    if (opening_ || (isOpen_ && !closing_)) return;
    // An open() during the exit fade turns the fade round instead of letting it
    // end in a hidden-but-open dialog whose scrim still blocks the window.
    const bool reversingExit =
        closing_ && isVisible() && transitionPending_ && progressAnimation_->state() == QAbstractAnimation::Running;
    if (reversingExit) progressAnimation_->stop();
    opening_ = true;
    closing_ = false;
    openedEmitted_ = false;
    QPointer<Dialog> guard(this);
    if (QWidget* focus = QApplication::focusWidget(); !isSelfOrDescendant(this, focus)) focusRestoreTarget_ = focus;

    emit opening();
    if (abortOpen(guard)) return;
    emit aboutToShow();
    if (abortOpen(guard)) return;
    if (!isOpen_) {
        isOpen_ = true;
        emit isOpenChanged(true);
        if (abortOpen(guard)) return;
    }
    if (syncThemeOverride()) onThemeChanged();
    attachDialog();
    prepareSize();
    if (animationEnabled_ && !isVisible()) {
        transitionPending_ = true;
        animationProgress_ = 0.0;
        opacityEffect_->setOpacity(0.0);
    } else if (!reversingExit) {
        opacityEffect_->setOpacity(1.0);
    }
    if (windowModality() == Qt::NonModal) setWindowModality(Qt::WindowModal);
    show();
    if (abortOpen(guard)) return;

    if ((!isOpen_ && !isVisible()) || (!modal_ && !dim_))
        hideScrim();
    else
        showScrim();
    coordinator_->raise();
    if (!focusIfAble(initialFocusWidget_, Qt::ActiveWindowFocusReason)) setFocus(Qt::ActiveWindowFocusReason);
    if (reversingExit) {
        if (animationEnabled_) {
            startFade(1.0);
        } else {
            setAnimationProgress(1.0);
            restoreSavedSize(savedSize_);
            transitionPending_ = false;
            savedSize_ = QSize();
        }
    }
    if (!animationEnabled_) emitOpenedOnce(guard);
    if (guard) opening_ = false;
}

void Dialog::prepareSize() {
    ensurePolished();
    for (QWidget* child : findChildren<QWidget*>()) child->ensurePolished();
    if (QLayout* l = layout()) {
        l->invalidate();
        l->activate();
    }
    if (height() > 2 * kShadowMargin + 48) return;
    QSize hint = sizeHint();
    const QSize minHint = minimumSizeHint();
    if (!minHint.isEmpty()) hint = hint.expandedTo(minHint);
    hint = hint.expandedTo(minimumSize());
    if (!hint.isValid() || hint.isEmpty()) return;
    const QSize next = QSize(std::max(width(), hint.width()), std::max(height(), hint.height()))
                           .expandedTo(minimumSize())
                           .boundedTo(maximumSize());
    if (next != size()) resize(next);
}

void Dialog::showEvent(QShowEvent* event) {
    if (syncThemeOverride()) onThemeChanged();
    attachDialog();
    placeInHost();
    QDialog::showEvent(event);
    coordinator_->raise();
    if ((isOpen_ || isVisible()) && (modal_ || dim_))
        showScrim();
    else
        hideScrim();

    if (animationEnabled_ && transitionPending_) {
        closing_ = false;
        ensurePolished();
        for (QWidget* child : findChildren<QWidget*>()) {
            child->ensurePolished();
            if (auto* element = dynamic_cast<FluentElement*>(child)) element->onThemeChanged();
            if (QLayout* l = child->layout()) l->activate();
        }
        if (QLayout* l = layout()) l->activate();
        savedSize_ = size();
        savedMinimumSize_ = minimumSize();
        savedMaximumSize_ = maximumSize();
        animationProgress_ = 0.0;
        startFade(1.0);
        return;
    }
    setAnimationProgress(1.0);
    transitionPending_ = false;
    emitOpenedOnce(QPointer<Dialog>(this));
}

void Dialog::done(int result) {
    if (closing_) return;
    if (!isOpen_ && !isVisible() && !opening_) {
        QDialog::done(result);
        return;
    }
    closing_ = true;
    pendingResult_ = result;
    QPointer<Dialog> guard(this);

    emit closing();
    if (!guard) return;
    emit aboutToHide();
    if (!guard || !closing_) return;
    if (isOpen_) {
        isOpen_ = false;
        emit isOpenChanged(false);
        if (!guard || isOpen_ || !closing_) return;
    }
    // Keys pressed during the exit fade must not reach the closing dialog's buttons.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || isSelfOrDescendant(this, focus)) focusIfAble(focusRestoreTarget_, Qt::PopupFocusReason);
    focusRestoreTarget_.clear();
    if (animationEnabled_ && isVisible()) {
        progressAnimation_->stop();
        if (!transitionPending_) {
            savedSize_ = size();
            savedMinimumSize_ = minimumSize();
            savedMaximumSize_ = maximumSize();
            setMinimumSize(0, 0);
            setMaximumSize(kMaxWidgetSize, kMaxWidgetSize);
            transitionPending_ = true;
            animationProgress_ = 1.0;
        }
        startFade(0.0);
        return;
    }
    opacityEffect_->setOpacity(0.0);
    QDialog::done(result);
    if (!guard) return;
    opacityEffect_->setOpacity(1.0);
    if (!opening_) closing_ = false;
    emit closed();
}

void Dialog::restoreSavedSize(const QSize& size) {
    if (size.isValid() && !size.isEmpty()) resize(size);
    if (savedMinimumSize_.isValid()) setMinimumSize(savedMinimumSize_);
    if (savedMaximumSize_.isValid()) setMaximumSize(savedMaximumSize_);
}

void Dialog::onFadeFinished() {
    QPointer<Dialog> guard(this);
    if (!closing_) {
        restoreSavedSize(savedSize_);
        transitionPending_ = false;
        savedSize_ = QSize();
        emitOpenedOnce(guard);
        return;
    }
    closing_ = false;
    transitionPending_ = false;
    const QSize kept = savedSize_;
    savedSize_ = QSize();
    QDialog::done(pendingResult_);
    if (!guard) return;
    restoreSavedSize(kept);
    opacityEffect_->setOpacity(1.0);
    emit closed();
}

int Dialog::exec() {
    QPointer<Dialog> guard(this);
    open();
    if (!guard) return QDialog::Rejected;
    if (isOpen_ || isVisible()) {
        const int result = QDialog::exec();
        if (guard) hideScrim();
        return result;
    }
    return result();
}

void Dialog::placeInHost() {
    QWidget* host = hostWidget();
    if (!host || host == this) return;
    QRect s = host->rect();
    const QVariant value = host->property("fluentOverlaySurfaceRect");
    if (value.isValid() && value.canConvert<QRect>()) {
        const QRect clipped = value.toRect().intersected(host->rect());
        if (!clipped.isEmpty()) s = clipped;
    }
    QPoint p = pos();
    if (dim_ || p == QPoint(0, 0) || !s.contains(geometry()))
        p = {s.left() + (s.width() - width()) / 2, s.top() + (s.height() - height()) / 2};
    const int x = s.width() < width() ? s.left() : std::max(s.left(), std::min(p.x(), s.left() + s.width() - width()));
    const int y = s.height() < height() ? s.top() : std::max(s.top(), std::min(p.y(), s.top() + s.height() - height()));
    if (QPoint(x, y) != pos()) move(x, y);
}

QColor Dialog::smokeColor() const {
    const SmokeSpec smoke = smokeSpec();
    QColor c = smoke.color;
    c.setAlphaF(std::clamp(smoke.opacity, 0.0, 1.0));
    return c;
}

void Dialog::showScrim() {
    QWidget* host = hostWidget();
    if (!host || host == this || !host->isVisible()) return;
    const double radius = clientSideFrameRadius(host);
    coordinator_->attachToHost(host);
    const bool existed = coordinator_->scrim() != nullptr;
    overlay::OverlayScrim* scrim = coordinator_->ensureScrim(QString::fromLatin1(kScrimName));
    if (!scrim) return;
    if (scrim->parentWidget() != host || scrim->isWindow()) scrim->setParent(host, Qt::Widget);
    if (!existed) {
        scrim->setColor(smokeColor());
        scrim->setProgress(0.0);
        scrim->installEventFilter(this);
    }
    scrim->setCornerRadius(int(std::lround(radius)));
    scrim->setModalAndDim(modal_, dim_);
    scrim->show();
    if (!scrimAnimation_) scrimAnimation_ = new QPropertyAnimation(this);
    scrimAnimation_->stop();
    scrimAnimation_->setTargetObject(scrim);
    scrimAnimation_->setPropertyName("progress");
    scrimAnimation_->setStartValue(scrim->progress());
    scrimAnimation_->setEndValue(1.0);
    scrimAnimation_->setEasingCurve(motionTokens().easeOutBack);
    startAnimation(scrimAnimation_, motionTokens().normalDuration, animationEnabled_);
    coordinator_->raise();
}

void Dialog::hideScrim() {
    overlay::OverlayScrim* scrim = coordinator_->scrim();
    if (!scrim) return;
    if (scrimAnimation_) {
        scrimAnimation_->stop();
        scrimAnimation_->setTargetObject(nullptr);
    }
    QPointer<QWidget> parent = scrim->parentWidget();
    const QRect area = scrim->geometry();
    scrim->removeEventFilter(this);
    scrim->setModalAndDim(false, false);
    coordinator_->releaseScrim(true);
    if (parent) parent->update(area);
}

void Dialog::onHostGeometryChanged() {
    if (!isVisible()) return;
    placeInHost();
    if (overlay::OverlayScrim* scrim = coordinator_->scrim())
        scrim->setCornerRadius(int(std::lround(clientSideFrameRadius(coordinator_->host()))));
    coordinator_->raise();
}

bool Dialog::syncThemeOverride() {
    QWidget* host = hostWidget();
    if (host == this) host = nullptr;
    return inheritThemeOverride(this, host);
}

void Dialog::onThemeChanged() {
    update();
    refreshFluentChildren(this);
    if (overlay::OverlayScrim* scrim = coordinator_ ? coordinator_->scrim() : nullptr) scrim->setColor(smokeColor());
}

bool Dialog::eventFilter(QObject* watched, QEvent* event) {
    if (coordinator_->scrim() && watched == coordinator_->scrim()) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                if (closePolicy_.testFlag(CloseOnPressOutside) && isVisible()) {
                    done(0);
                    event->accept();
                    return true;
                }
                [[fallthrough]];
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
                if (isVisible()) {
                    raise();
                    setFocus(Qt::MouseFocusReason);
                }
                event->accept();
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Dialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (closePolicy_.testFlag(CloseOnEscape)) done(0);
        return;
    }
    QDialog::keyPressEvent(event);
}

bool Dialog::focusNextPrevChild(bool next) {
    if (isWindow() || !modal_ || !isOpen_ || closing_) return QDialog::focusNextPrevChild(next);
    cycleFocusWithin(this, next);
    return true;
}

void Dialog::mousePressEvent(QMouseEvent* event) {
    if (dragEnabled_ && event->button() == Qt::LeftButton) {
        dragOffset_ = event->position().toPoint();
        setCursor(Qt::ClosedHandCursor);
        event->accept();
    }
    QDialog::mousePressEvent(event);
}

void Dialog::mouseMoveEvent(QMouseEvent* event) {
    if (testAttribute(Qt::WA_SetCursor) && cursor().shape() == Qt::ClosedHandCursor && parentWidget()) {
        move(parentWidget()->mapFromGlobal(event->globalPosition().toPoint()) - dragOffset_);
        event->accept();
    }
    QDialog::mouseMoveEvent(event);
}

void Dialog::mouseReleaseEvent(QMouseEvent* event) {
    if (testAttribute(Qt::WA_SetCursor) && cursor().shape() == Qt::ClosedHandCursor) unsetCursor();
    QDialog::mouseReleaseEvent(event);
}

void Dialog::hideEvent(QHideEvent* event) {
    hideScrim();
    QWidget::hideEvent(event);
}

void Dialog::paintShadow(QPainter* painter, const QRect& surface) const {
    const int r = radiusTokens().overlay;
    const ElevationSpec e = elevationSpec(2);
    painter->setPen(Qt::NoPen);
    for (int i = 0; i < 10; ++i) {
        QColor c = e.color;
        c.setAlphaF(std::clamp((1.0 - i / 10.0) * e.opacity * 0.35, 0.0, 1.0));
        painter->setBrush(c);
        painter->drawRoundedRect(QRectF(surface.adjusted(-i, -i, i, i).translated(0, 2)), r + i, r + i);
    }
}

void Dialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect surface = rect().adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
    paintShadow(&painter, surface);
    const ThemeColors& c = themeColors();
    paintSurface(&painter, QRectF(surface), {c.bgLayer, c.strokeDefault, 1.0, double(radiusTokens().overlay)});
}

}  // namespace fluent::dialogs_flyouts
