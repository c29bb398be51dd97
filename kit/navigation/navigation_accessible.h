#pragma once

// Accessibles of the navigation widgets: the navigation view and its content
// host are panes that hold the application's own widgets.

namespace fluent::navigation::detail {

// Installs the family's factory once per process; the widgets' constructors call it.
void installNavigationAccessibleFactory();

}  // namespace fluent::navigation::detail
