#pragma once

// Content of a picker flyout: the wheel columns side by side, 1 px apart with
// dividers, and a footer with an accept and a dismiss button.

#include <QList>
#include <QWidget>
#include <functional>

#include "kit/core/fluent_element.h"

namespace fluent::basicinput {
class Button;
}

namespace fluent::date_time::detail {

class PickerWheelColumn;

class PickerWheelPanel : public QWidget, public FluentElement {
public:
    PickerWheelPanel(const QString& objectName, int minimumPanelWidth, QWidget* parent = nullptr);
    ~PickerWheelPanel() override;

    // The panel becomes the parent of every column.
    void setColumns(const QList<PickerWheelColumn*>& columns);
    QList<PickerWheelColumn*> columns() const { return m_columns; }
    void createFooterButtons(const QString& acceptObjectName, const QString& dismissObjectName,
                             const std::function<void()>& onAccept, const std::function<void()>& onDismiss);
    void setFooterAccessibleNames(const QString& acceptName, const QString& dismissName);
    // Missing flags mean shown, missing widths the column's own size hint.
    void configureColumns(const QFont& font, const QList<bool>& visible, const QList<int>& widths);

    // The visible columns' share of the width, by their size hints.
    QList<int> columnWidths() const;
    void layoutColumns();
    QList<PickerWheelColumn*> visibleColumns() const;
    PickerWheelColumn* firstVisibleColumn() const;
    int selectedRowCenterY() const;
    void updateColumns();

    basicinput::Button* acceptButton() const { return m_acceptButton; }
    basicinput::Button* dismissButton() const { return m_dismissButton; }

    QSize sizeHint() const override;
    void onThemeChanged() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int rowHeight() const;

    int m_minimumPanelWidth = 0;
    QList<PickerWheelColumn*> m_columns;
    basicinput::Button* m_acceptButton = nullptr;
    basicinput::Button* m_dismissButton = nullptr;
};

}  // namespace fluent::date_time::detail
