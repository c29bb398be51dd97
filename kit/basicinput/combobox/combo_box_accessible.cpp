/*
 * Gives assistive technology a view of ComboBox. A factory returns a ComboBoxAccessible for each
 * ComboBox, and ensureComboBoxAccessible installs that factory once and replaces any interface
 * already created for the box. Children are recomputed from the live box on every query, so child
 * indices shift when the drop-down opens or the box becomes editable. Opening and closing goes
 * through a single show-menu action, which toggles the box with showPopup and hidePopup.
 */
#include "kit/basicinput/combobox/combo_box_accessible.h"

#include <QLineEdit>

#include "kit/accessibility/accessible_events.h"
#include "kit/accessibility/accessible_factory.h"
#include "kit/basicinput/combobox/combo_box.h"
#include "kit/basicinput/combobox/combo_box_popup.h"
#include "kit/collections/list_view.h"

namespace fluent::basicinput::detail {

namespace {

// Returning null for any other object leaves it to other factories and to Qt's defaults.
QAccessibleInterface* comboBoxFactory(const QString&, QObject* object) {
    if (auto* box = qobject_cast<ComboBox*>(object)) return new ComboBoxAccessible(box);
    return nullptr;
}

}  // namespace

ComboBoxAccessible::ComboBoxAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::ComboBox) {}

ComboBox* ComboBoxAccessible::box() const {
    return qobject_cast<ComboBox*>(object());
}

QList<QWidget*> ComboBoxAccessible::shownChildren() const {
    QList<QWidget*> out;
    ComboBox* b = box();
    if (!b) return out;
    // The list comes first and the edit second. An open editable box reports the list at index 0
    // and the edit at 1; a closed editable box reports only the edit, at 0.
    if (b->isPopupOpen() && b->popupWidget()) out << b->popupWidget()->list();
    if (b->isEditable() && b->lineEdit()) out << b->lineEdit();
    return out;
}

QString ComboBoxAccessible::text(QAccessible::Text kind) const {
    const ComboBox* b = box();
    // Only the Value text is overridden; name, description and the rest come from the widget.
    if (kind == QAccessible::Value && b) return b->currentText();
    return QAccessibleWidget::text(kind);
}

QAccessible::State ComboBoxAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    const ComboBox* b = box();
    if (!b) return s;
    s.expandable = true;
    s.expanded = b->isPopupOpen();
    s.collapsed = !b->isPopupOpen();
    s.editable = b->isEditable();
    // An editable box usually has its keyboard focus in the line edit, so that counts as focus on
    // the box.
    s.focused = b->hasFocus() || (b->lineEdit() && b->lineEdit()->hasFocus());
    return s;
}

int ComboBoxAccessible::childCount() const {
    return int(shownChildren().size());
}

QAccessibleInterface* ComboBoxAccessible::child(int index) const {
    const QList<QWidget*> children = shownChildren();
    if (index < 0 || index >= children.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(children.at(index));
}

int ComboBoxAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child) return -1;
    // A child that is not one of the shown widgets, or is not a widget at all, gives -1.
    return int(shownChildren().indexOf(qobject_cast<QWidget*>(child->object())));
}

QStringList ComboBoxAccessible::actionNames() const {
    QStringList names = QAccessibleWidget::actionNames();
    const ComboBox* b = box();
    // Prepended so show-menu is the first action offered; a disabled box does not list it.
    if (b && b->isEnabled()) names.prepend(showMenuAction());
    return names;
}

void ComboBoxAccessible::doAction(const QString& name) {
    ComboBox* b = box();
    // Any other action name, a vanished box or a disabled box falls through to the base behaviour.
    if (name != showMenuAction() || !b || !b->isEnabled()) {
        QAccessibleWidget::doAction(name);
        return;
    }
    if (b->isPopupOpen())
        b->hidePopup();
    else
        b->showPopup();
}

QStringList ComboBoxAccessible::keyBindingsForAction(const QString& name) const {
    if (name == showMenuAction()) return {QStringLiteral("F4"), QStringLiteral("Alt+Down")};
    return QAccessibleWidget::keyBindingsForAction(name);
}

void ensureComboBoxAccessible(ComboBox* box) {
    accessibility::detail::installAccessibleFactoryOnce<&comboBoxFactory>();
    accessibility::detail::replaceForeignAccessible(box, QAccessible::ComboBox);
}

void notifyComboBoxExpanded(ComboBox* box) {
    QAccessible::State changes;
    changes.expanded = true;
    // Both bits are flagged because an open or close flips them together; clients read the new
    // values back from state().
    changes.collapsed = true;
    accessibility::detail::notifyStateChanged(box, changes);
}

}  // namespace fluent::basicinput::detail
