#pragma once

// Helpers of the text-field scenarios: a field put into a visual state with
// synthetic events, and a form of labelled rows.

#include <QApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QWidget>

#include "kit/textfields/label.h"

namespace kitshot {

enum class FieldState { Rest, Hover, Focused, Disabled, ReadOnly };

// The shot window has no pointer, and fields take only click focus so that
// showing the window focuses none of them. `focusTarget` is the widget that
// shows the focus (a text edit's inner editor); ReadOnly applies to line edits.
inline void applyFieldState(QWidget* field, FieldState state, QWidget* focusTarget = nullptr) {
    field->setFocusPolicy(Qt::ClickFocus);
    if (state == FieldState::Hover) {
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        QApplication::sendEvent(field, &enter);
    } else if (state == FieldState::Focused) {
        QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(focusTarget ? focusTarget : field, &focus);
    } else if (state == FieldState::Disabled) {
        field->setEnabled(false);
    } else if (state == FieldState::ReadOnly) {
        if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->setReadOnly(true);
    }
}

inline QWidget* labelledForm(const QList<QPair<QString, QWidget*>>& rows, int fieldWidth = 240) {
    auto* w = new QWidget;
    auto* layout = new QFormLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setVerticalSpacing(10);
    layout->setHorizontalSpacing(12);
    for (const auto& [name, field] : rows) {
        field->setFixedWidth(fieldWidth);
        layout->addRow(new fluent::textfields::Label(name), field);
    }
    return w;
}

}  // namespace kitshot
