#pragma once

// The kit's wrapping item view: tiles of individual sizes placed left to right
// in lines that wrap at the viewport width, scrolled vertically with a
// rubber-band overscroll and an overlay kit bar, with an optional header, a
// placeholder, and drag reorder of one item or the selection inside the view.

#include <QAbstractItemView>
#include <QMargins>
#include <memory>

#include "kit/collections/selection_mode.h"
#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/core/typography.h"

namespace fluent::scrolling {
class ScrollBar;
class OverscrollController;
}  // namespace fluent::scrolling

namespace fluent::collections {

class FlowViewPrivate;

// One line of the flow: rows firstRow..endRow-1, content y top..bottom.
struct FlowLine {
    int firstRow = 0;
    int endRow = 0;
    int top = 0;
    int bottom = 0;
};

class FlowView : public QAbstractItemView, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(fluent::collections::SelectionMode selectionMode READ selectionMode WRITE setSelectionMode NOTIFY
                   selectionModeChanged)
    Q_PROPERTY(Typography::FontRole fontRole READ fontRole WRITE setFontRole NOTIFY fontRoleChanged)
    Q_PROPERTY(bool borderVisible READ borderVisible WRITE setBorderVisible NOTIFY borderVisibleChanged)
    Q_PROPERTY(QString headerText READ headerText WRITE setHeaderText NOTIFY headerTextChanged)
    Q_PROPERTY(QString placeholderText READ placeholderText WRITE setPlaceholderText NOTIFY placeholderTextChanged)
    Q_PROPERTY(QSize defaultItemSize READ defaultItemSize WRITE setDefaultItemSize NOTIFY defaultItemSizeChanged)
    Q_PROPERTY(QSize minimumItemSize READ minimumItemSize WRITE setMinimumItemSize NOTIFY minimumItemSizeChanged)
    Q_PROPERTY(QSize maximumItemSize READ maximumItemSize WRITE setMaximumItemSize NOTIFY maximumItemSizeChanged)
    Q_PROPERTY(int itemSizeRole READ itemSizeRole WRITE setItemSizeRole NOTIFY itemSizeRoleChanged)
    Q_PROPERTY(int horizontalSpacing READ horizontalSpacing WRITE setHorizontalSpacing NOTIFY horizontalSpacingChanged)
    Q_PROPERTY(int verticalSpacing READ verticalSpacing WRITE setVerticalSpacing NOTIFY verticalSpacingChanged)
    Q_PROPERTY(QMargins contentMargins READ contentMargins WRITE setContentMargins NOTIFY contentMarginsChanged)
    Q_PROPERTY(bool viewportHovered READ viewportHovered NOTIFY viewportHoveredChanged)
    Q_PROPERTY(bool canReorderItems READ canReorderItems WRITE setCanReorderItems NOTIFY canReorderItemsChanged)
    Q_PROPERTY(bool scrollChainingEnabled READ scrollChainingEnabled WRITE setScrollChainingEnabled NOTIFY
                   scrollChainingEnabledChanged)
    Q_PROPERTY(bool overscrollEnabled READ overscrollEnabled WRITE setOverscrollEnabled NOTIFY overscrollEnabledChanged)
public:
    static constexpr int kWheelStep = 40;

    explicit FlowView(QWidget* parent = nullptr);
    ~FlowView() override;

    fluent::collections::SelectionMode selectionMode() const;
    Typography::FontRole fontRole() const;
    bool borderVisible() const;
    QString headerText() const;
    QString placeholderText() const;
    QSize defaultItemSize() const;
    QSize minimumItemSize() const;
    QSize maximumItemSize() const;
    int itemSizeRole() const;
    int horizontalSpacing() const;
    int verticalSpacing() const;
    QMargins contentMargins() const;
    bool viewportHovered() const;
    bool canReorderItems() const;
    bool scrollChainingEnabled() const;
    bool overscrollEnabled() const;

    void setSelectionMode(fluent::collections::SelectionMode mode);
    void setFontRole(Typography::FontRole role);
    void setBorderVisible(bool visible);
    void setHeaderText(const QString& text);
    void setPlaceholderText(const QString& text);
    void setDefaultItemSize(const QSize& size);
    void setMinimumItemSize(const QSize& size);
    void setMaximumItemSize(const QSize& size);
    void setItemSizeRole(int role);
    void setHorizontalSpacing(int spacing);
    void setVerticalSpacing(int spacing);
    void setContentMargins(const QMargins& margins);
    void setCanReorderItems(bool enabled);
    void setScrollChainingEnabled(bool enabled);
    void setOverscrollEnabled(bool enabled);

    fluent::scrolling::ScrollBar* fluentVerticalScrollBar() const;
    void applyTheme();
    void onThemeChanged() override;

    void setModel(QAbstractItemModel* model) override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void reset() override;

    // Content geometry (content coordinates) after the layout pass.
    QRect itemRectForTesting(int row) const;
    QList<FlowLine> linesForTesting() const;
    QSize contentSizeForTesting() const;
    int laidCountForTesting() const;
    // Drag state: carried rows, chosen slot, slot bars, a row's drawn offset, the image.
    QList<int> draggedRowsForTesting() const;
    int dropIndexForTesting() const;
    QList<QRect> dropSlotsForTesting() const;
    QPointF displacementForTesting(int row) const;
    QPixmap dragPixmapForTesting() const;

signals:
    void selectionModeChanged();
    void fontRoleChanged();
    void borderVisibleChanged();
    void headerTextChanged();
    void placeholderTextChanged();
    void defaultItemSizeChanged();
    void minimumItemSizeChanged();
    void maximumItemSizeChanged();
    void itemSizeRoleChanged();
    void horizontalSpacingChanged();
    void verticalSpacingChanged();
    void contentMarginsChanged();
    void viewportHoveredChanged();
    void canReorderItemsChanged();
    void scrollChainingEnabledChanged();
    void overscrollEnabledChanged();
    void itemClicked(int row);
    void itemReordered(int fromIndex, int toIndex);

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
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;

private:
    friend class FlowViewPrivate;
    std::unique_ptr<FlowViewPrivate> const d;
};

namespace detail {

// The flow rule: where the next item goes. lineFirst is the first row of the
// open line; right is the widest right edge plus one so far.
struct FlowCursor {
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    int lineFirst = 0;
    int right = 0;
};

// Places `row` at the cursor and advances it. An item that would cross
// left + width wraps to a new line (closed into `lines`) unless it starts the
// line; items of a line share its top.
QRect flowPlaceItem(FlowCursor& cursor, const QSize& size, int row, int left, int width, int hSpacing, int vSpacing,
                    QList<FlowLine>& lines);

}  // namespace detail

}  // namespace fluent::collections
