/*
 * Tests the layout helpers that choose which command actions show and where. `filterCommands`
 * keeps a chosen set and normalises separators. `measureCommandRow` adds up widths and gaps, with
 * or without a More button. `layoutCommands` splits commands into a primary row and an overflow
 * list for a `CommandLayoutSpec`. `presentableCommands` reads a model. The `Actions` fixture turns
 * a space-separated spec into actions and supplies a measure in which a separator is 9 px and a
 * command is 40 px unless given another width.
 */
#include "kit/menus_toolbars/command_layout.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QHash>
#include <QWidget>

#include "kit/menus_toolbars/command_action_model.h"
#include "tests/kit/menus_toolbars/command_host.h"

using namespace fluent::menus_toolbars::detail;

namespace {

// Named actions, "|" a separator; widths by name (default 40).
struct Actions {
    // Parents every action the fixture creates, so they all go when the fixture does.
    QObject owner;
    // Repeated names return the same action, so sets and expected lists can refer to it by name.
    QHash<QString, QAction*> byName;
    QHash<QAction*, int> widths;

    QList<QAction*> list(const QString& spec) {
        QList<QAction*> out;
        for (const QString& name : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) out << get(name);
        return out;
    }
    QAction* get(const QString& name) {
        if (name == QLatin1String("|")) {
            // Each "|" creates a new separator, so two separators in a spec are distinct objects.
            auto* s = new QAction(&owner);
            s->setSeparator(true);
            return s;
        }
        if (!byName.contains(name)) byName.insert(name, new QAction(name, &owner));
        return byName.value(name);
    }
    QString names(const QList<QAction*>& actions) const {
        QStringList out;
        // Turns a list back into spec form so results can be compared as strings.
        for (QAction* a : actions) out << (a->isSeparator() ? QStringLiteral("|") : a->text());
        return out.join(QLatin1Char(' '));
    }
    CommandMeasure measure() const {
        // The lambda captures `this`, so the returned measure must not outlive the fixture.
        return [this](QAction* a) { return a->isSeparator() ? 9 : widths.value(a, 40); };
    }
};

}  // namespace

TEST(CommandLayout, FilterCommandsNormalisesSeparators) {
    Actions acts;
    // Leading, trailing and doubled separators around three commands exercise every normalisation
    // rule.
    const QList<QAction*> all = acts.list(QStringLiteral("| A | | B | C |"));
    const struct {
        QStringList keep;
        QString expected;
    } cases[] = {
        {{"A", "C"}, "A | C"},
        {{"A", "B", "C"}, "A | B | C"},
        {{"B"}, "B"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        QSet<QAction*> keep;
        for (const QString& k : c.keep) keep.insert(acts.get(k));
        EXPECT_EQ(acts.names(filterCommands(all, keep)), c.expected) << c.expected.toStdString();
    }
    // The first separator of a run is the one kept.
    const QList<QAction*> run = acts.list(QStringLiteral("A | | C"));
    const QList<QAction*> filtered = filterCommands(run, commandSet(run));
    ASSERT_EQ(filtered.size(), 3);
    // The kept separator is the first of the run, not the second.
    EXPECT_EQ(filtered[1], run[1]);
    EXPECT_TRUE(hasCommand(run));
    EXPECT_FALSE(hasCommand(acts.list(QStringLiteral("| |"))));
    // A list holding only null has no command either.
    EXPECT_FALSE(hasCommand({nullptr}));
}

TEST(CommandLayout, MeasureCommandRow) {
    Actions acts;
    // Z measures 0 px, which tests the zero-width rule.
    acts.widths.insert(acts.get("Z"), 0);
    const struct {
        QString items;
        bool withMore;
        int expected;
    } cases[] = {
        {"", true, 40},        // the More button alone: no gap
        {"", false, 0},        //
        {"A B", true, 128},    // 40 + 40 + 40 + 2 x 4
        {"A B", false, 84},    //
        {"A Z B", false, 84},  // a zero-width item adds no width and no gap
        {"A | B", false, 40 + 9 + 40 + 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(measureCommandRow(acts.list(c.items), c.withMore, 40, 4, acts.measure()), c.expected)
            << c.items.toStdString();
    // An empty measure function makes every row measure 0.
    EXPECT_EQ(measureCommandRow(acts.list("A B"), false, 40, 4, CommandMeasure()), 0);
}

TEST(CommandLayout, OverflowByPriorityThenFromTheBack) {
    Actions acts;
    acts.get("L")->setPriority(QAction::LowPriority);
    acts.get("H")->setPriority(QAction::HighPriority);
    acts.widths.insert(acts.get("W"), 100);
    const struct {
        QString items;
        int width;
        bool overflow, reserve;
        QString primary, overflowed;
    } cases[] = {
        // Three 40 px commands take 128 px; with More 172, two and More 128 again.
        {"A B C", 128, true, true, "A B", "C"},    // More reserved: the last one leaves
        {"A B C", 128, true, false, "A B C", ""},  // More not reserved: everything fits
        {"A B C", 127, true, false, "A", "B C"},
        {"L A B C", 171, true, false, "A B", "L C"},    // low priority leaves before later normal ones
        {"H A B C", 84, true, false, "H", "A B C"},     // high priority stays longest
        {"A | B | C", 141, true, false, "A | B", "C"},  // separators are normalised on both sides
        {"A | B | C", 40, true, false, "", "A | B | C"},
        {"A B C", 10, false, false, "A B C", ""},  // no overflow, however narrow
        {"A W B", 180, true, false, "A", "W B"},   // the widest is not special: only rank and index count
    };
    for (const auto& c : cases) {
        CommandLayoutSpec spec;
        spec.availableWidth = c.width;
        spec.overflowEnabled = c.overflow;
        spec.reserveMoreButton = c.reserve;
        // Every case lets the More button appear once something overflows.
        spec.moreButtonOnOverflow = true;
        const CommandLayout layout = layoutCommands(acts.list(c.items), spec, acts.measure());
        EXPECT_EQ(acts.names(layout.primary), c.primary) << c.items.toStdString() << " @" << c.width;
        EXPECT_EQ(acts.names(layout.overflow), c.overflowed) << c.items.toStdString() << " @" << c.width;
    }
}

TEST(CommandLayout, PresentableCommandsSkipHiddenAndUnpresentable) {
    fluent::testing::CommandHost host;
    auto* a = new QAction(QStringLiteral("A"), &host);
    auto* hidden = new QAction(QStringLiteral("Hidden"), &host);
    auto* later = new QAction(QStringLiteral("Later"), &host);
    auto* sep = new QAction(&host);
    sep->setSeparator(true);
    host.addActions({a, sep, hidden, later});
    hidden->setVisible(false);
    later->setText(QString());
    // `hidden` is invisible and `later` has an empty caption, so only `a` and the separator
    // remain.
    EXPECT_EQ(presentableCommands(host.model, false), (QList<QAction*>{a, sep}));
    // With the flag set to true, this host yields nothing.
    EXPECT_TRUE(presentableCommands(host.model, true).isEmpty());
}
