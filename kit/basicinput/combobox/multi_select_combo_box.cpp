/*
 * Implements the multiple-choice drop-down: a trigger button that shows a summary of the choice,
 * and a popup, created on first open, that edits it. The choices come from an item model and the
 * chosen state lives in a selection model. Every change to either ends in refreshSummary, which
 * recomputes the chosen texts and count, repaints the trigger, copies the selection into the
 * popup's list and notifies listeners. Changes that affect the popup's content call
 * refreshOpenPopup, which resyncs only while the popup is open. Any emitted signal may run code
 * that deletes the box, so each emitter guards itself with a QPointer and stops once the box is
 * gone.
 */
#include "kit/basicinput/combobox/multi_select_combo_box.h"

#include <QAbstractItemModel>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QSet>
#include <QSortFilterProxyModel>
#include <algorithm>

#include "kit/accessibility/accessible_events.h"
#include "kit/accessibility/logical_item_accessible_adapter.h"
#include "kit/basicinput/combobox/multi_select_combo_box_accessible.h"
#include "kit/basicinput/combobox/multi_select_combo_box_parts.h"
#include "kit/basicinput/combobox/multi_select_combo_box_popup.h"
#include "kit/core/painting.h"
#include "kit/textfields/line_edit.h"

namespace fluent::basicinput {

namespace a11y = fluent::accessibility::detail;

namespace {

// Dynamic property telling the next open whether it came from the keyboard (true) or a mouse press
// (false); open() reads and clears it and passes it on when it focuses the popup's list.
constexpr char kKeyboardFocusOnOpen[] = "fluentKeyboardFocusOnOpen";

}  // namespace

// The accessible factory is installed before anything can query this widget. The trigger is the
// only child, in a margin-free layout. An owned selection model over the still-null model is
// created, so a selection model exists from the start.
MultiSelectComboBox::MultiSelectComboBox(QWidget* parent) : QWidget(parent), m_searchPlaceholderText(tr("Search")) {
    detail::installMultiSelectComboBoxAccessibleFactory();
    setObjectName(QStringLiteral("MultiSelectComboBox"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFont(typographyFont(typography(Typography::FontRole::Body)));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_trigger = new MultiSelectComboBoxTrigger(this);
    layout->addWidget(m_trigger);
    // A mouse press only takes focus and marks the open as mouse-driven; the toggle itself waits
    // for clicked, which the button emits only when the release lands on it.
    connect(m_trigger, &QAbstractButton::pressed, this, [this] {
        if (!isEnabled()) return;
        setProperty(kKeyboardFocusOnOpen, false);
        setFocus(Qt::MouseFocusReason);
    });
    connect(m_trigger, &QAbstractButton::clicked, this, &MultiSelectComboBox::toggle);

    createOwnSelectionModel();
    // The first summary is computed without the accessible value notification.
    refreshSummary(false);
}

MultiSelectComboBox::~MultiSelectComboBox() {
    // Connections are dropped first so model and selection-model signals emitted during teardown
    // no longer reach this box.
    disconnectModel();
    disconnectSelectionModel();
    if (m_popup) delete m_popup.data();
}

QString MultiSelectComboBox::selectedText() const {
    // The chosen texts in row order, joined with a single separator character; this is an empty
    // string when nothing is chosen.
    return m_selectedTexts.join(QChar(0x3001));
}

MultiSelectComboBoxPopup* MultiSelectComboBox::popup() const {
    return m_popup;
}

collections::ListView* MultiSelectComboBox::popupListView() const {
    return m_popup && m_popup->isOpen() ? m_popup->list() : nullptr;
}

// ---- model and selection model ---------------------------------------------

void MultiSelectComboBox::createOwnSelectionModel() {
    // The selection model is parented to the box. m_model may be null here, which gives a
    // selection model over no model.
    m_selectionModel = new QItemSelectionModel(m_model, this);
    m_ownsSelectionModel = true;
    connectSelectionModel();
}

void MultiSelectComboBox::connectSelectionModel() {
    if (!m_selectionModel) return;
    // Each connection is stored so it can be dropped later. The destroyed connection lets the box
    // replace a selection model that is deleted under it.
    m_selectionConnections << connect(m_selectionModel, &QItemSelectionModel::selectionChanged, this,
                                      &MultiSelectComboBox::onSelectionChanged)
                           << connect(m_selectionModel, &QObject::destroyed, this,
                                      &MultiSelectComboBox::onSelectionModelDestroyed);
}

void MultiSelectComboBox::disconnectSelectionModel() {
    for (const auto& c : m_selectionConnections) disconnect(c);
    m_selectionConnections.clear();
}

void MultiSelectComboBox::connectModel() {
    if (!m_model) return;
    // Every data or structure change refreshes the summary with notification and resyncs an open
    // popup.
    auto refresh = [this] {
        refreshSummary(true);
        refreshOpenPopup();
    };
    m_modelConnections << connect(m_model, &QAbstractItemModel::dataChanged, this, refresh)
                       << connect(m_model, &QAbstractItemModel::rowsInserted, this, refresh)
                       << connect(m_model, &QAbstractItemModel::rowsRemoved, this, refresh)
                       << connect(m_model, &QAbstractItemModel::rowsMoved, this, refresh)
                       << connect(m_model, &QAbstractItemModel::layoutChanged, this, refresh)
                       // A reset has invalidated the persistent root by the time modelReset arrives.
                       << connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
                                  [this] { m_rootValidBeforeReset = m_rootModelIndex.isValid(); })
                       << connect(m_model, &QAbstractItemModel::modelReset, this, &MultiSelectComboBox::onModelReset)
                       << connect(m_model, &QObject::destroyed, this, &MultiSelectComboBox::onModelDestroyed);
}

void MultiSelectComboBox::disconnectModel() {
    for (const auto& c : m_modelConnections) disconnect(c);
    m_modelConnections.clear();
}

void MultiSelectComboBox::setModel(QAbstractItemModel* model) {
    if (model == m_model) return;
    // The popup is closed and detached before anything changes, so it stops showing rows of the
    // old model.
    if (m_popup) {
        m_popup->close();
        m_popup->detach(false);
    }
    disconnectModel();
    const bool rootWasValid = m_rootModelIndex.isValid();
    // The root belongs to the old model, so it is cleared.
    m_rootModelIndex = QPersistentModelIndex();
    m_model = model;
    connectModel();

    bool replaced = false;
    // An external selection model that already works on the new model is kept. An owned, missing
    // or mismatched one is replaced by a new owned one.
    if (m_ownsSelectionModel || !m_selectionModel || m_selectionModel->model() != model) {
        disconnectSelectionModel();
        QPointer<QItemSelectionModel> old = m_selectionModel;
        const bool oldOwned = m_ownsSelectionModel;
        createOwnSelectionModel();
        // Only an owned predecessor is deleted, and deleteLater defers it instead of deleting it
        // at once.
        if (oldOwned && old) old->deleteLater();
        replaced = true;
    }
    // Signals go out in a fixed order. modelChanged comes first, then rootModelIndexChanged if a
    // root had been set, then selectionModelChanged if the selection model was replaced. Any slot
    // may delete the box, so each step checks self.
    QPointer<MultiSelectComboBox> self(this);
    refreshSummary(true);
    emit modelChanged(model);
    if (!self) return;
    if (rootWasValid) emit rootModelIndexChanged(QModelIndex());
    if (!self) return;
    if (replaced) emit selectionModelChanged(m_selectionModel);
    if (self) refreshOpenPopup();
}

void MultiSelectComboBox::setSelectionModel(QItemSelectionModel* selectionModel) {
    // A selection model for a different model is ignored. Null is ignored while the own one is in
    // use. Null while an external one is set falls through and creates a fresh owned one.
    if (selectionModel && selectionModel->model() != m_model) return;
    if (!selectionModel && m_ownsSelectionModel && m_selectionModel) return;
    if (selectionModel == m_selectionModel) return;
    disconnectSelectionModel();
    QPointer<QItemSelectionModel> old = m_selectionModel;
    const bool oldOwned = m_ownsSelectionModel;
    if (selectionModel) {
        m_selectionModel = selectionModel;
        m_ownsSelectionModel = false;
        connectSelectionModel();
    } else {
        createOwnSelectionModel();
    }
    // Only an owned predecessor is deleted; an external one stays with whoever supplied it.
    if (oldOwned && old) old->deleteLater();
    QPointer<MultiSelectComboBox> self(this);
    refreshSummary(true);
    emit selectionModelChanged(m_selectionModel);
    if (self) refreshOpenPopup();
}

void MultiSelectComboBox::onSelectionModelDestroyed() {
    // The selection model is already gone, so nothing is deleted. Ownership is reset and a fresh
    // owned model takes its place, so the box keeps a working selection.
    m_selectionModel = nullptr;
    m_ownsSelectionModel = false;
    disconnectSelectionModel();
    createOwnSelectionModel();
    QPointer<MultiSelectComboBox> self(this);
    refreshSummary(true);
    emit selectionModelChanged(m_selectionModel);
    if (self) refreshOpenPopup();
}

// When the model is destroyed, the root, the connections and the selection model tied to it are
// all dropped. A fresh owned selection model over no model takes their place, and the popup is
// detached and then closed, so it is not resynced here.
void MultiSelectComboBox::onModelDestroyed() {
    m_model = nullptr;
    const bool rootWasValid = m_rootModelIndex.isValid();
    m_rootModelIndex = QPersistentModelIndex();
    disconnectModel();
    if (m_popup) m_popup->detach(true);
    disconnectSelectionModel();
    QPointer<QItemSelectionModel> old = m_selectionModel;
    const bool oldOwned = m_ownsSelectionModel;
    createOwnSelectionModel();
    if (oldOwned && old) old->deleteLater();
    if (m_popup) m_popup->close();
    QPointer<MultiSelectComboBox> self(this);
    refreshSummary(true);
    emit modelChanged(nullptr);
    if (self && rootWasValid) emit rootModelIndexChanged(QModelIndex());
    if (self) emit selectionModelChanged(m_selectionModel);
}

void MultiSelectComboBox::onModelReset() {
    // The persistent root is already invalid when modelReset arrives, so the value recorded in
    // modelAboutToBeReset also counts. rootModelIndexChanged therefore fires only if a root had
    // been set. The flag is cleared for the next reset.
    const bool rootWasValid = m_rootValidBeforeReset || m_rootModelIndex.isValid();
    m_rootValidBeforeReset = false;
    m_rootModelIndex = QPersistentModelIndex();
    QPointer<MultiSelectComboBox> self(this);
    refreshSummary(true);
    if (self) refreshOpenPopup();
    if (self && rootWasValid) emit rootModelIndexChanged(QModelIndex());
}

void MultiSelectComboBox::setModelColumn(int column) {
    // Negative columns are ignored.
    if (column < 0 || column == m_modelColumn) return;
    m_modelColumn = column;
    QPointer<MultiSelectComboBox> self(this);
    refreshSummary(true);
    emit modelColumnChanged(column);
    if (self) refreshOpenPopup();
}

void MultiSelectComboBox::setRootModelIndex(const QModelIndex& index) {
    // An index of another model is ignored; an invalid index selects the model's top level.
    if (index.isValid() && index.model() != m_model) return;
    if (QPersistentModelIndex(index) == m_rootModelIndex) return;
    m_rootModelIndex = index;
    QPointer<MultiSelectComboBox> self(this);
    refreshSummary(true);
    emit rootModelIndexChanged(index);
    if (self) refreshOpenPopup();
}

void MultiSelectComboBox::setPlaceholderText(const QString& text) {
    if (text == m_placeholderText) return;
    m_placeholderText = text;
    m_trigger->update();
    updateGeometry();
    emit placeholderTextChanged(text);
}

void MultiSelectComboBox::setSearchEnabled(bool enabled) {
    if (enabled == m_searchEnabled) return;
    m_searchEnabled = enabled;
    QPointer<MultiSelectComboBox> self(this);
    emit searchEnabledChanged(enabled);
    if (self) refreshOpenPopup();
}

void MultiSelectComboBox::setSearchPlaceholderText(const QString& text) {
    if (text == m_searchPlaceholderText) return;
    m_searchPlaceholderText = text;
    QPointer<MultiSelectComboBox> self(this);
    emit searchPlaceholderTextChanged(text);
    if (self) refreshOpenPopup();
}

void MultiSelectComboBox::setSelectAllVisible(bool visible) {
    if (visible == m_selectAllVisible) return;
    m_selectAllVisible = visible;
    QPointer<MultiSelectComboBox> self(this);
    emit selectAllVisibleChanged(visible);
    if (self) refreshOpenPopup();
}

void MultiSelectComboBox::setMaximumVisibleItems(int count) {
    // For example, 0 and -5 both become 1.
    count = std::max(1, count);
    if (count == m_maximumVisibleItems) return;
    m_maximumVisibleItems = count;
    QPointer<MultiSelectComboBox> self(this);
    emit maximumVisibleItemsChanged(count);
    if (self) refreshOpenPopup();
}

void MultiSelectComboBox::refreshOpenPopup() {
    // A closed popup is not touched here; open() syncs it before showing.
    if (m_popup && m_popup->isOpen()) m_popup->syncFromOwner();
}

// ---- summary and selection ---------------------------------------------------

bool MultiSelectComboBox::isChoosableRow(const QModelIndex& index) const {
    // Only the model and the flags are checked: the index must belong to the current model and be
    // both enabled and selectable. refreshSummary checks the parent itself, and selectAll and
    // setSelectedRows build their indexes under the root.
    if (!m_model || !index.isValid() || index.model() != m_model) return false;
    const Qt::ItemFlags flags = m_model->flags(index);
    return flags.testFlag(Qt::ItemIsEnabled) && flags.testFlag(Qt::ItemIsSelectable);
}

void MultiSelectComboBox::refreshSummary(bool notify) {
    QModelIndexList chosen;
    if (m_model && m_selectionModel) {
        // Only selected rows in the model column that are direct, choosable children of the root
        // count. Selections elsewhere in a shared selection model do not enter the summary.
        for (const QModelIndex& index : m_selectionModel->selectedRows(m_modelColumn)) {
            if (index.parent() == QModelIndex(m_rootModelIndex) && isChoosableRow(index)) chosen << index;
        }
        // Sorting by row makes the texts follow model order, not selection order: selecting row 3
        // and then row 1 gives row 1's text first.
        std::sort(chosen.begin(), chosen.end(),
                  [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    }
    QStringList texts;
    for (const QModelIndex& index : chosen) texts << index.data(Qt::DisplayRole).toString();
    // Both flags compare against the previous state, so the signals below fire only on real
    // changes, while the repaint and the geometry update always happen.
    const bool countChanged = int(chosen.size()) != m_selectedCount;
    const bool textsChanged = texts != m_selectedTexts;
    m_selectedTexts = texts;
    m_selectedCount = int(chosen.size());
    m_trigger->update();
    updateGeometry();
    if (m_popup) {
        // This keeps the popup's check marks in step with the selection even while the popup is
        // closed.
        m_popup->copySelectionToList();
    }
    QPointer<MultiSelectComboBox> self(this);
    if (countChanged) emit selectedCountChanged(m_selectedCount);
    // The accessible value is announced only when notify is set and the texts changed; a change of
    // count also reports a description change.
    if (self && notify && textsChanged) detail::notifyMultiSelectComboBoxValueChanged(this, countChanged);
}

void MultiSelectComboBox::onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QPointer<MultiSelectComboBox> self(this);
    // The selection model's signal is forwarded to the box's own listeners before the summary is
    // refreshed.
    emit selectionChanged(selected, deselected);
    if (!self) return;
    refreshSummary(true);
    if (!self || !m_popup) return;
    QSet<int> rows;
    // Each affected popup row is announced to accessibility once. Only indexes in the model column
    // are used, so a row selected across several columns counts once, and the set skips a row that
    // appears in both selected and deselected.
    for (const QItemSelection* range : {&selected, &deselected}) {
        for (const QModelIndex& index : range->indexes()) {
            if (index.column() != m_modelColumn) continue;
            // A negative result means the index has no row in the popup's list.
            const int row = m_popup->listRowOf(index);
            if (row >= 0 && !rows.contains(row)) {
                rows.insert(row);
                a11y::notifyLogicalItemSelected(m_popup->list(), row);
            }
        }
    }
}

void MultiSelectComboBox::applyRows(const QModelIndexList& indexes, bool select) {
    if (!m_selectionModel) return;
    QItemSelection selection;
    for (const QModelIndex& index : indexes) {
        if (isChoosableRow(index)) selection.select(index, index);
    }
    // When every index was skipped, no select call is made.
    if (selection.isEmpty()) return;
    m_selectionModel->select(
        selection, (select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

void MultiSelectComboBox::selectAll() {
    if (!m_model) return;
    QModelIndexList rows;
    // Every row under the root is offered; applyRows drops the disabled and unselectable ones.
    // Select, not ClearAndSelect, keeps the rows selected outside the root.
    const int n = m_model->rowCount(m_rootModelIndex);
    for (int r = 0; r < n; ++r) rows << m_model->index(r, m_modelColumn, m_rootModelIndex);
    applyRows(rows, true);
}

QModelIndexList MultiSelectComboBox::keptRowsOutsideRoot() const {
    QModelIndexList kept;
    if (!m_selectionModel) return kept;
    // These are rows selected under other parents in a shared selection model. clearSelection and
    // setSelectedRows put them back, so those calls replace only the selection under the root.
    for (const QModelIndex& index : m_selectionModel->selectedRows(m_modelColumn)) {
        if (index.parent() != QModelIndex(m_rootModelIndex)) kept << index;
    }
    return kept;
}

void MultiSelectComboBox::clearSelection() {
    if (!m_model || !m_selectionModel) return;
    QItemSelection selection;
    for (const QModelIndex& index : keptRowsOutsideRoot()) selection.select(index, index);
    // ClearAndSelect with just the kept rows clears the root's rows in one select call.
    m_selectionModel->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void MultiSelectComboBox::setSelectedRows(const QList<int>& rows) {
    if (!m_model || !m_selectionModel) return;
    QItemSelection selection;
    // The outside rows are kept, as in clearSelection.
    for (const QModelIndex& index : keptRowsOutsideRoot()) selection.select(index, index);
    const int n = m_model->rowCount(m_rootModelIndex);
    QSet<int> seen;
    // Duplicates are skipped before the range check, and rows that are out of range or not
    // choosable are dropped. For example, {2, 2, -1, 9} with 5 rows under the root selects only
    // row 2, plus the kept rows.
    for (int r : rows) {
        if (seen.contains(r)) continue;
        seen.insert(r);
        if (r < 0 || r >= n) continue;
        const QModelIndex index = m_model->index(r, m_modelColumn, m_rootModelIndex);
        if (isChoosableRow(index)) selection.select(index, index);
    }
    m_selectionModel->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The null checks are repeated because handlers of the select call may replace the model or
    // the selection model.
    if (selection.isEmpty() || rows.isEmpty() || !m_model || !m_selectionModel) return;
    // The first requested row is used as given. If it is out of range, index() is invalid and the
    // current index stays; if it is valid but was dropped as not choosable, it still becomes
    // current. NoUpdate moves the current index without changing the selection.
    const QModelIndex first = m_model->index(rows.first(), m_modelColumn, m_rootModelIndex);
    if (first.isValid()) m_selectionModel->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
}

// ---- open and close ----------------------------------------------------------

void MultiSelectComboBox::open() {
    if (!isEnabled()) return;
    // Focus is taken before opening, so the box itself holds focus while its popup is up.
    if (!hasFocus()) setFocus(Qt::PopupFocusReason);
    if (!m_popup) {
        m_popup = new MultiSelectComboBoxPopup(this);
        connect(m_popup, &dialogs_flyouts::Popup::isOpenChanged, this, &MultiSelectComboBox::onPopupOpenChanged);
    }
    QPointer<MultiSelectComboBoxPopup> popup = m_popup;
    // The content is synced before showing. A popup that is already open is only repositioned and
    // raised.
    popup->syncFromOwner();
    if (popup->isOpen()) {
        popup->move(popup->computePosition());
        popup->raise();
    } else {
        popup->showAt(this);
    }
    // showAt may run handlers that delete the popup, so the guard is checked before the popup is
    // used again.
    if (!popup) return;
    const bool keyboard = property(kKeyboardFocusOnOpen).toBool();
    // The keyboard flag is cleared even when the popup failed to open, so a stale value cannot
    // reach the next open.
    setProperty(kKeyboardFocusOnOpen, QVariant());
    if (!popup->isOpen()) return;
    // Focus goes to the search field when search is on; otherwise it goes to the list, which is
    // told whether the keyboard opened it.
    if (m_searchEnabled)
        popup->searchField()->setFocus(Qt::PopupFocusReason);
    else
        popup->focusList(keyboard);
}

void MultiSelectComboBox::close() {
    if (m_popup) m_popup->close();
}

void MultiSelectComboBox::setIsOpen(bool open) {
    if (open)
        this->open();
    else if (m_popup)
        m_popup->close();
}

void MultiSelectComboBox::onPopupOpenChanged(bool open) {
    // m_isOpen follows only the popup's isOpenChanged, so it also reflects closes the box did not
    // request. Repeated values are ignored.
    if (open == m_isOpen) return;
    m_isOpen = open;
    m_trigger->setOpen(open);
    QPointer<MultiSelectComboBox> self(this);
    emit isOpenChanged(open);
    if (self) a11y::notifyExpandedStateChanged(this);
}

void MultiSelectComboBox::toggle() {
    // After a light dismiss by a press on the trigger, the following click would reopen the popup;
    // this flag swallows exactly that one toggle.
    if (m_suppressNextToggle) {
        m_suppressNextToggle = false;
        setProperty(kKeyboardFocusOnOpen, QVariant());
        return;
    }
    if (m_isOpen) {
        // Every path here clears the keyboard flag except open(), which reads and clears it
        // itself.
        setProperty(kKeyboardFocusOnOpen, QVariant());
        close();
        return;
    }
    open();
}

void MultiSelectComboBox::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // The keypad modifier is masked, so Enter on the numeric keypad counts as plain Enter.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Alt+Down only needs Alt among its modifiers, while F4, Space, Return and Enter need none.
    // These keys toggle, so pressing them while the popup is open closes it.
    const bool opening = (key == Qt::Key_Down && mods.testFlag(Qt::AltModifier)) ||
                         (mods == Qt::NoModifier &&
                          (key == Qt::Key_F4 || key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter));
    if (isEnabled() && opening) {
        setProperty(kKeyboardFocusOnOpen, true);
        toggle();
        event->accept();
        return;
    }
    // Escape is accepted only while open; otherwise it goes on to the base class and the parents.
    if (key == Qt::Key_Escape && m_isOpen) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MultiSelectComboBox::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The trigger is repainted so it can reflect the focus change.
    m_trigger->update();
}

void MultiSelectComboBox::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    m_trigger->update();
}

void MultiSelectComboBox::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A language change can alter translated texts and their size. A layout direction change
    // affects painting only. Disabling the box closes an open popup.
    switch (event->type()) {
        case QEvent::LanguageChange:
            m_trigger->update();
            updateGeometry();
            refreshOpenPopup();
            break;
        case QEvent::LayoutDirectionChange:
            m_trigger->update();
            refreshOpenPopup();
            break;
        case QEvent::EnabledChange:
            m_trigger->update();
            if (!isEnabled()) close();
            break;
        default:
            break;
    }
}

QSize MultiSelectComboBox::sizeHint() const {
    // These hints are fixed and do not depend on the texts; the size policy fixes the height
    // vertically.
    return QSize(240, 32);
}

QSize MultiSelectComboBox::minimumSizeHint() const {
    return QSize(120, 32);
}

void MultiSelectComboBox::onThemeChanged() {
    // The body font is reapplied and passed to the trigger, and the theme change is forwarded to
    // the trigger and the popup.
    setFont(typographyFont(typography(Typography::FontRole::Body)));
    m_trigger->setFont(font());
    m_trigger->onThemeChanged();
    m_trigger->update();
    if (m_popup) m_popup->onThemeChanged();
    update();
}

}  // namespace fluent::basicinput
