/*
 * Lays out adopted child widgets in a row or column, separated by draggable handles. Each pane
 * record keeps a preferred size clamped between a minimum and a maximum. layoutPanes gives each
 * visible pane its size except one fill pane, which takes what is left; when space runs short it
 * cuts from the end, and it rebuilds the handle rects plus records naming the visible panes on
 * each side of every handle. A press on a handle snapshots the two neighbouring extents, and each
 * move redistributes their combined extent; resizePanesAtHandle does the same from code. Signals
 * fire after state is updated, and a QPointer guard stops further work when a slot deletes the
 * view.
 */
#include "kit/collections/split_view.h"

#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "kit/collections/split_view_accessible.h"
#include "kit/collections/split_view_handle.h"

namespace fluent::collections {

namespace {

// minimum, size and maximum run along the layout axis; geometry is the last laid-out rect, empty
// while the pane is not visible.
struct PaneRecord {
    QPointer<QWidget> widget;
    const QWidget* raw = nullptr;  // recognises the widget in the event filter
    // The parent the widget had before adoption, handed back on release.
    QPointer<QWidget> previousParent;
    WidgetOwnership ownership = WidgetOwnership::Owned;
    int minimum = 0;
    int size = 0;
    int maximum = SplitView::kUnlimited;
    // Marks the pane that absorbs leftover space in layoutPanes.
    bool fill = false;
    QRect geometry;
    // The destroyed connection, cut before release so tearing the widget down does not re-enter
    // this view.
    QMetaObject::Connection connection;

    // Clamps in order: minimum at least 0, maximum at least minimum, size within them. For
    // example, min -5, size 300, max 200 becomes 0, 200, 200.
    void normalise() {
        minimum = std::max(minimum, 0);
        maximum = std::max(maximum, minimum);
        size = std::max(minimum, std::min(size, maximum));
    }
};

// Lets the pane's widget go by its ownership; the record keeps its own connection.
void releasePane(const PaneRecord& pane, OwnedRelease owned) {
    AdoptedWidget adopted;
    adopted.widget = pane.widget;
    adopted.previousParent = pane.previousParent;
    adopted.ownership = pane.ownership;
    releaseAdoptedWidget(adopted, owned);
}

// Indices into panes, not into the visible list, so hidden panes between two visible ones are
// skipped.
struct HandleRecord {
    int leading = -1;
    int trailing = -1;
};

}  // namespace

// hovered and active are handle indices, or -1 for none. layouting makes eventFilter ignore the
// Show events that layoutPanes causes itself, and destroying mutes reactions during the
// destructor.
struct SplitView::Private {
    Qt::Orientation orientation = Qt::Horizontal;
    bool resizing = false;
    int handleWidth = 8;
    int handleVisualThickness = 2;
    QSize defaultSizeHint{560, 320};
    QSize defaultMinimumSizeHint{160, 96};

    QList<PaneRecord> panes;
    QList<QRect> handleRects;
    QList<HandleRecord> handles;
    QList<QPointer<detail::SplitViewHandle>> handleWidgets;
    int hovered = -1;
    int active = -1;
    bool layouting = false;
    bool destroying = false;

    // Snapshot taken at the press; each move computes from it rather than from the previous move,
    // so rounding cannot drift.
    int dragHandle = -1;
    int dragLeading = -1;
    int dragTrailing = -1;
    int pressPosition = 0;
    int leadingStart = 0;
    int trailingStart = 0;

    bool horizontal() const { return orientation == Qt::Horizontal; }
    void clearDrag() {
        dragHandle = dragLeading = dragTrailing = -1;
        pressPosition = leadingStart = trailingStart = 0;
        active = -1;
    }
};

SplitView::SplitView(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>()) {
    detail::installSplitViewAccessibleFactory();
    // Hover and mouse tracking deliver buttonless moves, which drive the handle hover highlight
    // and cursor.
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

SplitView::~SplitView() {
    // Set first so the destroyed slots and the event filter ignore the widgets being released.
    d->destroying = true;
    for (PaneRecord& pane : d->panes) {
        QObject::disconnect(pane.connection);
        QWidget* widget = pane.widget.data();
        if (!widget) continue;
        widget->removeEventFilter(this);
        releasePane(pane, OwnedRelease::KeepAsChild);
    }
}

// --- properties -----------------------------------------------------------------

Qt::Orientation SplitView::orientation() const {
    return d->orientation;
}
bool SplitView::isResizing() const {
    return d->resizing;
}
int SplitView::handleWidth() const {
    return d->handleWidth;
}
int SplitView::handleVisualThickness() const {
    return d->handleVisualThickness;
}
QSize SplitView::defaultSizeHint() const {
    return d->defaultSizeHint;
}
QSize SplitView::defaultMinimumSizeHint() const {
    return d->defaultMinimumSizeHint;
}

// The first visible pane flagged fill, else the last visible one, matching layoutPanes' choice; -1
// when nothing is visible.
int SplitView::fillPaneIndex() const {
    const QList<int> visible = visiblePaneIndices();
    for (int i : visible)
        if (d->panes.at(i).fill) return i;
    return visible.isEmpty() ? -1 : visible.last();
}

void SplitView::setOrientation(Qt::Orientation orientation) {
    if (orientation == d->orientation) return;
    d->orientation = orientation;
    // A running drag measured along the old axis is meaningless after the switch.
    cancelResize();
    layoutPanes();
    QPointer<SplitView> alive(this);
    emit orientationChanged(orientation);
    if (!alive) return;
    detail::notifySplitViewHandleActionsChanged(this);
    detail::notifySplitViewHandlesChanged(this);
}

void SplitView::setHandleWidth(int width) {
    width = std::max(width, 1);
    if (width == d->handleWidth) return;
    d->handleWidth = width;
    // The visual grip may not be thicker than the handle.
    if (d->handleVisualThickness > width) d->handleVisualThickness = width;
    layoutPanes();
    QPointer<SplitView> alive(this);
    emit handleWidthChanged(width);
    if (alive) detail::notifySplitViewHandlesChanged(this);
}

void SplitView::setHandleVisualThickness(int thickness) {
    // Clamped to 1..handleWidth; it changes only the drawing, so a repaint is enough.
    thickness = std::max(std::min(thickness, d->handleWidth), 1);
    if (thickness == d->handleVisualThickness) return;
    d->handleVisualThickness = thickness;
    update();
    emit handleVisualThicknessChanged(thickness);
}

// An out-of-range index clears every flag, so the fill falls back to the last visible pane.
// fillPaneIndexChanged fires only when the effective fill changes; for example, flagging the
// already-last visible pane emits only paneConfigurationChanged.
void SplitView::setFillPaneIndex(int index) {
    const bool valid = index >= 0 && index < d->panes.size();
    const int before = fillPaneIndex();
    for (int i = 0; i < d->panes.size(); ++i) d->panes[i].fill = valid && i == index;
    layoutPanes();
    const int after = fillPaneIndex();
    QPointer<SplitView> alive(this);
    if (after != before) {
        emit fillPaneIndexChanged(after);
        if (!alive) return;
    }
    if (valid) {
        emit paneConfigurationChanged(index);
        if (!alive) return;
    }
    if (after != before) detail::notifySplitViewHandlesChanged(this);
}

void SplitView::setDefaultSizeHint(const QSize& size) {
    // Each dimension is at least 1.
    const QSize s(std::max(size.width(), 1), std::max(size.height(), 1));
    if (s == d->defaultSizeHint) return;
    d->defaultSizeHint = s;
    updateGeometry();
    emit defaultSizeHintChanged(s);
}

void SplitView::setDefaultMinimumSizeHint(const QSize& size) {
    const QSize s(std::max(size.width(), 1), std::max(size.height(), 1));
    if (s == d->defaultMinimumSizeHint) return;
    d->defaultMinimumSizeHint = s;
    updateGeometry();
    emit defaultMinimumSizeHintChanged(s);
}

int SplitView::hoveredHandleForTesting() const {
    return d->hovered;
}

int SplitView::activeHandleForTesting() const {
    return d->active;
}

// --- panes ---------------------------------------------------------------------------

int SplitView::addPane(QWidget* widget, WidgetOwnership ownership) {
    return insertPane(paneCount(), widget, ownership);
}

int SplitView::insertPane(int index, QWidget* widget, WidgetOwnership ownership) {
    // Rejects a null widget, the view itself, an ancestor (which would make a parent cycle) and a
    // widget already added; the index is clamped, so -3 inserts at the front.
    if (!widget || widget == this || widget->isAncestorOf(this) || indexOfPane(widget) >= 0) return -1;
    index = std::clamp(index, 0, paneCount());
    PaneRecord pane;
    pane.widget = widget;
    pane.raw = widget;
    pane.previousParent = widget->parentWidget();
    pane.ownership = ownership;
    const QSize hint = widget->sizeHint();
    const int along = d->horizontal() ? hint.width() : hint.height();
    // The initial size comes from the widget's size hint along the axis, or 100 when that is not
    // positive.
    pane.size = along > 0 ? along : 100;
    pane.connection = connect(widget, &QObject::destroyed, this, [this, widget] {
        if (d->destroying) return;
        // The record stays; its guard may not have cleared yet while the widget dies.
        for (PaneRecord& record : d->panes)
            if (record.raw == widget) record.widget.clear();
        // The record is not removed, so pane indices stay stable; the dead pane drops out of
        // visiblePaneIndices and so out of the layout.
        layoutPanes();
        detail::notifySplitViewLayoutChanged(this);
    });
    widget->setParent(this);
    d->panes.insert(index, pane);
    widget->show();
    // The filter is installed after show(), so that Show does not trigger a layout of its own;
    // layoutPanes runs explicitly next.
    widget->installEventFilter(this);
    layoutPanes();
    QPointer<SplitView> alive(this);
    emit paneAdded(index, widget);
    // A slot may have deleted the view; the index is still returned.
    if (!alive) return index;
    emit paneCountChanged(paneCount());
    if (!alive) return index;
    detail::notifySplitViewLayoutChanged(this);
    return index;
}

bool SplitView::removePane(int index) {
    if (index < 0 || index >= paneCount()) return false;
    // takeAt shifts later panes down one index.
    PaneRecord pane = d->panes.takeAt(index);
    QObject::disconnect(pane.connection);
    QWidget* widget = pane.widget.data();
    if (widget) {
        // The filter goes before hide() so the Hide does not re-lay out a pane that is on its way
        // out.
        widget->removeEventFilter(this);
        widget->hide();
        releasePane(pane, OwnedRelease::Delete);
    }
    // Handle indices shift, so a running drag would point at the wrong panes.
    cancelResize();
    layoutPanes();
    QPointer<SplitView> alive(this);
    emit paneRemoved(index, widget);
    if (!alive) return true;
    emit paneCountChanged(paneCount());
    if (!alive) return true;
    detail::notifySplitViewLayoutChanged(this);
    return true;
}

int SplitView::paneCount() const {
    return int(d->panes.size());
}

QWidget* SplitView::paneWidget(int index) const {
    if (index < 0 || index >= paneCount()) return nullptr;
    return d->panes.at(index).widget.data();
}

int SplitView::indexOfPane(const QWidget* widget) const {
    // Compares raw pointers, so a pane whose widget was destroyed is still found by its old
    // address.
    for (int i = 0; widget && i < paneCount(); ++i)
        if (d->panes.at(i).raw == widget) return i;
    return -1;
}

bool SplitView::setPaneConstraints(int index, int minimum, int size, int maximum) {
    if (index < 0 || index >= paneCount()) return false;
    PaneRecord& pane = d->panes[index];
    pane.minimum = minimum;
    pane.size = size;
    pane.maximum = maximum;
    // Inconsistent limits are repaired rather than rejected: min 100, size 50, max 80 becomes 100,
    // 100, 100.
    pane.normalise();
    layoutPanes();
    QPointer<SplitView> alive(this);
    emit paneConfigurationChanged(index);
    if (alive) detail::notifySplitViewHandlesChanged(this);
    return true;
}

int SplitView::paneMinimum(int index) const {
    return index >= 0 && index < paneCount() ? d->panes.at(index).minimum : 0;
}
int SplitView::paneSize(int index) const {
    return index >= 0 && index < paneCount() ? d->panes.at(index).size : 0;
}
int SplitView::paneMaximum(int index) const {
    return index >= 0 && index < paneCount() ? d->panes.at(index).maximum : 0;
}
QRect SplitView::paneGeometry(int index) const {
    return index >= 0 && index < paneCount() ? d->panes.at(index).geometry : QRect();
}

int SplitView::handleCount() const {
    return int(d->handleRects.size());
}

QRect SplitView::handleRect(int handle) const {
    return handle >= 0 && handle < handleCount() ? d->handleRects.at(handle) : QRect();
}

int SplitView::handleLeadingPane(int handle) const {
    return handle >= 0 && handle < d->handles.size() ? d->handles.at(handle).leading : -1;
}

int SplitView::handleTrailingPane(int handle) const {
    return handle >= 0 && handle < d->handles.size() ? d->handles.at(handle).trailing : -1;
}

// The laid-out length along the axis, falling back to the stored size when the pane has no
// geometry.
int SplitView::paneExtent(int index) const {
    if (index < 0 || index >= paneCount()) return 0;
    const PaneRecord& pane = d->panes.at(index);
    const int along = d->horizontal() ? pane.geometry.width() : pane.geometry.height();
    return along > 0 ? along : pane.size;
}

int SplitView::handleLeadingPaneSize(int handle) const {
    const int leading = handleLeadingPane(handle);
    return leading >= 0 && leading < paneCount() ? paneExtent(leading) : 0;
}

// The leading pane can grow until the trailing one reaches its minimum, capped by its own maximum.
// For example, extents 200 and 300 with a trailing minimum of 120 give min(380, leading maximum).
int SplitView::maximumLeadingPaneSize(int handle) const {
    const int l = handleLeadingPane(handle);
    const int r = handleTrailingPane(handle);
    if (l < 0 || r < 0 || l >= paneCount() || r >= paneCount()) return 0;
    return std::min(paneExtent(l) + paneExtent(r) - d->panes.at(r).minimum, d->panes.at(l).maximum);
}

// The mirror bound: for example, extents 200 and 300 with a trailing maximum of 350 give at least
// 150, or the leading minimum if larger.
int SplitView::minimumLeadingPaneSize(int handle) const {
    const int l = handleLeadingPane(handle);
    const int r = handleTrailingPane(handle);
    if (l < 0 || r < 0 || l >= paneCount() || r >= paneCount()) return 0;
    return std::max(paneExtent(l) + paneExtent(r) - d->panes.at(r).maximum, d->panes.at(l).minimum);
}

// Returns false when a slot deleted the view, so callers stop touching members.
bool SplitView::emitSizeChanges(int leading, int leadingBefore, int trailing, int trailingBefore) {
    QPointer<SplitView> alive(this);
    if (d->panes.at(leading).size != leadingBefore) {
        emit paneSizeChanged(leading, d->panes.at(leading).size);
        if (!alive) return false;
    }
    if (trailing < d->panes.size() && d->panes.at(trailing).size != trailingBefore) {
        emit paneSizeChanged(trailing, d->panes.at(trailing).size);
        if (!alive) return false;
    }
    return true;
}

// Returns false when disabled, for an unknown handle or when nothing changes. The trailing pane
// gets the remainder, so the pair's combined extent is kept. For example, 200/300 with a request
// of 450 and an upper bound of 380 gives 380/120.
bool SplitView::resizePanesAtHandle(int handle, int size) {
    if (!isEnabled()) return false;
    const int l = handleLeadingPane(handle);
    const int r = handleTrailingPane(handle);
    if (l < 0 || r < 0 || l >= paneCount() || r >= paneCount()) return false;
    const int target = std::max(minimumLeadingPaneSize(handle), std::min(size, maximumLeadingPaneSize(handle)));
    const int el = paneExtent(l);
    const int er = paneExtent(r);
    if (target == el) return false;
    const int leadingBefore = d->panes.at(l).size;
    const int trailingBefore = d->panes.at(r).size;
    d->panes[l].size = target;
    d->panes[r].size = el + er - target;
    d->panes[l].normalise();
    d->panes[r].normalise();
    layoutPanes();
    if (!emitSizeChanges(l, leadingBefore, r, trailingBefore)) return true;
    detail::notifySplitViewHandleChanged(this, handle);
    return true;
}

// --- layout --------------------------------------------------------------------------

QList<int> SplitView::visiblePaneIndices() const {
    // Uses isHidden, not isVisible, so panes count before the view itself is first shown.
    QList<int> visible;
    for (int i = 0; i < paneCount(); ++i) {
        const QWidget* w = d->panes.at(i).widget.data();
        if (w && !w->isHidden()) visible << i;
    }
    return visible;
}

// For example, width 500, three visible panes and handles of 8 leave 484. Non-fill sizes 150 + 200
// give the fill 134. At width 300 only 284 are available: the fill gets its minimum, say 50, so
// the total is 400, and the excess of 116 is cut from the end down to each pane's minimum, taking
// pane two to 84. Only the laid-out lengths shrink; stored sizes stay, so panes regain room when
// space returns.
void SplitView::layoutPanes() {
    d->layouting = true;
    d->handleRects.clear();
    d->handles.clear();
    const QList<int> visible = visiblePaneIndices();
    for (PaneRecord& pane : d->panes) pane.geometry = QRect();
    if (!visible.isEmpty()) {
        const bool horizontal = d->horizontal();
        int fill = visible.last();
        for (int i : visible) {
            if (d->panes.at(i).fill) {
                fill = i;
                break;
            }
        }
        const int total = horizontal ? width() : height();
        const int available = std::max(total - std::max(int(visible.size()) - 1, 0) * d->handleWidth, 0);
        QHash<int, int> lengths;
        int fixed = 0;
        for (int i : visible) {
            PaneRecord& pane = d->panes[i];
            pane.normalise();
            if (i == fill) continue;
            lengths[i] = pane.size;
            fixed += pane.size;
        }
        const PaneRecord& fillPane = d->panes.at(fill);
        lengths[fill] = std::max(fillPane.minimum, std::min(fillPane.maximum, available - fixed));
        int sum = 0;
        for (int i : visible) sum += lengths[i];
        if (sum > available) {
            int excess = sum - available;
            for (int k = int(visible.size()) - 1; k >= 0 && excess > 0; --k) {
                const int i = visible.at(k);
                const int cut = std::min(lengths[i] - d->panes.at(i).minimum, excess);
                lengths[i] -= cut;
                excess -= cut;
            }
        } else if (sum < available) {
            // Only the fill pane grows, up to its maximum; any rest stays blank at the far end.
            lengths[fill] += std::min(fillPane.maximum - lengths[fill], available - sum);
        }
        // Panes and handles are placed end to end, with one handle between each pair of
        // consecutive visible panes.
        int p = 0;
        for (int k = 0; k < visible.size(); ++k) {
            const int i = visible.at(k);
            const int length = lengths[i];
            const QRect g = horizontal ? QRect(p, 0, length, height()) : QRect(0, p, width(), length);
            d->panes[i].geometry = g;
            if (QWidget* w = d->panes.at(i).widget.data()) {
                // show() runs while layouting is set, so the filter ignores the resulting Show
                // event.
                w->setGeometry(g);
                w->show();
            }
            p += length;
            if (k + 1 < visible.size()) {
                d->handleRects << (horizontal ? QRect(p, 0, d->handleWidth, height())
                                              : QRect(0, p, width(), d->handleWidth));
                d->handles << HandleRecord{i, visible.at(k + 1)};
                p += d->handleWidth;
            }
        }
    }
    // The handle count may have shrunk; stale hover and active indices are dropped.
    if (d->hovered >= handleCount()) d->hovered = -1;
    if (d->active >= handleCount()) d->active = -1;
    if (d->hovered >= 0 || d->resizing)
        setCursor(d->horizontal() ? Qt::SplitHCursor : Qt::SplitVCursor);
    else
        unsetCursor();
    d->layouting = false;
    syncHandleWidgets();
    update();
}

// Keeps exactly one handle widget per handle rect: surplus is deleted from the end, missing ones
// are created, and each is re-indexed, placed and raised above the panes. Guarded pointers let
// widgets deleted elsewhere be skipped.
void SplitView::syncHandleWidgets() {
    while (d->handleWidgets.size() > d->handleRects.size()) {
        QPointer<detail::SplitViewHandle> last = d->handleWidgets.takeLast();
        delete last.data();
    }
    while (d->handleWidgets.size() < d->handleRects.size())
        d->handleWidgets << new detail::SplitViewHandle(this, int(d->handleWidgets.size()));
    for (int i = 0; i < d->handleWidgets.size(); ++i) {
        detail::SplitViewHandle* handle = d->handleWidgets.at(i).data();
        if (!handle) continue;
        handle->setHandleIndex(i);
        handle->setGeometry(d->handleRects.at(i));
        handle->show();
        handle->raise();
    }
}

// Along the axis: the stored sizes plus the handles, so 200 and 300 with one 8 px handle give 508.
// Across: the largest cross hint of the visible panes, and at least the default.
QSize SplitView::sizeHint() const {
    if (d->panes.isEmpty()) return d->defaultSizeHint;
    const bool horizontal = d->horizontal();
    const QList<int> visible = visiblePaneIndices();
    int main = std::max(int(visible.size()) - 1, 0) * d->handleWidth;
    int cross = 0;
    for (int i : visible) {
        main += d->panes.at(i).size;
        const QSize hint = d->panes.at(i).widget->sizeHint();
        cross = std::max(cross, horizontal ? hint.height() : hint.width());
    }
    cross = std::max(cross, horizontal ? d->defaultSizeHint.height() : d->defaultSizeHint.width());
    return horizontal ? QSize(main, cross) : QSize(cross, main);
}

// The same sum, built from pane minimums and minimum size hints.
QSize SplitView::minimumSizeHint() const {
    if (d->panes.isEmpty()) return d->defaultMinimumSizeHint;
    const bool horizontal = d->horizontal();
    const QList<int> visible = visiblePaneIndices();
    int main = std::max(int(visible.size()) - 1, 0) * d->handleWidth;
    int cross = 0;
    for (int i : visible) {
        main += d->panes.at(i).minimum;
        const QSize hint = d->panes.at(i).widget->minimumSizeHint();
        cross = std::max(cross, horizontal ? hint.height() : hint.width());
    }
    cross = std::max(cross, horizontal ? d->defaultMinimumSizeHint.height() : d->defaultMinimumSizeHint.width());
    return horizontal ? QSize(main, cross) : QSize(cross, main);
}

void SplitView::onThemeChanged() {
    FluentElement::onThemeChanged();
    // Handle colours come from the theme.
    update();
}

bool SplitView::eventFilter(QObject* watched, QEvent* event) {
    // A pane shown or hidden by outside code changes the visible set, so the layout is rebuilt;
    // the event always passes on.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && !d->layouting && !d->destroying) {
        for (const PaneRecord& pane : d->panes) {
            if (pane.raw != watched) continue;
            layoutPanes();
            detail::notifySplitViewLayoutChanged(this);
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SplitView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPanes();
    detail::notifySplitViewHandlesChanged(this);
}

// --- mouse ------------------------------------------------------------------------------

int SplitView::handleAt(const QPoint& point) const {
    // A disabled view reports no handle, so it gets no hover and no drag.
    if (!isEnabled()) return -1;
    for (int i = 0; i < d->handleRects.size(); ++i)
        if (d->handleRects.at(i).contains(point)) return i;
    return -1;
}

void SplitView::updateCursor() {
    if (d->hovered < 0 && !d->resizing)
        unsetCursor();
    else
        setCursor(d->horizontal() ? Qt::SplitHCursor : Qt::SplitVCursor);
}

void SplitView::cancelResize() {
    // Drag state is cleared even when no drag ran; resizingChanged fires only when one did.
    const bool wasResizing = d->resizing;
    d->clearDrag();
    // A grab taken at the press must not outlive the drag.
    if (mouseGrabber() == this) releaseMouse();
    if (!wasResizing) return;
    d->resizing = false;
    updateCursor();
    emit resizingChanged(false);
}

void SplitView::setHovered(int handle) {
    if (handle == d->hovered) return;
    d->hovered = handle;
    updateCursor();
    update();
}

// Snapshots the handle, its two panes, the press coordinate and both extents; the grab keeps moves
// arriving when the pointer leaves the view.
void SplitView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isEnabled()) {
        const QPoint p = event->position().toPoint();
        const int h = handleAt(p);
        if (h >= 0) {
            d->active = d->dragHandle = h;
            d->dragLeading = d->handles.at(h).leading;
            d->dragTrailing = d->handles.at(h).trailing;
            d->pressPosition = d->horizontal() ? p.x() : p.y();
            d->leadingStart = paneExtent(d->dragLeading);
            d->trailingStart = paneExtent(d->dragTrailing);
            QPointer<SplitView> alive(this);
            if (!d->resizing) {
                d->resizing = true;
                setCursor(d->horizontal() ? Qt::SplitHCursor : Qt::SplitVCursor);
                emit resizingChanged(true);
                if (!alive) return;
            }
            grabMouse();
            update();
            event->accept();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void SplitView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // The new leading length is the start extent plus the pointer delta, clamped so both panes
    // respect their limits within the press-time total. For example, 200/300 pressed at x 205 and
    // moved to 255 gives 250/250. When the limits cannot both hold, the leading pane keeps its
    // size.
    if (d->resizing && d->dragHandle >= 0 && d->dragLeading < paneCount() && d->dragTrailing < paneCount()) {
        const int l = d->dragLeading;
        const int r = d->dragTrailing;
        const int start = d->leadingStart;
        const int total = start + d->trailingStart;
        const int lower = std::max(d->panes.at(l).minimum, total - d->panes.at(r).maximum);
        const int upper = std::min(d->panes.at(l).maximum, total - d->panes.at(r).minimum);
        int leading = d->panes.at(l).size;
        if (lower <= upper)
            leading = std::max(lower, std::min(upper, start + (d->horizontal() ? p.x() : p.y()) - d->pressPosition));
        const int leadingBefore = d->panes.at(l).size;
        const int trailingBefore = d->panes.at(r).size;
        d->panes[l].size = leading;
        d->panes[r].size = total - leading;
        d->panes[l].normalise();
        d->panes[r].normalise();
        // Kept in a local so the notification names the dragged handle even if a size slot cancels
        // the drag.
        const int handle = d->dragHandle;
        layoutPanes();
        const bool changed = d->panes.at(l).size != leadingBefore || d->panes.at(r).size != trailingBefore;
        if (emitSizeChanges(l, leadingBefore, r, trailingBefore) && changed)
            detail::notifySplitViewHandleChanged(this, handle);
        event->accept();
        return;
    }
    // Without a drag, a move only updates the hover.
    setHovered(handleAt(p));
    QWidget::mouseMoveEvent(event);
}

void SplitView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !d->resizing) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Drag state is cleared only after resizingChanged, and hover is recomputed from the release
    // point, since the pointer may have left the handle.
    releaseMouse();
    d->resizing = false;
    updateCursor();
    QPointer<SplitView> alive(this);
    emit resizingChanged(false);
    if (!alive) return;
    d->clearDrag();
    setHovered(handleAt(event->position().toPoint()));
    update();
    event->accept();
}

void SplitView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    // The handle under the pointer on entry, mapped from global coordinates.
    setHovered(handleAt(mapFromGlobal(event->globalPosition().toPoint())));
}

void SplitView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // During a drag the hover is kept, so the resize cursor stays until release.
    if (!d->resizing && d->hovered >= 0) {
        d->hovered = -1;
        unsetCursor();
        update();
    }
}

// Colour priority: disabled, then dragged, then hovered, then the divider. The grip is centred
// across the handle and inset 4 px at both ends. For example, an 8x320 vertical-running handle
// with thickness 2 gets a 2x312 grip at left + 3, top + 4; radius t/2 rounds its ends.
void SplitView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const ThemeColors& colors = themeColors();
    const int t = d->handleVisualThickness;
    for (int i = 0; i < d->handleRects.size(); ++i) {
        const QRect r = d->handleRects.at(i);
        QColor colour = colors.strokeDivider;
        if (!isEnabled())
            colour = colors.textDisabled;
        else if (i == d->active)
            colour = colors.accentDefault;
        else if (i == d->hovered)
            colour = colors.strokeStrong;
        QRect grip;
        if (!r.isEmpty()) {
            if (d->horizontal()) {
                const int k = std::max(std::min(r.width(), t), 1);
                grip = QRect(r.left() + (r.width() - k) / 2, r.top() + 4, k, std::max(r.height() - 8, 0));
            } else {
                const int k = std::max(std::min(r.height(), t), 1);
                grip = QRect(r.left() + 4, r.top() + (r.height() - k) / 2, std::max(r.width() - 8, 0), k);
            }
        }
        painter.setBrush(colour);
        painter.drawRoundedRect(grip, t * 0.5, t * 0.5);
    }
}

}  // namespace fluent::collections
