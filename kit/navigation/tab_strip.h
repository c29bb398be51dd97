/*
 * Declares the strip's data types and the widget that consumes them. setTabs copies TabItems in,
 * and ensureLayout turns them into TabLayoutEntry rectangles for the tabs listed in
 * m_shownIndexes, along with the add and scroll button rects. hitTest maps a point to a
 * TabStripPart, the same value type that hover, press, keyboard focus and activatePart use.
 * Several geometry getters are non-const because they may run ensureLayout first. While a drag is
 * active, visualEntry shifts the stored entries by m_dragOffsets, so painting and child widgets
 * move without a relayout.
 */
#pragma once

// The tab row of a TabView: a copy of the view's tabs and settings, the
// geometry of every shown tab in a 40 px band, scrolling by whole tabs, hover,
// press, the keyboard cursor, drag reordering and painting. It never edits the
// tabs: user intents leave it as signals that the view acts on.

#include <QList>
#include <QMap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QWidget>

#include "kit/core/fluent_element.h"

class QScrollBar;
class QPropertyAnimation;
class QVariantAnimation;

namespace fluent::basicinput {
class Button;
}
namespace fluent::textfields {
class Label;
}

namespace fluent::navigation {

// closable is only one condition for closing: TabView::isTabClosable also requires the tab to be
// enabled and the view-wide closable flag to be set.
struct TabItem {
    QString text;
    QString iconGlyph;
    bool closable = true;
    bool enabled = true;
    QVariant data;
    QString accessibleName;  // replaces text for assistive technology when set
};

// Geometry of one laid-out tab in strip coordinates. tabIndex is the position in the tab list, not
// in display order, and -1 means unset. Sub-rects may be null; visualEntry leaves null rects
// untouched when it shifts the others.
struct TabLayoutEntry {
    int tabIndex = -1;
    QRect tabRect;
    QRect iconRect;
    QRect textRect;
    QRect closeRect;
    bool closeVisible = false;
};

enum class TabStripPartKind {
    None = 0,
    Tab = 1,
    CloseButton = 2,
    AddButton = 3,
    ScrollBackwardButton = 4,
    ScrollForwardButton = 5
};

// Equality compares both kind and index, so the same kind on two different tabs counts as a
// different part. Both fields default to None and -1.
struct TabStripPart {
    TabStripPartKind kind = TabStripPartKind::None;
    int index = -1;
    bool operator==(const TabStripPart& other) const { return kind == other.kind && index == other.index; }
    bool operator!=(const TabStripPart& other) const { return !(*this == other); }
};

class TabStrip : public QWidget, public FluentElement {
    Q_OBJECT
    Q_PROPERTY(QRect animatedIndicatorRect READ animatedIndicatorRect WRITE setAnimatedIndicatorRect)
public:
    // The numeric values matter: TabView converts its own modes by casting the integers 1 and 2
    // across and maps any other value to Equal.
    enum class WidthMode { Equal = 0, SizeToContent = 1, Compact = 2 };
    // Converted from TabView's overlay mode by the same integer cast; values other than 1 and 2
    // become Auto.
    enum class CloseMode { Auto = 0, OnHover = 1, Always = 2 };

    explicit TabStrip(QWidget* parent = nullptr);
    ~TabStrip() override;

    // Settings pushed by the view; geometry changes mark the layout dirty.
    void setTabs(const QList<TabItem>& tabs);
    void setSelectedIndex(int index);
    void setWidthMode(WidthMode mode);
    void setCloseMode(CloseMode mode);
    void setTabsClosable(bool closable);
    void setAddTabButtonVisible(bool visible);
    void setTabReorderEnabled(bool enabled);
    void setKeyboardAcceleratorsEnabled(bool enabled) { m_acceleratorsEnabled = enabled; }
    void setTabFontRole(Typography::FontRole role);
    void setIconFontFamily(const QString& family);

    int tabCount() const { return static_cast<int>(m_tabs.size()); }
    int selectedIndex() const { return m_selectedIndex; }
    bool tabReorderEnabled() const { return m_reorderEnabled; }
    bool keyboardAcceleratorsEnabled() const { return m_acceleratorsEnabled; }
    QFont tabFont() const;

    void ensureLayout();
    // Returns null for a tab that has no entry; TabView::tabRect and dropIndicatorRect both check
    // for this before using the result.
    const TabLayoutEntry* layoutEntryFor(int tabIndex);
    QList<int> shownIndexes();
    QRect addButtonRect();
    QRect scrollBackwardRect();
    QRect scrollForwardRect();
    QRect closeButtonRect(int tabIndex);
    QRect restingIndicatorRect(int tabIndex) const;
    QRect animatedIndicatorRect() const { return m_animatedIndicatorRect; }
    void setAnimatedIndicatorRect(const QRect& rect);
    int firstVisibleIndex() const { return m_firstVisibleIndex; }
    int wheelRemainder() const { return m_wheelRemainder; }
    QScrollBar* scrollBar() const { return m_scrollBar; }

    TabStripPart hitTest(const QPoint& point);
    bool isPartInteractive(const TabStripPart& part);
    void activatePart(const TabStripPart& part);
    TabStripPart focusedPart() const { return m_focusedPart; }
    TabStripPart hoveredPart() const { return m_hoveredPart; }
    bool isCloseButtonShown(int tabIndex) const;
    // Compact mode: how far a hovered tab has widened to show its close button (0..1).
    double compactRevealProgress(int tabIndex) const;
    QVariantAnimation* compactRevealAnimationForTesting(int tabIndex) const;
    bool isDragging() const { return m_dragging; }
    int dropTargetIndex() const { return m_dropTargetIndex; }
    QRect dropIndicatorRect();
    // The entry as painted now: moved by the drag.
    TabLayoutEntry visualEntry(const TabLayoutEntry& entry) const;

    QSize sizeHint() const override { return {640, 40}; }
    QSize minimumSizeHint() const override { return {120, 40}; }
    void onThemeChanged() override;

    // The view forwards what its own accelerators leave.
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

signals:
    // Wired to TabView::setSelectedIndex, which turns disabled or out-of-range indexes into -1 and
    // then pushes the outcome back through setSelectedIndex here.
    void selectedIndexRequested(int index);
    void tabCloseRequested(int index);
    void addTabRequested();
    // from and to are tab-list indexes; TabView::moveTab rejects either index out of range and
    // rejects from equal to to.
    void tabMoveRequested(int from, int to);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Child widgets for one tab, matched to the tab by tabIndex; syncTabWidgets runs again
    // whenever drag offsets change so these widgets follow the painted tabs.
    struct TabWidgets {
        int tabIndex = -1;
        textfields::Label* label = nullptr;
        basicinput::Button* closeButton = nullptr;
    };

    void markDirty();
    void relayout();
    bool closableNow(int tab) const;
    bool isEnabledTab(int tab) const;
    int preferredWidth(int tab, const QFontMetrics& metrics) const;
    void ensureFocusedTabShown();
    void setHoveredPart(const TabStripPart& part);
    void animateCompactReveal(int tab, double from, double to);
    void requestCloseTab(int tab);
    int firstEnabledTab() const;
    int lastEnabledTab() const;
    int nextEnabledTab(int from, int step) const;
    void cancelDrag();
    int positionOf(int tab) const;
    int dragShift(const TabLayoutEntry& entry, int target) const;
    QMap<int, double> dragOffsetsFor(int target) const;
    int dropIndexAt(const QPoint& point);
    void setDropTarget(int index);
    void animateDragOffsets(const QMap<int, double>& from, const QMap<int, double>& to);
    void syncTabWidgets();
    void paintTab(QPainter* painter, const TabLayoutEntry& entry);
    QColor tabBackgroundColor(const TabLayoutEntry& entry) const;
    basicinput::Button* createStripButton(const QString& glyph);

    QList<TabItem> m_tabs;
    // dropIndexAt takes the first entry whose centre lies past the pointer, so entries are
    // expected in display order.
    QList<TabLayoutEntry> m_entries;
    // Tab-list indexes in display order; positionOf returns the position in this list, or -1 for a
    // tab that is not shown.
    QList<int> m_shownIndexes;
    QRect m_addButtonRect;
    QRect m_scrollBackwardRect;
    QRect m_scrollForwardRect;
    QScrollBar* m_scrollBar = nullptr;
    // Starts true so that the first ensureLayout builds the geometry.
    bool m_layoutDirty = true;
    bool m_syncingScrollBar = false;
    int m_firstVisibleIndex = 0;
    // -1 means no tab is selected.
    int m_selectedIndex = -1;
    WidthMode m_widthMode = WidthMode::Equal;
    CloseMode m_closeMode = CloseMode::Auto;
    bool m_tabsClosable = true;
    bool m_addTabButtonVisible = true;
    bool m_reorderEnabled = false;
    bool m_acceleratorsEnabled = true;
    Typography::FontRole m_tabFontRole = Typography::FontRole::Body;
    QString m_iconFontFamily;
    int m_wheelRemainder = 0;
    TabStripPart m_hoveredPart;
    TabStripPart m_pressedPart;
    TabStripPart m_focusedPart;
    QPoint m_pressPosition;
    QPoint m_dragPosition;
    // cancelDrag does not reset this field, so every check pairs it with m_dragging or with a
    // range test.
    int m_dragSourceIndex = -1;
    // -1 while no target has been set; setDropTarget replaces out-of-range values with the source
    // index.
    int m_dropTargetIndex = -1;
    // Distance from the dragged tab's left edge to the pointer at grab time. visualEntry subtracts
    // it from the pointer x to place the tab's left edge.
    int m_grabOffset = 0;
    bool m_dragging = false;
    bool m_focusVisual = false;
    // Current pixel x-shift for each non-dragged tab, written on each step of
    // m_dragOffsetAnimation.
    QMap<int, double> m_dragOffsets;
    // A QPointer, so it becomes null once deleteLater destroys the animation.
    QPointer<QVariantAnimation> m_dragOffsetAnimation;
    QRect m_animatedIndicatorRect;
    QPropertyAnimation* m_indicatorAnimation = nullptr;
    QMap<int, double> m_compactReveal;
    QMap<int, QPointer<QVariantAnimation>> m_compactRevealAnimations;
    QList<TabWidgets> m_tabWidgets;
    basicinput::Button* m_addButton = nullptr;
    basicinput::Button* m_scrollBackwardButton = nullptr;
    basicinput::Button* m_scrollForwardButton = nullptr;
};

}  // namespace fluent::navigation
