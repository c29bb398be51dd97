#pragma once

// The kit list: a QListView restyled from theme tokens, with overlay kit scroll
// bars, rubber-band wheel overscroll, a travelling selection pill, in-view drag
// reorder, header and footer, and a placeholder for an empty model. Selection
// follows the kit's click rule: a press only marks the row; the release over the
// same row selects it.

#include <QHash>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>
#include <functional>

#include "kit/collections/selection_mode.h"
#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/core/typography.h"

class QVariantAnimation;

namespace fluent::scrolling {
class ScrollBar;
class OverscrollController;
}  // namespace fluent::scrolling

namespace fluent::collections {

class ListView : public QListView, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(fluent::collections::SelectionMode selectionMode READ selectionMode WRITE setSelectionMode NOTIFY
                   selectionModeChanged)
    Q_PROPERTY(Typography::FontRole fontRole READ fontRole WRITE setFontRole NOTIFY fontRoleChanged)
    Q_PROPERTY(bool viewportHovered READ viewportHovered NOTIFY viewportHoveredChanged)
    Q_PROPERTY(QListView::Flow flow READ flow WRITE setFlow NOTIFY flowChanged)
    Q_PROPERTY(double selectedIndicatorProgress READ selectedIndicatorProgress NOTIFY selectedIndicatorProgressChanged)
    Q_PROPERTY(IndicatorMotionDirection selectedIndicatorMotionDirection READ selectedIndicatorMotionDirection NOTIFY
                   selectedIndicatorMotionDirectionChanged)
    Q_PROPERTY(bool selectedIndicatorAnimationEnabled READ selectedIndicatorAnimationEnabled WRITE
                   setSelectedIndicatorAnimationEnabled NOTIFY selectedIndicatorAnimationEnabledChanged)
    Q_PROPERTY(bool selectionIndicatorVisible READ selectionIndicatorVisible WRITE setSelectionIndicatorVisible NOTIFY
                   selectionIndicatorVisibleChanged)
    Q_PROPERTY(bool borderVisible READ borderVisible WRITE setBorderVisible NOTIFY borderVisibleChanged)
    Q_PROPERTY(bool backgroundVisible READ backgroundVisible WRITE setBackgroundVisible NOTIFY backgroundVisibleChanged)
    Q_PROPERTY(QWidget* header READ header WRITE setHeader NOTIFY headerChanged)
    Q_PROPERTY(QWidget* footer READ footer WRITE setFooter NOTIFY footerChanged)
    Q_PROPERTY(QString headerText READ headerText WRITE setHeaderText NOTIFY headerTextChanged)
    Q_PROPERTY(QString footerText READ footerText WRITE setFooterText NOTIFY footerTextChanged)
    Q_PROPERTY(QString placeholderText READ placeholderText WRITE setPlaceholderText NOTIFY placeholderTextChanged)
    Q_PROPERTY(bool canReorderItems READ canReorderItems WRITE setCanReorderItems NOTIFY canReorderItemsChanged)
    Q_PROPERTY(bool scrollChainingEnabled READ scrollChainingEnabled WRITE setScrollChainingEnabled NOTIFY
                   scrollChainingEnabledChanged)
    Q_PROPERTY(bool sectionEnabled READ sectionEnabled WRITE setSectionEnabled NOTIFY sectionEnabledChanged)
public:
    enum class IndicatorMotionDirection { None = 0, Up = 1, Down = 2, Left = 3, Right = 4 };
    Q_ENUM(IndicatorMotionDirection)

    static constexpr int kWheelStep = 40;
    static constexpr int kCornerRadius = 4;

    explicit ListView(QWidget* parent = nullptr);
    ~ListView() override;

    fluent::collections::SelectionMode selectionMode() const { return selectionMode_; }
    Typography::FontRole fontRole() const { return fontRole_; }
    bool viewportHovered() const { return viewportHovered_; }
    double selectedIndicatorProgress() const { return selectedIndicatorProgress_; }
    IndicatorMotionDirection selectedIndicatorMotionDirection() const { return motionDirection_; }
    bool selectedIndicatorAnimationEnabled() const { return selectedIndicatorAnimationEnabled_; }
    bool selectionIndicatorVisible() const { return selectionIndicatorVisible_; }
    bool borderVisible() const { return borderVisible_; }
    bool backgroundVisible() const { return backgroundVisible_; }
    QWidget* header() const { return header_; }
    QWidget* footer() const { return footer_; }
    QString headerText() const { return headerText_; }
    QString footerText() const { return footerText_; }
    QString placeholderText() const { return placeholderText_; }
    bool canReorderItems() const { return canReorderItems_; }
    bool scrollChainingEnabled() const;
    bool sectionEnabled() const { return sectionEnabled_; }

    void setSelectionMode(fluent::collections::SelectionMode mode);
    void setFontRole(Typography::FontRole role);
    void setFlow(QListView::Flow flow);
    void setSelectedIndicatorAnimationEnabled(bool enabled);
    void setSelectionIndicatorVisible(bool visible);
    void setBorderVisible(bool visible);
    void setBackgroundVisible(bool visible);
    void setHeader(QWidget* widget);
    void setFooter(QWidget* widget);
    void setHeaderText(const QString& text);
    void setFooterText(const QString& text);
    void setPlaceholderText(const QString& text);
    void setCanReorderItems(bool enabled);
    void setScrollChainingEnabled(bool enabled);
    void setSectionEnabled(bool enabled);

    fluent::scrolling::ScrollBar* fluentVerticalScrollBar() const { return vBar_; }
    fluent::scrolling::ScrollBar* fluentHorizontalScrollBar() const { return hBar_; }
    fluent::scrolling::OverscrollController* overscrollController() const { return overscroll_; }
    QVariantAnimation* indicatorAnimation() const { return indicatorAnimation_; }

    // Places both overlay bars; popups call it right after showing the list.
    void layoutScrollBars();
    void applyTheme();
    void onThemeChanged() override;

    // The Single-mode pill at the given motion progress (empty when none is drawn).
    QRectF currentIndicatorRect(double progress) const;
    // A row's pill: Single mode defers to currentIndicatorRect, the multi modes grow it from 35 %.
    QRectF rowIndicatorRect(int row, double progress) const;
    double rowSelectionProgress(const QModelIndex& index) const;
    QRectF indicatorRectFor(const QModelIndex& index) const;
    IndicatorMotionDirection motionDirectionBetween(const QModelIndex& from, const QModelIndex& to) const;
    static QRectF interpolateIndicatorRect(const QRectF& from, const QRectF& to, double t,
                                           IndicatorMotionDirection direction);

    int pressedRow() const { return pressedRow_; }
    int pressedHighlightRow() const { return pressedHighlightRow_; }
    int dragRow() const { return dragRow_; }
    int dropRow() const { return dropRow_; }
    bool isDragging() const { return dragging_; }
    double reorderOffset(int row) const { return reorderOffsets_.value(row, 0.0); }
    int dropRowAt(const QPoint& point) const;
    QPixmap makeDragPixmap(int row) const;

    void setSelectionModel(QItemSelectionModel* selectionModel) override;
    void setModel(QAbstractItemModel* model) override;
    QRect visualRect(const QModelIndex& index) const override;

signals:
    void selectionModeChanged();
    void fontRoleChanged();
    void viewportHoveredChanged();
    void flowChanged();
    void selectedIndicatorProgressChanged();
    void selectedIndicatorMotionDirectionChanged();
    void selectedIndicatorAnimationEnabledChanged();
    void selectionIndicatorVisibleChanged();
    void borderVisibleChanged();
    void backgroundVisibleChanged();
    void headerChanged();
    void footerChanged();
    void headerTextChanged();
    void footerTextChanged();
    void placeholderTextChanged();
    void canReorderItemsChanged();
    void scrollChainingEnabledChanged();
    void sectionEnabledChanged();
    void itemClicked(int index);
    void itemReordered(int fromRow, int toRow);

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
    void scrollContentsBy(int dx, int dy) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;

private:
    void setPressedHighlightRow(int row);
    void applyClickSelection(const QModelIndex& index, Qt::KeyboardModifiers modifiers);
    void paintPressedRow(QPainter* painter);
    QFont roleFont(Typography::FontRole role) const;
    void updateViewportMargins();
    void layoutHeader();
    void layoutFooter();
    bool replaceEdgeWidget(QPointer<QWidget>& slot, bool& labelOwned, QWidget* widget);
    void applyEdgeText(const QString& text, const QPointer<QWidget>& slot, bool& labelOwned,
                       void (ListView::*setEdge)(QWidget*), const QString& objectName);
    void layoutVerticalScrollBar();
    void layoutHorizontalScrollBar();
    void hideNativeScrollBars();
    void connectModelSignals(QAbstractItemModel* model);
    void disconnectModelSignals();
    void repaintViewport();

    // Selection indicator.
    void setSelectedIndicatorProgress(double progress);
    void setMotionDirection(IndicatorMotionDirection direction);
    int firstSelectedRow() const;
    QModelIndex indicatorIndex() const;
    bool isIndicatorIndexUsable(const QModelIndex& index) const;
    void moveSelectionIndicator(const QModelIndex& index, const QModelIndex& previous);
    void syncSelectionIndicator(bool snap);
    void resetSelectionIndicator();
    void restartIndicatorAnimation(bool animate);
    void paintSelectionIndicators(QPainter* painter);
    void paintIndicatorPill(QPainter* painter, const QRectF& rect, double opacity) const;
    void startRowSelectionAnimation(const QModelIndex& index);
    void updateRowSelectionAnimations(const QItemSelection& selected, const QItemSelection& deselected);
    void clearRowSelectionAnimations();

    // Drag reorder.
    bool handleReorderMove(QMouseEvent* event);
    void finishReorderDrop();
    void animateReorderDisplacements();
    void clearReorderDisplacements();
    void paintReorderFeedback(QPainter* painter);

    fluent::collections::SelectionMode selectionMode_ = collections::SelectionMode::Single;
    Typography::FontRole fontRole_ = Typography::FontRole::Body;
    bool borderVisible_ = true;
    bool backgroundVisible_ = true;
    QString headerText_;
    QString footerText_;
    QString placeholderText_;
    QPointer<QWidget> header_;
    QPointer<QWidget> footer_;
    bool headerLabelOwned_ = false;
    bool footerLabelOwned_ = false;
    fluent::scrolling::ScrollBar* vBar_ = nullptr;
    fluent::scrolling::ScrollBar* hBar_ = nullptr;
    fluent::scrolling::OverscrollController* overscroll_ = nullptr;
    bool viewportHovered_ = false;
    bool canReorderItems_ = false;
    bool dragging_ = false;
    int pressedRow_ = -1;
    int pressedHighlightRow_ = -1;
    int dragRow_ = -1;
    int dropRow_ = -1;
    QPoint pressPos_;
    QPoint dragPos_;
    QPixmap dragPixmap_;
    QHash<int, double> reorderOffsets_;
    QHash<int, QVariantAnimation*> reorderAnimations_;
    bool paintingWithOffsets_ = false;
    bool sectionEnabled_ = false;
    QMetaObject::Connection modelConnections_[5];
    QPersistentModelIndex indicatorSource_;
    QPersistentModelIndex indicatorTarget_;
    QVariantAnimation* indicatorAnimation_ = nullptr;
    QHash<QPersistentModelIndex, QVariantAnimation*> rowSelectionAnimations_;
    double selectedIndicatorProgress_ = 1.0;
    IndicatorMotionDirection motionDirection_ = IndicatorMotionDirection::None;
    bool selectedIndicatorAnimationEnabled_ = true;
    bool selectionIndicatorVisible_ = true;
};

namespace detail {
// A size times a device pixel ratio, rounded and clamped to the int range (drag images).
QSize scaledSize(const QSize& size, double ratio);
}  // namespace detail

}  // namespace fluent::collections
