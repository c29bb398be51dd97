// LineEdit and NumberBox scenarios: each field in its states, one per row.

#include <QApplication>
#include <QWidget>

#include "kit/textfields/line_edit.h"
#include "kit/textfields/number_box.h"
#include "tools/kit-shot/kit_shot.h"
#include "tools/kit-shot/scenarios/field_rows.h"

using fluent::textfields::LineEdit;
using fluent::textfields::NumberBox;
using Mode = NumberBox::SpinButtonPlacementMode;

namespace {

using State = kitshot::FieldState;
using kitshot::labelledForm;

// Builds one row's field. The cursor moves to 0 after setText so the row shows the start of the
// text. The state is applied last, once text and placeholder are in place.
LineEdit* lineEdit(const QString& text, State state, const QString& placeholder = QString()) {
    auto* field = new LineEdit;
    field->setText(text);
    field->setPlaceholderText(placeholder);
    field->setCursorPosition(0);
    kitshot::applyFieldState(field, state);
    return field;
}

// Every box uses the range 1 to 180, which is why rows pass 1 and 180 as the "at min" and "at max"
// values. The range is set before the value so that the value is taken against this range. The
// "Minutes" placeholder is for the rows given kEmpty.
NumberBox* numberBox(double value, Mode mode, State state, const QString& header = QString()) {
    auto* box = new NumberBox;
    box->setRange(1, 180);
    box->setSpinButtonPlacementMode(mode);
    box->setHeader(header);
    box->setValue(value);
    box->setPlaceholderText(QStringLiteral("Minutes"));
    box->setCursorPosition(0);
    kitshot::applyFieldState(box, state);
    return box;
}

// NaN is the value for the "Empty" rows, meaning the box has no number.
constexpr double kEmpty = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// Each entry pairs a row label with its field. Only "Placeholder" and "Disabled, empty" have no
// text, so they are the rows that can show "Install folder".
KIT_SHOT_SCENARIO(lineEditStates, "line-edit/states",
                  "LineEdit: placeholder, text, hover and focus with the clear button, disabled, read-only") {
    const QString path = QStringLiteral("/home/user/Videos");
    return labelledForm({
        {QStringLiteral("Placeholder"), lineEdit(QString(), State::Rest, QStringLiteral("Install folder"))},
        {QStringLiteral("Rest"), lineEdit(path, State::Rest)},
        {QStringLiteral("Hover"), lineEdit(path, State::Hover)},
        {QStringLiteral("Focused"), lineEdit(path, State::Focused)},
        {QStringLiteral("Disabled"), lineEdit(path, State::Disabled)},
        {QStringLiteral("Disabled, empty"), lineEdit(QString(), State::Disabled, QStringLiteral("Install folder"))},
        {QStringLiteral("Read-only"), lineEdit(path, State::ReadOnly)},
    });
}

KIT_SHOT_SCENARIO(numberBoxStates, "number-box/states",
                  "NumberBox: empty, hidden, compact and inline spin buttons, range ends, focus, disabled, read-only") {
    // The rows cover the Hidden, Compact and Inline placements. "at max" and "at min" use 180 and
    // 1, the ends of the range set in numberBox.
    return labelledForm({
        {QStringLiteral("Empty"), numberBox(kEmpty, Mode::Hidden, State::Rest)},
        {QStringLiteral("Hidden, hover"), numberBox(5, Mode::Hidden, State::Hover)},
        {QStringLiteral("Compact"), numberBox(5, Mode::Compact, State::Rest)},
        {QStringLiteral("Inline"), numberBox(5, Mode::Inline, State::Rest)},
        {QStringLiteral("Inline, at max"), numberBox(180, Mode::Inline, State::Rest)},
        {QStringLiteral("Compact, at min"), numberBox(1, Mode::Compact, State::Hover)},
        {QStringLiteral("Focused"), numberBox(42, Mode::Inline, State::Focused)},
        {QStringLiteral("Disabled"), numberBox(5, Mode::Inline, State::Disabled)},
        {QStringLiteral("Read-only"), numberBox(5, Mode::Inline, State::ReadOnly)},
    });
}

// Both rows share the header text. They differ in value, placement and state, so one picture shows
// the header over an empty inline box and over a focused compact one.
KIT_SHOT_SCENARIO(numberBoxHeader, "number-box/header", "NumberBox with a header, empty and with a value") {
    return labelledForm({
        {QStringLiteral("Empty"), numberBox(kEmpty, Mode::Inline, State::Rest, QStringLiteral("Segment length"))},
        {QStringLiteral("Value"), numberBox(5, Mode::Compact, State::Focused, QStringLiteral("Segment length"))},
    });
}
