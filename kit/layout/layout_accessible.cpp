/*
 * Maps the layout widgets to accessibles: a Divider becomes a separator, a Card a grouping; the
 * factory is registered once through the shared installer.
 */
#include "kit/layout/layout_accessible.h"

#include <QAccessibleWidget>

#include "kit/accessibility/accessible_factory.h"
#include "kit/layout/card.h"
#include "kit/layout/divider.h"

namespace fluent::layout::detail {

namespace {

// Divider is tested before Card; any other object gets nullptr so other registered factories can
// answer.
QAccessibleInterface* layoutAccessibleFactory(const QString&, QObject* object) {
    if (auto* divider = qobject_cast<Divider*>(object)) return new QAccessibleWidget(divider, QAccessible::Separator);
    if (auto* card = qobject_cast<Card*>(object)) return new QAccessibleWidget(card, QAccessible::Grouping);
    return nullptr;
}

}  // namespace

void installLayoutAccessibleFactory() {
    accessibility::detail::installAccessibleFactoryOnce<&layoutAccessibleFactory>();
}

}  // namespace fluent::layout::detail
