#pragma once

// The kit's transient surface: a rounded, shadowed panel drawn inside the window
// that presents its owner (a plain child widget of that window, never a native
// window). Owns the open/close sequence every kit popup shares, light dismiss,
// the optional scrim, focus hand-back and the fade.

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/overlay/overlay_surface.h"

namespace fluent::overlay {
class OverlayCoordinator;
}

namespace fluent::dialogs_flyouts {

class Popup : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(bool isOpen READ isOpen WRITE setIsOpen NOTIFY isOpenChanged)
    Q_PROPERTY(ClosePolicy closePolicy READ closePolicy WRITE setClosePolicy NOTIFY closePolicyChanged)
    Q_PROPERTY(bool modal READ isModal WRITE setModal NOTIFY modalChanged)
    Q_PROPERTY(bool dim READ isDim WRITE setDim NOTIFY dimChanged)
    Q_PROPERTY(bool animationEnabled READ animationEnabled WRITE setAnimationEnabled NOTIFY animationEnabledChanged)
    Q_PROPERTY(double popupProgress READ popupProgress WRITE setPopupProgress NOTIFY popupProgressChanged)
public:
    enum CloseFlag { NoAutoClose = 0, CloseOnPressOutside = 1, CloseOnEscape = 2 };
    Q_DECLARE_FLAGS(ClosePolicy, CloseFlag)
    Q_FLAG(ClosePolicy)
    enum CloseReason {
        Programmatic = 0,
        ActionButton = 1,
        CloseButton = 2,
        LightDismiss = 3,
        TargetDestroyed = 4,
        Escape = 5,
    };
    Q_ENUM(CloseReason)

    static constexpr int kShadowMargin = 16;

    explicit Popup(QWidget* parent = nullptr);
    ~Popup() override;

    // Top-left of the popup widget in its parent's (the host window's) coordinates.
    virtual QPoint computePosition();
    // What the popup is attached to; null for a free popup.
    virtual QWidget* anchorWidget() const;

    bool isOpen() const { return m_life.isOpen; }
    ClosePolicy closePolicy() const { return m_closePolicy; }
    bool isModal() const { return m_modal; }
    bool isDim() const { return m_dim; }
    bool animationEnabled() const { return m_animationEnabled; }
    double popupProgress() const { return m_popupProgress; }
    bool isOpening() const { return m_life.opening; }
    bool isClosing() const { return m_life.closing; }

    void setClosePolicy(ClosePolicy policy);
    void setModal(bool modal);
    void setDim(bool dim);
    void setAnimationEnabled(bool enabled);
    void setPopupProgress(double progress);
    void setFocusOnOpen(bool focus);
    bool focusOnOpen() const;
    void setAnchorPoint(QWidget* widget, const QPoint& point);
    void setOwnerWidget(QWidget* widget);

    // The widget the popup was made for; its window hosts the popup.
    QWidget* explicitParent() const { return m_explicitParent; }
    // The window the popup is shown in.
    QWidget* hostWindow() const;
    // The visible panel: the widget's rectangle less the shadow margin.
    QRect surfaceRect() const;
    // The popup's size less the shadow margins, never negative.
    QSize contentSize() const;
    fluent::overlay::OverlayCoordinator* coordinator() const { return m_coordinator; }

    void onThemeChanged() override;

public slots:
    void open();
    void close();
    void setIsOpen(bool open);
    void closeWithReason(fluent::dialogs_flyouts::Popup::CloseReason reason);

signals:
    void isOpenChanged(bool open);
    void opening();
    void opened();
    void closing(fluent::dialogs_flyouts::Popup::CloseReason reason);
    void closed();
    void aboutToShow();
    void aboutToHide();
    void popupProgressChanged(double progress);
    void closePolicyChanged(fluent::dialogs_flyouts::Popup::ClosePolicy policy);
    void modalChanged(bool modal);
    void dimChanged(bool dim);
    void animationEnabledChanged(bool enabled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool focusNextPrevChild(bool next) override;

    // A menu, list or popup opened from a control inside this popup (not the
    // popup's own widgets): input there belongs to it, not to the light dismiss.
    bool isNestedSurface(QWidget* widget) const;

    // Makes the next close carry this reason.
    void setPendingCloseReason(CloseReason reason);
    void scheduleReposition();

private:
    bool abortOpen(const QPointer<Popup>& guard);
    void onAnimationFinished();
    void finishClose();
    void deferredReposition();
    void immediateReposition();
    QPoint popupPosition();
    void updateScrim();
    bool syncThemeOverride();
    QWidget* trackedTarget() const;
    void closeForPendingReason(CloseReason fallback);

    overlay::OverlayLifecycle m_life;
    overlay::OverlaySurface m_surface{this, kShadowMargin};
    QPointer<QWidget> m_explicitParent;
    QPointer<QWidget> m_ownerWidget;
    QPointer<QWidget> m_focusRestoreTarget;
    ClosePolicy m_closePolicy = ClosePolicy(CloseOnPressOutside | CloseOnEscape);
    bool m_modal = false;
    bool m_dim = false;
    bool m_animationEnabled = true;
    bool m_anchorPointMode = false;
    QPoint m_anchorPointPresented;
    QPointer<QWidget> m_anchorPointWidget;
    QPoint m_anchorPointLocal;
    bool m_repositionPending = false;
    CloseReason m_pendingCloseReason = Programmatic;
    bool m_hasPendingCloseReason = false;
    bool m_filterInstalled = false;
    double m_popupProgress = 0.0;
    overlay::OverlayFade* m_fade = nullptr;
    fluent::overlay::OverlayCoordinator* m_coordinator = nullptr;
};

}  // namespace fluent::dialogs_flyouts

Q_DECLARE_OPERATORS_FOR_FLAGS(fluent::dialogs_flyouts::Popup::ClosePolicy)
