/*
 * Implements the shared flyout base. The constructor applies the common popup settings and creates
 * the wheel panel, and createFooter wires the panel's accept and dismiss buttons to commitPending
 * and close. Subclasses call layoutAround and presentAtPicker from their own openForPicker.
 * computePosition lines up the selected row with the picker.
 */
#include "kit/date_time/picker_flyout.h"

#include <QKeyEvent>

#include "kit/date_time/picker_shared.h"
#include "kit/date_time/picker_wheel_column.h"
#include "kit/date_time/picker_wheel_panel.h"

namespace fluent::date_time::detail {

PickerFlyout::PickerFlyout(QWidget* picker, const QString& objectName, const QString& panelObjectName,
                           int minimumPanelWidth)
    : dialogs_flyouts::Flyout(picker), m_picker(picker) {
    setObjectName(objectName);
    configurePickerPopup(this);
    m_panel = new PickerWheelPanel(panelObjectName, minimumPanelWidth, this);
}

PickerFlyout::~PickerFlyout() = default;

void PickerFlyout::createFooter(const QString& acceptObjectName, const QString& dismissObjectName) {
    m_panel->createFooterButtons(
        acceptObjectName, dismissObjectName, [this] { commitPending(); }, [this] { close(); });
}

void PickerFlyout::layoutAround(const QList<bool>& visible, const QList<int>& widths) {
    QWidget* picker = m_picker;
    // The picker is held by a guarded pointer, so layout and presenting do nothing once it is
    // gone.
    if (!picker) return;
    layoutPickerFlyout(this, m_panel, picker, visible, widths);
    // A flyout already showing is moved right away; a closed one gets its place when it opens.
    if (isOpen() || isVisible()) move(computePosition());
}

void PickerFlyout::presentAtPicker() {
    QWidget* picker = m_picker;
    if (!picker) return;
    // An already open flyout is raised and refocused instead of being shown at the anchor again.
    if (isOpen() || isVisible()) {
        show();
        raise();
        setFocus(Qt::PopupFocusReason);
    } else {
        showAt(picker);
    }
    if (PickerWheelColumn* first = m_panel->firstVisibleColumn()) first->setFocus(Qt::PopupFocusReason);
}

QPoint PickerFlyout::computePosition() {
    QWidget* picker = m_picker;
    // Falls back to the base placement when the panel or the picker's window is missing.
    if (!picker || !m_panel || !picker->window()) return Flyout::computePosition();
    return flyoutPositionOverAnchor(picker, size(), kShadowMargin, m_panel->selectedRowCenterY(), clampToWindow(), 4);
}

void PickerFlyout::onThemeChanged() {
    Flyout::onThemeChanged();
    if (m_panel) refreshElementTheme(m_panel);
}

void PickerFlyout::keyPressEvent(QKeyEvent* event) {
    // Return and Enter commit the pending value; Escape closes without writing it.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            commitPending();
            return;
        case Qt::Key_Escape:
            event->accept();
            close();
            return;
        default:
            Flyout::keyPressEvent(event);
    }
}

}  // namespace fluent::date_time::detail
