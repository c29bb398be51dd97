#pragma once

// The kit's pivot header: a 44 px strip of text headers (with optional icons),
// one selected and marked by an accent bar. When the headers do not fit, the
// strip scrolls by items with two arrow buttons or ends in a More button that
// reports the hidden items. Paints everything itself.

#include <QList>
#include <QMetaType>
#include <QVariant>

#include "kit/navigation/header_strip_widget.h"

namespace fluent::navigation {

struct PivotItem {
    QString text;
    QString iconGlyph;  // drawn in iconFontFamily before the text; empty: none
    bool enabled = true;
    QVariant data;
    QString accessibleName;
};

class Pivot : public detail::HeaderStripWidget {
    Q_OBJECT
    Q_PROPERTY(OverflowBehavior overflowBehavior READ overflowBehavior WRITE setOverflowBehavior NOTIFY
                   overflowBehaviorChanged)
public:
    enum class OverflowBehavior { ScrollButtons = 0, MoreButton = 1 };
    Q_ENUM(OverflowBehavior)

    explicit Pivot(QWidget* parent = nullptr);
    ~Pivot() override;

    // Editing keeps the selection and the focus on enabled items (or -1).
    void setItems(const QList<PivotItem>& items);
    void appendItem(const PivotItem& item);
    void setItemEnabled(int index, bool enabled);

    int itemCount() const override { return static_cast<int>(m_items.size()); }
    PivotItem item(int index) const;

    void activateItem(int index) override;
    void select(int index, bool notify) override;
    void setFocusIndex(int index) override;

    OverflowBehavior overflowBehavior() const { return m_overflowBehavior; }
    void setOverflowBehavior(OverflowBehavior behavior);

    QSize sizeHint() const override { return {640, 44}; }

signals:
    void itemActivated(int index, fluent::navigation::PivotItem item);
    void overflowBehaviorChanged(fluent::navigation::Pivot::OverflowBehavior behavior);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool isUsable(int index) const override;
    detail::HeaderItemText headerItem(int index) const override;
    void relayout() override;
    bool canScrollBack() const override { return m_firstVisibleIndex > 0; }
    bool canScrollForward() const override;
    void scrollBy(int step) override;
    QRect paintedIndicatorRect() const override;

    QList<PivotItem> m_items;
    OverflowBehavior m_overflowBehavior = OverflowBehavior::ScrollButtons;
};

}  // namespace fluent::navigation

Q_DECLARE_METATYPE(fluent::navigation::PivotItem)
