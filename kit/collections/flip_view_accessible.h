#pragma once

// The flip view for assistive technology: a layered pane whose children are
// its pages, whose value is the 1-based current page, with previous-page and
// next-page actions on Qt's decrease and increase actions.

class QAccessibleInterface;
class QObject;
class QString;

namespace fluent::collections {
class FlipView;
}

namespace fluent::collections::detail {

QAccessibleInterface* flipViewAccessibleFactory(const QString& key, QObject* object);
// Installs the factory once per process; the flip view's constructor calls it.
void installFlipViewAccessibleFactory();

// A value change carrying the 1-based current page (invalid before any page is current).
void notifyFlipViewValueChanged(FlipView* view);
// After a change of the current index: the value change, then ActionChanged
// when a previous or a next page appeared or went away (not for a disabled view).
void notifyFlipViewCurrentIndexChanged(FlipView* view, int previousIndex);
// ActionChanged unless the view is disabled or has neither a previous nor a next page.
void notifyFlipViewActionsChanged(FlipView* view);

}  // namespace fluent::collections::detail
