#pragma once

// Screen readers see an AutoSuggestBox as an editable text with a show-menu
// action that opens the suggestion list, a state that tells whether
// suggestions exist and whether the list is open, and a Controller relation
// to the list.

class QObject;
class QWidget;

namespace fluent::textfields::detail {

// Installs the factory once per process; every AutoSuggestBox constructor calls it.
void installAutoSuggestBoxAccessibleFactory();

// The highlighted suggestion changed.
void notifyAutoSuggestActiveDescendantChanged(QObject* object);
// The header changed; nothing when the box has an accessible name of its own.
void notifyAutoSuggestNameChanged(QWidget* widget);
// The suggestions changed: expandable, hasPopup and supportsAutoCompletion,
// the offered actions and the list's rows.
void notifyAutoSuggestListOpenChanged(QObject* object);

}  // namespace fluent::textfields::detail
