/*
 * Applies the process-wide motion mode to kit animations. MotionPolicy holds the mode and turns a
 * base duration into an effective one. MotionRegistry records each animation started through it,
 * together with the base durations of its leaf animations, and sets those leaves to the policy's
 * durations before starting. On every mode change it retimes or finishes the animations still
 * running. Entries are dropped lazily: each start or mode change prunes stopped or destroyed
 * animations.
 */
#include "kit/core/motion_policy.h"

#include <QAnimationGroup>
#include <QGuiApplication>
#include <QPauseAnimation>
#include <QVariantAnimation>
#include <algorithm>

namespace fluent {
namespace {

// Only variant and pause animations carry a duration that can be set; any other kind is left
// untouched.
void setLeafDuration(QAbstractAnimation* leaf, int duration) {
    if (auto* v = qobject_cast<QVariantAnimation*>(leaf))
        v->setDuration(duration);
    else if (auto* p = qobject_cast<QPauseAnimation*>(leaf))
        p->setDuration(duration);
}

// Walks groups depth first and records each variant or pause leaf with its current duration as the
// base, clamped at 0; nested groups contribute their leaves, not themselves.
void collectLeaves(QAbstractAnimation* animation, QList<MotionRegistry::Leaf>* leaves) {
    if (!animation) return;
    if (qobject_cast<QVariantAnimation*>(animation) || qobject_cast<QPauseAnimation*>(animation)) {
        leaves->append({animation, std::max(0, animation->duration())});
    } else if (auto* group = qobject_cast<QAnimationGroup*>(animation)) {
        for (int i = 0; i < group->animationCount(); ++i) collectLeaves(group->animationAt(i), leaves);
    }
}

}  // namespace

MotionPolicy* MotionPolicy::instance() {
    static MotionPolicy* policy = new MotionPolicy;  // lives until exit, never parented
    return policy;
}

void MotionPolicy::setMode(Mode mode) {
    const int value = static_cast<int>(mode);
    // Values cast into Mode outside 0..2 and repeats of the current mode are ignored, so
    // modeChanged fires only on a real change.
    if (value < 0 || value > 2 || mode == m_mode) return;
    m_mode = mode;
    emit modeChanged(mode);
}

// Example: base 300 gives 300 in Full, 50 in Reduced and 0 in Disabled; a negative base counts as
// 0, and enabled false gives 0 in any mode.
int MotionPolicy::effectiveDuration(int baseDuration, bool enabled) const {
    if (!enabled || m_mode == Mode::Disabled) return 0;
    const int base = std::max(0, baseDuration);
    return m_mode == Mode::Reduced ? std::min(base, kReducedMaxDuration) : base;
}

// Reduced keeps Transition animations but drops Continuous ones; Disabled, or enabled false, drops
// both.
bool MotionPolicy::shouldAnimate(bool enabled, Kind kind) const {
    if (!enabled || m_mode == Mode::Disabled) return false;
    return m_mode == Mode::Full || kind == Kind::Transition;
}

MotionRegistry& MotionRegistry::instance() {
    static MotionRegistry* registry = new MotionRegistry;
    return *registry;
}

// A direct connection, so running animations are retimed inside setMode, before it returns.
MotionRegistry::MotionRegistry() {
    MotionPolicy* policy = MotionPolicy::instance();
    QObject::connect(
        policy, &MotionPolicy::modeChanged, policy, [this](MotionPolicy::Mode mode) { onModeChanged(mode); },
        Qt::DirectConnection);
}

// Walks backwards so that removeAt does not shift entries still to be visited.
void MotionRegistry::prune() {
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        const QAbstractAnimation* a = m_entries[i].animation;
        if (!a || a->state() == QAbstractAnimation::Stopped) m_entries.removeAt(i);
    }
}

void MotionRegistry::start(QAbstractAnimation* animation, bool enabled, QAbstractAnimation::DeletionPolicy policy) {
    if (!animation) return;
    prune();
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [animation](const Entry& e) { return e.animation && e.animation == animation; });
    Entry* entry = nullptr;
    // Restarting a known animation refreshes its entry (enabled flag and leaves) instead of adding
    // a second one.
    if (it == m_entries.end()) {
        m_entries.append(Entry{animation, enabled, {}});
        entry = &m_entries.last();
    } else {
        entry = &*it;
        entry->enabled = enabled;
        entry->leaves.clear();
    }
    collectLeaves(animation, &entry->leaves);
    const MotionPolicy* motion = MotionPolicy::instance();
    for (const Leaf& leaf : entry->leaves) {
        if (leaf.animation) setLeafDuration(leaf.animation, motion->effectiveDuration(leaf.baseDuration, enabled));
    }
    // The deletion policy goes straight to QAbstractAnimation::start; with DeleteWhenStopped the
    // QPointers turn null once the animation is gone, and a later prune drops the entry.
    animation->start(policy);
}

void MotionRegistry::onModeChanged(MotionPolicy::Mode mode) {
    prune();
    // Iterates over a copy, because setCurrentTime can finish an animation and run handlers that
    // start others, which changes m_entries.
    const QList<Entry> snapshot = m_entries;
    const MotionPolicy* motion = MotionPolicy::instance();
    for (const Entry& entry : snapshot) {
        QAbstractAnimation* animation = entry.animation;
        if (!animation || animation->state() != QAbstractAnimation::Running) continue;
        // In Disabled mode, or for an animation started with enabled false, the animation jumps to
        // its end instead of being retimed; one with a negative (unbounded) duration keeps
        // running.
        if (mode == MotionPolicy::Mode::Disabled || !entry.enabled) {
            const int end = animation->duration();
            if (end >= 0) animation->setCurrentTime(end);
            continue;
        }
        for (const Leaf& leaf : entry.leaves) {
            if (!leaf.animation) continue;
            int duration = motion->effectiveDuration(leaf.baseDuration, entry.enabled);
            // In Reduced mode the remaining time is capped, not the total. A 300 ms leaf that is
            // 200 ms in gets min(300, 50 + 200) = 250, so it ends 50 ms from now.
            if (mode == MotionPolicy::Mode::Reduced)
                duration = std::min(leaf.baseDuration, duration + leaf.animation->currentTime());
            setLeafDuration(leaf.animation, duration);
        }
    }
}

void startAnimation(QVariantAnimation* animation, int baseDuration, bool enabled,
                    QAbstractAnimation::DeletionPolicy policy) {
    if (!animation) return;
    // Durations below 1 become 0 here, before the registry reads this value as the leaf's base.
    animation->setDuration(baseDuration < 1 ? 0 : baseDuration);
    MotionRegistry::instance().start(animation, enabled, policy);
}

void startAnimation(QAbstractAnimation* animation, bool enabled, QAbstractAnimation::DeletionPolicy policy) {
    MotionRegistry::instance().start(animation, enabled, policy);
}

bool visualEffectsEnabled() {
    if (qEnvironmentVariableIsSet("SKIP_VISUAL_TEST")) return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace fluent
