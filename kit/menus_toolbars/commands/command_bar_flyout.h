#pragma once

// A flyout that shows QAction commands as a compact card: a row of primary
// command buttons and, below a divider, a scrolling menu of the commands that
// did not fit and of the secondary commands. The menu can be collapsed behind a
// More button. Standard mode opens expanded and takes the keyboard focus;
// Transient mode opens collapsed and leaves the focus where it is.

#include <memory>

#include "kit/dialogs_flyouts/flyout.h"

namespace fluent::menus_toolbars {

namespace detail {
class CommandActionModel;
}
class CommandBarFlyoutPrivate;

class CommandBarFlyout : public dialogs_flyouts::Flyout {
    Q_OBJECT
    Q_PROPERTY(ShowMode showMode READ showMode WRITE setShowMode NOTIFY showModeChanged)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)
    Q_PROPERTY(bool alwaysExpanded READ alwaysExpanded WRITE setAlwaysExpanded NOTIFY alwaysExpandedChanged)
public:
    enum class ShowMode { Standard = 0, Transient = 1 };
    Q_ENUM(ShowMode)

    explicit CommandBarFlyout(QWidget* parent = nullptr);
    ~CommandBarFlyout() override;

    ShowMode showMode() const;
    void setShowMode(ShowMode mode);
    bool expanded() const;
    bool alwaysExpanded() const;
    void setAlwaysExpanded(bool expanded);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

    // Test hooks.
    QList<QAction*> primaryCommandsForTesting() const;
    QList<QAction*> overflowCommandsForTesting() const;
    QList<QWidget*> menuWidgetsForTesting() const;
    QWidget* primaryWidgetForTesting(QAction* action) const;
    QWidget* moreButtonForTesting() const;
    detail::CommandActionModel& modelForTesting();
    // How often the refresh cycle has run.
    int refreshCountForTesting() const;

signals:
    void showModeChanged(fluent::menus_toolbars::CommandBarFlyout::ShowMode mode);
    void expandedChanged(bool expanded);
    void alwaysExpandedChanged(bool expanded);

public slots:
    // Has no effect while the flyout is neither open nor visible.
    void setExpanded(bool expanded);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void actionEvent(QActionEvent* event) override;

private:
    friend class CommandBarFlyoutPrivate;
    std::unique_ptr<CommandBarFlyoutPrivate> d;
};

}  // namespace fluent::menus_toolbars
