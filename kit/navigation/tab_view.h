/*
 * Declares a widget that holds a list of TabItem values, the selected index and a set of display
 * options, each option being a Qt property with a matching change signal. User actions arrive
 * through the TabStrip child and the view's own event handlers, and results leave as signals.
 * Edits emit tabsChanged and selection signals. Closing and adding are only requested through
 * tabCloseRequested and addTabRequested, and reordering is reported through tabMoved. The
 * eventFilter override lets the view watch events sent to other objects as well as its own.
 */
#pragma once

// The kit's tab header: a row of tabs with icons, texts and close buttons, an
// add-tab button, scrolling when the row overflows, drag reordering and
// window-wide keyboard accelerators. The view owns the tabs and the selection;
// its TabStrip child draws the row and reports user intents. Closing and
// adding are requests the owner answers by changing the tabs.

#include <QList>
#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/navigation/tab_strip.h"

namespace fluent::navigation {

// FluentElement requires the onThemeChanged override declared below, and QWidget supplies
// painting, focus and event handling.
class TabView : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(int tabCount READ tabCount NOTIFY tabsChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(TabWidthMode tabWidthMode READ tabWidthMode WRITE setTabWidthMode NOTIFY tabWidthModeChanged)
    Q_PROPERTY(CloseButtonOverlayMode closeButtonOverlayMode READ closeButtonOverlayMode WRITE setCloseButtonOverlayMode
                   NOTIFY closeButtonOverlayModeChanged)
    Q_PROPERTY(bool tabsClosable READ tabsClosable WRITE setTabsClosable NOTIFY tabsClosableChanged)
    Q_PROPERTY(bool addTabButtonVisible READ addTabButtonVisible WRITE setAddTabButtonVisible NOTIFY
                   addTabButtonVisibleChanged)
    Q_PROPERTY(bool tabReorderEnabled READ tabReorderEnabled WRITE setTabReorderEnabled NOTIFY tabReorderEnabledChanged)
    Q_PROPERTY(bool keyboardAcceleratorsEnabled READ keyboardAcceleratorsEnabled WRITE setKeyboardAcceleratorsEnabled
                   NOTIFY keyboardAcceleratorsEnabledChanged)
    Q_PROPERTY(Typography::FontRole tabFontRole READ tabFontRole WRITE setTabFontRole NOTIFY tabFontRoleChanged)
    Q_PROPERTY(QString iconFontFamily READ iconFontFamily WRITE setIconFontFamily NOTIFY iconFontFamilyChanged)
public:
    // The explicit values keep the integers stable for anything that stores or compares them as
    // numbers.
    enum class TabWidthMode { Equal = 0, SizeToContent = 1, Compact = 2 };
    // Registers the enum with the meta-object system, which the enum-typed Q_PROPERTY and the
    // signals need to carry and name its values.
    Q_ENUM(TabWidthMode)
    enum class CloseButtonOverlayMode { Auto = 0, OnHover = 1, Always = 2 };
    Q_ENUM(CloseButtonOverlayMode)

    explicit TabView(QWidget* parent = nullptr);
    ~TabView() override;

    // Editing: the selection stays on an enabled tab (or -1); each change
    // reports tabsChanged and then a selection change when there was one.
    void setTabs(const QList<TabItem>& tabs);
    void addTab(const TabItem& tab);
    void insertTab(int index, const TabItem& tab);
    bool removeTab(int index);

    // Casts the qsizetype size of the list to int, because the tabCount property and every index
    // in this interface are int.
    int tabCount() const { return static_cast<int>(m_tabs.size()); }
    TabItem tabAt(int index) const;
    QRect tabRect(int index) const;
    QRect addTabButtonRect() const;
    bool isTabClosable(int index) const;
    // An index into m_tabs, or -1 when no tab is selected.
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    // Reports success as a bool; a completed move is announced by tabMoved.
    bool moveTab(int from, int to);
    TabStrip* tabStrip() const { return m_strip; }
    bool handleKeyboardAccelerator(QKeyEvent* event);
    // The view that answers the accelerators now (null when none).
    static TabView* activeTabView();

    TabWidthMode tabWidthMode() const { return m_widthMode; }
    void setTabWidthMode(TabWidthMode mode);
    CloseButtonOverlayMode closeButtonOverlayMode() const { return m_closeMode; }
    void setCloseButtonOverlayMode(CloseButtonOverlayMode mode);
    bool tabsClosable() const { return m_tabsClosable; }
    void setTabsClosable(bool closable);
    bool addTabButtonVisible() const { return m_addTabButtonVisible; }
    void setAddTabButtonVisible(bool visible);
    bool tabReorderEnabled() const { return m_reorderEnabled; }
    void setTabReorderEnabled(bool enabled);
    bool keyboardAcceleratorsEnabled() const { return m_acceleratorsEnabled; }
    void setKeyboardAcceleratorsEnabled(bool enabled);
    Typography::FontRole tabFontRole() const { return m_tabFontRole; }
    void setTabFontRole(Typography::FontRole role);
    QString iconFontFamily() const { return m_iconFontFamily; }
    void setIconFontFamily(const QString& family);

    // A fixed preferred size that ignores the number of tabs; layouts may stretch or shrink the
    // view.
    QSize sizeHint() const override { return {640, 40}; }
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

signals:
    void tabsChanged();
    void selectedIndexChanged(int index);
    void currentChanged(int index);
    // The enum type is spelled out in full so that moc's signature strings match the registered
    // type name.
    void tabWidthModeChanged(fluent::navigation::TabView::TabWidthMode mode);
    void closeButtonOverlayModeChanged(fluent::navigation::TabView::CloseButtonOverlayMode mode);
    void tabsClosableChanged(bool closable);
    void addTabButtonVisibleChanged(bool visible);
    void tabReorderEnabledChanged(bool enabled);
    void keyboardAcceleratorsEnabledChanged(bool enabled);
    void tabFontRoleChanged(Typography::FontRole role);
    void iconFontFamilyChanged(const QString& family);
    // Only a request: the tab stays until the owner removes it, for example with removeTab.
    void tabCloseRequested(int index);
    void addTabRequested();
    void tabMoved(int from, int to);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void syncStrip();
    void layoutStrip();
    void refreshAccessibleDescription();
    void tabsEdited(int previousSelection);
    bool isEnabledTab(int index) const;
    bool containsWidget(const QObject* object) const;

    // The order of the list is the display order, and every int index in this interface refers to
    // it.
    QList<TabItem> m_tabs;
    TabStrip* m_strip = nullptr;
    // Starts at -1 because a new view has no tabs.
    int m_selectedIndex = -1;
    // These defaults are what a new view shows: equal widths, automatic close buttons, closable
    // tabs, a visible add button, reordering off and accelerators on.
    TabWidthMode m_widthMode = TabWidthMode::Equal;
    CloseButtonOverlayMode m_closeMode = CloseButtonOverlayMode::Auto;
    bool m_tabsClosable = true;
    bool m_addTabButtonVisible = true;
    bool m_reorderEnabled = false;
    bool m_acceleratorsEnabled = true;
    Typography::FontRole m_tabFontRole = Typography::FontRole::Body;
    QString m_iconFontFamily;
    QString m_lastGeneratedDescription;
};

}  // namespace fluent::navigation
