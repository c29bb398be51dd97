#pragma once

// A card that points at a target widget with a small beak, shown inside the
// target's window, fading in and out and following the target. Escape, a
// call, or the target going away dismiss it; presses outside do nothing.

#include <QPointer>
#include <QSize>
#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"

class QEasingCurve;
class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace fluent::overlay {
class OverlayCoordinator;
}

namespace fluent::dialogs_flyouts {

namespace detail {

// Where the card goes beside a target (all in host coordinates).
struct CoachMarkGeometry {
    bool hasTarget = false;  // without one the card is centred and has no beak
    QRect target;
    QSize size;     // the whole widget: card plus the shadow margins
    QRect surface;  // the host's overlay surface; empty: no host
    int radius = 8;
};
struct CoachMarkPlacement {
    QPoint position;
    int beakSide = 0;  // 0 none, 1 top edge, 2 bottom, 3 left, 4 right
    int beakAnchor = 0;
};
CoachMarkPlacement coachMarkPlacement(const CoachMarkGeometry& g, int placement);

}  // namespace detail

class CoachMark : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(double fadeOpacity READ fadeOpacity WRITE setFadeOpacity)
    Q_PROPERTY(QSize cardSize READ cardSize WRITE setCardSize)
    Q_PROPERTY(QWidget* target READ target WRITE setTarget)
    Q_PROPERTY(Placement placement READ placement WRITE setPlacement)
    Q_PROPERTY(bool open READ isOpen WRITE setOpen NOTIFY openChanged)
public:
    enum Placement { Auto = 0, Top = 1, Bottom = 2, Left = 3, Right = 4 };
    Q_ENUM(Placement)
    enum SurfaceMode { TopLevelSurface = 0, SameWindowSurface = 1 };
    Q_ENUM(SurfaceMode)

    static constexpr int kShadowMargin = 16;
    static constexpr int kTargetGap = 3;

    explicit CoachMark(QWidget* parent = nullptr);
    ~CoachMark() override;

    double fadeOpacity() const;
    QSize cardSize() const { return m_cardSize; }
    QWidget* target() const { return m_target; }
    Placement placement() const { return m_placement; }
    bool isOpen() const { return m_open; }

    void setFadeOpacity(double opacity);
    void setCardSize(const QSize& size);
    void setTarget(QWidget* target);
    void setPlacement(Placement placement);

    // The plain widget over the card; give it a layout to fill the card.
    QWidget* contentHost() const { return m_contentHost; }
    // The card: the widget less its shadow margin.
    QRect cardRect() const;
    // The beak's edge (0 none, 1 top, 2 bottom, 3 left, 4 right) and apex position.
    int beakSideForTesting() const { return m_beakVisible ? m_beakSide : 0; }
    int beakAnchorForTesting() const { return m_beakAnchor; }

    void onThemeChanged() override;

public slots:
    void open();
    void close();
    void setOpen(bool open);

signals:
    void openChanged(bool open);
    void opened();
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* hostWindow() const;
    void attachToHost();
    bool syncTheme();
    void reposition(bool animated);
    void deferredReposition();
    void onFadeFinished();
    void startFade(double from, double to, const QEasingCurve& curve);

    QPointer<QWidget> m_explicitParent;
    QPointer<QWidget> m_target;
    QWidget* m_contentHost = nullptr;
    fluent::overlay::OverlayCoordinator* m_coordinator = nullptr;
    QGraphicsOpacityEffect* m_opacityEffect = nullptr;
    QPropertyAnimation* m_fadeAnimation = nullptr;
    QPropertyAnimation* m_moveAnimation = nullptr;
    QSize m_cardSize{330, 168};
    Placement m_placement = Auto;
    bool m_open = false;
    bool m_beakVisible = false;
    int m_beakSide = 0;
    int m_beakAnchor = 0;
    bool m_repositionPending = false;
    bool m_filterInstalled = false;
};

}  // namespace fluent::dialogs_flyouts
