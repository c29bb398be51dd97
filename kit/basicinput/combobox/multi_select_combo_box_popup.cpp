/*
 * Builds and drives the multi-select box's drop-down flyout: a search field, a select-all check
 * box and a check-list, stacked in a vertical layout. Without search, the list shows the owner's
 * model and shares the owner's selection model. With search, the list shows a case-insensitive
 * filter proxy with a selection model owned by the popup. copySelectionToList and
 * onListSelectionChanged then mirror selection in each direction, and m_syncingSelection stops
 * each direction from echoing back. syncFromOwner reapplies direction, visibility, model,
 * selection and size; fit sizes the list to whole rows and picks above or below the box. The event
 * filter handles keyboard moves, toggling, Tab and deferred repositioning.
 */
#include "kit/basicinput/combobox/multi_select_combo_box_popup.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>

#include "kit/accessibility/accessible_events.h"
#include "kit/basicinput/combobox/drop_down_surface.h"
#include "kit/basicinput/combobox/multi_select_combo_box.h"
#include "kit/basicinput/combobox/multi_select_combo_box_parts.h"
#include "kit/core/painting.h"
#include "kit/core/widget_utils.h"
#include "kit/overlay/presentation.h"
#include "kit/textfields/line_edit.h"

namespace fluent::basicinput {

namespace a11y = fluent::accessibility::detail;

namespace {

// This name must match the one the row delegate reads to decide on focus rings.
constexpr char kKeyboardFocusVisible[] = "fluentKeyboardFocusVisible";
// The list height used when there are no rows, leaving room for the placeholder text.
constexpr int kEmptyListHeight = 56;

}  // namespace

MultiSelectComboBoxPopup::MultiSelectComboBoxPopup(MultiSelectComboBox* owner) : Flyout(owner), m_owner(owner) {
    setObjectName(QStringLiteral("MultiSelectComboBox.Popup"));
    // Auto is only the starting placement; fit replaces it with Top or Bottom once a window is
    // known.
    setAnimationEnabled(false);
    setPlacement(Auto);
    setAnchorOffset(0);
    setModal(false);
    setDim(false);
    // Pressing outside or pressing Escape closes the popup. Being non-modal and undimmed leaves
    // the rest of the window usable.
    setClosePolicy(ClosePolicy(CloseOnPressOutside | CloseOnEscape));
    setContentsMargins(0, 0, 0, 0);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(20, 20, 20, 20);
    m_layout->setSpacing(0);

    m_searchField = new textfields::LineEdit(this);
    m_searchField->setObjectName(QStringLiteral("MultiSelectComboBox.Search"));
    m_searchField->setAccessibleName(MultiSelectComboBox::tr("Search options"));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setFixedHeight(32);
    m_layout->addWidget(m_searchField);

    m_selectAllBox = new MultiSelectComboBoxSelectAll(this);
    m_selectAllBox->setObjectName(QStringLiteral("MultiSelectComboBox.SelectAll"));
    // Tristate lets updateSelectAllState show a partial state. The subclass's nextCheckState keeps
    // clicks off that state.
    m_selectAllBox->setTristate(true);
    m_selectAllBox->setHoverBackgroundEnabled(false);
    m_selectAllBox->setBoxMargin(12);
    m_selectAllBox->setTextGap(8);
    m_selectAllBox->setFixedHeight(36);
    m_layout->addWidget(m_selectAllBox);

    m_list = new MultiSelectComboBoxListView(this);
    m_list->setObjectName(QStringLiteral("MultiSelectComboBox.ListView"));
    m_list->setAccessibleName(MultiSelectComboBox::tr("Options"));
    m_list->setBorderVisible(false);
    m_list->setBackgroundVisible(false);
    m_list->setProperty("fluentPreserveParentSurface", true);
    m_list->viewport()->setProperty("fluentPreserveParentSurface", true);
    m_list->setSelectionMode(collections::SelectionMode::Multiple);
    m_list->setSelectionIndicatorVisible(false);
    m_list->setSelectedIndicatorAnimationEnabled(false);
    // Starts false so that no focus ring shows until a key is pressed in the list or Down is
    // pressed in the search field.
    m_list->setProperty(kKeyboardFocusVisible, false);
    m_list->setSpacing(0);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The delegate is parented to the list and takes its theme from the owner box.
    m_list->setItemDelegate(new MultiSelectComboBoxItemDelegate(owner, m_list));
    m_layout->addWidget(m_list);

    m_filterModel = new QSortFilterProxyModel(this);
    m_filterModel->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Dynamic filtering re-filters rows when the source data changes, not only when the search
    // text changes.
    m_filterModel->setDynamicSortFilter(true);

    connect(m_searchField, &QLineEdit::textChanged, this, &MultiSelectComboBoxPopup::onSearchTextChanged);
    // Qt 6.4 has no QCheckBox::checkStateChanged (6.7); stateChanged carries the same Qt::CheckState as an int.
    connect(m_selectAllBox, &QCheckBox::stateChanged, this, &MultiSelectComboBoxPopup::onSelectAllStateChanged);
    // Clears the search on close so the next open shows every row. The check skips the clear when
    // the text is already empty.
    connect(this, &Popup::closed, this, [this] {
        if (!m_searchField->text().isEmpty()) m_searchField->clear();
    });
    onThemeChanged();
}

MultiSelectComboBoxPopup::~MultiSelectComboBoxPopup() {
    // Breaks the list-selection connection first so that no mirroring slot runs while members are
    // torn down.
    disconnect(m_listSelectionConnection);
}

bool MultiSelectComboBoxPopup::searching() const {
    // Read from the owner on every call. toSource checks which model an index came from, so it
    // stays correct even if this value changes before bindModel runs again.
    return m_owner && m_owner->searchEnabled();
}

QModelIndex MultiSelectComboBoxPopup::toSource(const QModelIndex& listIndex) const {
    if (!listIndex.isValid()) return QModelIndex();
    // Only proxy indexes are mapped; indexes from the owner's model pass through unchanged, so
    // this works in both modes.
    return listIndex.model() == m_filterModel ? m_filterModel->mapToSource(listIndex) : listIndex;
}

int MultiSelectComboBoxPopup::listRowOf(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid() || !m_list->model()) return -1;
    QModelIndex index = sourceIndex;
    if (m_list->model() == m_filterModel) index = m_filterModel->mapFromSource(sourceIndex);
    // Returns -1 when the filter hides the source row or the row is not directly under the list
    // root.
    if (!index.isValid() || index.parent() != m_list->rootIndex()) return -1;
    return index.row();
}

void MultiSelectComboBoxPopup::syncFromOwner() {
    if (!m_owner) return;
    const Qt::LayoutDirection dir = m_owner->layoutDirection();
    // Each child is given the owner's direction explicitly.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_searchField),
                       static_cast<QWidget*>(m_selectAllBox), static_cast<QWidget*>(m_list)})
        w->setLayoutDirection(dir);
    m_searchField->setVisible(m_owner->searchEnabled());
    m_searchField->setPlaceholderText(m_owner->searchPlaceholderText());
    m_selectAllBox->setVisible(m_owner->selectAllVisible());
    m_selectAllBox->setText(MultiSelectComboBox::tr("Select all"));
    // The model must be bound before the placeholder and the selection copy, which read the list's
    // model. fit runs after them so it measures the current rows.
    bindModel();
    updatePlaceholder();
    copySelectionToList();
    fit();
    setAnchor(m_owner);
}

void MultiSelectComboBoxPopup::releaseListSelectionModel() {
    if (!m_listSelectionModel) return;
    // The view is detached before its selection model is scheduled for deletion, so the view never
    // holds a deleted selection model.
    m_list->setModel(nullptr);
    m_listSelectionModel->deleteLater();
    m_listSelectionModel = nullptr;
}

void MultiSelectComboBoxPopup::detach(bool keepSource) {
    // The previous flag value is saved and restored so a call made during an outer sync does not
    // clear the outer guard. While the flag is set, selection signals from the teardown are not
    // forwarded to the owner.
    const bool previous = m_syncingSelection;
    m_syncingSelection = true;
    disconnect(m_listSelectionConnection);
    m_list->setModel(nullptr);
    // With keepSource the proxy keeps its source model; otherwise the proxy is detached too.
    if (!keepSource) m_filterModel->setSourceModel(nullptr);
    if (m_listSelectionModel) {
        m_listSelectionModel->deleteLater();
        m_listSelectionModel = nullptr;
    }
    m_syncingSelection = previous;
}

void MultiSelectComboBoxPopup::bindModel() {
    if (!m_owner) return;
    // The old connection is dropped first so that rebinding never leaves two slots connected.
    disconnect(m_listSelectionConnection);
    QAbstractItemModel* model = m_owner->model();
    if (searching()) {
        m_filterModel->setSourceModel(model);
        m_filterModel->setFilterKeyColumn(m_owner->modelColumn());
        // The current search text is reapplied so a rebind keeps the filter the user typed.
        m_filterModel->setFilterFixedString(m_searchField->text());
        releaseListSelectionModel();
        m_listSelectionModel = new QItemSelectionModel(m_filterModel, this);
        m_list->setModel(m_filterModel);
        m_list->setSelectionModel(m_listSelectionModel);
        // The owner's root is mapped into proxy space; an invalid owner root means the proxy's top
        // level.
        m_list->setRootIndex(m_owner->rootModelIndex().isValid()
                                 ? m_filterModel->mapFromSource(m_owner->rootModelIndex())
                                 : QModelIndex());
        m_list->setModelColumn(m_owner->modelColumn());
        m_listSelectionConnection = connect(m_listSelectionModel, &QItemSelectionModel::selectionChanged, this,
                                            &MultiSelectComboBoxPopup::onListSelectionChanged);
    } else {
        m_filterModel->setSourceModel(nullptr);
        releaseListSelectionModel();
        m_list->setModel(model);
        // In this mode the list uses the owner's selection model, so clicks change the owner's
        // selection directly, with no mirroring connection.
        if (model && m_owner->selectionModel()) m_list->setSelectionModel(m_owner->selectionModel());
        m_list->setRootIndex(m_owner->rootModelIndex());
        m_list->setModelColumn(m_owner->modelColumn());
    }
    m_list->setSelectionMode(collections::SelectionMode::Multiple);
    m_list->setSelectionIndicatorVisible(false);
    m_list->layoutScrollBars();
    // Tells assistive tools that the list's rows were replaced.
    a11y::notifyObjectReorder(m_list);
}

void MultiSelectComboBoxPopup::copySelectionToList() {
    if (!m_owner || !m_list) return;
    QItemSelectionModel* boxSelection = m_owner->selectionModel();
    // Needed only in search mode. In plain mode both views share one selection model, and a
    // repaint is enough.
    if (searching() && m_listSelectionModel && boxSelection && m_filterModel->sourceModel()) {
        m_syncingSelection = true;
        // Signals are blocked and the flag is set so the rebuild cannot reach
        // onListSelectionChanged. Without this, clearSelection would deselect every visible row in
        // the owner.
        const bool blocked = m_listSelectionModel->blockSignals(true);
        m_listSelectionModel->clearSelection();
        // Only selected rows that pass the filter map into the list; selections on hidden rows
        // stay in the owner untouched.
        const QItemSelection mapped = m_filterModel->mapSelectionFromSource(boxSelection->selection());
        if (!mapped.isEmpty())
            m_listSelectionModel->select(mapped, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const QModelIndex current = m_filterModel->mapFromSource(boxSelection->currentIndex());
        // NoUpdate moves the current row without changing the selection.
        if (current.isValid()) m_listSelectionModel->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        m_listSelectionModel->blockSignals(blocked);
        m_syncingSelection = false;
    }
    m_list->viewport()->update();
    updateSelectAllState();
}

void MultiSelectComboBoxPopup::onListSelectionChanged(const QItemSelection& selected,
                                                      const QItemSelection& deselected) {
    // Ignored while the popup itself is writing selection in either direction.
    if (m_syncingSelection || !m_owner || !m_owner->selectionModel()) return;
    QItemSelectionModel* boxSelection = m_owner->selectionModel();
    m_syncingSelection = true;
    // Only the change is forwarded, deselections before selections, so rows hidden by the filter
    // keep their selection in the owner.
    const QItemSelection off = m_filterModel->mapSelectionToSource(deselected);
    const QItemSelection on = m_filterModel->mapSelectionToSource(selected);
    if (!off.isEmpty()) boxSelection->select(off, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    if (!on.isEmpty()) boxSelection->select(on, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QModelIndex current = toSource(m_list->currentIndex());
    if (current.isValid()) boxSelection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    m_syncingSelection = false;
    updateSelectAllState();
}

void MultiSelectComboBoxPopup::onSearchTextChanged(const QString& text) {
    if (!searching()) return;
    m_syncingSelection = true;
    // The flag stays set while rows are re-filtered, so any selection signals from rows leaving
    // the filter do not deselect those rows in the owner; copySelectionToList then rebuilds the
    // list selection from the owner.
    m_filterModel->setFilterFixedString(text);
    // The root is remapped because refiltering can change proxy indexes.
    m_list->setRootIndex(m_owner->rootModelIndex().isValid() ? m_filterModel->mapFromSource(m_owner->rootModelIndex())
                                                             : QModelIndex());
    m_syncingSelection = false;
    copySelectionToList();
    updatePlaceholder();
    // Refitted because the number of visible rows changed.
    fit();
    a11y::notifyObjectReorder(m_list);
}

void MultiSelectComboBoxPopup::updateSelectAllState() {
    if (!m_owner || !m_owner->selectAllVisible()) return;
    QAbstractItemModel* model = m_list->model();
    QItemSelectionModel* selection = m_list->selectionModel();
    // In search mode, "anything chosen" looks only at visible list rows; otherwise it uses the
    // owner's total count.
    bool anyChosen =
        searching() ? (m_listSelectionModel && m_listSelectionModel->hasSelection()) : m_owner->selectedCount() > 0;
    int rows = 0;
    int selectedRows = 0;
    Qt::CheckState state = Qt::Unchecked;
    if (model) {
        const int n = model->rowCount(m_list->rootIndex());
        for (int r = 0; r < n; ++r) {
            const QModelIndex index = model->index(r, m_owner->modelColumn(), m_list->rootIndex());
            // Rows the owner does not treat as choosable are neither counted nor checked.
            if (!m_owner->isChoosableRow(toSource(index))) continue;
            ++rows;
            // With nothing chosen, one choosable row is enough to enable the box, so the loop
            // stops early and the state stays unchecked.
            if (!anyChosen) break;
            if (selection && selection->isSelected(index)) ++selectedRows;
        }
    }
    // For example, with 3 choosable rows, 2 selected gives partially checked and 3 give checked.
    if (anyChosen && rows > 0)
        state = selectedRows == rows ? Qt::Checked : (selectedRows == 0 ? Qt::Unchecked : Qt::PartiallyChecked);
    // The flag and the signal block together keep this programmatic change from running
    // applySelectAll.
    m_syncingSelectAll = true;
    const bool blocked = m_selectAllBox->blockSignals(true);
    m_selectAllBox->setCheckState(state);
    // The box is disabled when no visible row is choosable, such as when the filter hides them
    // all.
    m_selectAllBox->setEnabled(rows > 0);
    m_selectAllBox->blockSignals(blocked);
    m_syncingSelectAll = false;
}

void MultiSelectComboBoxPopup::onSelectAllStateChanged(int state) {
    if (m_syncingSelectAll) return;
    // Only Checked selects; Unchecked, or a partial state arriving by signal, deselects.
    applySelectAll(Qt::CheckState(state) == Qt::Checked);
}

void MultiSelectComboBoxPopup::applySelectAll(bool select) {
    if (!m_owner || !m_list->model()) return;
    QAbstractItemModel* model = m_list->model();
    QModelIndexList rows;
    const int n = model->rowCount(m_list->rootIndex());
    // Every visible row under the list root is collected, mapped to the owner's model, and handed
    // to applyRows as it is. In search mode this covers only the filtered rows.
    for (int r = 0; r < n; ++r) rows << toSource(model->index(r, m_owner->modelColumn(), m_list->rootIndex()));
    // The popup is used after applyRows only if the QPointer shows it still exists.
    QPointer<MultiSelectComboBoxPopup> self(this);
    m_owner->applyRows(rows, select);
    if (self) copySelectionToList();
}

void MultiSelectComboBoxPopup::updatePlaceholder() {
    // "No results" appears only when a search is active and text has been typed.
    const bool filtered = searching() && !m_searchField->text().isEmpty();
    m_list->setPlaceholderText(filtered ? MultiSelectComboBox::tr("No results")
                                        : MultiSelectComboBox::tr("No options"));
}

void MultiSelectComboBoxPopup::focusList(bool keyboardFocusVisible) {
    if (!m_list || !m_list->model()) return;
    // Repaints only when the flag actually changes.
    if (m_list->property(kKeyboardFocusVisible).toBool() != keyboardFocusVisible) {
        m_list->setProperty(kKeyboardFocusVisible, keyboardFocusVisible);
        m_list->viewport()->update();
    }
    QAbstractItemModel* model = m_list->model();
    const int column = m_owner ? m_owner->modelColumn() : 0;
    auto usable = [model](const QModelIndex& index) {
        const Qt::ItemFlags f = model->flags(index);
        return index.isValid() && f.testFlag(Qt::ItemIsEnabled) && f.testFlag(Qt::ItemIsSelectable);
    };
    QModelIndex target;
    if (QItemSelectionModel* selection = m_list->selectionModel()) {
        // Picks the selected row with the lowest row number under the root; for example, with rows
        // 4 and 2 selected, row 2 wins. If no usable selected row exists, the first usable row is
        // chosen.
        for (const QModelIndex& index : selection->selectedRows(column)) {
            if (index.parent() == m_list->rootIndex() && usable(index) &&
                (!target.isValid() || index.row() < target.row()))
                target = index;
        }
    }
    if (!target.isValid()) {
        const int n = model->rowCount(m_list->rootIndex());
        for (int r = 0; r < n && !target.isValid(); ++r) {
            const QModelIndex index = model->index(r, column, m_list->rootIndex());
            if (usable(index)) target = index;
        }
    }
    if (target.isValid() && m_list->selectionModel()) {
        // NoUpdate lets the list take focus without changing the selection.
        m_list->selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
        m_list->scrollTo(target, QAbstractItemView::EnsureVisible);
    }
    m_list->setFocus(Qt::PopupFocusReason);
}

void MultiSelectComboBoxPopup::fit() {
    if (!m_owner) return;
    QScrollBar* bar = m_list->verticalScrollBar();
    // The scroll position is saved here and restored, clamped, after the resize.
    const int scroll = bar ? bar->value() : 0;
    QWidget* window = overlay::presentationWindow(m_owner);
    const QRect surface = window ? overlaySurfaceRect(window) : QRect();
    // The width is the larger of the owner's width and 240, capped at the surface width minus 8.
    // The content is 8 px narrower still, after a 120 px floor. For example, an owner of 300 on a
    // 280 px surface gives b = 272 and content = 264.
    int b = std::max(m_owner->width(), 240);
    if (window && surface.width() - 8 > 0) b = std::min(b, surface.width() - 8);
    const int content = std::max(b, 120) - 8;

    QAbstractItemModel* model = m_list->model();
    const int n = model ? model->rowCount(m_list->rootIndex()) : 0;
    // Shows up to maximumVisibleItems rows (at least 1) and never less than one row. For example,
    // 12 rows with a maximum of 8 give 8 × kRowHeight.
    int listHeight = n > 0 ? std::max(kRowHeight, std::min(n, std::max(m_owner->maximumVisibleItems(), 1)) * kRowHeight)
                           : kEmptyListHeight;
    m_searchField->setFixedWidth(content);
    m_selectAllBox->setFixedWidth(content);
    m_list->setFixedSize(content, listHeight);
    // The layout is activated so its size hint reflects the new fixed sizes before fit measures
    // it.
    m_layout->invalidate();
    m_layout->activate();

    Placement placement = Auto;
    if (window) {
        const QRect box = overlay::presentationRect(m_owner);
        const int contentHeight = std::max(m_layout->sizeHint().height() - 32, 0);
        // fixedPart is the height of the content other than the list: the search field, the
        // select-all box and the margins.
        const int fixedPart = std::max(contentHeight - listHeight, 0);
        // The room below is the surface bottom minus the box bottom, the anchor offset and a 3 px
        // gap.
        const int below = surface.bottom() - (anchorOffset() + box.bottom() + 3);
        int space = below;
        placement = Bottom;
        // Below is preferred. The popup moves above only when below is too short for the content
        // and above offers more room.
        if (below < contentHeight) {
            const int above = box.top() - anchorOffset() - surface.top() - 4;
            if (above > below) {
                placement = Top;
                space = above;
            }
        }
        const int rowSpace = std::max(space - fixedPart, 0);
        // The list shrinks to whole rows that fit; for example, 3.5 row heights of room give 3
        // rows. With less than one row of room, the height is kept.
        if (n > 0 && rowSpace >= kRowHeight)
            listHeight = std::min(listHeight, std::max(rowSpace / kRowHeight, 1) * kRowHeight);
        else if (n == 0 && space > 0)
            listHeight = std::min(kEmptyListHeight, space);
    }
    setPlacement(placement);
    m_list->setFixedHeight(listHeight);
    m_layout->invalidate();
    m_layout->activate();
    // The popup is fixed to the layout's size hint once the list height is final.
    setFixedSize(m_layout->sizeHint());
    m_list->layoutScrollBars();
    if (bar) bar->setValue(std::clamp(scroll, bar->minimum(), bar->maximum()));
    // Moves only while the popup is shown; a closed popup is positioned when it next opens.
    if (isOpen() || isVisible()) move(computePosition());
}

bool MultiSelectComboBoxPopup::eventFilter(QObject* watched, QEvent* event) {
    if (!event) return Flyout::eventFilter(watched, event);
    // Wheel events inside the popup are excluded so that scrolling the list does not trigger a
    // refit.
    const bool wheelInside = event->type() == QEvent::Wheel && watched->isWidgetType() &&
                             (watched == this || isAncestorOf(static_cast<QWidget*>(watched)));
    // m_repositionQueued merges a burst of window changes into one fit on the next event-loop
    // pass. The timer is tied to this object, so it does not fire after the popup is gone.
    if (m_owner && !wheelInside && !m_repositionQueued && overlay::affectsPresentation(watched, event, m_owner)) {
        m_repositionQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_repositionQueued = false;
            if (m_owner && (isOpen() || isVisible())) fit();
        });
    }
    if (event->type() == QEvent::KeyPress && m_owner) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Down in the search field moves into the list with the keyboard ring showing.
        if (watched == m_searchField && key->key() == Qt::Key_Down) {
            focusList(true);
            event->accept();
            return true;
        }
        if (watched == m_list) {
            if (!m_list->property(kKeyboardFocusVisible).toBool()) {
                m_list->setProperty(kKeyboardFocusVisible, true);
                m_list->viewport()->update();
            }
            // The keypad modifier is dropped so that keypad Enter counts like Return.
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            if (mods == Qt::NoModifier &&
                (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                const QModelIndex current = m_list->currentIndex();
                // Toggles the current row only if the owner treats it as choosable, but the key is
                // consumed either way.
                if (current.isValid() && m_owner->isChoosableRow(toSource(current)) && m_list->selectionModel()) {
                    m_list->selectionModel()->select(current, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
                    m_list->viewport()->update();
                }
                event->accept();
                return true;
            }
            if (key->matches(QKeySequence::SelectAll)) {
                // The select-all shortcut selects every visible row unless all are already
                // checked, in which case it clears them.
                applySelectAll(m_selectAllBox->checkState() != Qt::Checked);
                event->accept();
                return true;
            }
        }
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            const bool next = key->key() == Qt::Key_Tab && !key->modifiers().testFlag(Qt::ShiftModifier);
            // The owner is held in a QPointer and used after close only if it still exists; focus
            // then moves forward or back from the box.
            QPointer<MultiSelectComboBox> owner = m_owner;
            close();
            if (owner) {
                owner->setFocus(Qt::OtherFocusReason);
                owner->focusNextPrevChild(next);
            }
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress && m_owner) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointF gf = mouse->globalPosition();
        // Rounds each coordinate and clamps it to the int range before converting, so huge values
        // cannot overflow.
        const auto whole = [](double v) { return int(std::clamp(std::round(v), double(INT_MIN), double(INT_MAX))); };
        const QPoint global(whole(gf.x()), whole(gf.y()));
        const QRect viewportRect(m_list->viewport()->mapToGlobal(QPoint(0, 0)), m_list->viewport()->size());
        // A mouse press inside the list hides the keyboard focus ring.
        if (viewportRect.contains(global) && m_list->property(kKeyboardFocusVisible).toBool()) {
            m_list->setProperty(kKeyboardFocusVisible, false);
            m_list->viewport()->update();
        }
        const QRect panel(mapToGlobal(QPoint(kShadowMargin, kShadowMargin)),
                          size() - QSize(2 * kShadowMargin, 2 * kShadowMargin));
        // A press that lands on the owner box but outside the visible panel (the shadow margin
        // excluded) makes the owner suppress its next toggle.
        if (m_owner->rect().contains(overlay::mapFromPresentationGlobal(m_owner, global)) && !panel.contains(global))
            m_owner->suppressNextToggle();
    }
    return Flyout::eventFilter(watched, event);
}

void MultiSelectComboBoxPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The background and shadow come from the shared drop-down surface painter.
    detail::paintDropDownSurface(&painter, *this, m_shadow);
}

void MultiSelectComboBoxPopup::onThemeChanged() {
    Popup::onThemeChanged();
    if (m_owner) {
        // The owner's body font is applied to the list and the select-all box; the search field
        // gets the same role.
        const QFont body = typographyFont(m_owner->typography(Typography::FontRole::Body));
        m_list->setFont(body);
        m_searchField->setFontRole(Typography::FontRole::Body);
        m_selectAllBox->setFont(body);
        m_searchField->onThemeChanged();
        m_selectAllBox->onThemeChanged();
    }
    m_list->viewport()->update();
    update();
}

}  // namespace fluent::basicinput
