/*
 * Runs the shared life of a transient panel drawn inside a host window. open() announces through
 * m_life, sizes the panel to its layout and positions it, then shows it, installs an
 * application-wide event filter and fades popupProgress to 1. closeWithReason() removes the filter
 * and fades to 0, and finishClose() hands focus back, hides the panel and emits closed. While
 * open, the filter closes the panel when its tracked target is destroyed, on Escape or on a press
 * outside. Moves of the target trigger a reposition coalesced to one per event-loop turn. A
 * pending close reason is shared state that close paths read and finishClose resets.
 */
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
#include "kit/overlay/overlay_surface.h"
#include "kit/overlay/presentation.h"

namespace fluent::dialogs_flyouts {

namespace {

// The widget an input event of `watched` is meant for: for a press the widget
// under the pointer in that window (a press ignored by a child reaches its
// parents too), for a key the focus widget.
QWidget* eventWidget(QObject* watched, QEvent* event) {
    QWidget* top = nullptr;
    // For a QWindow, the top-level widget is the one whose window handle it is.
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
        // A press outside every child counts as a press on the window itself.
        return child ? child : top;
    }
    if (watched->isWidgetType()) return static_cast<QWidget*>(watched);
    // A key event on a QWindow goes to the focus widget only if that widget lives in the same
    // window.
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == top ? focus : top;
}

// The widget a surface was opened from: a kit popup's anchor or the widget it
// was made for; a menu or list window is parented to the control that opened it.
QWidget* openedFrom(QWidget* w) {
    // A kit popup answers first with its anchor and then with the widget it was made for, before
    // falling back to the plain parent.
    if (auto* popup = qobject_cast<Popup*>(w)) {
        if (QWidget* anchor = popup->anchorWidget()) return anchor;
        if (QWidget* owner = popup->explicitParent()) return owner;
    }
    return w->parentWidget();
}

}  // namespace

Popup::Popup(QWidget* parent) : QWidget(parent), m_explicitParent(parent) {
    detail::installPopupAccessibleFactory();
    m_coordinator = new overlay::OverlayCoordinator(this, this);
    // A host geometry change repositions at once rather than through the zero-timer.
    connect(m_coordinator, &overlay::OverlayCoordinator::hostGeometryChanged, this, &Popup::immediateReposition);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setContentsMargins(kShadowMargin, kShadowMargin, kShadowMargin, kShadowMargin);
    // The default is 320×160 of content plus 16 px of shadow on each side, giving a 352×192
    // widget.
    resize(320 + 2 * kShadowMargin, 160 + 2 * kShadowMargin);
    // The fade drives the popupProgress property, starting from 0.
    m_fade = new overlay::OverlayFade(this, 0.0, this, "popupProgress");
    connect(m_fade, &overlay::OverlayFade::finished, this, &Popup::onAnimationFinished);
    hide();
    onThemeChanged();
}

Popup::~Popup() {
    // The filter is only installed while open, so it is removed here when the popup dies while
    // open.
    if (m_filterInstalled && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

QPoint Popup::computePosition() {
    QWidget* host = hostWindow();
    // Without a host the current position is kept; otherwise the whole widget is centred on the
    // host's surface.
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
    return m_surface.surfaceRect();
}

QSize Popup::contentSize() const {
    return m_surface.contentSize();
}

void Popup::setClosePolicy(ClosePolicy policy) {
    if (m_closePolicy == policy) return;
    m_closePolicy = policy;
    // A slot may delete the popup during the emit, so the guard checks it before the accessibility
    // notice.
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
    // Turning animation off completes any running fade at once, so the popup reaches its end
    // state.
    if (!enabled && guard) m_fade->finish();
}

void Popup::setPopupProgress(double progress) {
    // qFuzzyCompare fails near zero, so both values are shifted by 1 before comparing.
    if (qFuzzyCompare(progress + 1.0, m_popupProgress + 1.0)) return;
    m_popupProgress = progress;
    m_fade->setOpacity(progress);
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
    // The mapped point is kept as the position used if the widget later goes away.
    m_anchorPointPresented = overlay::mapToPresentation(widget, point);
    m_anchorPointWidget = widget;
    m_anchorPointLocal = point;
    m_anchorPointMode = true;
    if (m_life.isOpen) scheduleReposition();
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
    // A reason set earlier by a subclass takes precedence over Programmatic.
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
    return !guard || m_life.openAborted(m_fade->running());
}

void Popup::open() {
    // A repeat open is ignored while opening or fully open, but an open during a close-out fade
    // goes ahead and reopens.
    if (m_life.opening || (m_life.isOpen && !m_life.closing)) return;
    m_life.opening = true;
    QPointer<Popup> guard(this);
    // Stopping the fade keeps a running close fade from finishing and hiding the popup once it has
    // reopened.
    m_fade->stop();
    m_life.closing = false;
    m_pendingCloseReason = Programmatic;
    m_hasPendingCloseReason = false;

    m_focusRestoreTarget.clear();
    // The focused widget outside the popup is remembered so finishClose can return focus to it.
    if (m_coordinator->focusOnOpen() && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QWidget* focus = QApplication::focusWidget();
        if (focus && !isSelfOrDescendant(this, focus)) m_focusRestoreTarget = focus;
    }
    QWidget* host = hostWindow();
    m_coordinator->attachToHost(host);
    if (syncThemeOverride()) onThemeChanged();

    const auto announced =
        m_life.announceOpen([this] { emit opening(); }, [this] { emit aboutToShow(); },
                            [this] { emit isOpenChanged(true); }, [this, &guard] { return abortOpen(guard); });
    if (announced == overlay::OverlayLifecycle::Announced::Aborted) return;
    if (announced == overlay::OverlayLifecycle::Announced::Changed) detail::notifyPopupOpenChanged(this, true);

    ensurePolished();
    // The layout is settled first so the position is computed for the final size.
    if (QLayout* l = layout()) {
        l->activate();
        const QSize hint = l->totalSizeHint();
        if (hint.isValid() && !hint.isEmpty()) resize(hint);
    }
    // The popup is moved before show() so it never appears at its old spot.
    move(popupPosition());
    show();
    m_coordinator->raise();
    if (m_coordinator->focusOnOpen()) {
        QWidget* first = firstTabStop(this);
        (first ? first : this)->setFocus(Qt::PopupFocusReason);
    }
    // The application-wide filter sees presses and keys in every window, which light dismiss and
    // Escape need.
    if (!m_filterInstalled) {
        QCoreApplication::instance()->installEventFilter(this);
        m_filterInstalled = true;
    }
    // The scrim is updated after show() so the visibility check in updateScrim passes.
    updateScrim();

    // In the animated path, opened is emitted later by onAnimationFinished when the fade ends.
    if (m_animationEnabled) {
        const MotionTokens motion = motionTokens();
        m_fade->fadeTo(m_popupProgress, 1.0, motion.easeOutBack, motion.normalDuration, m_animationEnabled);
        if (guard) m_life.opening = false;
        return;
    }
    setPopupProgress(1.0);
    // A progressChanged slot may have closed or deleted the popup; if so, opened is not emitted.
    if (abortOpen(guard)) return;
    emit opened();
    if (guard) m_life.opening = false;
}

void Popup::closeWithReason(CloseReason reason) {
    if (m_life.closing) return;
    // There is nothing to close when the popup is not open, not shown, not fading and not opening.
    if (!m_life.isOpen && !isVisible() && !m_fade->running() && !m_life.opening) return;
    m_fade->stop();
    m_life.closing = true;
    m_pendingCloseReason = reason;
    m_hasPendingCloseReason = true;
    QPointer<Popup> guard(this);

    const auto announced = m_life.announceClose(
        guard.data(), [this, reason] { emit closing(reason); }, [this] { emit aboutToHide(); },
        [this] { emit isOpenChanged(false); });
    if (announced == overlay::OverlayLifecycle::Announced::Aborted) return;
    if (announced == overlay::OverlayLifecycle::Announced::Changed) detail::notifyPopupOpenChanged(this, false);
    // The filter goes at the start of the close, so presses during the fade-out no longer dismiss.
    if (m_filterInstalled) {
        QCoreApplication::instance()->removeEventFilter(this);
        m_filterInstalled = false;
    }
    // A hidden popup has nothing to fade, so it finishes at once.
    if (m_animationEnabled && isVisible()) {
        const MotionTokens motion = motionTokens();
        m_fade->fadeTo(m_popupProgress, 0.0, motion.easeInQuint, motion.normalDuration, m_animationEnabled);
        return;
    }
    setPopupProgress(0.0);
    // finishClose is skipped when a slot deleted the popup.
    if (guard) finishClose();
}

void Popup::onAnimationFinished() {
    if (m_life.closing) {
        finishClose();
    } else if (m_life.isOpen) {
        QPointer<Popup> guard(this);
        emit opened();
        if (guard) m_life.opening = false;
    }
}

void Popup::finishClose() {
    // If the popup was opened again before this ran, the close is dropped and it stays shown.
    if (m_life.isOpen) {
        m_life.closing = false;
        return;
    }
    if (!m_life.opening) m_life.closing = false;
    const bool hasApp = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    QWidget* focus = hasApp ? QApplication::focusWidget() : nullptr;
    // Focus is handed back only if it is inside the popup or nowhere, so a widget the user clicked
    // into keeps it.
    const bool mayRestore = !hasApp || !focus || isSelfOrDescendant(this, focus);
    QPointer<QWidget> target = m_focusRestoreTarget;
    m_focusRestoreTarget.clear();
    // The focus goes back before hiding: hiding first would pass it to the next
    // field of the window on the way.
    if (mayRestore) focusIfAble(target, Qt::PopupFocusReason);
    hide();
    m_coordinator->releaseScrim(false);
    QPointer<Popup> guard(this);
    emit closed();
    if (guard) {
        // The reason is reset only after closed, so handlers of closed can still read it.
        m_pendingCloseReason = Programmatic;
        m_hasPendingCloseReason = false;
    }
}

QWidget* Popup::trackedTarget() const {
    // An anchor point set through setAnchorPoint takes over from the anchor widget.
    if (m_anchorPointMode) return m_anchorPointWidget.data();
    return anchorWidget();
}

void Popup::closeForPendingReason(CloseReason fallback) {
    closeWithReason(m_hasPendingCloseReason ? m_pendingCloseReason : fallback);
}

bool Popup::eventFilter(QObject* watched, QEvent* event) {
    if (!m_life.isOpen && !isVisible()) return false;
    QWidget* target = trackedTarget();
    // When the tracked target dies, the popup drops its references before closing with
    // TargetDestroyed, unless a reason is pending.
    if (target && event->type() == QEvent::Destroy && watched == target) {
        m_focusRestoreTarget.clear();
        if (auto* flyout = qobject_cast<Flyout*>(this)) flyout->setAnchor(nullptr);
        closeForPendingReason(TargetDestroyed);
        return false;
    }
    // Many such events in one turn lead to a single reposition.
    if (overlay::affectsPresentation(watched, event, target)) scheduleReposition();

    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (!m_closePolicy.testFlag(CloseOnEscape)) return false;
        // Escape in a menu or popup opened from inside closes that one only.
        if (isNestedSurface(eventWidget(watched, event))) return false;
        closeForPendingReason(Escape);
        // Returning true consumes Escape so the window underneath never sees it.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress && m_closePolicy.testFlag(CloseOnPressOutside)) {
        if (isNestedSurface(eventWidget(watched, event))) return false;
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        // The test uses surfaceRect, so a press on the shadow margin counts as outside; the press
        // itself still goes through.
        if (!surfaceRect().contains(mapFromGlobal(global))) closeForPendingReason(LightDismiss);
        return false;
    }
    return false;
}

bool Popup::isNestedSurface(QWidget* widget) const {
    // The popup's own widgets are never nested surfaces.
    if (!widget || isSelfOrDescendant(this, widget)) return false;
    // The walk up the opened-from chain stops after 64 steps, so a cycle cannot loop forever.
    for (int depth = 0; widget && depth < 64; ++depth) {
        if (widget == this) return true;
        widget = openedFrom(widget);
    }
    return false;
}

bool Popup::focusNextPrevChild(bool next) {
    // Tab stays inside while open; once closing starts the window's order applies again.
    if (m_life.isOpen && !m_life.closing && cycleFocusWithin(this, next)) return true;
    return QWidget::focusNextPrevChild(next);
}

void Popup::keyPressEvent(QKeyEvent* event) {
    // This catches Escape that reaches the popup directly, and uses the same reason rules as the
    // filter.
    if (event->key() == Qt::Key_Escape && m_closePolicy.testFlag(CloseOnEscape)) {
        closeForPendingReason(Escape);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Popup::scheduleReposition() {
    // Later requests in the same turn are dropped until the zero-timer runs.
    if (m_repositionPending) return;
    m_repositionPending = true;
    QTimer::singleShot(0, this, &Popup::deferredReposition);
}

void Popup::deferredReposition() {
    m_repositionPending = false;
    // A popup that is closed or already closing is not moved.
    if ((!m_life.isOpen && !isVisible()) || m_life.closing) return;
    QWidget* target = trackedTarget();
    if (!target) return;
    if (syncThemeOverride()) onThemeChanged();
    if (overlay::isPresentedVisible(target)) {
        QWidget* host = hostWindow();
        // The target now shows in another window, so the popup reattaches there and is shown
        // again.
        if (host && host != parentWidget()) {
            m_coordinator->attachToHost(host);
            show();
            updateScrim();
        }
        move(popupPosition());
        m_coordinator->raise();
        return;
    }
    // A target that is no longer visibly presented closes the popup.
    closeForPendingReason(Programmatic);
}

void Popup::immediateReposition() {
    if ((m_life.isOpen || isVisible()) && !m_life.closing) {
        move(popupPosition());
        m_coordinator->raise();
    }
}

QPoint Popup::popupPosition() {
    if (!m_anchorPointMode) return computePosition();
    QPoint p = m_anchorPointPresented;
    // While the widget lives, the point is mapped again each time, so it follows the widget's
    // moves.
    if (m_anchorPointWidget && m_anchorPointWidget->window()) {
        p = overlay::mapToPresentation(m_anchorPointWidget, m_anchorPointLocal);
        if (overlay::isIndirectlyPresented(m_anchorPointWidget)) {
            const QRect s = overlaySurfaceRect(hostWindow());
            const QSize c = contentSize();
            // For an indirectly presented widget, the point is kept inside the surface with no
            // margin. On a surface spanning 0–800 with content 300 wide, x=600 becomes 500.
            if (!s.isEmpty()) {
                const int maxX = s.left() + s.width() - c.width();
                const int maxY = s.top() + s.height() - c.height();
                p.setX(maxX < s.left() ? s.left() : std::max(s.left(), std::min(p.x(), maxX)));
                p.setY(maxY < s.top() ? s.top() : std::max(s.top(), std::min(p.y(), maxY)));
            }
        }
    }
    // Like Flyout, the panel's corner is shifted to the widget's corner.
    return p - QPoint(kShadowMargin, kShadowMargin);
}

void Popup::updateScrim() {
    // A scrim is wanted only while the popup is open or shown and is modal or dimming.
    if ((!m_life.isOpen && !isVisible()) || (!m_modal && !m_dim)) {
        m_coordinator->releaseScrim(false);
        return;
    }
    // An existing host is kept, so the scrim stays in the window the popup is attached to.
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
    // The theme source order is the tracked target, then the owner, then the widget the popup was
    // made for, then the parent.
    if (!source)
        source = m_ownerWidget ? m_ownerWidget.data() : m_explicitParent ? m_explicitParent.data() : parentWidget();
    bool changed = inheritThemeOverride(this, source);
    // The call comes before ||, so the scrim always inherits even when changed is already true.
    if (overlay::OverlayScrim* scrim = m_coordinator->scrim()) changed = inheritThemeOverride(scrim, this) || changed;
    return changed;
}

void Popup::onThemeChanged() {
    const QColor colour = themeColors().bgLayer;
    // The property is written only when the colour differs, which avoids needless property-change
    // work.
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
    // The shadow is painted first so the surface fill and its 1 px stroke lie on top.
    m_surface.paintShadow(&painter, QRectF(surface), elevationSpec(3), r);
    const ThemeColors& colors = themeColors();
    paintSurface(&painter, QRectF(surface), {colors.bgLayer, colors.strokeDefault, 1.0, double(r)});
}

}  // namespace fluent::dialogs_flyouts
