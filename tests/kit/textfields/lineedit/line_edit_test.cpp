/*
 * Tests for LineEdit's clear button, frame and sizing. The button appears only for editable,
 * non-empty text while the field has focus or hover, and clicking it empties the field and gives
 * it focus. The button's geometry and the style-sheet padding follow the button and offset
 * settings. Negative sizes clamp to zero with one signal per real change, and the painted accent
 * line follows focus, enabled state and frame visibility. Events are sent straight to the widget
 * rather than through a real pointer or window focus, and painting goes to an offscreen image for
 * pixel checks.
 */
#include "kit/textfields/line_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>

#include "kit/basicinput/button.h"
#include "tests/support/test_env.h"

using fluent::textfields::LineEdit;

namespace {

// Builds the matching event class for each type: Enter needs a position, focus events need a
// reason, and any other type is sent as a bare QEvent.
void send(QWidget* w, QEvent::Type type) {
    if (type == QEvent::Enter) {
        QEnterEvent event(QPointF(3, 3), QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)));
        QApplication::sendEvent(w, &event);
    } else if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
        QFocusEvent event(type, Qt::OtherFocusReason);
        QApplication::sendEvent(w, &event);
    } else {
        QEvent event(type);
        QApplication::sendEvent(w, &event);
    }
}

QImage render(QWidget* w) {
    // Renders into a transparent image so that pixels the widget does not paint keep alpha 0.
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

// Compares RGB within ±2 per channel and ignores alpha, to allow for antialiasing and
// premultiplication rounding.
bool near(QRgb a, const QColor& b) {
    return std::abs(qRed(a) - b.red()) <= 2 && std::abs(qGreen(a) - b.green()) <= 2 &&
           std::abs(qBlue(a) - b.blue()) <= 2;
}

// Records the reason of every FocusIn that reaches the field and never filters the event out.
struct FocusReasons : QObject {
    QList<Qt::FocusReason> reasons;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) reasons.append(static_cast<QFocusEvent*>(event)->reason());
        return false;
    }
};

}  // namespace

TEST(LineEdit, ClearButtonShowsOnlyForTextWithFocusOrHover) {
    LineEdit field;
    const auto* clear = field.findChild<fluent::basicinput::Button*>(QStringLiteral("fluentLineEditClearButton"));
    ASSERT_EQ(clear, field.clearButton());
    EXPECT_EQ(clear->accessibleName(), QStringLiteral("Clear text"));
    EXPECT_EQ(clear->focusPolicy(), Qt::NoFocus);
    // Uses isHidden rather than isVisible because the field is never shown in this test.
    auto shown = [&] { return !clear->isHidden(); };

    EXPECT_FALSE(shown());
    send(&field, QEvent::FocusIn);
    EXPECT_FALSE(shown());
    field.setText(QStringLiteral("abc"));
    EXPECT_TRUE(shown());
    send(&field, QEvent::Enter);
    send(&field, QEvent::FocusOut);
    EXPECT_TRUE(shown());  // still hovered
    send(&field, QEvent::Leave);
    EXPECT_FALSE(shown());
    send(&field, QEvent::Enter);
    // Read-only hides the button even while the field is hovered and holds text.
    field.setReadOnly(true);
    field.setText(QStringLiteral("abcd"));
    EXPECT_FALSE(shown());
    field.setReadOnly(false);
    field.setClearButtonEnabled(false);
    EXPECT_FALSE(shown());
    field.setClearButtonEnabled(true);
    EXPECT_TRUE(shown());
    // Clearing hides the button while the hover is still active, because the text is now empty.
    field.clear();
    EXPECT_FALSE(shown());
}

TEST(LineEdit, ClearButtonEmptiesAndFocusesTheField) {
    QWidget window;
    auto* field = new LineEdit(&window);
    field->setGeometry(0, 0, 300, 32);
    window.show();
    QApplication::setActiveWindow(&window);
    FocusReasons reasons;
    field->installEventFilter(&reasons);
    field->setFocus();
    // Focus reaches a shown window asynchronously, so events are pumped until the field has it.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        QApplication::processEvents();
        return field->hasFocus();
    }));
    // Focus is dropped before the click, so the assertions that follow show that the button gave
    // it back with OtherFocusReason.
    field->clearFocus();
    field->setText(QStringLiteral("abc"));
    field->clearButton()->click();
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(field->hasFocus());
    ASSERT_FALSE(reasons.reasons.isEmpty());
    EXPECT_EQ(reasons.reasons.last(), Qt::OtherFocusReason);
}

TEST(LineEdit, GeometryAndStyleSheet) {
    LineEdit field;
    field.resize(300, 32);
    field.show();
    // In a 300 × 32 field the 24 px button is inset 4 px from the right and the top: x = 300 − 4 −
    // 24 = 272, and y = (32 − 24) / 2 = 4.
    EXPECT_EQ(field.clearButton()->geometry(), QRect(272, 4, 24, 24));
    EXPECT_TRUE(field.styleSheet().contains(QStringLiteral("padding-left: 8px; padding-right: 36px;")));
    EXPECT_TRUE(field.styleSheet().contains(field.themeColors().accentDefault.name(QColor::HexArgb)));
    field.setClearButtonEnabled(false);
    // With the button disabled, the right padding falls back to the same 8 px as the left.
    EXPECT_TRUE(field.styleSheet().contains(QStringLiteral("padding-right: 8px;")));
    field.setClearButtonOffset(QPoint(10, 2));
    EXPECT_EQ(field.clearButton()->pos(), QPoint(266, 6));
    EXPECT_FALSE(field.hasFrame());
}

TEST(LineEdit, SettersClampNegativeSizesAndSignalOnce) {
    LineEdit field;
    int changes = 0;
    for (auto signal : {&LineEdit::clearButtonSizeChanged, &LineEdit::focusedBorderWidthChanged,
                        &LineEdit::unfocusedBorderWidthChanged, &LineEdit::contentMarginsChanged})
        QObject::connect(&field, signal, [&] { ++changes; });

    // Each clamp to zero counts only once: −5 and then −7 both give 0, so only the first call
    // emits, and the margins emit once because −3 clamps to the 0 given next, making four signals
    // in all.
    field.setClearButtonSize(-5);
    field.setClearButtonSize(-7);
    EXPECT_EQ(field.clearButtonSize(), 0);
    EXPECT_EQ(field.clearButton()->size(), QSize(0, 0));
    field.setFocusedBorderWidth(-1);
    field.setUnfocusedBorderWidth(-2);
    EXPECT_EQ(field.focusedBorderWidth(), 0);
    EXPECT_EQ(field.unfocusedBorderWidth(), 0);
    field.setContentMargins(QMargins(-3, 4, 8, 4));
    field.setContentMargins(QMargins(0, 4, 8, 4));
    EXPECT_EQ(field.contentMargins(), QMargins(0, 4, 8, 4));
    EXPECT_EQ(changes, 4);
}

TEST(LineEdit, FrameAccentLineFollowsTheState) {
    LineEdit field;
    field.resize(300, 32);
    const QColor accent = field.themeColors().accentDefault;
    const int y = 30;  // the 2 px focus line covers rows 30 and 31
    send(&field, QEvent::FocusIn);
    QImage focused = render(&field);
    EXPECT_TRUE(near(focused.pixel(150, y), accent));
    EXPECT_FALSE(near(focused.pixel(2, y), accent));  // stops short of the rounded corners

    // Once disabled, the focus line is no longer drawn in the accent colour.
    field.setEnabled(false);
    EXPECT_FALSE(near(render(&field).pixel(150, y), accent));
    field.setEnabled(true);
    field.setFrameVisible(false);
    EXPECT_EQ(qAlpha(render(&field).pixel(150, 16)), 0);  // only Qt's text painting remains
}
