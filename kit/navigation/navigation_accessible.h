#pragma once

// Accessibles of the navigation widgets: the navigation view and its content
// host are panes that hold the application's own widgets; the breadcrumb, the
// pivot and the selector bar paint their items, which the accessibles present
// as logical children; the stepper is a page-tab list of its step buttons.

#include <QString>

namespace fluent::navigation::detail {

// Installs the family's factory once per process; the widgets' constructors call it.
void installNavigationAccessibleFactory();
// The stepper's own factory (the stepper and its step buttons).
void installStepperAccessibleFactory();

// "Item %1 of %2" with a 1-based index.
QString itemPositionText(int index, int count);

}  // namespace fluent::navigation::detail
