#pragma once

// The row layout shared by the command surfaces: which commands of an ordered
// action list fit a row of a given width and which overflow, by priority, and
// the small records that describe menu rows and focus targets. A "command" is a
// non-null action that is not a separator.

#include <QList>
#include <QPointer>
#include <QSet>
#include <functional>

class QAction;
class QWidget;

namespace fluent::menus_toolbars::detail {

class CommandActionModel;

using CommandMeasure = std::function<int(QAction*)>;

struct CommandLayoutSpec {
    int availableWidth = 0;
    int moreButtonWidth = 40;
    int spacing = 4;
    bool overflowEnabled = true;
    // The More button's width counts even when nothing overflows.
    bool reserveMoreButton = false;
    // The More button's width counts once something overflows.
    bool moreButtonOnOverflow = true;
};

struct CommandLayout {
    QList<QAction*> primary;
    QList<QAction*> overflow;
};

// One row of a command menu.
struct CommandMenuRow {
    enum Kind { Command = 0, Separator = 1, GroupSeparator = 2 };
    QPointer<QAction> action;  // null for a group separator
    int kind = Command;
    bool secondary = false;  // false: an overflowed primary command

    bool operator==(const CommandMenuRow& other) const;
};

// One keyboard focus target of a command surface.
struct CommandFocusTarget {
    enum Kind { PrimaryCommand = 0, MoreButton = 1, MenuRow = 2 };
    QPointer<QWidget> widget;
    QPointer<QAction> action;  // null for the More button
    int kind = PrimaryCommand;

    bool operator==(const CommandFocusTarget& other) const;
};

bool hasCommand(const QList<QAction*>& actions);
QSet<QAction*> commandSet(const QList<QAction*>& actions);
// The commands of the list that are in `keep`, in order; a separator survives
// only between two kept commands (the first of a run).
QList<QAction*> filterCommands(const QList<QAction*>& actions, const QSet<QAction*>& keep);
// Items measured 0 take neither width nor a gap.
int measureCommandRow(const QList<QAction*>& actions, bool withMore, int moreWidth, int spacing,
                      const CommandMeasure& measure);
// Low priority leaves the row first, high priority last; among equals the last one first.
CommandLayout layoutCommands(const QList<QAction*>& actions, const CommandLayoutSpec& spec,
                             const CommandMeasure& measure);
// The visible, presentable actions of a model section, separators included.
QList<QAction*> presentableCommands(const CommandActionModel& model, bool secondary);

}  // namespace fluent::menus_toolbars::detail
