#pragma once

// Row painter of the kit list: rounded translucent state background, optional
// icon, and one elided text line centred by its ink.

#include <QPointer>
#include <QStyledItemDelegate>

namespace fluent::collections {

class ListView;

class DefaultListItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kMinimumRowHeight = 36;
    static constexpr int kExtraWidth = 26;

    explicit DefaultListItemDelegate(ListView* view);
    ~DefaultListItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QPointer<ListView> m_view;
};

namespace detail {

enum class RowVisualState { None, Hover, Pressed, Selected, SelectedHover, SelectedPressed };

// The background state of a row from its option flags (Sunken counts only under the pointer).
RowVisualState rowVisualState(bool mouseOver, bool sunken, bool selected);

}  // namespace detail

}  // namespace fluent::collections
