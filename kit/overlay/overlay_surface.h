#pragma once

// What the kit's overlay surfaces share (Popup, Dialog, the combo box's popup,
// FluentMenu, ToolTip): the transparent margin round the surface that holds
// its shadow and the shadow itself; the fade of the whole widget through an
// opacity effect; and the open/close flags with the announcement every open
// and close makes. The owners keep their own signals and hand them in.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>

#include "kit/core/painting.h"

class QEasingCurve;
class QGraphicsOpacityEffect;
class QPainter;
class QPropertyAnimation;
class QWidget;

namespace fluent::overlay {

// The shadow rings round a surface (see fluent::ShadowStyle).
struct ShadowRings {
    int rings = 10;
    double strength = 0.35;
    double offsetY = 2.0;
};

class OverlaySurface {
public:
    OverlaySurface(const QWidget* owner, int shadowMargin, ShadowRings shadow = {});

    int shadowMargin() const { return m_shadowMargin; }
    // The owner's rectangle less the shadow margin.
    QRect surfaceRect() const;
    // The owner's size less the shadow margins, never negative.
    QSize contentSize() const;
    void paintShadow(QPainter* painter, const QRectF& surface, const ElevationSpec& elevation, double radius) const;

private:
    const QWidget* m_owner;
    int m_shadowMargin;
    ShadowRings m_shadow;
};

// Fades a widget through a QGraphicsOpacityEffect. The animation runs on a
// property (the owner's progress property, or the effect's own "opacity").
class OverlayFade : public QObject {
    Q_OBJECT
public:
    // `target` and `property` name what the animation drives; null: the effect's opacity.
    OverlayFade(QWidget* owner, double opacity, QObject* target = nullptr, const QByteArray& property = {});

    QGraphicsOpacityEffect* effect() const { return m_effect; }
    QPropertyAnimation* animation() const { return m_animation; }
    bool running() const;
    void setOpacity(double opacity);
    double opacity() const;
    // Animates from `from` to `to`; with animations off it ends at once.
    void fadeTo(double from, double to, const QEasingCurve& curve, int baseDuration, bool enabled);
    void stop();
    // A running fade jumps to its end (animations were switched off).
    void finish();

signals:
    void finished();

private:
    QGraphicsOpacityEffect* m_effect = nullptr;
    QPropertyAnimation* m_animation = nullptr;
};

// The open/close flags of a surface with its own lifecycle (Popup, Dialog) and
// the announcements of an open and a close. Every signal may delete or close
// the owner; the announcement stops there.
struct OverlayLifecycle {
    enum class Announced { Aborted, Unchanged, Changed };

    bool isOpen = false;
    bool opening = false;
    bool closing = false;

    // After a signal while opening (the owner still alive): true when a slot
    // closed it; opening then ends, and closing too unless its fade still runs.
    bool openAborted(bool fadeRunning);

    // opening, aboutToShow and, when it was closed, isOpen := true and
    // openChanged. `aborted` is asked after each signal.
    Announced announceOpen(const std::function<void()>& onOpening, const std::function<void()>& onAboutToShow,
                           const std::function<void()>& onOpenChanged, const std::function<bool()>& aborted);
    // closing, aboutToHide and, when it was open, isOpen := false and
    // openChanged; stops when the owner is gone or a slot reopened it.
    Announced announceClose(const QPointer<QObject>& guard, const std::function<void()>& onClosing,
                            const std::function<void()>& onAboutToHide, const std::function<void()>& onOpenChanged);
};

}  // namespace fluent::overlay
