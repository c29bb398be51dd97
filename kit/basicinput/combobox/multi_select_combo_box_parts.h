#pragma once

// The small parts of MultiSelectComboBox: its closed face (a drop-down button
// painting the summary), the select-all check box, the check-list and its row
// delegate.

#include <QStyledItemDelegate>

#include "kit/basicinput/check_box.h"
#include "kit/basicinput/drop_down_button.h"
#include "kit/collections/list_view.h"

namespace fluent::basicinput {

class MultiSelectComboBox;

// The closed face: chosen texts joined with "、", "%n selected" in a pill when
// they do not fit, or the placeholder.
class MultiSelectComboBoxTrigger : public DropDownButton {
public:
    explicit MultiSelectComboBoxTrigger(MultiSelectComboBox* owner);
    QSize sizeHint() const override;
    // What the face shows and whether it is drawn in a pill.
    QString summaryText(bool* pill = nullptr) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF textRect() const;
    MultiSelectComboBox* m_owner;
};

// A click never lands on the partially checked state.
class MultiSelectComboBoxSelectAll : public CheckBox {
public:
    using CheckBox::CheckBox;

protected:
    void nextCheckState() override;
};

// Clears its viewport to the popup colour before the rows paint.
class MultiSelectComboBoxListView : public collections::ListView {
public:
    using collections::ListView::ListView;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A row: check box, optional icon, elided text, keyboard focus ring.
class MultiSelectComboBoxItemDelegate : public QStyledItemDelegate {
public:
    MultiSelectComboBoxItemDelegate(MultiSelectComboBox* themeSource, collections::ListView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    MultiSelectComboBox* m_themeSource;
    collections::ListView* m_view;
};

}  // namespace fluent::basicinput
