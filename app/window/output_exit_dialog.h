#pragma once

// The question asked when the user quits while the main-canvas output runs.
// Run it modally: Accepted means "stop the output and quit"; Cancel (the
// default button, also Enter), Escape and closing give Rejected.

#include <QDialog>

namespace tovask::ui {

class OutputExitDialog : public QDialog {
public:
    explicit OutputExitDialog(QWidget* parent = nullptr);
    ~OutputExitDialog() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

}  // namespace tovask::ui
