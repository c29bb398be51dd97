#pragma once

// The kit's tool-tip bubble: a frameless, translucent top-level window with a
// rounded, shadowed surface around a centred text that fades in and out. Bound
// to a target (attach / setTarget) it replaces Qt's native tool tip for that
// widget; free-standing, its owner places and shows it.

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/overlay/overlay_surface.h"

class QVBoxLayout;

namespace fluent::textfields {
class Label;
}

namespace fluent::status_info {

class ToolTip : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(QMargins margins READ margins WRITE setMargins NOTIFY marginsChanged)
    Q_PROPERTY(bool animationEnabled READ animationEnabled WRITE setAnimationEnabled NOTIFY animationEnabledChanged)
public:
    enum Placement { Above = 0, Below = 1, Left = 2, Right = 3 };
    Q_ENUM(Placement)

    // Room for the shadow on every side of the bubble.
    static constexpr int kShadowMargin = 12;

    explicit ToolTip(QWidget* parent = nullptr);
    ~ToolTip() override;

    // Binds the target's tool tip (its child named "FluentAttachedToolTip",
    // created on first use) to the text and placement. Null unless the target is a widget.
    static ToolTip* attach(QObject* target, const QString& text, Placement placement = Above);

    void setTarget(QWidget* target, Placement placement = Above);
    QWidget* target() const { return m_target.data(); }
    Placement placement() const { return m_placement; }

    void setText(const QString& text);
    QString text() const;
    void setTextFont(const QFont& font);
    textfields::Label* label() const { return m_label; }

    QMargins margins() const { return m_margins; }
    void setMargins(const QMargins& margins);
    bool animationEnabled() const { return m_animationEnabled; }
    void setAnimationEnabled(bool enabled);

    // The visibility last reported to accessibility.
    bool notifiedVisible() const { return m_notifiedVisible; }

    void setVisible(bool visible) override;
    void onThemeChanged() override;

    // Moves the window beside the target by the placement, flipped and clamped to the screen.
    void reposition();

signals:
    void marginsChanged();
    void animationEnabledChanged(bool enabled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool syncThemeOverride();
    void fadeIn();
    void fadeOut();
    void finishHide();
    void onFadeFinished();
    void setEffectOpacity(double opacity);

    textfields::Label* m_label = nullptr;
    QMargins m_margins{8, 5, 8, 7};
    QColor m_bubbleColor;
    QColor m_bubbleBorderColor;
    QColor m_bubbleTextColor;
    bool m_animationEnabled = true;
    bool m_notifiedVisible = false;
    bool m_fadingOut = false;
    overlay::OverlayFade* m_fade = nullptr;
    overlay::OverlaySurface m_surface{this, kShadowMargin};
    QPointer<QWidget> m_target;
    Placement m_placement = Above;
    QVBoxLayout* m_layout = nullptr;
};

namespace detail {

// Top-left of a bubble of `bubble` size beside `target` (global coordinates), 4 px away.
QPoint toolTipPlacementPoint(const QRect& target, const QSize& bubble, ToolTip::Placement placement);

}  // namespace detail

}  // namespace fluent::status_info
