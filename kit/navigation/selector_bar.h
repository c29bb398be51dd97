#pragma once

// A header strip like the pivot whose items can be hidden one by one and whose
// selection indicator moves: it contracts under the old item, slides to the
// new one and widens there. Paints everything itself.

#include <QList>
#include <QMetaType>
#include <QVariant>

#include "kit/navigation/header_strip_widget.h"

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

class SelectorBar : public detail::HeaderStripWidget {
    Q_OBJECT
    Q_PROPERTY(OverflowBehavior overflowBehavior READ overflowBehavior WRITE setOverflowBehavior NOTIFY
                   overflowBehaviorChanged)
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

    int itemCount() const override { return static_cast<int>(m_items.size()); }
    SelectorBarItem item(int index) const;
    SelectorBarItem selectedItem() const { return item(m_selectedIndex); }
    QRect animatedIndicatorRect() const { return m_animatedIndicatorRect; }
    // Enabled and visible.
    bool isUsable(int index) const override;

    void activateItem(int index) override;
    void select(int index, bool notify) override;
    void setFocusIndex(int index) override;
    void scrollBy(int step) override;

    OverflowBehavior overflowBehavior() const { return m_overflowBehavior; }
    void setOverflowBehavior(OverflowBehavior behavior);

    QSize sizeHint() const override { return {520, 44}; }
    void onThemeChanged() override;

    QVariantAnimation* indicatorAnimationForTesting() const { return m_indicatorAnimation; }

signals:
    void itemActivated(int index, fluent::navigation::SelectorBarItem item);
    void selectionChanged(int index, fluent::navigation::SelectorBarItem item);
    void overflowBehaviorChanged(fluent::navigation::SelectorBar::OverflowBehavior behavior);

private:
    detail::HeaderItemText headerItem(int index) const override;
    void relayout() override;
    QList<int> candidateIndexes() const;
    bool canScrollBack() const override;
    bool canScrollForward() const override;
    QRect paintedIndicatorRect() const override { return m_animatedIndicatorRect; }
    QRect restingIndicatorRect(int index) const;
    void setAnimatedIndicatorRect(const QRect& rect);
    void ensureItemShown(int index);
    void syncItemFlags() override;

    QList<SelectorBarItem> m_items;
    OverflowBehavior m_overflowBehavior = OverflowBehavior::ScrollButtons;
    QRect m_animatedIndicatorRect;
    QVariantAnimation* m_indicatorAnimation = nullptr;
};

}  // namespace fluent::navigation

Q_DECLARE_METATYPE(fluent::navigation::SelectorBarItem)
