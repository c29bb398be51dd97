/*
 * Supplies the accessible interface for ToolTip widgets: a ToolTip-role QAccessibleWidget that
 * falls back to the bubble text for its name, reports itself shown only while the tip's last
 * notified visibility is true, and adds a DescriptionFor relation to the bound target. The ToolTip
 * constructor installs the factory, and the notify helpers raise the events the ToolTip sends when
 * its text or visibility changes.
 */
#include "kit/textfields/tool_tip_accessible.h"

#include "kit/accessibility/accessibility_compat.h"
#include "kit/accessibility/accessible_events.h"
#include "kit/accessibility/accessible_factory.h"
#include "kit/textfields/tool_tip.h"

namespace fluent::status_info::detail {

ToolTipAccessible::ToolTipAccessible(ToolTip* toolTip) : QAccessibleWidget(toolTip, QAccessible::ToolTip) {}

ToolTip* ToolTipAccessible::toolTip() const {
    return qobject_cast<ToolTip*>(widget());
}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>> ToolTipAccessible::relations(
    QAccessible::Relation match) const {
    auto result = QAccessibleWidget::relations(match);
    const ToolTip* tip = toolTip();
    // The relation is added only when DescriptionFor is asked for and a target is bound.
    if (!match.testFlag(accessibility::compat::DescriptionFor) || !tip || !tip->target()) return result;
    QAccessibleInterface* targetIface = QAccessible::queryAccessibleInterface(tip->target());
    if (!targetIface) return result;
    // No second entry when the base already reports the same relation.
    for (const auto& entry : result) {
        if (entry.first == targetIface && entry.second.testFlag(accessibility::compat::DescriptionFor)) return result;
    }
    result.append({targetIface, QAccessible::Relation(accessibility::compat::DescriptionFor)});
    return result;
}

QString ToolTipAccessible::text(QAccessible::Text kind) const {
    const QString base = QAccessibleWidget::text(kind);
    const ToolTip* tip = toolTip();
    // The bubble text is used only for Name and only when no explicit name exists.
    if (!base.isEmpty() || !tip || kind != QAccessible::Name) return base;
    return tip->text();
}

QAccessible::State ToolTipAccessible::state() const {
    QAccessible::State st = QAccessibleWidget::state();
    const ToolTip* tip = toolTip();
    // notifiedVisible, not isVisible, so the state turns invisible as soon as hiding starts,
    // before the fade-out ends.
    const bool shown = tip && tip->notifiedVisible();
    st.active = shown;
    st.invisible = !shown;
    // An offscreen flag from the base is kept even while shown.
    st.offscreen = !shown || st.offscreen;
    st.focusable = false;
    st.focused = false;
    return st;
}

QStringList ToolTipAccessible::actionNames() const {
    return {};
}

QAccessibleInterface* toolTipAccessibleFactory(const QString&, QObject* object) {
    if (auto* tip = qobject_cast<ToolTip*>(object)) return new ToolTipAccessible(tip);
    return nullptr;
}

void installToolTipAccessibleFactory() {
    accessibility::detail::installAccessibleFactoryOnce<&toolTipAccessibleFactory>();
}

void notifyToolTipNameChanged(QWidget* toolTip) {
    // An explicit accessible name does not follow the text, so no event is raised.
    if (!toolTip || !toolTip->accessibleName().isEmpty()) return;
    accessibility::detail::notifyAccessibleEvent(toolTip, QAccessible::NameChanged);
}

void notifyToolTipVisibilityChanged(QWidget* toolTip) {
    // The change mask names the same two flags state derives from notifiedVisible.
    QAccessible::State changes;
    changes.active = true;
    changes.invisible = true;
    accessibility::detail::notifyStateChanged(toolTip, changes);
}

}  // namespace fluent::status_info::detail
