/*
 * Implements the file list view and its private state: the row rules read the model's roles, and
 * the private object keeps per-row hover and progress animations, measured row heights and the
 * hovered or pressed row button, all keyed by persistent indexes. One 16 ms timer drives every
 * animation through tickAnimations, which repaints each animated row, drops finished, hidden or
 * foreign entries, and stops itself once both tables are empty. The delegate reports heights
 * through recordRowHeight and reads displayedProgress and hoverProgress while painting. The mouse
 * and key handlers hit-test the delegate's row layout and turn button clicks, Delete and Control+R
 * into removeRequested and retryRequested. Model resets, width changes, theme changes, hiding and
 * loss of activation discard cached state.
 */
#include "kit/collections/file_list_view.h"

#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <cmath>

#include "kit/collections/file_list_accessible.h"
#include "kit/collections/file_list_item_delegate.h"
#include "kit/collections/file_list_view_p.h"
#include "kit/core/motion_policy.h"

namespace fluent::collections {

namespace detail {

// A row can be acted on only when the view is enabled and the index is a valid, enabled row of the
// view's current model whose parent is the root index; indexes from another model or a nested
// parent are refused.
bool isUsableRow(const QAbstractItemView* view, const QModelIndex& index) {
    if (!view || view->testAttribute(Qt::WA_Disabled) || !index.isValid()) return false;
    if (index.model() != view->model() || index.parent() != view->rootIndex()) return false;
    return index.flags().testFlag(Qt::ItemIsEnabled);
}

// Any status other than Uploading or Rejected, including a missing role, which reads as 0, counts
// as Ready.
FileListView::Status rowStatus(const QModelIndex& index) {
    switch (index.data(FileListView::StatusRole).toInt()) {
        case FileListView::Uploading:
            return FileListView::Uploading;
        case FileListView::Rejected:
            return FileListView::Rejected;
        default:
            return FileListView::Ready;
    }
}

double rowProgress(const QModelIndex& index) {
    const double value = index.data(FileListView::ProgressRole).toDouble();
    if (!std::isfinite(value)) return 0.0;
    return std::clamp(value, 0.0, 1.0);
}

// A row with no RemovableRole data counts as removable; only an explicit false blocks removal.
bool isRemovable(const QModelIndex& index) {
    const QVariant value = index.data(FileListView::RemovableRole);
    return !value.isValid() || value.toBool();
}

// Retry needs both a Rejected status and a true RetryableRole; an absent role reads as false.
bool isRetryable(const QModelIndex& index) {
    return rowStatus(index) == FileListView::Rejected && index.data(FileListView::RetryableRole).toBool();
}

// Eases out with a cubic curve over t, the elapsed share of duration clamped to 0..1. For from 0,
// to 1, duration 160 and 80 ms elapsed, t is 0.5 and the value is 1 - 0.125 = 0.875. A duration
// below 1 yields the end value at once.
double ValueAnimation::valueAt(qint64 now) const {
    double t = duration < 1 ? 1.0 : std::clamp(double(now - start) / double(duration), 0.0, 1.0);
    const double eased = 1.0 - std::pow(1.0 - t, 3.0);
    return from + (to - from) * eased;
}

}  // namespace detail

using namespace detail;

// ---- private state ------------------------------------------------------------

FileListViewPrivate::FileListViewPrivate(FileListView* v) : view(v) {
    // About 60 ticks a second; the precise timer type asks for millisecond accuracy.
    tickTimer.setInterval(16);
    tickTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tickTimer, &QTimer::timeout, view, [this] { tickAnimations(); });
    // Every ValueAnimation start time and valueAt call reads this one clock, in milliseconds since
    // construction.
    clock.start();
}

// Animation needs the property on, the view shown, enabled and in the active window, and the
// motion policy's consent; otherwise changes are shown at their end value.
bool FileListViewPrivate::animationsAllowed() const {
    if (!animationEnabled || !view->testAttribute(Qt::WA_WState_Visible) || view->testAttribute(Qt::WA_Disabled))
        return false;
    if (!view->isActiveWindow()) return false;
    return MotionPolicy::instance()->shouldAnimate(true, MotionPolicy::Kind::Transition);
}

// Zero when animations are not allowed, so a new animation is already finished and the next tick
// erases it.
int FileListViewPrivate::animationDuration() const {
    return animationsAllowed() ? MotionPolicy::instance()->effectiveDuration(kAnimationDuration, true) : 0;
}

bool FileListViewPrivate::isVisibleRow(const QPersistentModelIndex& index) const {
    if (!index.isValid() || index.model() != view->model()) return false;
    return view->visualRect(index).intersects(view->viewport()->rect());
}

// Builds the same row layout the delegate uses, from the row's visual rect and the view's
// direction; the remove rect is tested before the retry rect, and unusable rows never report a
// button.
int FileListViewPrivate::hitTestRowButton(const QModelIndex& index, const QPoint& point) const {
    if (!isUsableRow(view, index)) return NoRowButton;
    const FileListRowLayout layout = fileListRowLayout(QRectF(view->visualRect(index)), index, view->layoutDirection());
    if (layout.remove.contains(point)) return RemoveRowButton;
    if (layout.retry.contains(point)) return RetryRowButton;
    return NoRowButton;
}

// A running hover animation wins; without one, the hovered row reads 1 and every other row 0.
double FileListViewPrivate::hoverProgress(const QModelIndex& index) const {
    const auto it = hoverAnimations.constFind(QPersistentModelIndex(index));
    if (it != hoverAnimations.constEnd()) return it->valueAt(clock.elapsed());
    return index.isValid() && QPersistentModelIndex(index) == hoveredIndex ? 1.0 : 0.0;
}

// Called while painting: the shown value is stored in shownProgress so animateProgressChanges can
// start the next animation from what is on screen. Only painted rows are tracked.
double FileListViewPrivate::displayedProgress(const QModelIndex& index, double target) {
    const QPersistentModelIndex key(index);
    const auto it = progressAnimations.constFind(key);
    const double value = it != progressAnimations.constEnd() ? it->valueAt(clock.elapsed()) : target;
    shownProgress.insert(key, value);
    return value;
}

// Rows never measured read the 64-pixel default.
int FileListViewPrivate::measuredHeight(const QModelIndex& index) const {
    return measuredHeights.value(QPersistentModelIndex(index), kDefaultRowHeight);
}

// Only changes are recorded, and the default height is stored as absence, so
// measuredRowCountForTesting counts just the rows that differ from 64. Many reports in one paint
// pass are coalesced into a single zero-delay relayout.
void FileListViewPrivate::recordRowHeight(const QModelIndex& index, int height) {
    const QPersistentModelIndex key(index);
    if (height == measuredHeights.value(key, kDefaultRowHeight)) return;
    if (height == kDefaultRowHeight)
        measuredHeights.remove(key);
    else
        measuredHeights.insert(key, height);
    pendingHeights.insert(key);
    if (relayoutScheduled) return;
    relayoutScheduled = true;
    QTimer::singleShot(0, view, [this] { flushPendingHeights(); });
}

// One surviving index of the current model is enough to relayout all items; if every pending index
// is gone or belongs to a replaced model, no relayout happens.
void FileListViewPrivate::flushPendingHeights() {
    relayoutScheduled = false;
    const QSet<QPersistentModelIndex> taken = std::exchange(pendingHeights, {});
    for (const QPersistentModelIndex& index : taken) {
        if (index.isValid() && index.model() == view->model()) {
            view->scheduleDelayedItemsLayout();
            return;
        }
    }
}

void FileListViewPrivate::clearHeights() {
    measuredHeights.clear();
    pendingHeights.clear();
}

// After rows are removed, heights keyed by indexes that became invalid are erased, and the tick
// drops animations of those rows too.
void FileListViewPrivate::dropInvalidHeights() {
    for (auto it = measuredHeights.begin(); it != measuredHeights.end();) {
        if (!it.key().isValid())
            it = measuredHeights.erase(it);
        else
            ++it;
    }
    tickAnimations();
}

void FileListViewPrivate::makeRowCurrent(FileListView* view, const QModelIndex& index) {
    if (!isUsableRow(view, index)) return;
    QPointer<QItemSelectionModel> sm = view->selectionModel();
    if (!sm) return;
    // A slot may delete the view while the selection changes; its selection
    // model must not die with it in the middle of the call.
    const bool detached = sm->parent() == view;
    if (detached) sm->setParent(nullptr);
    QPointer<FileListView> guard(view);
    sm->setCurrentIndex(index, view->selectionCommand(index, nullptr));
    // Afterwards the selection model goes back to the view if the view survived; if the view is
    // gone, the orphaned model is deleted later.
    if (!detached || !sm) return;
    if (guard)
        sm->setParent(view);
    else
        sm->deleteLater();
}

// Each button acts only if its row still allows it at click time, so a row that became unremovable
// or stopped being retryable emits nothing.
void FileListViewPrivate::activateRowButton(FileListView* view, const QModelIndex& index, int button) {
    if (!isUsableRow(view, index)) return;
    if (button == RemoveRowButton && isRemovable(index)) emit view->removeRequested(index);
    if (button == RetryRowButton && isRetryable(index)) emit view->retryRequested(index);
}

// Moving to another button within the hovered row only repaints that row. Moving to another row
// fades the old one out from its current level, or from 1 if fully hovered, and fades the new one
// in from its current level, or from 0, so reversing mid-fade does not jump.
void FileListViewPrivate::updateHover(const QModelIndex& index, const QPoint& point) {
    const QPersistentModelIndex key(index);
    const int button = hitTestRowButton(index, point);
    if (key == hoveredIndex && button == hoveredButton) return;
    hoveredButton = button;
    if (key == hoveredIndex) {
        if (index.isValid()) view->viewport()->update(view->visualRect(index));
        return;
    }
    const qint64 now = clock.elapsed();
    const int duration = animationDuration();
    if (hoveredIndex.isValid()) {
        const auto it = hoverAnimations.constFind(hoveredIndex);
        const double from = it != hoverAnimations.constEnd() ? it->valueAt(now) : 1.0;
        hoverAnimations.insert(hoveredIndex, ValueAnimation{from, 0.0, now, duration});
    }
    hoveredIndex = key;
    if (key.isValid()) {
        const auto it = hoverAnimations.constFind(key);
        const double from = it != hoverAnimations.constEnd() ? it->valueAt(now) : 0.0;
        hoverAnimations.insert(key, ValueAnimation{from, 1.0, now, duration});
    }
    // The tick repaints both rows at once and, with a zero duration, erases their animations
    // immediately; the timer starts only if some remain.
    tickAnimations();
    if (!hoverAnimations.isEmpty()) tickTimer.start();
}

// Only rows the delegate has painted are in shownProgress, so unpainted rows never animate.
// Entries no longer in view are dropped here; the rest inside topLeft..bottomRight under the same
// parent animate from their shown value to the new rowProgress.
void FileListViewPrivate::animateProgressChanges(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    const qint64 now = clock.elapsed();
    const QList<QPersistentModelIndex> keys = shownProgress.keys();
    for (const QPersistentModelIndex& index : keys) {
        if (!isVisibleRow(index)) {
            progressAnimations.remove(index);
            shownProgress.remove(index);
            continue;
        }
        if (index.parent() != topLeft.parent() || index.row() < topLeft.row() || index.row() > bottomRight.row())
            continue;
        const auto it = progressAnimations.constFind(index);
        const double current = it != progressAnimations.constEnd() ? it->valueAt(now) : shownProgress.value(index);
        const double target = rowProgress(index);
        // The +1 shift lets qFuzzyCompare judge values near 0, which it cannot do directly. With
        // no real change or no motion allowed, the row takes its target on the repaint below.
        if (qFuzzyCompare(current + 1.0, target + 1.0) || !animationsAllowed() ||
            MotionPolicy::instance()->effectiveDuration(kAnimationDuration, true) < 1) {
            progressAnimations.remove(index);
        } else {
            progressAnimations.insert(index, ValueAnimation{current, target, now, animationDuration()});
        }
        view->viewport()->update(view->visualRect(index));
    }
    if (!progressAnimations.isEmpty()) tickTimer.start();
}

// Each animated row is repainted on every tick, including the tick that erases it, so its final
// value gets painted. Entries whose row left the view, whose duration has elapsed, or which are no
// longer allowed to run are erased.
void FileListViewPrivate::tickAnimations() {
    const qint64 now = clock.elapsed();
    const bool allowed = animationsAllowed();
    for (auto* animations : {&progressAnimations, &hoverAnimations}) {
        for (auto it = animations->begin(); it != animations->end();) {
            if (!isVisibleRow(it.key())) {
                it = animations->erase(it);
                continue;
            }
            view->viewport()->update(view->visualRect(it.key()));
            if (allowed && now - it->start < it->duration)
                ++it;
            else
                it = animations->erase(it);
        }
    }
    if (progressAnimations.isEmpty() && hoverAnimations.isEmpty()) tickTimer.stop();
}

// Clearing shownProgress makes the next progress change of any row jump instead of animating from
// a stale painted value; the full repaint shows every row at its end state.
void FileListViewPrivate::stopAnimations() {
    tickTimer.stop();
    progressAnimations.clear();
    hoverAnimations.clear();
    shownProgress.clear();
    view->viewport()->update();
}

// Used for model swaps and resets: the hovered and pressed rows and buttons are forgotten along
// with animations and heights, so no click completes on a row of the old data.
void FileListViewPrivate::resetRowState() {
    stopAnimations();
    clearHeights();
    hoveredIndex = QPersistentModelIndex();
    pressedIndex = QPersistentModelIndex();
    hoveredButton = NoRowButton;
    pressedButton = NoRowButton;
}

void FileListViewPrivate::disconnectModel() {
    for (const QMetaObject::Connection& c : std::as_const(modelConnections)) QObject::disconnect(c);
    modelConnections.clear();
}

// ---- the view -----------------------------------------------------------------

FileListView::FileListView(QWidget* parent) : ListView(parent), d(std::make_unique<FileListViewPrivate>(this)) {
    detail::installFileListAccessibleFactory();
    d->delegate = new FileListItemDelegate(this);
    setItemDelegate(d->delegate);
    setBorderVisible(false);
    setBackgroundVisible(false);
    setSelectionIndicatorVisible(false);
    setCurrentRowFocusRingPainted(false);

    setSpacing(0);
    // Batched layout places 256 rows per pass; Adjust relayouts on resize, which resizeEvent pairs
    // with dropping measured heights.
    setLayoutMode(QListView::Batched);
    setBatchSize(256);
    setResizeMode(QListView::Adjust);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Mouse tracking delivers moves without a pressed button, which hover and the pointing cursor
    // need.
    setAttribute(Qt::WA_MouseTracking);

    setAccessibleName(tr("Files"));
    setAccessibleDescription(tr("Use arrow keys to select a file. Delete removes it; Control+R retries it."));

    // A change of motion mode, or the application leaving the active state, ends animations at
    // once.
    connect(MotionPolicy::instance(), &MotionPolicy::modeChanged, this, [this] { d->stopAnimations(); });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) d->stopAnimations();
    });
}

// Model connections are cut first so no model signal reaches the private state while the view is
// torn down.
FileListView::~FileListView() {
    d->disconnectModel();
    d->tickTimer.stop();
}

bool FileListView::animationEnabled() const {
    return d->animationEnabled;
}

// Turning animation off ends running animations immediately; turning it on affects only later
// changes.
void FileListView::setAnimationEnabled(bool enabled) {
    if (enabled == d->animationEnabled) return;
    d->animationEnabled = enabled;
    if (!enabled) d->stopAnimations();
    emit animationEnabledChanged(enabled);
}

int FileListView::measuredRowCountForTesting() const {
    return int(d->measuredHeights.size());
}

bool FileListView::event(QEvent* event) {
    // Deactivation or an enabled change makes animationsAllowed false, so animations are ended
    // here instead of being left to the timer.
    if (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::EnabledChange) d->stopAnimations();
    return ListView::event(event);
}

// The keypad modifier is ignored so keypad keys act alike. Delete and Backspace are consumed even
// when the current row cannot be removed, and auto-repeat is refused, so one press emits at most
// one request.
void FileListView::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && mods == Qt::NoModifier && !event->isAutoRepeat()) {
        const QModelIndex current = currentIndex();
        if (isUsableRow(this, current) && isRemovable(current)) emit removeRequested(current);
        event->accept();
        return;
    }
    // Control+R follows the same rules for retry.
    if (key == Qt::Key_R && mods == Qt::ControlModifier && !event->isAutoRepeat()) {
        const QModelIndex current = currentIndex();
        if (isUsableRow(this, current) && isRetryable(current)) emit retryRequested(current);
        event->accept();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

// Hover and the cursor follow the pointer; while a row button is held, moves are kept from the
// base class so it does not act on them.
void FileListView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    d->updateHover(index, pos);
    viewport()->setCursor(d->hitTestRowButton(index, pos) != NoRowButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (d->pressedButton != NoRowButton) {
        event->accept();
        return;
    }
    ListView::mouseMoveEvent(event);
}

// A left press on a row button makes that row current and keeps the press to itself; the button
// acts only on release. Any other press goes to the base class.
void FileListView::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    const int button = event->button() == Qt::LeftButton ? d->hitTestRowButton(index, pos) : NoRowButton;
    if (button == NoRowButton) {
        ListView::mousePressEvent(event);
        return;
    }
    d->pressedIndex = index;
    d->pressedButton = button;
    // makeRowCurrent emits selection signals whose slots may delete the view; nothing of d may be
    // touched after that.
    QPointer<FileListView> guard(this);
    FileListViewPrivate::makeRowCurrent(this, index);
    if (!guard) return;
    // The row may have become unusable during the selection change; then the press is forgotten.
    if (isUsableRow(this, index)) {
        setFocus(Qt::MouseFocusReason);
        viewport()->update(visualRect(index));
    } else {
        d->pressedIndex = QPersistentModelIndex();
        d->pressedButton = NoRowButton;
    }
    event->accept();
}

// A click completes only when the release is over the same row and the same button as the press,
// so dragging off the button cancels it.
void FileListView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || d->pressedButton == NoRowButton) {
        ListView::mouseReleaseEvent(event);
        return;
    }
    const QPersistentModelIndex index = std::exchange(d->pressedIndex, QPersistentModelIndex());
    const int button = std::exchange(d->pressedButton, int(NoRowButton));
    viewport()->update();
    const QPoint pos = event->position().toPoint();
    event->accept();
    if (index.isValid() && indexAt(pos) == index && d->hitTestRowButton(index, pos) == button)
        FileListViewPrivate::activateRowButton(this, index, button);
}

// An invalid index and point end hover: the old row fades out and no button stays hovered.
void FileListView::leaveEvent(QEvent* event) {
    d->updateHover(QModelIndex(), QPoint());
    viewport()->unsetCursor();
    ListView::leaveEvent(event);
}

// A new width rewraps names and metadata, so every measured height is stale; height-only changes
// keep them.
void FileListView::resizeEvent(QResizeEvent* event) {
    if (event->size().width() != event->oldSize().width()) {
        d->clearHeights();
        d->stopAnimations();
    }
    ListView::resizeEvent(event);
}

// Hover and press are forgotten while hidden, so nothing completes after the view is shown again.
void FileListView::hideEvent(QHideEvent* event) {
    d->hoveredIndex = QPersistentModelIndex();
    d->pressedIndex = QPersistentModelIndex();
    d->pressedButton = NoRowButton;
    d->stopAnimations();
    QWidget::hideEvent(event);
}

// Heights measured under the old theme are dropped, animations end and a relayout is scheduled.
void FileListView::onThemeChanged() {
    ListView::onThemeChanged();
    d->clearHeights();
    d->stopAnimations();
    scheduleDelayedItemsLayout();
}

// Rows scrolled out lose their remembered progress, so they show their current value when they
// return; the tick drops their animations as well.
void FileListView::scrollContentsBy(int dx, int dy) {
    ListView::scrollContentsBy(dx, dy);
    for (auto it = d->shownProgress.begin(); it != d->shownProgress.end();) {
        if (!d->isVisibleRow(it.key()))
            it = d->shownProgress.erase(it);
        else
            ++it;
    }
    d->tickAnimations();
}

// Old connections are cut and all row state reset before the base class switches models, so no
// persistent index of the old model lingers in the tables.
void FileListView::setModel(QAbstractItemModel* newModel) {
    d->disconnectModel();
    d->resetRowState();
    ListView::setModel(newModel);
    if (!newModel) return;
    const auto reset = [this] { d->resetRowState(); };
    // A reset or destruction of the model clears everything; removed rows prune heights; a layout
    // change lets the tick drop animations of rows that left the view.
    d->modelConnections << connect(newModel, &QAbstractItemModel::modelAboutToBeReset, this, reset)
                        << connect(newModel, &QObject::destroyed, this, reset)
                        << connect(newModel, &QAbstractItemModel::rowsRemoved, this,
                                   [this] { d->dropInvalidHeights(); })
                        << connect(newModel, &QAbstractItemModel::layoutChanged, this, [this] { d->tickAnimations(); });
}

// Animations are set up before the base class handles the change, starting from the progress last
// painted.
void FileListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
    d->animateProgressChanges(topLeft, bottomRight);
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

}  // namespace fluent::collections
