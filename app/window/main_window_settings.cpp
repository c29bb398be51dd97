// Settings: reading them into the controls and saving what the user changes.

#include <QDir>
#include <QMessageBox>
#include <QSignalBlocker>
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

#include "app/core/app_settings.h"
#include "app/core/auto_start.h"
#include "app/core/output_state_texts.h"
#include "app/core/text.h"
#include "app/core/user_events.h"
#include "app/recording/naming/naming_validation.h"
#include "app/webcast4k/inspection.h"
#include "app/window/focus_place.h"
#include "app/window/install_root_picker.h"
#include "app/window/main_window_p.h"
#include "app/window/window_state_display.h"
#include "kit/navigation/stack_content_host.h"
#include "kit/textfields/number_box.h"
#include "platform/kernel_objects.h"
#include "platform/process.h"

namespace tovask::ui::detail {

namespace {

// Seconds of "offlineTimeoutSeconds" by the index of the offline-wait combo box; 0 waits without limit.
constexpr std::array<int, 4> kOfflineTimeoutSeconds = {60, 300, 900, 0};

// Forward slashes and backslashes alike, repeated separators and "."/".." folded.
std::wstring normalizedRootPath(const std::wstring& text) {
    // Only the normalised root is returned; the field text that the normaliser also produces is
    // dropped, because the edit box is later filled from the root itself.
    return normalizeInstallRootText(text, kNativePathStyle).root;
}

}  // namespace

// Reads the stored settings once and maps each value onto its control. The instance combo is
// blocked but not set here: the instance is kept in m_selectedInstance, and applyVcamInstallation
// looks it up when it fills the combo from a probe.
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
        // Rules that are not a JSON object are left as loaded, with no account source forced on
        // them.
        if (m_namingConfig.is_object()) m_namingConfig["accountSource"] = "automatic";
        // No account name is known at load time; refreshAutomaticAccount applies the observed name
        // on a later tick.
        m_namingConfig = materials::applyAutomaticAccount(m_namingConfig, "");
    } catch (...) {
        // Rules that cannot be normalised keep what was assigned.
    }
    refreshNamingSummary();
    // An empty stored root keeps whatever m_webcastInstallRoot already holds instead of clearing
    // it.
    if (!settings.webcastInstallRoot.empty()) m_webcastInstallRoot = normalizedRootPath(settings.webcastInstallRoot);
    m_installRootEdit->setText(m_webcastInstallRoot.empty() ? QString()
                                                            : QDir::toNativeSeparators(fromWide(m_webcastInstallRoot)));
    m_selectedInstance = settings.instance;
    // Only 60, 900 and 0 have their own entries, and every other value falls to index 1. For
    // example, a stored 120 shows as index 1, and currentSettings then saves it back as 300.
    const int timeoutIndex = settings.offlineTimeoutSeconds == 60    ? 0
                             : settings.offlineTimeoutSeconds == 900 ? 2
                             : settings.offlineTimeoutSeconds == 0   ? 3
                                                                     : 1;
    m_offlineTimeoutCombo->setCurrentIndex(timeoutIndex);
    m_outputStartModeCombo->setCurrentIndex(settings.vcamFollowWebcast ? 1 : 0);
    // Kept as the fallback for an unreadable box, both in currentSettings and in
    // onRecordingIntervalChanged. The stored value is not clamped here.
    m_recordingIntervalMinutes = settings.recordingIntervalMinutes;
    m_recordingIntervalBox->setValue(settings.recordingIntervalMinutes);
    // The order is the reverse of the start-mode combo: index 0 means "follow live" is true.
    m_recordingModeCombo->setCurrentIndex(settings.recordingFollowLive ? 0 : 1);
    // Auto-start comes from the system's current state, not from the settings file.
    syncAutoStartControls();
}

// Shows the real auto-start state, whatever was clicked, on up to three controls, and each of them
// may be absent. The blockers stop setChecked from firing the toggle handlers again.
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

// Re-syncing after a failure puts the check box back to the real state, undoing the click that
// could not be applied.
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

// Builds the settings from the controls and the member fallbacks rather than from the file, so
// every save writes what the window shows.
AppSettings QtExtensionWindow::currentSettings() const {
    AppSettings settings;
    const QVariant instance = m_instanceCombo->currentData();
    // The "no usable instance" placeholder and an empty combo carry no data. In that case the
    // remembered instance is saved, so it is not lost.
    settings.instance = instance.isValid() ? instance.toInt() : m_selectedInstance;
    // An empty combo reports -1, which clamps to 0 and saves 60 seconds.
    const int timeoutIndex = std::clamp(m_offlineTimeoutCombo->currentIndex(), 0, 3);
    settings.offlineTimeoutSeconds = kOfflineTimeoutSeconds[static_cast<size_t>(timeoutIndex)];
    settings.vcamFollowWebcast = m_outputStartModeCombo->currentIndex() == 1;
    const double interval = m_recordingIntervalBox->value();
    // NaN keeps the last valid length; otherwise the value is truncated, then clamped to 1–180.
    // For example, 12.7 becomes 12, 500 becomes 180 and 0.4 becomes 1.
    settings.recordingIntervalMinutes = std::isnan(interval)
                                            ? m_recordingIntervalMinutes
                                            : static_cast<int32_t>(std::clamp(std::trunc(interval), 1.0, 180.0));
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
        // Success also removes an error line left by an earlier failed write.
        m_settingsErrorLabel->hide();
        m_settingsErrorLabel->clear();
        return true;
    } catch (const std::exception& error) {
        appendUserEvent(L"设置保存失败：" + utf8ToWide(error.what()));
    } catch (...) {
        appendUserEvent(L"设置保存失败");
    }
    // Reached after either catch, so a failure of any kind shows the line.
    m_settingsErrorLabel->setText(QStringLiteral("设置未能保存，重新启动后将恢复为之前的设置。"));
    m_settingsErrorLabel->show();
    return false;
}

// The refresh lets enabled states and pills follow the saved change; saveControlSettings saves
// without it.
void QtExtensionWindow::persistControlSettings() {
    saveCurrentSettings();
    refreshUi();
}

void QtExtensionWindow::saveControlSettings() {
    saveCurrentSettings();
}

void QtExtensionWindow::onRecordingIntervalChanged(double minutes) {
    // Blocked so that the setValue below does not call this handler again.
    const QSignalBlocker block(m_recordingIntervalBox);
    // An empty or unreadable entry empties the box: the last valid length comes back instead.
    if (!std::isnan(minutes))
        m_recordingIntervalMinutes = static_cast<int32_t>(std::clamp(std::round(minutes), 1.0, 180.0));
    m_recordingIntervalBox->setValue(m_recordingIntervalMinutes);
    saveCurrentSettings();
}

// Rewrites the field with the normalised text and stores the root. It drops the known version
// directory and inspection state, because they belonged to the old root.
void QtExtensionWindow::applyWebcastRootField() {
    const InstallRootText typed = normalizeInstallRootText(m_installRootEdit->text().toStdWString(), kNativePathStyle);
    m_installRootEdit->setText(fromWide(typed.fieldText));
    m_webcastInstallRoot = typed.root;
    m_versionDirectory.clear();
    // Bumped so anything holding the earlier generation can tell that the root changed.
    ++m_inspectionGeneration;
    m_inspectionAvailable = false;
    m_lastInspectionResultNs = 0;
    // Unlike saveCurrentSettings, a failure here shows a dialog and leaves the error line as it
    // is.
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
    // An empty result, such as a cancelled picker, leaves the field and the root unchanged.
    if (chosen.isEmpty()) return;
    // Separators are made native here; applyWebcastRootField then normalises the rest of the path.
    m_installRootEdit->setText(QDir::toNativeSeparators(chosen));
    applyWebcastRootField();
}

}  // namespace tovask::ui::detail
