#include "kit/collections/drag_reorder.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStandardItemModel>
#include <QVariantAnimation>
#include <cmath>

#include "kit/core/motion_policy.h"
#include "kit/core/theme_tokens.h"

namespace fluent::collections::detail {

DragReorder::DragReorder(Hooks hooks, QObject* parent) : QObject(parent), m_hooks(std::move(hooks)) {}

void DragReorder::press(int row, const QPoint& pos) {
    m_dragRow = row;
    m_pressPos = pos;
}

bool DragReorder::handleMove(QMouseEvent* event, bool enabled) {
    if (!enabled || m_dragRow < 0 || !(event->buttons() & Qt::LeftButton)) return false;
    const QPoint pos = event->position().toPoint();
    if (!m_dragging) {
        if ((pos - m_pressPos).manhattanLength() < QApplication::startDragDistance()) return false;
        m_pixmap = m_hooks.makePixmap(m_dragRow);
        m_dragging = true;
        m_hooks.started();
    }
    m_dragPos = pos;
    const int row = dropRowAt(pos);
    if (row != m_dropRow) {
        m_dropRow = row;
        animateDisplacements();
    }
    m_hooks.refresh();
    event->accept();
    return true;
}

bool DragReorder::drop() {
    QAbstractItemModel* m = m_hooks.model();
    const QModelIndex root = m_hooks.rootIndex();
    const bool changesOrder = !(m_dragRow < m_dropRow ? m_dropRow == m_dragRow + 1 : m_dropRow == m_dragRow);
    if (m_dropRow >= 0 && m_dragRow >= 0 && m && changesOrder && m_dragRow < m->rowCount(root)) {
        const int from = m_dragRow;
        const int final = m_dragRow < m_dropRow ? m_dropRow - 1 : m_dropRow;
        bool moved = m->moveRow(root, from, root, from < final ? final + 1 : final);
        if (!moved) {
            if (auto* standard = qobject_cast<QStandardItemModel*>(m)) {
                // The standard model refuses moveRow; take and insert keeps the items.
                const QList<QStandardItem*> items = standard->takeRow(from);
                standard->insertRow(final, items);
                moved = true;
            }
        }
        if (moved) {
            QPointer<DragReorder> guard(this);
            if (!m_hooks.moved(from, final) || !guard) return false;
        }
    }
    m_dragging = false;
    m_dragRow = -1;
    m_dropRow = -1;
    m_pixmap = QPixmap();
    clearDisplacements();
    return true;
}

int DragReorder::dropRowAt(const QPoint& point) const {
    QAbstractItemModel* m = m_hooks.model();
    if (!m) return 0;
    const QModelIndex root = m_hooks.rootIndex();
    const int n = m->rowCount(root);
    if (n == 0) return 0;
    if (m_dragging) {
        for (int i = 0; i < n; ++i) {
            if (i == m_dragRow) continue;
            const QRect rect = m_hooks.rowRect(i).translated(0, int(std::round(m_offsets.value(i, 0.0))));
            if (point.y() < QRectF(rect).center().y()) return i;
        }
        return n;
    }
    const QModelIndex index = m_hooks.indexAt(point);
    if (!index.isValid()) return n;
    const QRect rect = m_hooks.rowRect(index.row());
    return index.row() + (point.y() > QRectF(rect).center().y() ? 1 : 0);
}

void DragReorder::animateDisplacements() {
    QAbstractItemModel* m = m_hooks.model();
    if (m_dragRow < 0 || m_dropRow < 0 || !m) {
        clearDisplacements();
        return;
    }
    const int n = m->rowCount(m_hooks.rootIndex());
    const int h = m_hooks.rowRect(m_dragRow).height();
    if (h < 1 || n < 1) return;
    const MotionTokens motion;
    for (int i = 0; i < n; ++i) {
        double target = 0.0;
        if (i != m_dragRow) {
            if (m_dragRow < i && i < m_dropRow)
                target = -h;
            else if (m_dropRow <= i && i < m_dragRow)
                target = h;
        }
        const double current = m_offsets.value(i, 0.0);
        if (QVariantAnimation* running = m_animations.take(i)) {
            QObject::disconnect(running, nullptr, this, nullptr);
            running->stop();
            running->deleteLater();
        }
        if (qFuzzyCompare(current, target) || (current == 0.0 && target == 0.0)) continue;
        auto* animation = new QVariantAnimation(parent());
        animation->setStartValue(current);
        animation->setEndValue(target);
        animation->setEasingCurve(motion.easeOutCubic);
        connect(animation, &QVariantAnimation::valueChanged, this, [this, i](const QVariant& value) {
            m_offsets[i] = value.toDouble();
            m_hooks.refresh();
        });
        connect(animation, &QVariantAnimation::finished, this, [this, i, target, animation] {
            m_offsets[i] = target;
            animation->deleteLater();
            if (m_animations.value(i) == animation) m_animations.remove(i);
        });
        m_animations.insert(i, animation);
        fluent::startAnimation(animation, motion.fastDuration, true, QAbstractAnimation::DeleteWhenStopped);
    }
}

void DragReorder::clearDisplacements() {
    for (QVariantAnimation* animation : std::as_const(m_animations)) {
        QObject::disconnect(animation, nullptr, this, nullptr);
        animation->stop();
        animation->deleteLater();
    }
    m_animations.clear();
    m_offsets.clear();
    m_hooks.refresh();
}

QRect DragReorder::displaced(int row, QRect rect) const {
    if (m_dragging && row == m_dragRow) {
        rect.moveTop(-2 * rect.height());
        return rect;
    }
    return rect.translated(0, int(std::round(m_offsets.value(row, 0.0))));
}

void DragReorder::paint(QPainter* painter) const {
    const int w = m_hooks.viewportWidth();
    QAbstractItemModel* m = m_hooks.model();
    if (m_dropRow >= 0 && m) {
        const int n = m->rowCount(m_hooks.rootIndex());
        const auto painted = [this, n](int row) {
            const QRect rect = m_hooks.rowRect(row);
            return hasOffsets() && row >= 0 && row < n ? displaced(row, rect) : rect;
        };
        const int y = m_dropRow < n ? painted(m_dropRow).top() : painted(n - 1).bottom() + 1;
        const QColor accent = m_hooks.accent();
        painter->save();
        painter->setPen(QPen(accent, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawLine(QPointF(12, y), QPointF(w - 12, y));
        painter->setPen(Qt::NoPen);
        painter->setBrush(accent);
        painter->drawEllipse(QPointF(12, y), 3, 3);
        painter->drawEllipse(QPointF(w - 12, y), 3, 3);
        painter->restore();
    }
    if (!m_pixmap.isNull()) {
        painter->save();
        painter->setOpacity(0.85);
        const int h = int(std::round(m_pixmap.height() / m_pixmap.devicePixelRatio()));
        painter->drawPixmap(QPoint(0, m_dragPos.y() - h / 2), m_pixmap);
        painter->restore();
    }
}

}  // namespace fluent::collections::detail
