#pragma once

// The font-role rule of controls with a fontRole property: the role's font from
// the type ramp is applied (again on theme changes) until a font is set from
// outside; setting the role again hands the font back to the role.

#include <Qt>

#include "kit/core/typography.h"

class QWidget;

namespace fluent {
class FluentElement;
}

namespace fluent::basicinput::detail {

class RoleFont {
public:
    Typography::FontRole role() const { return m_role; }
    bool isExplicit() const { return m_explicit; }

    // Applies the role's font when it differs from the widget's.
    void apply(QWidget* widget, const FluentElement& element);
    // Changed: a new role (the caller updates and signals). Reapplied: the same
    // role over an explicit font (update, no signal). None: nothing to do.
    enum class Change { None, Reapplied, Changed };
    Change setRole(QWidget* widget, const FluentElement& element, Typography::FontRole role);
    // From changeEvent on QEvent::FontChange: a change the rule did not make is explicit.
    void fontChanged();
    void themeChanged(QWidget* widget, const FluentElement& element);

private:
    Typography::FontRole m_role = Typography::FontRole::Body;
    bool m_explicit = false;
    bool m_applying = false;
};

// Keyboard focus rule of the check box, switch and rating: focus by mouse
// clears it, by Tab, Backtab or shortcut sets it, any other reason keeps it.
bool keyboardFocusAfter(Qt::FocusReason reason, bool current);

}  // namespace fluent::basicinput::detail
