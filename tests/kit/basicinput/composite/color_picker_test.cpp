// ColorPicker: the hexadecimal and channel fields, the HSV model kept beside
// the colour, the spectrum and hue bar input, and the accessibles.

#include "kit/basicinput/composite/color_picker.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QSignalSpy>
#include <QTest>

#include "kit/basicinput/composite/color_picker_accessible.h"
#include "kit/basicinput/slider/slider.h"
#include "kit/textfields/line_edit.h"
#include "tests/kit/accessibility/event_recorder.h"
#include "tests/support/qt_wait.h"

using fluent::basicinput::ColorPicker;

namespace {

// setText alone does not commit. Return does. ChannelsAndDisabledAlpha shows that a single Return
// in the blue field also takes up red and green texts that were set without Return.
void enterText(fluent::textfields::LineEdit* edit, const QString& text) {
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace

// A new picker starts opaque white, and every field, slider and hex text shows it. Setting the
// colour it already has emits no colorChanged.
TEST(ColorPicker, StartsWhiteWithEveryFieldShowingIt) {
    ColorPicker picker;
    EXPECT_EQ(picker.color().rgba(), (QColor(255, 255, 255, 255)).rgba());
    EXPECT_EQ(picker.hexEdit()->text(), QStringLiteral("#FFFFFFFF"));
    for (auto* e : {picker.redEdit(), picker.greenEdit(), picker.blueEdit(), picker.alphaEdit()})
        EXPECT_EQ(e->text(), QStringLiteral("255"));
    EXPECT_EQ(picker.brightnessSlider()->value(), 100);
    EXPECT_EQ(picker.alphaSlider()->value(), 255);
    QSignalSpy changed(&picker, &ColorPicker::colorChanged);
    picker.setColor(QColor(255, 255, 255));
    EXPECT_EQ(changed.count(), 0);
}

// Each row enters a hex string into a fresh picker and checks the resulting colour and the text
// shown.
TEST(ColorPicker, HexInputTable) {
    struct Row {
        const char* input;
        bool alphaEnabled;
        QColor expected;  // invalid: rejected, the old text comes back
        const char* shown;
    };
    // Rejected rows expect the text to return to this colour, (10, 20, 30, 255), written as
    // #0A141EFF.
    const QColor start(10, 20, 30);
    const Row rows[] = {
        {"#12ab9f", true, QColor(18, 171, 159, 255), "#12AB9FFF"},
        {"#12ab9f", false, QColor(18, 171, 159, 255), "#12AB9F"},
        {"12AB9F80", true, QColor(18, 171, 159, 128), "#12AB9F80"},
        {"12AB9F80", false, QColor(18, 171, 159, 128), "#12AB9F"},  // eight digits set the alpha anyway
        {"#12AB9", true, QColor(), "#0A141EFF"},
        {"12AB9F8", true, QColor(), "#0A141EFF"},
    };
    // Each row gets its own picker, so no row depends on an earlier one.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.input) + (row.alphaEnabled ? " alpha" : ""));
        ColorPicker picker;
        picker.setAlphaEnabled(row.alphaEnabled);
        picker.setColor(start);
        enterText(picker.hexEdit(), QString::fromLatin1(row.input));
        EXPECT_EQ(picker.color().rgba(), (row.expected.isValid() ? row.expected : start).rgba());
        // With alpha off, the shown text is only its first seven characters, '#' plus six hex
        // digits.
        EXPECT_EQ(picker.hexEdit()->text(),
                  row.alphaEnabled ? QString::fromLatin1(row.shown) : QString::fromLatin1(row.shown).left(7));
    }
}

// Turning alpha off hides both alpha rows. A committed colour is always opaque, and the typed
// alpha text "12" is ignored.
TEST(ColorPicker, ChannelsAndDisabledAlpha) {
    ColorPicker picker;
    picker.setAlphaEnabled(false);
    EXPECT_TRUE(picker.alphaSliderRow()->isHidden());
    EXPECT_TRUE(picker.alphaInputRow()->isHidden());
    picker.alphaEdit()->setText(QStringLiteral("12"));
    picker.redEdit()->setText(QStringLiteral("1"));
    picker.greenEdit()->setText(QStringLiteral("2"));
    enterText(picker.blueEdit(), QStringLiteral("3"));
    EXPECT_EQ(picker.color().rgba(), (QColor(1, 2, 3, 255)).rgba());
    picker.setColor(QColor(1, 2, 3, 77));
    // setColor still writes the incoming alpha into the hidden alpha field.
    EXPECT_EQ(picker.alphaEdit()->text(), QStringLiteral("77"));  // still shown while alpha editing is off
}

// The picker keeps hue and saturation next to the colour. This is needed because grey has no hue
// and black has neither hue nor saturation.
TEST(ColorPicker, GreyKeepsHueAndBlackKeepsSaturation) {
    ColorPicker picker;
    picker.setColor(QColor::fromHsvF(0.25f, 0.8f, 0.6f));
    const double hue = picker.hue();
    // Grey carries no hue of its own, so the picker keeps the earlier hue.
    picker.setColor(QColor(128, 128, 128));
    EXPECT_DOUBLE_EQ(picker.hue(), hue);
    picker.setColor(QColor::fromHsvF(0.25f, 0.8f, 0.6f));
    // Brightness 0 gives black, yet the stored hue and saturation stay. So raising brightness to
    // 60 rebuilds the colour from hue, saturation 0.8 and value 0.6.
    picker.brightnessSlider()->setValue(0);
    EXPECT_EQ(picker.color().rgba(), (QColor(0, 0, 0)).rgba());
    EXPECT_DOUBLE_EQ(picker.hue(), hue);
    EXPECT_NEAR(picker.saturation(), 0.8, 1e-6);
    picker.brightnessSlider()->setValue(60);
    EXPECT_EQ(picker.color().rgba(), (QColor::fromHsvF(float(hue), 0.8f, 0.6f)).rgba());
}

// The spectrum maps horizontal position to saturation and vertical position to brightness. The hue
// bar takes End, Home and arrow keys.
TEST(ColorPicker, SpectrumAndHueBarInput) {
    ColorPicker picker;
    picker.resize(400, 520);
    picker.show();
    picker.setColor(QColor(255, 0, 0, 100));
    QWidget* spectrum = picker.spectrum();
    // A click near the top-left corner gives saturation 0 and brightness 1: white that keeps the
    // alpha of 100.
    QTest::mouseClick(spectrum, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    EXPECT_DOUBLE_EQ(picker.saturation(), 0.0);
    EXPECT_DOUBLE_EQ(picker.value(), 1.0);
    EXPECT_EQ(picker.color().rgba(), (QColor(255, 255, 255, 100)).rgba());
    // A click on the bottom row gives brightness 0.
    QTest::mouseClick(spectrum, Qt::LeftButton, Qt::NoModifier, QPoint(spectrum->width() / 2, spectrum->height() - 1));
    EXPECT_DOUBLE_EQ(picker.value(), 0.0);

    QWidget* hue = picker.hueBar();
    // End and Home jump to the two ends of the hue range. Up from 0 wraps to the step just below
    // 1.0.
    QTest::keyClick(hue, Qt::Key_End);
    EXPECT_DOUBLE_EQ(picker.hue(), 1.0);
    QTest::keyClick(hue, Qt::Key_Home);
    EXPECT_DOUBLE_EQ(picker.hue(), 0.0);
    QTest::keyClick(hue, Qt::Key_Up);                    // wraps
    EXPECT_NEAR(picker.hue(), 1.0 - 1.0 / 359.0, 1e-4);  // QColor keeps hue in hundredths of a degree
}

// The picker's accessible value is the hex text, with alpha digits only while alpha is enabled.
// The hue bar and spectrum have their own value accessibles.
TEST(ColorPickerAccessible, PickerHueBarSpectrumAndPreview) {
    ColorPicker picker;
    picker.setAlphaEnabled(false);
    picker.setColor(QColor(255, 0, 0));
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&picker);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->role(), QAccessible::ColorChooser);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Color picker"));
    EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("#FF0000"));
    picker.setAlphaEnabled(true);
    EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("#FF0000FF"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(picker.previewPane())->text(QAccessible::Value),
              QStringLiteral("#FF0000FF"));

    QAccessibleInterface* hue = QAccessible::queryAccessibleInterface(picker.hueBar());
    ASSERT_TRUE(hue && hue->valueInterface());
    EXPECT_EQ(hue->role(), QAccessible::Slider);
    picker.setHue(0.5);
    // Hue 0.5 is reported as 180 whole degrees.
    EXPECT_EQ(hue->valueInterface()->currentValue().toInt(), 180);
    EXPECT_EQ(hue->text(QAccessible::Value), QStringLiteral("180 degrees"));
    hue->valueInterface()->setCurrentValue(359);
    // Increase from 359 wraps to 0 and decrease from 0 wraps back to hue 1.0. Values out of range
    // are clamped: 400 gives 1.0 and -5 gives 0.0.
    hue->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(hue->valueInterface()->currentValue().toInt(), 0);
    hue->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_DOUBLE_EQ(picker.hue(), 1.0);
    hue->valueInterface()->setCurrentValue(400);
    EXPECT_DOUBLE_EQ(picker.hue(), 1.0);
    hue->valueInterface()->setCurrentValue(-5);
    EXPECT_DOUBLE_EQ(picker.hue(), 0.0);

    QAccessibleInterface* spectrum = QAccessible::queryAccessibleInterface(picker.spectrum());
    ASSERT_TRUE(spectrum);
    picker.setSaturationValue(0.125, 0.5);
    // Saturation 0.125 is 12.5% and is shown rounded to 13%.
    EXPECT_EQ(spectrum->text(QAccessible::Value), QStringLiteral("Saturation 13%, brightness 50%"));
    picker.setSaturationValue(0.125, 1.0);
    // At full brightness the spectrum offers decrease but not increase.
    const QStringList atFull = spectrum->actionInterface()->actionNames();
    EXPECT_TRUE(atFull.contains(QAccessibleActionInterface::decreaseAction()));
    EXPECT_FALSE(atFull.contains(QAccessibleActionInterface::increaseAction()));

    // Only the picker's own parts, by name.
    QWidget stray;
    // A widget outside any picker that carries the hue bar's object name must not get the hue
    // bar's slider accessible.
    stray.setObjectName(QStringLiteral("ColorPicker.HueBar"));
    EXPECT_NE(QAccessible::queryAccessibleInterface(&stray)->role(), QAccessible::Slider);
}

// One colour change posts ValueChanged for the picker, the preview pane, the hue bar and the
// spectrum.
TEST(ColorPickerAccessible, ColourChangesPostValueEvents) {
    ColorPicker picker;
    fluent::testing::EventRecorder events;
    picker.setColor(QColor(0, 0, 255));
    QList<QObject*> targets;
    for (const auto& e : events.ofType(QAccessible::ValueChanged)) targets << e.object;
    EXPECT_TRUE(targets.contains(&picker));
    EXPECT_TRUE(targets.contains(picker.previewPane()));
    EXPECT_TRUE(targets.contains(picker.hueBar()));
    EXPECT_TRUE(targets.contains(picker.spectrum()));
}
