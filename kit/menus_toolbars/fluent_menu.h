#pragma once

// The kit's context and drop-down menu: a QMenu that keeps Qt's menu logic
// (positioning, keyboard navigation, submenus, action geometry) and paints every
// row itself: shadowed rounded surface, highlight pill, icon or check-mark
// column, right-aligned shortcut column and submenu chevron. A native frameless
// popup window.

#include <QHash>
#include <QMenu>
#include <QWidgetAction>

#include "kit/core/fluent_element.h"
#include "kit/core/platform_traits.h"
#include "kit/core/qml_plus.h"
#include "kit/core/typography.h"
#include "kit/overlay/overlay_surface.h"

namespace fluent::menus_toolbars {

// The shortcut column text of an action: its "shortcutText" property, else its
// shortcut in native text, else what follows the first tab of its text.
QString actionShortcutText(const QMenu* menu, const QAction* action);

class FluentMenu : public QMenu, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(Typography::FontRole fontStyle READ fontStyle WRITE setFontStyle NOTIFY fontStyleChanged)
public:
    // Menu windows are translucent and paint their own shadow where the platform allows it.
    static constexpr bool kTranslucentSurface = platformTraits().translucentTopLevelSurfaces;

    explicit FluentMenu(const QString& title = QString(), QWidget* parent = nullptr);
    explicit FluentMenu(QWidget* parent);
    ~FluentMenu() override;

    Typography::FontRole fontStyle() const { return m_fontStyle; }
    void setFontStyle(Typography::FontRole role);

    int shadowMargin() const { return m_surface.shadowMargin(); }
    int itemPadding() const { return m_itemPadding; }
    int separatorHeight() const { return m_separatorHeight; }
    double entranceProgress() const { return m_entranceProgress; }

    QSize sizeHint() const override;
    void onThemeChanged() override;

    // Column geometry, in widget coordinates.
    int iconColumnWidth() const;
    int chevronColumnWidth() const;
    int shortcutColumnWidth() const;
    // The action's row across the whole surface.
    QRect rowRect(QAction* action) const;
    QRect shortcutRect(QAction* action) const;
    // The text as drawn: before the first tab, "&&" as "&", mnemonic markers dropped.
    static QString visibleActionText(const QString& text);

signals:
    void fontStyleChanged();

protected:
    void applyItemMetrics(int padding, int separatorHeight);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void actionEvent(QActionEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void init();
    void applyFont();
    void writeStyleSheet();
    void applyMask();
    void completeLayout();
    void suppressNativeAnimation();
    bool hasIconColumn() const;
    bool hasSubmenuColumn() const;

    bool m_translucentSurface = kTranslucentSurface;
    overlay::OverlaySurface m_surface{this, kTranslucentSurface ? 16 : 0, {10, 0.18, 2.0}};
    bool m_maskApplied = false;
    int m_itemPadding = 8;
    int m_separatorHeight = 9;
    Typography::FontRole m_fontStyle = Typography::FontRole::Body;
    double m_entranceProgress = 1.0;
    // One chain-closing connection per contained action, dropped when the action leaves.
    QHash<QAction*, QMetaObject::Connection> m_closeChainConnections;
};

// A widget action with a type-ramp role, for rows that host a widget.
class FluentMenuItem : public QWidgetAction, public FluentElement {
    Q_OBJECT
    Q_PROPERTY(Typography::FontRole fontStyle READ fontStyle WRITE setFontStyle NOTIFY fontStyleChanged)
public:
    explicit FluentMenuItem(QObject* parent = nullptr);

    Typography::FontRole fontStyle() const { return m_fontStyle; }
    void setFontStyle(Typography::FontRole role);

signals:
    void fontStyleChanged();

private:
    Typography::FontRole m_fontStyle = Typography::FontRole::Body;
};

// Raises a visible menu chain (root first, open submenus above their parents).
void raiseMenuChain(QMenu* menu);

}  // namespace fluent::menus_toolbars
