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

    Theme theme() const { return m_theme; }
    void setTheme(Theme theme);

    // Raised by every theme switch and palette refresh.
    static int generation();

    // Re-themes visible widgets and non-widget elements at once, hidden widgets
    // in deferred batches of 8.
    void refreshAll();
    void processPendingBatch(int generation);

    bool isRegistered(const FluentElement* element) const { return m_elements.contains(element); }
    qsizetype pendingCount() const { return m_pending.size() - m_cursor; }

private:
    friend class FluentElement;
    FluentThemeManager();
    void registerElement(FluentElement* element);
    void unregisterElement(FluentElement* element);
    void scheduleBatch(int generation, int delayMs);

    Theme m_theme = Theme::Light;
    QSet<const FluentElement*> m_elements;
    QList<FluentElement*> m_pending;
    int m_cursor = 0;
    int m_generation = 0;
};

}  // namespace fluent
