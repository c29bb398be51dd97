#pragma once

// The kit's dialog base: a QDialog without native frame that paints its own
// shadowed surface, fades in and out, can be dragged by its body, closes on
// Escape (and optionally on a press on the smoke) and lays the smoke scrim
// "DialogSmokeScrim" over the window it is shown in. With a parent it lives
// inside the parent's presentation window as a plain child widget; without one
// it is a frameless translucent top-level window.

#include <QDialog>
#include <QPointer>
#include <QSize>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/overlay/overlay_surface.h"

class QPropertyAnimation;

namespace fluent::overlay {
class OverlayCoordinator;
class OverlayScrim;
}  // namespace fluent::overlay

namespace fluent::dialogs_flyouts {

class Dialog : public QDialog, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(bool isOpen READ isOpen WRITE setIsOpen NOTIFY isOpenChanged)
    Q_PROPERTY(double animationProgress READ animationProgress WRITE setAnimationProgress)
    Q_PROPERTY(bool dragEnabled READ dragEnabled WRITE setDragEnabled NOTIFY dragEnabledChanged)
    Q_PROPERTY(bool animationEnabled READ animationEnabled WRITE setAnimationEnabled NOTIFY animationEnabledChanged)
    Q_PROPERTY(bool smokeEnabled READ smokeEnabled WRITE setSmokeEnabled NOTIFY smokeEnabledChanged)
    Q_PROPERTY(bool modal READ isModal WRITE setModal NOTIFY modalChanged)
    Q_PROPERTY(bool dim READ isDim WRITE setDim NOTIFY dimChanged)
    Q_PROPERTY(ClosePolicy closePolicy READ closePolicy WRITE setClosePolicy NOTIFY closePolicyChanged)
public:
    enum CloseFlag { NoAutoClose = 0, CloseOnPressOutside = 1, CloseOnEscape = 2 };
    Q_DECLARE_FLAGS(ClosePolicy, CloseFlag)
    Q_FLAG(ClosePolicy)

    static constexpr int kShadowMargin = 16;
    static constexpr char kScrimName[] = "DialogSmokeScrim";

    explicit Dialog(QWidget* parent = nullptr);
    ~Dialog() override;

    // The window the dialog is shown in (null for a parentless dialog).
    QWidget* hostWidget() const;

    bool isOpen() const { return m_life.isOpen; }
    void setIsOpen(bool open);
    double animationProgress() const { return m_animationProgress; }
    void setAnimationProgress(double progress);
    bool dragEnabled() const { return m_dragEnabled; }
    void setDragEnabled(bool enabled);
    bool animationEnabled() const { return m_animationEnabled; }
    void setAnimationEnabled(bool enabled);
    bool smokeEnabled() const { return m_modal && m_dim; }
    void setSmokeEnabled(bool enabled);
    bool isModal() const { return m_modal; }
    void setModal(bool modal);
    bool isDim() const { return m_dim; }
    void setDim(bool dim);
    ClosePolicy closePolicy() const { return m_closePolicy; }
    void setClosePolicy(ClosePolicy policy);
    bool isClosing() const { return m_life.closing; }

    fluent::overlay::OverlayCoordinator* coordinator() const { return m_coordinator; }

    void open() override;
    int exec() override;
    void done(int result) override;

    void onThemeChanged() override;

signals:
    void isOpenChanged(bool open);
    void opening();
    void opened();
    void closing();
    void closed();
    void aboutToShow();
    void aboutToHide();
    void dragEnabledChanged(bool enabled);
    void animationEnabledChanged(bool enabled);
    void smokeEnabledChanged(bool enabled);
    void modalChanged(bool modal);
    void dimChanged(bool dim);
    void closePolicyChanged(fluent::dialogs_flyouts::Dialog::ClosePolicy policy);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // A modal dialog inside its window keeps Tab and Backtab among its own
    // children while it is open; the trap ends when closing starts.
    bool focusNextPrevChild(bool next) override;

    // The child that takes the focus when the dialog opens (null: the dialog itself).
    void setInitialFocusWidget(QWidget* widget) { m_initialFocusWidget = widget; }

    // The shadow rings, for subclasses that paint their own surface.
    void paintShadow(QPainter* painter, const QRect& surface) const;
    // The dialog's rectangle less the shadow margin.
    QRect surfaceRect() const;

private:
    bool abortOpen(const QPointer<Dialog>& guard);
    // Back to the control that opened the dialog, or the stop after it when it is out of reach.
    void returnFocus();
    void attachDialog();
    void prepareSize();
    void placeInHost();
    void showScrim();
    void hideScrim();
    void onHostGeometryChanged();
    bool syncThemeOverride();
    void onFadeFinished();
    void startFade(double to);
    void restoreSavedSize(const QSize& size);
    void emitOpenedOnce(const QPointer<Dialog>& guard);
    QColor smokeColor() const;

    bool m_modal = false;
    bool m_dim = false;
    ClosePolicy m_closePolicy = CloseOnEscape;
    bool m_dragEnabled = true;
    QPoint m_dragOffset;
    QPointer<QWidget> m_explicitParent;
    QPointer<QWidget> m_initialFocusWidget;
    QPointer<QWidget> m_focusRestoreTarget;
    bool m_openedFromKeyboard = false;
    fluent::overlay::OverlayCoordinator* m_coordinator = nullptr;
    bool m_animationEnabled = true;
    bool m_transitionPending = false;
    bool m_openedEmitted = false;
    double m_animationProgress = 1.0;
    int m_pendingResult = 0;
    overlay::OverlayLifecycle m_life;
    overlay::OverlaySurface m_surface{this, kShadowMargin};
    overlay::OverlayFade* m_fade = nullptr;
    QPropertyAnimation* m_scrimAnimation = nullptr;
    QSize m_savedSize;
    QSize m_savedMinimumSize;
    QSize m_savedMaximumSize;
};

}  // namespace fluent::dialogs_flyouts

Q_DECLARE_OPERATORS_FOR_FLAGS(fluent::dialogs_flyouts::Dialog::ClosePolicy)
