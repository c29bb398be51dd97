#pragma once

// Answers the window's modal message boxes from a timer, as a user would.

#include <QAbstractButton>
#include <QApplication>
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
};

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
