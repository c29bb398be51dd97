/*
 * Keeps only the Qt accessible id for each key and resolves it through Qt on every lookup, so an
 * interface deleted elsewhere reads as absent; clearing deletes through Qt.
 */
#include "kit/accessibility/accessible_child_cache.h"

#include <QAccessibleInterface>
#include <QList>

namespace fluent::accessibility::detail {

AccessibleChildCache::~AccessibleChildCache() {
    clear();
}

QAccessibleInterface* AccessibleChildCache::find(int key) {
    const auto cached = m_ids.constFind(key);
    if (cached == m_ids.constEnd()) return nullptr;
    // Qt returns null once the interface was deleted elsewhere; the stale id is then erased, so
    // the next insert for this key starts clean.
    if (QAccessibleInterface* known = QAccessible::accessibleInterface(cached.value())) return known;
    m_ids.remove(key);
    return nullptr;
}

QAccessibleInterface* AccessibleChildCache::insert(int key, QAccessibleInterface* iface) {
    if (!iface) return nullptr;
    m_ids.insert(key, QAccessible::registerAccessibleInterface(iface));
    return iface;
}

void AccessibleChildCache::clear() {
    const QList<QAccessible::Id> ids = m_ids.values();
    m_ids.clear();
    for (const QAccessible::Id id : ids) QAccessible::deleteAccessibleInterface(id);
}

}  // namespace fluent::accessibility::detail
