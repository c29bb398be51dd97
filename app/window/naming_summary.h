#pragma once

// The recording page's card that shows the file name the naming rule gives
// for a fixed sample time, a note and the "修改规则" button.

#include <QFrame>

#include "app/recording/naming/naming_config.h"

class QLabel;

namespace tovask::ui {
class Button;
}

namespace tovask::materials {

class NamingSummary : public QFrame {
public:
    explicit NamingSummary(QWidget* parent = nullptr);
    ~NamingSummary() override;

    // `accountStatus` is shown only while the rule waits for an account name
    // (the caller passes an empty text otherwise).
    void refresh(const NamingConfig& config, const QString& accountStatus);

    QLabel* previewLabel() const { return m_previewLabel; }
    QLabel* noteLabel() const { return m_noteLabel; }
    ui::Button* editButton() const { return m_editButton; }

private:
    QLabel* m_previewLabel = nullptr;
    QLabel* m_noteLabel = nullptr;
    ui::Button* m_editButton = nullptr;
};

}  // namespace tovask::materials
