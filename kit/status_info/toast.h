#pragma once

// A transient notification card floating over a host widget: a severity badge,
// an optional title, a message, an optional action and close button, a soft
// shadow. It sits at one of six placements along the host's top or bottom
// edge, stacks with the other open toasts of that placement and goes away by
// itself after `duration` ms, through its close button or its action.
//
// present() opens it on a host; dismiss() closes it. Opening a toast whose
// `updateKey` matches an open toast of the same host replaces that toast in
// its place in the stack (the old one closes as Evicted, the new one emits
// updated() instead of presented()).

#include <QMargins>
#include <QPointF>
#include <QWidget>
#include <memory>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"

class QAction;
class QTimer;
class QVariantAnimation;

namespace fluent::basicinput {
class Button;
}

namespace fluent::status_info {

class ToastPrivate;

class Toast : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
public:
    enum class Severity { Informational = 0, Success = 1, Warning = 2, Error = 3 };
    Q_ENUM(Severity)
    enum class Placement { TopStart = 0, Top = 1, TopEnd = 2, BottomStart = 3, Bottom = 4, BottomEnd = 5 };
    Q_ENUM(Placement)
    enum class DismissReason { Programmatic = 0, TimedOut = 1, ActionInvoked = 2, Evicted = 3, CloseButton = 4 };
    Q_ENUM(DismissReason)

private:
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(Severity severity READ severity WRITE setSeverity NOTIFY severityChanged)
    Q_PROPERTY(Placement placement READ placement WRITE setPlacement NOTIFY placementChanged)
    Q_PROPERTY(QMargins placementMargins READ placementMargins WRITE setPlacementMargins NOTIFY placementMarginsChanged)
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(bool animationEnabled READ animationEnabled WRITE setAnimationEnabled NOTIFY animationEnabledChanged)
    Q_PROPERTY(QAction* action READ action WRITE setAction NOTIFY actionChanged)
    Q_PROPERTY(bool closable READ closable WRITE setClosable NOTIFY closableChanged)
    Q_PROPERTY(bool pauseOnHoverEnabled READ pauseOnHoverEnabled WRITE setPauseOnHoverEnabled NOTIFY
                   pauseOnHoverEnabledChanged)
    Q_PROPERTY(QString updateKey READ updateKey WRITE setUpdateKey NOTIFY updateKeyChanged)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY isOpenChanged)
    Q_PROPERTY(double toastProgress READ toastProgress WRITE setToastProgress)

public:
    explicit Toast(QWidget* parent = nullptr);
    ~Toast() override;

    QString title() const;
    void setTitle(const QString& title);
    QString message() const;
    void setMessage(const QString& message);
    Severity severity() const;
    void setSeverity(Severity severity);
    Placement placement() const;
    void setPlacement(Placement placement);
    QMargins placementMargins() const;
    void setPlacementMargins(const QMargins& margins);
    int duration() const;
    // Below 1 gives 0: never time out.
    void setDuration(int durationMs);
    bool animationEnabled() const;
    void setAnimationEnabled(bool enabled);
    QAction* action() const;
    void setAction(QAction* action);
    bool closable() const;
    void setClosable(bool closable);
    bool pauseOnHoverEnabled() const;
    void setPauseOnHoverEnabled(bool enabled);
    QString updateKey() const;
    void setUpdateKey(const QString& key);
    bool isOpen() const;
    double toastProgress() const;
    void setToastProgress(double progress);

    // Opens the toast over the host (it becomes the host's child) at the far
    // end of its placement's stack. An open toast presented again on the same
    // host restarts its countdown and emits updated().
    void present(QWidget* host);
    // Closes an open toast (reason Programmatic).
    void dismiss();
    // Closes an open toast with the given reason.
    void dismissWithReason(DismissReason reason);

    // Deleted (later) once a dismissal completes, unless it was reopened.
    bool deleteWhenDismissed() const;
    void setDeleteWhenDismissed(bool on);

    // A toast owned by its host's stack: deleted once dismissed.
    static Toast* showMessage(QWidget* host, const QString& title, const QString& message,
                              Severity severity = Severity::Informational);
    // The open toasts of the host with that placement, nearest to the anchor edge first.
    static QList<Toast*> openToastsOn(QWidget* host, Placement placement);

    QSize cardSizeForTesting() const;
    basicinput::Button* closeButtonForTesting() const;
    basicinput::Button* actionButtonForTesting() const;
    QTimer* dismissTimerForTesting() const;
    QVariantAnimation* positionAnimationForTesting() const;
    DismissReason dismissReasonForTesting() const;
    int remainingMsForTesting() const;
    QPoint targetPositionForTesting() const { return targetPosition(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

signals:
    void titleChanged(const QString& title);
    void messageChanged(const QString& message);
    void severityChanged(fluent::status_info::Toast::Severity severity);
    void placementChanged(fluent::status_info::Toast::Placement placement);
    void placementMarginsChanged(const QMargins& margins);
    void durationChanged(int durationMs);
    void animationEnabledChanged(bool enabled);
    void actionChanged(QAction* action);
    void closableChanged(bool closable);
    void pauseOnHoverEnabledChanged(bool enabled);
    void updateKeyChanged(const QString& key);
    void isOpenChanged(bool open);
    void presented();
    void updated();
    void dismissed();
    void dismissedWithReason(fluent::status_info::Toast::DismissReason reason);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class ToastPrivate;

    QWidget* host() const;
    static void relayoutStack(QWidget* host, Placement placement);
    QPoint targetPosition() const;
    void reposition(bool animated);
    void applyPosition();
    void relayout();
    void beginDismiss(DismissReason reason, bool animated = true);
    void finishDismiss();
    void restartDismissTimer();
    void animateProgress(double target);

    std::unique_ptr<ToastPrivate> const d;
};

}  // namespace fluent::status_info
