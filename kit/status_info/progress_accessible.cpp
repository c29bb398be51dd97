/*
 * Builds the accessibility interfaces for ProgressBar and ProgressRing widgets. A template base
 * over ValueAccessibleAdapter reports a read-only progress-bar role and refuses stepping and value
 * setting. While the widget is indeterminate it hides the numeric value and says "In progress".
 * When the adapter gives no description, it falls back to a translated state word. Each subclass
 * supplies its busy rule, its determinate value text and the state word to use.
 * progressAccessibleFactory picks the subclass with dynamic_cast, and
 * installProgressAccessibleFactory registers that factory once.
 */
#include "kit/status_info/progress_accessible.h"

#include <QCoreApplication>
#include <QPointer>

#include "kit/accessibility/accessible_factory.h"
#include "kit/accessibility/value_accessible_adapter.h"
#include "kit/status_info/progress_bar.h"
#include "kit/status_info/progress_ring.h"

namespace fluent::status_info::detail {

namespace {

// Uses the "ProgressAccessibility" context, which is the same context the QT_TRANSLATE_NOOP
// markers below name, so their source strings find their translations here.
QString progressText(const char* source) {
    return QCoreApplication::translate("ProgressAccessibility", source);
}

// Everything common to both: read-only, no stepping, "In progress" while indeterminate.
template <typename Widget>
class ProgressAccessibleBase : public accessibility::detail::ValueAccessibleAdapter {
public:
    explicit ProgressAccessibleBase(Widget* widget)
        : ValueAccessibleAdapter(widget, QAccessible::ProgressBar), m_widget(widget) {}

    bool isReadOnly() const override { return true; }
    // Follows whether the widget's tick timer is actually running, not the indeterminate flag, so
    // a stopped or disallowed animation is not reported as animated.
    bool isAnimated() const override { return m_widget && m_widget->isAnimating(); }
    bool isInvalid() const override { return false; }
    bool canIncrease() const override { return false; }
    bool canDecrease() const override { return false; }
    void step(int) override {}
    void setCurrentValue(const QVariant&) override {}
    QVariant minimumStepSize() const override { return {}; }
    QVariant currentValue() const override {
        // An empty QVariant while indeterminate keeps a stale number from being read out;
        // valueText reports "In progress" instead.
        if (!m_widget || m_widget->isIndeterminate()) return {};
        return QVariant(m_widget->value());
    }
    QVariant minimumValue() const override { return m_widget ? QVariant(m_widget->minimum()) : QVariant(); }
    QVariant maximumValue() const override { return m_widget ? QVariant(m_widget->maximum()) : QVariant(); }

    QString valueText() const override {
        if (!m_widget) return {};
        if (m_widget->isIndeterminate()) return progressText("In progress");
        return determinateText();
    }

    QString text(QAccessible::Text kind) const override {
        const QString base = ValueAccessibleAdapter::text(kind);
        // Only an empty Description of a live widget is replaced; a non-empty description from the
        // adapter wins, and every other text kind passes through unchanged.
        if (kind != QAccessible::Description || !base.isEmpty() || !m_widget) return base;
        const char* source = describe();
        return source ? progressText(source) : QString();
    }

protected:
    // Called only after valueText or text has checked m_widget, so overrides may dereference it
    // directly.
    virtual QString determinateText() const = 0;
    // Untranslated description, null when there is none.
    virtual const char* describe() const = 0;

    // QPointer turns into null when the widget is destroyed, which is why each accessor checks it
    // before use.
    QPointer<Widget> m_widget;
};

class ProgressBarAccessible : public ProgressAccessibleBase<ProgressBar> {
public:
    using ProgressAccessibleBase::ProgressAccessibleBase;

    // Busy only while enabled, indeterminate and neither paused nor in error; a disabled or
    // stopped bar is not announced as busy.
    bool isBusy() const override {
        return m_widget && m_widget->isEnabled() && m_widget->isIndeterminate() && !m_widget->showPaused() &&
               !m_widget->showError();
    }

protected:
    QString determinateText() const override { return m_widget->valueText(); }
    // The order gives error precedence over paused, and paused over indeterminate. For example, an
    // indeterminate bar in error reads "Error". A normal determinate bar returns null, which
    // leaves the description empty.
    const char* describe() const override {
        if (m_widget->showError()) return QT_TRANSLATE_NOOP("ProgressAccessibility", "Error");
        if (m_widget->showPaused()) return QT_TRANSLATE_NOOP("ProgressAccessibility", "Paused");
        if (m_widget->isIndeterminate()) return QT_TRANSLATE_NOOP("ProgressAccessibility", "In progress");
        return nullptr;
    }
};

class ProgressRingAccessible : public ProgressAccessibleBase<ProgressRing> {
public:
    using ProgressAccessibleBase::ProgressAccessibleBase;
    using Status = ProgressRing::ProgressRingStatus;

    // Unlike the bar, the ring must also be active with status Running to count as busy.
    bool isBusy() const override {
        return m_widget && m_widget->isEnabled() && m_widget->isActive() && m_widget->isIndeterminate() &&
               m_widget->status() == Status::Running;
    }

protected:
    QString determinateText() const override { return QString::number(m_widget->value()); }
    const char* describe() const override {
        if (m_widget->status() == Status::Error) return QT_TRANSLATE_NOOP("ProgressAccessibility", "Error");
        if (m_widget->status() == Status::Paused) return QT_TRANSLATE_NOOP("ProgressAccessibility", "Paused");
        // Inactive is checked after error and paused, so an inactive ring that is paused still
        // reads "Paused".
        if (!m_widget->isActive()) return QT_TRANSLATE_NOOP("ProgressAccessibility", "Inactive");
        if (m_widget->isIndeterminate()) return QT_TRANSLATE_NOOP("ProgressAccessibility", "In progress");
        return nullptr;
    }
};

}  // namespace

// The key is ignored and the object's type decides. Returning null for anything else leaves that
// object to other installed factories.
QAccessibleInterface* progressAccessibleFactory(const QString&, QObject* object) {
    if (auto* bar = dynamic_cast<ProgressBar*>(object)) return new ProgressBarAccessible(bar);
    if (auto* ring = dynamic_cast<ProgressRing*>(object)) return new ProgressRingAccessible(ring);
    return nullptr;
}

void installProgressAccessibleFactory() {
    // Every ProgressIndicator constructor calls this; the "Once" helper keeps the factory from
    // being registered repeatedly.
    accessibility::detail::installAccessibleFactoryOnce<&progressAccessibleFactory>();
}

}  // namespace fluent::status_info::detail
