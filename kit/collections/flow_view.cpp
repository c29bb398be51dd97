/*
 * Lays out the rows of a model under the root index as wrapping lines of items, left to right and
 * then top to bottom, paints them through the item delegate, and adds selection, keyboard
 * navigation, an overlay scroll bar, overscroll and drag reordering. Layout is lazy: setters and
 * model signals call invalidate, which raises the generation, marks the layout dirty and queues a
 * zero-delay scroll bar sync, and ensureLayout rebuilds the rects and lines when paint, hit tests
 * or geometry queries need them. When rows were only appended, ensureLayout carries on from the
 * last line instead of starting over. The inLayout, painting and syncing flags stop layout, paint
 * and scroll bar updates from re-entering one another. Rects hold one rectangle per row and lines
 * hold row ranges with their vertical extent, which hit testing and painting search by y.
 */
#include "kit/collections/flow_view.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTimer>
#include <QVariantAnimation>
#include <cmath>
#include <limits>

#include "kit/collections/drag_reorder.h"
#include "kit/collections/flow_view_p.h"
#include "kit/collections/item_view_support.h"
#include "kit/collections/overlay_scroll_bar.h"
#include "kit/core/motion_policy.h"
#include "kit/core/painting.h"
#include "kit/core/pixel_grid.h"
#include "kit/scrolling/overscroll_controller.h"
#include "kit/scrolling/scroll_bar.h"

namespace fluent::collections {

namespace detail {

// Wraps only when the cursor is past the start of its line, so an item wider than the available
// width still gets a line of its own. With left 0, width 300, spacing 8 and items 120 wide, rows
// land at x 0 and 128; the third would end at 376, so the line closes with rows from lineFirst up
// to this row, y moves down by the line height plus the vertical spacing, and the item starts the
// next line at x 0. Line bottoms are inclusive, and right is exclusive.
QRect flowPlaceItem(FlowCursor& c, const QSize& size, int row, int left, int width, int hSpacing, int vSpacing,
                    QList<FlowLine>& lines) {
    if (c.x != left && c.x + size.width() > left + width) {
        lines.append(FlowLine{c.lineFirst, row, c.y, c.y + c.lineHeight - 1});
        c.y += c.lineHeight + vSpacing;
        c.x = left;
        c.lineHeight = 0;
        c.lineFirst = row;
    }
    const QRect rect(c.x, c.y, size.width(), size.height());
    c.lineHeight = std::max(c.lineHeight, size.height());
    c.right = std::max(c.right, rect.right() + 1);
    c.x += size.width() + hSpacing;
    return rect;
}

}  // namespace detail

// ---- layout -------------------------------------------------------------------

int FlowViewPrivate::itemCount() const {
    // No model means no rows.
    return q->model() ? q->model()->rowCount(q->rootIndex()) : 0;
}

QModelIndex FlowViewPrivate::indexForRow(int row) const {
    if (row < 0 || row >= itemCount()) return {};
    return q->model()->index(row, 0, q->rootIndex());
}

// Sizes are tried in order: the size role, then the delegate's size hint measured against the
// default size, then the default itself. A size with a zero side, such as 40x0 from the role,
// counts as missing and falls through to the next source.
QSize FlowViewPrivate::itemSizeFor(const QModelIndex& index) const {
    QSize size;
    if (index.isValid() && itemSizeRole >= 0) {
        const QVariant value = index.data(itemSizeRole);
        if (value.canConvert<QSize>()) size = value.toSize();
    }
    if ((!size.isValid() || size.isEmpty()) && q->itemDelegate() && index.isValid()) {
        QStyleOptionViewItem option;
        q->initViewItemOption(&option);
        option.font = q->font();
        option.rect = QRect(QPoint(0, 0), defaultItemSize);
        size = q->itemDelegate()->sizeHint(option, index);
    }
    if (!size.isValid() || size.isEmpty()) size = defaultItemSize;
    // These guard the default as well, so a later step never works with a zero side.
    if (size.width() < 1) size.setWidth(defaultItemSize.width());
    if (size.height() < 1) size.setHeight(defaultItemSize.height());
    // The minimum is raised to at least 1 on each side before it is applied.
    if (minimumItemSize.isValid()) {
        size.setWidth(std::max(size.width(), std::max(1, minimumItemSize.width())));
        size.setHeight(std::max(size.height(), std::max(1, minimumItemSize.height())));
    }
    // An empty maximum, such as 250x0, puts no cap on the size.
    if (maximumItemSize.isValid() && !maximumItemSize.isEmpty()) size = size.boundedTo(maximumItemSize);
    return size;
}

// Returns without work while the layout is clean, while a pass is already running, or during
// painting, so a delegate or model call made from any of these cannot start a nested pass.
void FlowViewPrivate::ensureLayout() {
    if (!layoutDirty || inLayout || painting) return;
    inLayout = true;
    const quint64 startGeneration = generation;
    const int n = itemCount();
    const int left = margins.left();
    const int top = margins.top();
    const int right = margins.right();
    const int width = availableWidth();

    detail::FlowCursor cursor{left, top, 0, 0, left};
    int start = 0;
    int keptLines = 0;
    // Continuation needs the previous pass to have laid out every row it kept and at most the
    // current count. With 5 rows over 2 lines and 3 more appended, the first line is kept, the
    // cursor reopens the last line just right of row 4, and rows 5 to 7 are placed from there.
    const bool continuation = laidCount > 0 && laidCount == rects.size() && laidCount <= n && !lines.isEmpty();
    if (continuation) {
        const FlowLine& last = lines.last();
        cursor.lineFirst = last.firstRow;
        cursor.y = last.top;
        cursor.lineHeight = last.bottom - last.top + 1;
        keptLines = int(lines.size()) - 1;
        start = laidCount;
        cursor.x = rects.at(laidCount - 1).right() + 1 + horizontalSpacing;
        cursor.right = contentSize.width() - right;
    }
    QList<QRect> newRects;
    QList<FlowLine> newLines;
    newRects.reserve(n - start);
    for (int i = start; i < n; ++i) {
        const QSize size = itemSizeFor(indexForRow(i));
        // When this returns early, layoutDirty stays true and the next call lays out again.
        if (generation != startGeneration) {
            // The model changed under the pass (from data() or a size hint): start over later.
            inLayout = false;
            scheduleScrollBarSync();
            return;
        }
        newRects.append(
            detail::flowPlaceItem(cursor, size, i, left, width, horizontalSpacing, verticalSpacing, newLines));
    }
    // Closes the line still open at the end; its endRow is the row count, one past the last row.
    if (n > 0) newLines.append(FlowLine{cursor.lineFirst, n, cursor.y, cursor.y + cursor.lineHeight - 1});
    if (continuation) {
        rects.append(newRects);
        lines.resize(keptLines);
        lines.append(newLines);
    } else {
        rects = newRects;
        lines = newLines;
    }
    // An empty model still has the top and bottom margins as its height. Because the content is
    // never smaller than the viewport, content that fits gives a scroll range of 0.
    const int contentHeight = n > 0 ? cursor.y + cursor.lineHeight + margins.bottom() : top + margins.bottom();
    contentSize =
        QSize(std::max(q->viewport()->width(), cursor.right + right), std::max(q->viewport()->height(), contentHeight));
    layoutDirty = false;
    laidCount = n;
    // syncScrollBars calls ensureLayout itself, so a pass run from inside a sync queues no further
    // sync.
    if (!syncing) scheduleScrollBarSync();
    inLayout = false;
}

// Gives where each row would land if the rows were laid out in this order, starting at the top
// margin. The stored rects and lines are left alone, and rows missing from the order get no entry.
QHash<int, QRect> FlowViewPrivate::layoutRowsInOrder(const QList<int>& order) const {
    QHash<int, QRect> placed;
    const int left = margins.left();
    const int width = availableWidth();
    detail::FlowCursor cursor{left, margins.top(), 0, 0, left};
    QList<FlowLine> ignored;
    for (int row : order) {
        placed.insert(row, detail::flowPlaceItem(cursor, itemSizeFor(indexForRow(row)), row, left, width,
                                                 horizontalSpacing, verticalSpacing, ignored));
    }
    return placed;
}

// A binary search for the first line whose bottom reaches y; with line bottoms 63 and 135, y 100
// gives 1, and a y below every line gives lines.size(). If ensureLayout declined to run, the
// search uses the lines already stored.
int FlowViewPrivate::lineIndexAt(int y) {
    ensureLayout();
    int lo = 0;
    int hi = int(lines.size());
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (lines.at(mid).bottom < y)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int FlowViewPrivate::rowAt(const QPoint& point) {
    ensureLayout();
    // Moves the point into content coordinates. The vertical offset includes any overscroll, and x
    // needs no change because the horizontal offset is always 0.
    const int y = point.y() + q->verticalOffset();
    const int line = lineIndexAt(y);
    if (line >= lines.size()) return -1;
    const FlowLine& l = lines.at(line);
    // A point in the spacing between lines, or between items on a line, hits no row.
    if (y < l.top || y > l.bottom) return -1;
    for (int row = l.firstRow; row < l.endRow && row < rects.size(); ++row) {
        if (rects.at(row).contains(point.x(), y)) return row;
    }
    return -1;
}

// Scores each candidate as its horizontal distance plus four times its vertical distance, centre
// to centre, and scans lines outward from the row's own line. The scan stops once four times a
// line's distance exceeds the best score, because no item on that line or beyond could win. Ties
// go to the lower row. When there is no line in that direction the row itself comes back, so the
// cursor stays where it is.
int FlowViewPrivate::verticalNeighbour(int row, bool up) {
    ensureLayout();
    if (row < 0 || row >= rects.size()) return -1;
    const QPointF centre = QRectF(rects.at(row)).center();
    double best = std::numeric_limits<double>::max();
    int bestRow = row;
    const int step = up ? -1 : 1;
    for (int line = lineIndexAt(int(centre.y())) + step; line >= 0 && line < lines.size(); line += step) {
        const FlowLine& l = lines.at(line);
        double distance = up ? centre.y() - l.bottom : l.top - centre.y();
        if (distance < 1) distance = 0;
        if (best < 4 * distance) break;
        for (int r = l.firstRow; r < l.endRow && r < rects.size(); ++r) {
            const QPointF g = QRectF(rects.at(r)).center();
            // Only items whose centres lie strictly beyond this one in the chosen direction count.
            if (up ? g.y() >= centre.y() : g.y() <= centre.y()) continue;
            const double score = std::abs(g.x() - centre.x()) + 4 * std::abs(g.y() - centre.y());
            // Treats scores that agree to about twelve significant digits as equal, so rounding
            // noise does not decide a tie.
            const bool tie = std::abs((score + 1) - (best + 1)) * 1e12 <= std::min(std::abs(score), std::abs(best));
            if (score < best || (tie && r < bestRow)) {
                best = score;
                bestRow = r;
            }
        }
    }
    return bestRow;
}

// Setting laidCount to 0 rules out continuation, forcing a full pass, and the cleared drop slots
// are rebuilt the next time they are needed.
void FlowViewPrivate::invalidate() {
    ++generation;
    layoutDirty = true;
    laidCount = 0;
    dropSlots.clear();
    scheduleScrollBarSync();
    q->viewport()->update();
}

// Any number of calls before the event loop runs lead to a single sync. Because the view is the
// timer's context, the sync is dropped if the view is destroyed first.
void FlowViewPrivate::scheduleScrollBarSync() {
    if (syncPending) return;
    syncPending = true;
    QTimer::singleShot(0, q, [this] {
        syncPending = false;
        syncScrollBars();
    });
}

void FlowViewPrivate::syncScrollBars() {
    if (inLayout || painting || syncing) return;
    syncing = true;
    // The native bars keep the scroll range and value but are never shown; only the overlay bar is
    // visible.
    for (QScrollBar* native : {q->horizontalScrollBar(), q->verticalScrollBar()}) {
        native->setAttribute(Qt::WA_DontShowOnScreen);
        native->hide();
    }
    ensureLayout();
    if (!layoutDirty) {
        QScrollBar* native = q->verticalScrollBar();
        const int viewportHeight = q->viewport()->height();
        // With content 900 high and a viewport 400 high, the range is 0 to 500.
        native->setRange(0, std::max(0, contentSize.height() - viewportHeight));
        native->setPageStep(std::max(1, viewportHeight));
        native->setSingleStep(24);
        // If updating the range made the layout dirty again, another sync is queued.
        if (layoutDirty) scheduleScrollBarSync();
        // The overlay bar starts below the header while the header is visible.
        const int top = header->isVisible() ? header->geometry().bottom() : q->rect().top();
        detail::layoutOverlayVerticalBar(q, bar, top, 0);
        bar->setValue(native->value());
    }
    syncing = false;
}

void FlowViewPrivate::updateHeader() {
    if (!header) return;
    if (headerText.isEmpty()) {
        header->hide();
        return;
    }
    // The header spans the full width at the top, 8 pixels taller than its size hint, and is
    // raised above the viewport.
    const int h = header->sizeHint().height();
    header->setText(headerText);
    header->setGeometry(0, 0, q->width(), h + 8);
    header->show();
    header->raise();
}

void FlowViewPrivate::updateViewportMargins() {
    // The top viewport margin matches the header's height so items start below it.
    const int top = header && !headerText.isEmpty() ? header->sizeHint().height() + 8 : 0;
    q->setViewportMargins(0, top, 0, 0);
}

// The current index always moves, without changing the selection. In None mode the selection is
// cleared; in Multiple or Extended mode, Ctrl or Meta toggles the item; in any other case the item
// replaces the selection.
void FlowViewPrivate::selectIndex(const QModelIndex& index, Qt::KeyboardModifiers modifiers) {
    QItemSelectionModel* sm = q->selectionModel();
    if (!sm || !index.isValid()) return;
    sm->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    if (selectionMode == collections::SelectionMode::None) {
        sm->clearSelection();
    } else {
        const bool multi = selectionMode == collections::SelectionMode::Multiple ||
                           selectionMode == collections::SelectionMode::Extended;
        const bool toggle = multi && (modifiers & (Qt::ControlModifier | Qt::MetaModifier));
        sm->select(index, toggle ? QItemSelectionModel::Toggle : QItemSelectionModel::ClearAndSelect);
    }
    q->viewport()->update();
}

QStyleOptionViewItem FlowViewPrivate::viewItemOption(const QModelIndex& index, const QRect& rect) const {
    QStyleOptionViewItem option;
    q->initViewItemOption(&option);
    option.rect = rect;
    option.font = q->font();
    option.widget = q->viewport();
    option.state.setFlag(QStyle::State_Enabled, q->isEnabled());
    option.state.setFlag(QStyle::State_Selected, q->selectionModel() && q->selectionModel()->isSelected(index));
    // Hover shows only while the view is enabled.
    option.state.setFlag(QStyle::State_MouseOver, index.row() == hoverRow && q->isEnabled());
    option.state.setFlag(QStyle::State_Active, q->hasFocus());
    return option;
}

// ---- the view -----------------------------------------------------------------

FlowView::FlowView(QWidget* parent) : QAbstractItemView(parent), d(std::make_unique<FlowViewPrivate>(this)) {
    setObjectName(QStringLiteral("FlowView"));
    setFrameStyle(QFrame::NoFrame);
    setAttribute(Qt::WA_MouseTracking);
    viewport()->setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::StrongFocus);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // The base view is held to single selection; the view's own SelectionMode lives in d and is
    // applied through setSelectionMode.
    QAbstractItemView::setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Native bars stay off; the overlay bar created below takes their place.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDragEnabled(false);
    setDefaultDropAction(Qt::IgnoreAction);

    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { emit itemClicked(index.row()); });

    d->header = new QLabel(this);
    d->header->hide();
    d->header->setIndent(12);

    // The overlay bar mirrors the native vertical bar, which keeps holding the real scroll
    // position.
    d->bar = detail::createOverlayScrollBar(Qt::Vertical, this, verticalScrollBar(),
                                            QStringLiteral("fluentFlowViewScrollBar"));
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { d->syncScrollBars(); });

    fluent::scrolling::OverscrollController::Callbacks hooks;
    hooks.scrollBar = [this]() -> QScrollBar* { return verticalScrollBar(); };
    // Positive deltas scroll toward the top. The call reports false when the clamped value does
    // not move; at value 0 a delta of 30 asks for -30, which clamps back to 0.
    hooks.scrollBy = [this](double delta) {
        QScrollBar* native = verticalScrollBar();
        const int value = std::clamp(native->value() - int(std::round(delta)), native->minimum(), native->maximum());
        if (value == native->value()) return false;
        native->setValue(value);
        d->syncScrollBars();
        viewport()->update();
        return true;
    };
    hooks.refresh = [this] { viewport()->update(); };
    d->overscroll = new fluent::scrolling::OverscrollController(viewport(), kWheelStep, hooks, this);

    applyTheme();
    d->updateViewportMargins();
    d->syncScrollBars();
}

FlowView::~FlowView() {
    // The displacement is stopped first, and the delegate and model are detached while d still
    // exists.
    d->stopDisplacement();
    setItemDelegate(nullptr);
    QAbstractItemView::setModel(nullptr);
}

collections::SelectionMode FlowView::selectionMode() const {
    return d->selectionMode;
}
Typography::FontRole FlowView::fontRole() const {
    return d->fontRole;
}
bool FlowView::borderVisible() const {
    return d->borderVisible;
}
QString FlowView::headerText() const {
    return d->headerText;
}
QString FlowView::placeholderText() const {
    return d->placeholderText;
}
QSize FlowView::defaultItemSize() const {
    return d->defaultItemSize;
}
QSize FlowView::minimumItemSize() const {
    return d->minimumItemSize;
}
QSize FlowView::maximumItemSize() const {
    return d->maximumItemSize;
}
int FlowView::itemSizeRole() const {
    return d->itemSizeRole;
}
int FlowView::horizontalSpacing() const {
    return d->horizontalSpacing;
}
int FlowView::verticalSpacing() const {
    return d->verticalSpacing;
}
QMargins FlowView::contentMargins() const {
    return d->margins;
}
bool FlowView::viewportHovered() const {
    return d->viewportHovered;
}
bool FlowView::canReorderItems() const {
    return d->canReorderItems;
}
bool FlowView::scrollChainingEnabled() const {
    return d->overscroll->scrollChainingEnabled();
}
bool FlowView::overscrollEnabled() const {
    return d->overscroll->overscrollEnabled();
}
fluent::scrolling::ScrollBar* FlowView::fluentVerticalScrollBar() const {
    return d->bar;
}

QRect FlowView::itemRectForTesting(int row) const {
    d->ensureLayout();
    return row >= 0 && row < d->rects.size() ? d->rects.at(row) : QRect();
}
QList<FlowLine> FlowView::linesForTesting() const {
    d->ensureLayout();
    return d->lines;
}
QSize FlowView::contentSizeForTesting() const {
    d->ensureLayout();
    return d->contentSize;
}
int FlowView::laidCountForTesting() const {
    return d->laidCount;
}
QList<int> FlowView::draggedRowsForTesting() const {
    return d->dragged;
}
int FlowView::dropIndexForTesting() const {
    return d->dropIndex;
}
QList<QRect> FlowView::dropSlotsForTesting() const {
    // Drop slots are built lazily after invalidate clears them.
    if (d->dropSlots.isEmpty()) d->rebuildDropSlots();
    return d->dropSlots;
}
QPointF FlowView::displacementForTesting(int row) const {
    return d->displayed.value(row);
}
QPixmap FlowView::dragPixmapForTesting() const {
    return d->dragImage;
}

void FlowView::setSelectionMode(collections::SelectionMode mode) {
    if (mode == d->selectionMode) return;
    d->selectionMode = mode;
    detail::applySelectionMode(this, mode);
    emit selectionModeChanged();
}

void FlowView::setFontRole(Typography::FontRole role) {
    if (role == d->fontRole) return;
    d->fontRole = role;
    applyTheme();
    d->invalidate();
    emit fontRoleChanged();
}

void FlowView::setBorderVisible(bool visible) {
    if (visible == d->borderVisible) return;
    d->borderVisible = visible;
    viewport()->update();
    emit borderVisibleChanged();
}

void FlowView::setHeaderText(const QString& text) {
    if (text == d->headerText) return;
    const QString previous = std::exchange(d->headerText, text);
    d->header->setText(text);
    d->header->setVisible(!text.isEmpty());
    // The header names the view unless someone else named it.
    const QString current = accessibleName();
    if (current.isEmpty() || current == previous || current == d->nameSetByView) {
        d->nameSetByView = text;
        if (!text.isEmpty()) setAccessibleName(text);
    }
    d->updateViewportMargins();
    d->updateHeader();
    d->invalidate();
    emit headerTextChanged();
}

void FlowView::setPlaceholderText(const QString& text) {
    if (text == d->placeholderText) return;
    d->placeholderText = text;
    viewport()->update();
    emit placeholderTextChanged();
}

void FlowView::setDefaultItemSize(const QSize& size) {
    // A side below 1 falls back to 120 or 64, so (0, 80) becomes 120x80.
    const QSize value(size.width() < 1 ? 120 : size.width(), size.height() < 1 ? 64 : size.height());
    if (value == d->defaultItemSize) return;
    d->defaultItemSize = value;
    d->invalidate();
    emit defaultItemSizeChanged();
}

void FlowView::setMinimumItemSize(const QSize& size) {
    // The minimum is always at least 1x1, so itemSizeFor always applies it.
    const QSize value(std::max(1, size.width()), std::max(1, size.height()));
    if (value == d->minimumItemSize) return;
    d->minimumItemSize = value;
    d->invalidate();
    emit minimumItemSizeChanged();
}

void FlowView::setMaximumItemSize(const QSize& size) {
    // Stored as given; a maximum with an empty side turns the cap off.
    if (size == d->maximumItemSize) return;
    d->maximumItemSize = size;
    d->invalidate();
    emit maximumItemSizeChanged();
}

void FlowView::setItemSizeRole(int role) {
    if (role == d->itemSizeRole) return;
    d->itemSizeRole = role;
    d->invalidate();
    emit itemSizeRoleChanged();
}

void FlowView::setHorizontalSpacing(int spacing) {
    // Negative spacing becomes 0.
    spacing = std::max(0, spacing);
    if (spacing == d->horizontalSpacing) return;
    d->horizontalSpacing = spacing;
    d->invalidate();
    emit horizontalSpacingChanged();
}

void FlowView::setVerticalSpacing(int spacing) {
    spacing = std::max(0, spacing);
    if (spacing == d->verticalSpacing) return;
    d->verticalSpacing = spacing;
    d->invalidate();
    emit verticalSpacingChanged();
}

void FlowView::setContentMargins(const QMargins& margins) {
    const QMargins value(std::max(0, margins.left()), std::max(0, margins.top()), std::max(0, margins.right()),
                         std::max(0, margins.bottom()));
    if (value == d->margins) return;
    d->margins = value;
    d->invalidate();
    emit contentMarginsChanged();
}

void FlowView::setCanReorderItems(bool enabled) {
    if (enabled == d->canReorderItems) return;
    d->canReorderItems = enabled;
    // Turning reordering off drops any press or drag in progress.
    if (!enabled) {
        d->resetPress();
        d->clearDragVisuals();
        viewport()->update();
    }
    emit canReorderItemsChanged();
}

void FlowView::setScrollChainingEnabled(bool enabled) {
    if (enabled == d->overscroll->scrollChainingEnabled()) return;
    d->overscroll->setScrollChainingEnabled(enabled);
    emit scrollChainingEnabledChanged();
}

void FlowView::setOverscrollEnabled(bool enabled) {
    if (enabled == d->overscroll->overscrollEnabled()) return;
    d->overscroll->setOverscrollEnabled(enabled);
    emit overscrollEnabledChanged();
}

void FlowView::applyTheme() {
    const ThemeColors& colors = themeColors();
    detail::applyItemViewPalette(this, colors, typographyFont(typography(d->fontRole)));
    detail::styleHeaderLabel(d->header, typographyFont(typography(Typography::FontRole::Subtitle)), colors.textPrimary);
}

void FlowView::onThemeChanged() {
    applyTheme();
    d->bar->update();
    viewport()->update();
}

// ---- model --------------------------------------------------------------------

void FlowView::setModel(QAbstractItemModel* newModel) {
    // Connections to the previous model are dropped before the new one is wired up.
    for (const QMetaObject::Connection& c : std::as_const(d->modelConnections)) disconnect(c);
    d->modelConnections.clear();
    QAbstractItemView::setModel(newModel);
    if (newModel) {
        const auto invalidate = [this] { d->invalidate(); };
        // Inserted rows and changed data reach the rowsInserted and dataChanged overrides instead,
        // and removals under other parents are ignored.
        d->modelConnections << connect(newModel, &QAbstractItemModel::layoutChanged, this, invalidate)
                            << connect(newModel, &QAbstractItemModel::rowsMoved, this, invalidate)
                            << connect(newModel, &QAbstractItemModel::rowsRemoved, this,
                                       [this](const QModelIndex& parent) {
                                           if (parent == rootIndex()) d->invalidate();
                                       });
    }
    // Runs for a null model too, so the view empties.
    d->invalidate();
}

void FlowView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    // An empty role list means every role changed. Only roles that can change an item's size
    // trigger a new layout; any other change just repaints.
    if (roles.isEmpty() || roles.contains(d->itemSizeRole) || roles.contains(Qt::SizeHintRole) ||
        roles.contains(Qt::DisplayRole))
        d->invalidate();
    else
        viewport()->update();
}

void FlowView::rowsInserted(const QModelIndex& parent, int start, int end) {
    if (parent == rootIndex()) {
        // Appended rows continue the last line instead of laying everything out again.
        d->layoutDirty = true;
        ++d->generation;
        const int rows = d->itemCount();
        // A pure append lets layout carry on from the first new row. Inserting rows 10 to 12 after
        // 10 laid rows gives 13 rows, so laidCount stays 10; inserting rows 4 to 6 instead sets it
        // to 0 and forces a full pass.
        d->laidCount = std::min(d->laidCount, rows == end + 1 ? start : 0);
        d->dropSlots.clear();
        d->scheduleScrollBarSync();
        viewport()->update();
    }
    // The base runs after the layout state is updated.
    QAbstractItemView::rowsInserted(parent, start, end);
}

void FlowView::reset() {
    QAbstractItemView::reset();
    d->hoverRow = -1;
    d->clearDragVisuals();
    d->invalidate();
}

// ---- geometry -----------------------------------------------------------------

QRect FlowView::visualRect(const QModelIndex& index) const {
    // Returns viewport coordinates. The drag displacement is added only during painting, so hit
    // tests and scrolling use the undisplaced rects.
    if (!index.isValid() || index.row() >= d->itemCount()) return {};
    d->ensureLayout();
    const int row = index.row();
    if (row >= d->rects.size()) return {};
    QRect rect = d->rects.at(row).translated(-horizontalOffset(), -verticalOffset());
    if (d->applyingDisplacement) {
        const QPointF offset = d->displayed.value(row);
        rect.translate(int(std::round(offset.x())), int(std::round(offset.y())));
    }
    return rect;
}

QRegion FlowView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        // One rect per selected row; columns play no part.
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const QRect r = visualRect(d->indexForRow(row));
            if (!r.isEmpty()) region += r;
        }
    }
    return region;
}

QModelIndex FlowView::indexAt(const QPoint& point) const {
    return d->indexForRow(d->rowAt(point));
}

void FlowView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.row() >= d->itemCount()) return;
    // Syncing first settles both the layout and the scroll range the target is clamped to.
    d->syncScrollBars();
    if (index.row() >= d->rects.size()) return;
    const QRect r = d->rects.at(index.row());
    QScrollBar* native = verticalScrollBar();
    const int vh = viewport()->height();
    const int v = native->value();
    int target = v;
    switch (hint) {
        case PositionAtTop:
            target = r.top();
            break;
        case PositionAtBottom:
            target = r.bottom() - vh + 1;
            break;
        case PositionAtCenter:
            target = r.center().y() - vh / 2;
            break;
        case EnsureVisible:
            // Above the viewport aligns the item's top; a bottom already inside leaves the
            // position alone; otherwise the item's bottom is aligned. With viewport 400, value 100
            // and an item at 450 to 513, the target is 114.
            if (r.top() < v)
                target = r.top();
            else if (r.bottom() < v + vh)
                target = v;
            else
                target = r.bottom() - vh + 1;
            break;
    }
    native->setValue(std::clamp(target, native->minimum(), native->maximum()));
}

QModelIndex FlowView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int n = d->itemCount();
    if (n == 0) return {};
    // With no current index, movement starts from row 0.
    const int c = currentIndex().isValid() ? currentIndex().row() : 0;
    const int last = n - 1;
    switch (action) {
        case MoveUp:
            return d->indexForRow(d->verticalNeighbour(c, true));
        case MoveDown:
            return d->indexForRow(d->verticalNeighbour(c, false));
        // Left and Right step in row order, so they cross from the end of one line to the start of
        // the next.
        case MoveLeft:
        case MovePrevious:
            return d->indexForRow(std::max(c - 1, 0));
        case MoveRight:
        case MoveNext:
            return d->indexForRow(std::min(c + 1, last));
        case MoveHome:
            return d->indexForRow(0);
        case MoveEnd:
            return d->indexForRow(last);
        // Page moves scroll the current row to the bottom or top of the viewport, then step by one
        // row.
        case MovePageUp:
            scrollTo(d->indexForRow(c), PositionAtBottom);
            return d->indexForRow(std::max(c - 1, 0));
        case MovePageDown:
            scrollTo(d->indexForRow(c), PositionAtTop);
            return d->indexForRow(std::min(c + 1, last));
    }
    return {};
}

int FlowView::horizontalOffset() const {
    // The view never scrolls horizontally.
    return 0;
}

int FlowView::verticalOffset() const {
    const int base = verticalScrollBar()->value();
    // The overscroll offset shifts the content past its ends. The null checks cover calls made
    // before d or the overscroll controller exists.
    return d && d->overscroll ? base - int(std::round(d->overscroll->offset())) : base;
}

bool FlowView::isIndexHidden(const QModelIndex&) const {
    return false;
}

// Rubber-band selection is not supported; selection changes only through selectIndex on press and
// release.
void FlowView::setSelection(const QRect&, QItemSelectionModel::SelectionFlags) {}

void FlowView::resizeEvent(QResizeEvent* event) {
    QAbstractItemView::resizeEvent(event);
    d->updateHeader();
    // A new width can rewrap every line, so a full pass is needed.
    d->invalidate();
}

void FlowView::showEvent(QShowEvent* event) {
    QAbstractItemView::showEvent(event);
    d->updateHeader();
    d->syncScrollBars();
}

void FlowView::wheelEvent(QWheelEvent* event) {
    // An ignored event goes on to the parent.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    d->overscroll->handleWheel(event);
}

void FlowView::enterEvent(QEnterEvent* event) {
    if (!d->viewportHovered) {
        d->viewportHovered = true;
        emit viewportHoveredChanged();
    }
    QAbstractItemView::enterEvent(event);
}

void FlowView::leaveEvent(QEvent* event) {
    if (d->viewportHovered) {
        d->viewportHovered = false;
        emit viewportHoveredChanged();
    }
    d->hoverRow = -1;
    viewport()->update();
    QAbstractItemView::leaveEvent(event);
}

// ---- mouse --------------------------------------------------------------------

void FlowView::mousePressEvent(QMouseEvent* event) {
    // The press state is reset before anything else, even for a disabled view.
    d->pressedRow = -1;
    d->pressedOnSelected = false;
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QAbstractItemView::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (index.isValid()) {
        d->pressedRow = index.row();
        QPointer<FlowView> guard(this);
        // The guard covers slots that delete the view.
        emit pressed(index);
        if (!guard) return;
        if (d->canReorderItems) {
            d->pressPos = pos;
            const bool multi = d->selectionMode == collections::SelectionMode::Multiple ||
                               d->selectionMode == collections::SelectionMode::Extended;
            // A press on an item already selected in a multi-selection mode leaves the selection
            // alone until release, so dragging the selection does not collapse it to one item.
            d->pressedOnSelected = multi && selectionModel() && selectionModel()->isSelected(index);
        }
    }
    event->accept();
}

void FlowView::mouseMoveEvent(QMouseEvent* event) {
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    const int row = d->rowAt(pos);
    if (row != d->hoverRow) {
        d->hoverRow = row;
        viewport()->update();
    }
    if (d->canReorderItems && d->pressedRow >= 0 && (event->buttons() & Qt::LeftButton)) {
        // A drag starts once the pointer has moved the platform's drag distance, measured as a
        // Manhattan length. An item that was not selected is selected first so it is part of the
        // dragged rows.
        if (!d->dragActive && (pos - d->pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            d->dragActive = true;
            if (!d->pressedOnSelected) d->selectIndex(d->indexForRow(d->pressedRow), event->modifiers());
            d->dragged = detail::draggedRows(d->pressedRow, selectionModel(), d->pressedOnSelected);
            d->dropIndex = -1;
            d->stopDisplacement();
            d->rebuildDropSlots();
            d->dragImage = d->dragPixmap();
        }
        if (d->dragActive) {
            d->dragPos = pos;
            const int k = d->dropIndexAt(pos);
            // Displacement is recomputed only when the drop index changes.
            if (k != d->dropIndex) {
                d->dropIndex = k;
                d->updateDragDisplacement();
            }
            viewport()->update();
            event->accept();
            return;
        }
    }
    QAbstractItemView::mouseMoveEvent(event);
}

void FlowView::mouseReleaseEvent(QMouseEvent* event) {
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    if (d->dragActive && event->button() == Qt::LeftButton) {
        auto* standard = qobject_cast<QStandardItemModel*>(model());
        // Rows are moved only in a QStandardItemModel with no root index set; itemReordered
        // reports the first dragged row and the row it ended at.
        if (d->dropIndex >= 0 && !d->dragged.isEmpty() && standard && !rootIndex().isValid()) {
            const int from = d->dragged.first();
            const int to = detail::moveStandardRows(standard, selectionModel(), d->dragged, d->dropIndex);
            QPointer<FlowView> guard(this);
            emit itemReordered(from, to);
            if (!guard) return;
        }
        d->resetPress();
        d->clearDragVisuals();
        d->invalidate();
        event->accept();
        return;
    }
    const int row = d->rowAt(event->position().toPoint());
    // A click is a left release over the same row that was pressed.
    const bool click = event->button() == Qt::LeftButton && row >= 0 && row == d->pressedRow;
    // Runs even if the release lands somewhere else.
    if (d->canReorderItems && d->pressedOnSelected && model()) {
        // The press on the selection waited for the release: no drag came of it.
        d->selectIndex(d->indexForRow(d->pressedRow), event->modifiers());
    } else if (click && selectionModel()) {
        d->selectIndex(d->indexForRow(row), event->modifiers());
        event->accept();
    } else if (event->button() == Qt::LeftButton) {
        event->accept();
    } else {
        QAbstractItemView::mouseReleaseEvent(event);
    }
    if (click) {
        QPointer<FlowView> guard(this);
        emit clicked(d->indexForRow(row));
        if (!guard) return;
        // Press state is cleared here only after a click; the next press resets it in any case.
        d->resetPress();
    }
}

// ---- painting -----------------------------------------------------------------

void FlowView::paintEvent(QPaintEvent*) {
    // Layout runs before the painting flag is set, because ensureLayout refuses to run while
    // painting.
    d->ensureLayout();
    const QScopedValueRollback<bool> paintingGuard(d->painting, true);
    QWidget* vp = viewport();
    const QRect vr = vp->rect();
    const ThemeColors& colors = themeColors();
    QPainter painter(vp);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(vr, colors.bgLayer);
    if (d->itemCount() == 0)
        detail::paintPlaceholder(&painter, vr, d->placeholderText, typographyFont(typography(d->fontRole)),
                                 colors.textTertiary);

    QAbstractItemDelegate* delegate = itemDelegate();
    // While the layout is still dirty no items are drawn; the sync queued at the end lays them out
    // later.
    if (delegate && model() && !d->layoutDirty) {
        // The visible area in content coordinates. Lines are walked from the first one reaching
        // its top and stop at the first line below it.
        const QRect visible(0, verticalOffset(), vr.width(), vr.height());
        d->applyingDisplacement = !d->displayed.isEmpty();
        for (int line = d->lineIndexAt(visible.top()); line < d->lines.size(); ++line) {
            const FlowLine& l = d->lines.at(line);
            if (l.top > visible.bottom()) break;
            for (int row = l.firstRow; row < l.endRow && row < d->rects.size(); ++row) {
                if (!d->rects.at(row).intersects(visible)) continue;
                // Dragged rows are drawn by paintDrag instead.
                if (d->dragActive && d->dragged.contains(row)) continue;
                const QModelIndex index = d->indexForRow(row);
                delegate->paint(&painter, d->viewItemOption(index, visualRect(index)), index);
            }
        }
        d->applyingDisplacement = false;
    }
    if (d->dragActive) d->paintDrag(&painter);
    if (d->borderVisible) {
        const fluent::detail::PixelGrid::StrokeRect stroke =
            fluent::detail::PixelGrid(&painter).alignedStrokeRect(QRectF(vr), 1.0);
        painter.setPen(QPen(colors.strokeDefault, stroke.width));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(stroke.rect, 4, 4);
    }
    if (d->layoutDirty) d->scheduleScrollBarSync();
}

}  // namespace fluent::collections
