#include "app/window/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <filesystem>
#include <functional>
#include <utility>

#include "app/core/app_paths.h"
#include "app/core/app_settings.h"
#include "app/core/auto_start.h"
#include "app/core/json_files.h"
#include "app/core/output_state_texts.h"
#include "app/core/processes.h"
#include "app/core/text.h"
#include "app/core/user_events.h"
#include "app/output/diagnostic_summary.h"
#include "app/output/main_canvas_output.h"
#include "app/output/output_session.h"
#include "app/output/vcam_installation.h"
#include "app/recording/naming/account_observation.h"
#include "app/recording/naming/naming_config.h"
#include "app/recording/naming/naming_validation.h"
#include "app/recording/recording_status.h"
#include "app/webcast4k/inspection.h"
#include "app/window/application_theme.h"
#include "app/window/button.h"
#include "app/window/menu.h"
#include "app/window/naming_dialog.h"
#include "app/window/naming_editor.h"
#include "app/window/naming_summary.h"
#include "app/window/output_exit_dialog.h"
#include "kit/basicinput/check_box.h"
#include "kit/basicinput/combo_box.h"
#include "kit/layout/card.h"
#include "kit/navigation/navigation_view.h"
#include "kit/navigation/stack_content_host.h"
#include "kit/scrolling/scroll_bar.h"
#include "kit/textfields/line_edit.h"
#include "kit/textfields/number_box.h"
#include "platform/clock.h"
#include "platform/kernel_objects.h"
#include "platform/process.h"

namespace tovask::ui {

namespace {

using fluent::basicinput::CheckBox;
using fluent::basicinput::ComboBox;
using fluent::textfields::LineEdit;
using fluent::textfields::NumberBox;

// Seconds of "offlineTimeoutSeconds" by the index of the offline-wait combo box; 0 waits without limit.
constexpr std::array<int, 4> kOfflineTimeoutSeconds = {60, 300, 900, 0};

// The virtual camera's product page, where its installation is explained.
const QString kVcamInstallPageUrl = QStringLiteral("https://loomcam.tovask.example/install");
const QString kProductSiteUrl = QStringLiteral("https://vantrel.tovask.example");
const QString kMakerAccountId = QStringLiteral("tovask");

QString fromWide(const std::wstring& text) {
    return QString::fromStdWString(text);
}

struct PageHeader {
    QString title;
    QString subtitle;
};

// Header texts by page index.
const std::array<PageHeader, 4>& pageHeaders() {
    static const std::array<PageHeader, 4> headers = {{
        {QStringLiteral("Loomcam 主画布输出"), QStringLiteral("将当前主画布输出到指定的虚拟摄像机实例")},
        {QStringLiteral("本地 4K 画布选项"), QStringLiteral("仅在 Webcast Mate 完全关闭后配置当前版本的本地画布选项")},
        {QStringLiteral("设置与诊断"), QStringLiteral("应用自启动、运行策略与诊断信息")},
        {QStringLiteral("分段录制"), QStringLiteral("按设定时长保存多个录像文件，方便后续切片")},
    }};
    return headers;
}

// Forward slashes and backslashes alike, repeated separators and "."/".." folded.
std::wstring normalizedRootPath(const std::wstring& text) {
    if (text.empty()) return {};
    std::filesystem::path path(text);
    return path.make_preferred().lexically_normal().wstring();
}

void repolish(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

class QtExtensionWindow : public QWidget {
public:
    QtExtensionWindow(bool startHidden, std::optional<std::wstring> capturePath, uint64_t startTick,
                      int initialInspectionDelayMs, std::optional<nlohmann::json> previewNamingConfig);
    ~QtExtensionWindow() override;

    void showPage(int pageIndex);
    void showAndActivate();
    void setLocal4kTargetForTesting(const std::wstring& installRoot, const std::wstring& versionDirectory,
                                    int inspectionState);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Page widgets.
    static QLabel* makeLabel(const QString& text, const QString& role);
    static fluent::layout::Card* makeCard();
    static QHBoxLayout* makeSettingRow(const QString& title, const QString& hint, QWidget* control);
    static void setStatePill(QLabel* label, const QString& text, const QString& state);
    static QScrollArea* makeScrollPage(QWidget* page, const QString& objectName);
    static QScrollArea* makePageScrollArea(const QString& objectName);
    // A card's title row with an empty state pill on the right; returns the pill.
    static QLabel* addCardTitleWithPill(QVBoxLayout* card, const QString& title);
    Button* makeNavButton(const QString& text, int pageIndex);
    void buildUi(const QString& iconPath);
    QWidget* buildOutputPage();
    QWidget* buildLocal4kPage();
    QWidget* buildSettingsPage();
    QScrollArea* buildRecordingPage();
    void switchPage(int pageIndex);
    void showRecordingNotes();
    void refreshNamingSummary();
    void editRecordingNaming();
    void saveRecordingNaming(materials::NamingDialog* dialog);
    void retryUnfinishedNaming(materials::NamingDialog* dialog);
    void toggleRecording();
    void finishRecordingLaunch(std::shared_ptr<StartedProcess> process, const QString& error);
    void refreshRecordingStatus();
    void begin4KOperation();

    // Tray and settings.
    void createTrayIcon();
    void loadSettingsIntoControls();
    void syncAutoStartControls();
    void onAutoStartToggled(bool checked);
    void onTrayAutoStartToggled(bool checked);
    AppSettings currentSettings() const;
    bool saveCurrentSettings();
    void persistControlSettings();
    void saveControlSettings();
    void onRecordingIntervalChanged(double minutes);
    void applyWebcastRootField();
    void browseInstallRoot();

    // Refresh and actions.
    void onTick();
    void refreshUi();
    void openUpdateDialog();
    void openVcamInstallPage();
    void onOutputButtonClicked();
    void onTrayOutputTriggered();
    void beginBridge(bool start);
    void runAsync(const QString& title, std::function<QString()> work, bool quitOnSuccess);
    void deliverOutcome(bool ok, const QString& message, bool quitOnSuccess);
    void exitApplication();
    void bringToFront();

    QIcon m_windowIcon;

    QLabel* m_updateStatusLabel = nullptr;
    Button* m_checkUpdateButton = nullptr;
    Button* m_viewUpdateButton = nullptr;
    NumberBox* m_recordingIntervalBox = nullptr;
    ComboBox* m_recordingModeCombo = nullptr;
    QLabel* m_recordingStatePill = nullptr;
    QLabel* m_recordingDetailLabel = nullptr;
    QLabel* m_recordingSegmentsLabel = nullptr;
    Button* m_recordingButton = nullptr;
    materials::NamingSummary* m_namingSummary = nullptr;
    // The open naming dialog's editor, for the tick's account updates.
    QPointer<materials::NamingEditor> m_namingEditor;
    materials::NamingConfig m_namingConfig = materials::defaultNamingConfig();
    QString m_accountProcessKey;
    QString m_accountName;
    QString m_accountStatus = QStringLiteral("等待 Webcast Mate 读取账号名称");
    std::optional<QString> m_lastAppliedAccount;
    bool m_previewMode = false;
    std::wstring m_previewOpenedUrl;
    int m_accountStoreReads = 0;
    std::shared_ptr<StartedProcess> m_recordingProcess;
    platform::Event m_recordingStopEvent;
    bool m_recordingOperationBusy = false;
    uint32_t m_recordingSupervisorPid = 0;
    QTimer* m_tickTimer = nullptr;
    QSystemTrayIcon* m_trayIcon = nullptr;
    QAction* m_trayOutputAction = nullptr;
    QAction* m_trayAutoStartAction = nullptr;
    QStackedWidget* m_pageStack = nullptr;
    QList<Button*> m_navButtons;
    QLabel* m_pageTitleLabel = nullptr;
    QLabel* m_pageSubtitleLabel = nullptr;
    QLabel* m_headerStatePill = nullptr;
    QLabel* m_settingsErrorLabel = nullptr;
    QLabel* m_outputStatePill = nullptr;
    QLabel* m_outputDetailLabel = nullptr;
    QLabel* m_canvasInfoLabel = nullptr;
    ComboBox* m_instanceCombo = nullptr;
    ComboBox* m_outputStartModeCombo = nullptr;
    ComboBox* m_offlineTimeoutCombo = nullptr;
    Button* m_outputButton = nullptr;
    Button* m_redetectButton = nullptr;
    QLabel* m_installHintLabel = nullptr;
    vcam::Installation m_vcamInstallation;
    int64_t m_lastInstallationResultNs = 0;
    int m_selectedInstance = 2;
    QLabel* m_local4kStatePill = nullptr;
    QLabel* m_local4kMessageLabel = nullptr;
    LineEdit* m_installRootEdit = nullptr;
    Button* m_browseRootButton = nullptr;
    QLabel* m_versionLabel = nullptr;
    QLabel* m_companionClosedPill = nullptr;
    Button* m_local4kActionButton = nullptr;
    CheckBox* m_autoStartCheck = nullptr;
    QLabel* m_autoStartPill = nullptr;
    bool m_busy = false;
    bool m_followArmed = true;
    QString m_busyTitle;
    std::wstring m_webcastInstallRoot;
    std::wstring m_versionDirectory;
    webcast4k::Inspection m_inspection;
    int64_t m_lastInspectionResultNs = 0;
    int64_t m_lastReconcileLaunchNs = 0;
    std::shared_ptr<webcast4k::InspectionCache> m_inspectionCache = std::make_shared<webcast4k::InspectionCache>();
    bool m_inspectionInFlight = false;
    bool m_inspectionAvailable = false;
    uint64_t m_inspectionGeneration = 0;
    std::optional<std::wstring> m_capturePath;
    uint64_t m_startTick = 0;
    int64_t m_firstPaintMs = 0;
    int64_t m_initialInspectionDoneMs = 0;
    int m_uiHeartbeatCount = 0;
    int m_initialInspectionDelayMs = 0;
};

// ---------------------------------------------------------------------------
// Construction

QtExtensionWindow::QtExtensionWindow(bool startHidden, std::optional<std::wstring> capturePath, uint64_t startTick,
                                     int initialInspectionDelayMs, std::optional<nlohmann::json> previewNamingConfig)
    : QWidget(nullptr),
      m_capturePath(std::move(capturePath)),
      m_startTick(startTick),
      m_initialInspectionDelayMs(initialInspectionDelayMs) {
    setObjectName(QStringLiteral("appWindow"));
    setWindowTitle(QStringLiteral("Vantrel"));

    const QScreen* screen = this->screen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize(1280, 800);
    const int w = std::max(1, available.width() - 40);
    const int h = std::max(1, available.height() - 48);
    setMinimumSize(std::min(w, 780), std::min(h, 600));
    resize(std::min(w, 860), std::min(h, 720));

    const QString iconPath = QCoreApplication::applicationDirPath() + QStringLiteral("/vantrel-logo.png");
    m_windowIcon = QIcon(iconPath);
    // A missing file gives an icon without sizes, which counts as null.
    if (m_windowIcon.availableSizes().isEmpty()) m_windowIcon = QIcon();
    if (!m_windowIcon.isNull()) setWindowIcon(m_windowIcon);

    buildUi(iconPath);

    if (previewNamingConfig) {
        m_previewMode = true;
        m_namingConfig = *previewNamingConfig;
        refreshNamingSummary();
        showPage(RecordingPage);
        return;
    }

    loadSettingsIntoControls();
    createTrayIcon();

    setStatePill(m_headerStatePill, QStringLiteral("正在准备"), QStringLiteral("waiting"));
    setStatePill(m_local4kStatePill, QStringLiteral("正在检查"), QStringLiteral("waiting"));
    m_outputButton->setEnabled(false);
    m_local4kActionButton->setEnabled(false);
    if (m_trayOutputAction) m_trayOutputAction->setEnabled(false);

    m_tickTimer = new QTimer(this);
    connect(m_tickTimer, &QTimer::timeout, this, [this] { onTick(); });
    m_tickTimer->start(1000);

    if (!startHidden) show();
    QTimer::singleShot(0, this, [this] { refreshUi(); });
}

QtExtensionWindow::~QtExtensionWindow() = default;

void QtExtensionWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (m_capturePath && m_firstPaintMs == 0)
        m_firstPaintMs = static_cast<int64_t>(platform::tickCountMs() - m_startTick);
}

void QtExtensionWindow::closeEvent(QCloseEvent* event) {
    // The window closes to the tray; the application ends through the tray's exit entry.
    hide();
    event->ignore();
}

void QtExtensionWindow::showPage(int pageIndex) {
    for (Button* button : std::as_const(m_navButtons)) {
        if (button->property("pageIndex").toInt() == pageIndex) {
            button->click();
            return;
        }
    }
}

void QtExtensionWindow::bringToFront() {
    showNormal();
    raise();
    activateWindow();
}

void QtExtensionWindow::setLocal4kTargetForTesting(const std::wstring& installRoot,
                                                   const std::wstring& versionDirectory, int inspectionState) {
    m_webcastInstallRoot = installRoot;
    m_versionDirectory = versionDirectory;
    m_inspection.state = inspectionState;
    m_local4kActionButton->setEnabled(true);
}

void QtExtensionWindow::showAndActivate() {
    bringToFront();
    update();
}

void QtExtensionWindow::openUpdateDialog() {
    // The update service is owned here once it exists; without it there is no offer to show.
}

// ---------------------------------------------------------------------------
// Page widgets

QLabel* QtExtensionWindow::makeLabel(const QString& text, const QString& role) {
    auto* label = new QLabel(text);
    if (!role.isEmpty()) label->setProperty("role", role);
    label->setWordWrap(true);
    return label;
}

fluent::layout::Card* QtExtensionWindow::makeCard() {
    auto* card = new fluent::layout::Card;
    card->setObjectName(QStringLiteral("card"));
    return card;
}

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

void QtExtensionWindow::setStatePill(QLabel* label, const QString& text, const QString& state) {
    label->setWordWrap(false);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label->setAlignment(Qt::AlignCenter);
    label->setText(text);
    label->setProperty("state", state);
    // The new state's colours apply at once, not at the next style pass.
    repolish(label);
    label->updateGeometry();
}

QScrollArea* QtExtensionWindow::makePageScrollArea(const QString& objectName) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    scroll->setVerticalScrollBar(new fluent::scrolling::ScrollBar(Qt::Vertical));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = scroll->viewport()->palette();
    palette.setColor(QPalette::Window, QColor("#0B0B0D"));
    scroll->viewport()->setPalette(palette);
    scroll->viewport()->setAutoFillBackground(true);
    return scroll;
}

QScrollArea* QtExtensionWindow::makeScrollPage(QWidget* page, const QString& objectName) {
    QScrollArea* scroll = makePageScrollArea(objectName);
    page->setPalette(scroll->viewport()->palette());
    page->setAutoFillBackground(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea {background:#0B0B0D;border:none;}"));
    scroll->setWidget(page);
    return scroll;
}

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

void QtExtensionWindow::switchPage(int pageIndex) {
    m_pageStack->setCurrentIndex(pageIndex);
    // The checked mark moves by auto-exclusivity; "active" drives the style sheet.
    for (Button* button : std::as_const(m_navButtons)) {
        button->setProperty("active", button->property("pageIndex").toInt() == pageIndex);
        repolish(button);
    }
}

void QtExtensionWindow::buildUi(const QString& iconPath) {
    setStyleSheet(windowStyleSheet() + applicationStyleSheet());
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* view = new fluent::navigation::NavigationView;
    applyNavigationSurfaceOverride(*view);
    view->setDisplayMode(fluent::navigation::NavigationView::DisplayMode::Left);
    view->setExpandedPaneWidth(192);
    view->setAnimationEnabled(false);
    root->addWidget(view);

    auto* sidebar = new QFrame;
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setFixedWidth(192);
    auto* side = new QVBoxLayout(sidebar);
    side->setContentsMargins(16, 20, 16, 18);
    side->setSpacing(6);
    auto* brand = new QHBoxLayout;
    auto* logo = new QLabel;
    const QPixmap logoPixmap(iconPath);
    if (!logoPixmap.isNull()) logo->setPixmap(logoPixmap.scaled(38, 38, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo->setFixedSize(42, 42);
    brand->addWidget(logo);
    brand->addWidget(makeLabel(QStringLiteral("Vantrel"), QStringLiteral("product")), 1);
    side->addLayout(brand);
    side->addSpacing(20);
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
    m_pageTitleLabel = makeLabel(pageHeaders()[0].title, QStringLiteral("pageTitle"));
    m_pageSubtitleLabel = makeLabel(pageHeaders()[0].subtitle, QStringLiteral("secondary"));
    headerTexts->addWidget(m_pageTitleLabel);
    headerTexts->addWidget(m_pageSubtitleLabel);
    header->addLayout(headerTexts, 1);
    m_headerStatePill = makeLabel(QStringLiteral("正在检查"), QString());
    m_headerStatePill->setObjectName(QStringLiteral("statusPill"));
    setStatePill(m_headerStatePill, QStringLiteral("正在检查"), QStringLiteral("neutral"));
    header->addWidget(m_headerStatePill, 0, Qt::AlignTop);
    column->addLayout(header);

    // A settings write that failed shows here, above whichever page the change came from.
    m_settingsErrorLabel = makeLabel(QString(), QString());
    m_settingsErrorLabel->setObjectName(QStringLiteral("settingsSaveError"));
    m_settingsErrorLabel->setStyleSheet(QStringLiteral("QLabel { color:#FF8C8C; font-size:13px; }"));
    m_settingsErrorLabel->hide();
    column->addWidget(m_settingsErrorLabel);

    m_pageStack = new QStackedWidget;
    m_pageStack->addWidget(makeScrollPage(buildOutputPage(), QStringLiteral("vcamPageScroll")));
    m_pageStack->addWidget(makeScrollPage(buildLocal4kPage(), QStringLiteral("local4kPageScroll")));
    m_pageStack->addWidget(makeScrollPage(buildSettingsPage(), QStringLiteral("settingsPageScroll")));
    m_pageStack->addWidget(buildRecordingPage());
    column->addWidget(m_pageStack, 1);

    view->ensureLayout();
    view->contentHost()->insertPage(0, content);
    view->ensureLayout();
    view->contentHost()->setCurrentIndex(0, 0, false);

    m_navButtons.first()->setChecked(true);
    m_navButtons.first()->setProperty("active", true);
    connect(m_pageStack, &QStackedWidget::currentChanged, this, [this](int index) {
        if (index < 0 || index >= static_cast<int>(pageHeaders().size())) return;
        m_pageTitleLabel->setText(pageHeaders()[index].title);
        m_pageSubtitleLabel->setText(pageHeaders()[index].subtitle);
    });
}

namespace {

// The frame every page shares: one column with the given cards and a stretch.
QWidget* pageColumn(std::initializer_list<QWidget*> cards) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(14);
    for (QWidget* card : cards) layout->addWidget(card);
    layout->addStretch();
    return page;
}

QVBoxLayout* cardLayout(QWidget* card, int spacing) {
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(spacing);
    return layout;
}

}  // namespace

QWidget* QtExtensionWindow::buildOutputPage() {
    auto* card = makeCard();
    auto* layout = cardLayout(card, 14);
    m_outputStatePill = addCardTitleWithPill(layout, QStringLiteral("输出状态"));
    m_outputDetailLabel = makeLabel(QString(), QStringLiteral("secondary"));
    layout->addWidget(m_outputDetailLabel);
    m_canvasInfoLabel = makeLabel(QStringLiteral("等待读取当前画布"), QStringLiteral("mono"));
    layout->addWidget(m_canvasInfoLabel);

    m_instanceCombo = new ComboBox;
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
    m_installHintLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_installHintLabel->hide();
    layout->addWidget(m_installHintLabel);
    m_redetectButton = new Button(QStringLiteral("重新检测"));
    layout->addWidget(m_redetectButton, 0, Qt::AlignLeft);
    layout->addWidget(makeLabel(QStringLiteral("分辨率和帧率自动跟随 Webcast Mate 当前主画布；输出格式为 RGB。"),
                                QStringLiteral("helper")));

    connect(m_outputButton, &QAbstractButton::clicked, this, [this] { onOutputButtonClicked(); });
    connect(m_redetectButton, &QAbstractButton::clicked, this, [this] {
        m_lastInstallationResultNs = 0;
        refreshUi();
    });
    connect(m_instanceCombo, &QComboBox::currentIndexChanged, this, [this] {
        const QVariant data = m_instanceCombo->currentData();
        if (data.isValid()) m_selectedInstance = data.toInt();
        persistControlSettings();
    });
    connect(m_outputStartModeCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index == 1) m_followArmed = true;
        persistControlSettings();
    });
    connect(m_offlineTimeoutCombo, &QComboBox::currentIndexChanged, this, [this] { persistControlSettings(); });
    return pageColumn({card});
}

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

QWidget* QtExtensionWindow::buildSettingsPage() {
    auto* product = makeCard();
    auto* productLayout = cardLayout(product, 10);
    productLayout->addWidget(makeLabel(QStringLiteral("Vantrel 1.0.2"), QStringLiteral("moduleTitle")));
    auto* link = new QLabel(QStringLiteral("<a href=\"%1\" style=\"color:#77E4B7;\">%1</a>").arg(kProductSiteUrl));
    link->setTextFormat(Qt::RichText);
    link->setOpenExternalLinks(true);
    productLayout->addWidget(link);
    auto* account = makeLabel(QStringLiteral("Vevevi 号：") + kMakerAccountId, QStringLiteral("secondary"));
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
    m_viewUpdateButton->hide();
    updateButtons->addWidget(m_checkUpdateButton);
    updateButtons->addWidget(m_viewUpdateButton);
    updateButtons->addStretch();
    updateLayout->addLayout(updateButtons);
    // Until this build carries the update service there is nothing to check or announce.
    m_checkUpdateButton->setEnabled(false);
    m_updateStatusLabel->hide();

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

    connect(m_viewUpdateButton, &QAbstractButton::clicked, this, [this] { openUpdateDialog(); });
    connect(m_autoStartCheck, &QAbstractButton::toggled, this, [this](bool checked) { onAutoStartToggled(checked); });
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

QScrollArea* QtExtensionWindow::buildRecordingPage() {
    auto* recording = makeCard();
    auto* layout = cardLayout(recording, 14);
    layout->addWidget(makeLabel(QStringLiteral("定时分段录像"), QStringLiteral("moduleTitle")));
    m_recordingStatePill = makeLabel(QStringLiteral("未启用"), QString());
    m_recordingStatePill->setObjectName(QStringLiteral("statusPill"));
    setStatePill(m_recordingStatePill, QStringLiteral("未启用"), QStringLiteral("neutral"));
    layout->addWidget(m_recordingStatePill, 0, Qt::AlignLeft);

    m_recordingIntervalBox = new NumberBox;
    m_recordingIntervalBox->setRange(1, 180);
    m_recordingIntervalBox->setValue(5);
    m_recordingIntervalBox->setDisplayPrecision(0);
    m_recordingIntervalBox->setFormatStep(1);
    m_recordingIntervalBox->setAcceptsExpression(false);
    m_recordingIntervalBox->setSpinButtonPlacementMode(NumberBox::SpinButtonPlacementMode::Inline);
    layout->addLayout(makeSettingRow(QStringLiteral("每段时长（分钟）"), QStringLiteral("从确认录制成功后开始计时"),
                                     m_recordingIntervalBox));
    m_recordingModeCombo = new ComboBox;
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
    page->setStyleSheet(QStringLiteral("QWidget#recordingPage {background:#0B0B0D;}"));
    QScrollArea* scroll = makePageScrollArea(QStringLiteral("recordingPageScroll"));
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea#recordingPageScroll, QScrollArea#recordingPageScroll > QWidget "
                       "{background:#0B0B0D;border:none;}"));
    scroll->setWidget(page);

    connect(m_recordingIntervalBox, &NumberBox::valueChanged, this,
            [this](double minutes) { onRecordingIntervalChanged(minutes); });
    connect(m_recordingModeCombo, &QComboBox::currentIndexChanged, this, [this] { saveControlSettings(); });
    connect(more, &QAbstractButton::clicked, this, [this] { showRecordingNotes(); });
    connect(m_recordingButton, &QAbstractButton::clicked, this, [this] { toggleRecording(); });
    connect(m_namingSummary->editButton(), &QAbstractButton::clicked, this, [this] { editRecordingNaming(); });
    return scroll;
}

void QtExtensionWindow::refreshNamingSummary() {
    const bool waitingForAccount =
        !m_previewMode && materials::needsAutomaticAccount(m_namingConfig) && m_accountName.isEmpty();
    m_namingSummary->refresh(m_namingConfig, waitingForAccount ? m_accountStatus : QString());
}

void QtExtensionWindow::editRecordingNaming() {
    if (m_recordingOperationBusy || m_recordingProcess) return;
    QPointer<materials::NamingDialog> dialog = new materials::NamingDialog(m_namingConfig, this);
    m_namingEditor = dialog->editor();
    m_namingEditor->setAutomaticAccount(m_accountName, m_accountStatus);
    connect(dialog->buttonBox(), &QDialogButtonBox::accepted, dialog, [this, dialog] { saveRecordingNaming(dialog); });
    connect(dialog->retryButton(), &QAbstractButton::clicked, dialog,
            [this, dialog] { retryUnfinishedNaming(dialog); });
    dialog->exec();
    m_namingEditor = nullptr;
    delete dialog;
}

// The recovery runs elevated on a thread of its own; its message goes to the
// editor and the button comes back, each only while it still exists.
void QtExtensionWindow::retryUnfinishedNaming(materials::NamingDialog* dialog) {
    QPointer<materials::NamingEditor> editor = dialog->editor();
    QPointer<QAbstractButton> button = dialog->retryButton();
    button->setEnabled(false);
    const std::filesystem::path resultFile = appDataDirectory() / (L"naming-recovery-" + newOperationId() + L".json");
    const std::filesystem::path journalRoot = appDataDirectory() / L"naming-sessions";
    QThread* thread = QThread::create([editor, button, resultFile, journalRoot] {
        QString message;
        try {
            StartedProcess child = launchElevated({L"--control", L"recording-naming-recover", L"--journal-root",
                                                   journalRoot.wstring(), L"--result", resultFile.wstring()});
            if (child.process.wait(30000) != platform::WaitStatus::Signaled) {
                message = QStringLiteral("素材整理仍在进行，请稍后查看结果");
            } else {
                const nlohmann::json result = readJsonFile(resultFile);
                if (result.value("ok", false)) {
                    message = QString::fromStdString(result.at("data").value("warning", std::string()));
                    if (message.isEmpty()) message = QStringLiteral("已检查对应记录，已关闭且身份一致的文件已处理。");
                } else {
                    message = QString::fromStdString(result.value("error", std::string()));
                    if (message.isEmpty()) message = QStringLiteral("素材整理失败，请稍后重试");
                }
            }
        } catch (...) {
            message = QStringLiteral("未完成整理，请确认系统权限或关闭占用程序后重试。");
        }
        if (!editor) return;
        QMetaObject::invokeMethod(
            qApp,
            [editor, button, message] {
                if (editor) editor->showValidationError(message);
                if (button) button->setEnabled(true);
            },
            Qt::QueuedConnection);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void QtExtensionWindow::saveRecordingNaming(materials::NamingDialog* dialog) {
    materials::NamingEditor* editor = dialog->editor();
    const materials::NamingConfig edited = editor->config();
    const std::string error = materials::validateNamingConfig(edited);
    if (!error.empty()) {
        editor->showValidationError(QString::fromStdString(error));
        return;
    }
    const materials::NamingConfig kept = m_namingConfig;
    m_namingConfig = edited;
    try {
        saveSettings(currentSettings());
    } catch (...) {
        m_namingConfig = kept;
        editor->showValidationError(QStringLiteral("设置未保存，请检查权限后重试。"));
        return;
    }
    m_lastAppliedAccount.reset();
    refreshNamingSummary();
    dialog->accept();
}

void QtExtensionWindow::showRecordingNotes() {
    QMessageBox box(QMessageBox::Information, QStringLiteral("录制说明"),
                    QStringLiteral("跟随模式随主直播开始和结束；立即模式只开始录像，不会开播。\n"
                                   "录像格式、质量和目录沿用 Webcast Mate 设置，变更从下一段生效。\n"
                                   "不会接管已有录制；手动结束录像或关闭 Webcast Mate 会停止本次任务。\n"
                                   "连线及游戏等特殊模式尚未验证，重要录制请先测试。"),
                    QMessageBox::NoButton, this);
    box.setStyleSheet(messageBoxStyleSheet());
    box.addButton(QStringLiteral("知道了"), QMessageBox::AcceptRole);
    box.exec();
}

// ---------------------------------------------------------------------------
// Tray and settings

void QtExtensionWindow::createTrayIcon() {
    m_trayIcon = new QSystemTrayIcon(this);
    m_trayIcon->setIcon(m_windowIcon.isNull() ? windowIcon() : m_windowIcon);
    m_trayIcon->setToolTip(QStringLiteral("Vantrel"));

    auto* menu = new Menu(QString(), this);
    menu->setObjectName(QStringLiteral("trayMenu"));
    QAction* open = menu->addAction(QStringLiteral("打开Vantrel"));
    m_trayOutputAction = menu->addAction(QStringLiteral("启动 Loomcam 主画布输出"));
    QAction* recording = menu->addAction(QStringLiteral("分段录制设置"));
    QAction* update = menu->addAction(QStringLiteral("检查软件更新"));
    menu->addSeparator();
    m_trayAutoStartAction = menu->addAction(QStringLiteral("登录 Windows 后自动启动"));
    m_trayAutoStartAction->setCheckable(true);
    m_trayAutoStartAction->setChecked(isAutoStartEnabled());
    menu->addSeparator();
    QAction* quit = menu->addAction(QStringLiteral("退出"));

    connect(open, &QAction::triggered, this, [this] { bringToFront(); });
    connect(m_trayOutputAction, &QAction::triggered, this, [this] { onTrayOutputTriggered(); });
    connect(recording, &QAction::triggered, this, [this] {
        showPage(RecordingPage);
        bringToFront();
    });
    connect(update, &QAction::triggered, this, [this] { showAndActivate(); });
    connect(m_trayAutoStartAction, &QAction::toggled, this, [this](bool checked) { onTrayAutoStartToggled(checked); });
    connect(quit, &QAction::triggered, this, [this] { exitApplication(); });
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) showAndActivate();
    });
    m_trayIcon->setContextMenu(menu);
    m_trayIcon->show();
}

void QtExtensionWindow::loadSettingsIntoControls() {
    // Loading must never write the settings back: the handlers stay quiet until the end.
    const QSignalBlocker blockInstance(m_instanceCombo);
    const QSignalBlocker blockTimeout(m_offlineTimeoutCombo);
    const QSignalBlocker blockStartMode(m_outputStartModeCombo);
    const QSignalBlocker blockInterval(m_recordingIntervalBox);
    const QSignalBlocker blockRecordingMode(m_recordingModeCombo);

    const AppSettings settings = loadSettings();
    try {
        m_namingConfig = settings.recordingNaming;
        if (m_namingConfig.is_object()) m_namingConfig["accountSource"] = "automatic";
        m_namingConfig = materials::applyAutomaticAccount(m_namingConfig, "");
    } catch (...) {
        // Rules that cannot be normalised keep what was assigned.
    }
    refreshNamingSummary();
    if (!settings.webcastInstallRoot.empty()) m_webcastInstallRoot = normalizedRootPath(settings.webcastInstallRoot);
    m_installRootEdit->setText(m_webcastInstallRoot.empty() ? QString()
                                                            : QDir::toNativeSeparators(fromWide(m_webcastInstallRoot)));
    m_selectedInstance = settings.instance;
    const int timeoutIndex = settings.offlineTimeoutSeconds == 60    ? 0
                             : settings.offlineTimeoutSeconds == 900 ? 2
                             : settings.offlineTimeoutSeconds == 0   ? 3
                                                                     : 1;
    m_offlineTimeoutCombo->setCurrentIndex(timeoutIndex);
    m_outputStartModeCombo->setCurrentIndex(settings.vcamFollowWebcast ? 1 : 0);
    m_recordingIntervalBox->setValue(settings.recordingIntervalMinutes);
    m_recordingModeCombo->setCurrentIndex(settings.recordingFollowLive ? 0 : 1);
    syncAutoStartControls();
}

void QtExtensionWindow::syncAutoStartControls() {
    const bool enabled = isAutoStartEnabled();
    if (m_autoStartCheck) {
        const QSignalBlocker block(m_autoStartCheck);
        m_autoStartCheck->setChecked(enabled);
    }
    if (m_trayAutoStartAction) {
        const QSignalBlocker block(m_trayAutoStartAction);
        m_trayAutoStartAction->setChecked(enabled);
    }
    if (m_autoStartPill) {
        if (enabled)
            setStatePill(m_autoStartPill, QStringLiteral("已开启"), QStringLiteral("success"));
        else
            setStatePill(m_autoStartPill, QStringLiteral("未开启"), QStringLiteral("neutral"));
    }
}

namespace {

void showSettingFailure(QWidget* parent, const std::exception& error) {
    QMessageBox::critical(parent, QStringLiteral("设置失败"), fromWide(userFacingErrorText(utf8ToWide(error.what()))),
                          QMessageBox::Ok);
}

}  // namespace

void QtExtensionWindow::onAutoStartToggled(bool checked) {
    try {
        setAutoStart(checked);
        syncAutoStartControls();
    } catch (const std::exception& error) {
        showSettingFailure(this, error);
        syncAutoStartControls();
    }
}

void QtExtensionWindow::onTrayAutoStartToggled(bool checked) {
    try {
        setAutoStart(checked);
        syncAutoStartControls();
    } catch (const std::exception& error) {
        // The message shows over a visible window even when the change came from the tray.
        syncAutoStartControls();
        showNormal();
        raise();
        showSettingFailure(this, error);
    }
}

AppSettings QtExtensionWindow::currentSettings() const {
    AppSettings settings;
    const QVariant instance = m_instanceCombo->currentData();
    settings.instance = instance.isValid() ? instance.toInt() : m_selectedInstance;
    const int timeoutIndex = std::clamp(m_offlineTimeoutCombo->currentIndex(), 0, 3);
    settings.offlineTimeoutSeconds = kOfflineTimeoutSeconds[static_cast<size_t>(timeoutIndex)];
    settings.vcamFollowWebcast = m_outputStartModeCombo->currentIndex() == 1;
    settings.recordingIntervalMinutes = static_cast<int32_t>(m_recordingIntervalBox->value());
    settings.recordingFollowLive = m_recordingModeCombo->currentIndex() == 0;
    settings.recordingNaming = m_namingConfig;
    settings.webcastInstallRoot = m_webcastInstallRoot;
    return settings;
}

// A control that looks saved but is lost at the next start would be a silent
// failure: a failed write shows a short line above the pages and goes to the
// user event log. The next successful write clears the line.
bool QtExtensionWindow::saveCurrentSettings() {
    try {
        saveSettings(currentSettings());
        m_settingsErrorLabel->hide();
        m_settingsErrorLabel->clear();
        return true;
    } catch (const std::exception& error) {
        appendUserEvent(L"设置保存失败：" + utf8ToWide(error.what()));
    } catch (...) {
        appendUserEvent(L"设置保存失败");
    }
    m_settingsErrorLabel->setText(QStringLiteral("设置未能保存，重新启动后将恢复为之前的设置。"));
    m_settingsErrorLabel->show();
    return false;
}

void QtExtensionWindow::persistControlSettings() {
    saveCurrentSettings();
    refreshUi();
}

void QtExtensionWindow::saveControlSettings() {
    saveCurrentSettings();
}

void QtExtensionWindow::onRecordingIntervalChanged(double minutes) {
    const QSignalBlocker block(m_recordingIntervalBox);
    m_recordingIntervalBox->setValue(std::clamp(std::round(minutes), 1.0, 180.0));
    saveCurrentSettings();
}

void QtExtensionWindow::applyWebcastRootField() {
    const QString text = QDir::toNativeSeparators(m_installRootEdit->text().trimmed());
    m_installRootEdit->setText(text);
    m_webcastInstallRoot = normalizedRootPath(text.toStdWString());
    m_versionDirectory.clear();
    ++m_inspectionGeneration;
    m_inspectionAvailable = false;
    m_lastInspectionResultNs = 0;
    try {
        saveSettings(currentSettings());
        m_settingsErrorLabel->hide();
    } catch (const std::exception& error) {
        appendUserEvent(L"设置保存失败：" + utf8ToWide(error.what()));
        QMessageBox::critical(this, QStringLiteral("保存路径失败"),
                              fromWide(userFacingErrorText(utf8ToWide(error.what()))), QMessageBox::Ok);
    }
    refreshUi();
}

void QtExtensionWindow::browseInstallRoot() {
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("选择 Webcast Mate 安装根目录"),
                                                             m_installRootEdit->text());
    if (chosen.isEmpty()) return;
    m_installRootEdit->setText(QDir::toNativeSeparators(chosen));
    applyWebcastRootField();
}

// ---------------------------------------------------------------------------
// Refresh and actions

void QtExtensionWindow::onTick() {
    ++m_uiHeartbeatCount;
    refreshUi();
}

void QtExtensionWindow::refreshUi() {
    if (m_previewMode) return;
    syncAutoStartControls();
    if (m_namingEditor) m_namingEditor->setAutomaticAccount(m_accountName, m_accountStatus);
    if (!m_recordingOperationBusy && !m_recordingProcess) refreshNamingSummary();
    refreshRecordingStatus();
}

void QtExtensionWindow::openVcamInstallPage() {
    if (m_previewMode) {
        m_previewOpenedUrl = kVcamInstallPageUrl.toStdWString();
        return;
    }
    const bool opened = QDesktopServices::openUrl(QUrl(kVcamInstallPageUrl));
    m_installHintLabel->setText(opened ? QString()
                                       : QStringLiteral("无法打开浏览器，请手动访问：") + kVcamInstallPageUrl);
    m_installHintLabel->setVisible(!opened);
}

void QtExtensionWindow::onOutputButtonClicked() {
    if (isOutputSessionLive() || !m_vcamInstallation.needsInstallation()) {
        m_followArmed = false;
        beginBridge(!isOutputSessionLive());
    } else {
        openVcamInstallPage();
    }
}

void QtExtensionWindow::onTrayOutputTriggered() {
    // Unlike the page's button, the tray leaves the follow start armed.
    if (isOutputSessionLive() || !m_vcamInstallation.needsInstallation()) {
        beginBridge(!isOutputSessionLive());
        return;
    }
    showPage(OutputPage);
    bringToFront();
    openVcamInstallPage();
}

void QtExtensionWindow::beginBridge(bool start) {
    if (start && !m_vcamInstallation.isInstanceUsable(currentSettings().instance)) {
        showPage(OutputPage);
        bringToFront();
        if (m_vcamInstallation.needsInstallation()) openVcamInstallPage();
        return;
    }
    const AppSettings settings = currentSettings();
    try {
        saveSettings(settings);
    } catch (...) {
        // The operation does not depend on the saved copy.
    }
    if (start) {
        runAsync(
            QStringLiteral("正在启动主画布输出"),
            [settings] {
                startMainCanvasOutput(settings);
                return QStringLiteral("Loomcam 主画布输出已经启动。");
            },
            false);
    } else {
        runAsync(
            QStringLiteral("正在停止主画布输出"),
            [] {
                stopMainCanvasOutput();
                return QStringLiteral("Loomcam 主画布输出已停止，实例已经释放。");
            },
            false);
    }
}

void QtExtensionWindow::runAsync(const QString& title, std::function<QString()> work, bool quitOnSuccess) {
    if (m_busy) return;
    m_busy = true;
    m_busyTitle = title;
    refreshUi();
    QPointer<QtExtensionWindow> self(this);
    QThread* thread = QThread::create([self, work = std::move(work), quitOnSuccess] {
        bool ok = false;
        QString message;
        try {
            message = work();
            ok = true;
        } catch (const std::exception& error) {
            message = fromWide(userFacingErrorText(utf8ToWide(error.what())));
        } catch (...) {
            message = fromWide(userFacingErrorText(L""));
        }
        // The outcome goes to the application object, which outlives the window;
        // whether the window still exists is asked on the GUI thread.
        QMetaObject::invokeMethod(
            qApp,
            [self, ok, message, quitOnSuccess] {
                if (self) self->deliverOutcome(ok, message, quitOnSuccess);
            },
            Qt::QueuedConnection);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void QtExtensionWindow::deliverOutcome(bool ok, const QString& message, bool quitOnSuccess) {
    m_busy = false;
    m_busyTitle.clear();
    if (ok && quitOnSuccess) {
        if (m_trayIcon) m_trayIcon->hide();
        QCoreApplication::quit();
        return;
    }
    ++m_inspectionGeneration;
    m_inspectionAvailable = false;
    m_lastInspectionResultNs = 0;
    refreshUi();
    if (!ok) {
        QMessageBox::critical(this, QStringLiteral("操作失败"), message, QMessageBox::Ok);
        showNormal();
        raise();
        return;
    }
    if (m_trayIcon) m_trayIcon->showMessage(QStringLiteral("Vantrel"), message, QSystemTrayIcon::Information, 4500);
}

void QtExtensionWindow::exitApplication() {
    if (m_recordingOperationBusy || m_recordingProcess) {
        try {
            if (m_recordingStopEvent.valid()) m_recordingStopEvent.set();
        } catch (...) {
            // The box below still tells the user; the supervisor ends with this process anyway.
        }
        QMessageBox::information(
            this, QStringLiteral("正在结束录制"),
            QStringLiteral("正在停止分段并等待文件保存。任务结束后即可退出；已保存的录像会保留。"));
        return;
    }
    if (m_busy) {
        QMessageBox::information(this, QStringLiteral("操作进行中"), QStringLiteral("请等待当前操作完成后再退出。"));
        return;
    }
    if (!isOutputSessionLive()) {
        if (m_trayIcon) m_trayIcon->hide();
        QCoreApplication::quit();
        return;
    }
    OutputExitDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    runAsync(
        QStringLiteral("正在安全停止输出"),
        [] {
            stopMainCanvasOutput();
            return QStringLiteral("输出已安全停止。");
        },
        true);
}

// ---------------------------------------------------------------------------
// Recording launch and stop

void QtExtensionWindow::toggleRecording() {
    if (m_recordingOperationBusy) return;
    if (m_recordingProcess) {
        try {
            if (m_recordingStopEvent.valid()) m_recordingStopEvent.set();
        } catch (...) {
            // The supervisor also ends with this process; the refresh shows what happened.
        }
        m_recordingButton->setEnabled(false);
        m_recordingButton->setText(QStringLiteral("正在停止并保存…"));
        return;
    }
    if (materials::needsAutomaticAccount(m_namingConfig) && m_accountName.isEmpty()) {
        QMessageBox::information(this, QStringLiteral("等待账号名称"), m_accountStatus);
        return;
    }
    if (const std::string readiness = materials::namingReadinessError(m_namingConfig); !readiness.empty()) {
        QMessageBox::warning(this, QStringLiteral("请检查素材命名设置"), QString::fromStdString(readiness));
        return;
    }

    const std::filesystem::path statusFile = appDataDirectory() / L"segmented-recording-status.json";
    traceRecordingStatusEvent(statusFile, "recording_launch_requested", "", 0);
    // The stop event and the request file are named by separate ids, so knowing
    // one name never lets anyone guess the other.
    const std::string stopEventName = "Local\\Tovask.RecordingStop." + wideToUtf8(newOperationId());
    m_recordingStopEvent.close();
    try {
        m_recordingStopEvent = platform::Event::create(stopEventName, platform::Event::Reset::Manual, false);
    } catch (...) {
        m_recordingStopEvent.close();
    }
    if (!m_recordingStopEvent.valid()) {
        QMessageBox::critical(this, QStringLiteral("无法启动"), QStringLiteral("无法建立录制控制，请重试"));
        return;
    }

    m_recordingOperationBusy = true;
    m_recordingButton->setEnabled(false);
    m_recordingIntervalBox->setEnabled(false);
    m_recordingModeCombo->setEnabled(false);
    m_namingSummary->editButton()->setEnabled(false);
    m_recordingButton->setText(QStringLiteral("正在启动…"));
    m_recordingSupervisorPid = 0;
    m_recordingDetailLabel->setText(QStringLiteral("正在检查录制设置，可能需要确认系统权限。"));

    const int intervalSeconds = static_cast<int>(std::trunc(m_recordingIntervalBox->value())) * 60;
    const bool followLive = m_recordingModeCombo->currentIndex() == 0;
    const std::filesystem::path requestFile = appDataDirectory() / (L"recording-naming-" + newOperationId() + L".json");
    const std::vector<std::wstring> arguments = {L"--control",          L"recording-supervise",
                                                 L"--status",           statusFile.wstring(),
                                                 L"--stop-event",       utf8ToWide(stopEventName),
                                                 L"--parent-pid",       std::to_wstring(platform::currentProcessId()),
                                                 L"--interval-seconds", std::to_wstring(intervalSeconds),
                                                 L"--follow-live",      followLive ? L"1" : L"0",
                                                 L"--naming-request",   requestFile.wstring()};
    const materials::NamingConfig naming = m_namingConfig;
    const std::string accountKey = m_accountProcessKey.toStdString();
    QPointer<QtExtensionWindow> self(this);
    QThread* thread = QThread::create([self, arguments, naming, requestFile, accountKey] {
        std::shared_ptr<StartedProcess> process;
        QString error;
        if (materials::needsAutomaticAccount(naming) && materials::observeWebcastMateProcess().key != accountKey) {
            error = QStringLiteral("Webcast Mate 已重新启动，正在更新账号名称，请稍后重试。");
        } else {
            try {
                writeJsonFile(requestFile, naming);
                process = std::make_shared<StartedProcess>(launchElevated(arguments));
            } catch (...) {
                error = QStringLiteral("未获得所需的系统权限，录制任务没有启动");
            }
        }
        QMetaObject::invokeMethod(
            qApp,
            [self, process, error] {
                if (self) self->finishRecordingLaunch(process, error);
            },
            Qt::QueuedConnection);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void QtExtensionWindow::finishRecordingLaunch(std::shared_ptr<StartedProcess> process, const QString& error) {
    m_recordingOperationBusy = false;
    if (error.isEmpty()) {
        m_recordingProcess = std::move(process);
        m_recordingSupervisorPid = m_recordingProcess->processId;
    } else {
        m_recordingDetailLabel->setText(error);
        m_recordingStopEvent.close();
    }
    refreshRecordingStatus();
}

// Follows the supervisor this window started: releases it once it has ended
// and sets which recording controls may be used.
void QtExtensionWindow::refreshRecordingStatus() {
    if (!m_recordingButton || m_recordingOperationBusy) return;
    const bool alive = m_recordingProcess && m_recordingProcess->process.wait(0) == platform::WaitStatus::Timeout;
    bool stopping = false;
    if (!alive) {
        m_recordingProcess.reset();
        m_recordingStopEvent.close();
    } else {
        stopping = m_recordingStopEvent.valid() && m_recordingStopEvent.wait(0) == platform::WaitStatus::Signaled;
    }
    const bool accountReady = !(materials::needsAutomaticAccount(m_namingConfig) && m_accountName.isEmpty());
    m_recordingButton->setEnabled(!stopping && (alive || accountReady));
    m_recordingButton->setText(stopping       ? QStringLiteral("正在停止并保存…")
                               : alive        ? QStringLiteral("停止分段录制")
                               : accountReady ? QStringLiteral("启用分段录制")
                                              : QStringLiteral("等待账号名称"));
    m_recordingIntervalBox->setEnabled(!alive);
    m_recordingModeCombo->setEnabled(!alive);
    m_namingSummary->editButton()->setEnabled(!alive);
}

// ---------------------------------------------------------------------------
// Local 4K canvas operation

void QtExtensionWindow::begin4KOperation() {
    if (m_webcastInstallRoot.empty() || m_versionDirectory.empty()) {
        QMessageBox::warning(this, QStringLiteral("无法执行"),
                             QStringLiteral("请先选择有效的 Webcast Mate webcast_mate 安装目录。"));
        return;
    }
    if (isWebcastMateRunning()) {
        QMessageBox::warning(this, QStringLiteral("无法执行"), QStringLiteral("请先完全退出 Webcast Mate，再重试。"));
        return;
    }
    const bool enable = m_inspection.state == 1;
    QMessageBox confirm(QMessageBox::Warning,
                        enable ? QStringLiteral("启用本地 4K 画布选项") : QStringLiteral("恢复官方分辨率选项"),
                        enable ? QStringLiteral("即将为当前 Webcast Mate 版本加入 3840 × 2160 本地画布选项。\n\n"
                                                "操作前会逐文件保存原始副本；此功能仅供本地预览和虚拟摄像机使用，"
                                                "请勿用于官方推流。是否继续？")
                               : QStringLiteral("即将使用逐文件原始备份恢复当前版本的官方分辨率选项。是否继续？"),
                        QMessageBox::NoButton, this);
    QPushButton* proceed = confirm.addButton(QStringLiteral("继续"), QMessageBox::AcceptRole);
    QPushButton* cancel = confirm.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    confirm.setDefaultButton(cancel);
    confirm.setEscapeButton(cancel);
    confirm.exec();
    if (confirm.clickedButton() != proceed) return;

    // An earlier run's result must never decide this one.
    const std::filesystem::path resultFile = appDataDirectory() / L"webcast-4k-control-result.json";
    std::error_code ignored;
    std::filesystem::remove(resultFile, ignored);
    const std::vector<std::wstring> arguments = {L"--webcast-4k-config",
                                                 enable ? L"enable" : L"restore",
                                                 L"--webcast-install-root",
                                                 m_webcastInstallRoot,
                                                 L"--backup-root",
                                                 webcast4kBackupDirectory().wstring(),
                                                 L"--result",
                                                 resultFile.wstring()};
    runAsync(
        enable ? QStringLiteral("正在启用本地 4K 选项") : QStringLiteral("正在恢复官方分辨率选项"),
        [arguments, resultFile] {
            const uint32_t exitCode = runElevatedAndWait(arguments, 60000);
            nlohmann::json result = nlohmann::json::object();
            try {
                result = readJsonFile(resultFile);
            } catch (...) {
                // No readable result: the operation failed below.
            }
            if (!result.is_object()) result = nlohmann::json::object();
            if (exitCode == 0 && result.value("success", false)) {
                const QString message = QString::fromStdString(result.value("message", std::string()));
                return message.isEmpty() ? QStringLiteral("操作已经完成") : message;
            }
            const std::string error = result.value("error", std::string());
            throw std::runtime_error(error.empty() ? std::string("4K 配置执行器未成功完成") : error);
        },
        false);
}

}  // namespace

std::unique_ptr<QWidget> createMainWindow(const MainWindowOptions& options) {
    return std::make_unique<QtExtensionWindow>(options.startHidden, options.capturePath, options.startTick,
                                               options.initialInspectionDelayMs, options.previewNamingConfig);
}

void showAndActivateMainWindow(QWidget* window) {
    if (auto* main = dynamic_cast<QtExtensionWindow*>(window)) main->showAndActivate();
}

void setLocal4kTargetForTesting(QWidget* window, const std::wstring& installRoot, const std::wstring& versionDirectory,
                                int inspectionState) {
    if (auto* main = dynamic_cast<QtExtensionWindow*>(window))
        main->setLocal4kTargetForTesting(installRoot, versionDirectory, inspectionState);
}

void showMainWindowPage(QWidget* window, int pageIndex) {
    if (auto* main = dynamic_cast<QtExtensionWindow*>(window)) main->showPage(pageIndex);
}

}  // namespace tovask::ui
