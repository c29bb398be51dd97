#pragma once

// The kit's tree: a QTreeView without header, branch arrows or frame whose rows
// are drawn entirely by the item delegate, with a header line, a placeholder,
// optional background and rounded border, overlay kit bars and rubber-band
// wheel scrolling. In Multiple and Extended modes the check boxes of checkable
// rows follow the selection down the subtree and aggregate up the ancestors.

#include <QTreeView>
#include <QVariantAnimation>
#include <memory>

#include "kit/collections/selection_mode.h"
#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/core/typography.h"

namespace fluent::scrolling {
class ScrollBar;
}  // namespace fluent::scrolling

namespace fluent::collections {

class TreeViewPrivate;

class TreeView : public QTreeView, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(fluent::collections::SelectionMode selectionMode READ selectionMode WRITE setSelectionMode NOTIFY
                   selectionModeChanged)
    Q_PROPERTY(Typography::FontRole fontRole READ fontRole WRITE setFontRole NOTIFY fontRoleChanged)
    Q_PROPERTY(bool viewportHovered READ viewportHovered NOTIFY viewportHoveredChanged)
    Q_PROPERTY(double indicatorMotionProgress READ indicatorMotionProgress NOTIFY indicatorMotionProgressChanged)
    Q_PROPERTY(IndicatorVerticalDirection indicatorMotionDirection READ indicatorMotionDirection NOTIFY
                   indicatorMotionDirectionChanged)
    Q_PROPERTY(IndicatorHierarchyTransition indicatorHierarchyTransition READ indicatorHierarchyTransition NOTIFY
                   indicatorHierarchyTransitionChanged)
    Q_PROPERTY(bool indicatorMotionAnimationEnabled READ indicatorMotionAnimationEnabled WRITE
                   setIndicatorMotionAnimationEnabled NOTIFY indicatorMotionAnimationEnabledChanged)
    Q_PROPERTY(bool horizontalFluentScrollBarEnabled READ horizontalFluentScrollBarEnabled WRITE
                   setHorizontalFluentScrollBarEnabled)
    Q_PROPERTY(bool borderVisible READ borderVisible WRITE setBorderVisible NOTIFY borderVisibleChanged)
    Q_PROPERTY(bool backgroundVisible READ backgroundVisible WRITE setBackgroundVisible NOTIFY backgroundVisibleChanged)
    Q_PROPERTY(QString headerText READ headerText WRITE setHeaderText NOTIFY headerTextChanged)
    Q_PROPERTY(QString placeholderText READ placeholderText WRITE setPlaceholderText NOTIFY placeholderTextChanged)
    Q_PROPERTY(bool canReorderItems READ canReorderItems WRITE setCanReorderItems NOTIFY canReorderItemsChanged)
    Q_PROPERTY(bool scrollChainingEnabled READ scrollChainingEnabled WRITE setScrollChainingEnabled NOTIFY
                   scrollChainingEnabledChanged)
    Q_PROPERTY(bool overscrollEnabled READ overscrollEnabled WRITE setOverscrollEnabled NOTIFY overscrollEnabledChanged)
public:
    static constexpr int kWheelStep = 40;
    enum class IndicatorVerticalDirection { None = 0, Up = 1, Down = 2 };
    Q_ENUM(IndicatorVerticalDirection)
    enum class IndicatorHierarchyTransition { None = 0, SameLevel = 1, Inward = 2, Outward = 3 };
    Q_ENUM(IndicatorHierarchyTransition)
    // Where a dragged row would land: between rows, or onto a row as its last child.
    enum class DropMode { None = 0, Between = 1, Onto = 2 };
    Q_ENUM(DropMode)

    explicit TreeView(QWidget* parent = nullptr);
    ~TreeView() override;

    fluent::collections::SelectionMode selectionMode() const;
    Typography::FontRole fontRole() const;
    bool viewportHovered() const;
    double indicatorMotionProgress() const;
    IndicatorVerticalDirection indicatorMotionDirection() const;
    IndicatorHierarchyTransition indicatorHierarchyTransition() const;
    bool indicatorMotionAnimationEnabled() const;
    bool horizontalFluentScrollBarEnabled() const;
    bool borderVisible() const;
    bool backgroundVisible() const;
    QString headerText() const;
    QString placeholderText() const;
    bool canReorderItems() const;
    bool scrollChainingEnabled() const;
    bool overscrollEnabled() const;

    void setSelectionMode(fluent::collections::SelectionMode mode);
    void setFontRole(Typography::FontRole role);
    void setIndicatorMotionAnimationEnabled(bool enabled);
    void setHorizontalFluentScrollBarEnabled(bool enabled);
    void setBorderVisible(bool visible);
    void setBackgroundVisible(bool visible);
    void setHeaderText(const QString& text);
    void setPlaceholderText(const QString& text);
    void setCanReorderItems(bool enabled);
    void setScrollChainingEnabled(bool enabled);
    void setOverscrollEnabled(bool enabled);

    fluent::scrolling::ScrollBar* fluentVerticalScrollBar() const;
    fluent::scrolling::ScrollBar* fluentHorizontalScrollBar() const;

    void applyTheme();
    void onThemeChanged() override;

    void setModel(QAbstractItemModel* model) override;
    void setSelectionModel(QItemSelectionModel* selectionModel) override;
    // During a reveal, a point below the uncovered part hits the row drawn there.
    QModelIndex indexAt(const QPoint& point) const override;

    QModelIndex motionOriginForTesting() const;
    QVariantAnimation* expandAnimationForTesting() const;

    // The drop place under the pointer during a drag: mode, and the parent and
    // row (Between) or the receiving row (Onto).
    DropMode dropModeForTesting() const;
    QModelIndex dropParentForTesting() const;
    int dropRowForTesting() const;
    QModelIndex dropOntoForTesting() const;
    QPixmap dragPixmapForTesting() const;

signals:
    void selectionModeChanged();
    void fontRoleChanged();
    void viewportHoveredChanged();
    void indicatorMotionProgressChanged();
    void indicatorMotionDirectionChanged();
    void indicatorHierarchyTransitionChanged();
    void indicatorMotionAnimationEnabledChanged();
    void borderVisibleChanged();
    void backgroundVisibleChanged();
    void headerTextChanged();
    void placeholderTextChanged();
    void canReorderItemsChanged();
    void scrollChainingEnabledChanged();
    void overscrollEnabledChanged();
    void itemPressed(const QModelIndex& index);
    void itemClicked(const QModelIndex& index);
    void itemReordered(const QModelIndex& srcParent, int srcRow, const QModelIndex& dstParent, int dstRow);
    // Part of the view's signal set for callers that connect to it; the tree has no indicator style to change yet.
    void selectionIndicatorStyleChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    int verticalOffset() const override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}

private:
    friend class TreeViewPrivate;
    std::unique_ptr<TreeViewPrivate> const d;
};

}  // namespace fluent::collections
