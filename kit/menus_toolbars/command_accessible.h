#pragma once

// Command surfaces tag their widgets with where they sit (a bar, a menu-like
// list, a button of a row, a row of a list, the More button); one factory turns
// the tag into the accessible: a plain widget accessible with the matching role
// for containers, a command-button accessible for the buttons.

class QAccessibleInterface;
class QObject;
class QString;

namespace fluent::menus_toolbars::detail {

// The tag kept as an int in "_ombrekit_commandAccessibleRole".
enum class CommandAccessibleRole {
    Toolbar = 0,
    Menu = 1,
    PrimaryRow = 2,
    MenuContent = 3,
    BarButton = 4,
    MenuRow = 5,
    MoreButton = 6,
};

inline constexpr char kCommandAccessibleRoleProperty[] = "_ombrekit_commandAccessibleRole";
inline constexpr char kCommandExpandedProperty[] = "_ombrekit_commandExpanded";
inline constexpr char kCommandExpandableProperty[] = "_ombrekit_commandExpandable";
inline constexpr char kCommandTextProperty[] = "commandText";
inline constexpr char kCommandShortcutProperty[] = "commandShortcut";
inline constexpr char kCommandActionProperty[] = "commandAction";
inline constexpr char kCommandActionPresentationProperty[] = "_ombrekit_commandActionPresentation";

// Tag a widget right after creating it: an interface Qt already made is not replaced.
void setCommandAccessibleRole(QObject* object, int role);
// Stores the More button's expand state; a change posts one state-change event.
void setCommandExpandState(QObject* object, bool expanded, bool expandable);

QAccessibleInterface* commandAccessibleFactory(const QString& key, QObject* object);

}  // namespace fluent::menus_toolbars::detail
