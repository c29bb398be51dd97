#pragma once

// The kit's horizontal command bar. Its commands are the QActions added with the
// ordinary QWidget action calls; primary commands show as 40 px buttons in one
// row (a separator as a thin divider), commands that do not fit leave the row by
// priority into an overflow popup behind a More button, where the secondary
// commands always live. One tab stop with a roving focus over its buttons.

#include <QWidget>
#include <memory>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"

class QAction;

namespace fluent::menus_toolbars {

namespace detail {
class CommandActionModel;
}
class CommandBarPrivate;

class CommandBar : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(LabelPosition labelPosition READ labelPosition WRITE setLabelPosition NOTIFY labelPositionChanged)
    Q_PROPERTY(bool dynamicOverflowEnabled READ dynamicOverflowEnabled WRITE setDynamicOverflowEnabled NOTIFY
                   dynamicOverflowEnabledChanged)
    Q_PROPERTY(bool overflowOpen READ overflowOpen WRITE setOverflowOpen NOTIFY overflowOpenChanged)
    Q_PROPERTY(bool backgroundVisible READ backgroundVisible WRITE setBackgroundVisible NOTIFY backgroundVisibleChanged)
public:
    enum class LabelPosition { Collapsed = 0, Right = 1 };
    Q_ENUM(LabelPosition)

    explicit CommandBar(QWidget* parent = nullptr);
    ~CommandBar() override;

    LabelPosition labelPosition() const;
    void setLabelPosition(LabelPosition position);
    bool dynamicOverflowEnabled() const;
    void setDynamicOverflowEnabled(bool enabled);
    // True while the overflow popup exists and is open.
    bool overflowOpen() const;
    bool backgroundVisible() const;
    void setBackgroundVisible(bool visible);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

    // Test hooks: the commands in the row and in the popup, the More button and the popup.
    QList<QAction*> inBarActionsForTesting() const;
    QList<QAction*> overflowedActionsForTesting() const;
    QList<QAction*> secondaryActionsForTesting() const;
    QWidget* presenterForTesting(QAction* action) const;
    QWidget* moreButtonForTesting() const;
    QWidget* overflowPopupForTesting() const;
    detail::CommandActionModel& modelForTesting();

signals:
    void labelPositionChanged(fluent::menus_toolbars::CommandBar::LabelPosition position);
    void dynamicOverflowEnabledChanged(bool enabled);
    void overflowOpenChanged(bool open);
    void overflowedPrimaryActionsChanged();
    void backgroundVisibleChanged(bool visible);

public slots:
    void setOverflowOpen(bool open);

protected:
    void actionEvent(QActionEvent* event) override;

private:
    std::unique_ptr<CommandBarPrivate> d;
};

}  // namespace fluent::menus_toolbars
