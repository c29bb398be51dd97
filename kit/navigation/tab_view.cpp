/*
 * TabView owns the tab list and the selection and treats its child TabStrip as a display. Each
 * edit changes the view's state, pushes it to the strip with syncStrip, notifies accessibility and
 * then emits signals. The strip's request signals are wired back to the view's validating slots. A
 * shared pointer to the active view, updated by an application-wide event filter on presses, focus
 * and keys, decides which view answers Ctrl/Meta accelerators. After each emit, a QPointer is
 * checked because a slot may delete the view.
 */
#include "kit/navigation/tab_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include "kit/accessibility/accessible_events.h"
#include "kit/accessibility/logical_item_accessible_adapter.h"
#include "kit/navigation/header_strip.h"
#include "kit/navigation/navigation_accessible.h"

namespace fluent::navigation {

namespace {

// A function-local static shared by every TabView; as a QPointer it becomes null when its view is
// destroyed.
QPointer<TabView>& activeView() {
    static QPointer<TabView> view;
    return view;
}

// Relies on the two enums sharing the numeric values 1 and 2; any other value becomes Equal.
TabStrip::WidthMode stripWidthMode(TabView::TabWidthMode mode) {
    const int value = static_cast<int>(mode);
    return value == 1 || value == 2 ? static_cast<TabStrip::WidthMode>(value) : TabStrip::WidthMode::Equal;
}

TabStrip::CloseMode stripCloseMode(TabView::CloseButtonOverlayMode mode) {
    const int value = static_cast<int>(mode);
    return value == 1 || value == 2 ? static_cast<TabStrip::CloseMode>(value) : TabStrip::CloseMode::Auto;
}

}  // namespace

TabView::TabView(QWidget* parent)
    : QWidget(parent, Qt::WindowFlags()), m_iconFontFamily(QString::fromLatin1(kIconFontFamily)) {
    m_strip = new TabStrip(this);
    detail::installNavigationAccessibleFactory();
    setFocusPolicy(Qt::StrongFocus);
    // Filtering at application level lets keys typed into any widget reach the accelerator
    // handling. The first view constructed becomes the active one.
    if (qApp) qApp->installEventFilter(this);
    if (!activeView()) activeView() = this;
    connect(m_strip, &TabStrip::selectedIndexRequested, this, &TabView::setSelectedIndex);
    connect(m_strip, &TabStrip::tabCloseRequested, this, &TabView::tabCloseRequested);
    connect(m_strip, &TabStrip::addTabRequested, this, &TabView::addTabRequested);
    connect(m_strip, &TabStrip::tabMoveRequested, this, &TabView::moveTab);
    syncStrip();
    layoutStrip();
    refreshAccessibleDescription();
}

TabView::~TabView() {
    if (qApp) qApp->removeEventFilter(this);
    // Clears the shared pointer only when it names this view, so another active view is kept.
    if (activeView() == this) activeView() = nullptr;
}

TabView* TabView::activeTabView() {
    return activeView().data();
}

bool TabView::isEnabledTab(int index) const {
    return index >= 0 && index < tabCount() && m_tabs[index].enabled;
}

TabItem TabView::tabAt(int index) const {
    return index >= 0 && index < tabCount() ? m_tabs[index] : TabItem{};
}

// Converts from strip coordinates to view coordinates; a tab without an entry, or with an empty
// rect, yields an empty rect.
QRect TabView::tabRect(int index) const {
    const TabLayoutEntry* entry = m_strip->layoutEntryFor(index);
    if (!entry || entry->tabRect.isEmpty()) return {};
    return entry->tabRect.translated(m_strip->pos());
}

QRect TabView::addTabButtonRect() const {
    const QRect rect = m_strip->addButtonRect();
    return rect.isEmpty() ? QRect() : rect.translated(m_strip->pos());
}

bool TabView::isTabClosable(int index) const {
    return isEnabledTab(index) && m_tabs[index].closable && m_tabsClosable;
}

QSize TabView::minimumSizeHint() const {
    return m_strip->minimumSizeHint();
}

// The selection index is kept as a number and validated in tabsEdited. Example: selected 3 and a
// new list of 2 tabs gives -1.
void TabView::setTabs(const QList<TabItem>& tabs) {
    const int previous = m_selectedIndex;
    m_tabs = tabs;
    tabsEdited(previous);
}

void TabView::addTab(const TabItem& tab) {
    insertTab(tabCount(), tab);
}

// Inserting at or before the selection shifts it so the same tab stays selected. Example: selected
// 2, insert at 1, selection becomes 3.
void TabView::insertTab(int index, const TabItem& tab) {
    index = std::clamp(index, 0, tabCount());
    const int previous = m_selectedIndex;
    m_tabs.insert(index, tab);
    if (m_selectedIndex >= index) ++m_selectedIndex;
    tabsEdited(previous);
}

bool TabView::removeTab(int index) {
    if (index < 0 || index >= tabCount()) return false;
    const int previous = m_selectedIndex;
    m_tabs.removeAt(index);
    // Removing the selected tab leaves no selection; no neighbour is chosen.
    if (m_selectedIndex == index)
        m_selectedIndex = -1;
    else if (m_selectedIndex > index)
        --m_selectedIndex;
    tabsEdited(previous);
    return true;
}

// The strip and accessibility are updated before any signal, so slots see a consistent state.
// Selection signals fire whenever the index differs, even for the same tab. Example: selected 3,
// remove tab 1, selectedIndexChanged(2).
void TabView::tabsEdited(int previousSelection) {
    if (!isEnabledTab(m_selectedIndex)) m_selectedIndex = -1;
    syncStrip();
    refreshAccessibleDescription();
    accessibility::detail::notifyObjectReorder(this);
    QPointer<TabView> alive(this);
    emit tabsChanged();
    if (!alive || m_selectedIndex == previousSelection) return;
    emit selectedIndexChanged(m_selectedIndex);
    if (alive) emit currentChanged(m_selectedIndex);
}

void TabView::setSelectedIndex(int index) {
    // Requesting a disabled or out-of-range tab clears the current selection.
    if (!isEnabledTab(index)) index = -1;
    if (index == m_selectedIndex) return;
    m_selectedIndex = index;
    syncStrip();
    refreshAccessibleDescription();
    accessibility::detail::notifyLogicalItemSelected(this, m_selectedIndex);
    QPointer<TabView> alive(this);
    emit selectedIndexChanged(m_selectedIndex);
    if (alive) emit currentChanged(m_selectedIndex);
}

bool TabView::moveTab(int from, int to) {
    if (from < 0 || from >= tabCount() || to < 0 || to >= tabCount() || from == to) return false;
    m_tabs.move(from, to);
    const int before = m_selectedIndex;
    // Follows QList::move. Example: tabs 0..4 with 2 selected: moving 0 to 3 gives 1, and moving 4
    // to 1 gives 3.
    if (m_selectedIndex == from)
        m_selectedIndex = to;
    else if (from < m_selectedIndex && m_selectedIndex <= to)
        --m_selectedIndex;
    else if (to <= m_selectedIndex && m_selectedIndex < from)
        ++m_selectedIndex;
    const bool selectionChanged = m_selectedIndex != before;
    syncStrip();
    refreshAccessibleDescription();
    accessibility::detail::notifyObjectReorder(this);
    if (selectionChanged) accessibility::detail::notifyLogicalItemSelected(this, m_selectedIndex);
    QPointer<TabView> alive(this);
    emit tabMoved(from, to);
    // The move has already happened, so true is returned even if a slot deleted the view.
    if (!alive) return true;
    emit tabsChanged();
    if (!alive || !selectionChanged) return true;
    emit selectedIndexChanged(m_selectedIndex);
    if (alive) emit currentChanged(m_selectedIndex);
    return true;
}

void TabView::syncStrip() {
    m_strip->setWidthMode(stripWidthMode(m_widthMode));
    m_strip->setCloseMode(stripCloseMode(m_closeMode));
    m_strip->setTabsClosable(m_tabsClosable);
    m_strip->setAddTabButtonVisible(m_addTabButtonVisible);
    m_strip->setTabReorderEnabled(m_reorderEnabled);
    m_strip->setKeyboardAcceleratorsEnabled(m_acceleratorsEnabled);
    m_strip->setTabFontRole(m_tabFontRole);
    m_strip->setIconFontFamily(m_iconFontFamily);
    // Tabs are pushed before the selection so the strip reads the index against the new list.
    m_strip->setTabs(m_tabs);
    m_strip->setSelectedIndex(m_selectedIndex);
}

void TabView::layoutStrip() {
    const QRect c = contentsRect();
    // The strip is always 40 px high and spans the contents width; raise keeps it above the other
    // children.
    m_strip->setGeometry(c.left(), c.top(), c.width(), 40);
    m_strip->raise();
}

void TabView::refreshAccessibleDescription() {
    QString label;
    if (m_selectedIndex >= 0 && m_selectedIndex < tabCount()) {
        const TabItem& tab = m_tabs[m_selectedIndex];
        // With no selection the label stays empty.
        label = tab.accessibleName.isEmpty() ? tab.text : tab.accessibleName;
    }
    detail::setGeneratedAccessibleDescription(this, m_lastGeneratedDescription, label);
}

void TabView::setTabWidthMode(TabWidthMode mode) {
    if (mode == m_widthMode) return;
    m_widthMode = mode;
    m_strip->setWidthMode(stripWidthMode(mode));
    emit tabWidthModeChanged(mode);
}

void TabView::setCloseButtonOverlayMode(CloseButtonOverlayMode mode) {
    if (mode == m_closeMode) return;
    m_closeMode = mode;
    m_strip->setCloseMode(stripCloseMode(mode));
    emit closeButtonOverlayModeChanged(mode);
}

void TabView::setTabsClosable(bool closable) {
    if (closable == m_tabsClosable) return;
    m_tabsClosable = closable;
    m_strip->setTabsClosable(closable);
    refreshAccessibleDescription();
    accessibility::detail::notifyObjectReorder(this);
    emit tabsClosableChanged(closable);
}

void TabView::setAddTabButtonVisible(bool visible) {
    if (visible == m_addTabButtonVisible) return;
    m_addTabButtonVisible = visible;
    m_strip->setAddTabButtonVisible(visible);
    refreshAccessibleDescription();
    accessibility::detail::notifyLogicalItemStateChanged(this, tabCount());
    emit addTabButtonVisibleChanged(visible);
}

void TabView::setTabReorderEnabled(bool enabled) {
    if (enabled == m_reorderEnabled) return;
    m_reorderEnabled = enabled;
    m_strip->setTabReorderEnabled(enabled);
    accessibility::detail::notifyObjectReorder(this);
    emit tabReorderEnabledChanged(enabled);
}

void TabView::setKeyboardAcceleratorsEnabled(bool enabled) {
    if (enabled == m_acceleratorsEnabled) return;
    m_acceleratorsEnabled = enabled;
    m_strip->setKeyboardAcceleratorsEnabled(enabled);
    emit keyboardAcceleratorsEnabledChanged(enabled);
}

void TabView::setTabFontRole(Typography::FontRole role) {
    if (role == m_tabFontRole) return;
    m_tabFontRole = role;
    m_strip->setTabFontRole(role);
    emit tabFontRoleChanged(role);
}

void TabView::setIconFontFamily(const QString& family) {
    // Normalizing before the comparison means a different spelling of the current family emits
    // nothing.
    const QString normalized = detail::normalizedIconFamily(family);
    if (normalized == m_iconFontFamily) return;
    m_iconFontFamily = normalized;
    m_strip->setIconFontFamily(normalized);
    emit iconFontFamilyChanged(normalized);
}

// Ctrl or Meta, with any other modifiers, are required. T requests a new tab. W closes the
// selected tab if it is closable. Keys 1 to 8 select tabs 0 to 7 if enabled, so Ctrl+3 selects
// index 2. Key 9 selects the last enabled tab. Other keys return false with the event untouched.
bool TabView::handleKeyboardAccelerator(QKeyEvent* event) {
    if (!event || !isEnabled() || !m_acceleratorsEnabled) return false;
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) return false;
    const int key = event->key();
    if (key == Qt::Key_T) {
        emit addTabRequested();
    } else if (key == Qt::Key_W) {
        if (isTabClosable(m_selectedIndex)) emit tabCloseRequested(m_selectedIndex);
    } else if (key >= Qt::Key_1 && key <= Qt::Key_8) {
        // A disabled or missing tab consumes the key without changing the selection.
        if (isEnabledTab(key - Qt::Key_1)) setSelectedIndex(key - Qt::Key_1);
    } else if (key == Qt::Key_9) {
        for (int i = tabCount() - 1; i >= 0; --i) {
            if (!m_tabs[i].enabled) continue;
            setSelectedIndex(i);
            break;
        }
    } else {
        return false;
    }
    event->accept();
    return true;
}

bool TabView::containsWidget(const QObject* object) const {
    if (!object || !object->isWidgetType()) return false;
    // Walks the parent chain, so any descendant of the view counts, the view itself included.
    for (const QWidget* w = static_cast<const QWidget*>(object); w; w = w->parentWidget())
        if (w == this) return true;
    return false;
}

bool TabView::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::FocusIn) && containsWidget(watched)) {
        activeView() = this;
    } else if (type == QEvent::KeyPress && isVisible()) {
        if (containsWidget(watched)) activeView() = this;
        // Only the active view of the active window answers, so another
        // window's focused widget keeps its keys.
        if (activeView() == this && window()->isActiveWindow() &&
            handleKeyboardAccelerator(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TabView::mousePressEvent(QMouseEvent* event) {
    activeView() = this;
    QWidget::mousePressEvent(event);
}

void TabView::keyPressEvent(QKeyEvent* event) {
    if (handleKeyboardAccelerator(event)) return;
    // Ignoring the event first lets the strip's accept mark the key as handled; an event left
    // unaccepted falls to the base handler.
    event->ignore();
    m_strip->keyPressEvent(event);
    if (!event->isAccepted()) QWidget::keyPressEvent(event);
}

void TabView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    activeView() = this;
    // Focus moves on to the strip with the same reason.
    m_strip->setFocus(event->reason());
    if (m_selectedIndex >= 0) accessibility::detail::notifyLogicalItemFocused(this, m_selectedIndex);
}

void TabView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutStrip();
}

void TabView::onThemeChanged() {
    m_strip->onThemeChanged();
    update();
}

}  // namespace fluent::navigation
