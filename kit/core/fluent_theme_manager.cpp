/*
 * Keeps the registered elements and a generation counter, and calls each element's onThemeChanged
 * hook when the theme or palette changes. setTheme calls every hook at once. refreshAll calls
 * hooks at once for non-widgets and visible widgets, and queues hidden widgets in m_pending, which
 * processPendingBatch works through eight per timer turn. Each loop runs over a copy of the set,
 * skips elements unregistered in the meantime, and stops once the generation moves, since a hook
 * may destroy elements or start a newer switch.
 */
#include "kit/core/fluent_theme_manager.h"

#include <QTimer>
#include <QWidget>

#include "kit/core/fluent_element.h"

namespace fluent {

namespace {

constexpr int kBatchSize = 8;

}  // namespace

FluentThemeManager::FluentThemeManager() = default;

FluentThemeManager& FluentThemeManager::instance() {
    static FluentThemeManager* manager = new FluentThemeManager;  // lives until exit, never destroyed under elements
    return *manager;
}

int FluentThemeManager::generation() {
    return instance().m_generation;
}

void FluentThemeManager::registerElement(FluentElement* element) {
    m_elements.insert(element);
}

void FluentThemeManager::unregisterElement(FluentElement* element) {
    m_elements.remove(element);
}

void FluentThemeManager::setTheme(Theme theme) {
    if (theme == m_theme) return;
    m_theme = theme;
    // The local copy of the generation lets the loop notice when a hook starts another switch.
    const int g = ++m_generation;
    // Drops any batch still pending from an earlier refresh; that refresh's timers see the new
    // generation and return.
    m_pending.clear();
    m_cursor = 0;
    const QSet<const FluentElement*> snapshot = m_elements;
    for (const FluentElement* element : snapshot) {
        if (!m_elements.contains(element)) continue;
        const_cast<FluentElement*>(element)->onThemeChanged();
        if (m_generation != g) return;
    }
}

void FluentThemeManager::refreshAll() {
    const int g = ++m_generation;
    m_pending.clear();
    m_cursor = 0;
    const QSet<const FluentElement*> snapshot = m_elements;
    m_pending.reserve(snapshot.size());
    QList<FluentElement*> immediate;
    for (const FluentElement* constElement : snapshot) {
        if (!m_elements.contains(constElement)) continue;
        auto* element = const_cast<FluentElement*>(constElement);
        const auto* widget = dynamic_cast<const QWidget*>(element);
        if (!widget || widget->isVisible())
            immediate.append(element);
        else
            m_pending.append(element);
    }
    for (FluentElement* element : immediate) {
        if (!m_elements.contains(element)) continue;
        element->onThemeChanged();
        if (m_generation != g) return;
    }
    // A delay of 0 runs the first batch on the next event-loop turn.
    if (!m_pending.isEmpty()) scheduleBatch(g, 0);
}

void FluentThemeManager::scheduleBatch(int g, int delayMs) {
    QTimer::singleShot(delayMs, this, [this, g] { processPendingBatch(g); });
}

void FluentThemeManager::processPendingBatch(int g) {
    if (m_generation != g) return;
    // For example, with 20 pending and the cursor at 16, limit is 20, so this batch holds the last
    // 4.
    const int limit = std::min<int>(m_cursor + kBatchSize, m_pending.size());
    while (m_cursor < limit) {
        FluentElement* element = m_pending.at(m_cursor++);
        if (m_elements.contains(element)) element->onThemeChanged();
        if (m_generation != g) return;
    }
    if (m_cursor < m_pending.size()) {
        // Later batches wait 1 ms, so other events can run between them.
        scheduleBatch(g, 1);
    } else {
        m_pending.clear();
        m_cursor = 0;
    }
}

}  // namespace fluent
