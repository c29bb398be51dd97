/*
 * Keeps a widget's font on its type-ramp role until a font is set from outside, and decides
 * whether keyboard focus should show after a focus change.
 */
#include "kit/basicinput/role_font.h"

#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/painting.h"

namespace fluent::basicinput::detail {

void RoleFont::apply(QWidget* widget, const FluentElement& element) {
    const QFont font = typographyFont(element.typography(m_role));
    if (font == widget->font()) return;
    // The previous flag is saved and restored so a nested apply cannot clear it early; while it is
    // set, the FontChange caused by setFont is not counted as explicit.
    const bool previous = m_applying;
    m_applying = true;
    widget->setFont(font);
    m_applying = previous;
}

RoleFont::Change RoleFont::setRole(QWidget* widget, const FluentElement& element, Typography::FontRole role) {
    const bool changed = role != m_role;
    // The same role without an explicit font has nothing to redo.
    if (!changed && !m_explicit) return Change::None;
    m_role = role;
    m_explicit = false;
    apply(widget, element);
    return changed ? Change::Changed : Change::Reapplied;
}

void RoleFont::fontChanged() {
    if (!m_applying) m_explicit = true;
}

void RoleFont::themeChanged(QWidget* widget, const FluentElement& element) {
    if (!m_explicit) apply(widget, element);
}

bool keyboardFocusAfter(Qt::FocusReason reason, bool current) {
    switch (reason) {
        case Qt::MouseFocusReason:
            return false;
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            return true;
        default:
            return current;
    }
}

}  // namespace fluent::basicinput::detail
