#pragma once

// How a widget family gets its accessibles into Qt: one factory per family,
// installed once per process from the family's constructors, and the ensure
// step for widgets that Qt may have given an interface before the factory existed.

#include <QAccessible>

class QAccessibleInterface;
class QObject;

namespace fluent::accessibility::detail {

// Hands the factory to QAccessible::installFactory and counts it. Only the
// one-time initialiser below calls it.
void installAccessibleFactory(QAccessible::InterfaceFactory factory);

// How often the factory has been handed to Qt in this process (0 or 1 when
// the installers are used as intended).
int accessibleFactoryInstallCount(QAccessible::InterfaceFactory factory);

// The install-once pattern: a function-local static whose thread-safe
// initialiser installs the factory. A family installer is one line:
//   void installFooAccessibleFactory() { installAccessibleFactoryOnce<&fooAccessibleFactory>(); }
template <QAccessible::InterfaceFactory Factory>
void installAccessibleFactoryOnce() {
    static const bool installed = (installAccessibleFactory(Factory), true);
    (void)installed;
}

// The ensure step (after the family's factory is installed): when the object's
// interface in Qt's cache has a role other than `familyRole`, it was made before
// the factory existed; it is deleted and asked for again, so the kit's interface
// takes its place. Returns the object's current interface (null for null).
QAccessibleInterface* replaceForeignAccessible(QObject* object, QAccessible::Role familyRole);

}  // namespace fluent::accessibility::detail
