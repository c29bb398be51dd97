#pragma once

// The kit's menu bar: lays out, paints and drives its top-level items itself
// (plates, access keys, keyboard and mouse) and opens each item's submenu
// through presentMenu, directly under the item's plate.

#include <QHash>
#include <QMenuBar>
#include <QPointer>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/core/typography.h"

namespace fluent::menus_toolbars {

class FluentMenuBar : public QMenuBar, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(Typography::FontRole fontStyle READ fontStyle WRITE setFontStyle NOTIFY fontStyleChanged)
    Q_PROPERTY(bool backgroundVisible READ backgroundVisible WRITE setBackgroundVisible NOTIFY backgroundVisibleChanged)
public:
    static constexpr int kItemHeight = 32;
    static constexpr int kTextPadding = 8;
    static constexpr int kItemGap = 4;
    static constexpr int kMinItemWidth = 32;

    explicit FluentMenuBar(QWidget* parent = nullptr);
    ~FluentMenuBar() override;

    Typography::FontRole fontStyle() const { return m_fontStyle; }
    void setFontStyle(Typography::FontRole role);
    bool backgroundVisible() const { return m_backgroundVisible; }
    void setBackgroundVisible(bool visible);

    QSize sizeHint() const override;
    void onThemeChanged() override;

    // The plate of a visible item (empty for hidden ones), in widget coordinates.
    QRect itemRect(QAction* action) const;
    QAction* hoveredAction() const { return m_hoveredAction; }
    QAction* pressedAction() const { return m_pressedAction; }
    QAction* currentAction() const { return m_currentAction; }
    QAction* openAction() const { return m_openAction; }

    // The label drawn for a text: before the first tab, "&&" as "&", markers dropped.
    static QString menuBarLabel(const QString& text);
    // The item's access key, upper-case; empty without one.
    static QString accessKeyFor(const QAction* action);

signals:
    void fontStyleChanged();
    void backgroundVisibleChanged(bool visible);

protected:
    // Takes the access-key shortcuts the standard bar registers, so they open the
    // kit's menus under the kit's plates.
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void actionEvent(QActionEvent* event) override;

private:
    void applyFont();
    void ensureItemLayout() const;
    QAction* itemAt(const QPoint& point, bool enabledOnly) const;
    QAction* firstAvailableAction() const;
    QAction* stepAction(QAction* from, int delta) const;
    void activateItem(QAction* action);
    void openItemMenu(QAction* action);
    void closeOpenMenu();
    void setCurrentAction(QAction* action);
    // Keyboard entry and exit: F10 or a lone Alt enter the bar, Escape leaves it
    // for the field that had the focus before.
    bool handleWindowKey(QWidget* receiver, QEvent* event);
    bool handleMenuKey(QMenu* menu, QKeyEvent* event);
    void enterBar();
    void leaveBar();
    void markDirty();

    Typography::FontRole m_fontStyle = Typography::FontRole::Body;
    bool m_backgroundVisible = true;
    mutable QHash<QAction*, QRect> m_itemRects;
    mutable bool m_layoutDirty = true;
    QAction* m_hoveredAction = nullptr;
    QAction* m_pressedAction = nullptr;
    QAction* m_currentAction = nullptr;
    QAction* m_openAction = nullptr;
    QPointer<QWidget> m_returnFocus;  // the last widget of the window that had the focus before the bar
    bool m_altArmed = false;          // Alt is down and nothing else was pressed since
};

}  // namespace fluent::menus_toolbars
