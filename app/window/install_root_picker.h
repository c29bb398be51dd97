#pragma once

// The folder dialog behind the local 4K page's "选择目录": what it is asked,
// and a seam through which tests answer it instead of a user.

#include <QFileDialog>
#include <QString>
#include <functional>

class QWidget;

namespace tovask::ui {

struct FolderPickRequest {
    QString title;
    QString startFolder;
    QFileDialog::Options options;
};

// The request for the current text of the install-root field.
FolderPickRequest installRootPickRequest(const QString& fieldText);

// Shows the folder dialog; empty when the user cancelled.
using FolderPicker = std::function<QString(QWidget* parent, const FolderPickRequest& request)>;
QString pickFolder(QWidget* parent, const FolderPickRequest& request);
// Replaces the dialog for every window; an empty picker restores it.
void setFolderPickerForTesting(FolderPicker picker);

}  // namespace tovask::ui
