#pragma once

// A header strip like the pivot whose items can be hidden one by one and whose
// selection indicator moves: it contracts under the old item, slides to the
// new one and widens there. Paints everything itself.

#include <QList>
#include <QMetaType>
#include <QVariant>
#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/navigation/header_strip.h"

class QVariantAnimation;

namespace fluent::navigation {

struct SelectorBarItem {
    QString text;
    QString iconGlyph;
    bool enabled = true;
    bool visible = true;    // an invisible item gets no slot and cannot be focused or selected
    bool selected = false;  // kept equal to (index == selectedIndex)
    QVariant data;
    QString accessibleName;
};

class SelectorBar : public QWidget, public FluentElement, public QMLPlus {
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

    explicit SelectorBar(QWidget* parent = nullptr);
    ~SelectorBar() override;

    // Editing keeps the selection and the focus on usable items (or -1).
    void setItems(const QList<SelectorBarItem>& items);
    void appendItem(const SelectorBarItem& item);
    void setItemEnabled(int index, bool enabled);
    void setItemVisible(int index, bool visible);

    int itemCount() const { return static_cast<int>(m_items.size()); }
    SelectorBarItem item(int index) const;
    SelectorBarItem selectedItem() const { return item(m_selectedIndex); }
    QRect itemRect(int index);
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    int focusedIndex() const { return m_focusedIndex; }
    int firstVisibleIndex() const { return m_firstVisibleIndex; }
    QList<int> hiddenIndexes();
    const detail::HeaderStrip& strip();
    QRect animatedIndicatorRect() const { return m_animatedIndicatorRect; }
    // Enabled and visible.
    bool isUsable(int index) const;

    void activateItem(int index);
    void clearSelection() { select(-1, true); }
    void select(int index, bool notify);
    void setFocusIndex(int index);
    void scrollBy(int step);

    OverflowBehavior overflowBehavior() const { return m_overflowBehavior; }
    void setOverflowBehavior(OverflowBehavior behavior);
    Typography::FontRole itemFontRole() const { return m_itemFontRole; }
    void setItemFontRole(Typography::FontRole role);
    QString iconFontFamily() const { return m_iconFontFamily; }
    void setIconFontFamily(const QString& family);

    QFont itemFont() const;

    QSize sizeHint() const override { return {520, 44}; }
    QSize minimumSizeHint() const override { return {120, 44}; }
    void onThemeChanged() override;

    QVariantAnimation* indicatorAnimationForTesting() const { return m_indicatorAnimation; }

signals:
    void itemCountChanged(int count);
    void itemsChanged();
    void itemActivated(int index, fluent::navigation::SelectorBarItem item);
    void selectedIndexChanged(int index);
    void currentChanged(int index);
    void selectionChanged(int index, fluent::navigation::SelectorBarItem item);
    void overflowBehaviorChanged(fluent::navigation::SelectorBar::OverflowBehavior behavior);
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
    QList<int> candidateIndexes() const;
    bool isHitInteractive(const detail::HitTarget& target) const;
    int nextEnabledIndex(int from, int step) const;
    bool canScrollBack() const;
    bool canScrollForward() const;
    QRect restingIndicatorRect(int index) const;
    void setAnimatedIndicatorRect(const QRect& rect);
    void ensureItemShown(int index);
    void syncSelectedFlags();
    void refreshAccessibleDescription();
    void itemsEdited(int oldCount);
    void markDirty();

    QList<SelectorBarItem> m_items;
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
    QRect m_animatedIndicatorRect;
    QVariantAnimation* m_indicatorAnimation = nullptr;
};

}  // namespace fluent::navigation

Q_DECLARE_METATYPE(fluent::navigation::SelectorBarItem)
