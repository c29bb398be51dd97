/*
 * Exposes AutoSuggestBox to assistive technology through an interface that joins QAccessibleWidget
 * with LineEditTextAccessible for the text and editable-text interfaces. The name falls back to
 * the header, and the expandable, expanded and collapsed states come from whether suggestions
 * exist and whether the list is open. The suggestion list is found by object name and given as a
 * Controller relation. The free notify functions send ActiveDescendantChanged, NameChanged and
 * state, action and reorder events, and the box calls them when those facts change.
 */
#include "kit/textfields/suggest/auto_suggest_box_accessible.h"

#include <QAccessibleWidget>
#include <QPointer>

#include "kit/accessibility/accessible_events.h"
#include "kit/accessibility/accessible_factory.h"
#include "kit/textfields/line_edit_text_accessible.h"
#include "kit/textfields/suggest/auto_suggest_box.h"
#include "kit/textfields/suggest/suggestion_list_popup.h"

namespace fluent::textfields::detail {

namespace {

// Must match the object name that SuggestionListPopup gives its ListView, or no Controller
// relation or reorder event reaches the list.
constexpr char kListName[] = "AutoSuggestBoxSuggestionList";

QWidget* suggestionList(const QObject* object) {
    if (!object) return nullptr;
    if (auto* box = qobject_cast<const AutoSuggestBox*>(object); box && box->suggestionPopup()) {
        // While shown the popup lives in the window's overlay host, outside the box's children.
        if (auto* list = box->suggestionPopup()->findChild<QWidget*>(QLatin1String(kListName))) return list;
    }
    // Fallback when the box has no popup or the popup holds no such list: search the object's own
    // children.
    return object->findChild<QWidget*>(QLatin1String(kListName));
}

// QAccessibleWidget brings the action interface and LineEditTextAccessible brings the text
// interfaces; interface_cast picks between them.
class AutoSuggestBoxAccessible : public QAccessibleWidget, public LineEditTextAccessible {
public:
    explicit AutoSuggestBoxAccessible(AutoSuggestBox* box)
        : QAccessibleWidget(box, QAccessible::EditableText), LineEditTextAccessible(box) {}

    // Null once the widget is gone, so each caller checks it, either directly or through
    // offersShowMenu.
    AutoSuggestBox* box() const { return qobject_cast<AutoSuggestBox*>(object()); }

    QString text(QAccessible::Text kind) const override {
        AutoSuggestBox* b = box();
        if (kind == QAccessible::Name) {
            const QString name = QAccessibleWidget::text(kind);
            // Parsed as (name.isEmpty() && b) ? header : name, so an explicit accessible name
            // always wins and the header is used only when that name is empty.
            return name.isEmpty() && b ? b->header() : name;
        }
        if (kind == QAccessible::Value) return b ? b->text() : QString();
        return QAccessibleWidget::text(kind);
    }

    void setText(QAccessible::Text kind, const QString& text) override {
        AutoSuggestBox* b = box();
        // Screen-reader edits go through setText only when a user could type; otherwise the base
        // class handles the request.
        if (kind == QAccessible::Value && b && b->isEnabled() && !b->isReadOnly()) {
            b->setText(text);
            return;
        }
        QAccessibleWidget::setText(kind, text);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        AutoSuggestBox* b = box();
        if (!b) return s;
        s.focusable = true;
        s.selectableText = true;
        s.readOnly = b->isReadOnly();
        s.editable = b->isEnabled() && !b->isReadOnly();
        // Without suggestions, expanded and collapsed are both false, so the box reads as a plain
        // field and not as a closed combo.
        const bool has = !b->suggestions().isEmpty();
        s.expandable = has;
        s.hasPopup = has;
        s.supportsAutoCompletion = has;
        s.expanded = has && b->isSuggestionListOpen();
        s.collapsed = has && !b->isSuggestionListOpen();
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
        if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override {
        auto result = QAccessibleWidget::relations(match);
        // Relation is a bit mask, so this also matches queries that ask for several relations at
        // once.
        if (match & QAccessible::Controller) {
            if (QWidget* list = suggestionList(object())) {
                if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list))
                    result.append({iface, QAccessible::Controller});
            }
        }
        return result;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        // The contains check keeps the action from being listed twice if the base already provides
        // it.
        if (offersShowMenu() && !names.contains(showMenuAction())) names.append(showMenuAction());
        return names;
    }

    void doAction(const QString& name) override {
        if (name == showMenuAction() && offersShowMenu()) {
            box()->showSuggestionList();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    QStringList keyBindingsForAction(const QString& name) const override {
        // These bindings are listed even when the action itself is not currently offered.
        if (name == showMenuAction()) return {QStringLiteral("Alt+Down"), QStringLiteral("F4")};
        return QAccessibleWidget::keyBindingsForAction(name);
    }

private:
    bool offersShowMenu() const {
        AutoSuggestBox* b = box();
        return b && b->isEnabled() && !b->suggestions().isEmpty();
    }
};

QAccessibleInterface* autoSuggestBoxAccessibleFactory(const QString&, QObject* object) {
    // Returning null for any other object lets Qt try its other factories.
    if (auto* box = dynamic_cast<AutoSuggestBox*>(object)) return new AutoSuggestBoxAccessible(box);
    return nullptr;
}

}  // namespace

void installAutoSuggestBoxAccessibleFactory() {
    // The factory is passed as a template argument so the install helper registers it only once
    // per process.
    accessibility::detail::installAccessibleFactoryOnce<&autoSuggestBoxAccessibleFactory>();
}

void notifyAutoSuggestActiveDescendantChanged(QObject* object) {
    if (object) accessibility::detail::notifyAccessibleEvent(object, QAccessible::ActiveDescendantChanged);
}

void notifyAutoSuggestNameChanged(QWidget* widget) {
    // With an explicit accessible name the header does not shape the name, so there is nothing to
    // announce.
    if (!widget || !widget->accessibleName().isEmpty()) return;
    accessibility::detail::notifyAccessibleEvent(widget, QAccessible::NameChanged);
}

void notifyAutoSuggestListOpenChanged(QObject* object) {
    if (!object) return;
    // Each notification can run handlers that delete the object; the guard is checked before every
    // later use.
    QPointer<QObject> guard(object);
    QAccessible::State changes;
    changes.expandable = true;
    changes.hasPopup = true;
    changes.supportsAutoCompletion = true;
    accessibility::detail::notifyStateChanged(object, changes);
    if (!guard) return;
    accessibility::detail::notifyAccessibleEvent(object, QAccessible::ActionChanged);
    if (!guard) return;
    // A reorder on the list tells clients to reread its rows after the suggestions changed.
    if (QWidget* list = suggestionList(object)) accessibility::detail::notifyObjectReorder(list);
}

}  // namespace fluent::textfields::detail
