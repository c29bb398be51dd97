/*
 * Keeps one QAction per editing command and applies it to the QLineEdit or QTextEdit inside a
 * target that most recently took focus. setTarget follows application focus and calls bind for
 * each such editor; bind hooks the editor's change signals and the clipboard so
 * refreshCapabilities can enable or disable each action. When a menu or a flagged child of the
 * target shows the actions, focus has left the editor, so the selection saved on focus-out drives
 * the enabled state and is restored before trigger runs the command. The labels follow Qt's own
 * edit menu where it has them.
 */
#include "kit/textfields/editing_command_router.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <array>
#include <memory>

#include "kit/textfields/password_box.h"
#include "kit/textfields/text_editing_context_menu.h"

namespace fluent::textfields {

namespace {

// Dynamic property on the target that points back at its router; a router clears it only while it
// still points at itself, so another router set on the same target later keeps its entry.
constexpr char kRouterProperty[] = "_ombrekit_editingCommandRouter";
// A visible child of the target with this property true that holds one of the actions counts as
// presenting them (see isPresented).
constexpr char kPresentationProperty[] = "_ombrekit_commandActionPresentation";
using Command = EditingCommandRouter::Command;
constexpr int kCount = EditingCommandRouter::kCommandCount;

// Indexed by int(Command): the constructor gives action i these shortcuts and connects it to
// Command(i). The labels in retranslateCommands and the flags in refreshCapabilities use the same
// order.
constexpr std::array<QKeySequence::StandardKey, kCount> kStandardKeys{
    QKeySequence::Undo,  QKeySequence::Redo,   QKeySequence::Cut,      QKeySequence::Copy,
    QKeySequence::Paste, QKeySequence::Delete, QKeySequence::SelectAll};

// An action matches when the kit's helper says so, or when any of its non-empty shortcuts is one
// of the platform's bindings for the key.
bool matchesStandardKey(const QAction* action, QKeySequence::StandardKey key) {
    if (menus_toolbars::detail::actionMatchesStandardKey(action, key)) return true;
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
    for (const QKeySequence& shortcut : action->shortcuts()) {
        if (!shortcut.isEmpty() && bindings.contains(shortcut)) return true;
    }
    return false;
}

}  // namespace

// A QObject so it can be the event filter on the editor and the target, and the context object of
// the editor connections.
class EditingCommandRouterPrivate : public QObject {
public:
    explicit EditingCommandRouterPrivate(EditingCommandRouter* r) : router(r) {}
    ~EditingCommandRouterPrivate() override {
        if (editor) editor->removeEventFilter(this);
        if (target) target->removeEventFilter(this);
        disconnectAll();
        if (target && target->property(kRouterProperty).value<QObject*>() == router)
            target->setProperty(kRouterProperty, QVariant());
    }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void disconnectAll() {
        for (const auto& c : connections) QObject::disconnect(c);
        connections.clear();
    }
    void bind(QWidget* widget);
    bool holdsAction(const QWidget* widget) const;
    bool chainHoldsAction(QWidget* widget) const;
    void onFocusChanged(QWidget* now);
    // Copying out of a PasswordBox is allowed only while its password is visible; every other
    // editor may copy.
    bool copyAllowed() const {
        return !passwordBox || passwordBox->passwordRevealMode() == PasswordBox::PasswordRevealMode::Visible;
    }

    EditingCommandRouter* router;
    QPointer<QObject> target;
    // 0 means no editor, 1 a QLineEdit and 2 a QTextEdit; bind sets it together with editor.
    int editorKind = 0;
    QPointer<QWidget> editor;
    QPointer<PasswordBox> passwordBox;
    // Created with the router as parent, in Command order.
    std::array<QAction*, kCount> actions{};
    // The label each action received at the last retranslation, used to tell kit labels apart from
    // text set by callers.
    std::array<QString, kCount> labels;
    QList<QMetaObject::Connection> connections;
    // Selection of a QLineEdit taken at its last focus-out or command, where -1 means none;
    // savedCursor plays the same role for a QTextEdit.
    int savedSelectionStart = -1;
    int savedSelectionLength = 0;
    QTextCursor savedCursor;
    bool active = false;
    // Connection to QApplication::focusChanged, replaced on each setTarget.
    QMetaObject::Connection focusConnection;
};

bool EditingCommandRouterPrivate::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor && event) {
        switch (event->type()) {
            case QEvent::KeyPress:
            // For Cut or Copy on a hidden password, the ShortcutOverride is accepted so the action
            // shortcut does not fire. The following KeyPress is then swallowed, so the editor
            // cannot copy on its own either.
            case QEvent::ShortcutOverride: {
                auto* key = static_cast<QKeyEvent*>(event);
                if ((key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Copy)) && passwordBox &&
                    passwordBox->passwordRevealMode() != PasswordBox::PasswordRevealMode::Visible) {
                    event->accept();
                    return event->type() == QEvent::KeyPress;
                }
                break;
            }
            // Both states feed the usable and readOnly checks of refreshCapabilities.
            case QEvent::EnabledChange:
            case QEvent::ReadOnlyChange:
                router->refreshCapabilities();
                break;
            case QEvent::FocusOut:
                // QLineEdit drops its selection on focus loss; the presented
                // commands still act on it.
                router->saveSelection();
                break;
            default:
                break;
        }
    }
    // LanguageChange is watched on the target, not the editor. Every event still goes on to the
    // watched object.
    if (watched == target && event && event->type() == QEvent::LanguageChange) router->retranslateCommands();
    return QObject::eventFilter(watched, event);
}

// Widgets that are neither a QLineEdit nor a QTextEdit unbind the router; binding the editor
// already bound returns at once.
void EditingCommandRouterPrivate::bind(QWidget* widget) {
    int kind = 0;
    if (qobject_cast<QLineEdit*>(widget))
        kind = 1;
    else if (qobject_cast<QTextEdit*>(widget))
        kind = 2;
    if (kind == 0) widget = nullptr;
    if (widget == editor && kind == editorKind) return;

    if (editor) editor->removeEventFilter(this);
    disconnectAll();
    // The target filter is removed here and installed again below, so it stays installed once.
    if (target) target->removeEventFilter(this);
    editor = widget;
    editorKind = kind;
    passwordBox = qobject_cast<PasswordBox*>(widget);
    // The saved selection belonged to the old editor and must not be applied to the new one.
    savedSelectionStart = -1;
    savedSelectionLength = 0;
    savedCursor = QTextCursor();

    auto refresh = [this] { router->refreshCapabilities(); };
    if (target) target->installEventFilter(this);
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        line->installEventFilter(this);
        connections << connect(line, &QLineEdit::textChanged, this, refresh)
                    << connect(line, &QLineEdit::selectionChanged, this, refresh)
                    << connect(line, &QLineEdit::cursorPositionChanged, this, refresh);
    } else if (auto* text = qobject_cast<QTextEdit*>(widget)) {
        text->installEventFilter(this);
        connections << connect(text, &QTextEdit::textChanged, this, refresh)
                    << connect(text, &QTextEdit::selectionChanged, this, refresh)
                    << connect(text, &QTextEdit::undoAvailable, this, refresh)
                    << connect(text, &QTextEdit::redoAvailable, this, refresh);
    }
    if (widget) {
        // If the bound editor is deleted, the actions are disabled and listeners are told at once.
        connections << connect(widget, &QObject::destroyed, this, [this] {
            active = false;
            router->refreshCapabilities();
            emit router->activeTargetChanged(false);
        });
    }
    // Clipboard changes decide whether Paste is available.
    if (auto* clipboard = QGuiApplication::clipboard())
        connections << connect(clipboard, &QClipboard::dataChanged, this, refresh);

    const bool wasActive = active;
    active = widget != nullptr;
    router->refreshCapabilities();
    // Emits on any change and also on every bind of a new editor, so listeners hear true again
    // after a switch; unbinding when nothing was bound emits nothing.
    if (wasActive != active || active) emit router->activeTargetChanged(active);
}

bool EditingCommandRouterPrivate::holdsAction(const QWidget* widget) const {
    if (!widget) return false;
    const QList<QAction*> held = widget->actions();
    for (QAction* a : actions) {
        if (held.contains(a)) return true;
    }
    return false;
}

// Walks from w through its parents and stops before the target, so actions added to the target
// itself do not count. Then it checks w's window if that window is a QMenu.
bool EditingCommandRouterPrivate::chainHoldsAction(QWidget* w) const {
    if (!w) return false;
    for (QWidget* p = w; p && p != target; p = p->parentWidget()) {
        if (holdsAction(p)) return true;
    }
    return qobject_cast<QMenu*>(w->window()) && holdsAction(w->window());
}

// Focus landing outside the target, or on a widget inside it that is not a line or text edit,
// leaves the current editor bound.
void EditingCommandRouterPrivate::onFocusChanged(QWidget* now) {
    if (!now || !target) return;
    auto* targetWidget = qobject_cast<QWidget*>(target.data());
    if (!targetWidget || (now != targetWidget && !targetWidget->isAncestorOf(now))) return;
    if (qobject_cast<QLineEdit*>(now) || qobject_cast<QTextEdit*>(now)) bind(now);
}

EditingCommandRouter::EditingCommandRouter(QObject* parent)
    : QObject(parent), d(new EditingCommandRouterPrivate(this)) {
    // Each action starts disabled until an editor is bound. Qt::WidgetShortcut lets its shortcuts
    // fire only while a widget holding the action has focus.
    for (int i = 0; i < kCount; ++i) {
        auto* a = new QAction(this);
        a->setEnabled(false);
        a->setShortcuts(kStandardKeys[size_t(i)]);
        a->setShortcutContext(Qt::WidgetShortcut);
        const auto command = Command(i);
        connect(a, &QAction::triggered, this, [this, command] { trigger(command); });
        d->actions[size_t(i)] = a;
    }
    retranslateCommands();
}

EditingCommandRouter::~EditingCommandRouter() {
    // d is a raw pointer deleted here; its destructor removes the event filters and connections.
    delete d;
}

void EditingCommandRouter::setTarget(QObject* target) {
    if (target == d->target) return;
    if (d->target) {
        d->target->removeEventFilter(d);
        if (d->target->property(kRouterProperty).value<QObject*>() == this)
            d->target->setProperty(kRouterProperty, QVariant());
    }
    // The focus connection is dropped even when the new target is null, and any bound editor stays
    // bound.
    QObject::disconnect(d->focusConnection);
    d->target = target;
    if (!target) return;
    target->setProperty(kRouterProperty, QVariant::fromValue<QObject*>(this));
    target->installEventFilter(d);
    // Focus tracking needs a QApplication. The current focus widget is checked at once, so an
    // editor already focused inside the target binds without waiting for a focus change.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        d->focusConnection =
            connect(app, &QApplication::focusChanged, d, [this](QWidget*, QWidget* now) { d->onFocusChanged(now); });
        d->onFocusChanged(QApplication::focusWidget());
    }
}

QObject* EditingCommandRouter::target() const {
    return d->target;
}

void EditingCommandRouter::setEditor(QWidget* editor) {
    d->bind(editor);
}

QWidget* EditingCommandRouter::editor() const {
    return d->editor;
}

bool EditingCommandRouter::hasActiveTarget() const {
    // Also false once the editor is deleted, since the QPointer then reads null.
    return d->active && d->editor;
}

QAction* EditingCommandRouter::action(Command command) const {
    const int i = int(command);
    // Out-of-range commands give nullptr.
    return i >= 0 && i < kCount ? d->actions[size_t(i)] : nullptr;
}

void EditingCommandRouter::saveSelection() {
    if (auto* line = qobject_cast<QLineEdit*>(d->editor.data())) {
        d->savedSelectionStart = line->selectionStart();
        // selectionStart() is -1 when nothing is selected, which keeps the length at 0.
        d->savedSelectionLength = d->savedSelectionStart < 0 ? 0 : int(line->selectedText().size());
    } else if (auto* text = qobject_cast<QTextEdit*>(d->editor.data())) {
        d->savedCursor = text->textCursor();
    }
}

// The actions count as presented when one of them is held along the chain of the given or focused
// widget, of the active popup, or of any visible popup window. They also count when held by a
// visible child of the target flagged with kPresentationProperty. While they are presented, focus
// sits on that menu or widget, so callers use the saved selection instead of the editor's.
bool EditingCommandRouter::isPresented(QWidget* widget) const {
    QWidget* w = widget ? widget : QApplication::focusWidget();
    if (d->chainHoldsAction(w)) return true;
    if (d->chainHoldsAction(QApplication::activePopupWidget())) return true;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->windowType() == Qt::Popup && d->chainHoldsAction(top)) return true;
    }
    if (auto* t = qobject_cast<QWidget*>(d->target.data())) {
        for (QWidget* child : t->findChildren<QWidget*>()) {
            if (child->isVisible() && child->property(kPresentationProperty).toBool() && d->holdsAction(child))
                return true;
        }
    }
    return false;
}

void EditingCommandRouter::refreshCapabilities() {
    std::array<bool, kCount> on{};
    QWidget* ed = d->editor;
    // The kind is checked against the live type as well. Any failed check leaves every flag false,
    // which disables all actions.
    const bool usable =
        d->active && d->editorKind != 0 && ed && ed->isEnabled() &&
        ((d->editorKind == 1 && qobject_cast<QLineEdit*>(ed)) || (d->editorKind == 2 && qobject_cast<QTextEdit*>(ed)));
    if (usable) {
        const bool presented = isPresented();
        if (auto* line = qobject_cast<QLineEdit*>(ed)) {
            const bool readOnly = line->isReadOnly();
            int start = line->selectionStart();
            int length = start < 0 ? 0 : int(line->selectedText().size());
            // The live QLineEdit selection is gone once focus has moved to the menu, so the saved
            // one is used instead.
            if (presented) {
                start = d->savedSelectionStart;
                length = d->savedSelectionLength;
            }
            const bool hasSelection = start >= 0 && length >= 1;
            const bool copyAllowed = d->copyAllowed();
            const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
            on[0] = !readOnly && line->isUndoAvailable();
            on[1] = !readOnly && line->isRedoAvailable();
            on[2] = !readOnly && hasSelection && copyAllowed;
            on[3] = hasSelection && copyAllowed;
            on[4] = !readOnly && mime && mime->hasText();
            on[5] = !readOnly && hasSelection;
            // Select All stays on unless the text is empty or already fully selected: for "abc",
            // start 0 with length 3 turns it off, while start 1 with length 2 keeps it on.
            on[6] = !line->text().isEmpty() && !(start == 0 && length == line->text().size());
        } else if (auto* text = qobject_cast<QTextEdit*>(ed)) {
            const bool readOnly = text->isReadOnly();
            const QTextCursor cursor = presented && !d->savedCursor.isNull() ? d->savedCursor : text->textCursor();
            const bool hasSelection = cursor.hasSelection();
            QTextDocument* doc = text->document();
            on[0] = !readOnly && doc->isUndoAvailable();
            on[1] = !readOnly && doc->isRedoAvailable();
            on[2] = !readOnly && hasSelection;
            on[3] = hasSelection;
            on[4] = !readOnly && text->canPaste();
            on[5] = !readOnly && hasSelection;
            // characterCount() includes the final paragraph separator, so a full selection of
            // "abc" ends at 3, which is 4 - 1.
            on[6] = !doc->isEmpty() && !(hasSelection && cursor.selectionStart() == 0 &&
                                         cursor.selectionEnd() >= doc->characterCount() - 1);
        }
    }
    // A slot on commandCapabilityChanged may delete the router, and the QPointer then stops the
    // loop. Only actions whose state changes emit.
    QPointer<EditingCommandRouter> self(this);
    for (int i = 0; i < kCount && self; ++i) {
        QAction* a = d->actions[size_t(i)];
        if (a->isEnabled() == on[size_t(i)]) continue;
        a->setEnabled(on[size_t(i)]);
        emit commandCapabilityChanged(Command(i), on[size_t(i)]);
    }
}

void EditingCommandRouter::trigger(Command command) {
    // Refreshing first makes the enabled check reflect the editor as it is now, not as it was at
    // the last refresh.
    refreshCapabilities();
    QAction* a = action(command);
    if (!a || !a->isEnabled()) return;
    const bool presented = isPresented();
    if (auto* line = qobject_cast<QLineEdit*>(d->editor.data())) {
        // Puts back the selection lost on focus-out, so cut, copy and delete act on what the user
        // had selected.
        if (presented && d->savedSelectionStart >= 0)
            line->setSelection(d->savedSelectionStart, d->savedSelectionLength);
        switch (command) {
            case Command::Undo:
                line->undo();
                break;
            case Command::Redo:
                line->redo();
                break;
            case Command::Cut:
                line->cut();
                break;
            case Command::Copy:
                line->copy();
                break;
            case Command::Paste:
                line->paste();
                break;
            case Command::Delete:
                line->del();
                break;
            case Command::SelectAll:
                line->selectAll();
                break;
        }
    } else if (auto* text = qobject_cast<QTextEdit*>(d->editor.data())) {
        if (presented && !d->savedCursor.isNull()) text->setTextCursor(d->savedCursor);
        switch (command) {
            case Command::Undo:
                text->undo();
                break;
            case Command::Redo:
                text->redo();
                break;
            case Command::Cut:
                text->cut();
                break;
            case Command::Copy:
                text->copy();
                break;
            case Command::Paste:
                text->paste();
                break;
            case Command::Delete:
                // Works on a cursor from textCursor() on the editor's document, so the removal
                // lands in the text edit.
                text->textCursor().removeSelectedText();
                break;
            case Command::SelectAll:
                text->selectAll();
                break;
        }
    }
    // Saves the selection the command left, so the next presented command starts from it.
    saveSelection();
    refreshCapabilities();
}

// The router's own translations give the fall-back labels; Qt's labels replace them where a match
// is found.
void EditingCommandRouter::retranslateCommands() {
    const char* context = "fluent::textfields::EditingCommandRouter";
    std::array<QString, kCount> next{
        QCoreApplication::translate(context, "&Undo"),      QCoreApplication::translate(context, "&Redo"),
        QCoreApplication::translate(context, "Cu&t"),       QCoreApplication::translate(context, "&Copy"),
        QCoreApplication::translate(context, "&Paste"),     QCoreApplication::translate(context, "&Delete"),
        QCoreApplication::translate(context, "Select &All")};

    // Qt's own edit menu carries its translated labels; the kit's texts are the fall-back.
    auto edit = std::make_unique<QLineEdit>();
    // A throwaway QLineEdit's standard menu supplies Qt's translated labels; both the editor and
    // the menu are deleted when the call ends.
    std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
    bool afterPaste = false;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            afterPaste = false;
            continue;
        }
        int found = -1;
        for (int i = 0; i < kCount && found < 0; ++i) {
            if (matchesStandardKey(a, kStandardKeys[size_t(i)])) found = i;
        }
        // An action without a matching shortcut that directly follows Paste in the same separator
        // group is taken as Delete.
        if (found < 0 && afterPaste) found = int(Command::Delete);
        if (found >= 0) {
            // The part after a tab holds the shortcut text and is dropped. An empty label keeps
            // the fall-back.
            const QString label = a->text().section(QLatin1Char('\t'), 0, 0);
            if (!label.isEmpty()) next[size_t(found)] = label;
        }
        afterPaste = found == int(Command::Paste);
    }
    for (int i = 0; i < kCount; ++i) {
        QAction* a = d->actions[size_t(i)];
        // Text is replaced only when it is empty or still the label set last time, so text a
        // caller gave the action survives retranslation: "&Copy" is renewed, but "Copy value" is
        // kept.
        if (a->text().isEmpty() || a->text() == d->labels[size_t(i)]) a->setText(next[size_t(i)]);
        d->labels[size_t(i)] = next[size_t(i)];
    }
}

}  // namespace fluent::textfields
