/*
 * Exposes a Timeline to assistive technology as a List whose ListItem children are the rows under
 * the view's root index in its model column, built on the kit's logical-item adapter. An item's
 * name comes from AccessibleTextRole, or DisplayRole when that is unset. Its description comes
 * from AccessibleDescriptionRole, or else from timestamp, description and status word joined by
 * semicolons. Items are read-only and never selectable. Their only action is setFocus, which
 * scrolls the row into view, makes it current and focuses the view. The factory gives each
 * Timeline object a new interface and is installed once through the kit helper.
 */
#include "kit/collections/timeline_accessible.h"

#include <QAccessibleActionInterface>
#include <QCoreApplication>

#include "kit/accessibility/accessible_factory.h"
#include "kit/collections/timeline.h"

namespace fluent::collections {

using accessibility::detail::LogicalItemState;

namespace {

// Neutral yields an empty word, which the description then leaves out.
QString statusWord(Timeline::Status status) {
    static const char* const kContext = "fluent::collections::Timeline";
    switch (status) {
        case Timeline::Active:
            return QCoreApplication::translate(kContext, "Active");
        case Timeline::Success:
            return QCoreApplication::translate(kContext, "Success");
        case Timeline::Warning:
            return QCoreApplication::translate(kContext, "Warning");
        case Timeline::Error:
            return QCoreApplication::translate(kContext, "Error");
        case Timeline::Neutral:
            break;
    }
    return {};
}

QString accessibleDescription(const Timeline* view, const QModelIndex& index) {
    const QVariant explicitDescription = index.data(Qt::AccessibleDescriptionRole);
    // When the model supplies an explicit description role, it replaces the composed text
    // entirely.
    if (explicitDescription.isValid()) return explicitDescription.toString();
    QStringList parts;
    // Empty parts are skipped. For example, no timestamp, description "Built" and status Success
    // gives "Built; Success".
    for (const QString& part : {index.data(Timeline::TimestampRole).toString(),
                                index.data(Timeline::DescriptionRole).toString(), statusWord(view->statusOf(index))}) {
        if (!part.isEmpty()) parts << part;
    }
    return parts.join(QStringLiteral("; "));
}

}  // namespace

TimelineAccessible::TimelineAccessible(Timeline* view) : LogicalItemAccessibleAdapter(view, QAccessible::List) {}

Timeline* TimelineAccessible::view() const {
    return qobject_cast<Timeline*>(widget());
}

QModelIndex TimelineAccessible::indexForItem(int i) const {
    const Timeline* v = view();
    if (!v || !v->model()) return {};
    // The item number is a row under the root index, in the view's model column.
    return v->model()->index(i, v->modelColumn(), v->rootIndex());
}

int TimelineAccessible::itemCount() const {
    const Timeline* v = view();
    // A missing view or model reports zero items.
    return v && v->model() ? v->model()->rowCount(v->rootIndex()) : 0;
}

QAccessible::Role TimelineAccessible::itemRole(int) const {
    return QAccessible::ListItem;
}

QString TimelineAccessible::itemText(int i, QAccessible::Text kind) const {
    const QModelIndex index = indexForItem(i);
    if (!index.isValid()) return {};
    if (kind == QAccessible::Name) {
        const QVariant name = index.data(Qt::AccessibleTextRole);
        // The accessible name falls back to the display text when the model sets no
        // AccessibleTextRole.
        return name.isValid() ? name.toString() : index.data(Qt::DisplayRole).toString();
    }
    if (kind == QAccessible::Description) return accessibleDescription(view(), index);
    return {};
}

QRect TimelineAccessible::itemRect(int i) const {
    const Timeline* v = view();
    const QModelIndex index = indexForItem(i);
    if (!v || !index.isValid()) return {};
    // The rectangle is clipped to the viewport and mapped to global coordinates. A row scrolled
    // fully out of view gives an empty rectangle.
    const QRect r = v->viewport()->rect().intersected(v->visualRect(index));
    if (r.isEmpty()) return {};
    return QRect(v->viewport()->mapToGlobal(r.topLeft()), r.size());
}

LogicalItemState TimelineAccessible::itemState(int i) const {
    LogicalItemState state;
    const Timeline* v = view();
    const QModelIndex index = indexForItem(i);
    state.exists = index.isValid();
    if (!state.exists) return state;
    // An item is enabled only when both the view and the item's flags are enabled, and only
    // enabled items can take focus.
    state.enabled = v->isEnabled() && index.flags().testFlag(Qt::ItemIsEnabled);
    state.focusable = state.enabled;
    state.selectable = false;
    state.selected = false;
    // The current index counts as focused only while the view itself holds focus.
    state.focused = v->hasFocus() && v->currentIndex() == index;
    state.invisible = !v->isVisible();
    // An empty on-screen rectangle marks the item offscreen even when the view is visible.
    state.offscreen = state.invisible || itemRect(i).isEmpty();
    state.readOnly = true;
    return state;
}

int TimelineAccessible::focusedItem() const {
    const Timeline* v = view();
    // -1 means no focused item. The current row is used directly as the item number, matching
    // indexForItem.
    if (!v || !v->hasFocus() || !v->currentIndex().isValid()) return -1;
    return v->currentIndex().row();
}

QStringList TimelineAccessible::itemActionNames(int i) const {
    const LogicalItemState state = itemState(i);
    if (!state.exists || !state.enabled) return {};
    return {QAccessibleActionInterface::setFocusAction()};
}

void TimelineAccessible::doItemAction(int i, const QString& action) {
    Timeline* v = view();
    const LogicalItemState state = itemState(i);
    // Any action other than setFocus, or a missing or disabled item, does nothing.
    if (!v || !state.exists || !state.enabled || action != QAccessibleActionInterface::setFocusAction()) return;
    const QModelIndex index = indexForItem(i);
    // The row is scrolled into view first, then made current, then the view takes focus.
    v->scrollTo(index, QAbstractItemView::EnsureVisible);
    v->setCurrentIndex(index);
    v->setFocus(Qt::OtherFocusReason);
}

namespace detail {

// The class key is ignored; only a Timeline object gets an interface.
QAccessibleInterface* timelineAccessibleFactory(const QString&, QObject* object) {
    auto* view = qobject_cast<Timeline*>(object);
    return view ? new TimelineAccessible(view) : nullptr;
}

void installTimelineAccessibleFactory() {
    // The template helper installs this factory once per process.
    accessibility::detail::installAccessibleFactoryOnce<&timelineAccessibleFactory>();
}

}  // namespace detail

}  // namespace fluent::collections
