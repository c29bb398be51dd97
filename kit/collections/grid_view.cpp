/*
 * Shows model items as a wrapping grid of equal cells on top of QListView's icon mode, with a
 * header label, an overlay scroll bar and overscroll, and runs its own drag reorder in place of
 * Qt's. A press records the row; moving past the start distance collects the dragged rows and a
 * drag image, then each move picks the nearest insertion slot and, when it changes, animates
 * per-row offsets that visualRect applies only while applyOffsets is set during painting. Release
 * moves the rows when the model is a QStandardItemModel shown from its top level, and emits
 * itemReordered. The private class holds this state, reached through d.
 */
#include "kit/collections/grid_view.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTimer>
#include <QVariantAnimation>
#include <cmath>
#include <limits>

#include "kit/collections/drag_reorder.h"
#include "kit/collections/item_view_support.h"
#include "kit/collections/overlay_scroll_bar.h"
#include "kit/core/motion_policy.h"
#include "kit/core/painting.h"
#include "kit/scrolling/overscroll_controller.h"
#include "kit/scrolling/scroll_bar.h"

namespace fluent::collections {

namespace {

// Starting distance for nearest searches, and the result when nothing is measured.
constexpr double kFar = std::numeric_limits<double>::max();

// Two offsets match when each coordinate differs by under 0.01.
bool samePoint(const QPointF& a, const QPointF& b) {
    return std::abs(a.x() - b.x()) < 0.01 && std::abs(a.y() - b.y()) < 0.01;
}

}  // namespace

// Reorder state and helpers for GridView, with q as the view. Drag state runs from pressedRow and
// dragging through dragged and dropSlot to the offset maps, with one animation per moving row in
// animations.
class GridViewPrivate {
public:
    explicit GridViewPrivate(GridView* view) : q(view) {}

    QList<int> remainingRows() const;
    int nearestInsertionSlot(const QPoint& point) const;
    double insertionSlotDistance(const QPoint& point, int slot) const;
    void updateDropPreview();
    void clearReorderAnimations();
    void cancelDropPreview();
    void endDrag();
    QPixmap renderItemPixmap(int row) const;
    QPixmap createDragPixmap() const;
    void paintDrag(QPainter* painter);
    void applyGridSize() { q->setGridSize(cellSize + QSize(horizontalSpacing, verticalSpacing)); }
    void syncScrollBar();
    void layoutHeader();

    GridView* q;
    collections::SelectionMode selectionMode = collections::SelectionMode::Single;
    Typography::FontRole fontRole = Typography::FontRole::Body;
    bool viewportHovered = false;
    bool canReorderItems = false;
    bool borderVisible = true;
    bool backgroundVisible = true;
    QString headerText;
    QString placeholderText;
    QSize cellSize{112, 112};
    int horizontalSpacing = 4;
    int verticalSpacing = 4;
    int maxColumns = 0;
    QLabel* header = nullptr;
    fluent::scrolling::ScrollBar* bar = nullptr;
    fluent::scrolling::OverscrollController* overscroll = nullptr;

    int pressedRow = -1;
    QPoint pressPos;
    QPoint cursorPos;
    bool dragging = false;
    bool pressedOnSelection = false;
    QList<int> dragged;
    int dropSlot = -1;
    QPixmap dragPixmap;
    QHash<int, QPointF> currentOffsets;
    QHash<int, QPointF> targetOffsets;
    QHash<int, QVariantAnimation*> animations;
    // Set only around painting calls, so visualRect reports displaced positions there and resting
    // ones everywhere else.
    bool applyOffsets = false;
};

// Top-level rows under the root index that are not being dragged, ascending; empty without a
// model.
QList<int> GridViewPrivate::remainingRows() const {
    QList<int> rows;
    const QAbstractItemModel* model = q->model();
    if (!model) return rows;
    const int n = model->rowCount(q->rootIndex());
    for (int i = 0; i < n; ++i)
        if (!dragged.contains(i)) rows << i;
    return rows;
}

// Each remaining tile offers slot n at the middle of its left edge and slot n + 1 at the middle of
// its right edge, and the nearest of these wins. QListView::visualRect is called directly, so the
// slots come from resting positions rather than animated ones. Example: for a tile spanning x 0 to
// 111 and a point at (100, the tile's centre y), the left edge is 100 away and the right edge 11,
// so slot 1.
int GridViewPrivate::nearestInsertionSlot(const QPoint& point) const {
    if (!q->model()) return 0;
    double best = kFar;
    int bestSlot = 0;
    const QList<int> remaining = remainingRows();
    for (int n = 0; n < remaining.size(); ++n) {
        const QRect r = q->QListView::visualRect(q->model()->index(remaining.at(n), 0, q->rootIndex()));
        const double cy = QRectF(r).center().y();
        const double left = std::hypot(point.x() - r.left(), point.y() - cy);
        const double right = std::hypot(point.x() - r.right(), point.y() - cy);
        // A right edge wins only when it is strictly nearer than both the best so far and this
        // tile's left edge.
        if (right < std::min(best, left))
            bestSlot = n + 1;
        else if (left < best)
            bestSlot = n;
        best = std::min({best, left, right});
    }
    return bestSlot;
}

// Distance to the edge points that define a slot: the left edge of tile slot and the right edge of
// tile slot - 1, the nearer one if both exist; kFar when neither does.
double GridViewPrivate::insertionSlotDistance(const QPoint& point, int slot) const {
    if (!q->model()) return kFar;
    double best = kFar;
    const QList<int> remaining = remainingRows();
    for (int i = 0; i < remaining.size(); ++i) {
        if (i != slot && i + 1 != slot) continue;
        const QRect r = q->QListView::visualRect(q->model()->index(remaining.at(i), 0, q->rootIndex()));
        const double cy = QRectF(r).center().y();
        if (i == slot) best = std::min(best, std::hypot(point.x() - r.left(), point.y() - cy));
        if (i + 1 == slot) best = std::min(best, std::hypot(point.x() - r.right(), point.y() - cy));
    }
    return best;
}

// Disconnects each animation before stopping it, so no handler writes an offset after the maps are
// cleared.
void GridViewPrivate::clearReorderAnimations() {
    for (QVariantAnimation* animation : std::as_const(animations)) {
        QObject::disconnect(animation, nullptr, q, nullptr);
        animation->stop();
        animation->deleteLater();
    }
    animations.clear();
    currentOffsets.clear();
    targetOffsets.clear();
    q->viewport()->update();
}

// Drops the marker, the drag image and the offsets, but leaves the drag itself going.
void GridViewPrivate::cancelDropPreview() {
    dropSlot = -1;
    dragPixmap = QPixmap();
    clearReorderAnimations();
}

// Ends the drag and clears the press bookkeeping, then the preview.
void GridViewPrivate::endDrag() {
    dragging = false;
    pressedRow = -1;
    dragged.clear();
    pressedOnSelection = false;
    cancelDropPreview();
}

// Computes each row's offset from its own grid cell to the cell it would take after the drop,
// assuming rows fill the columns in index order, and animates only rows whose target changed.
// Remaining rows at or after the gap shift by the dragged count; dragged rows target zero.
// Example: 3 columns, dragged [0], slot 2: row 1 (position 0) moves one step left, row 2 (position
// 1) moves one step left, and row 3 (position 2, at the gap) stays.
void GridViewPrivate::updateDropPreview() {
    QAbstractItemModel* model = q->model();
    if (dragged.isEmpty() || dropSlot < 0 || !model) {
        clearReorderAnimations();
        return;
    }
    const QSize step = cellSize + QSize(horizontalSpacing, verticalSpacing);
    // A zero step width has no columns to speak of: everything previews in one.
    int columns = step.width() > 0 ? std::max(1, q->viewport()->width() / step.width()) : 1;
    // A maxColumns of 0 or less leaves the width-derived count uncapped.
    if (maxColumns > 0) columns = std::min(maxColumns, columns);
    const int count = int(dragged.size());
    const QList<int> remaining = remainingRows();
    // The drop slot, clamped to the remaining rows, is the index at which the dragged rows reopen
    // a gap.
    const int gap = std::max(0, std::min(int(remaining.size()), dropSlot));
    const MotionTokens motion = q->motionTokens();
    const int rows = model->rowCount(q->rootIndex());
    for (int i = 0; i < rows; ++i) {
        QPointF target(0, 0);
        const int position = int(remaining.indexOf(i));
        if (position >= 0) {
            const int n = position >= gap ? position + count : position;
            target = QPointF(double((n % columns) - (i % columns)) * step.width(),
                             double((n / columns) - (i / columns)) * step.height());
        }
        QPointF current = currentOffsets.value(i);
        // A running animation supplies the current position; if it already heads to this target it
        // is left alone, otherwise it is replaced from where it is, so retargeting never jumps.
        if (QVariantAnimation* running = animations.value(i)) {
            if (running->currentValue().canConvert<QPointF>()) current = running->currentValue().toPointF();
            if (samePoint(targetOffsets.value(i), target)) continue;
            QObject::disconnect(running, nullptr, q, nullptr);
            running->stop();
            running->deleteLater();
            animations.remove(i);
        }
        targetOffsets.insert(i, target);
        // Already at the target: record it without animating.
        if (samePoint(current, target)) {
            currentOffsets.insert(i, target);
            continue;
        }
        auto* animation = new QVariantAnimation(q);
        animation->setStartValue(current);
        animation->setEndValue(target);
        animation->setEasingCurve(motion.easeOutCubic);
        QObject::connect(animation, &QVariantAnimation::valueChanged, q, [this, i](const QVariant& value) {
            currentOffsets.insert(i, value.toPointF());
            q->viewport()->update();
        });
        // Snaps to the target, and removes the map entry only if a newer animation has not taken
        // the row's place.
        QObject::connect(animation, &QVariantAnimation::finished, q, [this, i, animation] {
            currentOffsets.insert(i, targetOffsets.value(i));
            if (animations.value(i) == animation) animations.remove(i);
            animation->deleteLater();
            q->viewport()->update();
        });
        animations.insert(i, animation);
        startAnimation(animation, motion.fastDuration, true, QAbstractAnimation::KeepWhenStopped);
    }
}

// Renders with the resting visualRect and forces the selected state; null for no model or a row
// out of range.
QPixmap GridViewPrivate::renderItemPixmap(int row) const {
    const QAbstractItemModel* model = q->model();
    if (!model || row < 0 || row >= model->rowCount(q->rootIndex())) return QPixmap();
    const QModelIndex index = model->index(row, 0, q->rootIndex());
    QStyleOptionViewItem option;
    q->initViewItemOption(&option);
    option.rect = q->QListView::visualRect(index);
    option.state |= QStyle::State_Selected;
    return detail::renderItemPixmap(q->itemDelegate(), option, index, q->devicePixelRatioF());
}

// The pressed row's image plus at most two other dragged rows, in dragged order, with the full
// count passed along.
QPixmap GridViewPrivate::createDragPixmap() const {
    if (dragged.isEmpty()) return QPixmap();
    const QPixmap base = renderItemPixmap(pressedRow);
    QList<QPixmap> others;
    for (int row : dragged) {
        if (row == pressedRow) continue;
        if (others.size() == 2) break;
        others << renderItemPixmap(row);
    }
    return detail::stackedDragPixmap(base, others, int(dragged.size()), 26, q->themeColors().accentDefault);
}

// applyOffsets is switched on for these visualRect calls so the marker follows the animated tiles.
// The marker stands half a spacing left of the slot's tile, or, past the last slot, of a rect
// moved beyond the last remaining tile; with spacing 4 it is 2 pixels to the left, inset 2 at top
// and bottom.
void GridViewPrivate::paintDrag(QPainter* painter) {
    const QAbstractItemModel* model = q->model();
    if (!model) return;
    const QList<int> remaining = remainingRows();
    if (dropSlot >= 0 && !remaining.isEmpty()) {
        applyOffsets = true;
        QRect r;
        if (dropSlot < remaining.size()) {
            r = q->visualRect(model->index(remaining.at(dropSlot), 0, q->rootIndex()));
        } else {
            r = q->visualRect(model->index(remaining.last(), 0, q->rootIndex()));
            r.moveLeft(r.right() + horizontalSpacing);
        }
        applyOffsets = false;
        const double x = r.left() - horizontalSpacing / 2;
        detail::paintDropMarker(painter, QPointF(x, r.top() + 2), QPointF(x, r.bottom() - 2),
                                q->themeColors().accentDefault);
    }
    detail::paintDragImage(painter, dragPixmap, cursorPos);
}

// The header spans the full width at its size hint plus 8, the same height setHeaderText reserves
// as the top viewport margin; raise keeps it above the viewport.
void GridViewPrivate::layoutHeader() {
    if (headerText.isEmpty()) {
        header->hide();
        return;
    }
    header->setText(headerText);
    header->show();
    header->setGeometry(0, 0, q->width(), header->sizeHint().height() + 8);
    header->raise();
}

void GridViewPrivate::syncScrollBar() {
    // The overlay bar starts below the header when one is shown.
    const int top = header->isVisible() ? header->geometry().bottom() : q->rect().top();
    detail::layoutOverlayVerticalBar(q, bar, top, 0);
}

// ---- the view ---------------------------------------------------------------

GridView::GridView(QWidget* parent) : QListView(parent), d(std::make_unique<GridViewPrivate>(this)) {
    // Icon mode with wrapping, static movement and uniform sizes gives a fixed grid; Qt's own item
    // dragging is switched off because reorder runs through the mouse handlers below, and the
    // native scroll bars give way to the overlay bar.
    setViewMode(QListView::IconMode);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setFlow(QListView::LeftToRight);
    setUniformItemSizes(true);
    setFrameStyle(0);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_MouseTracking);
    setDragEnabled(false);
    setDefaultDropAction(Qt::IgnoreAction);
    // Matches the default SelectionMode::Single.
    QAbstractItemView::setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { emit itemClicked(index.row()); });

    d->header = new QLabel(this);
    d->header->setIndent(12);
    d->header->hide();

    d->bar = detail::createOverlayScrollBar(Qt::Vertical, this, verticalScrollBar(),
                                            QStringLiteral("fluentGridViewScrollBar"));
    // The overlay bar follows the native vertical bar's range.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { d->syncScrollBar(); });

    // Wheel events go to the overscroll controller, which is handed QListView's wheel handling as
    // its callback.
    d->overscroll = detail::createVerticalOverscroll(this, kWheelStep,
                                                     [this](QWheelEvent* event) { QListView::wheelEvent(event); });

    d->applyGridSize();
    d->syncScrollBar();
    applyTheme();
}

GridView::~GridView() {
    // Runs while d still exists: the animations' handlers and the overrides below read d.
    d->clearReorderAnimations();
    setItemDelegate(nullptr);
    QAbstractItemView::setModel(nullptr);
}

collections::SelectionMode GridView::selectionMode() const {
    return d->selectionMode;
}
Typography::FontRole GridView::fontRole() const {
    return d->fontRole;
}
bool GridView::viewportHovered() const {
    return d->viewportHovered;
}
bool GridView::canReorderItems() const {
    return d->canReorderItems;
}
bool GridView::scrollChainingEnabled() const {
    return d->overscroll->scrollChainingEnabled();
}
bool GridView::overscrollEnabled() const {
    return d->overscroll->overscrollEnabled();
}
bool GridView::borderVisible() const {
    return d->borderVisible;
}
bool GridView::backgroundVisible() const {
    return d->backgroundVisible;
}
QString GridView::headerText() const {
    return d->headerText;
}
QString GridView::placeholderText() const {
    return d->placeholderText;
}
QSize GridView::cellSize() const {
    return d->cellSize;
}
int GridView::horizontalSpacing() const {
    return d->horizontalSpacing;
}
int GridView::verticalSpacing() const {
    return d->verticalSpacing;
}
int GridView::maxColumns() const {
    return d->maxColumns;
}
fluent::scrolling::ScrollBar* GridView::fluentVerticalScrollBar() const {
    return d->bar;
}
fluent::scrolling::OverscrollController* GridView::overscrollController() const {
    return d->overscroll;
}
QList<int> GridView::draggedRowsForTesting() const {
    return d->dragged;
}
int GridView::dropSlotForTesting() const {
    return d->dropSlot;
}
QPointF GridView::offsetForTesting(int row) const {
    return d->currentOffsets.value(row);
}
QPixmap GridView::dragPixmapForTesting() const {
    return d->dragPixmap;
}
bool GridView::isDraggingForTesting() const {
    return d->dragging;
}

void GridView::setSelectionMode(collections::SelectionMode mode) {
    if (mode == d->selectionMode) return;
    d->selectionMode = mode;
    detail::applySelectionMode(this, mode);
    emit selectionModeChanged();
}

void GridView::setFontRole(Typography::FontRole role) {
    if (role == d->fontRole) return;
    d->fontRole = role;
    applyTheme();
    emit fontRoleChanged();
}

void GridView::setCanReorderItems(bool enabled) {
    if (enabled == d->canReorderItems) return;
    d->canReorderItems = enabled;
    // Turning reordering off mid-drag ends the drag and its preview.
    if (!enabled && d->dragging) d->endDrag();
    emit canReorderItemsChanged();
}

void GridView::setScrollChainingEnabled(bool enabled) {
    if (enabled == d->overscroll->scrollChainingEnabled()) return;
    d->overscroll->setScrollChainingEnabled(enabled);
    emit scrollChainingEnabledChanged();
}

void GridView::setOverscrollEnabled(bool enabled) {
    if (enabled == d->overscroll->overscrollEnabled()) return;
    d->overscroll->setOverscrollEnabled(enabled);
    emit overscrollEnabledChanged();
}

void GridView::setBorderVisible(bool visible) {
    if (visible == d->borderVisible) return;
    d->borderVisible = visible;
    update();
    viewport()->update();
    emit borderVisibleChanged();
}

void GridView::setBackgroundVisible(bool visible) {
    if (visible == d->backgroundVisible) return;
    d->backgroundVisible = visible;
    viewport()->update();
    emit backgroundVisibleChanged();
}

void GridView::setHeaderText(const QString& text) {
    if (text == d->headerText) return;
    d->headerText = text;
    d->header->setText(text);
    d->header->setVisible(!text.isEmpty());
    // The reserved top margin matches the header's height in layoutHeader, so the cells start
    // below it.
    setViewportMargins(0, text.isEmpty() ? 0 : d->header->sizeHint().height() + 8, 0, 0);
    d->layoutHeader();
    d->syncScrollBar();
    emit headerTextChanged();
}

void GridView::setPlaceholderText(const QString& text) {
    if (text == d->placeholderText) return;
    d->placeholderText = text;
    viewport()->update();
    emit placeholderTextChanged();
}

void GridView::setCellSize(const QSize& size) {
    if (size == d->cellSize) return;
    d->cellSize = size;
    d->applyGridSize();
    emit cellSizeChanged();
}

void GridView::setHorizontalSpacing(int spacing) {
    if (spacing == d->horizontalSpacing) return;
    d->horizontalSpacing = spacing;
    d->applyGridSize();
    emit horizontalSpacingChanged();
}

void GridView::setVerticalSpacing(int spacing) {
    if (spacing == d->verticalSpacing) return;
    d->verticalSpacing = spacing;
    d->applyGridSize();
    emit verticalSpacingChanged();
}

void GridView::setMaxColumns(int columns) {
    if (columns == d->maxColumns) return;
    d->maxColumns = columns;
    d->applyGridSize();
    emit maxColumnsChanged();
}

void GridView::onThemeChanged() {
    applyTheme();
}

void GridView::applyTheme() {
    const ThemeColors& colors = themeColors();
    detail::applyItemViewPalette(this, colors, typographyFont(typography(d->fontRole)));
    detail::styleHeaderLabel(d->header, typographyFont(typography(Typography::FontRole::Subtitle)), colors.textPrimary);
    update();
}

// ---- scrolling and geometry ---------------------------------------------------

void GridView::wheelEvent(QWheelEvent* event) {
    d->overscroll->handleWheel(event);
}

int GridView::verticalOffset() const {
    const int base = QListView::verticalOffset();
    // Subtracts the rounded overscroll offset so the content shifts with it; overscroll is null
    // until the constructor creates it.
    return d && d->overscroll ? base - int(std::round(d->overscroll->offset())) : base;
}

QRect GridView::visualRect(const QModelIndex& index) const {
    QRect rect = QListView::visualRect(index);
    // Unchanged unless applyOffsets is set, which paintEvent and paintDrag do.
    if (!d->applyOffsets || !index.isValid()) return rect;
    if (d->dragging && d->dragged.contains(index.row())) {
        // Dragged cells travel in the drag image; their places go to the preview.
        rect.moveTop(-2 * rect.height());
        return rect;
    }
    const QPointF offset = d->currentOffsets.value(index.row());
    // Other rows move by their current offset, rounded to whole pixels.
    return rect.translated(int(std::round(offset.x())), int(std::round(offset.y())));
}

void GridView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    d->layoutHeader();
    d->syncScrollBar();
}

void GridView::showEvent(QShowEvent* event) {
    QListView::showEvent(event);
    d->layoutHeader();
    d->syncScrollBar();
    // Syncs once more from the event loop, after this event's handling finishes.
    QTimer::singleShot(0, this, [this] { d->syncScrollBar(); });
}

void GridView::enterEvent(QEnterEvent* event) {
    if (!d->viewportHovered) {
        d->viewportHovered = true;
        emit viewportHoveredChanged();
    }
    QWidget::enterEvent(event);
}

void GridView::leaveEvent(QEvent* event) {
    if (d->viewportHovered) {
        d->viewportHovered = false;
        emit viewportHoveredChanged();
    }
    QWidget::leaveEvent(event);
}

// ---- painting -----------------------------------------------------------------

void GridView::paintEvent(QPaintEvent* event) {
    const ThemeColors& colors = themeColors();
    QWidget* vp = viewport();
    const QRect vr = vp->rect();
    detail::paintItemViewBackdrop(this, d->backgroundVisible, d->placeholderText,
                                  typographyFont(typography(d->fontRole)), colors);
    // Offsets are applied during the base paint while dragging and while any offset remains.
    d->applyOffsets = d->dragging || !d->currentOffsets.isEmpty();
    QListView::paintEvent(event);
    d->applyOffsets = false;

    QPainter painter(vp);
    painter.setRenderHint(QPainter::Antialiasing);
    if (d->dragging) d->paintDrag(&painter);
    if (d->borderVisible) {
        // The surface behind the view: a plain parent's palette is not the theme's.
        detail::paintCornerMask(&painter, this, 4, colors.bgCanvas);
        painter.setPen(QPen(colors.strokeDefault, 1, Qt::SolidLine));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset puts the 1-pixel stroke on whole pixels.
        painter.drawRoundedRect(QRectF(vr).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
}

// ---- mouse and reorder --------------------------------------------------------

void GridView::mousePressEvent(QMouseEvent* event) {
    // Cleared on every press, so a deferred selection from an earlier press cannot carry over.
    d->pressedOnSelection = false;
    if (d->canReorderItems && event->button() == Qt::LeftButton) {
        const QPoint pos = event->position().toPoint();
        const QModelIndex index = indexAt(pos);
        if (index.isValid()) {
            d->pressPos = pos;
            d->pressedRow = index.row();
            const bool multi = d->selectionMode == collections::SelectionMode::Multiple ||
                               d->selectionMode == collections::SelectionMode::Extended;
            // In the multi-selection modes, pressing a selected item skips the base handler, so
            // pressed is emitted here; the guard stops the event from being touched if a handler
            // destroyed the view.
            if (multi && selectionModel() && selectionModel()->isSelected(index)) {
                // The selection waits for the release, so the whole selection can be dragged.
                d->pressedOnSelection = true;
                setFocus(Qt::MouseFocusReason);
                QPointer<GridView> guard(this);
                emit pressed(index);
                if (guard) event->accept();
                return;
            }
        }
    }
    // Any other press selects as usual, while pressPos and pressedRow stay recorded for a possible
    // drag.
    QAbstractItemView::mousePressEvent(event);
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
    // Moves do nothing here, and the base handler is not reached, unless a reorder press with the
    // left button is held.
    if (!d->canReorderItems || d->pressedRow < 0 || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint pos = event->position().toPoint();
    if (!d->dragging) {
        // The drag starts once the pointer has moved the platform's start distance, measured as a
        // Manhattan length.
        if ((pos - d->pressPos).manhattanLength() < QApplication::startDragDistance()) return;
        d->dragging = true;
        d->dragged = detail::draggedRows(d->pressedRow, selectionModel(), d->pressedOnSelection);
        // No drop slot yet, so the first slot is taken without hysteresis.
        d->dropSlot = -1;
        d->clearReorderAnimations();
        d->dragPixmap = d->createDragPixmap();
    }
    d->cursorPos = pos;
    int slot = d->nearestInsertionSlot(pos);
    // Hysteresis against the current slot: only adjacent slots are compared by distance; for a
    // farther jump both distances go in as 0 and the decision rests on the other inputs.
    if (model() && d->dropSlot >= 0 && slot != d->dropSlot) {
        const int free = std::max(0, model()->rowCount(rootIndex()) - int(d->dragged.size()));
        const double threshold = detail::dropHysteresis(d->cellSize, 10.0);
        const bool adjacent = std::abs(slot - d->dropSlot) == 1;
        const double oldDistance = adjacent ? d->insertionSlotDistance(pos, d->dropSlot) : 0.0;
        const double newDistance = adjacent ? d->insertionSlotDistance(pos, slot) : 0.0;
        if (!detail::takesDropCandidate(d->dropSlot, slot, free, oldDistance, newDistance, threshold))
            slot = d->dropSlot;
    }
    // Offsets are recomputed only when the slot changes; the repaint below runs on every move so
    // the image follows the cursor.
    if (slot != d->dropSlot) {
        d->dropSlot = slot;
        d->updateDropPreview();
    }
    viewport()->update();
    event->accept();
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
    if (d->dragging && event->button() == Qt::LeftButton) {
        auto* standard = qobject_cast<QStandardItemModel*>(model());
        // Rows are moved only in a QStandardItemModel with no root index set; otherwise the drag
        // just ends without a move or signal.
        if (d->dropSlot >= 0 && !d->dragged.isEmpty() && standard && !rootIndex().isValid()) {
            const int from = d->dragged.first();
            const int to = detail::moveStandardRows(standard, selectionModel(), d->dragged, d->dropSlot);
            QPointer<GridView> guard(this);
            emit itemReordered(from, to);
            // A handler may destroy the view, so nothing touches d after that.
            if (!guard) return;
        }
        d->endDrag();
        event->accept();
        return;
    }
    if (d->canReorderItems) {
        const bool held = d->pressedOnSelection;
        QModelIndex clickedIndex;
        // Applies the selection held back at press: toggle in Multiple mode or with Ctrl, else
        // clear and select; clicked follows only for a left release over the same item.
        if (held && d->pressedRow >= 0 && model() && selectionModel()) {
            const QModelIndex index = model()->index(d->pressedRow, 0, rootIndex());
            using SM = QItemSelectionModel;
            const bool control = event->modifiers() & Qt::ControlModifier;
            const SM::SelectionFlags flags =
                d->selectionMode == collections::SelectionMode::Multiple || control ? SM::Toggle : SM::ClearAndSelect;
            selectionModel()->setCurrentIndex(index, flags);
            if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()) == index)
                clickedIndex = index;
        }
        // Press bookkeeping resets on every release while reordering is on.
        d->pressedRow = -1;
        d->dragged.clear();
        d->pressedOnSelection = false;
        if (held) {
            if (clickedIndex.isValid()) {
                QPointer<GridView> guard(this);
                emit clicked(clickedIndex);
                if (!guard) return;
            }
            // A held press consumes the release, so the base release handler is skipped.
            event->accept();
            return;
        }
    }
    QListView::mouseReleaseEvent(event);
}

}  // namespace fluent::collections
