#pragma once

// The multi-select box's drop-down: a flyout holding an optional search
// field, a "Select all" check box and the check-list. While searching the list
// shows the rows through a filter proxy with a selection model of its own,
// kept in step with the box's in both directions.

#include <QPointer>

#include "kit/dialogs_flyouts/flyout.h"
#include "kit/overlay/overlay_surface.h"

class QItemSelection;
class QItemSelectionModel;
class QSortFilterProxyModel;
class QVBoxLayout;

namespace fluent::textfields {
class LineEdit;
}

namespace fluent::basicinput {

class MultiSelectComboBox;
class MultiSelectComboBoxListView;
class MultiSelectComboBoxSelectAll;

class MultiSelectComboBoxPopup : public dialogs_flyouts::Flyout {
public:
    static constexpr int kRowHeight = 36;

    explicit MultiSelectComboBoxPopup(MultiSelectComboBox* owner);
    ~MultiSelectComboBoxPopup() override;

    textfields::LineEdit* searchField() const { return m_searchField; }
    MultiSelectComboBoxSelectAll* selectAllBox() const { return m_selectAllBox; }
    MultiSelectComboBoxListView* list() const { return m_list; }
    QSortFilterProxyModel* filterModel() const { return m_filterModel; }

    void syncFromOwner();
    // The box's model changed (keepSource false) or died (true).
    void detach(bool keepSource);
    void copySelectionToList();
    void updateSelectAllState();
    void focusList(bool keyboardFocusVisible);
    void fit();
    // The list rows of a box-model index (through the filter while searching), or -1.
    int listRowOf(const QModelIndex& sourceIndex) const;
    void onThemeChanged() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void bindModel();
    void releaseListSelectionModel();
    void onListSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void onSearchTextChanged(const QString& text);
    void onSelectAllStateChanged(int state);
    void applySelectAll(bool select);
    void updatePlaceholder();
    QModelIndex toSource(const QModelIndex& listIndex) const;
    bool searching() const;

    MultiSelectComboBox* m_owner;
    overlay::OverlaySurface m_shadow{this, kShadowMargin, {6, 0.18, 1.0}};
    QVBoxLayout* m_layout = nullptr;
    textfields::LineEdit* m_searchField = nullptr;
    MultiSelectComboBoxSelectAll* m_selectAllBox = nullptr;
    MultiSelectComboBoxListView* m_list = nullptr;
    QSortFilterProxyModel* m_filterModel = nullptr;
    QPointer<QItemSelectionModel> m_listSelectionModel;
    QMetaObject::Connection m_listSelectionConnection;
    bool m_syncingSelection = false;
    bool m_syncingSelectAll = false;
    bool m_repositionQueued = false;
};

}  // namespace fluent::basicinput
