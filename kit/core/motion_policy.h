#pragma once

// Process-wide motion mode and the registry that times every kit animation by it.
// The mode caps durations (reduced: at most 50 ms) or switches animation off; it
// never scales them. GUI thread only.

#include <QAbstractAnimation>
#include <QList>
#include <QObject>
#include <QPointer>

class QVariantAnimation;

namespace fluent {

class MotionPolicy : public QObject {
    Q_OBJECT
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged)
public:
    enum class Mode { Full = 0, Reduced = 1, Disabled = 2 };
    Q_ENUM(Mode)
    enum class Kind { Transition = 0, Continuous = 1 };
    Q_ENUM(Kind)

    static constexpr int kReducedMaxDuration = 50;

    static MotionPolicy* instance();

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);

    int effectiveDuration(int baseDuration, bool enabled) const;
    bool shouldAnimate(bool enabled, Kind kind) const;

signals:
    void modeChanged(fluent::MotionPolicy::Mode mode);

private:
    MotionPolicy() = default;
    Mode m_mode = Mode::Full;
};

class MotionRegistry {
public:
    struct Leaf {
        QPointer<QAbstractAnimation> animation;  // a QVariantAnimation or a QPauseAnimation
        int baseDuration = 0;
    };
    struct Entry {
        QPointer<QAbstractAnimation> animation;
        bool enabled = true;
        QList<Leaf> leaves;
    };

    static MotionRegistry& instance();

    // Registers (or refreshes) the animation, times its leaves by the policy and starts it.
    void start(QAbstractAnimation* animation, bool enabled, QAbstractAnimation::DeletionPolicy policy);

    const QList<Entry>& entries() const { return m_entries; }

private:
    MotionRegistry();
    void prune();
    void onModeChanged(MotionPolicy::Mode mode);

    QList<Entry> m_entries;
};

// Sets the duration (below 1 gives 0), then registers and starts the animation.
void startAnimation(QVariantAnimation* animation, int baseDuration, bool enabled,
                    QAbstractAnimation::DeletionPolicy policy = QAbstractAnimation::KeepWhenStopped);
// For groups and pauses whose parts already carry their durations.
void startAnimation(QAbstractAnimation* animation, bool enabled,
                    QAbstractAnimation::DeletionPolicy policy = QAbstractAnimation::KeepWhenStopped);

// Visual entrance effects are off when "SKIP_VISUAL_TEST" is set or the Qt
// platform is "offscreen" or "minimal".
bool visualEffectsEnabled();

}  // namespace fluent
