/*
 * Tests three status widgets: Shimmer, a loading placeholder; InfoBadge, which shows a count, a
 * dot or a glyph; and Avatar, which shows initials or a picture in a circle with a presence badge.
 * The Shimmer tests check the elements each template paints, how sweep progress wraps into [0, 1),
 * when the sweep animates and how the palette follows the canvas colour. The InfoBadge tests check
 * how the display mode is resolved from the value and glyph, the inset and colour rules, and the
 * accessibility events a value change raises. The Avatar tests check how initials are taken, the
 * name-derived and contrast colours, image cropping and the presence badge, which is an InfoBadge
 * child.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QPixmap>
#include <QSignalSpy>
#include <cmath>
#include <limits>

#include "kit/core/motion_policy.h"
#include "kit/core/theme_tokens.h"
#include "kit/status_info/avatar.h"
#include "kit/status_info/info_badge.h"
#include "kit/status_info/shimmer.h"
#include "tests/kit/status_info/status_test_support.h"

using fluent::MotionPolicy;
using fluent::status_info::Avatar;
using fluent::status_info::InfoBadge;
using fluent::status_info::Shimmer;
using fluent::testing::EventRecorder;
using BadgeMode = InfoBadge::InfoBadgeDisplayMode;
using BadgeStatus = InfoBadge::InfoBadgeStatus;
using statustest::countOf;
using statustest::MotionScope;
using statustest::waitFor;

namespace {

// ----- Shimmer

TEST(Shimmer, TemplateGeometry) {
    Shimmer shimmer;
    // With no template set, the shimmer paints three text lines and hints 240 x 72.
    EXPECT_EQ(shimmer.sizeHint(), QSize(240, 72));
    shimmer.resize(240, 72);
    shimmer.show();  // a hidden widget gets its resize events only when shown
    // Three 12 px pills in the 223 x 55 inner rectangle, the 52 px block centred (1.5 px down).
    const auto lines = shimmer.paintedElements();
    ASSERT_EQ(lines.size(), 3);
    // Line widths are fractions of the 223 px inner width. x is the 8.5 px inset, 240 - 223 = 17
    // split in two. y steps by 20, a 12 px pill plus an 8 px gap, starting from the inset plus the
    // 1.5 px centring: 10, 30, 50. The first line is 0.92 x 223 = 205.16 px wide.
    const double widths[] = {0.92, 0.76, 0.62};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].shape, Shimmer::ElementShape::Pill);
        EXPECT_DOUBLE_EQ(lines[i].rect.x(), 8.5);
        EXPECT_DOUBLE_EQ(lines[i].rect.y(), 10.0 + 20 * i);
        EXPECT_DOUBLE_EQ(lines[i].rect.width(), 223 * widths[i]);
        EXPECT_DOUBLE_EQ(lines[i].rect.height(), 12.0);
    }

    // At 17 px high, the inner rectangle has no height left, 17 - 2 x 8.5 = 0, so nothing is
    // painted.
    shimmer.resize(240, 17);
    EXPECT_TRUE(shimmer.paintedElements().isEmpty());

    shimmer.setShimmerTemplate(Shimmer::ShimmerTemplate::AvatarTextRow);
    EXPECT_EQ(shimmer.sizeHint(), QSize(240, 56));
    shimmer.resize(240, 56);
    const auto row = shimmer.paintedElements();
    ASSERT_EQ(row.size(), 3);
    EXPECT_EQ(row[0].shape, Shimmer::ElementShape::Ellipse);
    // The 31 px ellipse is centred on y 28, half of 56. The text lines start 12 px to the right of
    // it, at 8.5 + 31 + 12 = 51.5, and end at the inner right edge 240 - 8.5 = 231.5. That leaves
    // 180 px, so the lines are 0.78 x 180 = 140.4 and 0.52 x 180 = 93.6 wide.
    EXPECT_EQ(row[0].rect, QRectF(8.5, 28 - 15.5, 31, 31));
    const double textX = 8.5 + 31 + 12;
    EXPECT_EQ(row[1].rect, QRectF(textX, 12, (231.5 - textX) * 0.78, 12));
    EXPECT_EQ(row[2].rect, QRectF(textX, 32, (231.5 - textX) * 0.52, 12));

    shimmer.setShimmerTemplate(Shimmer::ShimmerTemplate::ImageCard);
    shimmer.resize(240, 140);
    // ImageCard fills the whole inner rectangle: (240 - 17) x (140 - 17) = 223 x 123 at the 8.5
    // inset.
    ASSERT_EQ(shimmer.paintedElements().size(), 1);
    EXPECT_EQ(shimmer.paintedElements()[0].rect, QRectF(8.5, 8.5, 223, 123));

    // Custom paints its own list, used as given.
    QSignalSpy elements(&shimmer, &Shimmer::elementsChanged);
    shimmer.setShimmerTemplate(Shimmer::ShimmerTemplate::Custom);
    EXPECT_TRUE(shimmer.paintedElements().isEmpty());
    const QList<Shimmer::Element> custom{{Shimmer::ElementShape::Rectangle, QRectF(1, 2, 30, 4), 0}};
    shimmer.setCustomElements(custom);
    shimmer.setCustomElements(custom);
    // Across the switch to Custom and two identical setCustomElements calls, elementsChanged fires
    // only once.
    EXPECT_EQ(elements.count(), 1);
    shimmer.resize(100, 100);
    // Custom elements ignore the widget size and are painted exactly as given, even after a
    // resize.
    EXPECT_EQ(shimmer.paintedElements(), custom);
}

TEST(Shimmer, ProgressAndDurationRules) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double in, out;
    } wraps[] = {{1.25, 0.25}, {-0.25, 0.75}, {0.5, 0.5}, {3.0, 0.0}, {std::nan(""), 0.0}, {inf, 0.0}, {-inf, 0.0}};
    for (const auto& c : wraps) {
        SCOPED_TRACE(c.in);
        EXPECT_DOUBLE_EQ(fluent::status_info::detail::wrapUnit(c.in), c.out);
    }
    Shimmer shimmer;
    QSignalSpy progress(&shimmer, &Shimmer::shimmerProgressChanged);
    // The setter wraps too, so 1.25 is stored as 0.25; setting 0.25 afterwards changes nothing and
    // emits nothing.
    shimmer.setShimmerProgress(1.25);
    EXPECT_DOUBLE_EQ(shimmer.shimmerProgress(), 0.25);
    shimmer.setShimmerProgress(0.25);
    EXPECT_EQ(progress.count(), 1);
    shimmer.setCycleDuration(100);
    // A short cycle is raised: 100 ms is stored as 250 ms.
    EXPECT_EQ(shimmer.cycleDuration(), 250);
}

TEST(Shimmer, SweepRunsOnlyWhenItCanBeSeen) {
    Shimmer shimmer;
    shimmer.resize(240, 72);
    EXPECT_FALSE(shimmer.isAnimating());
    shimmer.show();
    // The sweep starts only once the widget is shown; the test then waits for it to advance.
    EXPECT_TRUE(shimmer.isAnimating());
    ASSERT_TRUE(waitFor([&] { return shimmer.shimmerProgress() > 0.0; }));

    // The recorder counts accessibility state changes: one when reduced motion stops the sweep,
    // one when leaving the scope restores Full mode and restarts it.
    EventRecorder recorder;
    {
        MotionScope reduced(MotionPolicy::Mode::Reduced);
        EXPECT_FALSE(shimmer.isAnimating());
        // Under reduced motion the progress is frozen where it was, not reset, and it does not
        // move while events are processed.
        const double kept = shimmer.shimmerProgress();
        QApplication::processEvents();
        EXPECT_EQ(shimmer.shimmerProgress(), kept);
    }
    EXPECT_TRUE(shimmer.isAnimating());
    EXPECT_EQ(countOf(recorder, QAccessible::StateChanged), 2);

    shimmer.hide();
    // Hiding stops the sweep as well.
    EXPECT_FALSE(shimmer.isAnimating());
    shimmer.show();
    // The recorder is cleared after the new show so that only the setActive change is counted;
    // that single event flips busy, animated and invisible together.
    recorder.clear();
    shimmer.setActive(false);
    EXPECT_FALSE(shimmer.isAnimating());
    ASSERT_EQ(countOf(recorder, QAccessible::StateChanged), 1);
    const QAccessible::State changes = *recorder.events().first().changes;
    EXPECT_TRUE(changes.busy && changes.animated && changes.invisible);

    shimmer.setActive(true);
    shimmer.setEnabled(false);
    EXPECT_FALSE(shimmer.isAnimating());
    // A disabled shimmer uses the theme's controlDisabled colour as its base fill, or a faint
    // black with alpha 8 when that colour is invalid.
    const QColor disabledFill = shimmer.themeColors().controlDisabled;
    EXPECT_EQ(shimmer.paletteForTesting().baseColor, disabledFill.isValid() ? disabledFill : QColor(0, 0, 0, 8));
}

TEST(Shimmer, PaletteFollowsTheCanvas) {
    fluent::ThemeColors colors;
    colors.bgCanvas = QColor(255, 255, 255);
    const auto light = Shimmer::buildPalette(colors, true);
    // A light canvas is darkened toward black, 255 x 0.925 ≈ 236. A dark canvas is lightened 12 %
    // of the way toward white, 32 + 0.12 x 223 ≈ 59.
    EXPECT_EQ(light.baseColor, QColor(236, 236, 236));  // 7.5 % darker
    EXPECT_EQ(light.highlightColor.alpha(), 218);
    EXPECT_EQ(light.outlineColor, QColor(0, 0, 0, 18));
    colors.bgCanvas = QColor(32, 32, 32);
    const auto dark = Shimmer::buildPalette(colors, true);
    EXPECT_EQ(dark.baseColor, QColor(59, 59, 59));  // 12 % lighter
    EXPECT_EQ(dark.highlightColor.alpha(), 68);
    // With the second argument false, the dark canvas's highlight alpha drops from 68 to 18.
    EXPECT_EQ(Shimmer::buildPalette(colors, false).highlightColor.alpha(), 18);
}

TEST(ShimmerAccessible, LoadingBusyAndAnimated) {
    Shimmer shimmer;
    shimmer.resize(240, 72);
    shimmer.show();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&shimmer);
    ASSERT_TRUE(iface);
    // While it animates, the shimmer is exposed as a read-only Animation with a fixed name and
    // description and no actions; deactivating it makes it invisible and clears busy and animated.
    EXPECT_EQ(iface->role(), QAccessible::Animation);
    EXPECT_EQ(iface->text(QAccessible::Name), "Loading");
    EXPECT_EQ(iface->text(QAccessible::Description), "Content is loading");
    EXPECT_TRUE(iface->state().busy);
    EXPECT_TRUE(iface->state().animated);
    EXPECT_TRUE(iface->state().readOnly);
    EXPECT_TRUE(iface->actionInterface()->actionNames().isEmpty());
    shimmer.setActive(false);
    EXPECT_TRUE(iface->state().invisible);
    EXPECT_FALSE(iface->state().busy);
    EXPECT_FALSE(iface->state().animated);
}

// ----- InfoBadge

TEST(InfoBadge, SizesByMode) {
    // Each case sets the mode, value and glyph, then checks the stored value, the mode actually
    // used and the size hint; a value of -1 means no value.
    const struct {
        const char* name;
        BadgeMode mode;
        int value;
        const char* glyph;
        BadgeMode effective;
        QSize size;  // empty: wider than 16, 16 high
    } cases[] = {
        {"new badge", BadgeMode::Auto, -1, "", BadgeMode::Dot, {4, 4}},
        {"one digit", BadgeMode::Auto, 5, "", BadgeMode::Value, {16, 16}},
        {"three digits", BadgeMode::Auto, 123, "", BadgeMode::Value, {}},
        {"negative value", BadgeMode::Auto, -7, "", BadgeMode::Dot, {4, 4}},
        {"glyph", BadgeMode::Auto, -1, "\uE73E", BadgeMode::Icon, {16, 16}},
        {"value forced, none", BadgeMode::Value, -1, "", BadgeMode::Value, {16, 16}},
        {"dot forced over a value", BadgeMode::Dot, 9, "", BadgeMode::Dot, {4, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InfoBadge badge;
        badge.setDisplayMode(c.mode);
        badge.setValue(c.value);
        badge.setIconGlyph(QString::fromUtf8(c.glyph));
        // Any negative value is stored as -1, so -7 reads back as -1, and Auto treats it as no
        // value and shows a dot.
        EXPECT_EQ(badge.value(), c.value < 0 ? -1 : c.value);
        // Auto resolves to Dot when there is neither value nor glyph, Value when there is a value,
        // and Icon when there is a glyph and no value; a forced mode wins even when the content
        // does not fit it.
        EXPECT_EQ(badge.effectiveDisplayMode(), c.effective);
        // A one-digit value or a glyph gives a 16 x 16 badge and a dot is 4 x 4; three digits
        // widen the pill past 16 px while its height stays 16.
        if (c.size.isEmpty()) {
            EXPECT_GT(badge.sizeHint().width(), 16);
            EXPECT_EQ(badge.sizeHint().height(), 16);
        } else {
            EXPECT_EQ(badge.sizeHint(), c.size);
        }
    }
    InfoBadge big;
    big.setValue(1000);
    // A four-digit value is shown in full.
    EXPECT_EQ(big.valueText(), "1000");
}

TEST(InfoBadge, InsetColoursAndSetterRules) {
    InfoBadge badge;
    badge.setValue(5);
    // The badge is sized to its 16 x 16 hint so the inset arithmetic below is exact.
    badge.resize(badge.sizeHint());
    badge.setBadgeBackgroundInset(3);
    // An inset of 3 leaves 16 - 6 = 10 px. An inset of 20 would leave a negative size, so the rect
    // collapses to 1 x 1 at the centre, (16 - 1) / 2 = 7.5. A negative inset is stored as 0.
    EXPECT_EQ(badge.backgroundRectForTesting(), QRectF(3, 3, 10, 10));
    badge.setBadgeBackgroundInset(20);
    EXPECT_EQ(badge.backgroundRectForTesting(), QRectF(7.5, 7.5, 1, 1));
    badge.setBadgeBackgroundInset(-4);
    EXPECT_EQ(badge.badgeBackgroundInset(), 0);

    // A badge larger than its hint keeps the hinted badge in its centre.
    badge.resize(30, 20);
    // (30 - 16) / 2 = 7 and (20 - 16) / 2 = 2 place the 16 px badge in the middle of the 30 x 20
    // widget.
    EXPECT_EQ(badge.backgroundRectForTesting(), QRectF(7, 2, 16, 16));

    const fluent::ThemeColors& colors = badge.themeColors();
    // The background comes from the status: the accent colour by default and systemSuccess for
    // Success. A valid custom colour overrides it, an invalid QColor falls back to the status
    // colour, and disabling switches to the disabled accent and text colours.
    EXPECT_EQ(badge.backgroundColorForTesting(), colors.accentDefault);
    badge.setStatus(BadgeStatus::Success);
    EXPECT_EQ(badge.backgroundColorForTesting(), colors.systemSuccess);
    EXPECT_EQ(badge.foregroundColorForTesting(), colors.textOnAccent);
    badge.setCustomBackgroundColor(Qt::magenta);
    EXPECT_EQ(badge.backgroundColorForTesting(), QColor(Qt::magenta));
    badge.setCustomBackgroundColor(QColor());
    EXPECT_EQ(badge.backgroundColorForTesting(), colors.systemSuccess);
    badge.setEnabled(false);
    EXPECT_EQ(badge.backgroundColorForTesting(), colors.accentDisabled);
    EXPECT_EQ(badge.foregroundColorForTesting(), colors.textDisabled);

    QSignalSpy family(&badge, &InfoBadge::iconFontFamilyChanged);
    // An empty family is refused: the family is left unchanged and no signal fires.
    badge.setIconFontFamily("");
    EXPECT_EQ(badge.iconFontFamily(), "Ombrekit Icons");
    EXPECT_EQ(family.count(), 0);
    QSignalSpy opacity(&badge, &InfoBadge::badgeOpacityChanged);
    // Neither 1.5 nor 0.9995 changes the opacity enough to signal, and -1 is clamped to 0.
    badge.setBadgeOpacity(1.5);
    badge.setBadgeOpacity(0.9995);
    EXPECT_EQ(opacity.count(), 0);
    badge.setBadgeOpacity(-1);
    EXPECT_EQ(badge.badgeOpacity(), 0.0);
}

TEST(InfoBadge, Accessible) {
    QWidget host;
    auto* badge = new InfoBadge(&host);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(badge);
    ASSERT_TRUE(iface);
    // Accessibility clients see the badge as StaticText, with its value as both name and value.
    EXPECT_EQ(iface->role(), QAccessible::StaticText);

    // A value change raises ValueChanged with the new value, then NameChanged, then
    // VisibleDataChanged; the last of these is sent for the host parent rather than the badge.
    EventRecorder recorder;
    badge->setValue(3);
    EXPECT_EQ(iface->text(QAccessible::Name), "3");
    EXPECT_EQ(iface->text(QAccessible::Value), "3");
    QList<QAccessible::Event> types;
    for (const auto& e : recorder.events()) types << e.type;
    EXPECT_EQ(types, QList<QAccessible::Event>(
                         {QAccessible::ValueChanged, QAccessible::NameChanged, QAccessible::VisibleDataChanged}));
    EXPECT_EQ(*recorder.events().first().value, QVariant(3));
    EXPECT_EQ(recorder.events().last().object, &host);

    badge->setAccessibleName("Unread messages");
    // An explicit accessible name replaces the name taken from the value.
    EXPECT_EQ(iface->text(QAccessible::Name), "Unread messages");
    recorder.clear();
    badge->setDisplayMode(BadgeMode::Dot);
    // Forcing Dot mode reports an invalid value in the change event and an empty Value text.
    EXPECT_FALSE(recorder.events().first().value->isValid());
    EXPECT_EQ(iface->text(QAccessible::Value), "");
}

// ----- Avatar

TEST(Avatar, Initials) {
    // Initials are the first letters of the first and last words, upper-cased and ignoring middle
    // words and extra spaces, and right-to-left reverses their order. A single word gives its
    // first two letters. A combining accent or an emoji with a skin tone modifier stays whole.
    // Explicit initials override the name and are cut to their first word, with case kept as
    // given.
    const struct {
        const char* name;
        const char* initials;
        bool rightToLeft;
        const char* expected;
    } cases[] = {
        {"ada lovelace", "", false, "AL"},
        {"ada lovelace", "", true, "LA"},
        {"  anna  ", "", false, "AN"},
        {"x", "", false, "X"},
        {"    ", "", false, ""},
        {"grace brewster hopper", "", false, "GH"},
        {"e\u0301mile zola", "", false, "E\u0301Z"},
        {"\U0001F44D\U0001F3FD", "", false, "\U0001F44D\U0001F3FD"},
        {"ada lovelace", "xy", false, "xy"},
        {"", "  ab cd ef  ", false, "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Avatar avatar;
        avatar.setLayoutDirection(c.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        avatar.setName(QString::fromUtf8(c.name));
        avatar.setInitials(QString::fromUtf8(c.initials));
        EXPECT_EQ(avatar.effectiveInitials(), QString::fromUtf8(c.expected));
    }
}

TEST(Avatar, NameColoursAndImage) {
    Avatar a, b;
    a.setName("Grace Hopper");
    b.setName("Grace Hopper");
    // The fill colour is worked out from the name alone, so two avatars with the same name get the
    // same colour; the name also serves as the accessible name until one is set explicitly.
    EXPECT_EQ(a.fillColorForTesting(), b.fillColorForTesting());
    EXPECT_EQ(a.accessibleName(), "Grace Hopper");
    a.setAccessibleName("Admiral");
    a.setName("G. Hopper");
    EXPECT_EQ(a.accessibleName(), "Admiral");

    // A background colour that has been set is used as the fill as it is, and the text colour is
    // picked for contrast: near-black (20, 20, 20) on white and pale yellow, white on dark navy.
    const struct {
        QColor fill;
        QColor text;
    } contrast[] = {
        {Qt::white, QColor(20, 20, 20)}, {QColor(255, 241, 118), QColor(20, 20, 20)}, {QColor(30, 30, 80), Qt::white}};
    for (const auto& c : contrast) {
        a.setBackgroundColor(c.fill);
        EXPECT_EQ(a.fillColorForTesting(), c.fill);
        EXPECT_EQ(a.foregroundColorForTesting(), c.text);
    }
    a.setEnabled(false);
    // A disabled avatar draws its fill at alpha 120 and its text in the theme's disabled text
    // colour.
    EXPECT_EQ(a.fillColorForTesting().alpha(), 120);
    EXPECT_EQ(a.foregroundColorForTesting(), a.themeColors().textDisabled);

    // The picture covers the outline: cropped to the middle, never letterboxed.
    QPixmap wide(200, 100);
    wide.fill(Qt::red);
    a.setImage(wide);
    // A 200 x 100 picture is cropped to its central square: the short side, 100, sets the size,
    // and (200 - 100) / 2 = 50 sets the x offset.
    EXPECT_EQ(a.imageSourceRectForTesting(), QRectF(50, 0, 100, 100));
    QSignalSpy image(&a, &Avatar::imageChanged);
    a.setImage(wide);
    // Setting the same pixmap again emits no imageChanged.
    EXPECT_EQ(image.count(), 0);
}

TEST(Avatar, PresenceBadge) {
    using Size = Avatar::AvatarSize;
    using Presence = Avatar::PresenceStatus;
    // The size enum's integer value is the widget's side in pixels. The dot grows with the size,
    // and the badge widget is 4 px larger than its dot: Small has a 6 px dot in a 10 px badge at
    // (14, 14).
    const struct {
        Size size;
        int dot;
        QPoint at;
    } cases[] = {{Size::Small, 6, {14, 14}}, {Size::Medium, 8, {20, 20}}, {Size::ExtraLarge, 10, {42, 42}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.size));
        Avatar avatar;
        avatar.setAvatarSize(c.size);
        EXPECT_EQ(avatar.size(), QSize(int(c.size), int(c.size)));
        avatar.setPresence(Presence::Offline);
        InfoBadge* badge = avatar.presenceBadgeForTesting();
        EXPECT_TRUE(badge->isVisibleTo(&avatar));
        EXPECT_EQ(badge->geometry(), QRect(c.at, QSize(c.dot + 4, c.dot + 4)));
        EXPECT_EQ(badge->beaconDiameter(), c.dot);
        // Offline fills the badge with the disabled text colour.
        EXPECT_EQ(badge->backgroundColorForTesting(), avatar.themeColors().textDisabled);
    }
    Avatar avatar;
    avatar.setPresence(Presence::Busy);
    InfoBadge* badge = avatar.presenceBadgeForTesting();
    // Busy maps to the Critical badge status without setting a custom colour, and None hides the
    // badge.
    EXPECT_EQ(badge->status(), BadgeStatus::Critical);
    EXPECT_FALSE(badge->customBackgroundColor().isValid());
    avatar.setPresence(Presence::None);
    EXPECT_FALSE(badge->isVisibleTo(&avatar));
}

}  // namespace
