/*
 * Tests for Field, which wraps an editor with a caption row, a required marker, helper text and a
 * validation line. Internal parts are found by object name, and their colours are read back as
 * stylesheet strings. The tests check when the caption and status rows show, and the glyph and
 * theme colour for each validation state. They also check the accessible description built from
 * helper text and message, and that the caption names the editor only while the editor has no name
 * of its own. Further checks cover editor ownership, focus forwarding and the caption's buddy
 * across setEditor and editor deletion.
 */
#include "kit/layout/field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>

#include "kit/core/font_icon.h"
#include "kit/textfields/label.h"

using fluent::WidgetOwnership;
using fluent::layout::Field;
using State = fluent::layout::Field::ValidationState;

namespace {

// Finds a descendant widget by object name; null if none has it.
QWidget* child(const Field& field, const char* name) {
    return field.findChild<QWidget*>(name);
}

// Builds the exact stylesheet Field is expected to set, so comparisons are string-exact; opaque
// red gives "color: rgba(255, 0, 0, 255);".
QString rgba(const QColor& c) {
    return QString("color: rgba(%1, %2, %3, %4);").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

}  // namespace

TEST(Field, CaptionRowNeedsALabel) {
    Field field;
    // The caption row and the required marker both stay hidden until the label has text, and then
    // both show, the marker in systemCritical.
    field.setRequired(true);
    EXPECT_TRUE(child(field, "fluentFieldCaptionRow")->isHidden());
    EXPECT_TRUE(child(field, "fluentFieldRequired")->isHidden());
    field.setLabelText("Name");
    EXPECT_FALSE(child(field, "fluentFieldCaptionRow")->isHidden());
    EXPECT_FALSE(child(field, "fluentFieldRequired")->isHidden());
    EXPECT_EQ(child(field, "fluentFieldRequired")->styleSheet(), rgba(field.themeColors().systemCritical));
}

TEST(Field, ValidationLineShowsTheStateGlyphAndColour) {
    Field field;
    auto* row = child(field, "fluentFieldStatusRow");
    auto* icon = field.findChild<fluent::FontIcon*>("fluentFieldStatusIcon");
    auto* text = child(field, "fluentFieldStatus");
    // A state with no message shows neither the status row nor the icon.
    field.setValidationState(State::Error);
    EXPECT_TRUE(row->isHidden());
    EXPECT_TRUE(icon->isHidden());

    // Each state's glyph and theme colour. None has no glyph and hides the icon, but the message
    // text still shows in textSecondary.
    const struct {
        State state;
        QString glyph;
        QColor fluent::ThemeColors::*color;
    } cases[] = {{State::Error, QString(QChar(0xEDAE)), &fluent::ThemeColors::systemCritical},
                 {State::Warning, QString(QChar(0xEDB1)), &fluent::ThemeColors::systemCaution},
                 {State::Success, QString(QChar(0xE65F)), &fluent::ThemeColors::systemSuccess},
                 {State::None, QString(), &fluent::ThemeColors::textSecondary}};
    field.setValidationMessage("Check this");
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        field.setValidationState(c.state);
        const QColor color = field.themeColors().*c.color;
        EXPECT_FALSE(row->isHidden());
        // The icon colour and the message stylesheet both carry the state's colour.
        EXPECT_EQ(icon->isHidden(), c.state == State::None);
        EXPECT_EQ(icon->glyph(), c.glyph);
        EXPECT_EQ(icon->color(), color);
        EXPECT_EQ(text->styleSheet(), rgba(color));
    }
}

TEST(Field, DescribesItselfWithHelperAndMessage) {
    Field field;
    field.setLabelText("Port");
    EXPECT_EQ(field.accessibleName(), "Port");
    const struct {
        QString helper, message, description;
    } cases[] = {{"1 to 65535", "", "1 to 65535"},
                 {"", "Out of range", "Out of range"},
                 {"1 to 65535", "Out of range", "1 to 65535\nOut of range"}};
    // The description is helper text and message joined by a newline, or whichever one is
    // non-empty.
    for (const auto& c : cases) {
        field.setHelperText(c.helper);
        field.setValidationMessage(c.message);
        EXPECT_EQ(field.accessibleDescription(), c.description);
    }
}

TEST(Field, NamesTheEditorOnlyWhileNobodyElseDoes) {
    Field field;
    field.setLabelText("User");
    auto* edit = new QLineEdit;
    // The borrowed editor takes the label text as its accessible name and follows later label
    // changes.
    ASSERT_TRUE(field.setEditor(edit, WidgetOwnership::Borrowed));
    EXPECT_EQ(edit->accessibleName(), "User");
    field.setLabelText("Account");
    EXPECT_EQ(edit->accessibleName(), "Account");

    // Removing the editor gives it back its own (empty) name.
    ASSERT_TRUE(field.setEditor(nullptr, WidgetOwnership::Borrowed));
    EXPECT_EQ(edit->accessibleName(), "");
    // A removed Borrowed editor is left without a parent.
    EXPECT_EQ(edit->parentWidget(), nullptr);

    ASSERT_TRUE(field.setEditor(edit, WidgetOwnership::Borrowed));
    // Once the editor has its own name, label changes no longer touch it, and removing it leaves
    // that name in place.
    edit->setAccessibleName("Login");
    field.setLabelText("Someone");
    EXPECT_EQ(edit->accessibleName(), "Login");
    ASSERT_TRUE(field.setEditor(nullptr, WidgetOwnership::Borrowed));
    EXPECT_EQ(edit->accessibleName(), "Login");

    // An editor that came with a name keeps it.
    auto* named = new QLineEdit;
    named->setAccessibleName("Given");
    field.setEditor(named, WidgetOwnership::Owned);
    EXPECT_EQ(named->accessibleName(), "Given");
    // edit was removed from the field and has no parent, so the test deletes it.
    delete edit;
}

TEST(Field, EditorOwnershipRefusalsAndFocus) {
    QWidget window;
    auto* field = new Field(&window);
    // The field's own parent is refused as its editor.
    EXPECT_FALSE(field->setEditor(&window, WidgetOwnership::Borrowed));
    auto* edit = new QLineEdit;
    QSignalSpy editorSpy(field, &Field::editorChanged);
    QSignalSpy ownershipSpy(field, &Field::editorOwnershipChanged);
    ASSERT_TRUE(field->setEditor(edit, WidgetOwnership::Owned));
    EXPECT_EQ(editorSpy.count(), 1);
    EXPECT_EQ(ownershipSpy.count(), 1);
    // The same editor with another ownership is refused, while repeating the same ownership
    // succeeds and emits nothing.
    EXPECT_FALSE(field->setEditor(edit, WidgetOwnership::Borrowed));
    EXPECT_TRUE(field->setEditor(edit, WidgetOwnership::Owned));
    EXPECT_EQ(editorSpy.count(), 1);
    EXPECT_EQ(ownershipSpy.count(), 1);

    window.show();
    QApplication::setActiveWindow(&window);
    // Focus given to the field goes on to the editor, which is also the caption label's buddy.
    field->setFocus();
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(static_cast<QLabel*>(field->findChild<fluent::textfields::Label*>("fluentFieldCaption"))->buddy(), edit);

    // Deleting the editor clears it, emits editorChanged and editorOwnershipChanged once more, and
    // removes the focus proxy.
    delete edit;
    EXPECT_EQ(field->editor(), nullptr);
    EXPECT_EQ(editorSpy.count(), 2);
    EXPECT_EQ(ownershipSpy.count(), 2);
    EXPECT_EQ(field->focusProxy(), nullptr);
}
