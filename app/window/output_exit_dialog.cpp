/*
 * Shows a modal frameless confirmation that asks whether to stop the running output and quit.
 * Cancel is the default button and gets the focus; it rejects the dialog, and the confirm button
 * accepts it. The constructor makes both buttons the same height and at least the same width, and
 * sizes the dialog up to 480 px wide within the screen. resizeEvent keeps the minimum height large
 * enough for the wrapped message, and showEvent focuses cancel again, centres the dialog on a
 * visible parent or on the screen, and clamps it into the screen's available area.
 */
#include "app/window/output_exit_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "app/window/application_theme.h"
#include "app/window/button.h"

namespace tovask::ui {

namespace {

// showEvent finds the cancel button again by this object name, because the dialog keeps no pointer
// to it.
const QString kCancelName = QStringLiteral("cancelOutputExit");

}  // namespace

// Without a window frame, the visible border comes only from the style sheet's 1 px rule on the
// dialog.
OutputExitDialog::OutputExitDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("outputExitDialog"));
    setWindowTitle(QStringLiteral("退出Vantrel"));
    setModal(true);
    setStyleSheet(QStringLiteral("QDialog#outputExitDialog { background:#17171B; border:1px solid #36363D; }\n"
                                 "QLabel { color:#F7F7F8; }\n") +
                  applicationStyleSheet());

    auto* title = new QLabel(windowTitle(), this);
    title->setProperty("role", QStringLiteral("moduleTitle"));
    title->setWordWrap(true);
    auto* message = new QLabel(QStringLiteral("Loomcam 主画布仍在输出。\n退出会停止输出并释放虚拟摄像头实例。"), this);
    message->setObjectName(QStringLiteral("outputExitMessage"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* cancel = new Button(QStringLiteral("取消"), this);
    cancel->setObjectName(kCancelName);
    // With cancel as the default and confirm not auto-default, pressing Enter cancels, even after
    // the focus has moved to confirm.
    cancel->setDefault(true);
    auto* confirm = new Button(QStringLiteral("停止输出并退出"), this);
    confirm->setObjectName(QStringLiteral("primary"));
    confirm->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(20);
    layout->addWidget(title);
    layout->addWidget(message);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(confirm, 1);
    layout->addLayout(buttons);

    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(confirm, &QAbstractButton::clicked, this, &QDialog::accept);
    cancel->setFocus();

    // Both buttons equally high and at least equally wide, whichever text is longer.
    ensurePolished();
    cancel->ensurePolished();
    confirm->ensurePolished();
    // For example, hints of 60×32 for cancel and 120×36 for confirm give 120×36, so each button is
    // at least 120 wide (max of 96 and 120) and exactly 40 high (max of 40 and 36).
    QSize s = cancel->minimumSizeHint()
                  .expandedTo(confirm->minimumSizeHint())
                  .expandedTo(cancel->minimumSize())
                  .expandedTo(confirm->minimumSize());
    for (Button* button : {cancel, confirm}) {
        button->setMinimumWidth(std::max(96, s.width()));
        button->setFixedHeight(std::max(40, s.height()));
    }

    // On a screen 400 px wide, the width becomes min(480, 352) = 352, which leaves a 24 px margin
    // on each side.
    int width = 480;
    if (const QScreen* screen = this->screen()) width = std::min(480, screen->availableGeometry().width() - 48);
    // The height follows the layout's size hint at that width.
    resize(width, sizeHint().height());
}

OutputExitDialog::~OutputExitDialog() = default;

void OutputExitDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The wrapped message never gets cut.
    if (QLayout* box = layout()) {
        // Setting the minimum height to what the layout needs at the current width means that
        // narrowing the dialog, which wraps the message onto more lines, also makes the dialog
        // taller.
        const int height = box->totalHeightForWidth(width());
        if (height > 0) setMinimumHeight(height);
    }
}

void OutputExitDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The focus is put on cancel on every show, not only in the constructor.
    if (auto* cancel = findChild<QWidget*>(kCancelName)) cancel->setFocus();
    const QScreen* screen = this->screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QWidget* owner = parentWidget();
    // A hidden or missing parent would give a meaningless centre, so the screen's available area
    // is used instead.
    const QPoint centre = owner && owner->isVisible() ? owner->mapToGlobal(owner->rect().center()) : area.center();
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(centre);
    // The lower bound wins when the dialog is larger than the area.
    const int x = std::max(area.left(), std::min(frame.left(), area.right() - width() + 1));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() - height() + 1));
    move(x, y);
}

}  // namespace tovask::ui
