/*
 * Presents a FlipView to assistive technology through one interface that is both a widget and a
 * value interface: the view's pages are its children, its value is the 1-based current page, and
 * Qt's decrease and increase actions call showPrevious and showNext. The factory answers only for
 * FlipView objects and is installed once through the shared accessibility helper. The view calls
 * the notify functions after its own state changes to send value and ActionChanged events.
 * hasPrevious and hasNext decide both which actions are listed and when ActionChanged is sent, so
 * the two always agree.
 */
#include "kit/collections/flip_view_accessible.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCoreApplication>

#include "kit/accessibility/accessible_events.h"
#include "kit/accessibility/accessible_factory.h"
#include "kit/collections/flip_view.h"

namespace fluent::collections::detail {

namespace {

// Translation context shared by every user-visible string in this file.
const char kContext[] = "FlipViewAccessibility";

// An index of -1 (no current page) and the first page both count as having no previous page.
bool hasPrevious(int index) {
    return index > 0;
}

// With 3 pages, indices 0 and 1 have a next page and 2 has none; -1 has none for any count.
bool hasNext(int index, int count) {
    return index >= 0 && index < count - 1;
}

class FlipViewAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit FlipViewAccessible(FlipView* view) : QAccessibleWidget(view, QAccessible::LayeredPane) {}

    // Null once the object is no longer a FlipView, which is why every member below checks the
    // result first.
    FlipView* view() const { return qobject_cast<FlipView*>(object()); }

    // Reports the page that holds the focus widget, so focus deep inside a page's descendants
    // still maps to that page.
    QAccessibleInterface* focusChild() const override {
        const FlipView* v = view();
        QWidget* focus = QApplication::focusWidget();
        if (!v || !focus) return nullptr;
        for (int i = 0; i < v->count(); ++i) {
            QWidget* page = v->widgetAt(i);
            if (page && (page == focus || page->isAncestorOf(focus)))
                return QAccessible::queryAccessibleInterface(page);
        }
        return nullptr;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        const FlipView* v = view();
        if (!v) return nullptr;
        // Walks from the last page to the first so a later page wins where rects overlap; a page
        // whose state is invisible never answers a hit.
        for (int i = v->count() - 1; i >= 0; --i) {
            QWidget* page = v->widgetAt(i);
            if (!page) continue;
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(page);
            if (iface && !iface->state().invisible && iface->rect().contains(x, y)) return iface;
        }
        return nullptr;
    }

    // Child indices are page indices; an index out of range or a destroyed page gives null.
    QAccessibleInterface* child(int index) const override {
        const FlipView* v = view();
        QWidget* page = v ? v->widgetAt(index) : nullptr;
        return page ? QAccessible::queryAccessibleInterface(page) : nullptr;
    }

    int childCount() const override {
        const FlipView* v = view();
        return v ? v->count() : 0;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const FlipView* v = view();
        if (!v || !child) return -1;
        // The non-null check keeps a destroyed page from matching a child whose object is also
        // null.
        for (int i = 0; i < v->count(); ++i)
            if (v->widgetAt(i) && v->widgetAt(i) == child->object()) return i;
        return -1;
    }

    // Only the Value text is built here, and only when the widget has no text of its own; page 2
    // of 3 named "Photos" reads "Page 2 of 3: Photos", and an unnamed page reads "Page 2 of 3".
    QString text(QAccessible::Text kind) const override {
        const QString own = QAccessibleWidget::text(kind);
        const FlipView* v = view();
        if (!own.isEmpty() || kind != QAccessible::Value || !v || v->currentIndex() < 0) return own;
        QString name;
        if (QWidget* page = v->widgetAt(v->currentIndex()))
            if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(page))
                name = iface->text(QAccessible::Name);
        if (name.isEmpty())
            return QCoreApplication::translate(kContext, "Page %1 of %2").arg(v->currentIndex() + 1).arg(v->count());
        return QCoreApplication::translate(kContext, "Page %1 of %2: %3")
            .arg(v->currentIndex() + 1)
            .arg(v->count())
            .arg(name);
    }

    // Only the value interface is answered here; every other type, the action interface among
    // them, comes from the base.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // A disabled view offers no actions; on the first page only increase is listed and on the last
    // only decrease.
    QStringList actionNames() const override {
        const FlipView* v = view();
        if (!v || !v->isEnabled()) return {};
        QStringList names;
        if (hasPrevious(v->currentIndex())) names << decreaseAction();
        if (hasNext(v->currentIndex(), v->count())) names << increaseAction();
        return names;
    }

    QString localizedActionName(const QString& name) const override {
        if (name == decreaseAction()) return QCoreApplication::translate(kContext, "Previous page");
        if (name == increaseAction()) return QCoreApplication::translate(kContext, "Next page");
        return QAccessibleActionInterface::localizedActionName(name);
    }

    QString localizedActionDescription(const QString& name) const override {
        if (name == decreaseAction()) return QCoreApplication::translate(kContext, "Shows the previous page");
        if (name == increaseAction()) return QCoreApplication::translate(kContext, "Shows the next page");
        return QAccessibleActionInterface::localizedActionDescription(name);
    }

    // Unknown action names are ignored.
    void doAction(const QString& name) override {
        FlipView* v = view();
        if (!v || !v->isEnabled()) return;
        if (name == decreaseAction())
            v->showPrevious();
        else if (name == increaseAction())
            v->showNext();
    }

    // The keys follow the orientation, so a vertical view reports Up and Down instead of Left and
    // Right.
    QStringList keyBindingsForAction(const QString& name) const override {
        const FlipView* v = view();
        if (!v) return {};
        const bool horizontal = v->orientation() == Qt::Horizontal;
        if (name == decreaseAction()) return {horizontal ? QStringLiteral("Left") : QStringLiteral("Up")};
        if (name == increaseAction()) return {horizontal ? QStringLiteral("Right") : QStringLiteral("Down")};
        return {};
    }

    QVariant currentValue() const override {
        const FlipView* v = view();
        if (!v || v->currentIndex() < 0) return {};
        return v->currentIndex() + 1;
    }

    // Turns the 1-based value back into an index (value 3 becomes index 2); a value that is not a
    // number becomes -1, and setCurrentIndex decides what an out-of-range index does.
    void setCurrentValue(const QVariant& value) override {
        FlipView* v = view();
        if (!v || !v->isEnabled() || v->count() < 1) return;
        v->setCurrentIndex(value.toInt() - 1);
    }

    // The range runs 1 to count, and both ends are invalid while the view has no pages.
    QVariant maximumValue() const override {
        const FlipView* v = view();
        if (!v || v->count() < 1) return {};
        return v->count();
    }

    QVariant minimumValue() const override {
        const FlipView* v = view();
        if (!v || v->count() < 1) return {};
        return 1;
    }

    // One page per step, invalid while empty just like the minimum.
    QVariant minimumStepSize() const override { return minimumValue(); }
};

}  // namespace

// The key is ignored; any object that is not a FlipView gets null, leaving it to other factories.
QAccessibleInterface* flipViewAccessibleFactory(const QString&, QObject* object) {
    auto* view = dynamic_cast<FlipView*>(object);
    return view ? new FlipViewAccessible(view) : nullptr;
}

void installFlipViewAccessibleFactory() {
    accessibility::detail::installAccessibleFactoryOnce<&flipViewAccessibleFactory>();
}

// Sends the 1-based page, or an invalid value when no page is current.
void notifyFlipViewValueChanged(FlipView* view) {
    if (!view) return;
    const int index = view->currentIndex();
    accessibility::detail::notifyValueChanged(view, index < 0 ? QVariant() : QVariant(index + 1));
}

// Nothing is sent when the index did not change. The value change goes out even for a disabled
// view, but ActionChanged does not, since a disabled view lists no actions. With 3 pages, moving
// from 1 to 2 drops the next page and moving from 0 to 1 gains a previous one; each sends
// ActionChanged.
void notifyFlipViewCurrentIndexChanged(FlipView* view, int previousIndex) {
    if (!view || previousIndex == view->currentIndex()) return;
    notifyFlipViewValueChanged(view);
    if (!view->isEnabled()) return;
    const int index = view->currentIndex();
    const int count = view->count();
    if (hasPrevious(previousIndex) != hasPrevious(index) || hasNext(previousIndex, count) != hasNext(index, count))
        accessibility::detail::notifyAccessibleEvent(view, QAccessible::ActionChanged);
}

// Skipped when no action exists, as with a single page or no current page.
void notifyFlipViewActionsChanged(FlipView* view) {
    if (!view || !view->isEnabled()) return;
    if (!hasPrevious(view->currentIndex()) && !hasNext(view->currentIndex(), view->count())) return;
    accessibility::detail::notifyAccessibleEvent(view, QAccessible::ActionChanged);
}

}  // namespace fluent::collections::detail
