#pragma once

// What the date and time pickers' flyouts share: the popup set-up, the wheel
// panel with its footer, the placement over the picker button, the keys and
// the opening at the picker.

#include <QPointer>

#include "kit/dialogs_flyouts/flyout.h"

namespace fluent::date_time::detail {

class PickerWheelPanel;

class PickerFlyout : public dialogs_flyouts::Flyout {
public:
    PickerFlyout(QWidget* picker, const QString& objectName, const QString& panelObjectName, int minimumPanelWidth);
    ~PickerFlyout() override;

    PickerWheelPanel* panel() const { return m_panel; }

    // Recomputes the pending value from the picker, lays out and opens.
    virtual void openForPicker() = 0;
    virtual void relayout() = 0;
    // Writes the pending value to the picker (when it may) and closes.
    virtual void commitPending() = 0;
    // The footer buttons take the picker's accessible names.
    virtual void updateFooterAccessibleNames() = 0;

    // The selected wheel row over the picker's centre line, the wheels from its left edge.
    QPoint computePosition() override;
    void onThemeChanged() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void createFooter(const QString& acceptObjectName, const QString& dismissObjectName);
    // Sizes the flyout around the configured panel; an open flyout moves to its place.
    void layoutAround(const QList<bool>& visible, const QList<int>& widths);
    // Opens at the picker (or raises an open flyout) and focuses the first wheel.
    void presentAtPicker();

private:
    QPointer<QWidget> m_picker;
    PickerWheelPanel* m_panel = nullptr;
};

}  // namespace fluent::date_time::detail
