#pragma once

// A checkable Button with a three-valued check state kept in step with the
// two-valued checked flag: any state other than Unchecked counts as checked.

#include "kit/basicinput/button.h"

namespace fluent::basicinput {

class ToggleButton : public Button {
    Q_OBJECT
    Q_PROPERTY(bool threeState READ isThreeState WRITE setThreeState NOTIFY threeStateChanged)
    Q_PROPERTY(Qt::CheckState checkState READ checkState WRITE setCheckState NOTIFY checkStateChanged)
public:
    explicit ToggleButton(QWidget* parent = nullptr);
    explicit ToggleButton(const QString& text, QWidget* parent = nullptr);
    ~ToggleButton() override;

    bool isThreeState() const { return m_threeState; }
    Qt::CheckState checkState() const { return m_checkState; }

    void setThreeState(bool threeState);
    void setCheckState(Qt::CheckState state);

signals:
    void threeStateChanged();
    void checkStateChanged(Qt::CheckState state);

private:
    void followCheckedFlag(bool checked);

    bool m_threeState = false;
    Qt::CheckState m_checkState = Qt::Unchecked;
    bool m_syncingCheckState = false;
};

}  // namespace fluent::basicinput
