/*
 * Runs a frameless, self-painted dialog through its open and close cycle, using a lifecycle object
 * for the announcements and an opacity fade for the motion. open records where focus came from,
 * announces the opening, sizes and shows the dialog and puts up the scrim; showEvent places it in
 * its host and starts the fade-in. done announces closing, hands focus back and starts the
 * fade-out, and onFadeFinished only then calls QDialog::done with the stored result. The smoke
 * scrim is held by the coordinator, which also reports host geometry changes so the dialog stays
 * inside its area. Signals may destroy the dialog, so QPointer guards are checked after emits.
 */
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
#include "kit/overlay/overlay_surface.h"
#include "kit/overlay/presentation.h"

namespace fluent::dialogs_flyouts {

namespace {

// Used as the maximum width and height when the exit fade lifts the size limits.
constexpr int kMaxWidgetSize = 16777215;

}  // namespace

// The parent passed in is kept apart from parentWidget() so that hostWidget can find the
// presentation window.
Dialog::Dialog(QWidget* parent) : QDialog(parent), m_explicitParent(parent) {
    m_coordinator = new overlay::OverlayCoordinator(this, this);
    // The dialog is re-placed and the scrim corners refreshed whenever the host's geometry
    // changes.
    connect(m_coordinator, &overlay::OverlayCoordinator::hostGeometryChanged, this, &Dialog::onHostGeometryChanged);
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint | Qt::NoDropShadowWindowHint);
    attachDialog();
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    // Reserves kShadowMargin on every side for the painted shadow, so layouts place children on
    // the surface only.
    setContentsMargins(kShadowMargin, kShadowMargin, kShadowMargin, kShadowMargin);
    // The fade drives the animationProgress property, which lands in setAnimationProgress; it
    // starts fully opaque.
    m_fade = new overlay::OverlayFade(this, 1.0, this, "animationProgress");
    connect(m_fade, &overlay::OverlayFade::finished, this, &Dialog::onFadeFinished);
    update();
    refreshFluentChildren(this);
}

Dialog::~Dialog() {
    // Detaches the scrim animation first so that it cannot write to the scrim released below.
    if (m_scrimAnimation) {
        m_scrimAnimation->stop();
        m_scrimAnimation->setTargetObject(nullptr);
    }
    if (overlay::OverlayScrim* scrim = m_coordinator->scrim()) {
        scrim->removeEventFilter(this);
        m_coordinator->releaseScrim(true);
    }
}

QWidget* Dialog::hostWidget() const {
    // Prefers the window found from the explicit parent or the current parent.
    if (QWidget* host = overlay::hostWindowFor(m_explicitParent, parentWidget())) {
        // A parentless dialog is its own window, never its own host.
        if (host != this) return host;
    }
    // Otherwise the host the coordinator was attached to, which may be null.
    return m_coordinator->host();
}

void Dialog::setIsOpen(bool open) {
    // Setting the property to false goes through done(0), so it fades out and ends like a
    // rejection.
    if (open)
        this->open();
    else
        done(0);
}

void Dialog::setAnimationProgress(double progress) {
    m_animationProgress = progress;
    // Progress can pass 1 on the overshooting ease-out curve; the opacity is clamped to [0, 1]
    // while the raw value is kept.
    m_fade->setOpacity(std::clamp(progress, 0.0, 1.0));
    update();
}

void Dialog::setDragEnabled(bool enabled) {
    if (m_dragEnabled == enabled) return;
    m_dragEnabled = enabled;
    emit dragEnabledChanged(enabled);
}

void Dialog::setAnimationEnabled(bool enabled) {
    if (m_animationEnabled == enabled) return;
    m_animationEnabled = enabled;
    QPointer<Dialog> guard(this);
    emit animationEnabledChanged(enabled);
    // Enabling changes nothing more; disabling jumps a running scrim animation to its end and
    // finishes the fade at once. The guard is rechecked because a handler of the signal may have
    // deleted the dialog.
    if (enabled || !guard) return;
    if (m_scrimAnimation && m_scrimAnimation->state() == QAbstractAnimation::Running)
        m_scrimAnimation->setCurrentTime(m_scrimAnimation->duration());
    if (guard) m_fade->finish();
}

void Dialog::setSmokeEnabled(bool enabled) {
    // smokeEnabledChanged fires once, from whichever of the two setters flips modal && dim.
    setDim(enabled);
    setModal(enabled);
}

void Dialog::setModal(bool modal) {
    if (m_modal == modal) return;
    const bool smokeBefore = smokeEnabled();
    m_modal = modal;
    // A scrim is needed only while the dialog is open or visible and is modal or dim; otherwise
    // any scrim is released.
    if ((m_life.isOpen || isVisible()) && (m_modal || m_dim))
        showScrim();
    else
        hideScrim();
    QPointer<Dialog> guard(this);
    emit modalChanged(modal);
    // The combined smoke value is announced only when this change flipped it.
    if (guard && smokeBefore != smokeEnabled()) emit smokeEnabledChanged(smokeEnabled());
}

void Dialog::setDim(bool dim) {
    if (m_dim == dim) return;
    const bool smokeBefore = smokeEnabled();
    m_dim = dim;
    if ((m_life.isOpen || isVisible()) && (m_modal || m_dim))
        showScrim();
    else
        hideScrim();
    QPointer<Dialog> guard(this);
    emit dimChanged(dim);
    if (guard && smokeBefore != smokeEnabled()) emit smokeEnabledChanged(smokeEnabled());
}

void Dialog::setClosePolicy(ClosePolicy policy) {
    if (m_closePolicy == policy) return;
    m_closePolicy = policy;
    emit closePolicyChanged(policy);
}

void Dialog::attachDialog() {
    if (QWidget* host = hostWidget()) m_coordinator->attachToHost(host);
}

bool Dialog::abortOpen(const QPointer<Dialog>& guard) {
    // True when the dialog is gone or the lifecycle reports the opening as cancelled; whether the
    // fade is running is passed along to that check.
    return !guard || m_life.openAborted(m_fade->running());
}

void Dialog::emitOpenedOnce(const QPointer<Dialog>& guard) {
    // opened fires at most once per opening, and not once closing has begun or the dialog is no
    // longer open.
    if (!guard || m_openedEmitted || !m_life.isOpen || m_life.closing) return;
    m_openedEmitted = true;
    emit opened();
}

void Dialog::startFade(double to) {
    const MotionTokens motion = motionTokens();
    // A fade-in (target above 0.5) uses the overshooting ease-out, a fade-out the ease-in; both
    // start from the current progress, so a reversed fade goes on from where it stands.
    m_fade->fadeTo(m_animationProgress, to, to > 0.5 ? motion.easeOutBack : motion.easeInQuint, motion.normalDuration,
                   m_animationEnabled);
}

void Dialog::open() {
    // Ignored while an opening is under way, or while the dialog is open and not closing.
    if (m_life.opening || (m_life.isOpen && !m_life.closing)) return;
    // An open() during the exit fade turns the fade round instead of letting it
    // end in a hidden-but-open dialog whose scrim still blocks the window.
    const bool reversingExit = m_life.closing && isVisible() && m_transitionPending && m_fade->running();
    if (reversingExit) m_fade->stop();
    m_life.opening = true;
    m_life.closing = false;
    // Reset so this opening can emit opened again.
    m_openedEmitted = false;
    QPointer<Dialog> guard(this);
    // Focus already inside the dialog is never recorded as the place to return to.
    if (QWidget* focus = QApplication::focusWidget(); !isSelfOrDescendant(this, focus)) {
        // A surface holding a parked place stands for the control whose work
        // took it away: that control opened the dialog, in effect.
        QWidget* parked = parkedFocusPlace(focus);
        m_focusRestoreTarget = parked ? parked : focus;
        // Kept for returnFocus, which shows the focus ring again only for a keyboard user.
        m_openedFromKeyboard = lastInputWasKeyboard();
    }

    // Emits opening, aboutToShow and isOpenChanged(true) through the lifecycle; a handler that
    // deletes the dialog, or an abort the lifecycle reports, ends open here.
    if (m_life.announceOpen([this] { emit opening(); }, [this] { emit aboutToShow(); },
                            [this] { emit isOpenChanged(true); }, [this, &guard] { return abortOpen(guard); }) ==
        overlay::OverlayLifecycle::Announced::Aborted)
        return;
    // A change in the theme override taken from the host re-themes the dialog before it is sized.
    if (syncThemeOverride()) onThemeChanged();
    attachDialog();
    prepareSize();
    // A hidden dialog with animation starts transparent at progress 0, and showEvent starts the
    // fade-in.
    if (m_animationEnabled && !isVisible()) {
        m_transitionPending = true;
        m_animationProgress = 0.0;
        m_fade->setOpacity(0.0);
    } else if (!reversingExit) {
        m_fade->setOpacity(1.0);
    }
    // The QDialog window modality is raised from non-modal to window-modal before the show.
    if (windowModality() == Qt::NonModal) setWindowModality(Qt::WindowModal);
    show();
    // showEvent runs inside show() and may emit opened, whose handlers can delete or close the
    // dialog, so this is checked again.
    if (abortOpen(guard)) return;

    if ((!m_life.isOpen && !isVisible()) || (!m_modal && !m_dim))
        hideScrim();
    else
        showScrim();
    m_coordinator->raise();
    // Focus goes to the initial focus widget when it can take it, otherwise to the dialog itself.
    if (!focusIfAble(m_initialFocusWidget, Qt::ActiveWindowFocusReason)) setFocus(Qt::ActiveWindowFocusReason);
    // The dialog was still visible, so show() sent no show event; the fade-in, or without
    // animation the size restore, has to start here.
    if (reversingExit) {
        if (m_animationEnabled) {
            startFade(1.0);
        } else {
            setAnimationProgress(1.0);
            restoreSavedSize(m_savedSize);
            m_transitionPending = false;
            m_savedSize = QSize();
        }
    }
    // With animation, opened comes from onFadeFinished instead.
    if (!m_animationEnabled) emitOpenedOnce(guard);
    // Cleared last, so an open() called from any handler above is turned away by the first check.
    if (guard) m_life.opening = false;
}

void Dialog::prepareSize() {
    ensurePolished();
    // Every child is polished so that the size hints reflect its final style.
    for (QWidget* child : findChildren<QWidget*>()) child->ensurePolished();
    if (QLayout* l = layout()) {
        l->invalidate();
        l->activate();
    }
    // A dialog taller than the shadow margins plus 48 pixels (2 * 16 + 48 = 80) counts as sized
    // already and is left as it is.
    if (height() > 2 * kShadowMargin + 48) return;
    QSize hint = sizeHint();
    const QSize minHint = minimumSizeHint();
    // The minimum hint is merged only when non-empty, since an unset hint is invalid.
    if (!minHint.isEmpty()) hint = hint.expandedTo(minHint);
    hint = hint.expandedTo(minimumSize());
    if (!hint.isValid() || hint.isEmpty()) return;
    // Never shrinks: each side is the larger of the current size and the hint, then bounded by the
    // minimum and maximum sizes.
    const QSize next = QSize(std::max(width(), hint.width()), std::max(height(), hint.height()))
                           .expandedTo(minimumSize())
                           .boundedTo(maximumSize());
    if (next != size()) resize(next);
}

void Dialog::showEvent(QShowEvent* event) {
    if (syncThemeOverride()) onThemeChanged();
    attachDialog();
    // Placed before the base show event, on every show, so a host that resized while the dialog
    // was hidden is taken into account.
    placeInHost();
    QDialog::showEvent(event);
    m_coordinator->raise();
    if ((m_life.isOpen || isVisible()) && (m_modal || m_dim))
        showScrim();
    else
        hideScrim();

    // Only an animated open() sets m_transitionPending before the show; a plain show(), or
    // animation turned off, jumps to full progress below.
    if (m_animationEnabled && m_transitionPending) {
        m_life.closing = false;
        ensurePolished();
        for (QWidget* child : findChildren<QWidget*>()) {
            child->ensurePolished();
            // Children are re-themed and their layouts settled before the size is saved, so the
            // size restored after the fade is the laid-out one.
            if (auto* element = dynamic_cast<FluentElement*>(child)) element->onThemeChanged();
            if (QLayout* l = child->layout()) l->activate();
        }
        if (QLayout* l = layout()) l->activate();
        m_savedSize = size();
        m_savedMinimumSize = minimumSize();
        m_savedMaximumSize = maximumSize();
        m_animationProgress = 0.0;
        startFade(1.0);
        return;
    }
    setAnimationProgress(1.0);
    m_transitionPending = false;
    emitOpenedOnce(QPointer<Dialog>(this));
}

void Dialog::done(int result) {
    // A second done during the exit fade is ignored, so the first result stands.
    if (m_life.closing) return;
    // A dialog that was never opened or shown passes straight through to QDialog::done.
    if (!m_life.isOpen && !isVisible() && !m_life.opening) {
        QDialog::done(result);
        return;
    }
    m_life.closing = true;
    // Stored for onFadeFinished, which hands it to QDialog::done once the fade has ended.
    m_pendingResult = result;
    QPointer<Dialog> guard(this);

    // Emits closing, aboutToHide and isOpenChanged(false); an aborted announcement ends done here.
    if (m_life.announceClose(
            guard.data(), [this] { emit closing(); }, [this] { emit aboutToHide(); },
            [this] { emit isOpenChanged(false); }) == overlay::OverlayLifecycle::Announced::Aborted)
        return;
    // Keys pressed during the exit fade must not reach the closing dialog's buttons.
    QWidget* focus = QApplication::focusWidget();
    // Focus is taken back only from inside the dialog or from nowhere, so focus the user moved
    // elsewhere stays put.
    if (!focus || isSelfOrDescendant(this, focus)) returnFocus();
    m_focusRestoreTarget.clear();
    if (m_animationEnabled && isVisible()) {
        m_fade->stop();
        // If the opening fade was still running, the sizes saved for it are kept instead of being
        // overwritten with the state mid-fade.
        if (!m_transitionPending) {
            m_savedSize = size();
            m_savedMinimumSize = minimumSize();
            m_savedMaximumSize = maximumSize();
            // Size limits are lifted for the fade-out; restoreSavedSize puts them back when it
            // ends.
            setMinimumSize(0, 0);
            setMaximumSize(kMaxWidgetSize, kMaxWidgetSize);
            m_transitionPending = true;
            m_animationProgress = 1.0;
        }
        startFade(0.0);
        return;
    }
    // Without animation the dialog hides at once through QDialog::done, then gets its opacity back
    // so the next show is visible.
    m_fade->setOpacity(0.0);
    QDialog::done(result);
    if (!guard) return;
    m_fade->setOpacity(1.0);
    // closing stays set while an opening is still in progress.
    if (!m_life.opening) m_life.closing = false;
    emit closed();
}

void Dialog::returnFocus() {
    QWidget* target = m_focusRestoreTarget;
    if (!target) return;
    // The ring comes back for a keyboard user, never after a click.
    const Qt::FocusReason reason =
        m_openedFromKeyboard && lastInputWasKeyboard() ? Qt::PopupFocusReason : Qt::MouseFocusReason;
    if (focusIfAble(target, reason)) return;
    // The control that opened the dialog is out of reach now: the stop after it.
    if (!target->isWindow()) focusIfAble(nextTabStopAfter(target), reason);
}

void Dialog::restoreSavedSize(const QSize& size) {
    // An invalid or empty size, such as the cleared QSize(), skips the resize; each limit is
    // restored only if one was saved.
    if (size.isValid() && !size.isEmpty()) resize(size);
    if (m_savedMinimumSize.isValid()) setMinimumSize(m_savedMinimumSize);
    if (m_savedMaximumSize.isValid()) setMaximumSize(m_savedMaximumSize);
}

void Dialog::onFadeFinished() {
    QPointer<Dialog> guard(this);
    // A finished fade-in: the size and limits come back, the transition ends and opened is
    // emitted.
    if (!m_life.closing) {
        restoreSavedSize(m_savedSize);
        m_transitionPending = false;
        m_savedSize = QSize();
        emitOpenedOnce(guard);
        return;
    }
    m_life.closing = false;
    m_transitionPending = false;
    const QSize kept = m_savedSize;
    m_savedSize = QSize();
    // The dialog actually hides only now, after the fade-out, with the result stored by done.
    QDialog::done(m_pendingResult);
    // QDialog::done emits finished and accepted or rejected, whose handlers may delete the dialog.
    if (!guard) return;
    // Size, limits and opacity are restored after the hide, so a later open starts from the state
    // before the fade.
    restoreSavedSize(kept);
    m_fade->setOpacity(1.0);
    emit closed();
}

int Dialog::exec() {
    QPointer<Dialog> guard(this);
    // open runs the announcements and the fade; QDialog::exec then runs the nested event loop.
    open();
    if (!guard) return QDialog::Rejected;
    // When the opening was aborted and the dialog is neither open nor visible, no loop runs and
    // the current result is returned.
    if (m_life.isOpen || isVisible()) {
        const int result = QDialog::exec();
        // The scrim is released once the loop has ended.
        if (guard) hideScrim();
        return result;
    }
    return result();
}

void Dialog::placeInHost() {
    QWidget* host = hostWidget();
    if (!host || host == this) return;
    QRect s = host->rect();
    // A host can narrow the area through the fluentOverlaySurfaceRect property; it is clipped to
    // the host and ignored when nothing of it is left.
    const QVariant value = host->property("fluentOverlaySurfaceRect");
    if (value.isValid() && value.canConvert<QRect>()) {
        const QRect clipped = value.toRect().intersected(host->rect());
        if (!clipped.isEmpty()) s = clipped;
    }
    QPoint p = pos();
    // Centred when dim, when still at the origin, or when no longer wholly inside the area.
    if (m_dim || p == QPoint(0, 0) || !s.contains(geometry()))
        p = {s.left() + (s.width() - width()) / 2, s.top() + (s.height() - height()) / 2};
    // Then clamped into the area, with a dialog wider than the area pinned to its left edge.
    // Example: area 0..800, width 400, x 500 gives min(500, 400) = 400.
    const int x = s.width() < width() ? s.left() : std::max(s.left(), std::min(p.x(), s.left() + s.width() - width()));
    const int y = s.height() < height() ? s.top() : std::max(s.top(), std::min(p.y(), s.top() + s.height() - height()));
    if (QPoint(x, y) != pos()) move(x, y);
}

QColor Dialog::smokeColor() const {
    const SmokeSpec smoke = smokeSpec();
    QColor c = smoke.color;
    // The smoke's opacity becomes the colour's alpha, clamped to [0, 1].
    c.setAlphaF(std::clamp(smoke.opacity, 0.0, 1.0));
    return c;
}

void Dialog::showScrim() {
    QWidget* host = hostWidget();
    // No scrim without a visible host that is not the dialog itself.
    if (!host || host == this || !host->isVisible()) return;
    const double radius = clientSideFrameRadius(host);
    m_coordinator->attachToHost(host);
    // Colour, zero progress and the event filter are set only on a new scrim; a reused one keeps
    // its progress.
    const bool existed = m_coordinator->scrim() != nullptr;
    overlay::OverlayScrim* scrim = m_coordinator->ensureScrim(QString::fromLatin1(kScrimName));
    if (!scrim) return;
    // Reparented into the host as a plain child when it sits elsewhere or is a window.
    if (scrim->parentWidget() != host || scrim->isWindow()) scrim->setParent(host, Qt::Widget);
    if (!existed) {
        scrim->setColor(smokeColor());
        scrim->setProgress(0.0);
        scrim->installEventFilter(this);
    }
    scrim->setCornerRadius(int(std::lround(radius)));
    scrim->setModalAndDim(m_modal, m_dim);
    scrim->show();
    if (!m_scrimAnimation) m_scrimAnimation = new QPropertyAnimation(this);
    m_scrimAnimation->stop();
    m_scrimAnimation->setTargetObject(scrim);
    m_scrimAnimation->setPropertyName("progress");
    // Starts from the scrim's current progress, so showing it again does not flash back to
    // transparent.
    m_scrimAnimation->setStartValue(scrim->progress());
    m_scrimAnimation->setEndValue(1.0);
    m_scrimAnimation->setEasingCurve(motionTokens().easeOutBack);
    startAnimation(m_scrimAnimation, motionTokens().normalDuration, m_animationEnabled);
    m_coordinator->raise();
}

void Dialog::hideScrim() {
    overlay::OverlayScrim* scrim = m_coordinator->scrim();
    if (!scrim) return;
    if (m_scrimAnimation) {
        m_scrimAnimation->stop();
        m_scrimAnimation->setTargetObject(nullptr);
    }
    // The parent is held in a QPointer and the area read before the release, so the old scrim area
    // can be repainted once the scrim is gone.
    QPointer<QWidget> parent = scrim->parentWidget();
    const QRect area = scrim->geometry();
    scrim->removeEventFilter(this);
    scrim->setModalAndDim(false, false);
    m_coordinator->releaseScrim(true);
    if (parent) parent->update(area);
}

void Dialog::onHostGeometryChanged() {
    // A hidden dialog is placed again on its next show.
    if (!isVisible()) return;
    placeInHost();
    if (overlay::OverlayScrim* scrim = m_coordinator->scrim())
        scrim->setCornerRadius(int(std::lround(clientSideFrameRadius(m_coordinator->host()))));
    m_coordinator->raise();
}

bool Dialog::syncThemeOverride() {
    QWidget* host = hostWidget();
    // A parentless dialog is its own window and inherits no override.
    if (host == this) host = nullptr;
    return inheritThemeOverride(this, host);
}

void Dialog::onThemeChanged() {
    update();
    refreshFluentChildren(this);
    if (overlay::OverlayScrim* scrim = m_coordinator ? m_coordinator->scrim() : nullptr) scrim->setColor(smokeColor());
}

bool Dialog::eventFilter(QObject* watched, QEvent* event) {
    if (m_coordinator->scrim() && watched == m_coordinator->scrim()) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                // A press closes the dialog only with CloseOnPressOutside; otherwise it falls
                // through and is treated like any other mouse input.
                if (m_closePolicy.testFlag(CloseOnPressOutside) && isVisible()) {
                    done(0);
                    event->accept();
                    return true;
                }
                [[fallthrough]];
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
                // All mouse and wheel input on the scrim is swallowed, and the dialog is raised
                // and focused, so nothing behind the smoke receives it.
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
    // Escape is always consumed, so QDialog's own reject on Escape never runs; the dialog closes
    // only with CloseOnEscape.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (m_closePolicy.testFlag(CloseOnEscape)) done(0);
        return;
    }
    QDialog::keyPressEvent(event);
}

bool Dialog::focusNextPrevChild(bool next) {
    // A top-level, non-modal, unopened or closing dialog uses Qt's ordinary tab chain.
    if (isWindow() || !m_modal || !m_life.isOpen || m_life.closing) return QDialog::focusNextPrevChild(next);
    cycleFocusWithin(this, next);
    return true;
}

void Dialog::mousePressEvent(QMouseEvent* event) {
    if (m_dragEnabled && event->button() == Qt::LeftButton) {
        // The press point within the dialog; moves keep this point under the cursor.
        m_dragOffset = event->position().toPoint();
        // The closed-hand cursor marks a drag in progress for the move and release handlers.
        setCursor(Qt::ClosedHandCursor);
        event->accept();
    }
    QDialog::mousePressEvent(event);
}

void Dialog::mouseMoveEvent(QMouseEvent* event) {
    // The cursor is mapped into the parent's coordinates, so only a dialog with a parent is
    // dragged.
    if (testAttribute(Qt::WA_SetCursor) && cursor().shape() == Qt::ClosedHandCursor && parentWidget()) {
        move(parentWidget()->mapFromGlobal(event->globalPosition().toPoint()) - m_dragOffset);
        event->accept();
    }
    QDialog::mouseMoveEvent(event);
}

void Dialog::mouseReleaseEvent(QMouseEvent* event) {
    if (testAttribute(Qt::WA_SetCursor) && cursor().shape() == Qt::ClosedHandCursor) unsetCursor();
    QDialog::mouseReleaseEvent(event);
}

void Dialog::hideEvent(QHideEvent* event) {
    // Every hide, including one that does not go through done, releases the scrim.
    hideScrim();
    QWidget::hideEvent(event);
}

QRect Dialog::surfaceRect() const {
    return m_surface.surfaceRect();
}

void Dialog::paintShadow(QPainter* painter, const QRect& surface) const {
    m_surface.paintShadow(painter, QRectF(surface), elevationSpec(2), radiusTokens().overlay);
}

void Dialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect surface = surfaceRect();
    paintShadow(&painter, surface);
    const ThemeColors& c = themeColors();
    // One rounded surface in the layer colour with a 1-pixel default stroke, drawn over the
    // elevation shadow.
    paintSurface(&painter, QRectF(surface), {c.bgLayer, c.strokeDefault, 1.0, double(radiusTokens().overlay)});
}

}  // namespace fluent::dialogs_flyouts
