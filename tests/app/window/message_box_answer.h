#pragma once

// Answers the window's modal message boxes from a timer, as a user would.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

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

// Answers the next modal message box by clicking the button with this text
// (an empty text presses Escape).
inline std::shared_ptr<SeenBox> answerNextBox(const QString& buttonText) {
    auto seen = std::make_shared<SeenBox>();
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, seen, buttonText] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen->shown = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
        if (box->defaultButton()) seen->defaultButton = box->defaultButton()->text();
        seen->textFits = messageTextFits(box);
        timer->deleteLater();
        if (buttonText.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        for (QAbstractButton* button : box->buttons())
            if (button->text() == buttonText) return button->click();
        box->done(QMessageBox::Ok);
    });
    timer->start(20);
    return seen;
}

}  // namespace windowtest
