/*
 * Keeps a three-valued check state in step with the checked flag both ways: toggled from clicks or
 * groups sets the state, and setCheckState pushes the flag, with m_syncingCheckState stopping the
 * toggled echo from overwriting PartiallyChecked.
 */
#include "kit/basicinput/toggle_button.h"

#include <QButtonGroup>
#include <QPointer>
#include <QSignalBlocker>

namespace fluent::basicinput {

ToggleButton::ToggleButton(QWidget* parent) : ToggleButton(QString(), parent) {}

ToggleButton::ToggleButton(const QString& text, QWidget* parent) : Button(text, parent) {
    setCheckable(true);
    // Clicks and groups move the checked flag; the check state follows it.
    connect(this, &QAbstractButton::toggled, this, &ToggleButton::followCheckedFlag);
}

ToggleButton::~ToggleButton() = default;

void ToggleButton::followCheckedFlag(bool checked) {
    if (m_syncingCheckState) return;
    if (checked == (m_checkState != Qt::Unchecked)) return;
    setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void ToggleButton::setThreeState(bool threeState) {
    if (threeState == m_threeState) return;
    m_threeState = threeState;
    emit threeStateChanged();
}

void ToggleButton::setCheckState(Qt::CheckState state) {
    if (state == m_checkState) return;
    m_checkState = state;
    const bool checked = state != Qt::Unchecked;
    // PartiallyChecked and Checked share the same flag, so moving between them only repaints and
    // signals.
    if (isChecked() == checked) {
        update();
        emit checkStateChanged(m_checkState);
        return;
    }
    const bool wasSyncing = m_syncingCheckState;
    m_syncingCheckState = true;
    QPointer<ToggleButton> guard(this);
    // Grouped or auto-exclusive buttons are set with signals on so the group can react; a lone
    // button is set with signals blocked and emits toggled itself only if the flag really changed.
    if (group() || autoExclusive()) {
        setChecked(checked);
    } else {
        const bool wasBlocked = blockSignals(true);
        setChecked(checked);
        blockSignals(wasBlocked);
        if (isChecked() == checked) emit toggled(checked);
    }
    if (!guard) return;
    m_syncingCheckState = wasSyncing;
    // An exclusive group may refuse, or a handler may have changed it meanwhile.
    if (isChecked() != (m_checkState != Qt::Unchecked)) {
        setCheckState(isChecked() ? Qt::Checked : Qt::Unchecked);
    } else if (m_checkState == state) {
        update();
        emit checkStateChanged(m_checkState);
    }
}

}  // namespace fluent::basicinput
