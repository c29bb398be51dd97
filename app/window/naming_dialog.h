#pragma once

// The modal dialog in which the user edits the naming rule: the naming editor
// in a scroll area, a retry button for unfinished naming (inside the editor's
// advanced panel) and "保存"/"取消". "保存" does not close the dialog: the
// owner validates the editor's config() and accepts or shows the objection.

#include "app/recording/naming/naming_config.h"
#include "kit/dialogs_flyouts/dialog.h"

class QDialogButtonBox;

namespace tovask::ui {
class Button;
}

namespace tovask::materials {

class NamingEditor;

class NamingDialog : public fluent::dialogs_flyouts::Dialog {
public:
    explicit NamingDialog(NamingConfig config, QWidget* parent = nullptr);
    ~NamingDialog() override;

    NamingEditor* editor() const { return m_editor; }
    ui::Button* retryButton() const { return m_retryButton; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    NamingEditor* m_editor = nullptr;
    ui::Button* m_retryButton = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
};

// Host size less 12 px on every side, at most 780 x 620, centred in the host.
void fitNamingDialogToHost(NamingDialog* dialog);

}  // namespace tovask::materials
