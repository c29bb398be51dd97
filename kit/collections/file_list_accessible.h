#pragma once

// The file list for screen readers: a list whose children are its file rows,
// each with a name, a description from its metadata and status, and the focus,
// remove and retry actions.

class QAccessibleInterface;
class QObject;
class QString;

namespace fluent::collections::detail {

QAccessibleInterface* fileListAccessibleFactory(const QString& key, QObject* object);
// Once per process; the view's constructor calls it.
void installFileListAccessibleFactory();

}  // namespace fluent::collections::detail
