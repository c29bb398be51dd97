#pragma once

// The combo box's drop-down: a flyout with a kit list of the box's model, at most
// six rows high, below the box (or above it when there is more room there).

#include "kit/basicinput/combobox/combo_box.h"
#include "kit/dialogs_flyouts/flyout.h"
#include "kit/overlay/overlay_surface.h"

namespace fluent::collections {
class ListView;
}

namespace fluent::basicinput {

class ComboBoxItemDelegate;

class ComboBox::ComboBoxPopup : public fluent::dialogs_flyouts::Flyout {
public:
    static constexpr int kMaxVisibleRows = 6;
    static constexpr int kMinimumContentWidth = 120;

    explicit ComboBoxPopup(ComboBox* owner);
    ~ComboBoxPopup() override;

    fluent::collections::ListView* list() const { return m_list; }
    ComboBoxItemDelegate* delegate() const { return m_delegate; }

    // Takes the owner's model, root, column, font and current row, fits and shows.
    void syncAndShow();
    // Sizes the popup to the rows and to the room left in the window.
    void fitToOwner();
    QPoint computePosition() override;
    void onThemeChanged() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void commit(const QModelIndex& index);
    bool isCommittable(const QModelIndex& index) const;
    void onClosed();

    ComboBox* m_owner;
    overlay::OverlaySurface m_shadow{this, kShadowMargin, {6, 0.18, 1.0}};
    fluent::collections::ListView* m_list = nullptr;
    ComboBoxItemDelegate* m_delegate = nullptr;
};

}  // namespace fluent::basicinput
