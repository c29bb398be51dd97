#pragma once

// Accessibles of the progress bar and the progress ring: read-only progress
// values that report busy and animated states and say "In progress" while
// indeterminate.

class QAccessibleInterface;
class QObject;
class QString;

namespace fluent::status_info::detail {

QAccessibleInterface* progressAccessibleFactory(const QString& key, QObject* object);
void installProgressAccessibleFactory();

}  // namespace fluent::status_info::detail
