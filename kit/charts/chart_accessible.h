#pragma once

// Screen readers see a chart as a Chart named by its title, summarised in its
// description, with the keyboard point as its value and next/previous page
// actions that step that point.

namespace fluent::charts::detail {

// Installs the chart family's accessible factory, once per process.
void installChartAccessibleFactory();

}  // namespace fluent::charts::detail
