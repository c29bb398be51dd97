#pragma once

// The kit's table: a QTableView restyled from theme tokens, with kit headers
// and cell delegate, overlay kit scroll bars, a rounded frame drawn by a child
// overlay, a hover row that follows the pointer, and a placeholder for an empty
// model that is also the grid's accessible description. Editing, sorting,
// selection and keyboard navigation are Qt's own.

#include <QTableView>
#include <memory>

#include "kit/collections/selection_mode.h"
#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"

namespace fluent::scrolling {
class ScrollBar;
}  // namespace fluent::scrolling

namespace fluent::collections {

class DataGridPrivate;

class DataGrid : public QTableView, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(fluent::collections::SelectionMode selectionMode READ selectionMode WRITE setSelectionMode NOTIFY
                   selectionModeChanged)
    Q_PROPERTY(QString placeholderText READ placeholderText WRITE setPlaceholderText NOTIFY placeholderTextChanged)
    Q_PROPERTY(bool borderVisible READ borderVisible WRITE setBorderVisible NOTIFY borderVisibleChanged)
    Q_PROPERTY(bool backgroundVisible READ backgroundVisible WRITE setBackgroundVisible NOTIFY backgroundVisibleChanged)
    Q_PROPERTY(bool scrollChainingEnabled READ scrollChainingEnabled WRITE setScrollChainingEnabled NOTIFY
                   scrollChainingEnabledChanged)
public:
    static constexpr int kPlaceholderMargin = 32;

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    fluent::collections::SelectionMode selectionMode() const;
    QString placeholderText() const;
    bool borderVisible() const;
    bool backgroundVisible() const;
    bool scrollChainingEnabled() const;

    void setSelectionMode(fluent::collections::SelectionMode mode);
    void setPlaceholderText(const QString& text);
    void setBorderVisible(bool visible);
    void setBackgroundVisible(bool visible);
    void setScrollChainingEnabled(bool enabled);

    // The row under the pointer, -1 for none; its cells get the hover fill.
    int hoverRow() const;

    fluent::scrolling::ScrollBar* fluentVerticalScrollBar() const;
    fluent::scrolling::ScrollBar* fluentHorizontalScrollBar() const;
    QWidget* frameOverlayForTesting() const;

    void setModel(QAbstractItemModel* model) override;
    void setSelectionModel(QItemSelectionModel* selectionModel) override;
    void onThemeChanged() override;

signals:
    void selectionModeChanged();
    void placeholderTextChanged();
    void borderVisibleChanged();
    void backgroundVisibleChanged();
    void scrollChainingEnabledChanged();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class DataGridPrivate;
    std::unique_ptr<DataGridPrivate> const d;
};

}  // namespace fluent::collections
