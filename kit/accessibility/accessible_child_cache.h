#pragma once

// Child accessibles that have no QObject of their own, remembered by a key of
// the container's choosing. Qt owns the interfaces once registered; the cache
// keeps only their ids, forgets an id whose interface someone else deleted,
// and deletes what it still holds when cleared or destroyed.

#include <QAccessible>
#include <QHash>

class QAccessibleInterface;

namespace fluent::accessibility::detail {

class AccessibleChildCache {
public:
    AccessibleChildCache() = default;
    ~AccessibleChildCache();
    AccessibleChildCache(const AccessibleChildCache&) = delete;
    AccessibleChildCache& operator=(const AccessibleChildCache&) = delete;

    // The live interface cached under the key, or null (a stale entry is dropped).
    QAccessibleInterface* find(int key);
    // Registers a new interface with Qt and caches it under the key (replacing any entry).
    QAccessibleInterface* insert(int key, QAccessibleInterface* iface);
    // Deletes every cached interface. The cache is already empty while they are
    // deleted, so a destructor that asks the container about its children finds none.
    void clear();
    int size() const { return int(m_ids.size()); }

private:
    QHash<int, QAccessible::Id> m_ids;
};

}  // namespace fluent::accessibility::detail
