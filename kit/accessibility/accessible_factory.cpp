/*
 * Counts each factory installation under a mutex before passing the factory to Qt. It also swaps
 * out an object's cached interface when its role shows that another factory made it. The count
 * lets callers check that a family's factory reached Qt only once.
 */
#include "kit/accessibility/accessible_factory.h"

#include <QAccessibleInterface>
#include <QHash>
#include <mutex>

namespace fluent::accessibility::detail {

namespace {

std::mutex& countsMutex() {
    static std::mutex mutex;
    return mutex;
}

QHash<QAccessible::InterfaceFactory, int>& installCounts() {
    static QHash<QAccessible::InterfaceFactory, int> counts;
    return counts;
}

}  // namespace

void installAccessibleFactory(QAccessible::InterfaceFactory factory) {
    if (!factory) return;
    {
        std::lock_guard<std::mutex> lock(countsMutex());
        // Counted under the lock before installing; operator[] starts an unseen factory at 0.
        ++installCounts()[factory];
    }
    QAccessible::installFactory(factory);
}

int accessibleFactoryInstallCount(QAccessible::InterfaceFactory factory) {
    std::lock_guard<std::mutex> lock(countsMutex());
    return installCounts().value(factory, 0);
}

QAccessibleInterface* replaceForeignAccessible(QObject* object, QAccessible::Role familyRole) {
    if (!object) return nullptr;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    if (!iface || iface->role() == familyRole) return iface;
    // Only a registered interface (nonzero id) is deleted; the query that follows makes Qt build
    // the object's interface again through the installed factories.
    if (const QAccessible::Id id = QAccessible::uniqueId(iface)) QAccessible::deleteAccessibleInterface(id);
    return QAccessible::queryAccessibleInterface(object);
}

}  // namespace fluent::accessibility::detail
