/*
 * Keeps an ordered list of entries (bottom item first, top item last) in step with the pages of
 * the QStackedWidget base, and drives page changes through it. Push, pop, setInitialItem and clear
 * edit the list, report item statuses and stack changes, then hand over to startTransition, which
 * animates the outgoing and incoming widgets; finishTransition settles every status, releases
 * entries held back for the animation and clears busy. The busy, operation and finishing flags
 * make any nested operation be refused, and suppressBase hides the view's own base calls from its
 * reactions to the base's signals. Every emit is followed by a liveness check because a handler
 * may delete the view.
 */
#include "kit/collections/stack_view.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QPropertyAnimation>
#include <memory>

#include "kit/core/motion_policy.h"

namespace fluent::collections {

namespace {

// Slide distance for the widget that moves by part of the view: with a 400 px wide view,
// qRound(400 * 0.25) gives a 100 px offset.
constexpr double kSlideFraction = 0.25;
// Opacity a popped-back incoming widget starts from; a pushed one starts from 0.
constexpr double kPopStartOpacity = 0.85;
// Scale fade: on push the incoming widget grows from 0.94 of the view and the outgoing one grows
// to 1.045; on pop the two factors swap.
constexpr double kSmallScale = 0.94;
constexpr double kLargeScale = 1.045;

// Scales the size and keeps the centre: a 400x300 rect at (0,0) with 0.94 becomes 376x282, and
// moving its centre to (199,149) puts its top-left at (12,9).
QRect scaledRect(const QRect& r, double factor) {
    QRect scaled(0, 0, qRound(r.width() * factor), qRound(r.height() * factor));
    scaled.moveCenter(r.center());
    return scaled;
}

}  // namespace

// One stack item. The guarded widget pointer goes null when the widget dies, and raw keeps the
// address for matching; previousParent and ownership decide how the widget is let go, and the
// destroyed connection is cut whenever the entry leaves on purpose.
struct StackView::Entry {
    QPointer<QWidget> widget;
    const QWidget* raw = nullptr;  // recognises the widget in its destroyed notification
    QPointer<QWidget> previousParent;
    WidgetOwnership ownership = WidgetOwnership::Owned;
    StackViewItemStatus status = StackViewItemStatus::Inactive;
    QMetaObject::Connection destroyedConnection;
};

// Shared state of one view; the d pointer is gone before the base destructor removes the child
// widgets.
struct StackView::Private {
    // Cleared by the destructor: entries an interrupted operation still held
    // may report their widget's death while the base destroys its children.
    std::shared_ptr<bool> live = std::make_shared<bool>(true);
    // Index 0 is the initial item, the last entry the current item.
    QList<Entry> items;
    // busy spans a running transition, operation a running public or base-driven operation,
    // finishing the tail of finishTransition and clear; refused() rejects new operations while any
    // of the three is set.
    bool busy = false;
    bool operation = false;
    bool finishing = false;
    // Set by STACK_BASE_CALL so the handlers of currentChanged and widgetRemoved ignore the view's
    // own base calls.
    bool suppressBase = false;
    bool destroying = false;
    Qt::Orientation orientation = Qt::Horizontal;
    bool transitionAnimationEnabled = true;
    int transitionDuration = 250;
    StackViewTransitionType transitionType = StackViewTransitionType::SlideFade;
    WidgetOwnership defaultItemOwnership = WidgetOwnership::Owned;

    // Created for each animated transition and deleted later in finishTransition or the
    // destructor.
    QParallelAnimationGroup* group = nullptr;
    StackViewTransitionOperation transitionOperation = StackViewTransitionOperation::None;
    QPointer<QWidget> outgoing;
    QPointer<QWidget> incoming;
    // Entries already taken off the stack (the popped one) whose widgets stay until the transition
    // ends; finishTransition or the destructor releases them.
    QList<Entry> pending;
    QPointer<QGraphicsOpacityEffect> outgoingEffect;
    QPointer<QGraphicsOpacityEffect> incomingEffect;
};

// Sets the operation flag when it was clear and clears it again on the way
// out, unless the view has died meanwhile.
class StackView::OperationScope {
public:
    // Only the scope that found the flag clear owns it, so a nested scope leaves the flag to the
    // outer one.
    explicit OperationScope(StackView* view) : m_view(view), m_private(view->d.get()) {
        if (!m_private->operation) {
            m_private->operation = true;
            m_owner = true;
        }
    }
    ~OperationScope() { release(); }
    // Called early by push, pop and clear just before the busy flag takes over refusing further
    // operations; the QPointer check keeps the flag untouched once the view is gone.
    void release() {
        if (m_owner && m_view) m_private->operation = false;
        m_owner = false;
    }

private:
    QPointer<StackView> m_view;
    Private* m_private;
    bool m_owner = false;
};

// Calls the base's own widget operations without the view's reactions seeing them.
#define STACK_BASE_CALL(statement)          \
    do {                                    \
        const bool saved = d->suppressBase; \
        d->suppressBase = true;             \
        statement;                          \
        d->suppressBase = saved;            \
    } while (false)

// The duration starts from the shared motion tokens instead of the 250 ms default in Private.
StackView::StackView(QWidget* parent) : QStackedWidget(parent), d(std::make_unique<Private>()) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    d->transitionDuration = motionTokens().normalDuration;
    connect(this, &QStackedWidget::currentChanged, this, &StackView::onBaseCurrentChanged);
    // Removals the view makes itself, or makes while being destroyed, are not treated as outside
    // removals.
    connect(this, &QStackedWidget::widgetRemoved, this, [this](int) {
        if (!d->suppressBase && !d->destroying) onBaseWidgetRemoved();
    });
}

// destroying and live are cleared first so that no destroyed notification or base signal raised
// during the teardown reaches the view's handlers.
StackView::~StackView() {
    d->destroying = true;
    *d->live = false;
    // The base still removes its widgets after this body, when d is gone.
    disconnect(this, &QStackedWidget::currentChanged, this, nullptr);
    // Without these disconnects the base's later removal of its pages would call handlers that
    // read the deleted d.
    disconnect(this, &QStackedWidget::widgetRemoved, this, nullptr);
    // The group is stopped so finishTransition does not run during destruction.
    if (d->group) {
        d->group->stop();
        d->group->deleteLater();
        d->group = nullptr;
    }
    QList<Entry> pending = std::move(d->pending);
    d->pending.clear();
    // Immediate release: Owned widgets are deleted here, Borrowed ones go through
    // releaseAdoptedWidget.
    for (Entry& entry : pending) releaseEntry(entry, true);
    clearEntries(true);
}

// --- properties -----------------------------------------------------------------

int StackView::depth() const {
    return int(d->items.size());
}
QWidget* StackView::currentItem() const {
    return topWidget();
}
QWidget* StackView::initialItem() const {
    return bottomWidget();
}
bool StackView::isBusy() const {
    return d->busy;
}
Qt::Orientation StackView::orientation() const {
    return d->orientation;
}
bool StackView::transitionAnimationEnabled() const {
    return d->transitionAnimationEnabled;
}
int StackView::transitionDuration() const {
    return d->transitionDuration;
}
StackView::StackViewTransitionType StackView::transitionType() const {
    return d->transitionType;
}
WidgetOwnership StackView::defaultItemOwnership() const {
    return d->defaultItemOwnership;
}

// A widget that is no item reports Inactive.
StackView::StackViewItemStatus StackView::itemStatus(const QWidget* widget) const {
    const int i = indexOfItem(widget);
    return i < 0 ? StackViewItemStatus::Inactive : d->items.at(i).status;
}

// A widget that is no item reports Borrowed.
WidgetOwnership StackView::itemOwnership(const QWidget* widget) const {
    const int i = indexOfItem(widget);
    return i < 0 ? WidgetOwnership::Borrowed : d->items.at(i).ownership;
}

void StackView::setOrientation(Qt::Orientation orientation) {
    if (orientation == d->orientation) return;
    d->orientation = orientation;
    emit orientationChanged(orientation);
}

// Turning animation off during a running transition stops the group and settles the transition at
// once; the alive guard covers a handler of the change signal deleting the view.
void StackView::setTransitionAnimationEnabled(bool enabled) {
    if (enabled == d->transitionAnimationEnabled) return;
    d->transitionAnimationEnabled = enabled;
    QPointer<StackView> alive(this);
    emit transitionAnimationEnabledChanged(enabled);
    if (!alive || enabled || !d->group) return;
    d->group->stop();
    finishTransition();
}

// Negative values become 0, and a duration of 0 makes startTransition finish at once.
void StackView::setTransitionDuration(int durationMs) {
    durationMs = std::max(durationMs, 0);
    if (durationMs == d->transitionDuration) return;
    d->transitionDuration = durationMs;
    emit transitionDurationChanged(durationMs);
}

void StackView::setTransitionType(StackViewTransitionType type) {
    if (type == d->transitionType) return;
    d->transitionType = type;
    emit transitionTypeChanged(type);
}

void StackView::setDefaultItemOwnership(WidgetOwnership ownership) {
    if (ownership == d->defaultItemOwnership) return;
    d->defaultItemOwnership = ownership;
    emit defaultItemOwnershipChanged(ownership);
}

QParallelAnimationGroup* StackView::transitionGroupForTesting() const {
    return d->group;
}

// --- helpers ---------------------------------------------------------------------

bool StackView::refused() const {
    return d->busy || d->operation || d->finishing;
}

// Linear search; a destroyed widget's guard is null, so it never matches a live widget.
int StackView::indexOfItem(const QWidget* widget) const {
    if (!widget) return -1;
    for (int i = 0; i < d->items.size(); ++i)
        if (d->items.at(i).widget == widget) return i;
    return -1;
}

QWidget* StackView::topWidget() const {
    // Can return null when the top entry's widget has died but onItemDestroyed has not yet removed
    // the entry.
    return d->items.isEmpty() ? nullptr : d->items.last().widget.data();
}

QWidget* StackView::bottomWidget() const {
    return d->items.isEmpty() ? nullptr : d->items.first().widget.data();
}

// The connection captures its own copy of the live flag, so a widget destroyed after the view's
// destructor has started finds it false and never touches the view or its deleted d.
StackView::Entry StackView::makeEntry(QWidget* widget, QWidget* previousParent, WidgetOwnership ownership,
                                      StackViewItemStatus status) {
    Entry entry;
    entry.widget = widget;
    entry.raw = widget;
    entry.previousParent = previousParent;
    entry.ownership = ownership;
    entry.status = status;
    const QObject* raw = widget;
    entry.destroyedConnection = connect(widget, &QObject::destroyed, this, [this, raw, live = d->live] {
        if (*live) onItemDestroyed(raw);
    });
    return entry;
}

void StackView::baseSetCurrent(QWidget* widget) {
    // Suppressed so onBaseCurrentChanged does not treat the switch as a request from outside.
    STACK_BASE_CALL(QStackedWidget::setCurrentWidget(widget));
}

// The destroyed connection is cut first so a deletion done here is not reported as an outside
// destruction.
void StackView::releaseEntry(Entry& entry, bool immediate) {
    QObject::disconnect(entry.destroyedConnection);
    QWidget* widget = entry.widget.data();
    if (widget && indexOf(widget) >= 0) STACK_BASE_CALL(removeWidget(widget));
    // Read again because removing the page can run code that destroys the widget.
    widget = entry.widget.data();
    if (!widget) return;
    widget->hide();
    // Only an immediate release deletes an Owned widget directly; every other release hands the
    // widget, its previous parent and its ownership to releaseAdoptedWidget.
    if (immediate && entry.ownership == WidgetOwnership::Owned) {
        delete widget;
        return;
    }
    AdoptedWidget adopted;
    adopted.widget = widget;
    adopted.previousParent = entry.previousParent;
    adopted.ownership = entry.ownership;
    releaseAdoptedWidget(adopted, OwnedRelease::Delete);
}

void StackView::clearEntries(bool immediate) {
    // The list is moved out first so the stack already reads empty while the widgets are released,
    // and the loop stops if a handler deletes the view.
    QList<Entry> taken = std::move(d->items);
    d->items.clear();
    QPointer<StackView> alive(this);
    for (Entry& entry : taken) {
        releaseEntry(entry, immediate);
        if (!alive) return;
    }
}

// Adds the widget to the base only when it is not already a page, sizes it to the view and hides
// it until a transition or layout shows it.
void StackView::prepareItem(QWidget* widget) {
    if (indexOf(widget) < 0) STACK_BASE_CALL(addWidget(widget));
    widget->setGeometry(rect());
    widget->hide();
}

// Walks a snapshot of guards because setGeometry and setVisible can run code that changes the item
// list or deletes widgets. While busy only the top item is touched, so an animated non-top widget
// keeps its position.
void StackView::layoutItems() {
    const QRect r = rect();
    QList<QPointer<QWidget>> snapshot;
    for (const Entry& e : d->items) snapshot << e.widget;
    QWidget* top = topWidget();
    QPointer<StackView> alive(this);
    for (const QPointer<QWidget>& w : snapshot) {
        if (!alive) return;
        if (!w || (d->busy && w != top)) continue;
        w->setGeometry(r);
        w->setVisible(w == top);
    }
}

// Emits nothing when an item already has the status; a widget that is not an item, such as a
// popped widget, is always reported.
void StackView::setItemStatus(QWidget* widget, StackViewItemStatus status) {
    if (!widget) return;
    const int i = indexOfItem(widget);
    if (i >= 0) {
        if (d->items[i].status == status) return;
        d->items[i].status = status;
    }
    emit itemStatusChanged(widget, status);
}

StackView::StackShape StackView::shape() const {
    return {topWidget(), bottomWidget(), depth()};
}

// Reports in the order depth, initial item, current item, comparing against the shape taken before
// the change.
bool StackView::emitStackChanges(const StackShape& before) {
    QPointer<StackView> alive(this);
    if (depth() != before.depth) {
        emit depthChanged(depth());
        if (!alive) return false;
    }
    if (bottomWidget() != before.bottom) {
        emit initialItemChanged(bottomWidget());
        if (!alive) return false;
    }
    if (topWidget() != before.top) {
        emit currentItemChanged(topWidget());
        if (!alive) return false;
    }
    return true;
}

// --- operations -----------------------------------------------------------------

void StackView::setInitialItem(QWidget* widget) {
    setInitialItem(widget, d->defaultItemOwnership);
}

// A null widget turns into clear(). The new stack is shown at once, with no transition and no busy
// period.
bool StackView::setInitialItem(QWidget* widget, WidgetOwnership ownership) {
    if (refused()) return false;
    if (!widget) return clear();
    QPointer<StackView> alive(this);
    QPointer<QWidget> guard(widget);
    const StackShape before = shape();
    OperationScope scope(this);

    // A widget that already is an item keeps its record (and is not let go by
    // its old ownership); only the others leave.
    QWidget* previousParent = widget->parentWidget();
    const int existing = indexOfItem(widget);
    if (existing >= 0) {
        // The existing entry is taken out before the stack is cleared, so its widget is not
        // released and keeps the parent it had before it first joined.
        Entry kept = d->items.takeAt(existing);
        QObject::disconnect(kept.destroyedConnection);
        previousParent = kept.previousParent.data();
    }
    clearEntries(false);
    // A handler run while releasing the old items may have destroyed the view or the new widget.
    if (!alive || !guard) return false;
    prepareItem(widget);
    d->items.append(makeEntry(widget, previousParent, ownership, StackViewItemStatus::Active));
    baseSetCurrent(widget);
    widget->setGeometry(rect());
    widget->show();
    widget->raise();

    // Order of reports: itemPushed, then the stack changes, then the Active status.
    emit itemPushed(widget);
    if (!alive || !guard) return true;
    if (!emitStackChanges(before) || !guard) return true;
    emit itemStatusChanged(widget, StackViewItemStatus::Active);
    return true;
}

// An empty stack returns true without signals. Each item reports Deactivating, Inactive and
// itemPopped before it is released; then a Clear transition is reported with no animation, the old
// top as its from item and a null to item.
bool StackView::clear() {
    if (refused()) return false;
    if (d->items.isEmpty()) return true;
    QPointer<StackView> alive(this);
    const StackShape before = shape();
    QPointer<QWidget> oldTopGuard(before.top);
    OperationScope scope(this);
    QList<Entry> taken = std::move(d->items);
    d->items.clear();
    for (Entry& entry : taken) {
        if (QWidget* w = entry.widget.data()) {
            emit itemStatusChanged(w, StackViewItemStatus::Deactivating);
            if (!alive) return true;
            if (entry.widget) emit itemStatusChanged(entry.widget, StackViewItemStatus::Inactive);
            if (!alive) return true;
            if (entry.widget) emit itemPopped(entry.widget);
            if (!alive) return true;
        }
        releaseEntry(entry, false);
        if (!alive) return true;
    }
    if (!emitStackChanges(before)) return true;
    // busy stays set through transitionStarted and finishing through the busy(false) report, so
    // handlers cannot start another operation in between.
    d->busy = true;
    emit busyChanged(true);
    if (!alive) return true;
    scope.release();
    emit transitionStarted(StackViewTransitionOperation::Clear, oldTopGuard.data(), nullptr);
    if (!alive) return true;
    d->finishing = true;
    d->busy = false;
    emit busyChanged(false);
    if (!alive) return true;
    d->finishing = false;
    emit transitionFinished(StackViewTransitionOperation::Clear, oldTopGuard.data(), nullptr);
    return true;
}

bool StackView::pop() {
    // The last item cannot be popped.
    if (refused() || d->items.size() < 2) return false;
    QPointer<StackView> alive(this);
    QPointer<QWidget> popped = topWidget();
    const StackShape before = shape();
    OperationScope scope(this);
    // The popped entry leaves the list now but its widget stays until the transition ends, when
    // finishTransition releases it.
    Entry entry = d->items.takeLast();
    QPointer<QWidget> incoming = topWidget();

    // Used when a handler has destroyed the new top: the popped entry is released at once and the
    // remaining items laid out, with no transition.
    auto abandon = [&] {
        if (!alive) return;
        releaseEntry(entry, false);
        if (alive) layoutItems();
    };
    if (popped) {
        // Emitted directly because the popped widget is no longer an item.
        emit itemStatusChanged(popped, StackViewItemStatus::Deactivating);
        if (!alive) return true;
    }
    if (!incoming) {
        abandon();
        return true;
    }
    setItemStatus(incoming, StackViewItemStatus::Activating);
    if (!alive) return true;
    emit itemPopped(popped.data());
    if (!alive) return true;
    if (!emitStackChanges(before)) return true;
    if (!incoming) {
        abandon();
        return true;
    }
    scope.release();
    startTransition(StackViewTransitionOperation::Pop, popped, incoming, {entry});
    return true;
}

bool StackView::push(QWidget* widget) {
    return push(widget, d->defaultItemOwnership);
}

// Refuses a null widget, the view itself, any ancestor of the view (adding it would make a parent
// cycle) and a widget that already is an item.
bool StackView::push(QWidget* widget, WidgetOwnership ownership) {
    if (refused() || !widget || widget == this || widget->isAncestorOf(this) || indexOfItem(widget) >= 0) return false;
    QPointer<StackView> alive(this);
    QPointer<QWidget> guard(widget);
    QPointer<QWidget> outgoing = topWidget();
    const StackShape before = shape();
    OperationScope scope(this);
    QWidget* previousParent = widget->parentWidget();
    prepareItem(widget);
    // Stored Inactive and reported Activating; finishTransition makes it Active.
    d->items.append(makeEntry(widget, previousParent, ownership, StackViewItemStatus::Inactive));
    if (outgoing) {
        setItemStatus(outgoing, StackViewItemStatus::Deactivating);
        if (!alive) return true;
    }
    if (guard) setItemStatus(widget, StackViewItemStatus::Activating);
    if (!alive) return true;
    if (guard) emit itemPushed(widget);
    if (!alive || !emitStackChanges(before)) return true;
    scope.release();
    // The outgoing item stays on the stack, so no entries are handed over as pending.
    startTransition(StackViewTransitionOperation::Push, outgoing, guard, {});
    return true;
}

// Moves an existing item to the top without a transition and marks it Active and all others
// Inactive. setBaseCurrent is false when the base already made the widget current.
void StackView::bringToTop(QWidget* widget, bool setBaseCurrent) {
    QPointer<StackView> alive(this);
    const StackShape before = shape();
    OperationScope scope(this);
    const int i = indexOfItem(widget);
    if (i >= 0 && i != d->items.size() - 1) d->items.append(d->items.takeAt(i));
    QList<QPointer<QWidget>> snapshot;
    for (const Entry& e : d->items) snapshot << e.widget;
    for (const QPointer<QWidget>& w : snapshot) {
        if (!w) continue;
        setItemStatus(w, w == widget ? StackViewItemStatus::Active : StackViewItemStatus::Inactive);
        if (!alive) return;
    }
    if (setBaseCurrent) baseSetCurrent(widget);
    layoutItems();
    if (!alive) return;
    emitStackChanges(before);
}

// Takes a page that was added to the base directly into the stack, always as Borrowed. It is
// Active and shown when the stack was empty or when it already is the base's current widget.
void StackView::adopt(QWidget* widget) {
    QPointer<StackView> alive(this);
    QPointer<QWidget> guard(widget);
    const StackShape before = shape();
    OperationScope scope(this);
    QWidget* previousParent = widget->parentWidget();
    prepareItem(widget);
    const bool becomesCurrent = !before.top || currentWidget() == widget;
    const StackViewItemStatus status = becomesCurrent ? StackViewItemStatus::Active : StackViewItemStatus::Inactive;
    d->items.append(makeEntry(widget, previousParent, WidgetOwnership::Borrowed, status));
    widget->setVisible(becomesCurrent);
    if (becomesCurrent) baseSetCurrent(widget);
    emit itemPushed(widget);
    if (!alive || !guard) return;
    if (!emitStackChanges(before) || !guard) return;
    // Reports the status the item was stored with.
    emit itemStatusChanged(widget, status);
}

// Indexes are the base's page indexes, not stack positions; requests are ignored while refused.
void StackView::setCurrentIndex(int index) {
    if (refused() || index < 0 || index >= count()) return;
    QWidget* w = widget(index);
    if (!w) return;
    if (indexOfItem(w) >= 0)
        bringToTop(w, true);
    else
        adopt(w);
}

// A widget that is not a page of the base is ignored.
void StackView::setCurrentWidget(QWidget* w) {
    const int index = indexOf(w);
    if (index >= 0) setCurrentIndex(index);
}

void StackView::onBaseCurrentChanged(int index) {
    if (d->suppressBase || d->destroying) return;
    // The base announces the new current widget of a removal before the
    // removal itself: drop the removed item first so it is reported once.
    for (const Entry& e : d->items) {
        if (e.widget && indexOf(e.widget) < 0) {
            onBaseWidgetRemoved();
            return;
        }
    }
    // Base switches that happen during an operation or transition are ignored; index is -1 when
    // the base has no pages left.
    if (refused() || index < 0) return;
    QWidget* w = widget(index);
    if (!w) return;
    if (indexOfItem(w) >= 0)
        bringToTop(w, false);
    else
        adopt(w);
}

// Drops every entry whose widget is no longer a page of the base, top first. Each dropped widget
// is hidden and reported Inactive but not popped, and the new top becomes current and Active.
void StackView::onBaseWidgetRemoved() {
    QPointer<StackView> alive(this);
    const StackShape before = shape();
    OperationScope scope(this);
    bool dropped = false;
    for (int i = int(d->items.size()) - 1; i >= 0; --i) {
        // A handler of the status signal may have shrunk the list.
        if (i >= d->items.size()) continue;
        QWidget* w = d->items.at(i).widget.data();
        if (!w || indexOf(w) >= 0) continue;
        QObject::disconnect(d->items.at(i).destroyedConnection);
        w->hide();
        d->items.removeAt(i);
        dropped = true;
        emit itemStatusChanged(w, StackViewItemStatus::Inactive);
        if (!alive) return;
    }
    if (!dropped) return;
    if (QWidget* top = topWidget(); top && indexOf(top) >= 0) {
        baseSetCurrent(top);
        setItemStatus(top, StackViewItemStatus::Active);
        if (!alive) return;
    }
    layoutItems();
    if (alive) emitStackChanges(before);
}

// Ignored during destruction; otherwise removes every entry with the dead address and makes the
// remaining top current and Active.
void StackView::onItemDestroyed(const QObject* object) {
    if (d->destroying || !object) return;
    QPointer<StackView> alive(this);
    const StackShape before = shape();
    // The destroyed widget's guard is already clear; compare the plain pointers.
    const QWidget* oldTopRaw = d->items.isEmpty() ? nullptr : d->items.last().raw;
    const QWidget* oldBottomRaw = d->items.isEmpty() ? nullptr : d->items.first().raw;
    OperationScope scope(this);
    for (int i = int(d->items.size()) - 1; i >= 0; --i)
        if (d->items.at(i).raw == object) d->items.removeAt(i);
    if (QWidget* top = topWidget()) {
        baseSetCurrent(top);
        setItemStatus(top, StackViewItemStatus::Active);
        if (!alive) return;
    }
    layoutItems();
    if (!alive) return;
    if (depth() != before.depth) {
        emit depthChanged(depth());
        if (!alive) return;
    }
    // The plain pointers also catch changes the guards miss: when a stack of one item loses its
    // widget, before.top is already null and so is the new top, but the raw top changes, so
    // currentItemChanged(nullptr) is still emitted.
    const QWidget* bottomRaw = d->items.isEmpty() ? nullptr : d->items.first().raw;
    const QWidget* topRaw = d->items.isEmpty() ? nullptr : d->items.last().raw;
    if (bottomRaw != oldBottomRaw || bottomWidget() != before.bottom) {
        emit initialItemChanged(bottomWidget());
        if (!alive) return;
    }
    if (topRaw != oldTopRaw || topWidget() != before.top) emit currentItemChanged(topWidget());
}

// --- transitions --------------------------------------------------------------------

void StackView::startTransition(StackViewTransitionOperation operation, QWidget* outgoing, QWidget* incoming,
                                QList<Entry> entries) {
    QPointer<StackView> alive(this);
    // The operation and both widgets are kept in d because finishTransition may run later from the
    // animation group's finished signal.
    d->transitionOperation = operation;
    d->outgoing = outgoing;
    d->incoming = incoming;
    d->pending = std::move(entries);
    if (!d->busy) {
        d->busy = true;
        emit busyChanged(true);
        if (!alive) return;
    }
    emit transitionStarted(operation, d->outgoing.data(), d->incoming.data());
    if (!alive) return;

    QWidget* out = d->outgoing.data();
    QWidget* in = d->incoming.data();
    // Settles at once with animation off, the Immediate type, a zero duration, a missing widget,
    // or the same widget on both sides.
    if (!d->transitionAnimationEnabled || d->transitionType == StackViewTransitionType::Immediate ||
        d->transitionDuration <= 0 || !out || !in || out == in) {
        finishTransition();
        return;
    }

    const QRect r = rect();
    const bool popping = operation == StackViewTransitionOperation::Pop;
    d->group = new QParallelAnimationGroup(this);
    const MotionTokens motion = motionTokens();
    auto animate = [&](QObject* target, const QByteArray& property, const QVariant& from, const QVariant& to) {
        auto* a = new QPropertyAnimation(target, property, d->group);
        a->setDuration(d->transitionDuration);
        a->setEasingCurve(motion.easeOutCubic);
        a->setStartValue(from);
        a->setEndValue(to);
        d->group->addAnimation(a);
    };
    // The effect disables itself at full opacity, so a widget that has faded all the way in draws
    // without it.
    auto effect = [](QWidget* w, double opacity) {
        auto* e = new QGraphicsOpacityEffect(w);
        QObject::connect(e, &QGraphicsOpacityEffect::opacityChanged, e,
                         [e](qreal value) { e->setEnabled(value < 1.0); });
        e->setOpacity(opacity);
        e->setEnabled(opacity < 1.0);
        w->setGraphicsEffect(e);
        return e;
    };
    // The incoming widget is raised last so it paints over the outgoing one.
    auto stackUp = [&] {
        out->show();
        out->raise();
        in->show();
        in->raise();
    };

    double inStart = 0.0;
    if (d->transitionType == StackViewTransitionType::ScaleFade) {
        in->setGeometry(scaledRect(r, popping ? kLargeScale : kSmallScale));
        d->incomingEffect = effect(in, inStart);
        out->setGeometry(r);
        d->outgoingEffect = effect(out, 1.0);
        stackUp();
        animate(in, "geometry", in->geometry(), r);
        animate(out, "geometry", out->geometry(), scaledRect(r, popping ? kSmallScale : kLargeScale));
    } else {
        // Slide, 400 px wide and horizontal: a push moves the incoming widget from x=400 to 0 and
        // the outgoing one to -100; a pop brings the incoming widget from -100 at 0.85 opacity and
        // moves the outgoing one to 400.
        const bool horizontal = d->orientation == Qt::Horizontal;
        const int dx = horizontal ? r.width() : 0;
        const int dy = horizontal ? 0 : r.height();
        const int qx = qRound(dx * kSlideFraction);
        const int qy = qRound(dy * kSlideFraction);
        in->setGeometry(popping ? r.translated(-qx, -qy) : r.translated(dx, dy));
        inStart = popping ? kPopStartOpacity : 0.0;
        d->incomingEffect = effect(in, inStart);
        out->setGeometry(r);
        d->outgoingEffect = effect(out, 1.0);
        stackUp();
        animate(in, "pos", in->pos(), r.topLeft());
        animate(out, "pos", out->pos(), popping ? r.topLeft() + QPoint(dx, dy) : r.topLeft() - QPoint(qx, qy));
    }
    if (d->incomingEffect) animate(d->incomingEffect, "opacity", inStart, 1.0);
    if (d->outgoingEffect) animate(d->outgoingEffect, "opacity", 1.0, 0.0);
    // The group's finished signal is what settles the transition when it runs to its end.
    connect(d->group, &QAbstractAnimation::finished, this, &StackView::finishTransition);
    startAnimation(d->group, d->transitionAnimationEnabled, QAbstractAnimation::KeepWhenStopped);
}

// Reads the transition state into locals first, because handlers of the signals sent here can
// change d.
void StackView::finishTransition() {
    QPointer<StackView> alive(this);
    QPointer<QWidget> outgoing = d->outgoing;
    QPointer<QWidget> incoming = d->incoming;
    const StackViewTransitionOperation operation = d->transitionOperation;
    if (d->group) {
        d->group->deleteLater();
        d->group = nullptr;
    }
    // An effect is removed only while it is still the one this transition installed, so an effect
    // set by other code stays.
    if (outgoing && outgoing->graphicsEffect() && outgoing->graphicsEffect() == d->outgoingEffect.data())
        outgoing->setGraphicsEffect(nullptr);
    d->outgoingEffect.clear();
    if (incoming && incoming->graphicsEffect() && incoming->graphicsEffect() == d->incomingEffect.data())
        incoming->setGraphicsEffect(nullptr);
    d->incomingEffect.clear();

    if (incoming && indexOf(incoming) >= 0) {
        baseSetCurrent(incoming);
        incoming->setGeometry(rect());
        incoming->show();
        incoming->raise();
        setItemStatus(incoming, StackViewItemStatus::Active);
        if (!alive) return;
    }
    // When the top differs from the incoming widget, the top is made current and Active instead.
    if (QWidget* top = topWidget(); top && top != incoming) {
        baseSetCurrent(top);
        setItemStatus(top, StackViewItemStatus::Active);
        if (!alive) return;
    }
    QList<QPointer<QWidget>> snapshot;
    for (const Entry& e : d->items) snapshot << e.widget;
    QWidget* top = topWidget();
    for (const QPointer<QWidget>& w : snapshot) {
        if (!w) continue;
        setItemStatus(w, w == top ? StackViewItemStatus::Active : StackViewItemStatus::Inactive);
        if (!alive) return;
    }
    // A pushed-over outgoing item is still an item and got Inactive in the loop above; a popped
    // one is only in pending and is reported here.
    if (outgoing && outgoing != topWidget()) {
        bool held = false;
        for (const Entry& e : d->pending)
            if (e.widget == outgoing || e.raw == outgoing.data()) held = true;
        if (held) {
            emit itemStatusChanged(outgoing, StackViewItemStatus::Inactive);
            if (!alive) return;
        }
    }
    QList<Entry> pending = std::move(d->pending);
    d->pending.clear();
    for (Entry& entry : pending) {
        releaseEntry(entry, false);
        if (!alive) return;
    }
    d->transitionOperation = StackViewTransitionOperation::None;
    d->outgoing.clear();
    d->incoming.clear();

    // finishing keeps new operations refused while busy(false) is reported and the items are laid
    // out; only transitionFinished may start a new one.
    d->finishing = true;
    if (d->busy) {
        d->busy = false;
        emit busyChanged(false);
        if (!alive) return;
    }
    layoutItems();
    if (!alive) return;
    d->finishing = false;
    emit transitionFinished(operation, outgoing.data(), incoming.data());
}

// --- events ------------------------------------------------------------------------

QSize StackView::sizeHint() const {
    // Falls back to 360x240 when neither the frame nor the top item gives a usable size.
    QSize s = QFrame::sizeHint();
    if (QWidget* top = topWidget()) s = s.expandedTo(top->sizeHint());
    if (!s.isValid() || s.isEmpty()) return {360, 240};
    return s;
}

// Falls back to 120x80 in the same way.
QSize StackView::minimumSizeHint() const {
    QSize s = QWidget::minimumSizeHint();
    if (QWidget* top = topWidget()) s = s.expandedTo(top->minimumSizeHint());
    if (!s.isValid() || s.isEmpty()) return {120, 80};
    return s;
}

void StackView::onThemeChanged() {
    FluentElement::onThemeChanged();
    update();
}

// Backspace, Back and Alt+Left pop. During a transition the key is consumed and does nothing; with
// fewer than two items it goes to the base so a parent can handle it.
void StackView::keyPressEvent(QKeyEvent* event) {
    const bool back = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Back ||
                      (event->key() == Qt::Key_Left && event->modifiers().testFlag(Qt::AltModifier));
    if (!back) {
        QStackedWidget::keyPressEvent(event);
        return;
    }
    if (d->busy) {
        event->accept();
        return;
    }
    if (d->items.size() < 2) {
        QStackedWidget::keyPressEvent(event);
        return;
    }
    pop();
    event->accept();
}

void StackView::resizeEvent(QResizeEvent* event) {
    QStackedWidget::resizeEvent(event);
    // Items follow the new size; while busy only the top item is resized.
    layoutItems();
}

#undef STACK_BASE_CALL

}  // namespace fluent::collections
