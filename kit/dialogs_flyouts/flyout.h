#pragma once

// A popup attached to an anchor widget: it opens on the side its placement
// names, a fixed gap away, and keeps inside the window's overlay surface.
// Base of every anchored kit popup (combo-box lists, suggestion lists,
// overflow menus, pickers).

#include <QPointer>

#include "kit/dialogs_flyouts/popup.h"

namespace fluent::dialogs_flyouts {

namespace detail {

// Where an anchored surface of `content` size goes beside `anchor` (both in
// window coordinates) inside `window` (the window's overlay surface). Returns the
// surface's top-left; `full` centres in the window. Pure, for placement tables.
struct FlyoutGeometry {
    QRect anchor;
    QSize content;
    QRect window;  // empty: no clamping
    int offset = 8;
};
QPoint flyoutSurfacePosition(const FlyoutGeometry& g, int placement);
// The side Auto resolves to (Top or Bottom).
int resolveAutoPlacement(const FlyoutGeometry& g);
// Keeps the surface 4 px inside the window when it fits, else pins it 4 px from the left/top.
QPoint clampSurfaceToWindow(const QPoint& p, const QSize& content, const QRect& window);

}  // namespace detail

class Flyout : public Popup {
    Q_OBJECT
    Q_PROPERTY(Placement placement READ placement WRITE setPlacement NOTIFY placementChanged)
    Q_PROPERTY(int anchorOffset READ anchorOffset WRITE setAnchorOffset NOTIFY anchorOffsetChanged)
    Q_PROPERTY(bool clampToWindow READ clampToWindow WRITE setClampToWindow NOTIFY clampToWindowChanged)
public:
    enum Placement { Top = 0, Bottom = 1, Left = 2, Right = 3, Full = 4, Auto = 5 };
    Q_ENUM(Placement)

    explicit Flyout(QWidget* parent = nullptr);
    ~Flyout() override;

    QPoint computePosition() override;
    QWidget* anchorWidget() const override;

    QWidget* anchor() const { return m_anchor; }
    void setAnchor(QWidget* widget);
    // Makes the widget the anchor (when it is a new one) and opens.
    void showAt(QWidget* widget);

    Placement placement() const { return m_placement; }
    int anchorOffset() const { return m_anchorOffset; }
    bool clampToWindow() const { return m_clampToWindow; }
    void setPlacement(Placement placement);
    void setAnchorOffset(int px);
    void setClampToWindow(bool enabled);

signals:
    void placementChanged(fluent::dialogs_flyouts::Flyout::Placement p);
    void anchorOffsetChanged(int px);
    void clampToWindowChanged(bool enabled);

protected:
    // The anchor in presentation-window coordinates; null without one.
    QRect anchorRect() const;
    QPoint clampToSurface(const QPoint& p) const;

private:
    QPointer<QWidget> m_anchor;
    Placement m_placement = Bottom;
    int m_anchorOffset = 8;
    bool m_clampToWindow = true;
};

}  // namespace fluent::dialogs_flyouts
