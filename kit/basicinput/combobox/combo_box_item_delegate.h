#pragma once

// Row painter of the combo box's drop-down: a rounded highlight for the current,
// hovered and pressed rows and one elided text line clear of the overlay bar.

#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractScrollArea;

namespace fluent {
class FluentElement;
}

namespace fluent::basicinput {

class ComboBoxItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kMinimumRowHeight = 40;

    ComboBoxItemDelegate(QObject* parent, const FluentElement* themeSource, QAbstractScrollArea* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The row's highlight rectangle in the option's coordinates (before mirroring).
    QRect rowRect(const QStyleOptionViewItem& option) const;

private:
    const FluentElement* m_themeSource;
    QPointer<QAbstractScrollArea> m_view;
};

}  // namespace fluent::basicinput
