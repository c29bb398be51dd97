/*
 * Lays out one content widget across the strip between two reserved ends, reports which rectangles
 * hold controls, and turns presses on the remaining free area into drag, double-click and
 * context-menu signals carrying global positions. The content is placed through an anchor layout
 * whose margins come from the reserved widths. The content, width and height setters, and resizes,
 * end with chromeGeometryChanged so the owning window can recompute its caption geometry. A left
 * press on free area sets m_dragging; only while it is set do moves emit dragMoved, and a left
 * release or a double-click clears it. The background takes the backdrop surface colour unless the
 * window paints itself opaque.
 */
#include "kit/windowing/title_bar.h"

#include <QMouseEvent>
#include <QPainter>

#include "kit/core/anchor_layout.h"
#include "kit/core/widget_utils.h"
#include "kit/windowing/backdrop_state.h"

namespace fluent::windowing {

namespace {

// Controls that take input whatever their focus policy.
constexpr const char* kInteractiveClasses[] = {"QAbstractButton", "QAbstractSpinBox", "QComboBox", "QLineEdit",
                                               "QPlainTextEdit",  "QSlider",          "QTextEdit"};

// Any widget that accepts focus counts. A NoFocus widget counts only when it inherits a listed
// class, so a caption button with NoFocus still counts through QAbstractButton, while a plain
// NoFocus label does not.
bool isInteractive(const QWidget* w) {
    if (w->focusPolicy() != Qt::NoFocus) return true;
    for (const char* name : kInteractiveClasses)
        if (w->inherits(name)) return true;
    return false;
}

// QPointF::toPoint rounds to the nearest integer, so (10.6, 4.4) becomes (11, 4).
QPoint roundedGlobal(const QMouseEvent* event) {
    return event->globalPosition().toPoint();
}

}  // namespace

// The flag is seeded from the current activation, so event() emits windowActiveChanged only on a
// real change. Leaving opaque painting and auto-fill off lets areas that are not painted show what
// lies behind.
TitleBar::TitleBar(QWidget* parent) : QWidget(parent) {
    m_windowActive = isActiveWindow();
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
    setFixedHeight(m_height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_anchorLayout = new AnchorLayout(this);
    refreshFluentChildren(this);
    update();
}

TitleBar::~TitleBar() = default;

void TitleBar::setContentWidget(QWidget* widget) {
    if (m_contentWidget == widget) return;
    if (QWidget* old = m_contentWidget) {
        // Only the layout item is deleted. The old widget is unparented and left alive, so its
        // owner must delete it.
        for (int i = 0; i < m_anchorLayout->count(); ++i) {
            if (m_anchorLayout->itemAt(i)->widget() == old) {
                delete m_anchorLayout->takeAt(i);
                break;
            }
        }
        old->setParent(nullptr);
    }
    m_contentWidget = widget;
    if (widget) {
        widget->setParent(this);
        placeContentWidget();
        widget->show();
        refreshFluentChildren(widget);
        // A FluentElement content widget is themed at once instead of waiting for the next theme
        // change.
        if (auto* element = dynamic_cast<FluentElement*>(widget)) element->onThemeChanged();
    }
    // A slot connected to contentWidgetChanged may delete the title bar; the guard then skips the
    // second signal.
    QPointer<TitleBar> guard(this);
    emit contentWidgetChanged(widget);
    if (guard) emit chromeGeometryChanged();
}

void TitleBar::placeContentWidget() {
    if (!m_anchorLayout || !m_contentWidget) return;
    Anchors anchors;
    anchors.fill = true;
    // The leading margin is at least 8 even with nothing reserved, so leading 0 gives 8 and
    // leading 70 gives 70. The trailing margin equals the reserved width, so content stops before
    // the caption buttons.
    anchors.fillMargins = QMargins(std::max(m_leading, 8), 0, m_trailing, 0);
    m_anchorLayout->addWidget(m_contentWidget, anchors);
}

void TitleBar::setSystemReservedLeadingWidth(int width) {
    // Negative widths clamp to 0. An unchanged value returns before any relayout or signal.
    width = std::max(width, 0);
    if (m_leading == width) return;
    m_leading = width;
    placeContentWidget();
    QPointer<TitleBar> guard(this);
    emit systemReservedLeadingWidthChanged(width);
    if (guard) emit chromeGeometryChanged();
}

void TitleBar::setSystemReservedTrailingWidth(int width) {
    width = std::max(width, 0);
    if (m_trailing == width) return;
    m_trailing = width;
    placeContentWidget();
    QPointer<TitleBar> guard(this);
    emit systemReservedTrailingWidthChanged(width);
    if (guard) emit chromeGeometryChanged();
}

void TitleBar::setTitleBarHeight(int height) {
    // The height is clamped to at least 1. The layout is invalidated so anchored children are
    // placed again at the new height.
    height = std::max(height, 1);
    if (m_height == height) return;
    m_height = height;
    setFixedHeight(height);
    updateGeometry();
    m_anchorLayout->invalidate();
    update();
    QPointer<TitleBar> guard(this);
    emit titleBarHeightChanged(height);
    if (guard) emit chromeGeometryChanged();
}

// The reserved ends come first, each clipped to the width: at width 100 with trailing 138, the
// trailing rect starts at x 0 and is 100 wide. Then every visible interactive descendant follows,
// in any depth, clipped to the bar, so nested controls may give overlapping rects.
QList<QRect> TitleBar::interactiveRects() const {
    QList<QRect> rects;
    const int w = width();
    const int h = height();
    if (m_leading > 0) rects << QRect(0, 0, std::min(m_leading, w), h);
    if (m_trailing > 0) {
        const int t = std::min(m_trailing, w);
        rects << QRect(w - t, 0, t, h);
    }
    const QRect bounds = rect();
    const QList<QWidget*> children = findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (!child || child == this) continue;
        // Widgets hidden by an ancestor are skipped. Mouse-transparent widgets are skipped too,
        // because clicks pass through them to the bar.
        if (!child->isVisibleTo(this) || child->testAttribute(Qt::WA_TransparentForMouseEvents)) continue;
        if (!isInteractive(child)) continue;
        const QRect r(child->mapTo(this, QPoint(0, 0)), child->size());
        if (!r.isValid() || !r.intersects(bounds)) continue;
        rects << r.intersected(bounds);
    }
    return rects;
}

// The rectangle list is rebuilt on each call, so each press costs a walk over all descendants.
bool TitleBar::isFreePoint(const QPoint& pos) const {
    for (const QRect& r : interactiveRects())
        if (r.contains(pos)) return false;
    return true;
}

QSize TitleBar::sizeHint() const {
    return {320, m_height};
}

QSize TitleBar::minimumSizeHint() const {
    return {0, m_height};
}

void TitleBar::onThemeChanged() {
    refreshFluentChildren(this);
    update();
}

// The caption colour depends on activation, so the bar repaints on every activation change even
// when the flag was already current.
bool TitleBar::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
        const bool active = event->type() == QEvent::WindowActivate;
        if (active != m_windowActive) {
            m_windowActive = active;
            emit windowActiveChanged(active);
        }
        update();
    }
    return QWidget::event(event);
}

void TitleBar::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // Presses over controls or the reserved ends are not free, so they fall through to the base
    // handler.
    if (event->button() == Qt::LeftButton && isFreePoint(pos)) {
        m_dragging = true;
        emit dragStarted(roundedGlobal(event));
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton && isFreePoint(pos)) {
        emit contextMenuRequested(roundedGlobal(event));
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

// Clears any drag so the release that follows the double-click emits no dragFinished.
void TitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isFreePoint(event->position().toPoint())) {
        m_dragging = false;
        emit doubleClicked(roundedGlobal(event));
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

// Buttons are not checked, so every move is reported until a left release ends the drag.
void TitleBar::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging) {
        emit dragMoved(roundedGlobal(event));
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void TitleBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        emit dragFinished();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// The trailing reserved rect moves with the width, so the window must rebuild its chrome options.
void TitleBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit chromeGeometryChanged();
}

// When the window paints itself opaque, the bar paints nothing and the window's surface shows
// through. An invalid colour clears the bar to transparent with Source composition, so a
// composited system backdrop shows.
void TitleBar::paintEvent(QPaintEvent*) {
    QWidget* w = window();
    if (isPaintedOpaque(w)) return;
    QPainter painter(this);
    const QColor colour = backdropSurfaceColor(*this, w, m_windowActive);
    if (!colour.isValid()) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        return;
    }
    painter.fillRect(rect(), colour);
}

}  // namespace fluent::windowing
