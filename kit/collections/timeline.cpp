/*
 * Implements a list view whose rows are drawn by TimelineDelegate, plus a cache of each row's
 * status-node colour keyed by persistent index. nodeColorFor fills the cache lazily when a row is
 * painted. dataChanged re-targets cached rows in the changed range through animateNodeColor, which
 * fades the colour with a QVariantAnimation, or jumps straight to the target when animation is off
 * or the widget is hidden or disabled. Theme, alignment, animation-setting, motion-policy,
 * enabled-state, hide, model and row-structure changes drop the cache and every running fade
 * together. Resize and scroll prune the cache to rows that intersect the viewport.
 */
#include "kit/collections/timeline.h"

#include <QAccessible>
#include <QHash>
#include <QPersistentModelIndex>
#include <QVariantAnimation>
#include <algorithm>

#include "kit/accessibility/accessible_events.h"
#include "kit/collections/timeline_accessible.h"
#include "kit/collections/timeline_delegate.h"
#include "kit/core/motion_policy.h"

namespace fluent::collections {

// Holds the state behind Timeline: the alignment and animation flag, the cached node colours and
// their running fades, and the connections to the current model.
class TimelinePrivate {
public:
    explicit TimelinePrivate(Timeline* owner) : q(owner) {}

    // Maps the widget's and item's enabled state and the item's status to a theme colour. For
    // Neutral it returns strokeStrong with alpha 0, so the delegate's filled disk is invisible and
    // only the strokeStrong outline it draws first shows.
    QColor targetNodeColor(const QModelIndex& index) const;
    void animateNodeColor(const QPersistentModelIndex& index);
    void stopNodeAnimations();
    void pruneOffscreenNodes();
    void dropTransition(const QPersistentModelIndex& index);
    void disconnectModel();

    Timeline* q;
    Timeline::NodeAlignment nodeAlignment = Timeline::Leading;
    bool animationEnabled = true;
    // The colour each node shows right now. An entry exists only for rows painted since the last
    // clear, and animateNodeColor ignores rows without one.
    QHash<QPersistentModelIndex, QColor> nodeColors;
    // At most one running fade per row. Each animation is parented to the view and is removed from
    // here before it is deleted.
    QHash<QPersistentModelIndex, QVariantAnimation*> nodeTransitions;
    // Connections to the current model's structural signals, so that disconnectModel can cut
    // exactly these.
    QList<QMetaObject::Connection> modelConnections;
};

QColor TimelinePrivate::targetNodeColor(const QModelIndex& index) const {
    const ThemeColors& colors = q->themeColors();
    // A disabled view, or an index with no model, paints every node in the disabled colour.
    if (!q->isEnabled() || !index.model()) return colors.controlDisabled;
    if (!index.model()->flags(index).testFlag(Qt::ItemIsEnabled)) return colors.controlDisabled;
    switch (q->statusOf(index)) {
        case Timeline::Neutral: {
            QColor transparent = colors.strokeStrong;
            transparent.setAlpha(0);
            return transparent;
        }
        case Timeline::Active:
            return colors.accentDefault;
        case Timeline::Success:
            return colors.systemSuccess;
        case Timeline::Warning:
            return colors.systemCaution;
        case Timeline::Error:
            return colors.systemCritical;
    }
    // Reached only when the switch matches no enumerator.
    return colors.controlDisabled;
}

// Takes a running transition out without letting it finish into the table.
void TimelinePrivate::dropTransition(const QPersistentModelIndex& index) {
    QVariantAnimation* animation = nodeTransitions.take(index);
    if (!animation) return;
    // Disconnecting first stops any further valueChanged from writing into nodeColors or
    // repainting. deleteLater then frees the animation outside any handler that may be on the
    // stack.
    QObject::disconnect(animation, nullptr, q, nullptr);
    animation->stop();
    animation->deleteLater();
}

// Moves a cached row's colour toward its current target. It reads the colour shown now, which may
// be a mid-fade value, so a new fade continues from wherever the old one had reached.
void TimelinePrivate::animateNodeColor(const QPersistentModelIndex& index) {
    const QColor target = targetNodeColor(index);
    const auto it = nodeColors.constFind(index);
    // Rows never painted have no entry. They need no fade because nodeColorFor gives them the
    // target on their first paint.
    if (it == nodeColors.constEnd()) return;
    const QColor current = *it;
    if (current == target) return;
    // Any earlier fade for this row is dropped, so two animations never write the same entry.
    dropTransition(index);
    // Without animation, or while hidden or disabled, the colour jumps to the target at once.
    if (!animationEnabled || !q->isVisible() || !q->isEnabled()) {
        nodeColors.insert(index, target);
        return;
    }
    auto* animation = new QVariantAnimation(q);
    animation->setObjectName(QStringLiteral("timelineMarkerTransition"));
    animation->setStartValue(current);
    animation->setEndValue(target);
    const MotionTokens motion = q->motionTokens();
    animation->setEasingCurve(motion.easeOutCubic);
    nodeTransitions.insert(index, animation);
    // Each step writes the interpolated colour back into the cache and repaints only that row's
    // rectangle. The isValid check skips rows that were removed while the fade ran.
    QObject::connect(animation, &QVariantAnimation::valueChanged, q, [this, index](const QVariant& value) {
        if (!index.isValid()) return;
        nodeColors.insert(index, value.value<QColor>());
        q->viewport()->update(q->visualRect(index));
    });
    // Removes the table entry only if it still points at this animation. A newer fade for the same
    // row may have replaced it, and that one must stay.
    QObject::connect(animation, &QVariantAnimation::finished, q, [this, index, animation] {
        if (nodeTransitions.value(index) == animation) nodeTransitions.remove(index);
        animation->deleteLater();
    });
    // KeepWhenStopped leaves ownership here. The finished handler, dropTransition or
    // stopNodeAnimations deletes the animation.
    startAnimation(animation, motion.normalDuration, animationEnabled, QAbstractAnimation::KeepWhenStopped);
}

// Both tables are emptied before any animation is deleted, so no handler can find a stale pointer.
// Clearing nodeColors makes every node take its target colour on the next paint, without a fade.
void TimelinePrivate::stopNodeAnimations() {
    const QList<QVariantAnimation*> animations = nodeTransitions.values();
    nodeTransitions.clear();
    for (QVariantAnimation* animation : animations) {
        QObject::disconnect(animation, nullptr, q, nullptr);
        animation->stop();
        delete animation;
    }
    nodeColors.clear();
    q->viewport()->update();
}

// Keeps only entries whose persistent index is still valid and whose rectangle meets the viewport.
// This bounds the cache to the visible rows, which is the count cachedNodeCountForTesting reports.
void TimelinePrivate::pruneOffscreenNodes() {
    const QRect viewportRect = q->viewport()->rect();
    for (auto it = nodeColors.begin(); it != nodeColors.end();) {
        if (it.key().isValid() && q->visualRect(it.key()).intersects(viewportRect)) {
            ++it;
            continue;
        }
        dropTransition(it.key());
        // erase returns the next iterator, which keeps the loop valid while it removes entries.
        it = nodeColors.erase(it);
    }
}

void TimelinePrivate::disconnectModel() {
    for (const QMetaObject::Connection& c : std::as_const(modelConnections)) QObject::disconnect(c);
    modelConnections.clear();
}

// Rows are not uniform because each height comes from wrapped text in the delegate's sizeHint.
// Batched layout lays items out 64 at a time.
Timeline::Timeline(QWidget* parent) : ListView(parent), d(std::make_unique<TimelinePrivate>(this)) {
    setItemDelegate(new TimelineDelegate(this));
    setSelectionMode(collections::SelectionMode::None);
    setSelectionIndicatorVisible(false);
    setBorderVisible(false);
    setBackgroundVisible(false);
    setUniformItemSizes(false);
    setLayoutMode(QListView::Batched);
    setBatchSize(64);
    setSpacing(0);
    setResizeMode(QListView::Adjust);
    // Registers the accessible interface factory for Timeline; the helper it calls installs it
    // only once.
    detail::installTimelineAccessibleFactory();
    // A change of the global motion mode drops every fade and cached colour.
    connect(MotionPolicy::instance(), &MotionPolicy::modeChanged, this, [this] { d->stopNodeAnimations(); });
}

Timeline::~Timeline() {
    // Model connections go first, so no model signal reaches the lambdas that use d during
    // teardown.
    d->disconnectModel();
    d->stopNodeAnimations();
}

Timeline::NodeAlignment Timeline::nodeAlignment() const {
    return d->nodeAlignment;
}

void Timeline::setNodeAlignment(NodeAlignment alignment) {
    // The unsigned cast turns negative values into large ones, so anything outside
    // Leading..Alternate is rejected along with a repeat of the current value. A new alignment
    // moves the nodes and changes the text width, so fades stop and rows are laid out again.
    if (unsigned(alignment) > unsigned(Alternate) || alignment == d->nodeAlignment) return;
    d->nodeAlignment = alignment;
    d->stopNodeAnimations();
    scheduleDelayedItemsLayout();
    updateGeometry();
    emit nodeAlignmentChanged(alignment);
}

bool Timeline::animationEnabled() const {
    return d->animationEnabled;
}

void Timeline::setAnimationEnabled(bool enabled) {
    if (enabled == d->animationEnabled) return;
    d->animationEnabled = enabled;
    // Either direction of the toggle drops the cache and fades, so no fade keeps running under the
    // old setting.
    d->stopNodeAnimations();
    emit animationEnabledChanged(enabled);
}

Timeline::Status Timeline::statusOf(const QModelIndex& index) const {
    const int value = index.data(StatusRole).toInt();
    // A missing role reads 0, which is Neutral. The unsigned comparison also maps -1 and 7 to
    // Neutral.
    return unsigned(value) <= unsigned(Error) ? Status(value) : Neutral;
}

// Const, yet it fills the cache through d, because only the pointer is const and not the object it
// points to. The first lookup for a row stores its target colour, so a row that scrolls into view
// shows its status at once rather than fading in.
QColor Timeline::nodeColorFor(const QModelIndex& index) const {
    const QPersistentModelIndex key(index);
    const auto it = d->nodeColors.constFind(key);
    if (it != d->nodeColors.constEnd()) return *it;
    const QColor color = d->targetNodeColor(index);
    d->nodeColors.insert(key, color);
    return color;
}

int Timeline::cachedNodeCountForTesting() const {
    return int(d->nodeColors.size());
}

void Timeline::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
    static const QList<int> kPaintOnlyRoles = {Qt::DecorationRole, Qt::AccessibleTextRole,
                                               Qt::AccessibleDescriptionRole, StatusRole};
    // Paint-only means the delegate is a TimelineDelegate and every listed role only changes what
    // is painted. An empty role list means all roles and takes the full path.
    const bool paintOnly = qobject_cast<TimelineDelegate*>(itemDelegate()) && !roles.isEmpty() &&
                           std::all_of(roles.begin(), roles.end(), [](int r) { return kPaintOnlyRoles.contains(r); });
    // Paint-only changes go to QAbstractItemView's handler directly, skipping QListView's.
    // Everything else goes through QListView.
    if (paintOnly)
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    else
        QListView::dataChanged(topLeft, bottomRight, roles);
    // The keys are copied because animateNodeColor writes into nodeColors while the loop runs. The
    // range test compares parent and row only, not column.
    const QList<QPersistentModelIndex> keys = d->nodeColors.keys();
    for (const QPersistentModelIndex& key : keys) {
        if (key.isValid() && key.parent() == topLeft.parent() && key.row() >= topLeft.row() &&
            key.row() <= bottomRight.row())
            d->animateNodeColor(key);
    }
    // Tells assistive technology that visible data changed.
    accessibility::detail::notifyAccessibleEvent(this, QAccessible::VisibleDataChanged);
}

// Old connections and the cache are cleared before switching, so no key from the old model
// survives.
void Timeline::setModel(QAbstractItemModel* newModel) {
    d->disconnectModel();
    d->stopNodeAnimations();
    ListView::setModel(newModel);
    if (newModel) {
        // Any structural change or the model's destruction drops the cache, because rows move
        // under the persistent keys and Alternate placement depends on row parity. It also reports
        // a reorder to accessibility.
        const auto changed = [this] {
            d->stopNodeAnimations();
            accessibility::detail::notifyObjectReorder(this);
        };
        d->modelConnections << connect(newModel, &QAbstractItemModel::rowsInserted, this, changed)
                            << connect(newModel, &QAbstractItemModel::rowsRemoved, this, changed)
                            << connect(newModel, &QAbstractItemModel::rowsMoved, this, changed)
                            << connect(newModel, &QAbstractItemModel::modelReset, this, changed)
                            << connect(newModel, &QAbstractItemModel::layoutChanged, this, changed)
                            << connect(newModel, &QObject::destroyed, this, changed);
    }
    // Reported even when the new model is null.
    accessibility::detail::notifyObjectReorder(this);
}

void Timeline::resizeEvent(QResizeEvent* event) {
    ListView::resizeEvent(event);
    // Pruning runs after the base resize has updated the geometry.
    d->pruneOffscreenNodes();
}

void Timeline::scrollContentsBy(int dx, int dy) {
    ListView::scrollContentsBy(dx, dy);
    d->pruneOffscreenNodes();
}

void Timeline::hideEvent(QHideEvent* event) {
    // Fades are dropped before the hide completes. QWidget's handler is called directly, skipping
    // the handlers of the classes in between.
    d->stopNodeAnimations();
    QWidget::hideEvent(event);
}

void Timeline::changeEvent(QEvent* event) {
    // QFrame's handler is called directly. Toggling the enabled state changes every target colour,
    // so the cache is dropped.
    QFrame::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) d->stopNodeAnimations();
}

void Timeline::onThemeChanged() {
    ListView::onThemeChanged();
    // New theme colours make every cached colour stale. The layout is scheduled again because
    // theme fonts feed the row heights.
    d->stopNodeAnimations();
    scheduleDelayedItemsLayout();
}

}  // namespace fluent::collections
