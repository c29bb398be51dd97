#include "kit/navigation/navigation_accessible.h"

#include <QAccessibleWidget>

#include "kit/accessibility/accessible_factory.h"
#include "kit/navigation/navigation_view.h"
#include "kit/navigation/stack_content_host.h"

namespace fluent::navigation::detail {

namespace {

QAccessibleInterface* navigationAccessibleFactory(const QString&, QObject* object) {
    if (auto* view = qobject_cast<NavigationView*>(object)) return new QAccessibleWidget(view, QAccessible::Pane);
    if (auto* host = qobject_cast<StackContentHost*>(object)) return new QAccessibleWidget(host, QAccessible::Pane);
    return nullptr;
}

}  // namespace

void installNavigationAccessibleFactory() {
    accessibility::detail::installAccessibleFactoryOnce<&navigationAccessibleFactory>();
}

}  // namespace fluent::navigation::detail
