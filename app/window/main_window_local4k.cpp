// The local 4K canvas option: inspection, the page, enabling and restoring.

#include <QAbstractButton>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <chrono>
#include <exception>
#include <filesystem>
#include <thread>

#include "app/core/app_paths.h"
#include "app/core/app_settings.h"
#include "app/core/json_files.h"
#include "app/core/output_state_texts.h"
#include "app/core/processes.h"
#include "app/core/text.h"
#include "app/updates/update_service.h"
#include "app/webcast4k/file_primitives.h"
#include "app/webcast4k/inspection.h"
#include "app/webcast4k/installation_discovery.h"
#include "app/window/focus_place.h"
#include "app/window/main_window_p.h"
#include "app/window/naming_editor.h"
#include "kit/textfields/number_box.h"
#include "platform/clock.h"
#include "platform/kernel_objects.h"
#include "platform/process.h"

namespace tovask::ui::detail {

namespace {

// Drops trailing slashes or backslashes but always keeps the first character, then returns the
// text after the last separator. For example, L"D:\\x\\v10\\" is trimmed to L"D:\\x\\v10" and
// gives "v10". A path with no separator is returned whole.
QString pathLeaf(const std::wstring& path) {
    std::wstring trimmed = path;
    while (trimmed.size() > 1 && (trimmed.back() == L'\\' || trimmed.back() == L'/')) trimmed.pop_back();
    const size_t cut = trimmed.find_last_of(L"\\/");
    return fromWide(cut == std::wstring::npos ? trimmed : trimmed.substr(cut + 1));
}

}  // namespace

// Does nothing while an operation runs or another inspection is pending. Otherwise it starts at
// most one inspection per 10 seconds after the last applied result, and a zero stamp makes one due
// at once. The worker gets copies of everything it reads, so it never touches the window from its
// thread.
void QtExtensionWindow::request4KInspection() {
    if (m_busy || m_inspectionInFlight) return;
    if (!isDue(m_lastInspectionResultNs, std::chrono::seconds(10))) return;
    m_inspectionInFlight = true;
    // apply4KInspection compares this number with the current one and drops the result if
    // setLocal4kTargetForTesting or deliverOutcome has moved it on in the meantime.
    const uint64_t generation = m_inspectionGeneration;
    const std::wstring root = m_webcastInstallRoot;
    const std::shared_ptr<webcast4k::InspectionCache> cache = m_inspectionCache;
    // A zero stamp means no result yet, or deliverOutcome reset it after an operation that may
    // have changed the files, so the cached inspection is thrown away first.
    const bool clearCache = m_lastInspectionResultNs == 0;
    // Only the first inspection waits the configured delay. Once m_initialInspectionDoneMs is set,
    // every later one starts at once.
    const int delayMs = m_initialInspectionDoneMs != 0 ? 0 : m_initialInspectionDelayMs;
    startWindowWorker<QtExtensionWindow>(
        this,
        [generation, root, cache, clearCache, delayMs] {
            // The wait runs on the worker thread, not the GUI thread.
            if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            // Paths cross as wide text through the subsystem's own conversions:
            // the standard ones depend on the locale and refuse what it cannot spell.
            std::wstring usedRoot = root;
            std::wstring versionDirectory;
            webcast4k::Inspection inspection;
            try {
                std::filesystem::path version;
                // With a root given, a failed version lookup leaves `version` empty. With
                // discovery, a failure is caught below and becomes the message.
                if (!root.empty()) {
                    try {
                        version = webcast4k::resolveWebcastVersionDirectory(webcast4k::pathFromWide(root));
                    } catch (...) {
                        // The inspection below reports the unusable folder.
                    }
                } else {
                    // usedRoot carries the discovered root back, so that apply4KInspection can
                    // adopt it and save it.
                    const std::filesystem::path found = webcast4k::discoverWebcastInstallRoot();
                    usedRoot = webcast4k::pathWide(found);
                    version = webcast4k::resolveWebcastVersionDirectory(found);
                }
                versionDirectory = webcast4k::pathWide(version);
                // Enabling and restoring refuse a link on the way to the scripts;
                // the page says so before it offers either.
                if (!version.empty()) webcast4k::refuseRedirectedPath(webcast4k::scriptDirectoryOf(version));
                if (clearCache) cache->clear();
                inspection = cache->inspectLocal4KCanvas(version);
            } catch (const std::exception& error) {
                inspection = {};
                inspection.message = userFacingErrorText(utf8ToWide(error.what()));
            }
            // Runs later on the GUI thread with copies of the results.
            return [generation, usedRoot, versionDirectory, inspection](QtExtensionWindow& window) {
                window.apply4KInspection(generation, usedRoot, versionDirectory, inspection);
            };
        },
        [generation, root](QtExtensionWindow& window, const std::string& error) {
            // Whatever failed, the page leaves "正在检查" and the next inspection comes as usual.
            webcast4k::Inspection failed;
            failed.message = userFacingErrorText(utf8ToWide(error));
            window.apply4KInspection(generation, root, std::wstring(), failed);
        });
}

void QtExtensionWindow::apply4KInspection(uint64_t generation, const std::wstring& root,
                                          const std::wstring& versionDirectory,
                                          const webcast4k::Inspection& inspection) {
    // The pending flag is cleared before the staleness check, so even a dropped result lets the
    // next request start.
    m_inspectionInFlight = false;
    // A result from an older generation, or one that arrives during an operation, changes nothing.
    if (generation != m_inspectionGeneration || m_busy) return;
    // An empty root, which comes from a failure path, never overwrites the stored one.
    const bool rootChanged = !root.empty() && root != m_webcastInstallRoot;
    if (!root.empty()) m_webcastInstallRoot = root;
    m_versionDirectory = versionDirectory;
    m_inspection = inspection;
    m_inspectionAvailable = true;
    // This stamp starts the 10-second throttle of request4KInspection.
    m_lastInspectionResultNs = steadyNowNs();
    if (rootChanged) {
        // A root found by discovery is remembered.
        m_installRootEdit->setText(QDir::toNativeSeparators(fromWide(m_webcastInstallRoot)));
        // Capture mode never writes settings. A failed save is ignored, since the root is already
        // in use in memory.
        if (!m_capturePath) {
            try {
                saveSettings(currentSettings());
            } catch (...) {
            }
        }
    }
    // Recorded once, as milliseconds from the start tick to the first applied inspection.
    if (m_initialInspectionDoneMs == 0)
        m_initialInspectionDoneMs = static_cast<int64_t>(platform::tickCountMs() - m_startTick);
    writeCaptureDiagnostics();
    refreshUi();
}

// First asks for an inspection, which is subject to the throttle and guards above, then draws the
// page from the state it last stored.
void QtExtensionWindow::refresh4KPage() {
    request4KInspection();
    // The label shows only the version folder's name, and the tooltip shows the full path with
    // native separators. With no version it shows "无法读取" once any result has been applied, and
    // "正在检查" before that.
    if (!m_versionDirectory.empty()) {
        m_versionLabel->setText(QStringLiteral("当前版本：%1").arg(pathLeaf(m_versionDirectory)));
        m_versionLabel->setToolTip(QDir::toNativeSeparators(fromWide(m_versionDirectory)));
    } else {
        m_versionLabel->setText(
            QStringLiteral("当前版本：%1")
                .arg(m_inspectionAvailable ? QStringLiteral("无法读取") : QStringLiteral("正在检查")));
        m_versionLabel->setToolTip(QString());
    }
    // m_webcastMateRunning starts as true, so the button stays off until a process read says
    // otherwise.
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
    // Starts as the checking look. The switch replaces it for the three known states, and any
    // other state shows "不可用" only after a result has been applied.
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
    // Depends on the enumerators from NotEnabled to Inconsistent being contiguous. Messages of
    // other states pass through userFacingErrorText again before they are shown.
    const bool known = m_inspection.state >= webcast4k::Inspection::NotEnabled &&
                       m_inspection.state <= webcast4k::Inspection::Inconsistent;
    m_local4kMessageLabel->setText(fromWide(known ? m_inspection.message : userFacingErrorText(m_inspection.message)));
    setEnabledKeepingFocusPlace(m_installRootEdit, !m_busy);
    setEnabledKeepingFocusPlace(m_browseRootButton, !m_busy);
    // Inconsistent names a check of the backups as its action, but only NotEnabled and Enabled
    // enable the button.
    const bool changeable =
        m_inspection.state == webcast4k::Inspection::NotEnabled || m_inspection.state == webcast4k::Inspection::Enabled;
    // An inspection under way is the window's work too; Webcast Mate opening is not.
    setEnabledKeepingFocusPlace(m_local4kActionButton,
                                m_inspectionAvailable && !m_busy && !companionRunning && changeable &&
                                    !m_webcastInstallRoot.empty() && !m_versionDirectory.empty(),
                                focusLossWhile(m_busy || !m_inspectionAvailable));
}

// Sets the page state directly, with no inspection. The fresh stamp keeps request4KInspection from
// running for 10 seconds. The button is enabled here without the checks of refresh4KPage, which
// the next refresh applies again.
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

// Repeats the page's checks at click time, and asks for Webcast Mate's processes live rather than
// trusting the last background read.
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
    // Only an inspection state equal to 1 chooses enabling; every other state runs the restore.
    const bool enable = m_inspection.state == 1;
    QMessageBox confirm(QMessageBox::Warning,
                        enable ? QStringLiteral("启用本地 4K 画布选项") : QStringLiteral("恢复官方分辨率选项"),
                        enable ? QStringLiteral("即将为当前 Webcast Mate 版本加入 3840 × 2160 本地画布选项。\n\n"
                                                "操作前会逐文件保存原始副本；此功能仅供本地预览和虚拟摄像机使用，"
                                                "请勿用于官方推流。是否继续？")
                               : QStringLiteral("即将使用逐文件原始备份恢复当前版本的官方分辨率选项。是否继续？"),
                        QMessageBox::NoButton, this);
    // Cancel is both the default and the escape button, so Enter, Esc or closing the box all end
    // here without a change; only a click on proceed goes on.
    QPushButton* proceed = confirm.addButton(QStringLiteral("继续"), QMessageBox::AcceptRole);
    QPushButton* cancel = confirm.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    confirm.setDefaultButton(cancel);
    confirm.setEscapeButton(cancel);
    confirm.exec();
    if (confirm.clickedButton() != proceed) return;

    // An earlier run's result must never decide this one.
    const std::filesystem::path resultFile = appDataDirectory() / L"webcast-4k-control-result.json";
    std::error_code ignored;
    // The error is ignored, so a missing file is not a failure.
    std::filesystem::remove(resultFile, ignored);
    // The elevated run gets the mode, the install root, the backup folder and the result file, and
    // reports back only through that file and its exit code.
    const std::vector<std::wstring> arguments = {L"--webcast-4k-config",
                                                 enable ? L"enable" : L"restore",
                                                 L"--webcast-install-root",
                                                 m_webcastInstallRoot,
                                                 L"--backup-root",
                                                 webcast4kBackupDirectory().wstring(),
                                                 L"--result",
                                                 resultFile.wstring()};
    // runAsync marks the window busy, which blocks inspections and the page's controls until
    // deliverOutcome.
    runAsync(
        enable ? QStringLiteral("正在启用本地 4K 选项") : QStringLiteral("正在恢复官方分辨率选项"),
        [arguments, resultFile] {
            const uint32_t exitCode = runElevatedAndWait(arguments, 60000);
            // Success needs an exit code of 0 and "success": true. A missing, unreadable or
            // non-object result file counts as a failure.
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
            // The thrown text reaches runAsync's failure path, which shows it as user-facing
            // guidance in an error box.
            const std::string error = result.value("error", std::string());
            throw std::runtime_error(error.empty() ? std::string("4K 配置执行器未成功完成") : error);
        },
        false);
}

}  // namespace tovask::ui::detail
