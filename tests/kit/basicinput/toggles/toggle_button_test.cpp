/*
 * Checks that ToggleButton keeps its three-valued check state in step with the checked flag it
 * inherits from QAbstractButton. Setting a state moves the flag, and anything that moves the flag
 * pulls the state back in line: a click, an exclusive QButtonGroup, or auto-exclusive siblings.
 * QSignalSpy counts of toggled and checkStateChanged show which kind of change emits which signal.
 */
#include "kit/basicinput/toggle_button.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QSignalSpy>

#include "tests/kit/basicinput/buttons/widget_probe.h"

using fluent::basicinput::ToggleButton;
using namespace fluent::testing;

// PartiallyChecked counts as checked, so going from Unchecked to PartiallyChecked emits
// toggled(true) once along with one checkStateChanged.
TEST(ToggleButton, CheckStateDrivesTheCheckedFlag) {
    ToggleButton button("Bold");
    EXPECT_TRUE(button.isCheckable());
    QSignalSpy toggled(&button, &QAbstractButton::toggled);
    QSignalSpy state(&button, &ToggleButton::checkStateChanged);

    button.setCheckState(Qt::PartiallyChecked);
    EXPECT_TRUE(button.isChecked());
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_TRUE(toggled.at(0).at(0).toBool());
    ASSERT_EQ(state.count(), 1);
    EXPECT_EQ(state.at(0).at(0).value<Qt::CheckState>(), Qt::PartiallyChecked);

    button.setCheckState(Qt::Checked);  // no change of the flag
    EXPECT_EQ(toggled.count(), 1);
    // checkStateChanged still fires because the state itself moved from PartiallyChecked to
    // Checked, even though toggled does not.
    EXPECT_EQ(state.count(), 2);
    // Repeating the same state is a no-op and emits nothing.
    button.setCheckState(Qt::Checked);
    EXPECT_EQ(state.count(), 2);

    // A click moves the flag; the state follows.
    click(&button);
    EXPECT_FALSE(button.isChecked());
    EXPECT_EQ(button.checkState(), Qt::Unchecked);
    // The click adds exactly one toggled emission, bringing the count to 2.
    EXPECT_EQ(toggled.count(), 2);
}

TEST(ToggleButton, ExclusiveGroupCases) {
    QWidget holder;
    QButtonGroup group;
    auto* a = new ToggleButton("A", &holder);
    auto* b = new ToggleButton("B", &holder);
    group.addButton(a);
    group.addButton(b);
    // QButtonGroup is exclusive by default, so at most one of a and b can be checked.
    a->setCheckState(Qt::Checked);
    EXPECT_TRUE(a->isChecked());

    // The group refuses to uncheck its only checked button: the state goes back.
    QSignalSpy state(a, &ToggleButton::checkStateChanged);
    // The group refuses this request, and checkState is restored to Checked instead of staying
    // Unchecked.
    a->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(a->isChecked());
    EXPECT_EQ(a->checkState(), Qt::Checked);

    // Checking another unchecks the first, and its state follows.
    b->setCheckState(Qt::PartiallyChecked);
    EXPECT_TRUE(b->isChecked());
    EXPECT_FALSE(a->isChecked());
    EXPECT_EQ(a->checkState(), Qt::Unchecked);
    // b keeps PartiallyChecked even though the group treats it simply as checked.
    EXPECT_EQ(b->checkState(), Qt::PartiallyChecked);

    // Auto-exclusive siblings behave the same way.
    QWidget row;
    // Auto-exclusivity groups the checkable buttons that share a parent, here row.
    auto* x = new ToggleButton("X", &row);
    auto* y = new ToggleButton("Y", &row);
    x->setAutoExclusive(true);
    y->setAutoExclusive(true);
    x->setCheckState(Qt::Checked);
    // Checking y unchecks x through auto-exclusivity, and x's state drops to Unchecked.
    y->setCheckState(Qt::Checked);
    EXPECT_EQ(x->checkState(), Qt::Unchecked);
    x->setThreeState(true);
    EXPECT_TRUE(x->isThreeState());
}
