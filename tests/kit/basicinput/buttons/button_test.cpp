/*
 * Tests the base Button widget: property notifications, corner radii and the shape path, opacity
 * clamping, font and icon handling, size hints, mouse and keyboard clicks, painted colours per
 * style, state and theme, focus ring rules, icon placement and the pressed content offset.
 * ThemeScope switches the global theme for one block and sets Light again when the block ends.
 * Paint checks render the widget to an image and compare chosen pixels with theme tokens
 * composited by the probe helpers, so they follow the token values rather than fixed RGB numbers.
 */
#include "kit/basicinput/button.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <limits>

#include "kit/core/fluent_theme_manager.h"
#include "kit/core/icon_font.h"
#include "kit/core/painting.h"
#include "tests/kit/basicinput/buttons/widget_probe.h"

using fluent::basicinput::Button;
using namespace fluent::testing;

namespace {

// The destructor sets Light, not the theme that was active before, so a nested scope does not
// return to the outer scope's theme.
struct ThemeScope {
    explicit ThemeScope(fluent::Theme theme) { fluent::FluentThemeManager::instance().setTheme(theme); }
    ~ThemeScope() { fluent::FluentThemeManager::instance().setTheme(fluent::Theme::Light); }
};

// A property name and a value that differs from the default, so setting it must emit exactly once.
struct PropertyCase {
    const char* name;
    QVariant changed;
};

}  // namespace

TEST(Button, NotifiesEachPropertyOnlyOnRealChange) {
    const PropertyCase cases[] = {
        {"fluentStyle", QVariant::fromValue(Button::Accent)},
        {"fluentSize", QVariant::fromValue(Button::Large)},
        {"fontRole", QVariant::fromValue(Typography::FontRole::Title)},
        {"fluentLayout", QVariant::fromValue(Button::IconAfter)},
        {"focusVisual", true},
        {"interactionState", QVariant::fromValue(Button::Pressed)},
        {"criticalOnHover", true},
        {"cornerRadii", QVariant::fromValue(QMargins(2, 3, 4, 5))},
    };
    for (const PropertyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Button button;
        NotifySpy counter(&button, c.name);
        ASSERT_TRUE(counter.isValid());
        // setProperty returns true only for declared properties, so a mistyped name fails here
        // rather than passing silently.
        ASSERT_TRUE(button.setProperty(c.name, c.changed));
        EXPECT_EQ(counter.count(), 1);
        // Setting the same value again must not emit a second time.
        button.setProperty(c.name, c.changed);
        EXPECT_EQ(counter.count(), 1);
        EXPECT_EQ(button.property(c.name), c.changed);
    }
    // The icon transforms and the opacity have no notify signal.
    Button button;
    for (const char* silent : {"iconOffset", "iconRotation", "iconScale", "contentOpacity"}) {
        // indexOfProperty gives -1 for an unknown name, which yields an invalid QMetaProperty, so
        // a mistyped name also fails this check.
        const QMetaProperty p = button.metaObject()->property(button.metaObject()->indexOfProperty(silent));
        EXPECT_TRUE(p.isValid() && !p.hasNotifySignal()) << silent;
    }
}

TEST(Button, CornerRadiiClampAndReset) {
    Button button;
    EXPECT_EQ(button.cornerRadii(), QMargins(4, 4, 4, 4));  // the theme's control radius
    NotifySpy counter(&button, "cornerRadii");
    // Negative radii clamp to zero, so -3 and later -1 both store 0. The second call therefore
    // matches the stored radii and emits nothing.
    button.setCornerRadii(QMargins(-3, 0, 4, 1));
    EXPECT_EQ(button.cornerRadii(), QMargins(0, 0, 4, 1));
    button.setCornerRadii(QMargins(-1, 0, 4, 1));  // same after clamping
    EXPECT_EQ(counter.count(), 1);
    // Custom radii equal to the theme's still count as a change from the theme radius.
    Button other;
    NotifySpy otherCounter(&other, "cornerRadii");
    other.setCornerRadii(QMargins(4, 4, 4, 4));
    EXPECT_EQ(otherCounter.count(), 1);
    // The first reset emits. The second finds the radii already taken from the theme and stays
    // silent, which leaves the count at 2.
    button.resetCornerRadii();
    button.resetCornerRadii();
    EXPECT_EQ(counter.count(), 2);
    EXPECT_FALSE(button.hasCustomCornerRadii());
    EXPECT_EQ(button.cornerRadii(), QMargins(4, 4, 4, 4));
}

TEST(Button, ShapePathLimitsRadiiToHalfTheSmallerSide) {
    // Each QMargins field is one corner radius: left 50 is the top-left and top 0 is the
    // top-right. Half the 10 px height limits every radius to 5.
    const QPainterPath path = fluent::basicinput::buttonShapePath(QRectF(0, 0, 100, 10), QMargins(50, 0, 3, 0));
    // Top-left cut to 5: the path starts 5 px in; the sharp top-right corner is part of the outline.
    EXPECT_EQ(path.elementAt(0).x, 5.0);
    EXPECT_TRUE(path.contains(QPointF(99.9, 0.1)));
    // (0.3, 0.3) lies outside the rounded top-left corner of radius 5.
    EXPECT_FALSE(path.contains(QPointF(0.3, 0.3)));
    // Rounding must not pull the bounding box inside the rect's edges.
    EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 100, 10));
}

TEST(Button, ContentOpacityIsClamped) {
    Button button;
    const struct {
        double in;
        double stored;
    } cases[] = {{1.5, 1.0}, {-1.0, 0.0}, {0.25, 0.25}, {std::numeric_limits<double>::quiet_NaN(), 0.0}};
    for (const auto& c : cases) {
        button.setContentOpacity(c.in);
        EXPECT_EQ(button.contentOpacity(), c.stored) << c.in;
    }
}

TEST(Button, ExplicitFontSurvivesThemeUntilRoleIsSetAgain) {
    Button button;
    const QFont roleFont = button.font();
    EXPECT_EQ(roleFont, fluent::typographyFont(button.typography(Typography::FontRole::Body)));
    QFont mine("Serif");
    mine.setPixelSize(31);
    // An explicit setFont must survive a theme change.
    button.setFont(mine);
    EXPECT_TRUE(button.fontExplicit());
    {
        ThemeScope dark(fluent::Theme::Dark);
        // onThemeChanged is called directly after the switch rather than waiting for the change to
        // be delivered.
        button.onThemeChanged();
        EXPECT_EQ(button.font().pixelSize(), 31);
    }
    NotifySpy counter(&button, "fontRole");
    // Setting a role, even the current one, drops the explicit font and reapplies the role's font.
    button.setFontRole(Typography::FontRole::Body);  // same role: font back, no signal
    EXPECT_EQ(counter.count(), 0);
    EXPECT_FALSE(button.fontExplicit());
    EXPECT_EQ(button.font(), roleFont);
    button.setFontRole(Typography::FontRole::Subtitle);
    EXPECT_EQ(counter.count(), 1);
    EXPECT_EQ(button.font().pixelSize(), 20);
    EXPECT_FALSE(button.fontExplicit());
}

TEST(Button, GlyphReplacesIconAndEmptyGlyphClearsBoth) {
    Button button("Go");
    QPixmap pm(16, 16);
    pm.fill(Qt::red);
    button.setIcon(QIcon(pm));
    // Setting a glyph clears an icon set earlier.
    button.setIconGlyph(QString(QChar(0xE73E)), 16, fluent::iconFontFamilyName());
    EXPECT_TRUE(button.icon().isNull());
    EXPECT_EQ(button.iconGlyphSize(), 16);
    button.setIcon(QIcon(pm));
    // An empty glyph clears the icon, the glyph and its family, and sets the size to 0, ignoring
    // the 20 and the family passed.
    button.setIconGlyph(QString(), 20, QStringLiteral("X"));
    EXPECT_TRUE(button.icon().isNull());
    EXPECT_TRUE(button.iconGlyph().isEmpty());
    EXPECT_TRUE(button.iconGlyphFamily().isEmpty());
    EXPECT_EQ(button.iconGlyphSize(), 0);
}

TEST(Button, SizeHintFollowsPaddingsGlyphAndText) {
    const struct {
        Button::ButtonSize size;
        int horizontal, vertical, gap;
    } sizes[] = {{Button::Small, 8, 4, 4}, {Button::StandardSize, 12, 8, 8}, {Button::Large, 16, 8, 8}};
    for (const auto& s : sizes) {
        Button button("Save");
        button.setFluentSize(s.size);
        const QFontMetrics fm(button.font());
        const int text = fm.horizontalAdvance("Save");
        // The hint is the text advance plus twice the horizontal padding, by the line height plus
        // twice the vertical padding. For StandardSize, a 30 px text and a 16 px line give 30 + 24
        // by 16 + 16 = 54 by 32.
        EXPECT_EQ(button.sizeHint(), QSize(text + 2 * s.horizontal, fm.height() + 2 * s.vertical));
        button.setIconGlyph(QString(QChar(0xE73E)), 16, fluent::iconFontFamilyName());
        // A 16 px glyph adds its own width and the size's icon gap. For Small that is text + 4 +
        // 16 + 16.
        EXPECT_EQ(button.sizeHint().width(), text + s.gap + 16 + 2 * s.horizontal);
        // The layout never enters the hint: an icon-only button still measures its text.
        button.setFluentLayout(Button::IconOnly);
        EXPECT_EQ(button.sizeHint().width(), text + s.gap + 16 + 2 * s.horizontal);
        EXPECT_EQ(button.minimumSizeHint(), button.sizeHint());
    }
    Button multi("one\nlonger line");
    const QSize block = QFontMetrics(multi.font()).size(0, multi.text());
    // Multi-line text is measured as a whole block with QFontMetrics::size, plus the StandardSize
    // paddings 2 * 12 and 2 * 8.
    EXPECT_EQ(multi.sizeHint(), QSize(block.width() + 24, block.height() + 16));
}

TEST(Button, PressInsideReleaseOutsideDoesNotClick) {
    Button button("OK");
    button.resize(80, 32);
    int clicks = 0;
    QObject::connect(&button, &Button::clicked, [&] { ++clicks; });
    press(&button, {10, 10});
    EXPECT_TRUE(button.isDown());
    // (200, 200) is outside the 80 by 32 button, so the release cancels the click even though the
    // button was down.
    release(&button, {200, 200});
    EXPECT_EQ(clicks, 0);
    click(&button);
    EXPECT_EQ(clicks, 1);
    // A disabled button ignores a full click.
    button.setEnabled(false);
    click(&button);
    EXPECT_EQ(clicks, 1);
}

TEST(Button, KeyboardClicksWithSpaceAndEnter) {
    // Each key must give one click per tap on an enabled button and none once the button is
    // disabled.
    for (int k : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(k);
        Button button("OK");
        button.resize(80, 32);
        int clicks = 0;
        QObject::connect(&button, &Button::clicked, [&] { ++clicks; });
        tapKey(&button, k);
        EXPECT_EQ(clicks, 1);
        button.setEnabled(false);
        tapKey(&button, k);
        EXPECT_EQ(clicks, 1);
    }
}

TEST(Button, SurvivesDeletionFromClickedHandler) {
    QPointer<Button> button = new Button("Close");
    button->resize(80, 32);
    // The handler deletes the button during its own clicked emission. click must return without
    // touching the freed widget, and the QPointer observes the deletion.
    QObject::connect(button, &Button::clicked, [&] { delete button.data(); });
    click(button);
    EXPECT_TRUE(button.isNull());
}

namespace {

// One row of the paint table: style, checked flag, forced state and critical flag as input; fill,
// text and stroke tokens as expectations. Each token is a pointer to a ThemeColors member,
// resolved against the colours of the current theme.
struct PaintCase {
    const char* label;
    Button::ButtonStyle style;
    bool checked;
    Button::InteractionState state;  // forced; Disabled means the widget is disabled
    bool critical;
    QColor fluent::ThemeColors::*fill;  // null: transparent
    QColor fluent::ThemeColors::*text;
    QColor fluent::ThemeColors::*stroke;  // null: no stroke
};

using TC = fluent::ThemeColors;

// In this table, checked Standard paints like Accent, Accent pressed has no stroke, and every
// Subtle row has no stroke. Critical changes the fill only while hovered; a disabled critical
// button paints as plain disabled.
const PaintCase kPaintCases[] = {
    {"standard rest", Button::Standard, false, Button::Rest, false, &TC::controlDefault, &TC::textPrimary,
     &TC::strokeDefault},
    {"standard hover", Button::Standard, false, Button::Hover, false, &TC::controlSecondary, &TC::textPrimary,
     &TC::strokeDefault},
    {"standard pressed", Button::Standard, false, Button::Pressed, false, &TC::controlTertiary, &TC::textSecondary,
     &TC::strokeDivider},
    {"standard disabled", Button::Standard, false, Button::Disabled, false, &TC::controlDisabled, &TC::textDisabled,
     &TC::strokeDivider},
    {"standard checked", Button::Standard, true, Button::Rest, false, &TC::accentDefault, &TC::textOnAccent,
     &TC::strokeStrong},
    {"accent rest", Button::Accent, false, Button::Rest, false, &TC::accentDefault, &TC::textOnAccent,
     &TC::strokeStrong},
    {"accent hover", Button::Accent, false, Button::Hover, false, &TC::accentSecondary, &TC::textOnAccent,
     &TC::strokeStrong},
    {"accent pressed", Button::Accent, false, Button::Pressed, false, &TC::accentTertiary, &TC::textOnAccent, nullptr},
    {"accent disabled", Button::Accent, false, Button::Disabled, false, &TC::controlDisabled, &TC::textDisabled,
     &TC::strokeDivider},
    {"subtle rest", Button::Subtle, false, Button::Rest, false, nullptr, &TC::textPrimary, nullptr},
    {"subtle checked", Button::Subtle, true, Button::Rest, false, &TC::subtleSecondary, &TC::accentDefault, nullptr},
    {"subtle hover", Button::Subtle, false, Button::Hover, false, &TC::subtleSecondary, &TC::textPrimary, nullptr},
    {"subtle checked pressed", Button::Subtle, true, Button::Pressed, false, &TC::subtleTertiary, &TC::accentDefault,
     nullptr},
    {"subtle disabled", Button::Subtle, false, Button::Disabled, false, nullptr, &TC::textDisabled, nullptr},
    {"critical hover", Button::Accent, false, Button::Hover, true, &TC::systemCritical, &TC::textOnAccent, nullptr},
    {"critical disabled", Button::Accent, false, Button::Disabled, true, &TC::controlDisabled, &TC::textDisabled,
     &TC::strokeDivider},
};

}  // namespace

TEST(Button, PaintsTokenColoursPerStyleAndStateInBothThemes) {
    // Every case runs in both Light and Dark, each inside its own ThemeScope.
    for (fluent::Theme theme : {fluent::Theme::Light, fluent::Theme::Dark}) {
        ThemeScope scope(theme);
        for (const PaintCase& c : kPaintCases) {
            SCOPED_TRACE(std::string(c.label) + (theme == fluent::Theme::Dark ? " dark" : " light"));
            Button button("HM");
            button.setFontRole(Typography::FontRole::Display);  // thick strokes give solid text pixels
            button.resize(240, 120);
            button.setFluentStyle(c.style);
            button.setCheckable(c.checked);
            button.setChecked(c.checked);
            button.setCriticalOnHover(c.critical);
            if (c.state == Button::Disabled) {
                button.setEnabled(false);
                button.setInteractionState(Button::Hover);  // disabled wins over a forced state
            } else {
                button.setInteractionState(c.state);
            }
            const TC& colors = button.themeColors();
            const QColor fill = c.fill ? colors.*c.fill : QColor(Qt::transparent);
            const QColor stroke = c.stroke ? colors.*c.stroke : QColor(Qt::transparent);
            const QImage image = render(&button);
            // (12, 60) lies inside the shape, left of the centred text, and must show only the
            // fill.
            const QRgb inside = image.pixel(12, 60);
            EXPECT_TRUE(near(inside, composite({fill}))) << rgbaText(inside).toStdString();
            // (120, 0) on the top edge at mid-width samples the stroke over the fill. A null
            // stroke composites as transparent, so the fill alone is expected.
            const QRgb edge = image.pixel(120, 0);
            EXPECT_TRUE(near(edge, composite({fill, stroke}))) << rgbaText(edge).toStdString();
            // Some pixel in the central area must be the text colour composited on the fill.
            EXPECT_TRUE(containsPixel(image, QRect(40, 10, 160, 100), composite({fill, colors.*c.text})));
        }
    }
}

TEST(Button, CriticalPressIsDarkenedRed) {
    Button button("X");
    button.resize(80, 32);
    button.setCriticalOnHover(true);
    button.setInteractionState(Button::Pressed);
    const QRgb inside = render(&button).pixel(6, 16);
    // A critical press uses systemCritical darkened with QColor::darker(115), which divides its
    // value by 1.15.
    EXPECT_TRUE(near(inside, composite({button.themeColors().systemCritical.darker(115)})));
}

TEST(Button, DerivesHoverAndPressFromTheWidget) {
    Button button("X");
    button.resize(80, 32);
    const TC& colors = button.themeColors();
    // With no forced state, real hover and press events must be mapped to Hover and Pressed by
    // effectiveButtonState, and the painted fill must follow.
    hover(&button, true);
    EXPECT_EQ(fluent::basicinput::effectiveButtonState(&button, Button::Rest), Button::Hover);
    EXPECT_TRUE(near(render(&button).pixel(6, 16), composite({colors.controlSecondary})));
    press(&button, {5, 5});
    EXPECT_EQ(fluent::basicinput::effectiveButtonState(&button, Button::Rest), Button::Pressed);
    EXPECT_TRUE(near(render(&button).pixel(6, 16), composite({colors.controlTertiary})));
    release(&button, {5, 5});
    hover(&button, false);
    EXPECT_EQ(fluent::basicinput::effectiveButtonState(&button, Button::Rest), Button::Rest);
}

TEST(Button, FocusRingForKeyboardFocusOrFocusVisual) {
    QWidget window;
    window.resize(200, 100);
    auto* button = new Button("X", &window);
    button->setGeometry(10, 10, 80, 32);
    auto* other = new Button("Y", &window);
    other->setGeometry(100, 10, 80, 32);
    window.show();
    QApplication::setActiveWindow(&window);
    const TC& colors = button->themeColors();
    // The ring is expected as textSecondary at alpha 120 over the control fill, sampled at (40, 1)
    // on the top edge.
    QColor ring = colors.textSecondary;
    ring.setAlpha(120);
    const QRgb plain = composite({colors.controlDefault});
    const QRgb ringed = composite({colors.controlDefault, ring});
    const auto ringAt = [&] { return render(button).pixel(40, 1); };

    // Focus is given between press and release, as a mouse click would give it.
    press(button, {5, 5});
    button->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }));
    release(button, {5, 5});
    EXPECT_TRUE(near(ringAt(), plain)) << "pointer focus shows no ring";
    button->setFocusVisual(true);
    EXPECT_TRUE(near(ringAt(), ringed)) << "focusVisual forces it";
    button->setFocusVisual(false);

    // Tab, Backtab and a key pressed on the focused button show it.
    other->setFocus(Qt::MouseFocusReason);
    button->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(near(ringAt(), ringed));
    // A mouse press and release removes the ring; any key tapped on the focused button, even
    // Shift, brings it back.
    press(button, {5, 5});
    release(button, {5, 5});
    EXPECT_TRUE(near(ringAt(), plain));
    tapKey(button, Qt::Key_Shift);
    EXPECT_TRUE(near(ringAt(), ringed));
    other->setFocus(Qt::BacktabFocusReason);
    EXPECT_TRUE(near(ringAt(), plain)) << "no ring without focus";
    button->setFocus(Qt::OtherFocusReason);  // by code, after keyboard use
    EXPECT_TRUE(near(ringAt(), ringed));
    // A wheel turn is the pointer's: focus that code gives afterwards shows none.
    other->setFocus(Qt::TabFocusReason);
    // A wheel event on the button counts as pointer use, so focus given by code afterwards shows
    // no ring, even though the previous focus came from Tab.
    QWheelEvent wheel(QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(button, &wheel);
    button->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(near(ringAt(), plain)) << "a ring after a wheel turn";

    button->setEnabled(false);
    // Disabled, no ring ink may appear along the top edge over the disabled fill; the tolerance is
    // 1.
    EXPECT_FALSE(containsPixel(render(button), QRect(30, 1, 20, 1), composite({colors.controlDisabled, ring}), 1));
}

TEST(Button, PlacesIconByLayoutAndGlyphsEvenWhenTextOnly) {
    // The pixmap is found by its pure red pixels in three zones: left of centre, the central 16 px
    // square, and right of centre. The glyph case looks for the text colour over the control fill
    // instead.
    QPixmap red(16, 16);
    red.fill(Qt::red);
    const QRgb pure = qRgba(255, 0, 0, 255);
    const struct {
        Button::ButtonLayout layout;
        bool glyph;
        int iconSide;  // -1 left of the text, +1 right of it, 0 centred alone, 2 none, 3 glyph before
    } cases[] = {
        {Button::IconBefore, false, -1}, {Button::IconAfter, false, +1}, {Button::IconOnly, false, 0},
        {Button::TextOnly, false, 2},    {Button::TextOnly, true, 3},
    };
    for (const auto& c : cases) {
        // The trace label is the layout value times 10 plus the glyph flag.
        SCOPED_TRACE(int(c.layout) * 10 + int(c.glyph));
        Button button("Text");
        button.resize(200, 40);
        button.setFluentLayout(c.layout);
        if (c.glyph) {
            button.setIconGlyph(QString(QChar(0x2588)), 16, QStringLiteral("Ombrekit UI Text"));  // a solid block
        } else {
            button.setIcon(QIcon(red));
        }
        const QImage image = render(&button);
        const QRgb ink =
            c.glyph ? composite({button.themeColors().controlDefault, button.themeColors().textPrimary}) : pure;
        // A tolerance of 3 allows for small colour differences in the sampled pixels.
        const bool left = containsPixel(image, QRect(0, 0, 80, 40), ink, 3);
        const bool middle = containsPixel(image, QRect(92, 12, 16, 16), ink, 3);
        const bool right = containsPixel(image, QRect(120, 0, 80, 40), ink, 3);
        switch (c.iconSide) {
            case -1:
                EXPECT_TRUE(left && !right);
                break;
            case +1:
                EXPECT_TRUE(right && !left);
                break;
            case 0:
                EXPECT_TRUE(middle && !left && !right);
                break;
            case 3: {
                // A 16 px solid block before the text: far more solid pixels than any letter has.
                int solid = 0;
                // The strip x 60 to 95 is where a 16 px glyph placed before the text is expected
                // to be drawn in a 200 px wide button.
                for (int y = 0; y < 40; ++y)
                    for (int x = 60; x < 96; ++x) solid += near(image.pixel(x, y), ink, 3);
                EXPECT_GE(solid, 100);
                break;
            }
            // Case 2: TextOnly must draw no pixmap icon at all.
            default:
                EXPECT_FALSE(left || middle || right);
                break;
        }
    }
}

namespace {

// Records the frame the painter lays the content out in.
class FrameProbe : public Button {
public:
    using Button::Button;
    // mutable because contentRect is const and is called during painting.
    mutable QRectF lastFrame;
    QRectF contentRect(const QRectF& inner) const override {
        lastFrame = inner;
        return Button::contentRect(inner);
    }
};

}  // namespace

// When pressed, only Standard and Accent move their content down by 0.5 px. The frame handed to
// contentRect records the move.
TEST(Button, PressedContentMovesHalfAPixelExceptSubtle) {
    const struct {
        Button::ButtonStyle style;
        Button::InteractionState state;
        double dy;
    } cases[] = {{Button::Standard, Button::Pressed, 0.5},
                 {Button::Accent, Button::Pressed, 0.5},
                 {Button::Subtle, Button::Pressed, 0.0},
                 {Button::Standard, Button::Hover, 0.0}};
    for (const auto& c : cases) {
        FrameProbe button("X");
        button.resize(60, 30);
        button.setFluentStyle(c.style);
        button.setInteractionState(c.state);
        render(&button);
        // The frame must be the full 60 by 30 widget, moved down by dy.
        EXPECT_EQ(button.lastFrame, QRectF(0, c.dy, 60, 30)) << c.style << " " << c.state;
    }
}
