/*
 * Exposes a pips pager to assistive technology as a flat list of logical items. Indices 0 to
 * pages−1 are page tabs, index pages is the previous-page button and pages+1 the next-page button,
 * so 5 pages give 7 items with previous at 5 and next at 6. Each query maps its index onto the
 * pager's public getters and rects, and every method returns an empty or negative result once the
 * widget is no longer a pager.
 */
#include "kit/scrolling/pips_pager_accessible.h"

#include <QAccessibleActionInterface>
#include <QCoreApplication>

#include "kit/accessibility/accessible_factory.h"
#include "kit/scrolling/pips_pager.h"

namespace fluent::scrolling::detail {

using accessibility::detail::LogicalItemState;
using Visibility = PipsPager::PipsPagerButtonVisibility;

PipsPagerAccessible::PipsPagerAccessible(PipsPager* pager)
    : LogicalItemAccessibleAdapter(pager, QAccessible::PageTabList) {}

PipsPager* PipsPagerAccessible::pager() const {
    return qobject_cast<PipsPager*>(widget());
}

int PipsPagerAccessible::itemCount() const {
    const PipsPager* p = pager();
    // Two extra items follow the pages for the previous and next buttons, even when those buttons
    // are collapsed.
    return p ? p->numberOfPages() + 2 : 0;
}

QAccessible::Role PipsPagerAccessible::itemRole(int index) const {
    const PipsPager* p = pager();
    return p && index >= 0 && index < p->numberOfPages() ? QAccessible::PageTab : QAccessible::PushButton;
}

QString PipsPagerAccessible::itemText(int index, QAccessible::Text kind) const {
    const PipsPager* p = pager();
    if (!p || kind != QAccessible::Name || index < 0) return {};
    const int pages = p->numberOfPages();
    // Only names are given. Index 2 of 5 reads "Page 3 of 5", since the shown number is one-based.
    if (index < pages)
        return QCoreApplication::translate("PipsPagerAccessibility", "Page %1 of %2").arg(index + 1).arg(pages);
    if (index == pages) return QCoreApplication::translate("PipsPagerAccessibility", "Previous page");
    if (index == pages + 1) return QCoreApplication::translate("PipsPagerAccessibility", "Next page");
    return {};
}

QRect PipsPagerAccessible::itemRect(int index) const {
    const PipsPager* p = pager();
    if (!p || index < 0) return {};
    const int pages = p->numberOfPages();
    QRect r;
    if (index < pages)
        r = p->pipRect(index);
    else if (index == pages)
        r = p->previousButtonRect();
    else if (index == pages + 1)
        r = p->nextButtonRect();
    // An empty rect, for a collapsed button or a pip outside the window, stays empty instead of
    // being mapped to a screen position.
    return r.isEmpty() ? QRect() : mapToScreen(r);
}

LogicalItemState PipsPagerAccessible::itemState(int index) const {
    LogicalItemState st;
    const PipsPager* p = pager();
    const int pages = p ? p->numberOfPages() : 0;
    // An index outside 0..pages+1 is reported as a non-existent, unselectable, invisible item.
    if (!p || index < 0 || index > pages + 1) {
        st.exists = false;
        st.selectable = false;
        st.invisible = true;
        return st;
    }
    const bool enabled = p->isEnabled();
    if (index < pages) {
        st.enabled = enabled;
        st.selected = index == p->selectedPageIndex();
        // Only the selected tab can be focused, and only while the pager itself has focus.
        st.focused = st.selected && p->hasFocus();
        st.offscreen = p->pipRect(index).isEmpty();
        return st;
    }
    const bool previous = index == pages;
    st.selectable = false;
    st.enabled = enabled && (previous ? p->canSelectPreviousPage() : p->canSelectNextPage());
    st.invisible = (previous ? p->previousButtonVisibility() : p->nextButtonVisibility()) == Visibility::Collapsed;
    // A button counts as offscreen only when it is not collapsed but its rect is empty; a
    // collapsed one is already invisible.
    st.offscreen = !st.invisible && (previous ? p->previousButtonRect() : p->nextButtonRect()).isEmpty();
    return st;
}

int PipsPagerAccessible::focusedItem() const {
    const PipsPager* p = pager();
    // With zero pages no tab exists, so -1 is returned even when the pager has focus.
    return p && p->hasFocus() && p->numberOfPages() > 0 ? p->selectedPageIndex() : -1;
}

void PipsPagerAccessible::doItemAction(int index, const QString& action) {
    PipsPager* p = pager();
    // A disabled pager is not operable, from the pointer or from here.
    if (!p || !p->isEnabled() || action != QAccessibleActionInterface::pressAction() || index < 0) return;
    const int pages = p->numberOfPages();
    if (index < pages)
        p->setSelectedPageIndex(index);
    else if (index == pages)
        p->selectPreviousPage();
    else if (index == pages + 1)
        p->selectNextPage();
}

// Returns null for any object that is not a pager, which leaves that object to other accessible
// factories.
QAccessibleInterface* pipsPagerAccessibleFactory(const QString&, QObject* object) {
    auto* pager = qobject_cast<PipsPager*>(object);
    return pager ? new PipsPagerAccessible(pager) : nullptr;
}

void installPipsPagerAccessibleFactory() {
    accessibility::detail::installAccessibleFactoryOnce<&pipsPagerAccessibleFactory>();
}

}  // namespace fluent::scrolling::detail
