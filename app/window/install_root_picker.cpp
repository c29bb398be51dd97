#include "app/window/install_root_picker.h"

#include <utility>

namespace tovask::ui {
namespace {

FolderPicker& pickerOverride() {
    static FolderPicker picker;
    return picker;
}

}  // namespace

FolderPickRequest installRootPickRequest(const QString& fieldText) {
    const QString typed = fieldText.trimmed();
    // Webcast Mate installs there by default; a link is shown as the user picked it, not as its target.
    return {QStringLiteral("选择 webcast_mate 根目录"),
            typed.isEmpty() ? QStringLiteral("C:\\Program Files (x86)") : typed,
            QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks};
}

QString pickFolder(QWidget* parent, const FolderPickRequest& request) {
    if (pickerOverride()) return pickerOverride()(parent, request);
    return QFileDialog::getExistingDirectory(parent, request.title, request.startFolder, request.options);
}

void setFolderPickerForTesting(FolderPicker picker) {
    pickerOverride() = std::move(picker);
}

}  // namespace tovask::ui
