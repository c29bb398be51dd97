/*
 * Declares GridView, a QListView that also takes on the kit's FluentElement and QMLPlus bases.
 * Every setting is a Qt property with its own NOTIFY signal, and only viewportHovered has no
 * setter. All state sits behind the const d pointer to GridViewPrivate, which is a friend, so this
 * header only has to name the scrolling types it hands out. Mouse, wheel, hover, paint, resize and
 * show events are overridden, as are visualRect and verticalOffset, so each of them passes through
 * GridView's own code. Moves and clicks reach callers as plain int positions through itemReordered
 * and itemClicked, not as model indexes.
 */
#pragma once

// The kit's grid of uniform cells: a QListView in icon mode wrapping its items
// into rows, scrolled by pixels with a rubber-band overscroll, an overlay kit
// bar, an optional header line, a placeholder, background and rounded border.
// With canReorderItems a cell, or the whole selection, is dragged to a new
// place inside the view (no QDrag) and the move is reported by itemReordered.

#include <QListView>
#include <memory>

#include "kit/collections/selection_mode.h"
#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/core/typography.h"

namespace fluent::scrolling {
// These types are only named here: the header hands out pointers to them and does not need their
// definitions.
class ScrollBar;
class OverscrollController;
}  // namespace fluent::scrolling

namespace fluent::collections {

// Holds the view's state behind d; the friend declaration below lets it reach GridView's private
// and protected members.
class GridViewPrivate;

// QListView comes first among the bases because moc requires the QObject-derived base to be listed
// first.
class GridView : public QListView, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(fluent::collections::SelectionMode selectionMode READ selectionMode WRITE setSelectionMode NOTIFY
                   selectionModeChanged)
    Q_PROPERTY(Typography::FontRole fontRole READ fontRole WRITE setFontRole NOTIFY fontRoleChanged)
    Q_PROPERTY(bool viewportHovered READ viewportHovered NOTIFY viewportHoveredChanged)
    Q_PROPERTY(bool canReorderItems READ canReorderItems WRITE setCanReorderItems NOTIFY canReorderItemsChanged)
    Q_PROPERTY(bool scrollChainingEnabled READ scrollChainingEnabled WRITE setScrollChainingEnabled NOTIFY
                   scrollChainingEnabledChanged)
    Q_PROPERTY(bool overscrollEnabled READ overscrollEnabled WRITE setOverscrollEnabled NOTIFY overscrollEnabledChanged)
    Q_PROPERTY(bool borderVisible READ borderVisible WRITE setBorderVisible NOTIFY borderVisibleChanged)
    Q_PROPERTY(bool backgroundVisible READ backgroundVisible WRITE setBackgroundVisible NOTIFY backgroundVisibleChanged)
    Q_PROPERTY(QString headerText READ headerText WRITE setHeaderText NOTIFY headerTextChanged)
    Q_PROPERTY(QString placeholderText READ placeholderText WRITE setPlaceholderText NOTIFY placeholderTextChanged)
    Q_PROPERTY(QSize cellSize READ cellSize WRITE setCellSize NOTIFY cellSizeChanged)
    Q_PROPERTY(int horizontalSpacing READ horizontalSpacing WRITE setHorizontalSpacing NOTIFY horizontalSpacingChanged)
    Q_PROPERTY(int verticalSpacing READ verticalSpacing WRITE setVerticalSpacing NOTIFY verticalSpacingChanged)
    Q_PROPERTY(int maxColumns READ maxColumns WRITE setMaxColumns NOTIFY maxColumnsChanged)
public:
    // Public and constexpr, so callers and tests can read it without an instance.
    static constexpr int kWheelStep = 40;

    explicit GridView(QWidget* parent = nullptr);
    // Declared here and defined out of line so that unique_ptr<GridViewPrivate> is destroyed where
    // GridViewPrivate is a complete type.
    ~GridView() override;

    fluent::collections::SelectionMode selectionMode() const;
    Typography::FontRole fontRole() const;
    bool viewportHovered() const;
    bool canReorderItems() const;
    bool scrollChainingEnabled() const;
    bool overscrollEnabled() const;
    bool borderVisible() const;
    bool backgroundVisible() const;
    QString headerText() const;
    QString placeholderText() const;
    QSize cellSize() const;
    int horizontalSpacing() const;
    int verticalSpacing() const;
    int maxColumns() const;

    void setSelectionMode(fluent::collections::SelectionMode mode);
    void setFontRole(Typography::FontRole role);
    void setCanReorderItems(bool enabled);
    void setScrollChainingEnabled(bool enabled);
    void setOverscrollEnabled(bool enabled);
    void setBorderVisible(bool visible);
    void setBackgroundVisible(bool visible);
    void setHeaderText(const QString& text);
    void setPlaceholderText(const QString& text);
    void setCellSize(const QSize& size);
    void setHorizontalSpacing(int spacing);
    void setVerticalSpacing(int spacing);
    void setMaxColumns(int columns);

    fluent::scrolling::ScrollBar* fluentVerticalScrollBar() const;
    fluent::scrolling::OverscrollController* overscrollController() const;

    void applyTheme();
    void onThemeChanged() override;
    QRect visualRect(const QModelIndex& index) const override;

    // Drag state for tests: the rows carried, the chosen slot (-1: none) and
    // each row's drawn offset from its laid-out place.
    QList<int> draggedRowsForTesting() const;
    int dropSlotForTesting() const;
    QPointF offsetForTesting(int row) const;
    QPixmap dragPixmapForTesting() const;
    bool isDraggingForTesting() const;

signals:
    void selectionModeChanged();
    void fontRoleChanged();
    void viewportHoveredChanged();
    void canReorderItemsChanged();
    void scrollChainingEnabledChanged();
    void overscrollEnabledChanged();
    void borderVisibleChanged();
    void backgroundVisibleChanged();
    void headerTextChanged();
    void placeholderTextChanged();
    void cellSizeChanged();
    void horizontalSpacingChanged();
    void verticalSpacingChanged();
    void maxColumnsChanged();
    // Sent once a move inside the view is finished, with two int positions rather than model
    // indexes.
    void itemReordered(int fromIndex, int toIndex);
    void itemClicked(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Overridden together with visualRect; QListView places its items relative to this offset.
    int verticalOffset() const override;

private:
    friend class GridViewPrivate;
    // The const pointer is bound once, in the constructor, and the GridViewPrivate it owns lives
    // exactly as long as the view.
    std::unique_ptr<GridViewPrivate> const d;
};

}  // namespace fluent::collections
