#pragma once

// Screen readers see a MultiSelectComboBox as a button with a drop-down menu
// whose value is the chosen texts, its select-all box as a (mixed) check box,
// and its list as a multi-selection list with one item per row.

class QObject;

namespace fluent::basicinput::detail {

// Installs the factory once per process; every MultiSelectComboBox constructor calls it.
void installMultiSelectComboBoxAccessibleFactory();

// The box's value text changed; with `descriptionChanged` its count changed too.
void notifyMultiSelectComboBoxValueChanged(QObject* object, bool descriptionChanged);

}  // namespace fluent::basicinput::detail
