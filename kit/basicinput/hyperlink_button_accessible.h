#pragma once

// The hyperlink button as a link for assistive technology: role Link, the
// linked and traversed states, one action that opens the link, and the
// hyperlink interface. Plus the notifications the button posts.

#include <QAccessibleWidget>

class QObject;

namespace fluent::basicinput {
class HyperlinkButton;
}

namespace fluent::basicinput::detail {

class HyperlinkButtonAccessible : public QAccessibleWidget, public QAccessibleHyperlinkInterface {
public:
    explicit HyperlinkButtonAccessible(QWidget* widget);

    bool isValid() const override;
    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    QString localizedActionName(const QString& name) const override;
    QString localizedActionDescription(const QString& name) const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString& name) const override;

    QString anchor() const override;
    QString anchorTarget() const override;
    int startIndex() const override { return 0; }
    int endIndex() const override;

private:
    HyperlinkButton* button() const;
};

// The button text without mnemonic markers: "&" dropped, "&&" gives "&".
QString visibleButtonText(const QString& text);

// Installs the factory once, replaces an interface Qt cached before it, and
// returns the button's current interface.
QAccessibleInterface* ensureHyperlinkButtonAccessible(QObject* button);
// The URL changed: a value change with the URL text, then, when the old URL had
// been traversed, a state change naming traversed.
void notifyHyperlinkChanged(QObject* button, bool traversedChanged);
// A click opened the link for the first time since it was set.
void notifyHyperlinkTraversed(QObject* button);

}  // namespace fluent::basicinput::detail
