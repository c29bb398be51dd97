// The pages: the sidebar, the four pages and their controls.

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPixmap>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <array>
#include <filesystem>
#include <utility>

#include "app/core/json_files.h"
#include "app/output/diagnostic_summary.h"
#include "app/updates/update_service.h"
#include "app/window/application_theme.h"
#include "app/window/button.h"
#include "app/window/focus_place.h"
#include "app/window/install_root_picker.h"
#include "app/window/link_label.h"
#include "app/window/main_window_p.h"
#include "app/window/menu.h"
#include "app/window/naming_dialog.h"
#include "app/window/naming_editor.h"
#include "app/window/naming_summary.h"
#include "app/window/scroll_follow.h"
#include "kit/basicinput/check_box.h"
#include "kit/basicinput/combobox/combo_box.h"
#include "kit/dialogs_flyouts/dialog.h"
#include "kit/layout/card.h"
#include "kit/navigation/navigation_view.h"
#include "kit/navigation/stack_content_host.h"
#include "kit/scrolling/scroll_bar.h"
#include "kit/textfields/line_edit.h"
#include "kit/textfields/number_box.h"
#include "platform/kernel_objects.h"
#include "platform/process.h"

namespace tovask::ui::detail {

namespace {

// Shown as both the link text and its target on the settings page; the `.arg` call fills both `%1`
// placeholders with this one value.
const QString kProductSiteUrl = QStringLiteral("https://vantrel.tovask.example");
// Appended to a fixed label on the settings page, where it can be selected with the mouse.
const QString kMakerAccountId = QStringLiteral("tovask");

// One entry per page for the content header: the title line and the secondary line under it.
struct PageHeader {
    QString title;
    QString subtitle;
};

// Header texts by page index.
const std::array<PageHeader, 4>& pageHeaders() {
    // The order follows the order in which buildUi adds pages to `m_pageStack`: output, local 4K,
    // settings, recording. Entry i therefore labels stack index i, so adding or reordering a page
    // means changing both places. The function-local static is built once, on first use.
    static const std::array<PageHeader, 4> headers = {{
        {QStringLiteral("Loomcam 主画布输出"), QStringLiteral("将当前主画布输出到指定的虚拟摄像机实例")},
        {QStringLiteral("本地 4K 画布选项"), QStringLiteral("仅在 Webcast Mate 完全关闭后配置当前版本的本地画布选项")},
        {QStringLiteral("设置与诊断"), QStringLiteral("应用自启动、运行策略与诊断信息")},
        {QStringLiteral("分段录制"), QStringLiteral("按设定时长保存多个录像文件，方便后续切片")},
    }};
    return headers;
}

// Qt applies style sheet rules that match on a property only when the widget is polished.
// Unpolishing and polishing again makes a changed dynamic property, such as "state" or "active",
// take effect.
void repolish(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

}  // namespace

// Every label is created word-wrapped, with an optional "role" property that style sheet selectors
// can match. An empty role sets no property at all. The label has no parent until the caller adds
// it to a layout.
QLabel* QtExtensionWindow::makeLabel(const QString& text, const QString& role) {
    auto* label = new QLabel(text);
    if (!role.isEmpty()) label->setProperty("role", role);
    label->setWordWrap(true);
    return label;
}

// The "card" object name gives the window style sheet a selector; callers then give the card its
// layout through `cardLayout`.
fluent::layout::Card* QtExtensionWindow::makeCard() {
    auto* card = new fluent::layout::Card;
    card->setObjectName(QStringLiteral("card"));
    return card;
}

// Builds a two-column row. The title and the optional hint are stacked on the left with stretch 1,
// and the control sits on the right. Every control gets the same 210-pixel minimum width, so
// controls in different rows line up. An empty hint adds no helper label. The control is
// reparented once the row is installed in a widget.
QHBoxLayout* QtExtensionWindow::makeSettingRow(const QString& title, const QString& hint, QWidget* control) {
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(makeLabel(title, QStringLiteral("settingTitle")));
    if (!hint.isEmpty()) texts->addWidget(makeLabel(hint, QStringLiteral("helper")));
    row->addLayout(texts, 1);
    control->setMinimumWidth(210);
    row->addWidget(control);
    return row;
}

// Turns a status label into a compact pill. Turning off wrapping and fixing the size policy let it
// size to its text instead of widening with the row. The "state" value is what the style sheet
// uses to choose the pill's colours.
void QtExtensionWindow::setStatePill(QLabel* label, const QString& text, const QString& state) {
    label->setWordWrap(false);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label->setAlignment(Qt::AlignCenter);
    label->setText(text);
    label->setProperty("state", state);
    // The new state's colours apply at once, not at the next style pass.
    repolish(label);
    // A new text changes the size hint; `updateGeometry` makes the layout take the new width.
    label->updateGeometry();
}

// Shared by every page's scroll area: a themed vertical scroll bar, no horizontal one, and a page
// resized to the viewport width. Long text therefore wraps instead of scrolling sideways.
QScrollArea* QtExtensionWindow::makePageScrollArea(const QString& objectName) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    scroll->setVerticalScrollBar(new fluent::scrolling::ScrollBar(Qt::Vertical));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page follows the focus through its controls, also when Tab comes
    // from the sidebar; it is no Tab stop itself.
    scroll->setFocusPolicy(Qt::NoFocus);
    // Scrolls the area when the focus moves onto a control that is outside the visible part of the
    // page.
    keepFocusInView(scroll);
    // The viewport paints its own dark background, so any area the page does not cover, such as
    // the space below a short page, matches it.
    QPalette palette = scroll->viewport()->palette();
    palette.setColor(QPalette::Window, QColor("#0B0B0D"));
    scroll->viewport()->setPalette(palette);
    scroll->viewport()->setAutoFillBackground(true);
    return scroll;
}

// Wraps a page built by one of the build…Page methods. The page takes the viewport's palette and
// fills its own background, so page and viewport paint the same colour at any scroll position. The
// recording page skips this and uses `makePageScrollArea` with its own style sheets.
QScrollArea* QtExtensionWindow::makeScrollPage(QWidget* page, const QString& objectName) {
    QScrollArea* scroll = makePageScrollArea(objectName);
    page->setPalette(scroll->viewport()->palette());
    page->setAutoFillBackground(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea {background:#0B0B0D;border:none;}"));
    scroll->setWidget(page);
    return scroll;
}

// Adds a title on the left and an empty pill on the right, with a stretch between them. The caller
// stores the returned label and fills it later; `setStatePill` also turns off the word wrap set
// here.
QLabel* QtExtensionWindow::addCardTitleWithPill(QVBoxLayout* card, const QString& title) {
    auto* header = new QHBoxLayout;
    header->addWidget(makeLabel(title, QStringLiteral("moduleTitle")));
    header->addStretch();
    auto* pill = new QLabel;
    pill->setObjectName(QStringLiteral("statusPill"));
    pill->setWordWrap(true);
    header->addWidget(pill);
    card->addLayout(header);
    return pill;
}

// The page index is kept twice: in the click lambda, and as the "pageIndex" property that
// `switchPage` reads back to mark the active button. It must equal the page's index in
// `m_pageStack`. Auto-exclusivity acts among buttons that share a parent, and all nav buttons go
// into the sidebar. `m_navButtons` keeps creation order, so its first entry is the first button
// made.
Button* QtExtensionWindow::makeNavButton(const QString& text, int pageIndex) {
    auto* button = new Button(text);
    button->setObjectName(QStringLiteral("navButton"));
    button->setProperty("pageIndex", pageIndex);
    button->setCheckable(true);
    button->setAutoExclusive(true);
    connect(button, &QAbstractButton::clicked, this, [this, pageIndex] { switchPage(pageIndex); });
    m_navButtons.append(button);
    return button;
}

// Runs on each nav button click. It shows the stack page and recomputes "active" on every nav
// button, not only on the two that changed.
void QtExtensionWindow::switchPage(int pageIndex) {
    m_pageStack->setCurrentIndex(pageIndex);
    // The checked mark moves by auto-exclusivity; "active" drives the style sheet.
    for (Button* button : std::as_const(m_navButtons)) {
        button->setProperty("active", button->property("pageIndex").toInt() == pageIndex);
        repolish(button);
    }
}

// Builds the whole window once. A NavigationView holds the sidebar as chrome and a single content
// page with the header, the settings error line and the page stack. Adding the first page to the
// empty stack already makes index 0 current. `currentChanged` is connected only afterwards, so the
// header for page 0 is filled in directly.
void QtExtensionWindow::buildUi(const QString& iconPath) {
    setStyleSheet(windowStyleSheet() + applicationStyleSheet());
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* view = new fluent::navigation::NavigationView;
    applyNavigationSurfaceOverride(*view);
    view->setDisplayMode(fluent::navigation::NavigationView::DisplayMode::Left);
    // Matches the sidebar's fixed 192-pixel width, so the pane is exactly the sidebar.
    view->setExpandedPaneWidth(192);
    view->setAnimationEnabled(false);
    // Only the frame of the window's own sidebar and pages: nothing in it for the keyboard.
    view->setFocusPolicy(Qt::NoFocus);
    root->addWidget(view);

    auto* sidebar = new QFrame;
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setFixedWidth(192);
    auto* side = new QVBoxLayout(sidebar);
    side->setContentsMargins(16, 20, 16, 18);
    side->setSpacing(6);
    auto* brand = new QHBoxLayout;
    auto* logo = new QLabel;
    // A path that fails to load leaves the logo empty. The fixed 42×42 box keeps the brand row the
    // same height either way, and scaling to 38 pixels with the aspect ratio kept leaves a small
    // inset.
    const QPixmap logoPixmap(iconPath);
    if (!logoPixmap.isNull()) logo->setPixmap(logoPixmap.scaled(38, 38, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo->setFixedSize(42, 42);
    brand->addWidget(logo);
    brand->addWidget(makeLabel(QStringLiteral("Vantrel"), QStringLiteral("product")), 1);
    side->addLayout(brand);
    side->addSpacing(20);
    // These four calls set the sidebar order. Each passes its page's stack index, which is
    // independent of the button's position here.
    side->addWidget(makeNavButton(QStringLiteral("Loomcam 主画布"), OutputPage));
    side->addWidget(makeNavButton(QStringLiteral("本地 4K 画布"), Local4KPage));
    side->addWidget(makeNavButton(QStringLiteral("分段录制"), RecordingPage));
    side->addWidget(makeNavButton(QStringLiteral("设置与诊断"), SettingsPage));
    side->addStretch();
    side->addWidget(makeLabel(QStringLiteral("第三方本地扩展工具"), QStringLiteral("helper")));
    side->addWidget(makeLabel(QStringLiteral("v1.0.2 · 免费版"), QStringLiteral("helper")));
    view->setMainChromeWidget(sidebar);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);
    auto* header = new QHBoxLayout;
    auto* headerTexts = new QVBoxLayout;
    headerTexts->setSpacing(2);
    // Taken from entry 0, because the handler that updates these labels is connected only after
    // the stack has already moved to index 0.
    m_pageTitleLabel = makeLabel(pageHeaders()[0].title, QStringLiteral("pageTitle"));
    m_pageSubtitleLabel = makeLabel(pageHeaders()[0].subtitle, QStringLiteral("secondary"));
    headerTexts->addWidget(m_pageTitleLabel);
    headerTexts->addWidget(m_pageSubtitleLabel);
    header->addLayout(headerTexts, 1);
    // Starts neutral with the checking text; later calls to `setStatePill` replace both the text
    // and the state.
    m_headerStatePill = makeLabel(QStringLiteral("正在检查"), QString());
    m_headerStatePill->setObjectName(QStringLiteral("statusPill"));
    setStatePill(m_headerStatePill, QStringLiteral("正在检查"), QStringLiteral("neutral"));
    header->addWidget(m_headerStatePill, 0, Qt::AlignTop);
    column->addLayout(header);

    // A settings write that failed shows here, above whichever page the change came from.
    m_settingsErrorLabel = makeLabel(QString(), QString());
    // Hidden until a save fails. The object name and the label's own style sheet keep its red text
    // apart from the role selectors.
    m_settingsErrorLabel->setObjectName(QStringLiteral("settingsSaveError"));
    m_settingsErrorLabel->setStyleSheet(QStringLiteral("QLabel { color:#FF8C8C; font-size:13px; }"));
    m_settingsErrorLabel->hide();
    column->addWidget(m_settingsErrorLabel);

    // Stack indices are 0 output, 1 local 4K, 2 settings and 3 recording, matching `pageHeaders`.
    // The recording page already comes inside its own scroll area, so it is added as it is.
    m_pageStack = new QStackedWidget;
    m_pageStack->addWidget(makeScrollPage(buildOutputPage(), QStringLiteral("vcamPageScroll")));
    m_pageStack->addWidget(makeScrollPage(buildLocal4kPage(), QStringLiteral("local4kPageScroll")));
    m_pageStack->addWidget(makeScrollPage(buildSettingsPage(), QStringLiteral("settingsPageScroll")));
    m_pageStack->addWidget(buildRecordingPage());
    column->addWidget(m_pageStack, 1);

    // The view is laid out before the content page goes into its host and again afterwards. The
    // host is then set to index 0, so the content shows from the start.
    view->ensureLayout();
    view->contentHost()->insertPage(0, content);
    view->ensureLayout();
    view->contentHost()->setCurrentIndex(0, 0, false);

    // The first button gets the checked mark and the "active" property by hand, because
    // `switchPage`, which normally sets them, is not called for the initial page.
    m_navButtons.first()->setChecked(true);
    m_navButtons.first()->setProperty("active", true);
    // Keeps the header texts in step with the stack. The range check drops -1, which an emptied
    // stack reports, and any index beyond the four headers.
    connect(m_pageStack, &QStackedWidget::currentChanged, this, [this](int index) {
        if (index < 0 || index >= static_cast<int>(pageHeaders().size())) return;
        m_pageTitleLabel->setText(pageHeaders()[index].title);
        m_pageSubtitleLabel->setText(pageHeaders()[index].subtitle);
    });
}

namespace {

// The frame every page shares: one column with the given cards and a stretch.
QWidget* pageColumn(std::initializer_list<QWidget*> cards) {
    // A top margin of 2 and 14 pixels between cards. The trailing stretch keeps the cards at the
    // top when the page is taller than they are.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(14);
    for (QWidget* card : cards) layout->addWidget(card);
    layout->addStretch();
    return page;
}

// Installs a layout on the card with uniform 18-pixel margins; only the spacing between rows
// differs from card to card.
QVBoxLayout* cardLayout(QWidget* card, int spacing) {
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(spacing);
    return layout;
}

}  // namespace

// Builds the output card: a state pill, detail and canvas lines, three setting rows, the start
// button, a hidden install hint and the re-detect button. All signal connections come after the
// combos are filled, so filling them does not run `persistControlSettings`.
QWidget* QtExtensionWindow::buildOutputPage() {
    auto* card = makeCard();
    auto* layout = cardLayout(card, 14);
    m_outputStatePill = addCardTitleWithPill(layout, QStringLiteral("输出状态"));
    m_outputDetailLabel = makeLabel(QString(), QStringLiteral("secondary"));
    layout->addWidget(m_outputDetailLabel);
    m_canvasInfoLabel = makeLabel(QStringLiteral("等待读取当前画布"), QStringLiteral("mono"));
    layout->addWidget(m_canvasInfoLabel);

    m_instanceCombo = new ComboBox;
    // A placeholder item with no item data; see the `currentIndexChanged` handler below for how
    // that case is treated.
    m_instanceCombo->addItem(QStringLiteral("正在检测…"));
    layout->addLayout(
        makeSettingRow(QStringLiteral("输出实例"), QStringLiteral("已占用的实例无法启动"), m_instanceCombo));
    m_outputStartModeCombo = new ComboBox;
    m_outputStartModeCombo->addItems({QStringLiteral("手动启动"), QStringLiteral("跟随 Webcast Mate 启动")});
    layout->addLayout(makeSettingRow(QStringLiteral("模块启动方式"), QStringLiteral("手动停止后，本次会话不再自动启动"),
                                     m_outputStartModeCombo));
    m_offlineTimeoutCombo = new ComboBox;
    m_offlineTimeoutCombo->addItems({QStringLiteral("1 分钟后停止"), QStringLiteral("5 分钟后停止（推荐）"),
                                     QStringLiteral("15 分钟后停止"), QStringLiteral("一直等待")});
    layout->addLayout(makeSettingRow(QStringLiteral("Webcast Mate 离线等待"),
                                     QStringLiteral("离线时释放摄像机；超时后停止等待"), m_offlineTimeoutCombo));

    m_outputButton = new Button(QStringLiteral("启动 Loomcam 主画布输出"));
    m_outputButton->setObjectName(QStringLiteral("primary"));
    layout->addWidget(m_outputButton);
    m_installHintLabel = makeLabel(QString(), QStringLiteral("helper"));
    // Selectable, so the user can copy the hint text; it stays hidden until there is a hint to
    // show.
    m_installHintLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_installHintLabel->hide();
    layout->addWidget(m_installHintLabel);
    m_redetectButton = new Button(QStringLiteral("重新检测"));
    layout->addWidget(m_redetectButton, 0, Qt::AlignLeft);
    layout->addWidget(makeLabel(QStringLiteral("分辨率和帧率自动跟随 Webcast Mate 当前主画布；输出格式为 RGB。"),
                                QStringLiteral("helper")));

    connect(m_outputButton, &QAbstractButton::clicked, this, [this] { onOutputButtonClicked(); });
    connect(m_redetectButton, &QAbstractButton::clicked, this, [this] {
        // Zeroing the stored installation result time is the only thing the re-detect button does
        // before `refreshUi` runs.
        m_lastInstallationResultNs = 0;
        refreshUi();
    });
    connect(m_instanceCombo, &QComboBox::currentIndexChanged, this, [this] {
        // The placeholder item carries no data. While it is selected, `m_selectedInstance` keeps
        // its previous value, but the settings are still persisted.
        const QVariant data = m_instanceCombo->currentData();
        if (data.isValid()) m_selectedInstance = data.toInt();
        persistControlSettings();
    });
    connect(m_outputStartModeCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index 1 is the follow-start entry and arms `m_followArmed`. Switching back to index 0
        // does not disarm it here.
        if (index == 1) m_followArmed = true;
        persistControlSettings();
    });
    connect(m_offlineTimeoutCombo, &QComboBox::currentIndexChanged, this, [this] { persistControlSettings(); });
    return pageColumn({card});
}

// Builds the local 4K card: a state pill, a message, the install root field with its browse
// button, the version line, a second pill, a warning and the action button.
QWidget* QtExtensionWindow::buildLocal4kPage() {
    auto* card = makeCard();
    auto* layout = cardLayout(card, 13);
    m_local4kStatePill = addCardTitleWithPill(layout, QStringLiteral("当前版本状态"));
    m_local4kMessageLabel = makeLabel(QString(), QStringLiteral("secondary"));
    layout->addWidget(m_local4kMessageLabel);
    layout->addWidget(
        makeLabel(QStringLiteral("Webcast Mate 安装根目录（webcast_mate）"), QStringLiteral("settingTitle")));

    auto* rootRow = new QHBoxLayout;
    rootRow->setSpacing(8);
    // The root path is taken only when editing finishes (on Return or when the focus leaves), not
    // on each keystroke.
    m_installRootEdit = new LineEdit;
    m_installRootEdit->setPlaceholderText(QStringLiteral("请选择 Webcast Mate 的 webcast_mate 安装目录"));
    rootRow->addWidget(m_installRootEdit, 1);
    m_browseRootButton = new Button(QStringLiteral("选择目录"));
    rootRow->addWidget(m_browseRootButton);
    layout->addLayout(rootRow);
    layout->addWidget(
        makeLabel(QStringLiteral("默认自动寻找所有本地固定磁盘中的安装目录；若安装在自定义目录，可在此手动"
                                 "选择根目录。版本更新后无需重新设置。"),
                  QStringLiteral("helper")));
    m_versionLabel = makeLabel(QStringLiteral("当前版本：正在识别…"), QStringLiteral("mono"));
    m_versionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(m_versionLabel);
    // A second pill on this card, left-aligned under the version line; it is created empty.
    m_companionClosedPill = new QLabel;
    m_companionClosedPill->setObjectName(QStringLiteral("statusPill"));
    m_companionClosedPill->setWordWrap(true);
    layout->addWidget(m_companionClosedPill, 0, Qt::AlignLeft);
    auto* warning =
        makeLabel(QStringLiteral("4K 功能仅供本地预览和虚拟摄像机使用，请勿用于官方推流。\n启用后会为当前版本加入 "
                                 "3840 × 2160 画布选项；输出仍会自动跟随 Webcast Mate 实际选中的主画布参数。"),
                  QString());
    warning->setObjectName(QStringLiteral("warning"));
    layout->addWidget(warning);
    m_local4kActionButton = new Button(QStringLiteral("启用本地 4K 画布选项"));
    m_local4kActionButton->setObjectName(QStringLiteral("primary"));
    layout->addWidget(m_local4kActionButton);
    layout->addWidget(
        makeLabel(QStringLiteral("首次启用会逐文件保存当前版本的原始副本；恢复时使用这些副本精确还原，不覆盖"
                                 "其他版本。"),
                  QStringLiteral("helper")));

    connect(m_installRootEdit, &QLineEdit::editingFinished, this, [this] { applyWebcastRootField(); });
    connect(m_browseRootButton, &QAbstractButton::clicked, this, [this] { browseInstallRoot(); });
    connect(m_local4kActionButton, &QAbstractButton::clicked, this, [this] { begin4KOperation(); });
    return pageColumn({card});
}

// Four cards, in this order: product information, software update, application behaviour with the
// auto-start box, and diagnostics.
QWidget* QtExtensionWindow::buildSettingsPage() {
    auto* product = makeCard();
    auto* productLayout = cardLayout(product, 10);
    productLayout->addWidget(makeLabel(QStringLiteral("Vantrel 1.0.2"), QStringLiteral("moduleTitle")));
    auto* link = new LinkLabel(QStringLiteral("<a href=\"%1\" style=\"color:#77E4B7;\">%1</a>").arg(kProductSiteUrl));
    // With external links opened, a click goes straight to the system browser.
    link->setOpenExternalLinks(true);
    productLayout->addWidget(link, 0, Qt::AlignLeft);
    auto* account = makeLabel(QStringLiteral("Vevevi 号：") + kMakerAccountId, QStringLiteral("secondary"));
    // Mouse selection only: the user can copy the id, but the label takes no keyboard focus.
    account->setTextInteractionFlags(Qt::TextSelectableByMouse);
    productLayout->addWidget(account);
    productLayout->addWidget(
        makeLabel(QStringLiteral("第三方本地扩展工具，非平台官方产品。"), QStringLiteral("helper")));
    productLayout->addWidget(makeLabel(QStringLiteral("界面字体：MiSans"), QStringLiteral("helper")));

    auto* update = makeCard();
    auto* updateLayout = cardLayout(update, 12);
    updateLayout->addWidget(makeLabel(QStringLiteral("软件更新"), QStringLiteral("moduleTitle")));
    updateLayout->addWidget(makeLabel(QStringLiteral("当前版本：1.0.2 · r1"), QStringLiteral("secondary")));
    m_updateStatusLabel = makeLabel(QStringLiteral("启动后自动检查新版本"), QStringLiteral("helper"));
    updateLayout->addWidget(m_updateStatusLabel);
    auto* updateButtons = new QHBoxLayout;
    m_checkUpdateButton = new Button(QStringLiteral("检查更新"));
    m_viewUpdateButton = new Button(QStringLiteral("查看更新"));
    m_viewUpdateButton->setObjectName(QStringLiteral("primary"));
    // Hidden at first, while the check button stays visible.
    m_viewUpdateButton->hide();
    updateButtons->addWidget(m_checkUpdateButton);
    updateButtons->addWidget(m_viewUpdateButton);
    updateButtons->addStretch();
    updateLayout->addLayout(updateButtons);

    auto* behaviour = makeCard();
    auto* behaviourLayout = cardLayout(behaviour, 16);
    m_autoStartPill = addCardTitleWithPill(behaviourLayout, QStringLiteral("应用行为"));
    m_autoStartCheck = new CheckBox(QStringLiteral("登录 Windows 后运行Vantrel"));
    behaviourLayout->addWidget(m_autoStartCheck);
    behaviourLayout->addWidget(
        makeLabel(QStringLiteral("程序启动后常驻系统托盘；每个功能模块仍按各自的“手动/跟随启动”策略运行。"),
                  QStringLiteral("secondary")));

    auto* diagnostics = makeCard();
    auto* diagnosticsLayout = cardLayout(diagnostics, 12);
    diagnosticsLayout->addWidget(makeLabel(QStringLiteral("诊断与数据"), QStringLiteral("moduleTitle")));
    diagnosticsLayout->addWidget(makeLabel(
        QStringLiteral(
            "查看 Webcast Mate 与 SDK 版本、Windows、显卡驱动、内存及功能运行状态。仅在本地生成，不上传信息；不"
            "记录账号、凭据或内部调用明细。"),
        QStringLiteral("secondary")));
    auto* summaryButton = new Button(QStringLiteral("打开用户诊断摘要"));
    diagnosticsLayout->addWidget(summaryButton, 0, Qt::AlignLeft);

    connect(m_checkUpdateButton, &QAbstractButton::clicked, this, [this] {
        // The click does nothing while `m_updateService` is null.
        if (m_updateService) m_updateService->check(true);
    });
    connect(m_viewUpdateButton, &QAbstractButton::clicked, this, [this] { openUpdateDialog(); });
    // Uses `toggled` rather than `clicked`, so a programmatic `setChecked` that changes the state
    // also reaches `onAutoStartToggled`.
    connect(m_autoStartCheck, &QAbstractButton::toggled, this, [this](bool checked) { onAutoStartToggled(checked); });
    // Captures nothing from the window; the callback only needs the path of the summary file that
    // was produced.
    connect(summaryButton, &QAbstractButton::clicked, this, [] {
        openUserDiagnosticSummaryAsync([](const std::filesystem::path& path) {
            // Called on the summary's own thread; the desktop is asked from the GUI thread.
            const QUrl url = QUrl::fromLocalFile(QString::fromStdWString(path.wstring()));
            QMetaObject::invokeMethod(
                qApp, [url] { QDesktopServices::openUrl(url); }, Qt::QueuedConnection);
        });
    });
    return pageColumn({product, update, behaviour, diagnostics});
}

// Unlike the other page builders, this returns the finished scroll area, because page and scroll
// area get their own object-name style sheets. buildUi adds it to the stack directly.
QScrollArea* QtExtensionWindow::buildRecordingPage() {
    auto* recording = makeCard();
    auto* layout = cardLayout(recording, 14);
    layout->addWidget(makeLabel(QStringLiteral("定时分段录像"), QStringLiteral("moduleTitle")));
    m_recordingStatePill = makeLabel(QStringLiteral("未启用"), QString());
    m_recordingStatePill->setObjectName(QStringLiteral("statusPill"));
    setStatePill(m_recordingStatePill, QStringLiteral("未启用"), QStringLiteral("neutral"));
    layout->addWidget(m_recordingStatePill, 0, Qt::AlignLeft);

    m_recordingIntervalBox = new NumberBox;
    // Minutes from 1 to 180. `toggleRecording` truncates the value and multiplies by 60, so the
    // default of 5 becomes 300 seconds and 180 becomes 10800.
    m_recordingIntervalBox->setRange(1, 180);
    m_recordingIntervalBox->setValue(5);
    // Zero decimals, a step of 1 and no expressions, so only whole minutes are typed or stepped.
    m_recordingIntervalBox->setDisplayPrecision(0);
    m_recordingIntervalBox->setFormatStep(1);
    m_recordingIntervalBox->setAcceptsExpression(false);
    m_recordingIntervalBox->setSpinButtonPlacementMode(NumberBox::SpinButtonPlacementMode::Inline);
    layout->addLayout(makeSettingRow(QStringLiteral("每段时长（分钟）"), QStringLiteral("从确认录制成功后开始计时"),
                                     m_recordingIntervalBox));
    m_recordingModeCombo = new ComboBox;
    // Index 0 is the follow-live mode; `toggleRecording` treats `currentIndex() == 0` as
    // followLive.
    m_recordingModeCombo->addItems({QStringLiteral("跟随开播和结束"), QStringLiteral("立即开始录制")});
    layout->addLayout(makeSettingRow(QStringLiteral("启动方式"), QStringLiteral("不执行开始直播或结束直播操作"),
                                     m_recordingModeCombo));
    m_namingSummary = new materials::NamingSummary;
    layout->addWidget(m_namingSummary);
    m_recordingDetailLabel =
        makeLabel(QStringLiteral("按设定时长自动分段，无需录制快捷键或确认弹窗。"), QStringLiteral("secondary"));
    layout->addWidget(m_recordingDetailLabel);
    m_recordingSegmentsLabel = makeLabel(QStringLiteral("已开始 0 段"), QStringLiteral("mono"));
    layout->addWidget(m_recordingSegmentsLabel);
    m_recordingButton = new Button(QStringLiteral("启用分段录制"));
    m_recordingButton->setObjectName(QStringLiteral("primary"));
    layout->addWidget(m_recordingButton);

    auto* notes = makeCard();
    auto* notesLayout = cardLayout(notes, 10);
    notesLayout->addWidget(makeLabel(QStringLiteral("使用前准备"), QStringLiteral("moduleTitle")));
    notesLayout->addWidget(makeLabel(QStringLiteral("打开 Webcast Mate，确认录像目录和质量，并关闭官方同步录制。"),
                                     QStringLiteral("secondary")));
    auto* warning = makeLabel(QStringLiteral("分段之间有短暂空隙，不适合要求完整无间断的录像。"), QString());
    warning->setObjectName(QStringLiteral("warning"));
    notesLayout->addWidget(warning);
    auto* more = new Button(QStringLiteral("更多说明"));
    notesLayout->addWidget(more, 0, Qt::AlignLeft);

    auto* page = pageColumn({recording, notes});
    page->setObjectName(QStringLiteral("recordingPage"));
    // The selectors name only this page and its scroll area, so the dark background does not
    // cascade into the cards and controls inside.
    page->setStyleSheet(QStringLiteral("QWidget#recordingPage {background:#0B0B0D;}"));
    QScrollArea* scroll = makePageScrollArea(QStringLiteral("recordingPageScroll"));
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea#recordingPageScroll, QScrollArea#recordingPageScroll > QWidget "
                       "{background:#0B0B0D;border:none;}"));
    scroll->setWidget(page);

    // Connected after `setValue(5)` and `addItems`, so the initial values trigger neither
    // `onRecordingIntervalChanged` nor `saveControlSettings`.
    connect(m_recordingIntervalBox, &NumberBox::valueChanged, this,
            [this](double minutes) { onRecordingIntervalChanged(minutes); });
    connect(m_recordingModeCombo, &QComboBox::currentIndexChanged, this, [this] { saveControlSettings(); });
    connect(more, &QAbstractButton::clicked, this, [this] { showRecordingNotes(); });
    connect(m_recordingButton, &QAbstractButton::clicked, this, [this] { toggleRecording(); });
    // The edit button belongs to the naming summary; `refreshRecordingStatus` disables it while a
    // supervisor is alive.
    connect(m_namingSummary->editButton(), &QAbstractButton::clicked, this, [this] { editRecordingNaming(); });
    return scroll;
}

}  // namespace tovask::ui::detail
