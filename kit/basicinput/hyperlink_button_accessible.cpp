/*
 * Exposes HyperlinkButton to assistive technology as a Link. A factory registered once builds
 * HyperlinkButtonAccessible for each HyperlinkButton, and ensureHyperlinkButtonAccessible replaces
 * any interface Qt created earlier. The interface reads live state from the button on each call.
 * It falls back to the mnemonic-free button text and the fully encoded URL when Qt's own text is
 * empty. The notify functions post the value and state events the button triggers on URL changes
 * and first traversal.
 */
#include "kit/basicinput/hyperlink_button_accessible.h"

#include <QCoreApplication>
#include <QKeySequence>

#include "kit/accessibility/accessible_events.h"
#include "kit/accessibility/accessible_factory.h"
#include "kit/basicinput/hyperlink_button.h"

namespace fluent::basicinput::detail {

namespace {

QAccessibleInterface* hyperlinkButtonFactory(const QString&, QObject* object) {
    // Returning null for other objects lets Qt try other factories.
    if (auto* button = qobject_cast<HyperlinkButton*>(object)) return new HyperlinkButtonAccessible(button);
    return nullptr;
}

QString urlText(const HyperlinkButton* button) {
    // Fully encoded, so the value and the anchor target give the same string.
    return button->url().toString(QUrl::FullyEncoded);
}

}  // namespace

QString visibleButtonText(const QString& text) {
    QString out;
    out.reserve(text.size());
    // Example: "Save && &Quit" gives "Save & Quit"; a trailing single "&" is dropped.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
                out.append(QLatin1Char('&'));
                ++i;
            }
            continue;
        }
        out.append(text.at(i));
    }
    return out;
}

HyperlinkButtonAccessible::HyperlinkButtonAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Link) {}

HyperlinkButton* HyperlinkButtonAccessible::button() const {
    return qobject_cast<HyperlinkButton*>(object());
}

bool HyperlinkButtonAccessible::isValid() const {
    const HyperlinkButton* b = button();
    // A button with an invalid URL reports an invalid interface.
    return b && b->url().isValid();
}

QString HyperlinkButtonAccessible::text(QAccessible::Text kind) const {
    const QString base = QAccessibleWidget::text(kind);
    const HyperlinkButton* b = button();
    // Text from Qt, such as a set accessible name, wins; only empty text falls back.
    if (!base.isEmpty() || !b) return base;
    switch (kind) {
        case QAccessible::Name:
            return visibleButtonText(b->text());
        case QAccessible::Value:
            return urlText(b);
        case QAccessible::Accelerator:
            return b->shortcut().toString(QKeySequence::PortableText);
        default:
            return base;
    }
}

QAccessible::State HyperlinkButtonAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    const HyperlinkButton* b = button();
    if (!b) return s;
    s.linked = true;
    // Read live, so it follows the button's flag after openLink or setUrl.
    s.traversed = b->traversed();
    s.focusable = b->isEnabled() && b->focusPolicy() != Qt::NoFocus;
    s.focused = b->hasFocus();
    s.pressed = b->isDown();
    return s;
}

void* HyperlinkButtonAccessible::interface_cast(QAccessible::InterfaceType type) {
    // Hyperlink requests resolve to this object's own hyperlink base.
    if (type == QAccessible::HyperlinkInterface) return static_cast<QAccessibleHyperlinkInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QStringList HyperlinkButtonAccessible::actionNames() const {
    const HyperlinkButton* b = button();
    // A disabled button lists no actions.
    if (b && b->isEnabled()) return {pressAction()};
    return {};
}

QString HyperlinkButtonAccessible::localizedActionName(const QString& name) const {
    if (name == pressAction()) return QCoreApplication::translate("HyperlinkButtonAccessibility", "Open link");
    return QAccessibleActionInterface::localizedActionName(name);
}

QString HyperlinkButtonAccessible::localizedActionDescription(const QString& name) const {
    if (name == pressAction())
        return QCoreApplication::translate("HyperlinkButtonAccessibility", "Opens the link target");
    return QAccessibleActionInterface::localizedActionDescription(name);
}

void HyperlinkButtonAccessible::doAction(const QString& name) {
    HyperlinkButton* b = button();
    // Goes through click, so openLink runs and traversed updates exactly as for a mouse click.
    if (name == pressAction() && b && b->isEnabled()) b->click();
}

QStringList HyperlinkButtonAccessible::keyBindingsForAction(const QString& name) const {
    if (name == pressAction()) return {QStringLiteral("Space"), QStringLiteral("Enter")};
    return {};
}

QString HyperlinkButtonAccessible::anchor() const {
    const HyperlinkButton* b = button();
    return b ? visibleButtonText(b->text()) : QString();
}

QString HyperlinkButtonAccessible::anchorTarget() const {
    const HyperlinkButton* b = button();
    return b ? urlText(b) : QString();
}

int HyperlinkButtonAccessible::endIndex() const {
    // With start 0 this spans the whole anchor: "&Docs" gives 4.
    return int(anchor().size());
}

QAccessibleInterface* ensureHyperlinkButtonAccessible(QObject* button) {
    accessibility::detail::installAccessibleFactoryOnce<&hyperlinkButtonFactory>();
    // The factory is installed before the replacement so the new interface comes from it.
    return accessibility::detail::replaceForeignAccessible(button, QAccessible::Link);
}

void notifyHyperlinkChanged(QObject* button, bool traversedChanged) {
    auto* b = qobject_cast<HyperlinkButton*>(button);
    if (!b) return;
    // The value event is always posted; the traversed state change only when the caller asks for
    // it.
    accessibility::detail::notifyValueChanged(b, QVariant(urlText(b)));
    if (traversedChanged) {
        QAccessible::State changes;
        changes.traversed = true;
        accessibility::detail::notifyStateChanged(b, changes);
    }
}

void notifyHyperlinkTraversed(QObject* button) {
    if (!button) return;
    QAccessible::State changes;
    changes.traversed = true;
    accessibility::detail::notifyStateChanged(button, changes);
}

}  // namespace fluent::basicinput::detail
