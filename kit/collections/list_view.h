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

    fluent::collections::SelectionMode selectionMode() const { return m_selectionMode; }
    Typography::FontRole fontRole() const { return m_fontRole; }
    bool viewportHovered() const { return m_viewportHovered; }
    double selectedIndicatorProgress() const { return m_selectedIndicatorProgress; }
    IndicatorMotionDirection selectedIndicatorMotionDirection() const { return m_motionDirection; }
    bool selectedIndicatorAnimationEnabled() const { return m_selectedIndicatorAnimationEnabled; }
    bool selectionIndicatorVisible() const { return m_selectionIndicatorVisible; }
    bool borderVisible() const { return m_borderVisible; }
    bool backgroundVisible() const { return m_backgroundVisible; }
    QWidget* header() const { return m_header; }
    QWidget* footer() const { return m_footer; }
    QString headerText() const { return m_headerText; }
    QString footerText() const { return m_footerText; }
    QString placeholderText() const { return m_placeholderText; }
    bool canReorderItems() const { return m_canReorderItems; }
    bool scrollChainingEnabled() const;
    bool sectionEnabled() const { return m_sectionEnabled; }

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

    fluent::scrolling::ScrollBar* fluentVerticalScrollBar() const { return m_vBar; }
    fluent::scrolling::ScrollBar* fluentHorizontalScrollBar() const { return m_hBar; }
    fluent::scrolling::OverscrollController* overscrollController() const { return m_overscroll; }
    QVariantAnimation* indicatorAnimation() const { return m_indicatorAnimation; }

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

    int pressedRow() const { return m_pressedRow; }
    int pressedHighlightRow() const { return m_pressedHighlightRow; }
    int dragRow() const { return m_dragRow; }
    int dropRow() const { return m_dropRow; }
    bool isDragging() const { return m_dragging; }
    double reorderOffset(int row) const { return m_reorderOffsets.value(row, 0.0); }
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

    fluent::collections::SelectionMode m_selectionMode = collections::SelectionMode::Single;
    Typography::FontRole m_fontRole = Typography::FontRole::Body;
    bool m_borderVisible = true;
    bool m_backgroundVisible = true;
    QString m_headerText;
    QString m_footerText;
    QString m_placeholderText;
    QPointer<QWidget> m_header;
    QPointer<QWidget> m_footer;
    bool m_headerLabelOwned = false;
    bool m_footerLabelOwned = false;
    fluent::scrolling::ScrollBar* m_vBar = nullptr;
    fluent::scrolling::ScrollBar* m_hBar = nullptr;
    fluent::scrolling::OverscrollController* m_overscroll = nullptr;
    bool m_viewportHovered = false;
    bool m_canReorderItems = false;
    bool m_dragging = false;
    int m_pressedRow = -1;
    int m_pressedHighlightRow = -1;
    int m_dragRow = -1;
    int m_dropRow = -1;
    QPoint m_pressPos;
    QPoint m_dragPos;
    QPixmap m_dragPixmap;
    QHash<int, double> m_reorderOffsets;
    QHash<int, QVariantAnimation*> m_reorderAnimations;
    bool m_paintingWithOffsets = false;
    bool m_sectionEnabled = false;
    QMetaObject::Connection m_modelConnections[5];
    QPersistentModelIndex m_indicatorSource;
    QPersistentModelIndex m_indicatorTarget;
    QVariantAnimation* m_indicatorAnimation = nullptr;
    QHash<QPersistentModelIndex, QVariantAnimation*> m_rowSelectionAnimations;
    double m_selectedIndicatorProgress = 1.0;
    IndicatorMotionDirection m_motionDirection = IndicatorMotionDirection::None;
    bool m_selectedIndicatorAnimationEnabled = true;
    bool m_selectionIndicatorVisible = true;
};

namespace detail {
// A size times a device pixel ratio, rounded and clamped to the int range (drag images).
QSize scaledSize(const QSize& size, double ratio);
}  // namespace detail

}  // namespace fluent::collections
