/*
 * Provides pure functions over ordered action lists for the command surfaces. filterCommands keeps
 * a chosen set of commands and tidies the separators around them. measureCommandRow adds up a
 * row's width with a caller-supplied measure. layoutCommands splits a list into in-row and
 * overflow parts. It drops commands one at a time by priority until the row fits, re-filtering the
 * original list each time so separators are recomputed for the current split. presentableCommands
 * reads one section of a CommandActionModel for these functions.
 */
#include "kit/menus_toolbars/command_layout.h"

#include <QAction>
#include <algorithm>

#include "kit/menus_toolbars/command_action_model.h"

namespace fluent::menus_toolbars::detail {

namespace {

bool isCommand(const QAction* action) {
    return action && !action->isSeparator();
}

// Low 0, Normal and anything else 1, High 2; a lower rank leaves the row earlier.
int priorityRank(const QAction* action) {
    switch (action->priority()) {
        case QAction::LowPriority:
            return 0;
        case QAction::HighPriority:
            return 2;
        default:
            return 1;
    }
}

}  // namespace

// Actions are compared by pointer; a row whose action was destroyed equals another null-action row
// of the same kind and section.
bool CommandMenuRow::operator==(const CommandMenuRow& other) const {
    return kind == other.kind && secondary == other.secondary && action.data() == other.action.data();
}

// The widget is not compared, so two targets for the same action and kind are equal even with
// different widgets.
bool CommandFocusTarget::operator==(const CommandFocusTarget& other) const {
    return kind == other.kind && action.data() == other.action.data();
}

bool hasCommand(const QList<QAction*>& actions) {
    return std::any_of(actions.begin(), actions.end(), isCommand);
}

QSet<QAction*> commandSet(const QList<QAction*>& actions) {
    QSet<QAction*> out;
    for (QAction* a : actions)
        if (isCommand(a)) out.insert(a);
    return out;
}

// A separator waits as pending and is emitted only before the next kept command: leading ones are
// dropped, a run keeps its first, trailing ones vanish. Example: [sep, A, s1, s2, X, B, sep] with
// keep {A, B} gives [A, s1, B].
QList<QAction*> filterCommands(const QList<QAction*>& actions, const QSet<QAction*>& keep) {
    QList<QAction*> out;
    QAction* pending = nullptr;
    for (QAction* a : actions) {
        if (!a) continue;
        if (a->isSeparator()) {
            if (!out.isEmpty() && !pending) pending = a;
            continue;
        }
        if (!keep.contains(a)) continue;
        if (pending) {
            out.append(pending);
            pending = nullptr;
        }
        out.append(a);
    }
    return out;
}

// Example: widths 60, 0, 80, More 40, spacing 4 give 3 items and 180 + 2×4 = 188; without a
// measure every action counts 0.
int measureCommandRow(const QList<QAction*>& actions, bool withMore, int moreWidth, int spacing,
                      const CommandMeasure& measure) {
    int sum = 0;
    int items = 0;
    for (QAction* a : actions) {
        const int w = measure ? measure(a) : 0;
        if (w <= 0) continue;
        sum += w;
        ++items;
    }
    if (withMore) {
        sum += moreWidth;
        ++items;
    }
    if (items > 1) sum += spacing * (items - 1);
    return sum;
}

CommandLayout layoutCommands(const QList<QAction*>& actions, const CommandLayoutSpec& spec,
                             const CommandMeasure& measure) {
    QSet<QAction*> keep = commandSet(actions);
    CommandLayout result;
    result.primary = filterCommands(actions, keep);
    auto width = [&](bool withMore) {
        return measureCommandRow(result.primary, withMore, spec.moreButtonWidth, spec.spacing, measure);
    };
    // With overflow disabled, or when everything fits (More counted only if reserved), the row
    // keeps every command and overflow stays empty.
    if (!spec.overflowEnabled || width(spec.reserveMoreButton) <= spec.availableWidth) return result;

    struct Candidate {
        QAction* action;
        int index;
        int rank;
    };
    QList<Candidate> candidates;
    for (int i = 0; i < actions.size(); ++i)
        if (isCommand(actions.at(i))) candidates.append({actions.at(i), i, priorityRank(actions.at(i))});
    // Ascending rank, and within a rank descending index, so the last low-priority command is
    // dropped first.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.index > b.index;
    });
    QSet<QAction*> overflowSet;
    // Stops at the first split that fits, More now counted if moreButtonOnOverflow; if none fits,
    // every command ends in overflow and primary keeps no command.
    for (const Candidate& c : std::as_const(candidates)) {
        keep.remove(c.action);
        overflowSet.insert(c.action);
        result.primary = filterCommands(actions, keep);
        if (width(spec.moreButtonOnOverflow) <= spec.availableWidth) break;
    }
    // The overflow list keeps the original order, not the order of removal, with separators tidied
    // the same way.
    result.overflow = filterCommands(actions, overflowSet);
    return result;
}

// Hidden and unpresentable actions are dropped; separators are kept as they are.
QList<QAction*> presentableCommands(const CommandActionModel& model, bool secondary) {
    QList<QAction*> out;
    for (QAction* a : model.actions(secondary))
        if (a && a->isVisible() && model.isPresentable(a)) out.append(a);
    return out;
}

}  // namespace fluent::menus_toolbars::detail
