#pragma once

// The combo box for assistive technology: role ComboBox, expanded or collapsed
// with its drop-down, the current text as value, and as children the kit list
// that is on screen while open (not QComboBox's hidden internal view) and the
// edit of an editable box.

#include <QAccessibleWidget>

namespace fluent::basicinput {
class ComboBox;
}

namespace fluent::basicinput::detail {

class ComboBoxAccessible : public QAccessibleWidget {
public:
    explicit ComboBoxAccessible(QWidget* widget);

    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    QStringList actionNames() const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString& name) const override;

private:
    ComboBox* box() const;
    QList<QWidget*> shownChildren() const;
};

// Installs the factory (once) and makes sure the box's interface is the kit's.
void ensureComboBoxAccessible(ComboBox* box);
// Tells assistive technology that the box opened or closed its drop-down.
void notifyComboBoxExpanded(ComboBox* box);

}  // namespace fluent::basicinput::detail
