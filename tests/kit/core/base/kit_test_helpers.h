/*
 * Shared test helpers for the kit. They provide gtest PrintTo overloads for QRect and QSize, a
 * MessageLog that captures Qt messages during its lifetime, a KitWidget that counts theme-change
 * calls, and a PaletteGuard that restores theme state on scope exit. MessageLog routes Qt's global
 * message handler to one process-wide current instance.
 */
#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <QtGlobal>
#include <functional>
#include <ostream>

#include "kit/core/fluent_element.h"
#include "kit/core/fluent_theme_manager.h"
#include "kit/core/qml_plus.h"
#include "kit/core/theme_palette.h"
#include "tests/support/qt_print.h"

// Readable failure output for the Qt types the tests compare.
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}
inline void PrintTo(const QSize& s, std::ostream* os) {
    *os << "QSize(" << s.width() << ", " << s.height() << ")";
}

namespace kittest {

// Collects the messages logged while it lives.
class MessageLog {
public:
    // One captured message. The category is copied as text so it stays valid after the logging
    // call returns.
    struct Entry {
        QtMsgType type;
        QString category;
        QString text;
    };

    // The current pointer is set before the handler is installed, so a message arriving right
    // after installation already finds this log.
    MessageLog() {
        current() = this;
        m_previous = qInstallMessageHandler(&MessageLog::handle);
    }
    // Steps run in reverse of the constructor: the earlier handler is restored first, then the
    // current pointer is cleared. Destroying a log sets the pointer to null rather than back to an
    // outer log.
    ~MessageLog() {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }

    // Public so tests can count, inspect or clear what was captured.
    QList<Entry> entries;

    // Keeps only warning-level entries whose category matches exactly.
    QList<Entry> warnings(const QString& category) const {
        QList<Entry> result;
        for (const Entry& e : entries)
            if (e.type == QtWarningMsg && e.category == category) result.append(e);
        return result;
    }

private:
    // A function-local static holds the active log, because the Qt handler is a plain function
    // pointer with no user data.
    static MessageLog*& current() {
        static MessageLog* log = nullptr;
        return log;
    }
    // Messages that arrive with no active log are dropped, not forwarded. A null category is
    // stored as an empty string.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (MessageLog* log = current())
            log->entries.append({type, QString::fromLatin1(context.category ? context.category : ""), text});
    }
    QtMessageHandler m_previous = nullptr;
};

// A kit widget that counts its theme hook calls.
class KitWidget : public QWidget, public fluent::FluentElement, public fluent::QMLPlus {
public:
    explicit KitWidget(QWidget* parent = nullptr, const QString& name = {}) : QWidget(parent) { setObjectName(name); }
    // Counts every theme notification, then runs the optional per-test hook.
    void onThemeChanged() override {
        ++themeChanges;
        if (hook) hook();
    }
    QSize sizeHint() const override { return hint; }
    int themeChanges = 0;
    std::function<void()> hook;
    // Fixed 40×20 size hint, which tests can overwrite.
    QSize hint{40, 20};
};

// Restores the built-in palette and the light theme after a test changed them.
struct PaletteGuard {
    // The palette is reset to the built-in definition, then the theme is set back to Light.
    ~PaletteGuard() {
        fluent::ThemePalette::instance().apply(fluent::ThemePalette::defaultDefinition());
        fluent::FluentThemeManager::instance().setTheme(fluent::Theme::Light);
    }
};

}  // namespace kittest
