#pragma once

// Screen readers see a NumberBox as a spin box that is at once a value
// (current, range, step; increase and decrease) and an editable text field.

namespace fluent::textfields::detail {

// Installs the NumberBox accessible factory once per process; every NumberBox constructor calls it.
void installNumberBoxAccessibleFactory();

}  // namespace fluent::textfields::detail
