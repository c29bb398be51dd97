/*
 * Tests the kit's accessibility foundation. It checks that a factory is installed only once per
 * family, and that an interface Qt cached before that factory existed is replaced. It checks that
 * the event helpers post through the kit's single posting function, observed with EventRecorder.
 * It also checks ValueAccessibleAdapter's state, actions and value text. Two local widget families
 * exercise the factory paths, and ToyValueAccessible lets each test set the value queries' answers
 * directly.
 */
#include <gtest/gtest.h>

#include <QAccessibleWidget>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "kit/accessibility/accessible_events.h"
#include "kit/accessibility/accessible_factory.h"
#include "kit/accessibility/value_accessible_adapter.h"
#include "tests/kit/accessibility/event_recorder.h"

using namespace fluent::accessibility;
using fluent::testing::EventRecorder;

namespace {

// A widget family whose constructor installs its factory, as every kit family does.
class CountedWidget : public QWidget {
    Q_OBJECT
public:
    CountedWidget();
};

// Answers only for CountedWidget and returns null for every other object, leaving them to other
// factories.
QAccessibleInterface* countedFactory(const QString&, QObject* object) {
    if (auto* w = qobject_cast<CountedWidget*>(object)) return new QAccessibleWidget(w, QAccessible::Graphic);
    return nullptr;
}

void installCountedFactory() {
    // The install is keyed by the factory's address, which the count below queries with the same
    // pointer.
    detail::installAccessibleFactoryOnce<&countedFactory>();
}

CountedWidget::CountedWidget() {
    installCountedFactory();
}

// A family whose widgets may have been asked for before their factory existed.
class LateWidget : public QWidget {
    Q_OBJECT
};

QAccessibleInterface* lateFactory(const QString&, QObject* object) {
    if (auto* w = qobject_cast<LateWidget*>(object)) return new QAccessibleWidget(w, QAccessible::ButtonMenu);
    return nullptr;
}

// Installs the factory, then swaps out whatever interface Qt already holds for the object for one
// with the ButtonMenu role.
QAccessibleInterface* ensureLateAccessible(QObject* object) {
    detail::installAccessibleFactoryOnce<&lateFactory>();
    return detail::replaceForeignAccessible(object, QAccessible::ButtonMenu);
}

TEST(AccessibleFactory, InstalledOnceAcrossManyConstructions) {
    std::vector<std::unique_ptr<CountedWidget>> widgets;
    // Forty constructions each call the install, yet the count must stay at one.
    for (int i = 0; i < 40; ++i) widgets.push_back(std::make_unique<CountedWidget>());
    EXPECT_EQ(detail::accessibleFactoryInstallCount(&countedFactory), 1);
    for (const auto& w : widgets)
        EXPECT_EQ(QAccessible::queryAccessibleInterface(w.get())->role(), QAccessible::Graphic);

    // Shows the factory refuses a type outside its family.
    QLabel other;
    EXPECT_EQ(countedFactory(QStringLiteral("QLabel"), &other), nullptr);
}

TEST(AccessibleFactory, EnsureReplacesAnInterfaceCachedBeforeTheFactory) {
    LateWidget early;
    // Queried before lateFactory is installed, so Qt builds its own interface with a different
    // role.
    QAccessibleInterface* qtOwn = QAccessible::queryAccessibleInterface(&early);
    ASSERT_NE(qtOwn, nullptr);
    ASSERT_NE(qtOwn->role(), QAccessible::ButtonMenu);
    const QAccessible::Id staleId = QAccessible::uniqueId(qtOwn);

    QAccessibleInterface* kit = ensureLateAccessible(&early);
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->role(), QAccessible::ButtonMenu);
    // The stale id no longer resolves, so the replacement removed Qt's interface from its cache
    // rather than leaving both.
    EXPECT_EQ(QAccessible::accessibleInterface(staleId), nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&early), kit);

    const QAccessible::Id kitId = QAccessible::uniqueId(kit);
    EXPECT_EQ(ensureLateAccessible(&early), kit);  // already the kit's: nothing deleted
    EXPECT_EQ(QAccessible::accessibleInterface(kitId), kit);
    // A null object yields null, and the factory is still counted as installed only once.
    EXPECT_EQ(ensureLateAccessible(nullptr), nullptr);
    EXPECT_EQ(detail::accessibleFactoryInstallCount(&lateFactory), 1);
}

TEST(AccessibleEvents, HelpersPostOneEventEachAndIgnoreNull) {
    QWidget w;
    QAccessible::State focusChange;
    focusChange.focused = true;
    QAccessible::State expandedChange;
    expandedChange.expanded = true;
    // The expanded helper reports both the expanded and collapsed bits as changed.
    expandedChange.collapsed = true;

    struct Case {
        const char* name;
        std::function<void(QObject*)> post;
        QAccessible::Event type;
        std::optional<QAccessible::State> changes;
        std::optional<QVariant> value;
    };
    const std::vector<Case> cases = {
        {"state", [&](QObject* o) { detail::notifyStateChanged(o, focusChange); }, QAccessible::StateChanged,
         focusChange, std::nullopt},
        {"plain", [](QObject* o) { detail::notifyAccessibleEvent(o, QAccessible::NameChanged); },
         QAccessible::NameChanged, std::nullopt, std::nullopt},
        {"value", [](QObject* o) { detail::notifyValueChanged(o, 42); }, QAccessible::ValueChanged, std::nullopt,
         QVariant(42)},
        {"reorder", [](QObject* o) { detail::notifyObjectReorder(o); }, QAccessible::ObjectReorder, std::nullopt,
         std::nullopt},
        {"expanded", [](QObject* o) { detail::notifyExpandedStateChanged(o); }, QAccessible::StateChanged,
         expandedChange, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh recorder per case, so the null post must leave it empty and the real post must
        // add exactly one event.
        EventRecorder recorder;
        c.post(nullptr);
        EXPECT_TRUE(recorder.events().isEmpty());
        c.post(&w);
        ASSERT_EQ(recorder.events().size(), 1);
        const auto& e = recorder.events().first();
        EXPECT_EQ(e.type, c.type);
        EXPECT_EQ(e.object, &w);
        if (c.changes) {
            ASSERT_TRUE(e.changes.has_value());
            EXPECT_TRUE(*e.changes == *c.changes);
        }
        if (c.value) {
            EXPECT_EQ(e.value, c.value);
        }
    }
}

// ValueChanged and StateChanged need payloads carried by their own event subclasses, so the plain
// helper posts nothing for them.
TEST(AccessibleEvents, PlainEventOfASubclassTypeIsRefused) {
    QWidget w;
    EventRecorder recorder;
    detail::notifyAccessibleEvent(&w, QAccessible::ValueChanged);
    detail::notifyAccessibleEvent(&w, QAccessible::StateChanged);
    EXPECT_TRUE(recorder.events().isEmpty());
}

TEST(AccessibleEvents, AnnouncementReachesTheSinkWithItsPoliteness) {
    QWidget w;
    EventRecorder recorder;
    // Posted directly through the posting function, since the message and politeness live on the
    // announcement event itself.
    compat::AnnouncementEvent event(&w, QStringLiteral("Saved"));
    event.setPoliteness(compat::AnnouncementPoliteness::Assertive);
    detail::postAccessibleEvent(&event);
    ASSERT_EQ(recorder.events().size(), 1);
    EXPECT_EQ(recorder.events().first().type, compat::AnnouncementEventType);
    EXPECT_EQ(recorder.events().first().message, QStringLiteral("Saved"));
    EXPECT_EQ(recorder.events().first().politeness, compat::AnnouncementPoliteness::Assertive);
}

// A value accessible whose answers the test sets.
class ToyValueAccessible : public detail::ValueAccessibleAdapter {
public:
    // A fixed range of 0 to 10 with a step of 1. Every other answer comes from the public fields.
    explicit ToyValueAccessible(QWidget* w) : ValueAccessibleAdapter(w, QAccessible::Slider) {}

    bool readOnly = false;
    std::optional<bool> editable;
    bool busy = false;
    bool increase = false;
    bool decrease = false;
    QVariant value;
    std::vector<int> steps;

    QVariant currentValue() const override { return value; }
    void setCurrentValue(const QVariant& v) override { value = v; }
    QVariant maximumValue() const override { return 10; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

    bool isReadOnly() const override { return readOnly; }
    // When editable is unset, the adapter's own answer is used, which is the default path the
    // first case checks.
    bool isEditable() const override { return editable ? *editable : ValueAccessibleAdapter::isEditable(); }
    bool isBusy() const override { return busy; }
    bool canIncrease() const override { return increase; }
    bool canDecrease() const override { return decrease; }
    void step(int s) override { steps.push_back(s); }
};

// Owned by the test: the adapter is never put into Qt's cache.
struct ToyValueFixture {
    QWidget widget;
    // Allocated here and deleted in the destructor body, which runs before the widget member is
    // destroyed.
    ToyValueAccessible* iface = new ToyValueAccessible(&widget);
    ~ToyValueFixture() { delete iface; }
};

TEST(ValueAccessibleAdapter, EditableNeedsWritableAndEnabled) {
    struct Case {
        bool readOnly;
        std::optional<bool> editable;
        bool disabled;
        bool expectEditable;
    };
    // Editable requires a writable value, an enabled widget and an isEditable of true. read-only
    // and disabled are reported as given.
    const Case cases[] = {
        {false, std::nullopt, false, true}, {true, std::nullopt, false, false},
        {true, true, false, false},  // a read-only value is never editable, whatever isEditable says
        {false, false, false, false},       {false, std::nullopt, true, false},  // nor is a disabled one
    };
    for (const Case& c : cases) {
        ToyValueFixture f;
        f.iface->readOnly = c.readOnly;
        f.iface->editable = c.editable;
        f.widget.setEnabled(!c.disabled);
        const QAccessible::State st = f.iface->state();
        EXPECT_EQ(bool(st.readOnly), c.readOnly);
        EXPECT_EQ(bool(st.editable), c.expectEditable) << c.readOnly << c.disabled;
        EXPECT_EQ(bool(st.disabled), c.disabled);
    }
    ToyValueFixture f;
    f.iface->busy = true;
    EXPECT_TRUE(f.iface->state().busy);
    // Busy is reported, but animated is not set along with it.
    EXPECT_FALSE(f.iface->state().animated);
}

TEST(ValueAccessibleAdapter, OffersOnlyAllowedStepsButAlwaysReportsBindings) {
    ToyValueFixture f;
    // The non-virtual call gets QAccessibleWidget's own names, which the adapter's list must
    // extend.
    const QStringList base = static_cast<QAccessibleWidget*>(f.iface)->QAccessibleWidget::actionNames();
    f.iface->decrease = true;

    QStringList expected = base;
    expected.append(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(f.iface->actionNames(), expected);

    // A step that canIncrease refuses records nothing. An allowed one records +1, and a decrease
    // records -1.
    f.iface->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_TRUE(f.iface->steps.empty());
    f.iface->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(f.iface->steps, std::vector<int>{-1});
    f.iface->increase = true;
    f.iface->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(f.iface->steps, (std::vector<int>{-1, 1}));
    // When both steps are allowed, increase is listed immediately before decrease.
    EXPECT_EQ(f.iface->actionNames().indexOf(QAccessibleActionInterface::increaseAction()),
              f.iface->actionNames().indexOf(QAccessibleActionInterface::decreaseAction()) - 1);

    f.iface->increase = false;
    // The key bindings stay Up and Down even when the step is currently refused.
    EXPECT_EQ(f.iface->keyBindingsForAction(QAccessibleActionInterface::increaseAction()), QStringList{"Up"});
    EXPECT_EQ(f.iface->keyBindingsForAction(QAccessibleActionInterface::decreaseAction()), QStringList{"Down"});
}

TEST(ValueAccessibleAdapter, ValueTextAndInterfaces) {
    ToyValueFixture f;
    // An empty QVariant value gives empty text, and 7.5 is shown as "7.5".
    EXPECT_EQ(f.iface->text(QAccessible::Value), QString());
    f.iface->value = 7.5;
    EXPECT_EQ(f.iface->text(QAccessible::Value), QStringLiteral("7.5"));
    f.widget.setAccessibleName(QStringLiteral("Volume"));
    EXPECT_EQ(f.iface->text(QAccessible::Name), QStringLiteral("Volume"));
    // The adapter serves as its own value and action interface and offers no text interface.
    EXPECT_EQ(f.iface->valueInterface(), static_cast<QAccessibleValueInterface*>(f.iface));
    EXPECT_EQ(f.iface->actionInterface(), static_cast<QAccessibleActionInterface*>(f.iface));
    EXPECT_EQ(f.iface->textInterface(), nullptr);
}

}  // namespace

#include "foundation_test.moc"
