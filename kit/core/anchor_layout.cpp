/*
 * Computes the geometry of each item from its anchors, which may point at the parent, at a sibling
 * in this layout, or at another widget in the same window. resolveGeometries is the core step: it
 * builds the sibling dependency graph, splits it into strongly connected groups, places items so
 * that each sibling is placed before the items that depend on it, and drops any line that stays
 * inside a cyclic group. setGeometry runs it over the contents rect and can warn about cycles.
 * layoutSize runs it with a huge probe area and then with growing candidate sizes to find the hint
 * and the minimum.
 */
#include "kit/core/anchor_layout.h"

#include <QWidget>
#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <set>

#include "kit/core/fluent_element.h"
#include "kit/core/logging_categories.h"

namespace fluent {

namespace {

// Stands for an unbounded parent when the size is probed.
constexpr int kProbeExtent = 1048576;
// Caps the growth passes in layoutSize; if the size has not settled after this many passes, the
// last candidate is returned as it is.
constexpr int kMaxGrowth = 64;

// Gives the six anchor lines in a fixed order, so dependency collection walks them the same way
// each time.
std::array<const AnchorLine*, 6> linesOf(const Anchors& a) {
    return {&a.left, &a.right, &a.top, &a.bottom, &a.horizontalCenter, &a.verticalCenter};
}

// Maps an edge value to a coordinate of the rect and gives no value for an unknown edge. Centers
// round down, so x 10 with width 25 gives 22.
std::optional<int> edgeCoordinate(const QRect& r, int edge) {
    switch (static_cast<AnchorEdge>(edge)) {
        case AnchorEdge::Left:
            return r.x();
        case AnchorEdge::Right:
            return r.x() + r.width();
        case AnchorEdge::Top:
            return r.y();
        case AnchorEdge::Bottom:
            return r.y() + r.height();
        case AnchorEdge::HorizontalCenter:
            return r.x() + r.width() / 2;
        case AnchorEdge::VerticalCenter:
            return r.y() + r.height() / 2;
        default:
            return std::nullopt;
    }
}

// Gives the object name, then the class name, then the fallback. The cycle warning uses it to name
// items and the parent.
QString nameOf(const QObject* object, const char* fallback) {
    if (object) {
        if (!object->objectName().isEmpty()) return object->objectName();
        const QString className = QString::fromLatin1(object->metaObject()->className());
        if (!className.isEmpty()) return className;
    }
    return QString::fromLatin1(fallback);
}

// Strongly connected groups (Tarjan), visiting roots and dependencies in ascending order.
struct Groups {
    // Group index for each item, indexed like deps.
    QList<int> groupOf;
    // Items of each group, sorted ascending; a group is closed only after every group it depends
    // on.
    QList<QList<int>> members;
};

// number is the visit order and low is the smallest number reachable among nodes still on the
// stack. Example: with deps 0→1, 1→0 and 2→0, visiting 0 reaches 1, which sees 0 on the stack, so
// [0,1] closes as group 0 and [2] becomes group 1. The recursion can go as deep as the item count.
Groups stronglyConnected(const QList<QList<int>>& deps) {
    const int n = static_cast<int>(deps.size());
    Groups result;
    result.groupOf.fill(-1, n);
    QList<int> number(n, -1), low(n, 0), stack;
    QList<bool> onStack(n, false);
    int counter = 0;
    std::function<void(int)> visit = [&](int v) {
        number[v] = low[v] = counter++;
        stack.append(v);
        onStack[v] = true;
        for (int d : deps[v]) {
            if (number[d] < 0) {
                visit(d);
                low[v] = std::min(low[v], low[d]);
            } else if (onStack[d]) {
                low[v] = std::min(low[v], number[d]);
            }
        }
        if (low[v] == number[v]) {
            QList<int> group;
            int w = -1;
            do {
                w = stack.takeLast();
                onStack[w] = false;
                result.groupOf[w] = static_cast<int>(result.members.size());
                group.append(w);
            } while (w != v);
            std::sort(group.begin(), group.end());
            result.members.append(group);
        }
    };
    for (int i = 0; i < n; ++i)
        if (number[i] < 0) visit(i);
    return result;
}

}  // namespace

// Zero margins make contentsRect equal to the rect passed to setGeometry unless a caller sets
// margins later.
AnchorLayout::AnchorLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
}

// Deletes the layout items only; a widget wrapped by a QWidgetItem stays with its parent widget.
AnchorLayout::~AnchorLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

// Adding a widget that is already present replaces its anchors and adds no second record. A kit
// widget also gets the anchors in its own record, and that copy wins at layout time.
void AnchorLayout::addWidget(QWidget* widget, const Anchors& anchors) {
    if (!widget) return;
    QWidget* parent = parentWidget();
    if (parent && widget->parent() != parent) widget->setParent(parent);
    if (auto* kit = dynamic_cast<QMLPlus*>(widget)) kit->anchors() = anchors;
    const int index = indexOfWidget(widget);
    if (index >= 0) {
        m_items[index].anchors = anchors;
    } else {
        addItem(new QWidgetItem(widget));
        // addItem appended the new record, so last() is the one to fill.
        m_items.last().anchors = anchors;
    }
    invalidate();
}

// A plain item starts with empty anchors, so it sits at the area's top-left at its own size.
void AnchorLayout::addItem(QLayoutItem* item) {
    if (!item) return;
    m_items.append(Record{item, Anchors()});
    invalidate();
}

QLayoutItem* AnchorLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items.at(index).item : nullptr;
}

// The caller takes ownership of the returned item.
QLayoutItem* AnchorLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size()) return nullptr;
    QLayoutItem* item = m_items.takeAt(index).item;
    invalidate();
    return item;
}

int AnchorLayout::count() const {
    return static_cast<int>(m_items.size());
}

int AnchorLayout::indexOfWidget(const QWidget* widget) const {
    if (!widget) return -1;
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).item->widget() == widget) return i;
    return -1;
}

// Reading the kit widget's anchors on every pass means changes made through anchors() apply at the
// next layout without adding the widget again.
Anchors AnchorLayout::effectiveAnchors(const Record& record) const {
    if (auto* kit = dynamic_cast<QMLPlus*>(record.item->widget())) return kit->anchors();
    return record.anchors;
}

// Uses the size hint or the minimum size, clamped to the widget's own minimum and maximum, and
// never negative.
QSize AnchorLayout::itemSize(QLayoutItem* item, bool useMinimum) const {
    QSize size = useMinimum ? item->minimumSize() : item->sizeHint();
    if (const QWidget* widget = item->widget())
        size = size.expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize());
    return QSize(std::max(0, size.width()), std::max(0, size.height()));
}

// Each item starts at the area's top-left at its own size, so an axis with no usable anchor keeps
// that position and size. Fill items record no dependencies, because they only use the area.
QList<QRect> AnchorLayout::resolveGeometries(const QRect& area, bool useMinimum, bool reportCycles) const {
    const int n = static_cast<int>(m_items.size());
    QList<QSize> sizes(n);
    QList<QRect> rects(n);
    QList<Anchors> anchors(n);
    QList<QList<int>> deps(n);
    for (int i = 0; i < n; ++i) {
        sizes[i] = itemSize(m_items.at(i).item, useMinimum);
        rects[i] = QRect(area.topLeft(), sizes[i]);
        anchors[i] = effectiveAnchors(m_items.at(i));
        if (anchors[i].fill) continue;
        for (const AnchorLine* line : linesOf(anchors[i])) {
            if (!line->isSet()) continue;
            const int t = indexOfWidget(line->target.data());
            if (t >= 0 && !deps[i].contains(t)) deps[i].append(t);
        }
        // Sorted dependency lists make the group numbering and the placement order the same on
        // every pass.
        std::sort(deps[i].begin(), deps[i].end());
    }

    const Groups groups = stronglyConnected(deps);
    auto isCyclic = [&](const QList<int>& group) {
        // A single-member group is cyclic only when the item anchors to itself.
        return group.size() > 1 || deps[group.first()].contains(group.first());
    };

    if (reportCycles) {
        QList<QList<int>> cyclic;
        for (const QList<int>& group : groups.members)
            if (isCyclic(group)) cyclic.append(group);
        // Groups are listed by their lowest index, so the same cycles always give the same text,
        // for example "[0:a, 1:b]".
        std::sort(cyclic.begin(), cyclic.end(),
                  [](const QList<int>& a, const QList<int>& b) { return a.first() < b.first(); });
        QStringList parts;
        for (const QList<int>& group : cyclic) {
            QStringList members;
            for (int i : group)
                members.append(QStringLiteral("%1:%2").arg(i).arg(nameOf(m_items.at(i).item->widget(), "layout-item")));
            parts.append(QStringLiteral("[%1]").arg(members.join(QStringLiteral(", "))));
        }
        const QString report = parts.join(QLatin1Char(' '));
        // The warning is logged only when the report text changes, and the text is cleared once a
        // pass finds no cycle, so a cycle that comes back is reported again.
        if (report.isEmpty()) {
            m_lastCycleReport.clear();
        } else if (report != m_lastCycleReport) {
            m_lastCycleReport = report;
            if (lcLayout().isWarningEnabled()) {
                qCWarning(lcLayout).noquote() << "AnchorLayout on" << nameOf(parentWidget(), "no-parent")
                                              << "ignored cyclic sibling anchors:" << report;
            }
        }
    }

    // Dependency order; lines inside a cyclic group are dropped.
    QList<int> remaining(n, 0);
    QList<QList<int>> dependents(n);
    for (int i = 0; i < n; ++i) {
        for (int d : deps[i]) {
            // Edges inside one group are not counted, so members of a cycle become ready as soon
            // as their outside dependencies are placed. With no edges left in any cycle, every
            // item ends up in order.
            if (groups.groupOf[i] == groups.groupOf[d]) continue;
            ++remaining[i];
            dependents[d].append(i);
        }
    }
    // An ordered set takes the lowest ready index first, so siblings that do not depend on each
    // other keep their insertion order.
    std::set<int> ready;
    for (int i = 0; i < n; ++i)
        if (remaining[i] == 0) ready.insert(i);
    QList<int> order;
    while (!ready.empty()) {
        const int next = *ready.begin();
        ready.erase(ready.begin());
        order.append(next);
        for (int dependent : dependents[next])
            if (--remaining[dependent] == 0) ready.insert(dependent);
    }

    QWidget* parent = parentWidget();
    // Gives the target edge coordinate in parent coordinates, or no value when the line is unset,
    // its edge is out of range, it points inside the same cyclic group, or the target is in
    // another window. A sibling's rect is already final here because the order puts dependencies
    // first. A widget outside the layout is read at its current geometry, mapped through the
    // window when it is not a direct child.
    auto resolve = [&](const AnchorLine& line, int w) -> std::optional<int> {
        if (!line.isSet() || line.edge < 1 || line.edge > 6) return std::nullopt;
        QWidget* target = line.target.data();
        QRect reference;
        if (parent && target == parent) {
            reference = area;
        } else if (const int t = indexOfWidget(target); t >= 0) {
            if (groups.groupOf[w] == groups.groupOf[t]) return std::nullopt;
            reference = rects[t];
        } else {
            if (!parent) return std::nullopt;
            if (target->parentWidget() == parent) {
                reference = target->geometry();
            } else {
                QWidget* window = parent->window();
                if (target->window() != window) return std::nullopt;
                reference = QRect(parent->mapFrom(window, target->mapTo(window, QPoint(0, 0))), target->size());
            }
        }
        return edgeCoordinate(reference, line.edge);
    };

    for (int w : order) {
        const Anchors& a = anchors[w];
        QRect rect = rects[w];
        if (a.fill) {
            const QMargins& m = a.fillMargins;
            // Fill takes the area inset by fillMargins, with each extent clamped at zero.
            rect = QRect(area.x() + m.left(), area.y() + m.top(), std::max(0, area.width() - m.left() - m.right()),
                         std::max(0, area.height() - m.top() - m.bottom()));
        } else {
            // A horizontal center wins over left and right. Center 150 with width 100 and margin 0
            // gives x 100.
            if (auto center = resolve(a.horizontalCenter, w)) {
                rect.moveLeft(*center + a.horizontalCenter.margin - sizes[w].width() / 2);
            } else {
                auto l = resolve(a.left, w);
                auto r = resolve(a.right, w);
                if (l && r) {
                    const int left = *l + a.left.margin;
                    // Both edges stretch the width: the parent's left 0 with margin 8 and its
                    // right 300 with margin −8 give x 8 and width 284. The right margin is added,
                    // so a negative value moves inward.
                    rect.setRect(left, rect.y(), std::max(0, *r + a.right.margin - left), rect.height());
                } else if (l) {
                    rect.moveLeft(*l + a.left.margin);
                } else if (r) {
                    // A right edge alone keeps the size and puts the right side at the target plus
                    // the margin.
                    rect.moveLeft(*r + a.right.margin - sizes[w].width());
                }
            }
            if (auto center = resolve(a.verticalCenter, w)) {
                rect.moveTop(*center + a.verticalCenter.margin - sizes[w].height() / 2);
            } else {
                auto t = resolve(a.top, w);
                auto b = resolve(a.bottom, w);
                if (t && b) {
                    const int top = *t + a.top.margin;
                    rect.setRect(rect.x(), top, rect.width(), std::max(0, *b + a.bottom.margin - top));
                } else if (t) {
                    rect.moveTop(*t + a.top.margin);
                } else if (b) {
                    rect.moveTop(*b + a.bottom.margin - sizes[w].height());
                }
            }
        }
        rects[w] = rect;
    }
    return rects;
}

// Returns early with no items, so the first-polish pass waits until there is something to polish.
void AnchorLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    if (m_items.isEmpty()) return;
    // Once, before the first placement, each widget is polished and a kit widget gets
    // onThemeChanged, so sizes that depend on style or theme are current.
    if (m_pendingFirstPolish) {
        m_pendingFirstPolish = false;
        for (const Record& record : m_items) {
            if (QWidget* widget = record.item->widget()) {
                widget->ensurePolished();
                if (auto* element = dynamic_cast<FluentElement*>(widget)) element->onThemeChanged();
            }
        }
    }
    // Only this pass reports cycles; the size probes in layoutSize never warn.
    const QList<QRect> rects = resolveGeometries(contentsRect(), false, true);
    for (int i = 0; i < m_items.size(); ++i) {
        Record& record = m_items[i];
        // Stores the anchors used for this placement in the record.
        record.anchors = effectiveAnchors(record);
        if (QWidget* widget = record.item->widget())
            widget->setGeometry(rects[i]);
        else
            record.item->setGeometry(rects[i]);
    }
}

QSize AnchorLayout::layoutSize(bool useMinimum) const {
    const QMargins m = contentsMargins();
    const QSize margins(m.left() + m.right(), m.top() + m.bottom());
    const int n = static_cast<int>(m_items.size());
    // An empty layout needs only its margins.
    if (n == 0) return margins;

    QList<QSize> sizes(n);
    // Starts from the largest item size, the smallest area every item fits in.
    QSize candidate(0, 0);
    for (int i = 0; i < n; ++i) {
        sizes[i] = itemSize(m_items.at(i).item, useMinimum);
        candidate = candidate.expandedTo(sizes[i]);
    }

    // Conditions an unbounded parent can satisfy; only those may make the size grow.
    struct Fits {
        bool width, height, x, y, right, bottom;
    };
    QList<Fits> fits(n);
    // A huge area shows which constraints can be met at all. An item anchored left and right to
    // the same parent edge still has zero width here, so its width does not push the size up.
    const QList<QRect> probe = resolveGeometries(QRect(0, 0, kProbeExtent, kProbeExtent), useMinimum, false);
    for (int i = 0; i < n; ++i) {
        const QRect& r = probe[i];
        fits[i] = {r.width() >= sizes[i].width(),     r.height() >= sizes[i].height(),   r.x() >= 0, r.y() >= 0,
                   r.x() + r.width() <= kProbeExtent, r.y() + r.height() <= kProbeExtent};
    }

    // Each pass grows the candidate by the largest shortfall: missing width or height, or overflow
    // past the left, top, right or bottom. Example: a 100-wide item anchored to the parent's right
    // with margin −10 lands at x −10 in a 100-wide candidate, which asks for 10 more; at 110 it
    // lands at 0 and the loop stops.
    for (int iteration = 0; iteration < kMaxGrowth; ++iteration) {
        const QList<QRect> rects = resolveGeometries(QRect(QPoint(0, 0), candidate), useMinimum, false);
        int needWidth = 0;
        int needHeight = 0;
        for (int i = 0; i < n; ++i) {
            const QRect& r = rects[i];
            if (fits[i].width) needWidth = std::max(needWidth, sizes[i].width() - r.width());
            if (fits[i].x) needWidth = std::max(needWidth, -r.x());
            if (fits[i].right) needWidth = std::max(needWidth, r.x() + r.width() - candidate.width());
            if (fits[i].height) needHeight = std::max(needHeight, sizes[i].height() - r.height());
            if (fits[i].y) needHeight = std::max(needHeight, -r.y());
            if (fits[i].bottom) needHeight = std::max(needHeight, r.y() + r.height() - candidate.height());
        }
        if (needWidth < 1 && needHeight < 1) break;
        candidate += QSize(needWidth, needHeight);
    }
    return candidate + margins;
}

QSize AnchorLayout::minimumSize() const {
    return layoutSize(true);
}

QSize AnchorLayout::sizeHint() const {
    // Never hints below the minimum.
    return layoutSize(false).expandedTo(minimumSize());
}

}  // namespace fluent
