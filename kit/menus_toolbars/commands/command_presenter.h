#pragma once

// A kit button that shows one QAction, either as a button of a command row or
// as a full-width row of a command menu (check mark, icon, elided caption and
// shortcut text painted by the row itself). It mirrors the action and
// publishes its texts for the command accessible.

#include <QIcon>
#include <QPointer>
#include <functional>

#include "kit/basicinput/button.h"

class QAction;

namespace fluent::menus_toolbars::detail {

class CommandPresenter : public basicinput::Button {
    Q_OBJECT
public:
    enum Presentation : qint32 { BarButton = 0, MenuRow = 1 };

    CommandPresenter(QAction* action, Presentation presentation, std::function<void(QAction*)> activate,
                     QWidget* parent = nullptr);
    ~CommandPresenter() override;

    QAction* action() const { return m_action; }
    Presentation presentation() const { return m_presentation; }
    bool labelCollapsed() const { return m_labelCollapsed; }
    QString label() const { return m_label; }
    QString shortcutText() const { return m_shortcutText; }

    // Re-reads the action; nothing once the action is gone.
    void refreshFromAction();
    // In a bar: show only the icon when the action has one.
    void setLabelCollapsed(bool collapsed);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintMenuRow();

    QPointer<QAction> m_action;
    Presentation m_presentation;
    std::function<void(QAction*)> m_activate;
    bool m_labelCollapsed = false;
    QString m_label;
    QString m_shortcutText;
    QIcon m_icon;
};

// The shortcut a command shows: the action's shortcut in native text, else the
// part of its text after the first tab, trimmed.
QString commandShortcutText(const QAction* action);

}  // namespace fluent::menus_toolbars::detail
