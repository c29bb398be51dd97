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
    return instance().generation_;
}

void FluentThemeManager::registerElement(FluentElement* element) {
    elements_.insert(element);
}

void FluentThemeManager::unregisterElement(FluentElement* element) {
    elements_.remove(element);
}

void FluentThemeManager::setTheme(Theme theme) {
    if (theme == theme_) return;
    theme_ = theme;
    const int g = ++generation_;
    pending_.clear();
    cursor_ = 0;
    const QSet<const FluentElement*> snapshot = elements_;
    for (const FluentElement* element : snapshot) {
        if (!elements_.contains(element)) continue;
        const_cast<FluentElement*>(element)->onThemeChanged();
        if (generation_ != g) return;
    }
}

void FluentThemeManager::refreshAll() {
    const int g = ++generation_;
    pending_.clear();
    cursor_ = 0;
    const QSet<const FluentElement*> snapshot = elements_;
    pending_.reserve(snapshot.size());
    QList<FluentElement*> immediate;
    for (const FluentElement* constElement : snapshot) {
        if (!elements_.contains(constElement)) continue;
        auto* element = const_cast<FluentElement*>(constElement);
        const auto* widget = dynamic_cast<const QWidget*>(element);
        if (!widget || widget->isVisible())
            immediate.append(element);
        else
            pending_.append(element);
    }
    for (FluentElement* element : immediate) {
        if (!elements_.contains(element)) continue;
        element->onThemeChanged();
        if (generation_ != g) return;
    }
    if (!pending_.isEmpty()) scheduleBatch(g, 0);
}

void FluentThemeManager::scheduleBatch(int g, int delayMs) {
    QTimer::singleShot(delayMs, this, [this, g] { processPendingBatch(g); });
}

void FluentThemeManager::processPendingBatch(int g) {
    if (generation_ != g) return;
    const int limit = std::min<int>(cursor_ + kBatchSize, pending_.size());
    while (cursor_ < limit) {
        FluentElement* element = pending_.at(cursor_++);
        if (elements_.contains(element)) element->onThemeChanged();
        if (generation_ != g) return;
    }
    if (cursor_ < pending_.size()) {
        scheduleBatch(g, 1);
    } else {
        pending_.clear();
        cursor_ = 0;
    }
}

}  // namespace fluent
