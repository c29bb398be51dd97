#pragma once

// The on/off switch as a check box with a toggle action, and the star rating
// as a slider moving in half stars; one factory serves both.

class QAccessibleInterface;
class QObject;
class QString;

namespace fluent::basicinput::detail {

QAccessibleInterface* ratingControlToggleSwitchAccessibleFactory(const QString& key, QObject* object);
// Installs the factory once per process; both constructors call it.
void installRatingControlToggleSwitchAccessibleFactory();

}  // namespace fluent::basicinput::detail
