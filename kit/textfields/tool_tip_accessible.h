#pragma once

// The tool tip's accessible: a tool tip that describes its target.

#include <QAccessibleWidget>

class QWidget;

namespace fluent::status_info {
class ToolTip;
}

namespace fluent::status_info::detail {

class ToolTipAccessible : public QAccessibleWidget {
public:
    explicit ToolTipAccessible(ToolTip* toolTip);

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match = QAccessible::AllRelations) const override;
    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;

private:
    ToolTip* toolTip() const;
};

QAccessibleInterface* toolTipAccessibleFactory(const QString& key, QObject* object);
void installToolTipAccessibleFactory();

// NameChanged, unless the tool tip carries an accessible name of its own.
void notifyToolTipNameChanged(QWidget* toolTip);
// A state change naming `active` and `invisible`.
void notifyToolTipVisibilityChanged(QWidget* toolTip);

}  // namespace fluent::status_info::detail
