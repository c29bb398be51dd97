/*
 * Tests for Divider, a line widget with an orientation, leading and trailing insets, a thickness
 * and an optional fixed colour. They check the line rectangle for each orientation and the
 * clamping of negative or near-equal values, with signals that fire only on real changes. They
 * also check size hints and policies that swap with orientation, and painting in the fixed or
 * theme colour. Other checks cover the cleared backdrop of a translucent window when no Card lies
 * beneath, and the accessible roles of Divider and Card.
 */
#include "kit/layout/divider.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QImage>
#include <QSignalSpy>

#include "kit/layout/card.h"
#include "kit/windowing/backdrop_state.h"

using fluent::layout::Divider;

namespace {

// Same helper as in the Card tests: unpainted pixels keep the background colour.
QImage renderOn(QWidget& w, QColor background) {
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

}  // namespace

TEST(Divider, LineRectangleBetweenTheInsets) {
    // A horizontal 100×9 line with insets 12 and 12 runs from x 12 to 88 (width 76), centred at y
    // (9 − 1) / 2 = 4. Insets summing to 100 or more leave no length and give a null rect. A
    // vertical 9×50 line of thickness 2 sits at x (9 − 2) / 2 = 3.5 from y 8 to 48. Negative
    // insets and thickness clamp to 0, so the last case is empty.
    const struct {
        Qt::Orientation orientation;
        QSize size;
        int leading, trailing;
        double thickness;
        QRectF expected;
    } cases[] = {
        {Qt::Horizontal, {100, 9}, 12, 12, 1.0, QRectF(12, 4, 76, 1)},
        {Qt::Horizontal, {100, 9}, 60, 40, 1.0, QRectF()},
        {Qt::Horizontal, {100, 9}, 70, 40, 1.0, QRectF()},
        {Qt::Vertical, {9, 50}, 8, 2, 2.0, QRectF(3.5, 8, 2, 40)},
        {Qt::Vertical, {9, 50}, -5, -5, -2.0, QRectF()},
    };
    for (const auto& c : cases) {
        Divider divider(c.orientation);
        divider.resize(c.size);
        divider.setLeadingInset(c.leading);
        divider.setTrailingInset(c.trailing);
        divider.setThickness(c.thickness);
        // The leading inset differs in every row, so it identifies a failing case.
        SCOPED_TRACE(c.leading);
        EXPECT_EQ(divider.lineRect(), c.expected);
    }
}

TEST(Divider, ClampsAndSizeHints) {
    Divider divider;
    EXPECT_EQ(divider.orientation(), Qt::Horizontal);
    EXPECT_TRUE(divider.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(divider.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(divider.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(divider.sizeHint(), QSize(16, 1));

    QSignalSpy insetSpy(&divider, &Divider::leadingInsetChanged);
    // -4 clamps to 0, which is already the inset, so no signal.
    divider.setLeadingInset(-4);
    EXPECT_EQ(divider.leadingInset(), 0);
    EXPECT_EQ(insetSpy.count(), 0);

    QSignalSpy thicknessSpy(&divider, &Divider::thicknessChanged);
    divider.setThickness(-2);
    EXPECT_EQ(divider.thickness(), 0.0);
    // A zero thickness still hints one pixel; 1.5 hints 2.
    EXPECT_EQ(divider.sizeHint(), QSize(16, 1));
    divider.setThickness(1.5);
    EXPECT_EQ(divider.sizeHint(), QSize(16, 2));
    EXPECT_EQ(divider.minimumSizeHint(), QSize(0, 2));
    // A 1e-14 difference counts as equal, so only the changes to 0 and to 1.5 emit.
    divider.setThickness(1.5 + 1e-14);
    EXPECT_EQ(thicknessSpy.count(), 2);

    QSignalSpy orientationSpy(&divider, &Divider::orientationChanged);
    // Orientation swaps the policies and hints: now fixed 2 wide and expanding in height.
    divider.setOrientation(Qt::Vertical);
    divider.setOrientation(Qt::Vertical);
    EXPECT_EQ(orientationSpy.count(), 1);
    EXPECT_EQ(divider.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(divider.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(divider.sizeHint(), QSize(2, 16));
    EXPECT_EQ(divider.minimumSizeHint(), QSize(2, 0));
}

TEST(Divider, PaintsTheFixedColourOrTheTheme) {
    Divider divider;
    divider.resize(40, 5);
    const QColor under(255, 255, 255);

    // The fixed blue line lies on the middle row y = 2 of the 5-pixel-high widget, and row 0 keeps
    // the white underlay.
    divider.setColor(QColor(0, 0, 255));
    QImage fixed = renderOn(divider, under);
    EXPECT_EQ(fixed.pixelColor(20, 2), QColor(0, 0, 255));
    EXPECT_EQ(fixed.pixelColor(20, 0), under);

    QSignalSpy colorSpy(&divider, &Divider::colorChanged);
    // An invalid QColor clears the fixed colour and emits once, falling back to the theme's
    // strokeDivider.
    divider.setColor(QColor());
    EXPECT_EQ(colorSpy.count(), 1);
    EXPECT_EQ(divider.effectiveColor(), divider.themeColors().strokeDivider);
    QImage themed = renderOn(divider, under);
    EXPECT_NE(themed.pixelColor(20, 2), QColor(0, 0, 255));
    EXPECT_NE(themed.pixelColor(20, 2), under);

    // Zero thickness paints nothing.
    divider.setThickness(0);
    EXPECT_EQ(renderOn(divider, under).pixelColor(20, 2), under);
}

TEST(Divider, ClearsTheBackdropOnlyWhenNoSurfaceLiesBeneath) {
    QWidget window;
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.resize(200, 100);
    fluent::windowing::BackdropState state;
    state.surfaceMode = fluent::windowing::BackdropSurfaceMode::CompositedTransparent;
    // A translucent window whose backdrop state is CompositedTransparent; one divider sits
    // straight on it and another inside a Card.
    fluent::windowing::setWindowBackdropState(&window, state);

    auto* direct = new Divider(&window);
    direct->setGeometry(0, 0, 100, 5);
    auto* card = new fluent::layout::Card(&window);
    card->setGeometry(0, 20, 200, 60);
    auto* inCard = new Divider(card);
    inCard->setGeometry(0, 10, 100, 5);

    EXPECT_TRUE(direct->sitsOnBackdrop());
    EXPECT_FALSE(inCard->sitsOnBackdrop());

    const QColor under(255, 0, 0);
    // The divider on the backdrop clears its unpainted pixels to alpha 0, while the one over the
    // Card leaves the red underlay untouched.
    EXPECT_EQ(renderOn(*direct, under).pixelColor(50, 0).alpha(), 0);
    EXPECT_EQ(renderOn(*inCard, under).pixelColor(50, 0), under);

    // Once the window is no longer translucent, the direct divider stops counting as sitting on
    // the backdrop.
    window.setAttribute(Qt::WA_TranslucentBackground, false);
    EXPECT_FALSE(direct->sitsOnBackdrop());
}

TEST(Divider, AccessibleRolesOfTheLayoutWidgets) {
    QWidget window;
    auto* divider = new Divider(&window);
    auto* card = new fluent::layout::Card(&window);
    // Divider must report the Separator role and Card the Grouping role.
    QAccessibleInterface* line = QAccessible::queryAccessibleInterface(divider);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->role(), QAccessible::Separator);
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(card);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
}
