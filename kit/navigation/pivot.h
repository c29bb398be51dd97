#pragma once

// The kit's pivot header: a 44 px strip of text headers (with optional icons),
// one selected and marked by an accent bar. When the headers do not fit, the
// strip scrolls by items with two arrow buttons or ends in a More button that
// reports the hidden items. Paints everything itself.

#include <QList>
#include <QMetaType>
#include <QVariant>
#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/navigation/header_strip.h"

namespace fluent::navigation {

struct PivotItem {
    QString text;
    QString iconGlyph;  // drawn in iconFontFamily before the text; empty: none
    bool enabled = true;
    QVariant data;
    QString accessibleName;
};

class Pivot : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(int itemCount READ itemCount NOTIFY itemCountChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(OverflowBehavior overflowBehavior READ overflowBehavior WRITE setOverflowBehavior NOTIFY
                   overflowBehaviorChanged)
    Q_PROPERTY(Typography::FontRole itemFontRole READ itemFontRole WRITE setItemFontRole NOTIFY itemFontRoleChanged)
    Q_PROPERTY(QString iconFontFamily READ iconFontFamily WRITE setIconFontFamily NOTIFY iconFontFamilyChanged)
public:
    enum class OverflowBehavior { ScrollButtons = 0, MoreButton = 1 };
    Q_ENUM(OverflowBehavior)

    explicit Pivot(QWidget* parent = nullptr);
    ~Pivot() override;

    // Editing keeps the selection and the focus on enabled items (or -1).
    void setItems(const QList<PivotItem>& items);
    void appendItem(const PivotItem& item);
    void setItemEnabled(int index, bool enabled);

    int itemCount() const { return static_cast<int>(m_items.size()); }
    PivotItem item(int index) const;
    QRect itemRect(int index);
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    int focusedIndex() const { return m_focusedIndex; }
    int firstVisibleIndex() const { return m_firstVisibleIndex; }
    QList<int> hiddenIndexes();
    // The geometry of the current layout (laid out first).
    const detail::HeaderStrip& strip();

    void activateItem(int index);
    void clearSelection() { select(-1, true); }
    void select(int index, bool notify);
    void setFocusIndex(int index);

    OverflowBehavior overflowBehavior() const { return m_overflowBehavior; }
    void setOverflowBehavior(OverflowBehavior behavior);
    Typography::FontRole itemFontRole() const { return m_itemFontRole; }
    void setItemFontRole(Typography::FontRole role);
    QString iconFontFamily() const { return m_iconFontFamily; }
    void setIconFontFamily(const QString& family);

    QFont itemFont() const;

    QSize sizeHint() const override { return {640, 44}; }
    QSize minimumSizeHint() const override { return {120, 44}; }
    void onThemeChanged() override;

signals:
    void itemCountChanged(int count);
    void itemsChanged();
    void itemActivated(int index, fluent::navigation::PivotItem item);
    void selectedIndexChanged(int index);
    void currentChanged(int index);
    void overflowBehaviorChanged(fluent::navigation::Pivot::OverflowBehavior behavior);
    void itemFontRoleChanged(Typography::FontRole role);
    void iconFontFamilyChanged(const QString& family);
    void overflowActivated(QList<int> hiddenIndexes);

protected:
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

private:
    void ensureLayout();
    void activateTarget(const detail::HitTarget& target);
    void relayout();
    bool usable(int index) const;
    bool isHitInteractive(const detail::HitTarget& target) const;
    int nextEnabledIndex(int from, int step) const;
    int firstEnabled() const { return nextEnabledIndex(-1, 1); }
    int lastEnabled() const { return nextEnabledIndex(-1, -1); }
    bool canScrollForward() const;
    void refreshAccessibleDescription();
    void itemsEdited(int oldCount);
    void markDirty();

    QList<PivotItem> m_items;
    detail::HeaderStrip m_strip;
    bool m_layoutDirty = true;
    // What the layout was made for: a hidden widget gets no resize event.
    QRect m_laidOutRect;
    Qt::LayoutDirection m_laidOutDirection = Qt::LeftToRight;
    int m_firstVisibleIndex = 0;
    int m_selectedIndex = -1;
    int m_focusedIndex = -1;
    OverflowBehavior m_overflowBehavior = OverflowBehavior::ScrollButtons;
    Typography::FontRole m_itemFontRole = Typography::FontRole::Body;
    QString m_iconFontFamily;
    detail::HeaderStripInput m_input;
    QString m_lastGeneratedDescription;
};

}  // namespace fluent::navigation

Q_DECLARE_METATYPE(fluent::navigation::PivotItem)
