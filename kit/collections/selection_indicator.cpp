/*
 * Draws and animates the accent pill that marks a list's selection, reading all model, geometry
 * and mode state through the Hooks callbacks. In Single mode, follow, sync and move pick a target
 * row and remember the row being left as m_source. One reused animation then drives m_progress
 * from 0 to 1, and currentRect turns that progress into a stretching rectangle between the two
 * rows' pill rects via interpolate. In Multiple and Extended modes, each newly selected column-0
 * row gets its own short animation in m_rowAnimations, which rowRect uses to grow that row's pill;
 * updateRowAnimations prunes these as rows leave the selection. paint only reads this state and
 * never changes it.
 */
#include "kit/collections/selection_indicator.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QPainter>
#include <QSet>
#include <QVariantAnimation>
#include <algorithm>

#include "kit/core/motion_policy.h"
#include "kit/core/theme_tokens.h"

namespace fluent::collections::detail {

namespace {

// Equal only when row, column, internal id and model all match; move uses it through
// directionBetween to tell a move onto the same item from a real move.
bool sameIndex(const QModelIndex& a, const QModelIndex& b) {
    return a.row() == b.row() && a.column() == b.column() && a.internalId() == b.internalId() && a.model() == b.model();
}

// Cuts every connection before stopping, so none of its handlers (which refresh the view or edit
// m_rowAnimations) can run once it is dropped; deletion is deferred to the event loop.
void dropAnimation(QVariantAnimation* animation) {
    QObject::disconnect(animation, nullptr, nullptr, nullptr);
    animation->stop();
    animation->deleteLater();
}

}  // namespace

// The Single-mode travel animation is created once and reused. Each value step pushes progress and
// repaints, and finished pins progress at exactly 1 in case the last step fell short of it.
SelectionIndicator::SelectionIndicator(Hooks hooks, QObject* parent) : QObject(parent), m_hooks(std::move(hooks)) {
    const MotionTokens motion;
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(motion.normalDuration);
    m_animation->setEasingCurve(motion.easeOutCubic);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        setProgress(value.toDouble());
        m_hooks.refresh();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        setProgress(1.0);
        m_hooks.refresh();
    });
}

// Stops both kinds of animation so no callback reaches the hooks while the owner is being torn
// down.
SelectionIndicator::~SelectionIndicator() {
    halt();
}

// Stops animations without touching target, source or progress, so the pill stays where it is.
void SelectionIndicator::halt() {
    m_animation->stop();
    clearRowAnimations();
}

bool SelectionIndicator::isMultiple() const {
    const SelectionMode mode = m_hooks.mode();
    return mode == SelectionMode::Multiple || mode == SelectionMode::Extended;
}

// Turning animation off finishes everything at once: row animations are dropped, so rowProgress
// gives 1 for every row, and the travel jumps to progress 1. Turning it on only affects the next
// move.
bool SelectionIndicator::setAnimationEnabled(bool enabled) {
    if (enabled == m_animationEnabled) return false;
    m_animationEnabled = enabled;
    if (!enabled) {
        m_animation->stop();
        clearRowAnimations();
        setProgress(1.0);
        m_hooks.refresh();
    }
    return true;
}

bool SelectionIndicator::setVisible(bool visible) {
    if (visible == m_visible) return false;
    m_visible = visible;
    // In Single mode the pill is re-aimed at the first selected row; previous is empty, so a
    // travel can only start from the stored target.
    if (visible && m_hooks.mode() == SelectionMode::Single) move(indicatorIndex(), QModelIndex());
    m_hooks.refresh();
    return true;
}

// The +1 shift makes qFuzzyCompare work near zero, where it would otherwise treat 0 and 1e-13 as
// different; progressChanged fires only on a real change.
void SelectionIndicator::setProgress(double progress) {
    const double x = std::clamp(progress, 0.0, 1.0);
    if (qFuzzyCompare(m_progress + 1.0, x + 1.0)) return;
    m_progress = x;
    m_hooks.progressChanged();
}

void SelectionIndicator::setDirection(Direction direction) {
    if (direction == m_direction) return;
    m_direction = direction;
    m_hooks.directionChanged();
}

// Takes the row of the first selected index and maps it to column 0 under the root. Returns an
// invalid index when there is no selection model, no selection, no model, or the row is out of
// range.
QModelIndex SelectionIndicator::indicatorIndex() const {
    QItemSelectionModel* sm = m_hooks.selectionModel();
    if (!sm) return QModelIndex();
    const QModelIndexList selected = sm->selectedIndexes();
    const int row = selected.isEmpty() ? -1 : selected.first().row();
    QAbstractItemModel* model = m_hooks.model();
    const QModelIndex root = m_hooks.rootIndex();
    if (model && row >= 0 && row < model->rowCount(root)) return model->index(row, 0, root);
    return QModelIndex();
}

// Empty for another model's index, an empty item rect, or an item outside the viewport, so
// scrolled-out rows get no pill. Vertical layout: 3x16 px, 4 px in from the inset left edge and
// centred. Horizontal layout: 3 px tall, its top 7 px above the inset bottom, width 45 % of the
// inset rect clamped to 16..24. For example, a 100 px item insets to 96, and 43.2 clamps to 24.
QRectF SelectionIndicator::rectFor(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != m_hooks.model()) return QRectF();
    const QRect vr = m_hooks.itemRect(index);
    if (vr.isEmpty() || !vr.intersects(m_hooks.viewportRect())) return QRectF();
    const QRectF r = QRectF(vr).adjusted(2, 1, -2, -1);
    if (r.isEmpty()) return QRectF();
    if (m_hooks.isHorizontal()) {
        const double w = std::max(std::min(r.width() * 0.45, 24.0), 16.0);
        return QRectF(r.center().x() - w / 2, r.bottom() - 3 - 4, w, 3);
    }
    return QRectF(r.left() + 4, r.center().y() - 8, 3, 16);
}

// A row can carry the pill only if it belongs to the current model, is not hidden and currently
// has an on-screen pill rect.
bool SelectionIndicator::isUsable(const QModelIndex& index) const {
    return index.isValid() && index.model() == m_hooks.model() && !m_hooks.isRowHidden(index.row()) &&
           !rectFor(index).isEmpty();
}

// Compares pill centres along the layout axis; when the centres coincide, row order decides. For
// example, vertical centres y 20 then 60 give Down. Returns None for the same item or when either
// pill is off screen.
SelectionIndicator::Direction SelectionIndicator::directionBetween(const QModelIndex& from,
                                                                   const QModelIndex& to) const {
    if (!from.isValid() || !to.isValid() || sameIndex(from, to)) return Direction::None;
    const QRectF a = rectFor(from);
    const QRectF b = rectFor(to);
    if (a.isEmpty() || b.isEmpty()) return Direction::None;
    const bool horizontal = m_hooks.isHorizontal();
    const double fa = horizontal ? a.center().x() : a.center().y();
    const double fb = horizontal ? b.center().x() : b.center().y();
    if (!qFuzzyCompare(fa + 1.0, fb + 1.0)) {
        if (horizontal) return fb > fa ? Direction::Right : Direction::Left;
        return fb > fa ? Direction::Down : Direction::Up;
    }
    if (from.row() < to.row()) return horizontal ? Direction::Right : Direction::Down;
    if (from.row() > to.row()) return horizontal ? Direction::Left : Direction::Up;
    return Direction::None;
}

void SelectionIndicator::follow(const QModelIndex& previous) {
    // Only Single mode moves a shared pill; the multi modes are driven by updateRowAnimations.
    if (m_hooks.mode() == SelectionMode::Single) move(indicatorIndex(), previous);
}

void SelectionIndicator::move(const QModelIndex& index, const QModelIndex& previous) {
    // An unusable new target drops the pill entirely rather than keeping it on a stale row.
    if (!isUsable(index)) {
        reset();
        return;
    }
    // Same target as before: no travel, just re-check the current one.
    if (m_target.isValid() && QModelIndex(m_target) == index) {
        sync(false);
        return;
    }
    QModelIndex from = m_target;
    // The travel starts from the current target, or from the caller's previous index when there is
    // none yet.
    if (!from.isValid() && previous.isValid()) from = previous;
    Direction direction = Direction::None;
    bool animate = false;
    if (from.isValid() && isUsable(from)) {
        direction = directionBetween(from, index);
        // A reorder drag or an unknown direction makes the pill snap instead of travel.
        animate = direction != Direction::None && !m_hooks.isDragging();
    }
    // m_source is kept only for a travel, so sync and currentRect can tell a travel from a resting
    // pill.
    m_source = animate ? QPersistentModelIndex(from) : QPersistentModelIndex();
    m_target = index;
    setDirection(animate ? direction : Direction::None);
    // With animation disabled, source and direction are still set but progress goes to 1, so
    // currentRect yields the target rect.
    restartAnimation(animate && m_animationEnabled);
}

// Progress is reset to 0 before starting, so the first frame is drawn at the source. The
// KeepWhenStopped policy matters because m_animation is reused for every travel.
void SelectionIndicator::restartAnimation(bool animate) {
    m_animation->stop();
    if (animate) {
        setProgress(0.0);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        fluent::startAnimation(m_animation, MotionTokens().normalDuration, m_animationEnabled,
                               QAbstractAnimation::KeepWhenStopped);
    } else {
        setProgress(1.0);
        m_hooks.refresh();
    }
}

void SelectionIndicator::sync(bool snap) {
    // The multi modes have no travel state to check; they only repaint.
    if (m_hooks.mode() != SelectionMode::Single) {
        m_hooks.refresh();
        return;
    }
    if (m_target.isValid()) {
        // The target scrolled off or vanished: drop everything.
        if (rectFor(m_target).isEmpty()) {
            reset();
            return;
        }
        // A snap, or a pill already at rest, ends any travel at progress 1.
        if (snap || !m_source.isValid()) {
            m_source = QPersistentModelIndex();
            setDirection(Direction::None);
            m_animation->stop();
            setProgress(1.0);
        } else if (rectFor(m_source).isEmpty()) {
            m_source = QPersistentModelIndex();
            setDirection(Direction::None);
            restartAnimation(false);
            return;
        }
        m_hooks.refresh();
        return;
    }
    // No target yet, so try to pick up the current selection.
    const QModelIndex index = indicatorIndex();
    if (index.isValid()) move(index, QModelIndex());
}

// Leaves the indicator at rest with no target, with progress 1 so a later non-animated move draws
// straight at its row.
void SelectionIndicator::reset() {
    m_animation->stop();
    clearRowAnimations();
    m_source = QPersistentModelIndex();
    m_target = QPersistentModelIndex();
    setDirection(Direction::None);
    setProgress(1.0);
    m_hooks.refresh();
}

// Empty when hidden, not in Single mode, without a target, or with the target off screen; a
// missing source rect falls back to the target rect.
QRectF SelectionIndicator::currentRect(double progress) const {
    if (!m_visible || m_hooks.mode() != SelectionMode::Single || !m_target.isValid()) return QRectF();
    const QRectF to = rectFor(m_target);
    if (to.isEmpty()) return QRectF();
    if (m_source.isValid() && m_direction != Direction::None) {
        const QRectF from = rectFor(m_source);
        if (!from.isEmpty()) {
            const double t = std::clamp(progress, 0.0, 1.0);
            // Endpoint shortcuts using the same +1 fuzzy compare: t at 1 gives the target, t at 0
            // gives the source.
            if (qFuzzyCompare(t + 1.0, 2.0)) return to;
            if (qFuzzyCompare(t + 1.0, 1.0)) return from;
            return interpolate(from, to, t, m_direction);
        }
    }
    return to;
}

// The edge facing the direction of travel leads at 1.35x speed and arrives at t of about 0.74. The
// trailing edge waits until t = 0.18 and then covers its way in the remaining 0.82, so the pill
// stretches and then shrinks. For example, Down from 0..16 to 100..116 at t = 0.5: lead is 0.675,
// so the bottom is at 83.5; trail is about 0.39, so the top is at 39.
QRectF SelectionIndicator::interpolate(const QRectF& from, const QRectF& to, double t, Direction direction) {
    const double lead = std::max(std::min(t * 1.35, 1.0), 0.0);
    const double trail = std::max(std::min((t - 0.18) / 0.82, 1.0), 0.0);
    const auto edge = [](double a, double b, double x) { return a + x * (b - a); };
    double left = to.left(), right = to.right(), top = to.top(), bottom = to.bottom();
    switch (direction) {
        case Direction::None:
            return to;
        case Direction::Up:
            top = edge(from.top(), to.top(), lead);
            bottom = edge(from.bottom(), to.bottom(), trail);
            break;
        case Direction::Down:
            top = edge(from.top(), to.top(), trail);
            bottom = edge(from.bottom(), to.bottom(), lead);
            break;
        case Direction::Left:
            left = edge(from.left(), to.left(), lead);
            right = edge(from.right(), to.right(), trail);
            break;
        case Direction::Right:
            left = edge(from.left(), to.left(), trail);
            right = edge(from.right(), to.right(), lead);
            break;
        default:
            left = edge(from.left(), to.left(), t);
            right = edge(from.right(), to.right(), t);
            top = edge(from.top(), to.top(), t);
            bottom = edge(from.bottom(), to.bottom(), t);
            break;
    }
    // Ordering the edges keeps the result a valid rectangle whatever the sizes of the two rows.
    return QRectF(QPointF(std::min(left, right), std::min(top, bottom)),
                  QPointF(std::max(left, right), std::max(top, bottom)));
}

// Nothing is drawn without visibility, a valid accent colour and a selection model. Single mode
// draws one full-opacity pill. The multi modes draw one pill for each selected column-0 row,
// fading and growing with that row's progress; the set keeps a row from being painted twice.
void SelectionIndicator::paint(QPainter* painter) const {
    QItemSelectionModel* sm = m_hooks.selectionModel();
    if (!m_visible || !m_hooks.accent().isValid() || !sm) return;
    switch (m_hooks.mode()) {
        case SelectionMode::Single:
            paintPill(painter, currentRect(m_progress), 1.0);
            break;
        case SelectionMode::Multiple:
        case SelectionMode::Extended: {
            QSet<int> painted;
            for (const QModelIndex& index : sm->selectedIndexes()) {
                if (!index.isValid() || index.column() != 0 || painted.contains(index.row())) continue;
                painted.insert(index.row());
                const double x = rowProgress(index);
                paintPill(painter, rowRect(index.row(), x), x);
            }
            break;
        }
        case SelectionMode::None:
            break;
    }
}

// The radius is half the thin side, so a 3 px pill gets 1.5 px, giving fully rounded ends; opacity
// scales the accent's own alpha.
void SelectionIndicator::paintPill(QPainter* painter, const QRectF& rect, double opacity) const {
    QColor color = m_hooks.accent();
    if (rect.isEmpty() || !color.isValid()) return;
    const double radius = (m_hooks.isHorizontal() ? rect.height() : rect.width()) / 2.0;
    color.setAlphaF(color.alphaF() * std::clamp(opacity, 0.0, 1.0));
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawRoundedRect(rect, radius, radius, Qt::AbsoluteSize);
    painter->restore();
}

// Empty unless the row exists, is selected and has an on-screen pill.
QRectF SelectionIndicator::rowRect(int row, double progress) const {
    QAbstractItemModel* model = m_hooks.model();
    const QModelIndex root = m_hooks.rootIndex();
    if (!m_visible || !model || row < 0 || row >= model->rowCount(root)) return QRectF();
    const QModelIndex index = model->index(row, 0, root);
    QItemSelectionModel* sm = m_hooks.selectionModel();
    if (!sm || !sm->isSelected(index)) return QRectF();
    const QRectF r = rectFor(index);
    if (r.isEmpty()) return QRectF();
    switch (m_hooks.mode()) {
        case SelectionMode::Single:
            return QModelIndex(m_target) == index ? currentRect(progress) : QRectF();
        case SelectionMode::Multiple:
        case SelectionMode::Extended: {
            // In the multi modes the pill grows along its long side from 35 % to 100 % around its
            // centre. For example, a 16 px pill at progress 0.5 has s = 0.675 and is 10.8 px long.
            const double s = std::clamp(progress, 0.0, 1.0) * 0.65 + 0.35;
            if (m_hooks.isHorizontal())
                return QRectF(r.center().x() - r.width() * s / 2, r.top(), r.width() * s, r.height());
            return QRectF(r.left(), r.center().y() - r.height() * s / 2, r.width(), r.height() * s);
        }
        case SelectionMode::None:
            break;
    }
    return QRectF();
}

double SelectionIndicator::rowProgress(const QModelIndex& index) const {
    // A row without a running animation counts as fully grown.
    QVariantAnimation* animation = m_rowAnimations.value(QPersistentModelIndex(index), nullptr);
    return animation ? animation->currentValue().toDouble() : 1.0;
}

void SelectionIndicator::startRowAnimation(const QModelIndex& index) {
    // Only column-0 indexes animate, at most one animation per row, and none while animation is
    // disabled.
    if (!index.isValid() || index.column() != 0 || !m_animationEnabled) return;
    const QPersistentModelIndex key(index);
    if (m_rowAnimations.contains(key)) return;
    auto* animation = new QVariantAnimation(this);
    animation->setEasingCurve(MotionTokens().easeOutCubic);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    m_rowAnimations.insert(key, animation);
    connect(animation, &QVariantAnimation::valueChanged, this, [this] { m_hooks.refresh(); });
    // Once finished, the animation is found by value in the hash, removed, and deleted after the
    // signal returns.
    connect(animation, &QVariantAnimation::finished, this, [this, animation] {
        for (auto it = m_rowAnimations.begin(); it != m_rowAnimations.end(); ++it) {
            if (it.value() == animation) {
                m_rowAnimations.erase(it);
                break;
            }
        }
        animation->deleteLater();
        m_hooks.refresh();
    });
    fluent::startAnimation(animation, MotionTokens().fastDuration, m_animationEnabled,
                           QAbstractAnimation::KeepWhenStopped);
}

void SelectionIndicator::updateRowAnimations(const QItemSelection& selected, const QItemSelection& deselected) {
    QItemSelectionModel* sm = m_hooks.selectionModel();
    // Outside the multi modes, row animations have no meaning, so all are dropped.
    if (!isMultiple() || !sm) {
        clearRowAnimations();
        return;
    }
    const auto drop = dropAnimation;
    // Prunes animations whose row became invalid, belongs to another model or is no longer
    // selected.
    for (auto it = m_rowAnimations.begin(); it != m_rowAnimations.end();) {
        if (!it.key().isValid() || it.key().model() != m_hooks.model() || !sm->isSelected(it.key())) {
            drop(it.value());
            it = m_rowAnimations.erase(it);
        } else {
            ++it;
        }
    }
    for (const QModelIndex& index : deselected.indexes()) {
        if (QVariantAnimation* animation = m_rowAnimations.take(QPersistentModelIndex(index))) drop(animation);
    }
    // Starts growth only for column-0 rows that are still selected when this runs.
    for (const QModelIndex& index : selected.indexes()) {
        if (index.isValid() && index.column() == 0 && sm->isSelected(index)) startRowAnimation(index);
    }
    // An empty selection leaves no pill to grow.
    if (sm->selectedIndexes().isEmpty()) clearRowAnimations();
    m_hooks.refresh();
}

void SelectionIndicator::clearRowAnimations() {
    for (QVariantAnimation* animation : std::as_const(m_rowAnimations)) dropAnimation(animation);
    m_rowAnimations.clear();
}

}  // namespace fluent::collections::detail
