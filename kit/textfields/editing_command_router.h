#pragma once

// Seven edit-command actions (Undo .. Select All) kept in step with the line
// edit or text edit that has the focus inside a target (a window, a command
// bar host): enabled by what that editor can do, relabelled on language
// changes, and routed to it when triggered. Cut and copy stay off for a
// password box whose password is masked.

#include <QObject>

class QAction;
class QWidget;

namespace fluent::textfields {

class EditingCommandRouterPrivate;
class PasswordBox;

class EditingCommandRouter : public QObject {
    Q_OBJECT
public:
    enum class Command { Undo = 0, Redo = 1, Cut = 2, Copy = 3, Paste = 4, Delete = 5, SelectAll = 6 };
    Q_ENUM(Command)
    static constexpr int kCommandCount = 7;

    explicit EditingCommandRouter(QObject* parent = nullptr);
    ~EditingCommandRouter() override;

    // Marks `target` with "_ombrekit_editingCommandRouter" and follows the focus
    // into its editors (the target itself, or any of its descendant widgets).
    // Null detaches.
    void setTarget(QObject* target);
    QObject* target() const;

    // Binds one editor directly (a QLineEdit or a QTextEdit; anything else, or
    // null, leaves the router without an active target). A PasswordBox also
    // becomes the password box that cut and copy follow.
    void setEditor(QWidget* editor);
    QWidget* editor() const;
    bool hasActiveTarget() const;

    QAction* action(Command command) const;
    // Runs the command on the bound editor when its action is enabled.
    void trigger(Command command);

    // Takes the editor's selection (or text cursor) as the one commands act on
    // while the actions are presented; done by itself when the editor loses focus.
    void saveSelection();

    void refreshCapabilities();
    // One of the actions is shown to the user in `widget`'s chain, an open
    // popup or menu, or a command presentation inside the target.
    bool isPresented(QWidget* widget = nullptr) const;
    void retranslateCommands();

signals:
    void activeTargetChanged(bool hasActiveTarget);
    void commandCapabilityChanged(fluent::textfields::EditingCommandRouter::Command command, bool enabled);

private:
    friend class EditingCommandRouterPrivate;
    EditingCommandRouterPrivate* d;
};

}  // namespace fluent::textfields
