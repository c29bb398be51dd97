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
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <tuple>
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
#include "app/output/vcam_occupancy.h"
#include "app/recording/naming/account_observation.h"
#include "app/recording/naming/naming_config.h"
#include "app/recording/naming/naming_validation.h"
#include "app/recording/recording_status.h"
#include "app/updates/release_identity.h"
#include "app/updates/update_service.h"
#include "app/webcast4k/inspection.h"
#include "app/webcast4k/installation_discovery.h"
#include "app/window/application_theme.h"
#include "app/window/button.h"
#include "app/window/focus_return.h"
#include "app/window/install_root_picker.h"
#include "app/window/menu.h"
#include "app/window/naming_dialog.h"
#include "app/window/naming_editor.h"
#include "app/window/naming_summary.h"
#include "app/window/output_exit_dialog.h"
#include "app/window/window_state_display.h"
#include "kit/basicinput/check_box.h"
#include "kit/basicinput/combobox/combo_box.h"
#include "kit/dialogs_flyouts/dialog.h"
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
    return normalizeInstallRootText(text, kNativePathStyle).root;
}

UpdateDialogHooks& updateDialogHooks() {
    static UpdateDialogHooks hooks;
    return hooks;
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
    updates::Service* updateService() const { return m_updateService; }
    QAbstractButton* setLocal4kTargetForTesting(const std::wstring& installRoot, const std::wstring& versionDirectory,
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
    void createUpdateService();
    void onUpdateStateChanged();
    void openVcamInstallPage();
    void onOutputButtonClicked();
    void onTrayOutputTriggered();
    void beginBridge(bool start);
    void runAsync(const QString& title, std::function<QString()> work, bool quitOnSuccess);
    void deliverOutcome(bool ok, const QString& message, bool quitOnSuccess);
    void exitApplication();
    void showBalloon(const QString& title, const QString& message, int durationMs);
    std::function<void(const QString& title, const QString& message)> m_balloonObserver;

public:
    void setBalloonObserver(std::function<void(const QString& title, const QString& message)> observer) {
        m_balloonObserver = std::move(observer);
    }

private:
    void bringToFront();

    // Background reads and status displays.
    void refreshAutomaticAccount();
    void refreshCompanionProcesses();
    void refreshRecordingStatus();
    void reconcileQtState();
    void onReconcileFinished(bool ok, bool offlineTimeoutSeen);
    void refreshVcamInstallation();
    void applyVcamInstallation(const vcam::Installation& installation);
    void request4KInspection();
    void apply4KInspection(uint64_t generation, const std::wstring& root, const std::wstring& versionDirectory,
                           const webcast4k::Inspection& inspection);
    void refresh4KPage();
    void followStart();
    void writeCaptureDiagnostics();

public:
    void captureWindowScreenshot(const QString& imagePath);
    void adoptRecordingSupervisor(std::shared_ptr<StartedProcess> process, platform::Event stopEvent);

private:
    QIcon m_windowIcon;
    updates::Service* m_updateService = nullptr;
    QPointer<fluent::dialogs_flyouts::Dialog> m_updateDialog;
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
    bool m_recordingOperationBusy = false;
    uint32_t m_recordingSupervisorPid = 0;
    // The naming request of the running supervisor, until it has been read.
    std::filesystem::path m_recordingRequestFile;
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
    std::future<materials::AccountObservation> m_accountFuture;
    std::future<vcam::Installation> m_installationFuture;
    platform::Event m_recordingStopEvent;
    // The companion's processes, read on a thread: a process-list snapshot
    // takes longer than a tick may spend. Unknown counts as Webcast Mate running,
    // so that nothing that needs it closed is offered blind.
    std::future<std::pair<bool, bool>> m_companionFuture;
    bool m_mediaServiceRunning = false;
    bool m_webcastMateRunning = true;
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
    createUpdateService();

    setStatePill(m_headerStatePill, QStringLiteral("正在准备"), QStringLiteral("waiting"));
    setStatePill(m_local4kStatePill, QStringLiteral("正在检查"), QStringLiteral("waiting"));
    m_outputButton->setEnabled(false);
    m_local4kActionButton->setEnabled(false);
    if (m_trayOutputAction) m_trayOutputAction->setEnabled(false);

    m_tickTimer = new QTimer(this);
    m_tickTimer->setObjectName(QStringLiteral("tickTimer"));
    connect(m_tickTimer, &QTimer::timeout, this, [this] { onTick(); });
    m_tickTimer->start(1000);

    if (!startHidden) show();
    QTimer::singleShot(0, this, [this] { refreshUi(); });
}

QtExtensionWindow::~QtExtensionWindow() {
    if (!m_recordingRequestFile.empty()) {
        std::error_code ignored;
        std::filesystem::remove(m_recordingRequestFile, ignored);
    }
    delete m_updateDialog.data();
    if (m_updateService) {
        // The service's last notifications must not reach a half-destroyed window.
        m_updateService->onStateChanged = nullptr;
        m_updateService->onOfferWithdrawn = nullptr;
        delete m_updateService;
        m_updateService = nullptr;
    }
}

void QtExtensionWindow::createUpdateService() {
    m_updateService = new updates::Service(fromWide(appDataDirectory().wstring()), this);
    m_updateService->canInstall = [this] {
        return !m_busy && !m_recordingOperationBusy && !m_recordingProcess && !isOutputSessionLive() &&
               !isProcessRunning(L"loomcam-spout-publisher.exe");
    };
    m_updateService->onInstallerLaunched = [this] {
        if (m_trayIcon) m_trayIcon->hide();
        QCoreApplication::quit();
    };
    m_updateService->onOfferWithdrawn = [this] {
        if (m_updateDialog) m_updateDialog->reject();
    };
    m_updateService->onStateChanged = [this] { onUpdateStateChanged(); };
    QTimer::singleShot(2000, m_updateService, [service = m_updateService] { service->check(false); });
}

void QtExtensionWindow::onUpdateStateChanged() {
    const updates::Service& service = *m_updateService;
    if (m_updateStatusLabel) m_updateStatusLabel->setText(service.message);
    if (m_checkUpdateButton) {
        const bool working = service.state == QLatin1String("checking") ||
                             service.state == QLatin1String("downloading") ||
                             service.state == QLatin1String("installing");
        m_checkUpdateButton->setEnabled(!working);
    }
    if (m_viewUpdateButton) m_viewUpdateButton->setVisible(updates::isNewerRelease(service.offer));
    if (m_updateDialog && updateDialogHooks().refresh) updateDialogHooks().refresh(m_updateDialog);
    if (service.promptPending && isVisible() && !isMinimized() && !m_busy && !QApplication::activeModalWidget())
        openUpdateDialog();
}

void QtExtensionWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (m_capturePath && m_firstPaintMs == 0) {
        m_firstPaintMs = static_cast<int64_t>(platform::tickCountMs() - m_startTick);
        writeCaptureDiagnostics();
    }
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

void QtExtensionWindow::showAndActivate() {
    bringToFront();
    update();
    if (m_updateService && m_updateService->promptPending) QTimer::singleShot(0, this, [this] { openUpdateDialog(); });
}

void QtExtensionWindow::openUpdateDialog() {
    if (!m_updateService || !updates::isNewerRelease(m_updateService->offer) || !isVisible() || isMinimized()) return;
    m_updateService->promptPending = false;
    if (m_updateDialog) {
        m_updateDialog->show();
        return;
    }
    if (!updateDialogHooks().create) return;
    m_updateDialog = updateDialogHooks().create(m_updateService, this);
    m_updateDialog->setAttribute(Qt::WA_DeleteOnClose);
    m_updateDialog->open();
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
        if (m_updateService) m_updateService->check(true);
    });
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

namespace {

// A recovery that outlasts the window's wait still writes its result; it is removed once written.
constexpr uint32_t kLateRecoveryWaitMs = 600000;

bool statusOfSupervisor(const std::optional<nlohmann::json>& status, uint32_t pid) {
    if (!status || !status->is_object()) return false;
    const auto written = status->find("pid");
    return written != status->end() && written->is_number_unsigned() && written->get<uint64_t>() == pid;
}

// Request and result files hold the naming rules with the account name: each
// goes as soon as the other side is done with it. A child still running is
// waited for first, up to `waitMs`, so its late write is removed too.
void removeRequestOrResultFile(const std::filesystem::path& file, const StartedProcess& child, uint32_t waitMs) {
    try {
        if (child.process.valid()) child.process.wait(waitMs);
    } catch (...) {
    }
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

}  // namespace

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
        StartedProcess child;
        try {
            child = launchElevated({L"--control", L"recording-naming-recover", L"--journal-root", journalRoot.wstring(),
                                    L"--result", resultFile.wstring()});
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
        if (editor) {
            QMetaObject::invokeMethod(
                qApp,
                [editor, button, message] {
                    if (editor) editor->showValidationError(message);
                    if (button) button->setEnabled(true);
                },
                Qt::QueuedConnection);
        }
        removeRequestOrResultFile(resultFile, child, kLateRecoveryWaitMs);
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
    connect(update, &QAction::triggered, this, [this] {
        // The answer appears on the settings page: show it there.
        showPage(SettingsPage);
        showAndActivate();
        if (m_updateService) m_updateService->check(true);
    });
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
    const InstallRootText typed = normalizeInstallRootText(m_installRootEdit->text().toStdWString(), kNativePathStyle);
    m_installRootEdit->setText(fromWide(typed.fieldText));
    m_webcastInstallRoot = typed.root;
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
    const QString chosen = pickFolder(this, installRootPickRequest(m_installRootEdit->text()));
    if (chosen.isEmpty()) return;
    m_installRootEdit->setText(QDir::toNativeSeparators(chosen));
    applyWebcastRootField();
}

// ---------------------------------------------------------------------------
// Refresh and actions

namespace {

constexpr std::wstring_view kMediaServiceImage = L"MediaSDK_Server.exe";

// Threads of the window still running; tests wait for none before they end.
std::atomic<int> g_windowWorkers{0};

int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Throttling stamps: 0 means due at once.
bool isDue(int64_t lastNs, std::chrono::seconds interval) {
    return lastNs == 0 || steadyNowNs() - lastNs >= std::chrono::nanoseconds(interval).count();
}

template <typename T>
bool isFinished(const std::future<T>& future) {
    return future.valid() && future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Runs `work` on a thread of its own. What it returns is called with the
// window on the GUI thread. The call is posted to the application object,
// which outlives every window, and the window is looked up there, so a window
// destroyed meanwhile is simply skipped.
template <typename Window>
void startWindowWorker(Window* window, std::function<std::function<void(Window&)>()> work) {
    QPointer<Window> self(window);
    ++g_windowWorkers;
    QThread* thread = QThread::create([self = std::move(self), work = std::move(work)]() mutable {
        std::function<void(Window&)> deliver;
        try {
            deliver = work();
        } catch (...) {
            // A worker reports through its result; nothing escapes the thread.
        }
        if (deliver) {
            QMetaObject::invokeMethod(
                qApp,
                [self = std::move(self), deliver = std::move(deliver)] {
                    if (self) deliver(*self);
                },
                Qt::QueuedConnection);
        }
        --g_windowWorkers;
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

// After the session's processes are proven gone: removes the record and its
// files, unless the record was rewritten meanwhile (a new start). False only
// when the record stayed although it should have gone.
bool removeEndedSession(const nlohmann::json& record) {
    nlohmann::json current;
    try {
        current = readJsonFile(outputSessionRecordPath());
    } catch (...) {
        return true;
    }
    if (current != record) return true;
    removeSafeExitProof(record);
    std::error_code error;
    std::filesystem::remove(outputSessionRecordPath(), error);
    const bool removed = !error;
    std::filesystem::remove(supervisorStatusPath(), error);
    std::filesystem::remove(publisherStatusPath(), error);
    return removed;
}

QString pathLeaf(const std::wstring& path) {
    std::wstring trimmed = path;
    while (trimmed.size() > 1 && (trimmed.back() == L'\\' || trimmed.back() == L'/')) trimmed.pop_back();
    const size_t cut = trimmed.find_last_of(L"\\/");
    return fromWide(cut == std::wstring::npos ? trimmed : trimmed.substr(cut + 1));
}

}  // namespace

void QtExtensionWindow::onTick() {
    ++m_uiHeartbeatCount;
    refreshUi();
    // Whether an install may start depends on output and recording, which change without an update event.
    if (m_updateDialog && updateDialogHooks().refresh) updateDialogHooks().refresh(m_updateDialog);
    followStart();
}

// The output starts by itself at most once per appearance of the companion's
// media service; the flag re-arms when the service is gone.
void QtExtensionWindow::followStart() {
    if (m_capturePath || m_busy) return;
    const AppSettings settings = currentSettings();
    if (!m_mediaServiceRunning) {
        m_followArmed = true;
        return;
    }
    if (!m_vcamInstallation.isInstanceUsable(settings.instance) || !settings.vcamFollowWebcast || !m_followArmed)
        return;
    if (isOutputSessionLive()) return;
    if (probeVcamInstance(static_cast<uint32_t>(settings.instance))) return;
    m_followArmed = false;
    beginBridge(true);
}

void QtExtensionWindow::refreshUi() {
    if (!m_previewMode) {
        refreshCompanionProcesses();
        refreshAutomaticAccount();
        refreshRecordingStatus();
        if (!m_capturePath) reconcileQtState();
        syncAutoStartControls();
        refreshVcamInstallation();
    }

    const AppSettings settings = currentSettings();
    OutputFacts facts;
    facts.busy = m_busy;
    facts.busyTitle = m_busyTitle.toStdWString();
    facts.instance = settings.instance;
    facts.installationState = m_vcamInstallation.state;
    facts.nowMs = static_cast<uint64_t>(std::max<int64_t>(0, platform::wallClockMs()));
    if (!m_previewMode) {
        facts.live = isOutputSessionLive(&facts.record);
        facts.companionRunning = m_mediaServiceRunning;
        if (facts.live && !m_busy) {
            facts.supervisorStatus = tryReadJsonFile(supervisorStatusPath());
            facts.publisherStatus = tryReadJsonFile(publisherStatusPath());
            facts.pendingState = readPublisherPendingState(facts.record);
        } else if (!facts.live && !m_busy && m_vcamInstallation.isInstanceUsable(settings.instance)) {
            // Never while a start or stop is in flight: the operation owns the instance then.
            facts.occupant = probeVcamInstance(static_cast<uint32_t>(settings.instance));
        }
    }
    const OutputDisplay output = outputDisplay(facts);
    const bool live = facts.live;
    const bool available = m_vcamInstallation.state == vcam::Installation::State::Available;

    setStatePill(m_outputStatePill, fromWide(output.display.title), QString::fromStdString(output.display.state));
    m_outputDetailLabel->setText(fromWide(output.display.detail));
    m_canvasInfoLabel->setText(fromWide(output.canvasLine));
    m_canvasInfoLabel->setVisible(live || available);
    const bool needsInstall = !live && m_vcamInstallation.needsInstallation();
    m_outputButton->setText(needsInstall ? QStringLiteral("前往 Loomcam 官网")
                            : live       ? QStringLiteral("停止 Loomcam 主画布输出")
                                         : QStringLiteral("启动 Loomcam 主画布输出"));
    const bool actionEnabled =
        !m_busy &&
        (needsInstall || live ||
         (facts.companionRunning && !facts.occupant && m_vcamInstallation.isInstanceUsable(settings.instance)));
    m_outputButton->setEnabled(actionEnabled);
    m_instanceCombo->setEnabled(!m_busy && !live && !m_vcamInstallation.usableInstances.empty());
    const bool probing = m_installationFuture.valid();
    m_redetectButton->setVisible(!live);
    m_redetectButton->setEnabled(!m_busy && !probing);
    m_redetectButton->setText(probing ? QStringLiteral("正在检测…") : QStringLiteral("重新检测"));
    m_outputStartModeCombo->setEnabled(!m_busy && !live);
    m_offlineTimeoutCombo->setEnabled(!m_busy && !live);
    if (m_trayOutputAction) {
        m_trayOutputAction->setText(needsInstall ? QStringLiteral("安装 Loomcam（官网）")
                                    : live       ? QStringLiteral("停止 Loomcam 主画布输出")
                                                 : QStringLiteral("启动 Loomcam 主画布输出"));
        m_trayOutputAction->setEnabled(actionEnabled);
    }

    if (!m_previewMode) refresh4KPage();

    const StateDisplay header = headerDisplay(facts, output.display);
    setStatePill(m_headerStatePill, fromWide(header.title), QString::fromStdString(header.state));
}

// ---------------------------------------------------------------------------
// Background reads

void QtExtensionWindow::refreshCompanionProcesses() {
    if (isFinished(m_companionFuture)) {
        try {
            std::tie(m_mediaServiceRunning, m_webcastMateRunning) = m_companionFuture.get();
        } catch (...) {
            // Both stay as they were; the next read follows at once.
        }
    }
    if (!m_companionFuture.valid())
        m_companionFuture = std::async(std::launch::async, [] {
            return std::make_pair(isProcessRunning(kMediaServiceImage), isWebcastMateRunning());
        });
}

void QtExtensionWindow::refreshAutomaticAccount() {
    if (isFinished(m_accountFuture)) {
        materials::AccountObservation observation;
        try {
            observation = m_accountFuture.get();
        } catch (...) {
            observation = {};
            observation.process.error = "暂时无法读取账号名称";
        }
        materials::AutomaticAccountState state{m_accountProcessKey.toStdString(), m_accountName.toStdString(),
                                               m_accountStatus.toStdString()};
        materials::mergeAccountObservation(state, observation);
        m_accountProcessKey = QString::fromStdString(state.processKey);
        m_accountName = QString::fromStdString(state.accountName);
        m_accountStatus = QString::fromStdString(state.status);
    }
    if (!m_accountFuture.valid()) {
        // Until a name is known every tick reads the store; after that only a new process does.
        const std::string held = m_accountName.isEmpty() ? std::string() : m_accountProcessKey.toStdString();
        m_accountFuture = std::async(std::launch::async, [held] { return materials::readAccountObservation(held); });
    }
    if (m_namingEditor) m_namingEditor->setAutomaticAccount(m_accountName, m_accountStatus);
    if (m_recordingOperationBusy || m_recordingProcess) return;
    try {
        if (materials::automaticAccountSource(m_namingConfig) &&
            (!m_lastAppliedAccount || *m_lastAppliedAccount != m_accountName)) {
            m_namingConfig = materials::applyAutomaticAccount(m_namingConfig, m_accountName.toStdString());
            m_lastAppliedAccount = m_accountName;
        }
    } catch (...) {
        // Left as it was; the next tick tries again.
    }
    refreshNamingSummary();
}

void QtExtensionWindow::refreshVcamInstallation() {
    if (m_installationFuture.valid()) {
        if (!isFinished(m_installationFuture)) return;
        try {
            applyVcamInstallation(m_installationFuture.get());
        } catch (...) {
            // The previous installation stays; the next probe comes after the usual pause.
        }
        m_lastInstallationResultNs = steadyNowNs();
    }
    // Never while a start or stop is in flight, nor again while a session lives.
    if (m_busy) return;
    if (m_vcamInstallation.state != vcam::Installation::State::Checking && isOutputSessionLive()) return;
    if (!isDue(m_lastInstallationResultNs, std::chrono::seconds(5))) return;
    m_installationFuture = std::async(std::launch::async, [] { return vcam::probeInstallation(); });
}

void QtExtensionWindow::applyVcamInstallation(const vcam::Installation& installation) {
    const vcam::Installation previous = m_vcamInstallation;
    m_vcamInstallation = installation;
    if (installation.usableInstances == previous.usableInstances &&
        previous.state != vcam::Installation::State::Checking)
        return;
    const QSignalBlocker block(m_instanceCombo);
    const QVariant current = m_instanceCombo->currentData();
    const int remembered = current.isValid() ? current.toInt() : -1;
    m_instanceCombo->clear();
    for (const int32_t instance : installation.usableInstances)
        m_instanceCombo->addItem(QStringLiteral("Loomcam %1").arg(instance), instance);
    if (m_instanceCombo->count() == 0) {
        m_instanceCombo->addItem(QStringLiteral("暂无可用实例"));
        return;
    }
    int index = m_instanceCombo->findData(m_selectedInstance);
    if (index < 0) index = m_instanceCombo->findData(remembered);
    m_instanceCombo->setCurrentIndex(std::max(index, 0));
}

void QtExtensionWindow::reconcileQtState() {
    if (m_busy) return;
    std::error_code error;
    if (!std::filesystem::exists(outputSessionRecordPath(), error) || isOutputSessionLive()) return;
    if (!isDue(m_lastReconcileLaunchNs, std::chrono::seconds(5))) return;
    nlohmann::json record;
    try {
        record = readJsonFile(outputSessionRecordPath());
    } catch (...) {
        return;
    }
    const std::optional<nlohmann::json> status = tryReadJsonFile(supervisorStatusPath());
    const bool offlineTimeoutSeen = status && status->is_object() && status->contains("state") &&
                                    (*status)["state"].is_string() && (*status)["state"] == "offline-timeout";
    m_lastReconcileLaunchNs = steadyNowNs();
    m_busy = true;
    m_busyTitle = QStringLiteral("正在整理输出状态");
    startWindowWorker<QtExtensionWindow>(this, [record, offlineTimeoutSeen] {
        bool ok = false;
        try {
            ok = signalOutputStop(record, nullptr, nullptr);
        } catch (...) {
            ok = false;
        }
        if (ok) ok = removeEndedSession(record);
        return
            [ok, offlineTimeoutSeen](QtExtensionWindow& window) { window.onReconcileFinished(ok, offlineTimeoutSeen); };
    });
}

void QtExtensionWindow::onReconcileFinished(bool ok, bool offlineTimeoutSeen) {
    m_busy = false;
    m_busyTitle.clear();
    if (ok && offlineTimeoutSeen)
        showBalloon(QStringLiteral("主画布输出已自动停止"),
                    QStringLiteral("Webcast Mate 离线等待已超时，Loomcam 占用已经释放。"), 4000);
    refreshUi();
}

void QtExtensionWindow::request4KInspection() {
    if (m_busy || m_inspectionInFlight) return;
    if (!isDue(m_lastInspectionResultNs, std::chrono::seconds(10))) return;
    m_inspectionInFlight = true;
    const uint64_t generation = m_inspectionGeneration;
    const std::wstring root = m_webcastInstallRoot;
    const std::shared_ptr<webcast4k::InspectionCache> cache = m_inspectionCache;
    const bool clearCache = m_lastInspectionResultNs == 0;
    const int delayMs = m_initialInspectionDoneMs != 0 ? 0 : m_initialInspectionDelayMs;
    startWindowWorker<QtExtensionWindow>(this, [generation, root, cache, clearCache, delayMs] {
        if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        std::filesystem::path usedRoot = root;
        std::filesystem::path versionDirectory;
        webcast4k::Inspection inspection;
        try {
            if (!root.empty()) {
                try {
                    versionDirectory = webcast4k::resolveWebcastVersionDirectory(usedRoot);
                } catch (...) {
                    // The inspection below reports the unusable folder.
                }
            } else {
                usedRoot = webcast4k::discoverWebcastInstallRoot();
                versionDirectory = webcast4k::resolveWebcastVersionDirectory(usedRoot);
            }
            if (clearCache) cache->clear();
            inspection = cache->inspectLocal4KCanvas(versionDirectory);
        } catch (const std::exception& error) {
            inspection = {};
            inspection.message = userFacingErrorText(utf8ToWide(error.what()));
        }
        return [generation, usedRoot = usedRoot.wstring(), version = versionDirectory.wstring(), inspection](
                   QtExtensionWindow& window) { window.apply4KInspection(generation, usedRoot, version, inspection); };
    });
}

void QtExtensionWindow::apply4KInspection(uint64_t generation, const std::wstring& root,
                                          const std::wstring& versionDirectory,
                                          const webcast4k::Inspection& inspection) {
    m_inspectionInFlight = false;
    if (generation != m_inspectionGeneration || m_busy) return;
    const bool rootChanged = !root.empty() && root != m_webcastInstallRoot;
    if (!root.empty()) m_webcastInstallRoot = root;
    m_versionDirectory = versionDirectory;
    m_inspection = inspection;
    m_inspectionAvailable = true;
    m_lastInspectionResultNs = steadyNowNs();
    if (rootChanged) {
        // A root found by discovery is remembered.
        m_installRootEdit->setText(QDir::toNativeSeparators(fromWide(m_webcastInstallRoot)));
        if (!m_capturePath) {
            try {
                saveSettings(currentSettings());
            } catch (...) {
            }
        }
    }
    if (m_initialInspectionDoneMs == 0)
        m_initialInspectionDoneMs = static_cast<int64_t>(platform::tickCountMs() - m_startTick);
    writeCaptureDiagnostics();
    refreshUi();
}

void QtExtensionWindow::refresh4KPage() {
    request4KInspection();
    if (!m_versionDirectory.empty()) {
        m_versionLabel->setText(QStringLiteral("当前版本：%1").arg(pathLeaf(m_versionDirectory)));
        m_versionLabel->setToolTip(QDir::toNativeSeparators(fromWide(m_versionDirectory)));
    } else {
        m_versionLabel->setText(
            QStringLiteral("当前版本：%1")
                .arg(m_inspectionAvailable ? QStringLiteral("无法读取") : QStringLiteral("正在检查")));
        m_versionLabel->setToolTip(QString());
    }
    const bool companionRunning = m_webcastMateRunning;
    if (companionRunning)
        setStatePill(m_companionClosedPill, QStringLiteral("必须完全关闭 Webcast Mate"), QStringLiteral("error"));
    else
        setStatePill(m_companionClosedPill, QStringLiteral("Webcast Mate 已完全关闭"), QStringLiteral("success"));

    struct Look {
        const char16_t* pill;
        const char* state;
        const char16_t* action;
    };
    Look look{u"正在检查", "waiting", u"正在检查本地画布选项"};
    switch (m_inspection.state) {
        case webcast4k::Inspection::NotEnabled:
            look = {u"未启用", "neutral", u"启用本地 4K 画布选项"};
            break;
        case webcast4k::Inspection::Enabled:
            look = {u"已启用", "success", u"恢复官方分辨率选项"};
            break;
        case webcast4k::Inspection::Inconsistent:
            look = {u"文件状态异常", "error", u"请检查原始备份"};
            break;
        default:
            if (m_inspectionAvailable) look = {u"不可用", "error", u"当前版本不可配置"};
            break;
    }
    setStatePill(m_local4kStatePill, QString::fromUtf16(look.pill), QString::fromLatin1(look.state));
    m_local4kActionButton->setText(QString::fromUtf16(look.action));
    const bool known = m_inspection.state >= webcast4k::Inspection::NotEnabled &&
                       m_inspection.state <= webcast4k::Inspection::Inconsistent;
    m_local4kMessageLabel->setText(fromWide(known ? m_inspection.message : userFacingErrorText(m_inspection.message)));
    m_installRootEdit->setEnabled(!m_busy);
    m_browseRootButton->setEnabled(!m_busy);
    const bool changeable =
        m_inspection.state == webcast4k::Inspection::NotEnabled || m_inspection.state == webcast4k::Inspection::Enabled;
    m_local4kActionButton->setEnabled(m_inspectionAvailable && !m_busy && !companionRunning && changeable &&
                                      !m_webcastInstallRoot.empty() && !m_versionDirectory.empty());
}

// ---------------------------------------------------------------------------
// Recording status and capture diagnostics

void QtExtensionWindow::refreshRecordingStatus() {
    if (!m_recordingStatePill || m_recordingOperationBusy) return;
    const bool alive = m_recordingProcess && m_recordingProcess->process.valid() &&
                       m_recordingProcess->process.wait(0) == platform::WaitStatus::Timeout;
    if (m_recordingSupervisorPid != 0) {
        const std::optional<nlohmann::json> status =
            tryReadJsonFile(appDataDirectory() / std::string(kRecordingStatusFileName));
        // The supervisor writes its first status after it read the request, or refused to start.
        if (!m_recordingRequestFile.empty() && (!alive || statusOfSupervisor(status, m_recordingSupervisorPid))) {
            removeRequestOrResultFile(m_recordingRequestFile, StartedProcess(), 0);
            m_recordingRequestFile.clear();
        }
        const RecordingDisplay shown = recordingDisplay(status, m_recordingSupervisorPid, alive);
        if (shown.changed) {
            setStatePill(m_recordingStatePill, fromWide(shown.display.title),
                         QString::fromStdString(shown.display.state));
            m_recordingDetailLabel->setText(fromWide(shown.display.detail));
            if (!shown.segmentsLine.empty()) m_recordingSegmentsLabel->setText(fromWide(shown.segmentsLine));
        }
    }
    bool stopping = false;
    if (!alive) {
        m_recordingProcess.reset();
        m_recordingStopEvent = platform::Event();
    } else {
        stopping = m_recordingStopEvent.valid() && m_recordingStopEvent.wait(0) == platform::WaitStatus::Signaled;
    }
    bool accountReady = true;
    try {
        accountReady = !(materials::needsAutomaticAccount(m_namingConfig) && m_accountName.isEmpty());
    } catch (...) {
    }
    m_recordingButton->setEnabled(!stopping && (alive || accountReady));
    m_recordingButton->setText(stopping       ? QStringLiteral("正在停止并保存…")
                               : alive        ? QStringLiteral("停止分段录制")
                               : accountReady ? QStringLiteral("启用分段录制")
                                              : QStringLiteral("等待账号名称"));
    m_recordingIntervalBox->setEnabled(!alive);
    m_recordingModeCombo->setEnabled(!alive);
    if (m_namingSummary) m_namingSummary->editButton()->setEnabled(!alive && !m_recordingOperationBusy);
}

void QtExtensionWindow::adoptRecordingSupervisor(std::shared_ptr<StartedProcess> process, platform::Event stopEvent) {
    m_recordingSupervisorPid = process ? process->processId : 0;
    m_recordingProcess = std::move(process);
    m_recordingStopEvent = std::move(stopEvent);
    refreshRecordingStatus();
}

void QtExtensionWindow::writeCaptureDiagnostics() {
    if (!m_capturePath) return;
    try {
        const nlohmann::json record = {
            {"firstPaintMs", static_cast<uint64_t>(std::max<int64_t>(0, m_firstPaintMs))},
            {"initialInspectionDoneMs", static_cast<uint64_t>(std::max<int64_t>(0, m_initialInspectionDoneMs))},
            {"uiHeartbeatCount", m_uiHeartbeatCount},
            {"inspectionState", m_inspection.state},
            {"resolutionFiles", m_inspection.resolutionFiles},
            {"presetFiles", m_inspection.presetFiles},
            {"patchedFiles", m_inspection.patchedFiles},
        };
        writeJsonFile(std::filesystem::path(*m_capturePath), record);
    } catch (...) {
        // Capture diagnostics are best effort.
    }
}

void QtExtensionWindow::captureWindowScreenshot(const QString& imagePath) {
    show();
    raise();
    repaint();
    QCoreApplication::processEvents();
    grab().save(imagePath);
    QCoreApplication::quit();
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
    showBalloon(QStringLiteral("Vantrel"), message, 4500);
}

void QtExtensionWindow::showBalloon(const QString& title, const QString& message, int durationMs) {
    if (m_trayIcon) m_trayIcon->showMessage(title, message, QSystemTrayIcon::Information, durationMs);
    if (m_balloonObserver) m_balloonObserver(title, message);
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
        disableKeepingFocusPlace(m_recordingButton);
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
    disableKeepingFocusPlace(m_recordingButton);
    m_recordingIntervalBox->setEnabled(false);
    m_recordingModeCombo->setEnabled(false);
    m_namingSummary->editButton()->setEnabled(false);
    m_recordingButton->setText(QStringLiteral("正在启动…"));
    m_recordingSupervisorPid = 0;
    m_recordingDetailLabel->setText(QStringLiteral("正在检查录制设置，可能需要确认系统权限。"));

    const int intervalSeconds = static_cast<int>(std::trunc(m_recordingIntervalBox->value())) * 60;
    const bool followLive = m_recordingModeCombo->currentIndex() == 0;
    const std::filesystem::path requestFile = appDataDirectory() / (L"recording-naming-" + newOperationId() + L".json");
    m_recordingRequestFile = requestFile;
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
                removeRequestOrResultFile(requestFile, StartedProcess(), 0);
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
        m_recordingRequestFile.clear();
    }
    refreshRecordingStatus();
}

// ---------------------------------------------------------------------------
// Local 4K canvas operation

QAbstractButton* QtExtensionWindow::setLocal4kTargetForTesting(const std::wstring& installRoot,
                                                               const std::wstring& versionDirectory,
                                                               int inspectionState) {
    m_webcastInstallRoot = installRoot;
    m_versionDirectory = versionDirectory;
    m_inspection.state = inspectionState;
    // Results of inspections already under way are dropped, and none is due for a while.
    ++m_inspectionGeneration;
    m_inspectionAvailable = true;
    m_lastInspectionResultNs = steadyNowNs();
    m_local4kActionButton->setEnabled(true);
    return m_local4kActionButton;
}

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

void setUpdateDialogHooks(UpdateDialogHooks hooks) {
    updateDialogHooks() = std::move(hooks);
}

updates::Service* mainWindowUpdateServiceForTesting(QWidget* window) {
    auto* main = dynamic_cast<QtExtensionWindow*>(window);
    return main ? main->updateService() : nullptr;
}

std::unique_ptr<QWidget> createMainWindow(const MainWindowOptions& options) {
    return std::make_unique<QtExtensionWindow>(options.startHidden, options.capturePath, options.startTick,
                                               options.initialInspectionDelayMs, options.previewNamingConfig);
}

void showAndActivateMainWindow(QWidget* window) {
    if (auto* main = dynamic_cast<QtExtensionWindow*>(window)) main->showAndActivate();
}

QAbstractButton* setLocal4kTargetForTesting(QWidget* window, const std::wstring& installRoot,
                                            const std::wstring& versionDirectory, int inspectionState) {
    auto* main = dynamic_cast<QtExtensionWindow*>(window);
    return main ? main->setLocal4kTargetForTesting(installRoot, versionDirectory, inspectionState) : nullptr;
}

void showMainWindowPage(QWidget* window, int pageIndex) {
    if (auto* main = dynamic_cast<QtExtensionWindow*>(window)) main->showPage(pageIndex);
}

void scheduleMainWindowScreenshot(QWidget* window, const QString& imagePath) {
    auto* main = dynamic_cast<QtExtensionWindow*>(window);
    if (!main) return;
    QTimer::singleShot(1000, main, [main, imagePath] { main->captureWindowScreenshot(imagePath); });
}

void setMainWindowBalloonObserverForTesting(
    QWidget* window, std::function<void(const QString& title, const QString& message)> observer) {
    if (auto* main = dynamic_cast<QtExtensionWindow*>(window)) main->setBalloonObserver(std::move(observer));
}

int runningMainWindowWorkersForTesting() {
    return g_windowWorkers.load();
}

void adoptRecordingSupervisorForTesting(QWidget* window, std::shared_ptr<StartedProcess> process,
                                        platform::Event&& stopEvent) {
    if (auto* main = dynamic_cast<QtExtensionWindow*>(window))
        main->adoptRecordingSupervisor(std::move(process), std::move(stopEvent));
}

}  // namespace tovask::ui
