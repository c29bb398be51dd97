#pragma once

// Accessibles of the info bar (a notification with a dismiss action that
// announces its message) and of the shimmer (a busy "Loading" animation), and
// the notifications those widgets post when something a screen reader sees changes.

#include <QAccessibleWidget>
#include <QString>

class QWidget;

namespace fluent::status_info {
class InfoBar;
class Shimmer;
}  // namespace fluent::status_info

namespace fluent::status_info::detail {

class InfoBarAccessible : public QAccessibleWidget {
public:
    explicit InfoBarAccessible(InfoBar* infoBar);

    QAccessibleInterface* focusChild() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    QString localizedActionName(const QString& name) const override;
    QString localizedActionDescription(const QString& name) const override;
    void doAction(const QString& name) override;

private:
    InfoBar* infoBar() const;
    QList<QWidget*> children() const;
    bool canDismiss() const;
};

class ShimmerAccessible : public QAccessibleWidget {
public:
    explicit ShimmerAccessible(Shimmer* shimmer);

    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
};

QAccessibleInterface* statusPresentationAccessibleFactory(const QString& key, QObject* object);
void installStatusPresentationAccessibleFactory();

// The info bar's dismiss action; not translated.
const QString& dismissActionName();
// Default accessible name of the info bar's close button.
QString dismissNotificationText();

// "Title: message", or whichever of the two is not empty.
QString infoBarText(const InfoBar* infoBar);
// The severity's translated name; empty for a value outside the enumeration.
QString infoBarSeverityName(int severity);
// "Severity: title: message", or the severity alone when there is no text.
QString infoBarAnnouncementText(const InfoBar* infoBar);

// Speaks the announcement of an open, visible info bar; assertive for errors.
// False when there was nothing to speak.
bool announceInfoBar(InfoBar* infoBar);
void notifyInfoBarTextChanged(InfoBar* infoBar);
void notifyInfoBarClosableChanged(InfoBar* infoBar);
void notifyInfoBarEnabledChanged(InfoBar* infoBar);
void notifyInfoBarOpenChanged(InfoBar* infoBar);
void notifyInfoBarSeverityChanged(InfoBar* infoBar);
void notifyInfoBarActionWidgetChanged(InfoBar* infoBar);

void notifyShimmerActiveChanged(Shimmer* shimmer);
void notifyShimmerAnimatedChanged(Shimmer* shimmer);
void notifyShimmerBusyChanged(Shimmer* shimmer);

}  // namespace fluent::status_info::detail
