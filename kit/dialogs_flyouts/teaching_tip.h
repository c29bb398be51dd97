#pragma once

// A popup bubble that points at a target widget with a tail, on the side the
// caller prefers or the first side with room, kept inside the window's overlay
// surface. It hosts one plain content widget and reports its own close reasons.

#include <QPointer>
#include <QRect>
#include <QSize>

#include "kit/dialogs_flyouts/popup.h"

namespace fluent::dialogs_flyouts {

namespace detail {

// Placement of a bubble beside a target, all in presentation-window coordinates.
struct TeachingTipGeometry {
    QRect target;
    QSize bubble;   // the bubble's size (content area)
    QRect surface;  // the window's overlay surface; empty: no clamping
    int margin = 4;
    int tail = 12;  // 0 without an active tail
};

// Top-left of the bubble for a concrete placement (not Auto), unclamped.
QPoint teachingTipBubblePosition(const TeachingTipGeometry& g, int placement);
// Auto: Bottom, Top, Right, Left, the first that keeps 4 px to the surface on its side; else Bottom.
int resolveTeachingTipPlacement(const TeachingTipGeometry& g, int preferred);
// The resolved placement's bubble position, kept 4 px inside a non-empty surface.
QPoint teachingTipClampedPosition(const TeachingTipGeometry& g, int placement);
// Where along the bubble's edge facing the target the tail's apex goes.
int teachingTipTailAnchor(int placement, const QRect& target, const QRect& bubble, int radius);

}  // namespace detail

class TeachingTip : public Popup {
    Q_OBJECT
    Q_PROPERTY(QWidget* target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(PreferredPlacement preferredPlacement READ preferredPlacement WRITE setPreferredPlacement NOTIFY
                   preferredPlacementChanged)
    Q_PROPERTY(int placementMargin READ placementMargin WRITE setPlacementMargin NOTIFY placementMarginChanged)
    Q_PROPERTY(bool lightDismissEnabled READ lightDismissEnabled WRITE setLightDismissEnabled NOTIFY
                   lightDismissEnabledChanged)
    Q_PROPERTY(bool tailVisible READ tailVisible WRITE setTailVisible NOTIFY tailVisibleChanged)
public:
    enum PreferredPlacement {
        Auto = 0,
        Top = 1,
        TopLeft = 2,
        TopRight = 3,
        Bottom = 4,
        BottomLeft = 5,
        BottomRight = 6,
        Left = 7,
        LeftTop = 8,
        LeftBottom = 9,
        Right = 10,
        RightTop = 11,
        RightBottom = 12,
    };
    Q_ENUM(PreferredPlacement)
    enum CloseReason {
        Programmatic = 0,
        ActionButton = 1,
        CloseButton = 2,
        LightDismiss = 3,
        TargetDestroyed = 4,
    };
    Q_ENUM(CloseReason)

    static constexpr int kTailSize = 12;

    explicit TeachingTip(QWidget* parent = nullptr);
    ~TeachingTip() override;

    QPoint computePosition() override;
    QWidget* anchorWidget() const override;

    QWidget* target() const { return m_target; }
    PreferredPlacement preferredPlacement() const { return m_preferredPlacement; }
    int placementMargin() const { return m_placementMargin; }
    bool lightDismissEnabled() const { return m_lightDismissEnabled; }
    bool tailVisible() const { return m_tailVisible; }

    void setTarget(QWidget* target);
    void setPreferredPlacement(PreferredPlacement placement);
    void setPlacementMargin(int margin);
    void setLightDismissEnabled(bool enabled);
    void setTailVisible(bool visible);

    // The plain widget inside the bubble; give it a layout to fill the tip. Without a layout the
    // bubble's content area is 360 x 200; with one, 360 wide (or the layout's minimum width) and as
    // tall as the layout asks for at that width, following it as the content changes.
    QWidget* contentHost() const { return m_contentHost; }
    // The placement in effect: the preferred one, or Auto's choice.
    PreferredPlacement resolvedPlacement() const;

    void onThemeChanged() override;

public slots:
    void closeWithReason(fluent::dialogs_flyouts::TeachingTip::CloseReason reason);

signals:
    void closing(fluent::dialogs_flyouts::TeachingTip::CloseReason reason);
    void targetChanged(QWidget* target);
    void preferredPlacementChanged(fluent::dialogs_flyouts::TeachingTip::PreferredPlacement placement);
    void placementMarginChanged(int margin);
    void lightDismissEnabledChanged(bool enabled);
    void tailVisibleChanged(bool visible);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool tailActive() const;
    QMargins tailInsets(PreferredPlacement placement) const;
    QRect bubbleRect(PreferredPlacement placement) const;
    QSize contentSize() const;
    detail::TeachingTipGeometry geometryFor(QWidget* window) const;
    void resizeToContent();
    void placeContentHost();
    void recordReason(CloseReason reason);
    void relayClosing();

    QPointer<QWidget> m_target;
    QWidget* m_contentHost = nullptr;
    PreferredPlacement m_preferredPlacement = Auto;
    int m_placementMargin = 4;
    bool m_lightDismissEnabled = false;
    bool m_tailVisible = true;
    QSize m_preferredContentSize{360, 200};
    CloseReason m_tipCloseReason = Programmatic;
    bool m_hasTipCloseReason = false;
};

}  // namespace fluent::dialogs_flyouts
