#pragma once

// Holds the application theme and calls every element's theme hook when the
// theme or the palette changes. GUI thread only.

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include "kit/core/theme_tokens.h"

namespace fluent {

class FluentElement;

class FluentThemeManager : public QObject {
    Q_OBJECT
public:
    static FluentThemeManager& instance();

    Theme theme() const { return theme_; }
    void setTheme(Theme theme);

    // Raised by every theme switch and palette refresh.
    static int generation();

    // Re-themes visible widgets and non-widget elements at once, hidden widgets
    // in deferred batches of 8.
    void refreshAll();
    void processPendingBatch(int generation);

    bool isRegistered(const FluentElement* element) const { return elements_.contains(element); }
    qsizetype pendingCount() const { return pending_.size() - cursor_; }

private:
    friend class FluentElement;
    FluentThemeManager();
    void registerElement(FluentElement* element);
    void unregisterElement(FluentElement* element);
    void scheduleBatch(int generation, int delayMs);

    Theme theme_ = Theme::Light;
    QSet<const FluentElement*> elements_;
    QList<FluentElement*> pending_;
    int cursor_ = 0;
    int generation_ = 0;
};

}  // namespace fluent
