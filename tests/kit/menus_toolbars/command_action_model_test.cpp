/*
 * Drives `CommandActionModel` through `CommandHost`, whose action events feed the model. The tests
 * cover label normalisation, registration rules with warnings under one logging category, and
 * insert ordering. They also check that an action removed and re-added in the same event-loop turn
 * is restored at its old place. Removals are reported as one deferred `structureChanged`, while
 * presentation changes emit `presentationChanged` at once. `QCoreApplication::processEvents` marks
 * the end of a turn throughout. The turn is the window in which removal records live and deferred
 * work runs.
 */
#include "kit/menus_toolbars/command_action_model.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QActionEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <QWidgetAction>
#include <memory>

#include "tests/kit/core/base/kit_test_helpers.h"
#include "tests/kit/menus_toolbars/command_host.h"

using fluent::menus_toolbars::detail::CommandActionModel;
using fluent::menus_toolbars::detail::normalizeCommandLabel;
using fluent::testing::CommandHost;

namespace {

// Logging category that `MessageLog` filters the model's warnings by.
const QString kCategory = QStringLiteral("ombrekit.commandbar");

// The parent only owns the action; it reaches the model only once added to the host.
QAction* named(const QString& text, QObject* parent) {
    return new QAction(text, parent);
}

}  // namespace

// A tab and everything after it are dropped, a lone `&` is removed, `&&` becomes a literal `&` and
// the ends are trimmed. For example, "  Fit & Fill  " loses its outer spaces and the lone `&` but
// keeps both inner spaces, giving "Fit  Fill".
TEST(CommandLabel, Normalisation) {
    const struct {
        QString in, out;
    } cases[] = {
        {QStringLiteral("&&Save\tCtrl+S"), QStringLiteral("&Save")},
        {QStringLiteral("&Open"), QStringLiteral("Open")},
        {QStringLiteral("  Fit & Fill  "), QStringLiteral("Fit  Fill")},
        {QStringLiteral("End&"), QStringLiteral("End")},
        {QStringLiteral("&"), QString()},
        {QStringLiteral("\tCtrl+X"), QString()},
    };
    // The input is streamed so that a failure names the case.
    for (const auto& c : cases) EXPECT_EQ(normalizeCommandLabel(c.in), c.out) << c.in.toStdString();
}

TEST(CommandActionModel, RegistrationAcceptsAndRejectsWithReasons) {
    CommandHost host;
    kittest::MessageLog log;
    QSignalSpy structure(&host.model, &CommandActionModel::structureChanged);

    QAction* save = named(QStringLiteral("&&Save\tCtrl+S"), &host);
    auto* separator = new QAction(&host);
    separator->setSeparator(true);
    host.addAction(save);
    host.addAction(separator);
    EXPECT_EQ(host.model.actions(false), (QList<QAction*>{save, separator}));
    EXPECT_TRUE(host.model.isPresentable(save));
    EXPECT_TRUE(host.model.isPresentable(separator));
    // Each accepted registration emits `structureChanged` once, so two adds give two emissions.
    EXPECT_EQ(structure.count(), 2);

    // Three actions that must be rejected: a caption that normalises to empty, an action carrying
    // a submenu, and a `QWidgetAction`.
    QAction* amp = named(QStringLiteral("&"), &host);
    QMenu menu;
    QAction* nested = named(QStringLiteral("Nested"), &host);
    nested->setMenu(&menu);
    auto* widgetAction = new QWidgetAction(&host);
    widgetAction->setText(QStringLiteral("Widget"));
    // The spy is created after the good actions, so it only counts what the rejections cause.
    QSignalSpy removed(&host.model, &CommandActionModel::structureChanged);
    host.addAction(amp);
    host.addAction(nested);
    host.addAction(widgetAction);
    // The rejected actions are gone from the host widget too, not just from the model.
    EXPECT_EQ(host.actions(), (QList<QAction*>{save, separator}));
    EXPECT_EQ(host.model.actions(false), (QList<QAction*>{save, separator}));
    EXPECT_FALSE(host.model.isPresentable(amp));
    // One warning per rejection, logged in the order the actions were added.
    ASSERT_EQ(log.warnings(kCategory).size(), 3);
    EXPECT_TRUE(log.warnings(kCategory)[0].text.contains("Command action registration rejected"));
    EXPECT_TRUE(log.warnings(kCategory)[0].text.contains("non-separator action has no semantic caption"));
    EXPECT_TRUE(log.warnings(kCategory)[1].text.contains("nested menus are not supported"));
    EXPECT_TRUE(log.warnings(kCategory)[2].text.contains("QWidgetAction is not supported"));
    // The model's own removals are not processed as removals.
    QCoreApplication::processEvents();
    // Rejected actions were never registered, so taking them off the host leaves no deferred
    // structure change.
    EXPECT_EQ(removed.count(), 0);

    // An icon text rescues an empty caption.
    QAction* iconOnly = named(QString(), &host);
    iconOnly->setIconText(QStringLiteral("Crop"));
    host.addAction(iconOnly);
    // Empty text plus an icon text of "Crop" still counts as a caption.
    EXPECT_TRUE(host.model.isPresentable(iconOnly));
}

TEST(CommandActionModel, EditingScopeInAnotherWindowIsRejected) {
    CommandHost host;
    QWidget otherWindow;
    QWidget sameWindowChild(&host);
    kittest::MessageLog log;
    QAction* foreign = named(QStringLiteral("Paste"), &host);
    // The editing scope is read from a dynamic property holding a QObject. If that object lives in
    // another top-level window, the action is rejected.
    foreign->setProperty("_ombrekit_editingCommandScope", QVariant::fromValue<QObject*>(&otherWindow));
    QAction* local = named(QStringLiteral("Copy"), &host);
    // A scope object that is a child of the host window passes.
    local->setProperty("_ombrekit_editingCommandScope", QVariant::fromValue<QObject*>(&sameWindowChild));
    host.addAction(foreign);
    host.addAction(local);
    EXPECT_EQ(host.model.actions(false), QList<QAction*>{local});
    ASSERT_EQ(log.warnings(kCategory).size(), 1);
    EXPECT_TRUE(log.warnings(kCategory)[0].text.contains("window-scoped action belongs to another top-level window"));
}

TEST(CommandActionModel, InsertBeforeRegisteredOrAppend) {
    CommandHost host;
    QAction* a = named(QStringLiteral("A"), &host);
    QAction* b = named(QStringLiteral("B"), &host);
    QAction* c = named(QStringLiteral("C"), &host);
    QAction* stranger = named(QStringLiteral("S"), &host);
    host.addAction(a);
    // `b` goes in front of `a`, which the model already holds.
    host.insertAction(a, b);
    EXPECT_EQ(host.model.actions(false), (QList<QAction*>{b, a}));
    // A `before` that the model does not hold appends; QWidget itself appends too.
    host.insertAction(stranger, c);
    EXPECT_EQ(host.model.actions(false), (QList<QAction*>{b, a, c}));
}

TEST(CommandActionModel, RemovedAndReaddedInOneTurnComesBackAtItsPlace) {
    CommandHost host;
    QAction* a = named(QStringLiteral("A"), &host);
    QAction* b = named(QStringLiteral("B"), &host);
    QAction* c = named(QStringLiteral("C"), &host);
    host.addActions({a, b, c});
    // insertAction of a present action removes and re-adds it in the same turn.
    host.insertAction(a, c);
    EXPECT_EQ(host.model.actions(false), (QList<QAction*>{a, b, c}));

    // After the turn the record is gone and the action registers afresh.
    host.removeAction(c);
    // Ending the turn drops the removal record for `c`, so the following insert places it before
    // `a`, giving c a b.
    QCoreApplication::processEvents();
    host.insertAction(a, c);
    EXPECT_EQ(host.model.actions(false), (QList<QAction*>{c, a, b}));

    // A restored action keeps its verdict, suppression included.
    b->setText(QString());
    ASSERT_FALSE(host.model.isPresentable(b));
    host.removeAction(b);
    // Removed and re-added in one turn, `b` keeps both its place at the end and its unpresentable
    // verdict.
    host.addAction(b);
    EXPECT_EQ(host.model.actions(false), (QList<QAction*>{c, a, b}));
    EXPECT_FALSE(host.model.isPresentable(b));
    // The log is created only now, so it sees only warnings caused from here on.
    kittest::MessageLog log;
    b->setEnabled(false);  // still unpresentable: no second warning
    EXPECT_TRUE(log.warnings(kCategory).isEmpty());
}

TEST(CommandActionModel, RemovalsInOneTurnGiveOneDeferredStructureChange) {
    CommandHost host;
    QAction* a = named(QStringLiteral("A"), &host);
    QAction* b = named(QStringLiteral("B"), &host);
    QAction* c = named(QStringLiteral("C"), &host);
    QAction* d = named(QStringLiteral("D"), &host);
    host.addActions({a, b, c, d});
    QSignalSpy structure(&host.model, &CommandActionModel::structureChanged);
    host.removeAction(a);
    host.removeAction(b);
    host.removeAction(c);
    // Removals update the list at once but defer the signal, so there is no emission yet.
    EXPECT_EQ(structure.count(), 0);
    EXPECT_EQ(host.model.actions(false), QList<QAction*>{d});
    QCoreApplication::processEvents();
    // Three removals in one turn are coalesced into one emission.
    EXPECT_EQ(structure.count(), 1);
    QCoreApplication::processEvents();
    // A second turn emits nothing more; the deferred work runs only once.
    EXPECT_EQ(structure.count(), 1);
}

TEST(CommandActionModel, RecordOfADestroyedActionDoesNotRestoreANewOneAtTheSameAddress) {
    CommandHost host;
    QAction* keep = named(QStringLiteral("Keep"), &host);
    auto* gone = named(QStringLiteral("Gone"), &host);
    host.addActions({gone, keep});
    host.removeAction(gone);
    // The action is freed while its removal record from this turn is still pending.
    delete gone;
    // Whatever lands at the old address registers afresh (appended), never restored.
    for (int i = 0; i < 8; ++i) {
        QAction* fresh = named(QStringLiteral("Fresh"), &host);
        host.addAction(fresh);
        // Each new action lands at the end, never at the front slot `gone` held.
        EXPECT_EQ(host.model.actions(false).last(), fresh);
    }
    // Lets the pending deferred work run before the host is destroyed.
    QCoreApplication::processEvents();
}

TEST(CommandActionModel, PresentabilityFollowsChanges) {
    CommandHost host;
    QAction* a = named(QStringLiteral("Fit"), &host);
    host.addAction(a);
    // `presentationChanged` is counted from here, after registration.
    QSignalSpy presentation(&host.model, &CommandActionModel::presentationChanged);
    {
        kittest::MessageLog log;
        a->setText(QString());
        EXPECT_FALSE(host.model.isPresentable(a));
        ASSERT_EQ(log.warnings(kCategory).size(), 1);
        EXPECT_TRUE(log.warnings(kCategory)[0].text.contains("Registered command action suppressed from presentation"));
        // Disabling changes presentation, but the action stays unpresentable, so no second warning
        // is logged.
        a->setEnabled(false);
        EXPECT_EQ(log.warnings(kCategory).size(), 1);
        a->setText(QStringLiteral("Fill"));
        // Becoming presentable again is silent; only the transition into suppression warns.
        EXPECT_TRUE(host.model.isPresentable(a));
        EXPECT_EQ(log.warnings(kCategory).size(), 1);
    }
    // Three changes give three synchronous emissions: text cleared, disabled, text restored.
    EXPECT_EQ(presentation.count(), 3);
    // Suppression never unregisters the action.
    EXPECT_EQ(host.model.actions(false), QList<QAction*>{a});
}

TEST(CommandActionModel, DestroyingARegisteredActionDropsItAtOnce) {
    CommandHost host;
    QAction* a = named(QStringLiteral("A"), &host);
    auto* b = named(QStringLiteral("B"), &host);
    host.addActions({a, b});
    QSignalSpy structure(&host.model, &CommandActionModel::structureChanged);
    // A dying QAction first takes itself off its widgets (a removal), so the
    // change is reported once the turn is over, and no record is left behind.
    delete b;
    EXPECT_EQ(host.model.actions(false), QList<QAction*>{a});
    // Only the address is compared here, and the model no longer answers true for it.
    EXPECT_FALSE(host.model.isPresentable(b));
    QCoreApplication::processEvents();
    EXPECT_EQ(structure.count(), 1);

    // An action the owner does not hold as a widget action (events forwarded by
    // hand) is dropped and reported at once when destroyed.
    auto* c = new QAction(QStringLiteral("C"));
    QActionEvent added(QEvent::ActionAdded, c);
    // The event is forwarded to the model by hand, bypassing the host's own action list.
    host.model.handleActionEvent(&added);
    ASSERT_EQ(host.model.actions(false), (QList<QAction*>{a, c}));
    structure.clear();
    delete c;
    // The emission arrives during `delete`, with no turn needed.
    EXPECT_EQ(structure.count(), 1);
    EXPECT_EQ(host.model.actions(false), QList<QAction*>{a});
}

namespace {

// Counts every event the application delivers to one address, also after the
// object that lived there is gone (the filter runs before any delivery).
struct DeliveriesTo : QObject {
    // Compared as an address and never dereferenced, so it may outlive the object it points at.
    const void* target;
    int count = 0;
    // An application-wide filter sees every event for any object before it is delivered.
    explicit DeliveriesTo(const void* t) : target(t) { QCoreApplication::instance()->installEventFilter(this); }
    ~DeliveriesTo() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent*) override {
        if (watched == target) ++count;
        // Returning false lets every event through, so counting has no effect on delivery.
        return false;
    }
};

}  // namespace

TEST(CommandActionModel, ModelDestroyedBeforeItsDeferredWorkRuns) {
    // Alive, the removal leaves deferred work: one emission a turn later.
    {
        CommandHost host;
        QAction* a = named(QStringLiteral("A"), &host);
        host.addAction(a);
        QSignalSpy structure(&host.model, &CommandActionModel::structureChanged);
        DeliveriesTo deliveries(&host.model);
        host.removeAction(a);
        EXPECT_EQ(structure.count(), 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(structure.count(), 1);
        // A nonzero count shows that the deferred work reaches the model as an event.
        EXPECT_GT(deliveries.count, 0);
    }
    // Destroyed first, that work never runs: nothing reaches the freed model.
    auto host = std::make_unique<CommandHost>();
    QAction* a = named(QStringLiteral("A"), host.get());
    host->addAction(a);
    int emitted = 0;
    QObject observer;
    // A counter on a separate observer is used instead of a `QSignalSpy`, so the check does not
    // depend on an object the model's destruction would take down.
    QObject::connect(&host->model, &CommandActionModel::structureChanged, &observer, [&] { ++emitted; });
    DeliveriesTo deliveries(&host->model);
    host->removeAction(a);
    // Destroys the host and its member model while the removal's deferred work is still pending.
    host.reset();
    QCoreApplication::processEvents();
    // Nothing is delivered to the freed model's address, so the pending work was dropped along
    // with the model.
    EXPECT_EQ(deliveries.count, 0);
    EXPECT_EQ(emitted, 0);
}
