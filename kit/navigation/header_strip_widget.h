#pragma once

// The widget half of a header strip that the pivot and the selector bar share:
// their common properties and signals, the layout cache, input, keyboard,
// painting of labels and buttons, and the accessible text. Each strip keeps
// its items, its layout rule, its selection and its indicator.

#include <QList>
#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/navigation/header_strip.h"

namespace fluent::navigation::detail {

// What the shared code reads of one item.
struct HeaderItemText {
    QString text;
    QString iconGlyph;
    bool enabled = true;
    QString accessibleName;
};

class HeaderStripWidget : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(int itemCount READ itemCount NOTIFY itemCountChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(Typography::FontRole itemFontRole READ itemFontRole WRITE setItemFontRole NOTIFY itemFontRoleChanged)
    Q_PROPERTY(QString iconFontFamily READ iconFontFamily WRITE setIconFontFamily NOTIFY iconFontFamilyChanged)
public:
    ~HeaderStripWidget() override;

    virtual int itemCount() const = 0;
    QRect itemRect(int index);
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    int focusedIndex() const { return m_focusedIndex; }
    int firstVisibleIndex() const { return m_firstVisibleIndex; }
    QList<int> hiddenIndexes();
    // The geometry of the current layout (laid out first).
    const HeaderStrip& strip();

    virtual void activateItem(int index) = 0;
    void clearSelection() { select(-1, true); }
    virtual void select(int index, bool notify) = 0;
    virtual void setFocusIndex(int index) = 0;

    Typography::FontRole itemFontRole() const { return m_itemFontRole; }
    void setItemFontRole(Typography::FontRole role);
    QString iconFontFamily() const { return m_iconFontFamily; }
    void setIconFontFamily(const QString& family);

    QFont itemFont() const;

    QSize minimumSizeHint() const override { return {120, 44}; }
    void onThemeChanged() override;

signals:
    void itemCountChanged(int count);
    void itemsChanged();
    void selectedIndexChanged(int index);
    void currentChanged(int index);
    void itemFontRoleChanged(Typography::FontRole role);
    void iconFontFamilyChanged(const QString& family);
    void overflowActivated(QList<int> hiddenIndexes);

protected:
    explicit HeaderStripWidget(QWidget* parent);

    // Enabled (and, where items can hide, visible).
    virtual bool isUsable(int index) const = 0;
    virtual HeaderItemText headerItem(int index) const = 0;
    virtual void relayout() = 0;
    virtual bool canScrollBack() const = 0;
    virtual bool canScrollForward() const = 0;
    virtual void scrollBy(int step) = 0;
    // Where the selection indicator is painted now; empty: nowhere.
    virtual QRect paintedIndicatorRect() const = 0;
    // Keeps per-item copies of the selection in step; called once an edit has
    // settled the selection and the focus.
    virtual void syncItemFlags() {}

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

    void ensureLayout();
    void markDirty();
    // A relayout without a new size hint.
    void invalidateLayout();
    void itemsEdited(int oldCount);
    // The item edits every strip shares, on the strip's own item list.
    template <class Item>
    void replaceItems(QList<Item>& list, const QList<Item>& items) {
        const int oldCount = itemCount();
        list = items;
        itemsEdited(oldCount);
    }
    template <class Item>
    void appendItemTo(QList<Item>& list, const Item& item) {
        const int oldCount = itemCount();
        list.append(item);
        itemsEdited(oldCount);
    }
    // Nothing for an index out of range or an unchanged flag.
    template <class Item>
    void setItemFlag(QList<Item>& list, int index, bool Item::*flag, bool value) {
        if (index < 0 || index >= list.size() || list[index].*flag == value) return;
        list[index].*flag = value;
        itemsEdited(itemCount());
    }
    void refreshAccessibleDescription();
    int nextEnabledIndex(int from, int step) const;
    // Hides what is not in `shownIndexes`, places the slots and records what
    // the layout was made for.
    void finishLayout(const QList<int>& widths, bool overflow, bool moreButton, bool stopAtEmpty,
                      IndicatorShape indicator);

    HeaderStrip m_strip;
    HeaderStripInput m_input;
    bool m_layoutDirty = true;
    int m_firstVisibleIndex = 0;
    int m_selectedIndex = -1;
    int m_focusedIndex = -1;

private:
    void activateTarget(const HitTarget& target);
    bool isHitInteractive(const HitTarget& target) const;

    // What the layout was made for: a hidden widget gets no resize event.
    QRect m_laidOutRect;
    Qt::LayoutDirection m_laidOutDirection = Qt::LeftToRight;
    Typography::FontRole m_itemFontRole = Typography::FontRole::Body;
    QString m_iconFontFamily;
    QString m_lastGeneratedDescription;
};

}  // namespace fluent::navigation::detail
