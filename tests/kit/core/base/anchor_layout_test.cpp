/*
 * Checks AnchorLayout, which places each widget by tying its edges or centre lines to edges of the
 * parent or of other widgets, or by filling the parent with margins. Each test builds a fresh
 * Scene, adds widgets with Anchors records, calls run to lay them out at once into the parent's
 * 200 x 100 rect, and compares the resulting geometries. Beyond plain placement, the tests cover
 * lines whose targets are deleted, cycles that are skipped and logged until they change, the
 * widget's own anchors record against the copy passed in, sizeHint, and records created on demand.
 */
#include "kit/core/anchor_layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "kit_test_helpers.h"

using fluent::AnchorEdge;
using fluent::AnchorLayout;
using fluent::AnchorLine;
using fluent::Anchors;
using kittest::KitWidget;

namespace {

// A 200 x 100 parent with three 40 x 20 kit widgets a, b, c; the layout is laid out by hand.
struct Scene {
    // parent is declared first, so it is built before the layout and the three widgets it owns,
    // and it deletes them when it goes.
    QWidget parent;
    // Constructed with the parent, the layout is installed on it.
    AnchorLayout* layout = new AnchorLayout(&parent);
    KitWidget* a = new KitWidget(&parent, QStringLiteral("a"));
    KitWidget* b = new KitWidget(&parent, QStringLiteral("b"));
    KitWidget* c = new KitWidget(&parent, QStringLiteral("c"));

    Scene() {
        parent.resize(200, 100);
        parent.show();
    }
    // Calling setGeometry directly lays out at once, without waiting for the event loop to
    // activate the layout.
    void run() { layout->setGeometry(QRect(0, 0, 200, 100)); }
};

Anchors fill(QMargins margins) {
    Anchors anchors;
    anchors.fill = true;
    anchors.fillMargins = margins;
    return anchors;
}

// One table row: setup adds widgets to a fresh Scene, and a and b are the geometries expected
// after run.
struct GeometryCase {
    const char* name;
    std::function<void(Scene&)> setup;
    QRect a, b;
};

}  // namespace

TEST(AnchorLayout, GeometryTable) {
    const GeometryCase cases[] = {
        {"fill with margins",
         [](Scene& s) {
             // Fill margins are left, top, right, bottom: a gets x 8 and width 200 - 8 = 192; b
             // gets x 10, y 5, width 200 - 10 - 20 = 170 and height 100 - 5 - 15 = 80.
             s.layout->addWidget(s.a, fill({8, 0, 0, 0}));
             s.layout->addWidget(s.b, fill({10, 5, 20, 15}));
         },
         {8, 0, 192, 100},
         {10, 5, 170, 80}},
        {"fill ignores lines",
         [](Scene& s) {
             // With fill set, the left line is ignored and a covers the parent; b, with an empty
             // record, stays at 0,0 at its own 40 x 20 size.
             Anchors anchors = fill({});
             anchors.left = AnchorLine(&s.parent, AnchorEdge::Right, -10);
             s.layout->addWidget(s.a, anchors);
             s.layout->addWidget(s.b, Anchors());
         },
         {0, 0, 200, 100},
         {0, 0, 40, 20}},
        {"centre on the parent",
         [](Scene& s) {
             // Centring 40 x 20 in 200 x 100 gives 80, 40; b's centre margins of 10 and -5 shift
             // it to 90, 35.
             Anchors centre;
             centre.horizontalCenter = AnchorLine(&s.parent, AnchorEdge::HorizontalCenter);
             centre.verticalCenter = AnchorLine(&s.parent, AnchorEdge::VerticalCenter);
             s.layout->addWidget(s.a, centre);
             centre.horizontalCenter.margin = 10;
             centre.verticalCenter.margin = -5;
             s.layout->addWidget(s.b, centre);
         },
         {80, 40, 40, 20},
         {90, 35, 40, 20}},
        {"right and bottom inside the parent",
         [](Scene& s) {
             Anchors anchors;
             // A right line at 200 - 4 puts a's right edge at 196, so x is 156; the bottom at 100
             // - 24 = 76 gives y 56. b is stretched between 10 and 190 and between 30 and 70,
             // giving 180 x 40.
             anchors.right = AnchorLine(&s.parent, AnchorEdge::Right, -4);
             anchors.bottom = AnchorLine(&s.parent, AnchorEdge::Bottom, -24);
             s.layout->addWidget(s.a, anchors);
             Anchors stretch;
             stretch.left = AnchorLine(&s.parent, AnchorEdge::Left, 10);
             stretch.right = AnchorLine(&s.parent, AnchorEdge::Right, -10);
             stretch.top = AnchorLine(&s.parent, AnchorEdge::Top, 30);
             stretch.bottom = AnchorLine(&s.parent, AnchorEdge::Bottom, -30);
             s.layout->addWidget(s.b, stretch);
         },
         {156, 56, 40, 20},
         {10, 30, 180, 40}},
        {"right before left squeezes to zero",
         [](Scene& s) {
             s.layout->addWidget(s.a, Anchors());
             Anchors anchors;
             // b's right line resolves to 20, left of its left edge at 50, so the width is clamped
             // to 0 instead of going negative; the height is untouched.
             anchors.left = AnchorLine(&s.parent, AnchorEdge::Left, 50);
             anchors.right = AnchorLine(&s.parent, AnchorEdge::Left, 20);
             s.layout->addWidget(s.b, anchors);
         },
         {0, 0, 40, 20},
         {50, 0, 0, 20}},
        {"sibling added before its target",
         [](Scene& s) {
             // b is added before the a it refers to, and a is still resolved first: a at x 10,
             // vertically centred at y 40, then b at x 10 + 40 + 8 = 58 and y 40 + 20 = 60.
             Anchors after;
             after.left = AnchorLine(s.a, AnchorEdge::Right, 8);
             after.top = AnchorLine(s.a, AnchorEdge::Bottom);
             s.layout->addWidget(s.b, after);
             Anchors first;
             first.left = AnchorLine(&s.parent, AnchorEdge::Left, 10);
             first.verticalCenter = AnchorLine(&s.parent, AnchorEdge::VerticalCenter);
             s.layout->addWidget(s.a, first);
         },
         {10, 40, 40, 20},
         {58, 60, 40, 20}},
        {"a line may read the other axis",
         [](Scene& s) {
             Anchors anchors;
             // A horizontal line may read a vertical edge: the parent's bottom, 100 minus 30,
             // gives a x 70. b's line is built from the plain number 9 rather than an AnchorEdge,
             // and b is left at 0,0.
             anchors.left = AnchorLine(&s.parent, AnchorEdge::Bottom, -30);
             s.layout->addWidget(s.a, anchors);
             Anchors bad;
             bad.left = AnchorLine(&s.parent, 9, 50);
             s.layout->addWidget(s.b, bad);
         },
         {70, 0, 40, 20},
         {0, 0, 40, 20}},
        {"widget outside the layout in the same window",
         [](Scene& s) {
             // holder's right edge is 20 + 100 = 120 and inner's bottom is 10 + 5 + 30 = 45 in
             // parent coordinates, so a lands at 120, 45 though neither target is in the layout.
             // other, a separate top-level window, gives b no usable line and is scheduled for
             // deletion when the parent is destroyed.
             auto* holder = new QWidget(&s.parent);
             holder->setGeometry(20, 10, 100, 60);
             auto* inner = new QWidget(holder);
             inner->setGeometry(5, 5, 30, 30);
             Anchors anchors;
             anchors.left = AnchorLine(holder, AnchorEdge::Right);
             anchors.top = AnchorLine(inner, AnchorEdge::Bottom);
             s.layout->addWidget(s.a, anchors);
             auto* other = new QWidget;  // another top-level window: ignored
             other->setObjectName(QStringLiteral("other"));
             other->setGeometry(50, 50, 10, 10);
             QObject::connect(&s.parent, &QObject::destroyed, other, &QObject::deleteLater);
             Anchors foreign;
             foreign.left = AnchorLine(other, AnchorEdge::Right, 1);
             s.layout->addWidget(s.b, foreign);
         },
         {120, 45, 40, 20},
         {0, 0, 40, 20}},
    };
    // A new Scene per row keeps widgets and anchors from leaking between cases.
    for (const GeometryCase& c : cases) {
        Scene scene;
        c.setup(scene);
        scene.run();
        EXPECT_EQ(scene.a->geometry(), c.a) << c.name;
        EXPECT_EQ(scene.b->geometry(), c.b) << c.name;
    }
}

TEST(AnchorLayout, DeletedTargetsUnsetTheirLines) {
    Scene s;
    Anchors anchors;
    anchors.left = AnchorLine(s.a, AnchorEdge::Right, 8);
    anchors.horizontalCenter = AnchorLine(s.c, AnchorEdge::HorizontalCenter);
    s.layout->addWidget(s.a, Anchors());
    s.layout->addWidget(s.b, anchors);
    // c spans 100 to 140 with its centre at 120, so centring the 40-pixel b there puts its x at
    // 100 even though a left line is also set.
    s.c->setGeometry(100, 0, 40, 20);
    s.run();
    EXPECT_EQ(s.b->geometry(), QRect(100 + 20 - 20, 0, 40, 20));  // the centre wins over left

    // Deleting c unsets the centre line, so the left line applies: a's right edge at 40 plus 8
    // gives 48.
    delete s.c;
    s.c = nullptr;
    s.run();
    EXPECT_EQ(s.b->geometry(), QRect(48, 0, 40, 20));

    // A copy of the record shares the targets: deleting one unsets both.
    const Anchors copy = s.b->anchors();
    ASSERT_TRUE(copy.left.isSet());
    // takeAt(0) removes a's item from the layout before a is deleted; afterwards the copy and b's
    // own record both report the left line unset, and b falls back to 0,0.
    delete s.layout->takeAt(0);
    delete s.a;
    s.a = nullptr;
    EXPECT_FALSE(copy.left.isSet());
    EXPECT_FALSE(s.b->anchors().left.isSet());
    s.run();
    EXPECT_EQ(s.b->geometry(), QRect(0, 0, 40, 20));
}

// a's left follows b's right and b's right follows a's left, a cycle of two; c anchored to itself
// is a cycle of one. c's name is cleared, so the report names it by class, and the parent's name
// host appears in the message. Lines inside a cycle are skipped, leaving a, b and c at 0,0 apart
// from a's top line.
TEST(AnchorLayout, CyclesAreIgnoredAndReportedOnce) {
    Scene s;
    Anchors aAnchors;
    aAnchors.left = AnchorLine(s.b, AnchorEdge::Right);
    aAnchors.top = AnchorLine(&s.parent, AnchorEdge::Top, 7);  // lines outside the cycle still apply
    Anchors bAnchors;
    bAnchors.right = AnchorLine(s.a, AnchorEdge::Left);
    Anchors selfAnchors;
    selfAnchors.left = AnchorLine(s.c, AnchorEdge::Right, 5);
    s.c->setObjectName(QString());
    s.layout->addWidget(s.a, aAnchors);
    s.layout->addWidget(s.b, bAnchors);
    s.layout->addWidget(s.c, selfAnchors);
    s.parent.setObjectName(QStringLiteral("host"));

    // The log must exist before run to capture the warning; each cycle is listed as item index and
    // name, and a second run with the same cycles adds no warning.
    kittest::MessageLog log;
    s.run();
    EXPECT_EQ(s.a->geometry(), QRect(0, 7, 40, 20));
    EXPECT_EQ(s.b->geometry(), QRect(0, 0, 40, 20));
    EXPECT_EQ(s.c->geometry(), QRect(0, 0, 40, 20));
    auto warnings = log.warnings(QStringLiteral("ombrekit.layout"));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0].text,
              QStringLiteral("AnchorLayout on host ignored cyclic sibling anchors: [0:a, 1:b] [2:QWidget]"));

    s.run();
    EXPECT_EQ(log.warnings(QStringLiteral("ombrekit.layout")).size(), 1);

    // Mended, then broken again: reported again.
    s.b->anchors().right = AnchorLine();
    s.c->anchors().left = AnchorLine();
    s.run();
    EXPECT_TRUE(s.layout->lastCycleReport().isEmpty());
    EXPECT_EQ(s.a->geometry(), QRect(40, 7, 40, 20));
    s.b->anchors().right = AnchorLine(s.a, AnchorEdge::Left);
    s.run();
    EXPECT_EQ(log.warnings(QStringLiteral("ombrekit.layout")).size(), 2);
    EXPECT_EQ(s.layout->lastCycleReport(), QStringLiteral("[0:a, 1:b]"));
}

// addWidget copies the passed record into the widget's own anchors, and every run reads that
// record, so changing it to 60 moves a without adding it again. The first run also triggers one
// theme refresh on the widget, and later runs trigger none.
TEST(AnchorLayout, OwnRecordWinsAndFirstPassPolishes) {
    Scene s;
    Anchors passed;
    passed.left = AnchorLine(&s.parent, AnchorEdge::Left, 30);
    s.layout->addWidget(s.a, passed);
    EXPECT_EQ(s.a->anchors().left.margin, 30);  // copied into the widget's record
    const int before = s.a->themeChanges;
    s.run();
    EXPECT_EQ(s.a->themeChanges, before + 1);
    EXPECT_EQ(s.a->x(), 30);

    s.a->anchors().left.margin = 60;
    s.run();
    EXPECT_EQ(s.a->x(), 60);
    EXPECT_EQ(s.a->themeChanges, before + 1);  // only the first pass refreshes

    // Adding the same widget again replaces its anchors instead of adding an item.
    passed.left.margin = 5;
    s.layout->addWidget(s.a, passed);
    EXPECT_EQ(s.layout->count(), 1);
    s.run();
    EXPECT_EQ(s.a->x(), 5);

    // A plain widget is placed by the layout's own copy.
    auto* plain = new QWidget;
    plain->setFixedSize(10, 10);
    Anchors plainAnchors;
    plainAnchors.top = AnchorLine(s.a, AnchorEdge::Bottom, 2);
    s.layout->addWidget(plain, plainAnchors);
    EXPECT_EQ(plain->parentWidget(), &s.parent);
    s.run();
    EXPECT_EQ(plain->geometry(), QRect(0, 22, 10, 10));
}

TEST(AnchorLayout, SizeHintGrowsUntilEveryItemFits) {
    struct SizeCase {
        const char* name;
        std::function<void(Scene&)> setup;
        QSize expected;
    };
    const SizeCase cases[] = {
        {"empty", [](Scene&) {}, QSize(0, 0)},
        {"empty with margins", [](Scene& s) { s.layout->setContentsMargins(1, 2, 3, 4); }, QSize(4, 6)},
        {"right margin",
         [](Scene& s) {
             Anchors anchors;
             anchors.right = AnchorLine(&s.parent, AnchorEdge::Right, -4);
             s.layout->addWidget(s.a, anchors);
         },
         QSize(44, 20)},
        {"sibling chain",
         [](Scene& s) {
             Anchors first;
             first.left = AnchorLine(&s.parent, AnchorEdge::Left, 10);
             Anchors second;
             second.left = AnchorLine(s.a, AnchorEdge::Right, 8);
             second.top = AnchorLine(s.a, AnchorEdge::Bottom, 4);
             s.layout->addWidget(s.a, first);
             s.layout->addWidget(s.b, second);
         },
         QSize(98, 44)},
        {"fill margin",
         [](Scene& s) {
             s.layout->addWidget(s.a, fill({8, 0, 0, 3}));
             s.layout->setContentsMargins(2, 2, 2, 2);
         },
         QSize(52, 27)},
        {"outside the parent never grows",
         [](Scene& s) {
             Anchors anchors;
             anchors.left = AnchorLine(&s.parent, AnchorEdge::Left, -30);
             s.layout->addWidget(s.a, anchors);
         },
         QSize(40, 20)},
    };
    for (const SizeCase& c : cases) {
        Scene s;
        c.setup(s);
        EXPECT_EQ(s.layout->sizeHint(), c.expected) << c.name;
    }

    Scene s;
    // With no items in the layout, run moves nothing and a keeps its place.
    s.run();  // no items: nothing placed
    EXPECT_EQ(s.a->geometry().topLeft(), QPoint(0, 0));
}

TEST(AnchorLayout, AnchorsRecordIsCreatedOnDemand) {
    Scene s;
    EXPECT_FALSE(s.a->hasAnchors());
    // A widget added through addItem has no record until the first run creates an empty one, which
    // leaves a at its own geometry.
    s.layout->addItem(new QWidgetItem(s.a));
    s.run();
    EXPECT_TRUE(s.a->hasAnchors());
    EXPECT_FALSE(s.a->anchors().fill);
    EXPECT_FALSE(s.a->anchors().left.isSet());
    EXPECT_EQ(s.a->geometry(), QRect(0, 0, 40, 20));

    // Moving a record leaves the source's lines null; a line with an unknown edge still counts as set.
    Anchors source;
    source.left = AnchorLine(s.b, AnchorEdge::Right, 3);
    // Edge 42 is checked only through isSet, which still reports the line as set.
    source.top = AnchorLine(s.b, 42, 0);
    source.fill = true;
    // Moving keeps target, margin and fill in the destination and leaves the source's lines with a
    // null target and edge 0.
    const Anchors moved = std::move(source);
    EXPECT_EQ(moved.left.target, s.b);
    EXPECT_EQ(moved.left.margin, 3);
    EXPECT_TRUE(moved.top.isSet());
    EXPECT_TRUE(moved.fill);
    EXPECT_TRUE(source.left.target.isNull());
    EXPECT_EQ(source.left.edge, 0);
}
