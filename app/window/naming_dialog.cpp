/*
 * Builds the modal naming dialog: a NamingEditor inside a scroll area, a retry button placed into
 * the editor's advanced panel, and a Save/Cancel button box. The dialog watches its host widget
 * and refits itself through fitNamingDialogToHost on every host resize while visible and on every
 * show, so its size tracks the host rather than the screen-based size set at construction. Only
 * Cancel is connected here; the owner handles Save through buttonBox(). On show, keyboard focus
 * starts on the control the editor already focused, or else on the first tab stop.
 */
#include "app/window/naming_dialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "app/window/button.h"
#include "app/window/naming_editor.h"
#include "app/window/naming_widgets.h"
#include "app/window/scroll_follow.h"
#include "kit/core/keyboard_focus.h"
#include "kit/scrolling/scroll_bar.h"

namespace tovask::materials {

namespace {

// Upper bounds in pixels for the dialog size. Every resize path takes the minimum with these, so
// they are never exceeded.
constexpr int kMaximumWidth = 780;
constexpr int kMaximumHeight = 620;

}  // namespace

NamingDialog::NamingDialog(NamingConfig config, QWidget* parent) : fluent::dialogs_flyouts::Dialog(parent) {
    setObjectName(QStringLiteral("namingDialog"));
    setWindowTitle(QStringLiteral("素材命名设置"));
    setModal(true);
    setDim(true);
    setDragEnabled(false);
    setClosePolicy(CloseOnEscape);
    setAnimationEnabled(false);
    // The kit's graphics effect, if one is present, is switched off along with the animation.
    if (QGraphicsEffect* effect = graphicsEffect()) effect->setEnabled(false);
    // An opaque window painted from the style sheet, not the kit's translucent surface.
    setAttribute(Qt::WA_TranslucentBackground, false);
    setAttribute(Qt::WA_NoSystemBackground, false);
    // Without this filter, eventFilter never sees the host's resizes and the dialog keeps its old
    // size when the host changes.
    if (QWidget* host = hostWidget()) host->installEventFilter(this);

    setStyleSheet(namingStyleSheet());
    // The palette sets the same dark background and light text as the opaque window, for widgets
    // that paint from palette roles rather than from the style sheet.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor("#17171B"));
    colours.setColor(QPalette::Base, QColor("#17171B"));
    colours.setColor(QPalette::WindowText, QColor("#F7F7F8"));
    colours.setColor(QPalette::Text, QColor("#F7F7F8"));
    setPalette(colours);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    QLabel* title = namingRoleLabel(QStringLiteral("素材命名设置"), QStringLiteral("heading"));
    title->setObjectName(QStringLiteral("namingDialogTitle"));
    layout->addWidget(title);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("namingScroll"));
    scroll->setVerticalScrollBar(new fluent::scrolling::ScrollBar(Qt::Vertical, nullptr));
    scroll->viewport()->setObjectName(QStringLiteral("namingScrollViewport"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);  // it follows the focus through the editor's controls
    // The editor takes the config by move. The scroll area becomes the editor's parent when
    // setWidget is called.
    m_editor = new NamingEditor(std::move(config));
    scroll->setWidget(m_editor);
    layout->addWidget(scroll, 1);

    m_retryButton = new ui::Button(QStringLiteral("重试未完成命名"));
    m_retryButton->setToolTip(QStringLiteral("仅重试本扩展已登记但尚未完成的文件，不整理历史素材。"));
    // The retry button joins the panel only if the editor has a widget named "namingAdvanced"
    // whose layout is a box layout. That object name is set in NamingEditor::buildUi.
    if (auto* advanced = m_editor->findChild<QWidget*>(QStringLiteral("namingAdvanced")))
        if (auto* box = qobject_cast<QBoxLayout*>(advanced->layout())) box->addWidget(m_retryButton, 0, Qt::AlignLeft);
    // Joining the panel put the button last in the focus chain, after the
    // error line below it; Tab goes down the page as it shows.
    if (auto* restore = m_editor->findChild<QWidget*>(QStringLiteral("restoreTagOrder")))
        QWidget::setTabOrder(restore, m_retryButton);
    ui::keepFocusInView(scroll);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    m_buttonBox = new QDialogButtonBox;
    auto* save = new ui::Button(QStringLiteral("保存"));
    save->setObjectName(QStringLiteral("saveNaming"));
    m_buttonBox->addButton(save, QDialogButtonBox::AcceptRole);
    m_buttonBox->addButton(new ui::Button(QStringLiteral("取消")), QDialogButtonBox::RejectRole);
    bottom->addWidget(m_buttonBox);
    layout->addLayout(bottom);
    // Only rejection is connected. The accept role's signal is left for the owner, which validates
    // the editor's config before accepting.
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The dialog starts at the maximum size and is then shrunk to leave 40 px across and 80 px
    // down of the screen's available area. For example, an available 1280×680 gives min(1240, 780)
    // = 780 by min(600, 620) = 600.
    resize(kMaximumWidth, kMaximumHeight);
    if (QScreen* display = screen()) {
        const QRect available = display->availableGeometry();
        resize(std::min(available.width() - 40, kMaximumWidth), std::min(available.height() - 80, kMaximumHeight));
    }
}

NamingDialog::~NamingDialog() = default;

bool NamingDialog::eventFilter(QObject* watched, QEvent* event) {
    // Refits only while visible, since showEvent fits it on every show anyway. The event is always
    // passed on to the base class.
    if (watched == hostWidget() && event->type() == QEvent::Resize && isVisible()) fitNamingDialogToHost(this);
    return fluent::dialogs_flyouts::Dialog::eventFilter(watched, event);
}

void NamingDialog::showEvent(QShowEvent* event) {
    fitNamingDialogToHost(this);
    // The keyboard starts on a control, never on the frame: the one the editor
    // gave it before the dialog opened (an outcome shown as its first word),
    // else the first stop.
    QWidget* given = focusWidget();
    // The given widget is kept only if it lies inside this dialog and accepts Tab focus. A widget
    // focused elsewhere, or one with no Tab focus, gives way to the first tab stop.
    const bool keep = given && isAncestorOf(given) && (given->focusPolicy() & Qt::TabFocus);
    setInitialFocusWidget(keep ? given : fluent::firstTabStop(this));
    fluent::dialogs_flyouts::Dialog::showEvent(event);
}

// Example: a 700×500 host gives min(676, 780) = 676 by min(476, 620) = 476, and the dialog moves
// to ((700 − 676)/2, (500 − 476)/2) = (12, 12). max(1, …) keeps both sizes at least 1 for hosts
// smaller than 24 px. Without a host nothing changes.
void fitNamingDialogToHost(NamingDialog* dialog) {
    QWidget* host = dialog->hostWidget();
    if (!host) return;
    const int width = std::max(1, host->width() - 24);
    const int height = std::max(1, host->height() - 24);
    dialog->resize(std::min(width, kMaximumWidth), std::min(height, kMaximumHeight));
    dialog->move((host->width() - dialog->width()) / 2, (host->height() - dialog->height()) / 2);
}

}  // namespace tovask::materials
