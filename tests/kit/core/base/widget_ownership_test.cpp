/*
 * Tests widget adoption and release. WidgetOwnership must be a scoped meta-enum. Release must
 * depend on ownership: Borrowed detaches, Reparented returns to the previous parent or detaches if
 * that parent is gone, and Owned either stays a child or is deleted according to OwnedRelease. An
 * adopted entry reports its widget's destruction by address until it is released.
 */
#include "kit/core/widget_ownership.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaEnum>

using fluent::AdoptedWidget;
using fluent::OwnedRelease;
using fluent::WidgetOwnership;

// Scoped meta-enum whose values 0 to 2 are Borrowed, Reparented and Owned.
TEST(WidgetOwnership, RegisteredWithTheMetaObjectSystem) {
    const QMetaEnum e = QMetaEnum::fromType<WidgetOwnership>();
    ASSERT_TRUE(e.isValid());
    EXPECT_TRUE(e.isScoped());
    EXPECT_STREQ(e.valueToKey(0), "Borrowed");
    EXPECT_STREQ(e.valueToKey(1), "Reparented");
    EXPECT_STREQ(e.valueToKey(2), "Owned");
}

TEST(WidgetOwnership, ReleaseByOwnership) {
    enum class Expect { Detached, BackHome, StillChild, Deleted };
    const struct {
        WidgetOwnership ownership;
        OwnedRelease owned;
        bool homeGone;
        Expect expect;
    } cases[] = {
        {WidgetOwnership::Borrowed, OwnedRelease::Delete, false, Expect::Detached},
        {WidgetOwnership::Reparented, OwnedRelease::Delete, false, Expect::BackHome},
        {WidgetOwnership::Reparented, OwnedRelease::KeepAsChild, true, Expect::Detached},
        {WidgetOwnership::Owned, OwnedRelease::KeepAsChild, false, Expect::StillChild},
        {WidgetOwnership::Owned, OwnedRelease::Delete, false, Expect::Deleted},
    };
    // Each case builds a fresh container, home parent and widget. The entry must record home as
    // the previous parent, and the test itself then moves the widget into the container.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ownership));
        QWidget container;
        auto* home = new QWidget;
        QPointer<QWidget> widget = new QWidget(home);
        int destroyedCalls = 0;
        AdoptedWidget entry =
            fluent::adoptWidget(widget, c.ownership, &container, [&](const QObject*) { ++destroyedCalls; });
        EXPECT_EQ(entry.identity, widget.data());
        EXPECT_EQ(entry.previousParent, home);
        widget->setParent(&container);
        // Deleting home first checks that a Reparented release with no previous parent left falls
        // back to detaching.
        if (c.homeGone) {
            delete home;
            home = nullptr;
        }

        // Release clears the identity and the alive state whatever the ownership.
        fluent::releaseAdoptedWidget(entry, c.owned);
        EXPECT_FALSE(entry.isAlive());
        EXPECT_EQ(entry.identity, nullptr);
        // Posted deferred deletions are flushed, so a Delete release has fully taken effect before
        // the checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        switch (c.expect) {
            case Expect::Detached:
                ASSERT_TRUE(widget);
                EXPECT_EQ(widget->parent(), nullptr);
                break;
            case Expect::BackHome:
                ASSERT_TRUE(widget);
                EXPECT_EQ(widget->parent(), home);
                break;
            case Expect::StillChild:
                ASSERT_TRUE(widget);
                EXPECT_EQ(widget->parent(), &container);
                break;
            case Expect::Deleted:
                EXPECT_FALSE(widget);
                break;
        }
        // Cleanup tolerates an already-deleted widget or a deleted home, because both pointers are
        // then null.
        delete widget.data();
        delete home;
        EXPECT_EQ(destroyedCalls, 0);  // released widgets are no longer watched
    }
}

// Destroying an adopted widget calls the callback with its former address. The entry then reports
// not alive but keeps that address as its identity, unlike release, which clears it.
TEST(WidgetOwnership, DestroyedWidgetIsReportedByItsAddress) {
    QWidget container;
    auto* widget = new QWidget(&container);
    const QObject* reported = nullptr;
    AdoptedWidget entry =
        fluent::adoptWidget(widget, WidgetOwnership::Owned, &container, [&](const QObject* id) { reported = id; });
    const QObject* address = widget;
    delete widget;
    EXPECT_EQ(reported, address);
    EXPECT_FALSE(entry.isAlive());
    EXPECT_EQ(entry.identity, address);
}
