/*
 * Gives assistive technologies a view of the multi-select box and its popup parts. A factory
 * recognizes the box by type, and the popup's select-all check box and list by their object names,
 * returning a tailored interface for each and null for anything else. The box appears as a
 * childless menu button whose value is the joined chosen texts and whose controller relation
 * points at the open list. The list exposes its rows as logical items whose selection acts on the
 * list's selection model. Two exported helpers install the factory and announce value changes.
 */
#include "kit/basicinput/combobox/multi_select_combo_box_accessible.h"

#include <QAccessibleWidget>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QPointer>

#include "kit/accessibility/accessible_events.h"
#include "kit/accessibility/accessible_factory.h"
#include "kit/accessibility/logical_item_accessible_adapter.h"
#include "kit/basicinput/combobox/multi_select_combo_box.h"
#include "kit/collections/list_view.h"

namespace fluent::basicinput::detail {

namespace {

using accessibility::detail::LogicalItemAccessibleAdapter;
using accessibility::detail::LogicalItemState;

// An action name is added only if the base class did not list it already, so no action appears
// twice.
void appendOnce(QStringList& names, const QString& name) {
    if (!names.contains(name)) names.append(name);
}

class MultiSelectComboBoxAccessible : public QAccessibleWidget {
public:
    // The box reports no children; while the popup is open, its list is reached through the
    // controller relation instead.
    explicit MultiSelectComboBoxAccessible(MultiSelectComboBox* box)
        : QAccessibleWidget(box, QAccessible::ButtonMenu) {}

    MultiSelectComboBox* box() const { return static_cast<MultiSelectComboBox*>(widget()); }

    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text kind) const override {
        const QString base = QAccessibleWidget::text(kind);
        // The chosen texts are used only when the base class supplies no value.
        if (base.isEmpty() && kind == QAccessible::Value) return box()->selectedText();
        return base;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // Focusable requires the box to be enabled and to accept focus. Expanded and collapsed are
        // always opposite and follow isOpen.
        s.focusable = box()->isEnabled() && box()->focusPolicy() != Qt::NoFocus;
        s.focused = box()->hasFocus();
        s.expandable = true;
        s.hasPopup = true;
        s.expanded = box()->isOpen();
        s.collapsed = !box()->isOpen();
        return s;
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override {
        auto result = QAccessibleWidget::relations(match);
        // The list is added only while the popup is open, since popupListView returns null
        // otherwise.
        if (match & QAccessible::Controller) {
            if (QWidget* list = box()->popupListView()) {
                if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list))
                    result.append({iface, QAccessible::Controller});
            }
        }
        return result;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (box()->isEnabled()) {
            appendOnce(names, pressAction());
            appendOnce(names, showMenuAction());
        }
        return names;
    }

    void doAction(const QString& name) override {
        // Press toggles the popup, as Space and Enter do; ShowMenu only opens it, as Alt+Down and
        // F4 do. A disabled box falls through to the base class.
        if (box()->isEnabled() && name == pressAction()) {
            box()->setIsOpen(!box()->isOpen());
            return;
        }
        if (box()->isEnabled() && name == showMenuAction()) {
            box()->open();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    QStringList keyBindingsForAction(const QString& name) const override {
        // The key bindings are listed whether or not the box is enabled.
        if (name == pressAction()) return {QStringLiteral("Space"), QStringLiteral("Enter")};
        if (name == showMenuAction()) return {QStringLiteral("Alt+Down"), QStringLiteral("F4")};
        return QAccessibleWidget::keyBindingsForAction(name);
    }
};

class MultiSelectComboBoxSelectAllAccessible : public QAccessibleWidget {
public:
    // Interface for the popup's select-all check box. Its name falls back to the check box text,
    // and the partial state is reported as mixed.
    explicit MultiSelectComboBoxSelectAllAccessible(QCheckBox* box) : QAccessibleWidget(box, QAccessible::CheckBox) {}

    QCheckBox* box() const { return static_cast<QCheckBox*>(widget()); }

    QString text(QAccessible::Text kind) const override {
        const QString base = QAccessibleWidget::text(kind);
        if (base.isEmpty() && kind == QAccessible::Name) return box()->text();
        return base;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = box()->checkState() == Qt::Checked;
        s.checkStateMixed = box()->checkState() == Qt::PartiallyChecked;
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (box()->isEnabled()) {
            appendOnce(names, pressAction());
            appendOnce(names, toggleAction());
        }
        return names;
    }

    void doAction(const QString& name) override {
        // Only a checked box becomes unchecked; unchecked and partial both become checked. For
        // example, a partial state turns into Checked.
        if (box()->isEnabled() && (name == pressAction() || name == toggleAction())) {
            box()->setCheckState(box()->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == pressAction() || name == toggleAction()) return {QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(name);
    }
};

class MultiSelectComboBoxListAccessible : public LogicalItemAccessibleAdapter {
public:
    // Interface for the popup's list. Item i is row i under the view's root index, read in the
    // view's model column.
    explicit MultiSelectComboBoxListAccessible(collections::ListView* view)
        : LogicalItemAccessibleAdapter(view, QAccessible::List) {}

    collections::ListView* view() const { return qobject_cast<collections::ListView*>(widget()); }

    QModelIndex indexOf(int i) const {
        collections::ListView* v = view();
        // A negative i gives an invalid index, and so does a too-large i through index().
        if (!v || !v->model() || i < 0) return QModelIndex();
        return v->model()->index(i, v->modelColumn(), v->rootIndex());
    }

    int itemCount() const override {
        collections::ListView* v = view();
        return v && v->model() ? v->model()->rowCount(v->rootIndex()) : 0;
    }
    QAccessible::Role itemRole(int) const override { return QAccessible::ListItem; }

    QString itemText(int i, QAccessible::Text kind) const override {
        const QModelIndex index = indexOf(i);
        if (!index.isValid() || (kind != QAccessible::Name && kind != QAccessible::Value)) return QString();
        return index.data(Qt::DisplayRole).toString();
    }

    QRect itemRect(int i) const override {
        collections::ListView* v = view();
        const QModelIndex index = indexOf(i);
        if (!v || !v->viewport() || !index.isValid()) return QRect();
        // visualRect is relative to the viewport, so it is moved into the view's coordinates
        // before being mapped to the screen.
        QRect r = v->visualRect(index);
        if (!r.isValid()) return QRect();
        r.moveTopLeft(v->viewport()->mapTo(v, r.topLeft()));
        return mapToScreen(r);
    }

    LogicalItemState itemState(int i) const override {
        LogicalItemState st;
        collections::ListView* v = view();
        const QModelIndex index = indexOf(i);
        // A missing item is reported as nonexistent, invisible and offscreen.
        if (!v || !index.isValid()) {
            st.exists = false;
            st.invisible = true;
            st.offscreen = true;
            return st;
        }
        const Qt::ItemFlags flags = index.flags();
        st.enabled = v->isEnabled() && flags.testFlag(Qt::ItemIsEnabled);
        // An item is focusable exactly when it is selectable.
        st.focusable = flags.testFlag(Qt::ItemIsSelectable);
        st.selectable = flags.testFlag(Qt::ItemIsSelectable);
        st.selected = v->selectionModel() && v->selectionModel()->isSelected(index);
        st.focused = v->hasFocus() && v->currentIndex() == index;
        st.invisible = !v->isVisible();
        // An item is offscreen when its rectangle misses the viewport, for example when it has
        // been scrolled away.
        st.offscreen = !v->viewport() || !v->viewport()->rect().intersects(v->visualRect(index));
        return st;
    }

    int focusedItem() const override {
        collections::ListView* v = view();
        // This reports the current row even while the view does not have focus.
        return v && v->currentIndex().isValid() ? v->currentIndex().row() : -1;
    }

    QStringList itemActionNames(int i) const override {
        const LogicalItemState st = itemState(i);
        if (st.exists && st.enabled && st.selectable) return {pressAction(), toggleAction()};
        return {};
    }

    QStringList itemKeyBindings(int, const QString& action) const override {
        if (action == pressAction() || action == toggleAction())
            return {QStringLiteral("Space"), QStringLiteral("Enter")};
        return {};
    }

    void doItemAction(int i, const QString& action) override {
        collections::ListView* v = view();
        const QModelIndex index = indexOf(i);
        if (!v || !index.isValid() || !itemState(i).enabled || !v->selectionModel()) return;
        if (action != pressAction() && action != toggleAction()) return;
        // Toggle flips the whole row. The current index then moves to it without changing the
        // selection, and the viewport is repainted to show the change.
        v->selectionModel()->select(index, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
        v->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        v->viewport()->update();
    }

    bool setItemSelected(int i, bool select) override {
        collections::ListView* v = view();
        const QModelIndex index = indexOf(i);
        if (!v || !index.isValid() || !itemState(i).enabled || !v->selectionModel()) return false;
        v->selectionModel()->select(
            index, (select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
        // The result is read back from the selection model instead of being assumed.
        return v->selectionModel()->isSelected(index) == select;
    }

    bool clearSelection() override {
        collections::ListView* v = view();
        if (!v || !v->selectionModel()) return false;
        // This clears the whole selection model, including selections outside this list's root.
        v->selectionModel()->clearSelection();
        return true;
    }
};

QAccessibleInterface* multiSelectComboBoxAccessibleFactory(const QString&, QObject* object) {
    // The box is matched by dynamic_cast, so subclasses match as well. The check box and the list
    // match only by object name, so other check boxes and list views get a null result here.
    if (auto* box = dynamic_cast<MultiSelectComboBox*>(object)) return new MultiSelectComboBoxAccessible(box);
    if (auto* check = qobject_cast<QCheckBox*>(object);
        check && check->objectName() == QLatin1String("MultiSelectComboBox.SelectAll"))
        return new MultiSelectComboBoxSelectAllAccessible(check);
    if (auto* list = dynamic_cast<collections::ListView*>(object);
        list && list->objectName() == QLatin1String("MultiSelectComboBox.ListView"))
        return new MultiSelectComboBoxListAccessible(list);
    return nullptr;
}

}  // namespace

void installMultiSelectComboBoxAccessibleFactory() {
    // Called from every box constructor; the helper is handed this factory as a template argument.
    accessibility::detail::installAccessibleFactoryOnce<&multiSelectComboBoxAccessibleFactory>();
}

void notifyMultiSelectComboBoxValueChanged(QObject* object, bool descriptionChanged) {
    if (!object) return;
    QPointer<QObject> guard(object);
    // The value is read through the accessible interface, so the event carries the same text that
    // text(Value) reports; without an interface it is an empty string.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    accessibility::detail::notifyValueChanged(object, QVariant(iface ? iface->text(QAccessible::Value) : QString()));
    // The guard stops the description event if handlers of the value notification deleted the
    // object.
    if (guard && descriptionChanged)
        accessibility::detail::notifyAccessibleEvent(object, QAccessible::DescriptionChanged);
}

}  // namespace fluent::basicinput::detail
