/*
 * Declares the kit list widget, which joins QListView with FluentElement and QMLPlus and exposes
 * its look and behaviour as Qt properties, each paired with a change signal for bindings. All
 * state sits behind the const pointer d to ListViewPrivate. The protected overrides of Qt's event,
 * mouse, wheel, paint, scroll and selection hooks carry the behaviour. The private helpers lay out
 * the header, footer and overlay bars and track the model's signals. The accessors ending in
 * ForTesting expose pressed rows, the indicator, the reorder state and drag images to tests.
 */
#pragma once

// The kit list: a QListView restyled from theme tokens, with overlay kit scroll
// bars, rubber-band wheel overscroll, a travelling selection pill, in-view drag
// reorder, header and footer, and a placeholder for an empty model. Selection
// follows the kit's click rule: a press only marks the row; the release over the
// same row selects it.

#include <QListView>
#include <QPixmap>
#include <QPointer>
#include <memory>

#include "kit/collections/selection_mode.h"
#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/core/typography.h"

namespace fluent::scrolling {
class ScrollBar;
}  // namespace fluent::scrolling

namespace fluent::collections {

class ListViewPrivate;
namespace detail {
class DragReorder;
class SelectionIndicator;
}  // namespace detail

// QListView stays the first base because moc needs the QObject-derived class first in the list;
// FluentElement supplies the onThemeChanged hook overridden below.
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
    // Reported by selectedIndicatorMotionDirection; Q_ENUM registers the names so the property can
    // be read by name from QML and the meta-object system.
    enum class IndicatorMotionDirection { None = 0, Up = 1, Down = 2, Left = 3, Right = 4 };
    Q_ENUM(IndicatorMotionDirection)

    static constexpr int kWheelStep = 40;
    static constexpr int kCornerRadius = 4;

    // The parent may be null, leaving the caller to own and delete the list.
    explicit ListView(QWidget* parent = nullptr);
    // Defined out of line because the unique_ptr member needs ListViewPrivate complete at the
    // point of destruction, and this header only forward-declares it.
    ~ListView() override;

    fluent::collections::SelectionMode selectionMode() const;
    Typography::FontRole fontRole() const;
    bool viewportHovered() const;
    double selectedIndicatorProgress() const;
    IndicatorMotionDirection selectedIndicatorMotionDirection() const;
    bool selectedIndicatorAnimationEnabled() const;
    bool selectionIndicatorVisible() const;
    bool borderVisible() const;
    bool backgroundVisible() const;
    QWidget* header() const;
    QWidget* footer() const;
    QString headerText() const;
    QString footerText() const;
    QString placeholderText() const;
    bool canReorderItems() const;
    bool scrollChainingEnabled() const;
    bool sectionEnabled() const;

    void setSelectionMode(fluent::collections::SelectionMode mode);
    void setFontRole(Typography::FontRole role);
    // Hides the non-virtual QListView::setFlow, so flowChanged is emitted only for calls made
    // through a ListView, including the flow property.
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

    fluent::scrolling::ScrollBar* fluentVerticalScrollBar() const;
    fluent::scrolling::ScrollBar* fluentHorizontalScrollBar() const;

    // Places both overlay bars; popups call it right after showing the list.
    void layoutScrollBars();
    void applyTheme();
    void onThemeChanged() override;

    // Both return -1 when no row is pressed or highlighted, matching the private defaults.
    int pressedRowForTesting() const;
    int pressedHighlightRowForTesting() const;
    const detail::SelectionIndicator& selectionIndicatorForTesting() const;
    const detail::DragReorder& dragReorderForTesting() const;
    QPixmap dragPixmapForTesting(int row) const;

    // Overridden alongside setModel so the view can drop its old model connections and hook the
    // new model through connectModelSignals and disconnectModelSignals.
    void setSelectionModel(QItemSelectionModel* selectionModel) override;
    void setModel(QAbstractItemModel* model) override;
    // Overridden so rows can be reported shifted by their reorder offsets while painting.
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
    // Carries a row number rather than a QModelIndex.
    void itemClicked(int index);
    // Both arguments are rows; fromRow is the dragged row and toRow its drop position.
    void itemReordered(int fromRow, int toRow);

protected:
    // Off for views whose delegate draws the keyboard focus on the row itself.
    void setCurrentRowFocusRingPainted(bool painted);

    bool event(QEvent* event) override;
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
    // setEdge takes a ListView setter such as setHeader or setFooter, so one routine serves both
    // edges; slot and labelOwned are the matching private fields.
    void applyEdgeText(const QString& text, const QPointer<QWidget>& slot, bool& labelOwned,
                       void (ListView::*setEdge)(QWidget*), const QString& objectName);
    void layoutVerticalScrollBar();
    void layoutHorizontalScrollBar();
    void connectModelSignals(QAbstractItemModel* model);
    void disconnectModelSignals();
    void repaintViewport();

    QPixmap makeDragPixmap(int row) const;

    // The const unique_ptr can never be reseated, so d stays valid from construction to
    // destruction.
    std::unique_ptr<ListViewPrivate> const d;
};

namespace detail {
// A size times a device pixel ratio, rounded and clamped to the int range (drag images).
QSize scaledSize(const QSize& size, double ratio);
}  // namespace detail

}  // namespace fluent::collections
