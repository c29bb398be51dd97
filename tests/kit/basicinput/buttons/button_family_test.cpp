/*
 * Tests three button variants built on Button. CompoundButton adds a second text line,
 * HyperlinkButton opens a URL and exposes link accessibility, and RepeatButton keeps clicking
 * while held. The widgets are driven through the probe helpers (render, click, press, release,
 * tapKey, NotifySpy) and observed with EventRecorder. Paint checks compare rendered pixels with
 * theme tokens composited over the fill. UrlSink collects in opened each URL of the scheme it is
 * given that the link opens, so opening a link can be counted.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QTest>
#include <QtMath>

#include "kit/basicinput/compound_button.h"
#include "kit/basicinput/hyperlink_button.h"
#include "kit/basicinput/hyperlink_button_accessible.h"
#include "kit/basicinput/repeat_button.h"
#include "tests/kit/accessibility/event_recorder.h"
#include "tests/kit/basicinput/buttons/widget_probe.h"

using namespace fluent::basicinput;
using namespace fluent::testing;
using TC = fluent::ThemeColors;

// Without a second line, the compound button reports the Large size and the same hint as a Large
// Button, and leaves the content rect as given.
TEST(CompoundButton, WithoutSecondTextMeasuresLikeALargeButton) {
    CompoundButton compound;
    compound.setText("Record");
    Button large("Record");
    large.setFluentSize(Button::Large);
    EXPECT_EQ(compound.objectName(), "fluentCompoundButton");
    EXPECT_EQ(compound.fluentSize(), Button::Large);
    EXPECT_EQ(compound.sizeHint(), large.sizeHint());
    EXPECT_EQ(compound.contentRect(QRectF(0, 0, 100, 50)), QRectF(0, 0, 100, 50));

    // Setting the same second text twice must notify only once.
    NotifySpy counter(&compound, "secondaryText");
    compound.setSecondaryText("x");
    compound.setSecondaryText("x");
    EXPECT_EQ(counter.count(), 1);
    const int h1 = QFontMetrics(compound.font()).height();
    const int h2 = QFontMetrics(compound.secondaryFont()).height();
    // The expected height is 4 plus both line heights plus 16, with a floor of 48. For line
    // heights of 19 and 16 this gives 4 + 19 + 16 + 16 = 55, above the floor.
    EXPECT_EQ(compound.sizeHint().height(), std::max(4 + h1 + h2 + 16, 48));
    EXPECT_GE(compound.sizeHint().height(), 48);
    // A 200-character second line is wider than the first line, so the width is its rounded-up
    // advance plus 32, matching the 16 px horizontal padding a Large button has on each side.
    compound.setSecondaryText(QString(200, QLatin1Char('w')));
    EXPECT_EQ(compound.sizeHint().width(),
              qCeil(QFontMetricsF(compound.secondaryFont()).horizontalAdvance(compound.secondaryText())) + 32);
    // At its hinted size the second line is shown whole.
    compound.setSecondaryText("Sends the canvas to the camera");
    // Resized to its hint and elided at the width minus 32, the line must come back unchanged,
    // which shows the hint leaves room for all of it.
    compound.resize(compound.sizeHint());
    const QFontMetrics fm2(compound.secondaryFont());
    EXPECT_EQ(fm2.elidedText(compound.secondaryText(), Qt::ElideRight, compound.width() - 32),
              compound.secondaryText());
}

// The accessible description mirrors the second line until code sets it explicitly; after that,
// changes to the second line no longer overwrite it.
TEST(CompoundButton, AccessibleDescriptionFollowsUntilSetFromOutside) {
    CompoundButton compound;
    compound.setSecondaryText("Starts the output");
    EXPECT_EQ(compound.accessibleDescription(), "Starts the output");
    compound.setSecondaryText("Starts it now");
    EXPECT_EQ(compound.accessibleDescription(), "Starts it now");
    compound.setAccessibleDescription("Mine");
    compound.setSecondaryText("Other");
    EXPECT_EQ(compound.accessibleDescription(), "Mine");
}

TEST(CompoundButton, SecondLineColourFollowsStyle) {
    // Each case names the theme tokens for the fill behind the second line and for its ink. alpha
    // is the opacity applied to the ink, -1 meaning fully opaque.
    const struct {
        const char* label;
        Button::ButtonStyle style;
        bool checked;
        bool enabled;
        QColor TC::*fill;
        QColor TC::*text;
        int alpha;
    } cases[] = {
        {"standard", Button::Standard, false, true, &TC::controlDefault, &TC::textSecondary, -1},
        {"checked standard", Button::Standard, true, true, &TC::accentDefault, &TC::textOnAccent, 220},
        {"disabled", Button::Accent, false, false, &TC::controlDisabled, &TC::textDisabled, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CompoundButton compound;
        compound.setText("T");
        compound.setSecondaryText(QString(40, QChar(0x2588)));  // full blocks: solid second line
        compound.resize(300, 80);
        // Checkable is enabled only for the checked case, since setChecked has no effect on a
        // button that is not checkable.
        compound.setCheckable(c.checked);
        compound.setChecked(c.checked);
        compound.setFluentStyle(c.style);
        compound.setEnabled(c.enabled);
        const TC& colors = compound.themeColors();
        QColor text = colors.*c.text;
        // The checked case expects the second line in textOnAccent at alpha 220 rather than fully
        // opaque.
        if (c.alpha >= 0) text.setAlpha(c.alpha);
        const QImage image = render(&compound);
        // Pixels in the band x 16 to 284, y 44 to 74 are compared with the fill alone and with the
        // ink composited on the fill.
        EXPECT_TRUE(
            showsInk(image, QRect(16, 44, 268, 30), composite({colors.*c.fill}), composite({colors.*c.fill, text})));
    }
}

// Setting the same URL or underline flag twice must notify once. Only the URL change posts an
// accessible event: a ValueChanged whose value is the URL in encoded form, with the space written
// as %20.
TEST(HyperlinkButton, UrlAndUnderlineNotifyOnRealChangeAndPostAccessibleEvents) {
    HyperlinkButton link("Docs");
    EXPECT_EQ(link.fluentStyle(), Button::Subtle);
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    NotifySpy urlCounter(&link, "url");
    NotifySpy underlineCounter(&link, "showUnderline");
    EventRecorder recorder;
    link.setUrl(QUrl("https://example.invalid/a b"));
    link.setUrl(QUrl("https://example.invalid/a b"));
    link.setShowUnderline(true);
    link.setShowUnderline(true);
    EXPECT_EQ(urlCounter.count(), 1);
    EXPECT_EQ(underlineCounter.count(), 1);
    ASSERT_EQ(recorder.events().size(), 1);
    EXPECT_EQ(recorder.events()[0].type, QAccessible::ValueChanged);
    EXPECT_EQ(recorder.events()[0].value->toString(), "https://example.invalid/a%20b");
}

TEST(HyperlinkButton, OpensValidLinkAndReportsTraversedOnce) {
    UrlSink sink("vantrel-test");
    HyperlinkButton link("Docs");
    link.resize(80, 32);
    EventRecorder recorder;
    // Neither an empty nor an invalid URL may open anything or set traversed. The recorder is
    // cleared after setUrl so that only the clicks' events count.
    click(&link);  // empty URL: nothing
    link.setUrl(QUrl("not a url with ::: bad", QUrl::StrictMode));
    recorder.clear();
    click(&link);
    EXPECT_TRUE(sink.opened.isEmpty());
    EXPECT_TRUE(recorder.events().isEmpty());
    EXPECT_FALSE(link.traversed());

    link.setUrl(QUrl("vantrel-test://page"));
    recorder.clear();
    // Two clicks open the link twice, but traversed changes only on the first, so exactly one
    // StateChanged is posted.
    click(&link);
    click(&link);
    EXPECT_EQ(sink.opened.size(), 2);
    EXPECT_TRUE(link.traversed());
    ASSERT_EQ(recorder.ofType(QAccessible::StateChanged).size(), 1);
    EXPECT_TRUE(recorder.ofType(QAccessible::StateChanged)[0].changes->traversed);

    // A new URL clears the flag and says so.
    recorder.clear();
    link.setUrl(QUrl("vantrel-test://other"));
    EXPECT_FALSE(link.traversed());
    // The new URL posts its ValueChanged before the StateChanged that clears traversed.
    ASSERT_EQ(recorder.events().size(), 2);
    EXPECT_EQ(recorder.events()[0].type, QAccessible::ValueChanged);
    EXPECT_EQ(recorder.events()[1].type, QAccessible::StateChanged);
}

TEST(HyperlinkButton, EnterFollowsTheLinkAsSpaceDoes) {
    UrlSink sink("vantrel-test");
    HyperlinkButton link("Docs");
    link.resize(80, 32);
    link.setUrl(QUrl("vantrel-test://page"));
    // Return, Enter and Space must each open the link once.
    for (int k : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) tapKey(&link, k);
    EXPECT_EQ(sink.opened.size(), 3);
}

TEST(HyperlinkButton, KeyboardFocusShowsTheRing) {
    QWidget window;
    window.resize(200, 60);
    auto* link = new HyperlinkButton("Docs", &window);
    link->setGeometry(10, 10, 80, 32);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isActiveWindow(); }));
    link->clearFocus();
    // The ring is detected from a single pixel on the top edge, compared with its colour before
    // focus. Mouse focus must leave it unchanged; Tab focus must change it.
    const QRgb rest = render(link).pixel(40, 1);
    // Focus is given between press and release, as a real mouse click would give it.
    press(link, {5, 5});
    link->setFocus(Qt::MouseFocusReason);
    release(link, {5, 5});
    ASSERT_TRUE(link->hasFocus());
    EXPECT_EQ(render(link).pixel(40, 1), rest);
    link->clearFocus();
    link->setFocus(Qt::TabFocusReason);
    EXPECT_NE(render(link).pixel(40, 1), rest);
}

TEST(HyperlinkButton, AccessibleIsALinkWithPressActionAndHyperlinkInterface) {
    UrlSink sink("vantrel-test");
    // &t marks a mnemonic and && is a literal ampersand, so the accessible name drops the first
    // and collapses the second.
    HyperlinkButton link("Read &the && docs");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&link);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Link);
    EXPECT_FALSE(iface->isValid());  // no valid URL yet
    link.setUrl(QUrl("vantrel-test://x"));
    EXPECT_TRUE(iface->isValid());
    EXPECT_EQ(iface->text(QAccessible::Name), "Read the & docs");
    EXPECT_EQ(iface->text(QAccessible::Value), "vantrel-test://x");
    EXPECT_TRUE(iface->state().linked);
    EXPECT_FALSE(iface->state().traversed);

    auto* actions = iface->actionInterface();
    ASSERT_NE(actions, nullptr);
    const QString press = QAccessibleActionInterface::pressAction();
    EXPECT_EQ(actions->actionNames(), QStringList{press});
    EXPECT_EQ(actions->localizedActionName(press), "Open link");
    EXPECT_EQ(actions->localizedActionDescription(press), "Opens the link target");
    // Space and Enter are both advertised, matching the keys that open the link.
    EXPECT_EQ(actions->keyBindingsForAction(press), (QStringList{"Space", "Enter"}));
    actions->doAction(press);
    EXPECT_EQ(sink.opened.size(), 1);
    EXPECT_TRUE(iface->state().traversed);

    // The hyperlink interface spans the whole cleaned name, "Read the & docs", which is 15
    // characters, so the range is 0 to 15.
    auto* hyper = static_cast<QAccessibleHyperlinkInterface*>(iface->interface_cast(QAccessible::HyperlinkInterface));
    ASSERT_NE(hyper, nullptr);
    EXPECT_EQ(hyper->anchor(), "Read the & docs");
    EXPECT_EQ(hyper->anchorTarget(), "vantrel-test://x");
    EXPECT_EQ(hyper->startIndex(), 0);
    EXPECT_EQ(hyper->endIndex(), 15);

    // Disabled, the link offers no actions, and invoking press through doAction opens nothing.
    link.setEnabled(false);
    EXPECT_TRUE(actions->actionNames().isEmpty());
    actions->doAction(press);
    EXPECT_EQ(sink.opened.size(), 1);
}

TEST(HyperlinkButton, PaintsAccentTextAndSubtleBackgroundPerState) {
    const struct {
        const char* label;
        Button::InteractionState state;
        // background is null for the states that paint no fill; the rendered pixels are then
        // compared with a transparent fill.
        QColor TC::*background;  // null: none
        QColor TC::*text;
    } cases[] = {
        {"rest", Button::Rest, nullptr, &TC::accentDefault},
        {"hover", Button::Hover, &TC::subtleSecondary, &TC::accentSecondary},
        {"pressed", Button::Pressed, &TC::subtleTertiary, &TC::accentTertiary},
        {"disabled", Button::Disabled, nullptr, &TC::textDisabled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        HyperlinkButton link(QStringLiteral("mmmmmm"));  // no descenders over the underline
        link.setFontRole(Typography::FontRole::Title);
        link.resize(260, 60);
        link.setShowUnderline(true);
        // Disabled is reached by disabling the widget; the other states are forced through
        // setInteractionState.
        if (c.state == Button::Disabled)
            link.setEnabled(false);
        else
            link.setInteractionState(c.state);
        const TC& colors = link.themeColors();
        const QColor background = c.background ? colors.*c.background : QColor(Qt::transparent);
        const QImage image = render(&link);
        // Pixel (3, 30) lies left of the centred text, so it shows only the background.
        EXPECT_TRUE(near(image.pixel(3, 30), composite({background})));
        EXPECT_TRUE(containsPixel(image, QRect(60, 10, 140, 40), composite({background, colors.*c.text})));
        // The underline shows only while hovered.
        const QFontMetrics fm(link.font());
        const int advance = fm.horizontalAdvance(link.text());
        // The underline row is taken 2 px below the baseline of vertically centred text. For a
        // height of 60 and an ascent of 30, (60 + 30) / 2 + 2 = 47.
        const int y = (60 + fm.ascent()) / 2 + 2;
        // x is the middle of the horizontally centred text: an advance of 100 gives (260 - 100) /
        // 2 + 50 = 130.
        const QRgb underline = image.pixel((260 - advance) / 2 + advance / 2, y);
        // The underline is drawn with setShowUnderline(true) in every case, yet its ink may appear
        // only in the Hover case. The tolerance of 40 allows for antialiasing.
        EXPECT_EQ(near(underline, composite({background, colors.*c.text}), 40), c.state == Button::Hover)
            << rgbaText(underline).toStdString();
    }
}

TEST(RepeatButton, DefaultsAndNotifications) {
    // The defaults are a 500 ms delay and a 50 ms interval.
    RepeatButton button;
    EXPECT_TRUE(button.autoRepeat());
    EXPECT_EQ(button.delay(), 500);
    EXPECT_EQ(button.interval(), 50);
    NotifySpy delay(&button, "delay");
    NotifySpy interval(&button, "interval");
    // Setting the current values again must stay silent. New values are read back through
    // autoRepeatDelay and autoRepeatInterval.
    button.setDelay(500);
    button.setInterval(50);
    EXPECT_EQ(delay.count() + interval.count(), 0);
    button.setDelay(30);
    button.setInterval(10);
    EXPECT_EQ(delay.count(), 1);
    EXPECT_EQ(interval.count(), 1);
    EXPECT_EQ(button.autoRepeatDelay(), 30);
    EXPECT_EQ(button.autoRepeatInterval(), 10);
}

TEST(RepeatButton, RepeatsWhileHeldAndStopsOnRelease) {
    RepeatButton button;
    button.resize(40, 32);
    // A short delay and interval keep the test quick. The clicked handler records how long after
    // the press the first click came.
    button.setDelay(40);
    button.setInterval(5);
    int clicks = 0;
    QElapsedTimer sincePress;
    qint64 firstClickAt = -1;
    QObject::connect(&button, &Button::clicked, [&] {
        if (++clicks == 1) firstClickAt = sincePress.elapsed();
    });
    sincePress.start();
    press(&button, {5, 5});
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicks >= 3; }));
    // Allows 10 percent timer slack: 40 * 9 / 10 = 36 ms.
    EXPECT_GE(firstClickAt, 40 * 9 / 10);  // nothing before the initial delay
    release(&button, {5, 5});
    const int afterRelease = clicks;
    // Released inside: the release itself may add the final click, then nothing more.
    QElapsedTimer quiet;
    quiet.start();
    (void)QTest::qWaitFor([&] { return quiet.elapsed() > 60; }, 200);
    EXPECT_LE(clicks, afterRelease + 1);
}
