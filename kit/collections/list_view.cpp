/*
 * Builds ListView on top of QListView and replaces Qt's press-to-select handling: a press only
 * marks a row, and the selection changes on a release over that same row. The selection pill and
 * the drag reorder are run by SelectionIndicator and DragReorder, and the overscroll by
 * OverscrollController. Each of these gets lambda hooks into the view. The view keeps them in step
 * through its own model, selection, scroll and resize callbacks. All state sits in ListViewPrivate
 * behind d. The header and footer are widgets laid over the viewport margins. paintEvent layers
 * the backdrop, the items (displaced while dragging), the pressed row, the pill or the drag, the
 * focus ring, the corner mask and the border.
 */
#include "kit/collections/list_view.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSet>
#include <QStandardItemModel>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <climits>
#include <cmath>

#include "kit/collections/default_list_item_delegate.h"
#include "kit/collections/item_view_support.h"
#include "kit/collections/list_view_p.h"
#include "kit/collections/overlay_scroll_bar.h"
#include "kit/core/motion_policy.h"
#include "kit/core/painting.h"
#include "kit/core/widget_utils.h"
#include "kit/scrolling/overscroll_controller.h"
#include "kit/scrolling/scroll_bar.h"

namespace fluent::collections {

namespace detail {

// Each side is rounded and clamped to the int range before conversion, since converting an
// out-of-range double to int is undefined. For example, 333 at ratio 1.5 gives 499.5, which rounds
// to 500.
QSize scaledSize(const QSize& size, double ratio) {
    const auto scale = [ratio](int v) {
        const double scaled = std::round(double(v) * ratio);
        if (scaled > double(INT_MAX)) return INT_MAX;
        if (scaled < double(INT_MIN)) return INT_MIN;
        return int(scaled);
    };
    return QSize(scale(size.width()), scale(size.height()));
}

}  // namespace detail

namespace {

// Only indexes with a model and non-negative row and column are treated as hits. Presses or
// releases on empty space fall through to Qt.
bool usableIndex(const QModelIndex& index) {
    return index.row() >= 0 && index.column() >= 0 && index.model();
}

}  // namespace

// All the hook lambdas capture this, so they are only valid while the view lives.
ListView::ListView(QWidget* parent) : QListView(parent), d(std::make_unique<ListViewPrivate>()) {
    detail::SelectionIndicator::Hooks pill;
    pill.model = [this] { return model(); };
    pill.rootIndex = [this] { return rootIndex(); };
    pill.selectionModel = [this] { return selectionModel(); };
    // This hook uses the base visualRect, which skips the override below, so the pill follows a
    // row's laid-out place and not its drag-displaced one.
    pill.itemRect = [this](const QModelIndex& index) { return QListView::visualRect(index); };
    pill.viewportRect = [this] { return viewport() ? viewport()->rect() : QRect(); };
    pill.isHorizontal = [this] { return flow() == QListView::LeftToRight; };
    pill.isRowHidden = [this](int row) { return isRowHidden(row); };
    pill.mode = [this] { return d->m_selectionMode; };
    // m_reorder is still null while the indicator is built here, so the hook checks it before use.
    pill.isDragging = [this] { return d->m_reorder && d->m_reorder->isDragging(); };
    pill.accent = [this] { return themeColors().accentDefault; };
    pill.refresh = [this] { repaintViewport(); };
    pill.progressChanged = [this] { emit selectedIndicatorProgressChanged(); };
    pill.directionChanged = [this] { emit selectedIndicatorMotionDirectionChanged(); };
    d->m_indicator = new detail::SelectionIndicator(std::move(pill), this);

    detail::DragReorder::Hooks drag;
    drag.model = [this] { return model(); };
    drag.rootIndex = [this] { return rootIndex(); };
    // Drag geometry is likewise measured from laid-out places, through the base visualRect.
    drag.rowRect = [this](int row) {
        return model() ? QListView::visualRect(model()->index(row, 0, rootIndex())) : QRect();
    };
    drag.indexAt = [this](const QPoint& point) { return indexAt(point); };
    drag.viewportWidth = [this] { return viewport()->width(); };
    drag.accent = [this] { return themeColors().accentDefault; };
    drag.makePixmap = [this](int row) { return makeDragPixmap(row); };
    drag.refresh = [this] { repaintViewport(); };
    // When a drag starts, the pressed highlight is dropped and the pill is re-synced with true.
    drag.started = [this] {
        setPressedHighlightRow(-1);
        d->m_indicator->sync(true);
    };
    // Current moves to the destination row, so keyboard navigation and the pill continue from
    // there. A slot on itemReordered may delete the view: the guard detects that and the hook
    // returns false, and this hook assumes a model is set.
    drag.moved = [this](int from, int to) {
        QAbstractItemView::setCurrentIndex(model()->index(to, 0, rootIndex()));
        QPointer<ListView> guard(this);
        emit itemReordered(from, to);
        return !guard.isNull();
    };
    d->m_reorder = new detail::DragReorder(std::move(drag), this);

    // Qt's own scroll bars are hidden; the overlay bars created below show their ranges instead.
    // Hover on the viewport lets the delegate receive the MouseOver state.
    setFrameStyle(0);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_MouseTracking);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setSpacing(2);

    setItemDelegate(new DefaultListItemDelegate(this));

    // Qt's mode is set through the base class directly. The kit's setSelectionMode takes the kit
    // enum and only acts on a change. Per-pixel scrolling keeps wheel steps and overscroll offsets
    // in pixels.
    QAbstractItemView::setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    // clicked can come from this class's own release handling or from the base handler, and both
    // reach itemClicked as just the row.
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { emit itemClicked(index.row()); });

    // The overlay bars are laid out again on every range change, since a range change can make a
    // bar appear or vanish.
    d->m_vBar = detail::createOverlayScrollBar(Qt::Vertical, this, verticalScrollBar(),
                                               QStringLiteral("fluentListViewScrollBar"));
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { layoutVerticalScrollBar(); });
    d->m_hBar = detail::createOverlayScrollBar(Qt::Horizontal, this, horizontalScrollBar(),
                                               QStringLiteral("fluentListViewHScrollBar"));
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { layoutHorizontalScrollBar(); });

    fluent::scrolling::OverscrollController::Callbacks callbacks;
    // The axis is chosen from flow() on every call, so a later setFlow needs no rewiring.
    callbacks.scrollBar = [this]() -> QScrollBar* {
        return flow() == QListView::LeftToRight ? horizontalScrollBar() : verticalScrollBar();
    };
    // A positive delta scrolls toward the start. The hook reports false when clamping left the
    // value unchanged: at value 0, a delta of 30 asks for -30, is clamped back to 0 and returns
    // false.
    callbacks.scrollBy = [this](double delta) {
        QScrollBar* bar = flow() == QListView::LeftToRight ? horizontalScrollBar() : verticalScrollBar();
        const int before = bar->value();
        bar->setValue(before - int(std::round(delta)));
        return bar->value() != before;
    };
    callbacks.refresh = [this] {
        repaintViewport();
        layoutVerticalScrollBar();
        layoutHorizontalScrollBar();
    };
    // This calls QListView::wheelEvent by name. Going through wheelEvent would hand the event back
    // to the controller.
    callbacks.baseWheelEvent = [this](QWheelEvent* event) { QListView::wheelEvent(event); };
    callbacks.isHorizontal = [this] { return flow() == QListView::LeftToRight; };
    d->m_overscroll = new fluent::scrolling::OverscrollController(viewport(), kWheelStep, callbacks, this);

    layoutVerticalScrollBar();
    layoutHorizontalScrollBar();
    applyTheme();
}

// The indicator is halted first, then the model connections are cut, since their lambdas capture
// this. Delegate and model are cleared through the base setters, so the indicator is neither reset
// nor asked to follow.
ListView::~ListView() {
    d->m_indicator->halt();
    disconnectModelSignals();
    setItemDelegate(nullptr);
    QAbstractItemView::setModel(nullptr);
}

// Guards against a missing viewport.
void ListView::repaintViewport() {
    if (viewport()) viewport()->update();
}

// ---- properties -------------------------------------------------------------

SelectionMode ListView::selectionMode() const {
    return d->m_selectionMode;
}

Typography::FontRole ListView::fontRole() const {
    return d->m_fontRole;
}

bool ListView::viewportHovered() const {
    return d->m_viewportHovered;
}

double ListView::selectedIndicatorProgress() const {
    return d->m_indicator->progress();
}

ListView::IndicatorMotionDirection ListView::selectedIndicatorMotionDirection() const {
    return d->m_indicator->direction();
}

bool ListView::selectedIndicatorAnimationEnabled() const {
    return d->m_indicator->animationEnabled();
}

bool ListView::selectionIndicatorVisible() const {
    return d->m_indicator->visible();
}

bool ListView::borderVisible() const {
    return d->m_borderVisible;
}

bool ListView::backgroundVisible() const {
    return d->m_backgroundVisible;
}

QWidget* ListView::header() const {
    return d->m_header;
}

QWidget* ListView::footer() const {
    return d->m_footer;
}

QString ListView::headerText() const {
    return d->m_headerText;
}

QString ListView::footerText() const {
    return d->m_footerText;
}

QString ListView::placeholderText() const {
    return d->m_placeholderText;
}

bool ListView::canReorderItems() const {
    return d->m_canReorderItems;
}

bool ListView::sectionEnabled() const {
    return d->m_sectionEnabled;
}

fluent::scrolling::ScrollBar* ListView::fluentVerticalScrollBar() const {
    return d->m_vBar;
}

fluent::scrolling::ScrollBar* ListView::fluentHorizontalScrollBar() const {
    return d->m_hBar;
}

int ListView::pressedRowForTesting() const {
    return d->m_pressedRow;
}

int ListView::pressedHighlightRowForTesting() const {
    return d->m_pressedHighlightRow;
}

const detail::SelectionIndicator& ListView::selectionIndicatorForTesting() const {
    return *d->m_indicator;
}

const detail::DragReorder& ListView::dragReorderForTesting() const {
    return *d->m_reorder;
}

QPixmap ListView::dragPixmapForTesting(int row) const {
    return makeDragPixmap(row);
}

// Reports false while no overscroll controller exists.
bool ListView::scrollChainingEnabled() const {
    return d->m_overscroll && d->m_overscroll->scrollChainingEnabled();
}

// The indicator is reset on every mode change. In Single mode the pill then follows the current
// selection. Multiple and Extended rebuild the per-row animations from empty selections once a
// selection model exists. None leaves the indicator reset.
void ListView::setSelectionMode(collections::SelectionMode mode) {
    if (mode == d->m_selectionMode) return;
    d->m_selectionMode = mode;
    detail::applySelectionMode(this, mode);
    d->m_indicator->reset();
    if (mode == collections::SelectionMode::Single) {
        d->m_indicator->follow();
    } else if ((mode == collections::SelectionMode::Multiple || mode == collections::SelectionMode::Extended) &&
               selectionModel()) {
        d->m_indicator->updateRowAnimations(QItemSelection(), QItemSelection());
    }
    emit selectionModeChanged();
}

void ListView::setFontRole(Typography::FontRole role) {
    if (role == d->m_fontRole) return;
    d->m_fontRole = role;
    applyTheme();
    emit fontRoleChanged();
}

// QListView::setFlow is not virtual, so this version runs only when called through ListView, not
// through a QListView pointer. The overscroll is reset because its axis changes. Per-pixel
// horizontal scrolling is switched on for LeftToRight and is not reverted afterwards.
void ListView::setFlow(QListView::Flow flow) {
    if (flow == QListView::flow()) return;
    if (d->m_overscroll) d->m_overscroll->reset();
    QListView::setFlow(flow);
    if (flow == QListView::LeftToRight) setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    if (d->m_selectionMode == collections::SelectionMode::Single) d->m_indicator->sync(true);
    layoutVerticalScrollBar();
    layoutHorizontalScrollBar();
    emit flowChanged();
}

// These setters emit only when the indicator reports that the value actually changed.
void ListView::setSelectedIndicatorAnimationEnabled(bool enabled) {
    if (d->m_indicator->setAnimationEnabled(enabled)) emit selectedIndicatorAnimationEnabledChanged();
}

void ListView::setSelectionIndicatorVisible(bool visible) {
    if (d->m_indicator->setVisible(visible)) emit selectionIndicatorVisibleChanged();
}

// Both the widget and its viewport are repainted, because the border involves both.
void ListView::setBorderVisible(bool visible) {
    if (visible == d->m_borderVisible) return;
    d->m_borderVisible = visible;
    update();
    repaintViewport();
    emit borderVisibleChanged();
}

void ListView::setBackgroundVisible(bool visible) {
    if (visible == d->m_backgroundVisible) return;
    d->m_backgroundVisible = visible;
    repaintViewport();
    emit backgroundVisibleChanged();
}

// Passing the same widget again returns false, so no signal is sent. An old widget is only hidden
// unless it is a label this view made, which is deleted later. labelOwned is cleared here, and
// applyEdgeText sets it after the call. The scroll bar is laid out last because its top depends on
// the header geometry.
bool ListView::replaceEdgeWidget(QPointer<QWidget>& slot, bool& labelOwned, QWidget* widget) {
    if (widget == slot) return false;
    if (slot) {
        slot->hide();
        if (labelOwned) slot->deleteLater();
    }
    slot = widget;
    labelOwned = false;
    if (widget) {
        widget->setParent(this);
        widget->show();
    }
    updateViewportMargins();
    layoutHeader();
    layoutFooter();
    layoutVerticalScrollBar();
    return true;
}

void ListView::setHeader(QWidget* widget) {
    if (replaceEdgeWidget(d->m_header, d->m_headerLabelOwned, widget)) emit headerChanged();
}

void ListView::setFooter(QWidget* widget) {
    if (replaceEdgeWidget(d->m_footer, d->m_footerLabelOwned, widget)) emit footerChanged();
}

// A text header or footer is a label of our own; a caller's widget is never reused for it.
void ListView::applyEdgeText(const QString& text, const QPointer<QWidget>& slot, bool& labelOwned,
                             void (ListView::*setEdge)(QWidget*), const QString& objectName) {
    // A label is reused only when this view made it and it is still a QLabel. Otherwise a new one
    // replaces the slot, so setHeader(w) followed by setHeaderText("A") hides w and puts a label
    // in its place. applyTheme runs because the text changes the label's size hint and therefore
    // the margins.
    if (!text.isEmpty()) {
        auto* label = qobject_cast<QLabel*>(slot.data());
        if (!labelOwned || !label) {
            label = new QLabel(this);
            label->setObjectName(objectName);
            label->setIndent(12);
            (this->*setEdge)(label);
            labelOwned = true;
        }
        label->setText(text);
        applyTheme();
    } else if (labelOwned) {
        (this->*setEdge)(nullptr);
    }
}

// The text is stored even when the edge shows a caller's widget; non-empty text then replaces that
// widget with a label.
void ListView::setHeaderText(const QString& text) {
    if (text == d->m_headerText) return;
    d->m_headerText = text;
    applyEdgeText(text, d->m_header, d->m_headerLabelOwned, &ListView::setHeader,
                  QStringLiteral("fluentListViewHeader"));
    emit headerTextChanged();
}

void ListView::setFooterText(const QString& text) {
    if (text == d->m_footerText) return;
    d->m_footerText = text;
    applyEdgeText(text, d->m_footer, d->m_footerLabelOwned, &ListView::setFooter,
                  QStringLiteral("fluentListViewFooter"));
    emit footerTextChanged();
}

void ListView::setPlaceholderText(const QString& text) {
    if (text == d->m_placeholderText) return;
    d->m_placeholderText = text;
    repaintViewport();
    emit placeholderTextChanged();
}

// The flag is read on each press and move, so changing it needs no other state change.
void ListView::setCanReorderItems(bool enabled) {
    if (enabled == d->m_canReorderItems) return;
    d->m_canReorderItems = enabled;
    emit canReorderItemsChanged();
}

void ListView::setScrollChainingEnabled(bool enabled) {
    if (!d->m_overscroll || enabled == d->m_overscroll->scrollChainingEnabled()) return;
    d->m_overscroll->setScrollChainingEnabled(enabled);
    emit scrollChainingEnabledChanged();
}

// There is no change check and no signal; the only effect is a repaint.
void ListView::setCurrentRowFocusRingPainted(bool painted) {
    d->m_currentRowFocusRing = painted;
    repaintViewport();
}

void ListView::setSectionEnabled(bool enabled) {
    // No section key provider exists, so sections never draw; the flag is kept for callers.
    if (enabled == d->m_sectionEnabled) return;
    d->m_sectionEnabled = enabled;
    repaintViewport();
    emit sectionEnabledChanged();
}

// ---- theme and layout -------------------------------------------------------

QFont ListView::roleFont(Typography::FontRole role) const {
    return typographyFont(typography(role));
}

void ListView::onThemeChanged() {
    applyTheme();
}

// Only labels this view owns are styled: the header in the Subtitle font with textPrimary, the
// footer in Caption with textSecondary. The margins and edge layout are recomputed because the
// fonts change their size hints.
void ListView::applyTheme() {
    const ThemeColors& colors = themeColors();
    detail::applyItemViewPalette(this, colors, roleFont(d->m_fontRole));
    if (d->m_headerLabelOwned)
        detail::styleHeaderLabel(qobject_cast<QLabel*>(d->m_header.data()), roleFont(Typography::FontRole::Subtitle),
                                 colors.textPrimary);
    if (d->m_footerLabelOwned)
        detail::styleHeaderLabel(qobject_cast<QLabel*>(d->m_footer.data()), roleFont(Typography::FontRole::Caption),
                                 colors.textSecondary);
    updateViewportMargins();
    layoutHeader();
    layoutFooter();
    if (d->m_selectionMode == collections::SelectionMode::Single) d->m_indicator->sync(false);
    update();
}

void ListView::updateViewportMargins() {
    // Each visible edge widget takes its size hint plus 8 pixels. A header hint of 20 gives a top
    // margin of 28, and layoutHeader gives the header a height of 28 at y 0, covering that strip.
    // isHidden, unlike isVisible, also works before the view is shown.
    const int top = (d->m_header && !d->m_header->isHidden()) ? d->m_header->sizeHint().height() + 8 : 0;
    const int bottom = (d->m_footer && !d->m_footer->isHidden()) ? d->m_footer->sizeHint().height() + 8 : 0;
    setViewportMargins(0, top, 0, bottom);
}

void ListView::layoutHeader() {
    if (!d->m_header || d->m_header->isHidden()) return;
    d->m_header->setGeometry(0, 0, width(), d->m_header->sizeHint().height() + 8);
    d->m_header->raise();
}

void ListView::layoutFooter() {
    if (!d->m_footer || d->m_footer->isHidden()) return;
    const int h = d->m_footer->sizeHint().height() + 8;
    // The footer sits flush with the bottom edge, at height minus its own height.
    d->m_footer->setGeometry(0, height() - h, width(), h);
    d->m_footer->raise();
}

void ListView::layoutScrollBars() {
    layoutVerticalScrollBar();
    layoutHorizontalScrollBar();
}

void ListView::layoutVerticalScrollBar() {
    // The bar starts at the header's bottom edge. geometry().bottom() is y+height-1, so a header
    // spanning 0..27 gives 27.
    const int top = (d->m_header && !d->m_header->isHidden()) ? d->m_header->geometry().bottom() : rect().top();
    detail::layoutOverlayVerticalBar(this, d->m_vBar, top, 2);
}

void ListView::layoutHorizontalScrollBar() {
    detail::layoutOverlayHorizontalBar(this, d->m_hBar, 0, 0);
}

// ---- mouse ------------------------------------------------------------------

void ListView::setPressedHighlightRow(int row) {
    // Repaints only when the row actually changes.
    if (row == d->m_pressedHighlightRow) return;
    d->m_pressedHighlightRow = row;
    repaintViewport();
}

// Whenever the focus cue changes state, the viewport is repainted so the focus ring appears or
// disappears.
bool ListView::event(QEvent* event) {
    if (d->m_focusCue.observe(event)) viewport()->update();
    return QListView::event(event);
}

// Mouse events on the viewport reach this handler through viewportEvent, not event(), so the focus
// cue is fed here as well. Each press clears the old press and cancels any drag before anything
// else happens.
void ListView::mousePressEvent(QMouseEvent* event) {
    if (d->m_focusCue.observe(event)) viewport()->update();
    d->m_pressedRow = -1;
    setPressedHighlightRow(-1);
    d->m_reorder->cancel();
    if (event->button() != Qt::LeftButton) {
        QAbstractItemView::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (!usableIndex(index)) {
        QAbstractItemView::mousePressEvent(event);
        return;
    }
    // A left press on a row calls no base handler, so it changes no selection; selection happens
    // on release. With reordering off, -1 is passed so no drag can start. The event is accepted
    // only if no slot on pressed deleted the view.
    d->m_pressedRow = index.row();
    setPressedHighlightRow(index.row());
    d->m_reorder->press(d->m_canReorderItems ? index.row() : -1, pos);
    setFocus(Qt::MouseFocusReason);
    QPointer<ListView> guard(this);
    emit pressed(index);
    if (guard) event->accept();
}

void ListView::mouseMoveEvent(QMouseEvent* event) {
    // The drag gets the move first and, when it consumes it, nothing else runs. Otherwise, during
    // a left press the highlight follows the pointer: press row 3 and move over row 5, and row 5
    // is highlighted, but not sunken.
    if (d->m_reorder->handleMove(event, d->m_canReorderItems)) return;
    if (d->m_pressedRow < 0 || !(event->buttons() & Qt::LeftButton)) {
        QListView::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const QModelIndex index = indexAt(event->position().toPoint());
    setPressedHighlightRow(usableIndex(index) ? index.row() : -1);
}

void ListView::mouseReleaseEvent(QMouseEvent* event) {
    // When drop reports false, this view is left untouched.
    if (d->m_reorder->isDragging() && event->button() == Qt::LeftButton) {
        if (!d->m_reorder->drop()) return;
        d->m_pressedRow = -1;
        setPressedHighlightRow(-1);
        d->m_indicator->sync(true);
        repaintViewport();
        event->accept();
        return;
    }
    // A click needs the release to land on the pressed row. Pressing row 2 and releasing on row 4
    // only clears the press state, with no selection change and no clicked. The guard returns
    // early if a slot on clicked deleted the view.
    if (event->button() == Qt::LeftButton && d->m_pressedRow >= 0) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (usableIndex(index) && index.row() == d->m_pressedRow) {
            applyClickSelection(index, event->modifiers());
            QPointer<ListView> guard(this);
            emit clicked(index);
            if (!guard) return;
        }
        d->m_pressedRow = -1;
        setPressedHighlightRow(-1);
        d->m_reorder->cancel();
        event->accept();
        return;
    }
    // Releases of other buttons clear the press and drag state only when reordering is on, and
    // then go to the base handler.
    if (d->m_canReorderItems) {
        d->m_pressedRow = -1;
        setPressedHighlightRow(-1);
        d->m_reorder->cancel();
    }
    QListView::mouseReleaseEvent(event);
}

void ListView::enterEvent(QEnterEvent* event) {
    if (!d->m_viewportHovered) {
        d->m_viewportHovered = true;
        emit viewportHoveredChanged();
    }
    QWidget::enterEvent(event);
}

void ListView::leaveEvent(QEvent* event) {
    if (d->m_viewportHovered) {
        d->m_viewportHovered = false;
        emit viewportHoveredChanged();
    }
    // Leaving drops the highlight but keeps m_pressedRow, so moving back in with the button held
    // highlights the row again.
    if (d->m_pressedRow >= 0 && d->m_pressedHighlightRow != -1) setPressedHighlightRow(-1);
    QWidget::leaveEvent(event);
}

// Items that are disabled or not selectable change neither the selection nor current. Meta counts
// as Ctrl.
void ListView::applyClickSelection(const QModelIndex& index, Qt::KeyboardModifiers modifiers) {
    QItemSelectionModel* sm = selectionModel();
    if (!sm || !usableIndex(index)) return;
    const Qt::ItemFlags flags = index.model()->flags(index);
    if (!flags.testFlag(Qt::ItemIsEnabled) || !flags.testFlag(Qt::ItemIsSelectable)) return;
    using SM = QItemSelectionModel;
    const bool ctrl = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    switch (d->m_selectionMode) {
        case collections::SelectionMode::None:
            // In None mode only current moves.
            sm->setCurrentIndex(index, SM::NoUpdate);
            break;
        case collections::SelectionMode::Single:
            sm->setCurrentIndex(index, SM::ClearAndSelect | SM::Current | SM::Rows);
            break;
        case collections::SelectionMode::Multiple:
            sm->select(index, SM::Toggle | SM::Rows);
            sm->setCurrentIndex(index, SM::NoUpdate);
            break;
        // A Shift-click selects from the current row to the clicked one: with current at 2,
        // Shift-clicking 5 selects rows 2 to 5 and clears the rest, while adding Ctrl keeps the
        // existing selection. Current then moves with NoUpdate, so the clicked row becomes the
        // anchor for the next Shift-click.
        case collections::SelectionMode::Extended:
            if ((modifiers & Qt::ShiftModifier) && model()) {
                const QModelIndex current = sm->currentIndex();
                const QModelIndex anchor = current.isValid() ? current : index;
                const int top = std::min(anchor.row(), index.row());
                const int bottom = std::max(anchor.row(), index.row());
                const QItemSelection range(model()->index(top, index.column(), index.parent()),
                                           model()->index(bottom, index.column(), index.parent()));
                sm->select(range, (ctrl ? SM::Select : SM::ClearAndSelect) | SM::Rows);
                sm->setCurrentIndex(index, SM::NoUpdate);
            } else if (ctrl) {
                sm->select(index, SM::Toggle | SM::Rows);
                sm->setCurrentIndex(index, SM::NoUpdate);
            } else {
                sm->setCurrentIndex(index, SM::ClearAndSelect | SM::Current | SM::Rows);
            }
            break;
    }
}

// ---- painting ---------------------------------------------------------------

void ListView::paintEvent(QPaintEvent* event) {
    const ThemeColors& colors = themeColors();
    QWidget* vp = viewport();
    const QRect vr = vp->rect();
    detail::paintItemViewBackdrop(this, d->m_backgroundVisible, d->m_placeholderText, roleFont(d->m_fontRole), colors);

    // The flag makes visualRect return displaced rectangles only while the base class paints the
    // items, so hit testing and other callers still see the laid-out places.
    d->m_paintingWithOffsets = d->m_reorder->hasOffsets();
    QListView::paintEvent(event);
    d->m_paintingWithOffsets = false;

    QPainter painter(vp);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pressed row is painted again by the delegate, on top of the base painting, with
    // MouseOver set and Sunken while the pointer is still over it.
    if (d->m_pressedRow >= 0 && d->m_pressedHighlightRow >= 0) paintPressedRow(&painter);
    // During a drag the pill is not painted and the drag paints instead.
    if (!d->m_reorder->isDragging()) {
        d->m_indicator->paint(&painter);
    } else {
        d->m_reorder->paint(&painter);
    }
    // Keyboard users see which row the arrows, Space and Enter act on, in every selection mode.
    if (d->m_currentRowFocusRing && hasFocus() && d->m_focusCue.active() && currentIndex().isValid()) {
        // The ring is inset by 2.5 pixels at the sides and 1.5 at the top and bottom, and is drawn
        // only if the current row is visible in the viewport.
        const QRect current = visualRect(currentIndex());
        if (!current.isEmpty() && current.intersects(vr))
            paintFocusRing(&painter, QRectF(current).adjusted(2.5, 1.5, -2.5, -1.5), radiusTokens().control, colors);
    }
    // The corners are masked whenever either a border or a background is shown.
    if (d->m_borderVisible || d->m_backgroundVisible) {
        detail::paintCornerMask(&painter, this, kCornerRadius, colors.bgCanvas);
    }
    if (d->m_borderVisible && d->m_backgroundVisible) {
        // A row cut by the edge stays inside the border: the border is translucent.
        QPainterPath outer;
        // The inner radius is one less than the outer, which keeps the 1-pixel ring between the
        // two even along the curves.
        outer.addRoundedRect(QRectF(vr), kCornerRadius, kCornerRadius);
        QPainterPath inner;
        inner.addRoundedRect(QRectF(vr).adjusted(1, 1, -1, -1), kCornerRadius - 1, kCornerRadius - 1);
        painter.fillPath(outer.subtracted(inner), colors.bgLayer);
    }
    if (d->m_borderVisible) {
        QPen pen(colors.strokeDefault, 1, Qt::SolidLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset puts the 1-pixel pen on pixel centres.
        painter.drawRoundedRect(QRectF(vr).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    }
}

void ListView::paintPressedRow(QPainter* painter) {
    // A highlight row left behind by removed rows fails this bounds check and draws nothing.
    if (!model() || d->m_pressedHighlightRow < 0 || d->m_pressedHighlightRow >= model()->rowCount(rootIndex())) return;
    const QModelIndex index = model()->index(d->m_pressedHighlightRow, modelColumn(), rootIndex());
    const QRect r = visualRect(index);
    if (r.isEmpty() || !r.intersects(viewport()->rect())) return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = r;
    option.widget = viewport();
    option.font = font();
    option.state.setFlag(QStyle::State_Enabled, isEnabled());
    option.state.setFlag(QStyle::State_Selected, selectionModel() && selectionModel()->isSelected(index));
    option.state |= QStyle::State_MouseOver;
    option.state.setFlag(QStyle::State_Sunken, d->m_pressedHighlightRow == d->m_pressedRow);
    option.state.setFlag(QStyle::State_Active, hasFocus());
    if (QAbstractItemDelegate* delegate = itemDelegate()) delegate->paint(painter, option, index);
}

// ---- scrolling and geometry -------------------------------------------------

void ListView::wheelEvent(QWheelEvent* event) {
    // Every wheel event goes to the overscroll controller, which calls back into the base handler
    // through its baseWheelEvent hook.
    d->m_overscroll->handleWheel(event);
}

int ListView::horizontalOffset() const {
    const int base = QListView::horizontalOffset();
    // The rounded overscroll offset is subtracted along the flow axis only. A base of 0 with an
    // overscroll of 12.4 gives -12, and the items are drawn 12 pixels further in.
    if (d->m_overscroll && flow() == QListView::LeftToRight) return base - int(std::round(d->m_overscroll->offset()));
    return base;
}

int ListView::verticalOffset() const {
    const int base = QListView::verticalOffset();
    if (d->m_overscroll && flow() == QListView::TopToBottom) return base - int(std::round(d->m_overscroll->offset()));
    return base;
}

// The pill is re-synced after every scroll so it stays on its row.
void ListView::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    d->m_indicator->sync(false);
}

void ListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    layoutVerticalScrollBar();
    layoutHorizontalScrollBar();
    layoutHeader();
    layoutFooter();
    d->m_indicator->sync(false);
}

void ListView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateViewportMargins();
    layoutVerticalScrollBar();
    layoutHorizontalScrollBar();
    layoutHeader();
    layoutFooter();
    // Bringing the current row into view happens before the indicator is synced, so the pill is
    // measured at the scrolled position.
    if (currentIndex().isValid()) scrollTo(currentIndex(), QAbstractItemView::EnsureVisible);
    if (d->m_selectionMode == collections::SelectionMode::Single) {
        d->m_indicator->follow();
        d->m_indicator->sync(true);
    } else if (d->m_selectionMode == collections::SelectionMode::Multiple ||
               d->m_selectionMode == collections::SelectionMode::Extended) {
        d->m_indicator->updateRowAnimations(QItemSelection(), QItemSelection());
    }
    // This runs once the events queued by showing have been processed, so the bars and the pill
    // are measured again after Qt's delayed item layout has had its chance to run. Using this as
    // the context drops the call if the view is destroyed first.
    QTimer::singleShot(0, this, [this] {
        layoutVerticalScrollBar();
        layoutHorizontalScrollBar();
        d->m_indicator->sync(true);
    });
}

// ---- model and selection model ----------------------------------------------

void ListView::setModel(QAbstractItemModel* newModel) {
    // The old model's connections are cut and the indicator is reset before the swap, so it holds
    // no indexes into the outgoing model.
    disconnectModelSignals();
    d->m_indicator->reset();
    QAbstractItemView::setModel(newModel);
    if (newModel) connectModelSignals(newModel);
    d->m_indicator->follow();
}

void ListView::connectModelSignals(QAbstractItemModel* m) {
    // Resets and removals reset the indicator, since its indexes may no longer exist; moves and
    // layout changes only re-sync it. Insertions are not connected.
    const auto reset = [this] { d->m_indicator->reset(); };
    const auto sync = [this] { d->m_indicator->sync(true); };
    d->m_modelConnections[0] = connect(m, &QAbstractItemModel::modelAboutToBeReset, this, reset);
    d->m_modelConnections[1] = connect(m, &QAbstractItemModel::modelReset, this, reset);
    d->m_modelConnections[2] = connect(m, &QAbstractItemModel::rowsAboutToBeRemoved, this, reset);
    d->m_modelConnections[3] = connect(m, &QAbstractItemModel::rowsMoved, this, sync);
    d->m_modelConnections[4] = connect(m, &QAbstractItemModel::layoutChanged, this, sync);
}

void ListView::disconnectModelSignals() {
    // Disconnecting a slot that was never filled simply returns false, and each slot is cleared so
    // a second call does nothing.
    for (QMetaObject::Connection& c : d->m_modelConnections) {
        disconnect(c);
        c = QMetaObject::Connection();
    }
}

void ListView::setSelectionModel(QItemSelectionModel* sm) {
    d->m_indicator->reset();
    QAbstractItemView::setSelectionModel(sm);
    d->m_indicator->follow();
}

// Only Single mode follows the current selection; every other mode, None included, updates the
// per-row animations from the change.
void ListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QListView::selectionChanged(selected, deselected);
    if (d->m_selectionMode == collections::SelectionMode::Single) {
        d->m_indicator->follow();
    } else {
        d->m_indicator->updateRowAnimations(selected, deselected);
    }
}

void ListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QListView::currentChanged(current, previous);
    d->m_indicator->follow(previous);
}

// ---- drag reorder -----------------------------------------------------------

QRect ListView::visualRect(const QModelIndex& index) const {
    // Rectangles are displaced only during the item paint in paintEvent; at all other times the
    // base result is returned.
    QRect rect = QListView::visualRect(index);
    if (!d->m_paintingWithOffsets || !index.isValid()) return rect;
    return d->m_reorder->displaced(index.row(), rect);
}

QPixmap ListView::makeDragPixmap(int row) const {
    if (!model() || row < 0 || row >= model()->rowCount(rootIndex())) return QPixmap();
    const QModelIndex index = model()->index(row, 0, rootIndex());
    const QRect rect = QListView::visualRect(index);
    if (rect.isEmpty()) return QPixmap();
    QAbstractItemDelegate* delegate = itemDelegate();
    const double ratio = devicePixelRatioF();
    const int rowHeight = rect.height();
    QPixmap pixmap(detail::scaledSize(QSize(viewport()->width(), rowHeight), ratio));
    pixmap.setDevicePixelRatio(ratio);
    QColor fill = themeColors().bgLayer;
    // The nearest ancestor that has fluentSurfaceColor ends the search. Its colour is used only if
    // it is valid and not fully transparent; otherwise the theme's bgLayer stays.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        const QVariant surface = w->property("fluentSurfaceColor");
        if (!surface.isValid()) continue;
        const QColor color = surface.value<QColor>();
        if (color.isValid() && color.alpha() > 0) fill = color;
        break;
    }
    pixmap.fill(fill);
    if (!delegate) return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QStyleOptionViewItem option;
    const_cast<ListView*>(this)->initViewItemOption(&option);
    // The row is painted at the origin as selected and enabled, without hover, whatever its live
    // state.
    option.rect = QRect(0, 0, viewport()->width(), rowHeight);
    option.state &= ~QStyle::State_MouseOver;
    option.state |= QStyle::State_Selected | QStyle::State_Enabled;
    delegate->paint(&painter, option, index);
    return pixmap;
}

}  // namespace fluent::collections
