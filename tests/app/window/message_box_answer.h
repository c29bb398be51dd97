#pragma once

// Answers the window's modal message boxes from a timer, as a user would.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

namespace windowtest {

// What a message box showed before the helper answered it.
struct SeenBox {
    bool shown = false;
    QString title;
    QString text;
    QString defaultButton;
    // The whole text could be read: it fits its label, wrapped or not.
    bool textFits = false;
};

// True when the message box's text is drawn whole inside its label.
inline bool messageTextFits(QMessageBox* box) {
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label || !label->isVisible()) return false;
    const QRect room = label->contentsRect();
    const int flags = Qt::TextExpandTabs | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000), flags, label->text());
    return needed.width() <= room.width() && needed.height() <= room.height() &&
           label->geometry().right() <= box->contentsRect().right();
}

// Notes what the box shows, then clicks the button with this text (an empty
// text presses Escape).
inline void answerBox(QMessageBox* box, const QString& buttonText, SeenBox* seen) {
    seen->shown = true;
    seen->title = box->windowTitle();
    seen->text = box->text();
    if (box->defaultButton()) seen->defaultButton = box->defaultButton()->text();
    seen->textFits = messageTextFits(box);
    if (buttonText.isEmpty()) {
        QTest::keyClick(box, Qt::Key_Escape);
        return;
    }
    for (QAbstractButton* button : box->buttons())
        if (button->text() == buttonText) return button->click();
    box->done(QMessageBox::Ok);
}

// Answers the next modal message box by clicking the button with this text
// (an empty text presses Escape).
inline std::shared_ptr<SeenBox> answerNextBox(const QString& buttonText) {
    auto seen = std::make_shared<SeenBox>();
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, seen, buttonText] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        timer->deleteLater();
        answerBox(box, buttonText, seen.get());
    });
    timer->start(20);
    return seen;
}

// Answers the next message boxes one after the other, each with its button
// text in turn; the boxes seen, in order.
inline std::shared_ptr<std::vector<SeenBox>> answerNextBoxes(const QStringList& buttonTexts) {
    auto seen = std::make_shared<std::vector<SeenBox>>();
    auto answered = std::make_shared<QPointer<QMessageBox>>();
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, seen, answered, buttonTexts] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == answered->data()) return;
        *answered = box;
        seen->emplace_back();
        const QString text = buttonTexts.value(int(seen->size()) - 1);
        if (seen->size() >= size_t(buttonTexts.size())) timer->deleteLater();
        answerBox(box, text, &seen->back());
    });
    timer->start(20);
    return seen;
}

}  // namespace windowtest
