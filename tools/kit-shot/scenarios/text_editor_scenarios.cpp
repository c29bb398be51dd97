// PasswordBox, TextEdit and AutoSuggestBox scenarios: each field in its
// states, one per row, and the suggestion list open.

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include "kit/basicinput/button.h"
#include "kit/textfields/password_box.h"
#include "kit/textfields/suggest/auto_suggest_box.h"
#include "kit/textfields/text_edit.h"
#include "tools/kit-shot/kit_shot.h"
#include "tools/kit-shot/scenarios/field_rows.h"

using fluent::textfields::AutoSuggestBox;
using fluent::textfields::PasswordBox;
using fluent::textfields::TextEdit;
using RevealMode = PasswordBox::PasswordRevealMode;

namespace {

using State = kitshot::FieldState;
using kitshot::labelledForm;

// Settings are applied in this order: mode, header, password, placeholder, then cursor position 0.
// The field state is applied last, on the fully configured box.
PasswordBox* passwordBox(const QString& text, RevealMode mode, State state, const QString& header = QString()) {
    auto* box = new PasswordBox;
    box->setPasswordRevealMode(mode);
    box->setHeader(header);
    box->setPassword(text);
    box->setPlaceholderText(QStringLiteral("Password"));
    box->setCursorPosition(0);
    kitshot::applyFieldState(box, state);
    return box;
}

TextEdit* textEdit(const QString& text, State state, int lineCount = 0) {
    auto* field = new TextEdit;
    field->setPlaceholderText(QStringLiteral("Notes for this recording"));
    QStringList lines;
    for (int i = 0; i < lineCount; ++i) lines << QStringLiteral("Line %1 of the notes").arg(i + 1);
    field->setPlainText(text.isEmpty() ? lines.join(QLatin1Char('\n')) : text);
    kitshot::applyFieldState(field, state, field->innerEdit());
    return field;
}

// Built in the same order as passwordBox: header, text, placeholder, cursor at 0, and the state
// last.
AutoSuggestBox* suggestBox(const QString& text, State state, const QString& header = QString()) {
    auto* box = new AutoSuggestBox;
    box->setHeader(header);
    box->setText(text);
    box->setPlaceholderText(QStringLiteral("Search presets"));
    box->setCursorPosition(0);
    kitshot::applyFieldState(box, state);
    return box;
}

}  // namespace

KIT_SHOT_SCENARIO(
    passwordBoxStates, "password-box/states",
    "PasswordBox: placeholder, masked with the eye, peeking, hidden and visible modes, header, disabled") {
    // The press goes to the reveal button at local point (12, 12), and the same value is used as
    // the global point without mapping. No release is sent, so the button stays held down.
    PasswordBox* peeking = passwordBox(QStringLiteral("hunter2"), RevealMode::Peek, State::Focused);
    // Hold the eye button down, as a pointer would.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(12, 12), QPointF(12, 12), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(peeking->revealButton(), &press);
    return labelledForm({
        {QStringLiteral("Placeholder"), passwordBox(QString(), RevealMode::Peek, State::Rest)},
        {QStringLiteral("Masked, hover"), passwordBox(QStringLiteral("hunter2"), RevealMode::Peek, State::Hover)},
        {QStringLiteral("Peeking"), peeking},
        {QStringLiteral("Hidden mode"), passwordBox(QStringLiteral("hunter2"), RevealMode::Hidden, State::Rest)},
        {QStringLiteral("Visible mode"), passwordBox(QStringLiteral("hunter2"), RevealMode::Visible, State::Rest)},
        {QStringLiteral("Header"),
         passwordBox(QStringLiteral("hunter2"), RevealMode::Peek, State::Rest, QStringLiteral("Stream key"))},
        {QStringLiteral("Disabled"), passwordBox(QStringLiteral("hunter2"), RevealMode::Peek, State::Disabled)},
    });
}

KIT_SHOT_SCENARIO(textEditStates, "text-edit/states",
                  "TextEdit: placeholder, one to four lines, six lines with the scroll bar, focus, disabled") {
    QWidget* w = labelledForm({
        {QStringLiteral("Placeholder"), textEdit(QString(), State::Rest)},
        {QStringLiteral("One line, hover"), textEdit(QString(), State::Hover, 1)},
        {QStringLiteral("Two lines"), textEdit(QString(), State::Rest, 2)},
        {QStringLiteral("Wrapped, focused"),
         textEdit(QStringLiteral("A long note that wraps onto a second and a third line inside the field."),
                  State::Focused)},
        {QStringLiteral("Six lines"), textEdit(QString(), State::Rest, 6)},
        {QStringLiteral("Disabled"), textEdit(QString(), State::Disabled, 2)},
    });
    // A field learns its line count once it has a width and a laid-out document,
    // a few event-loop turns after it is first shown; kit-shot grabs after one.
    w->setAttribute(Qt::WA_DontShowOnScreen);
    w->show();
    // Four event-loop turns run while the form is shown off screen.
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    // Clearing the attribute lets the form appear on screen when it is shown for the grab.
    w->setAttribute(Qt::WA_DontShowOnScreen, false);
    return w;
}

KIT_SHOT_SCENARIO(
    autoSuggestBoxStates, "auto-suggest-box/states",
    "AutoSuggestBox: placeholder, text with the clear button, focus, header, query button left, disabled") {
    AutoSuggestBox* left = suggestBox(QStringLiteral("Keynote"), State::Rest);
    left->setQueryButtonPlacement(AutoSuggestBox::QueryButtonPlacement::Left);
    return labelledForm({
        {QStringLiteral("Placeholder"), suggestBox(QString(), State::Rest)},
        {QStringLiteral("Text, hover"), suggestBox(QStringLiteral("Keynote"), State::Hover)},
        {QStringLiteral("Focused"), suggestBox(QStringLiteral("Keyn"), State::Focused)},
        {QStringLiteral("Header"), suggestBox(QString(), State::Rest, QStringLiteral("Preset"))},
        {QStringLiteral("Query left"), left},
        {QStringLiteral("Disabled"), suggestBox(QStringLiteral("Keynote"), State::Disabled)},
    });
}

KIT_SHOT_SCENARIO(autoSuggestBoxOpen, "auto-suggest-box/open",
                  "AutoSuggestBox open: nine suggestions, six rows shown, the second highlighted") {
    // The fixed 320 x 360 parent leaves room under the box for the open list.
    auto* w = new QWidget;
    w->setFixedSize(320, 360);
    AutoSuggestBox* box = suggestBox(QStringLiteral("Con"), State::Focused, QStringLiteral("Preset"));
    box->setParent(w);
    // The box is 260 wide at (10, 10) and keeps the height it already had.
    box->setGeometry(10, 10, 260, box->height());
    box->setSuggestions({QStringLiteral("Concert hall"), QStringLiteral("Conference room"),
                         QStringLiteral("Console gaming"), QStringLiteral("Contest stage"),
                         QStringLiteral("Conversation"), QStringLiteral("Control room"), QStringLiteral("Convention"),
                         QStringLiteral("Construction site"), QStringLiteral("Concourse")});
    // Deferred so the box is shown before the list opens. Per the scenario title, two Down presses
    // leave the second of the nine suggestions highlighted.
    QTimer::singleShot(0, box, [box] {
        box->showSuggestionList();
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(box, &down);
        QApplication::sendEvent(box, &down);
    });
    return w;
}
