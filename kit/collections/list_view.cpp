#include "kit/collections/list_view.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSet>
#include <QStandardItemModel>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <climits>
#include <cmath>

#include "kit/collections/default_list_item_delegate.h"
#include "kit/collections/overlay_scroll_bar.h"
#include "kit/core/motion_policy.h"
#include "kit/core/painting.h"
#include "kit/scrolling/overscroll_controller.h"
#include "kit/scrolling/scroll_bar.h"
#include "kit/windowing/backdrop_state.h"

namespace fluent::collections {

namespace detail {

QSize scaledSize(const QSize& size, double ratio) {
    const auto scale = [ratio](int v) {
        const double scaled = std::round(double(v) * ratio);
        if (scaled > double(INT_MAX)) return INT_MAX;
        if (scaled < double(INT_MIN)) return INT_MIN;
        return int(scaled);
    };
    return QSize(scale(size.width()), scale(size.height()));
}

}  // namespace detail

namespace {

QString cssRgba(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

bool sameIndex(const QModelIndex& a, const QModelIndex& b) {
    return a.row() == b.row() && a.column() == b.column() && a.internalId() == b.internalId() && a.model() == b.model();
}

bool usableIndex(const QModelIndex& index) {
    return index.row() >= 0 && index.column() >= 0 && index.model();
}

}  // namespace

ListView::ListView(QWidget* parent) : QListView(parent) {
    setFrameStyle(0);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_MouseTracking);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setSpacing(2);

    setItemDelegate(new DefaultListItemDelegate(this));

    QAbstractItemView::setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { emit itemClicked(index.row()); });

    m_vBar = detail::createOverlayScrollBar(Qt::Vertical, this, verticalScrollBar(),
                                            QStringLiteral("fluentListViewScrollBar"));
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { layoutVerticalScrollBar(); });
    m_hBar = detail::createOverlayScrollBar(Qt::Horizontal, this, horizontalScrollBar(),
                                            QStringLiteral("fluentListViewHScrollBar"));
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { layoutHorizontalScrollBar(); });

    fluent::scrolling::OverscrollController::Callbacks callbacks;
    callbacks.scrollBar = [this]() -> QScrollBar* {
        return flow() == QListView::LeftToRight ? horizontalScrollBar() : verticalScrollBar();
    };
    callbacks.scrollBy = [this](double delta) {
        QScrollBar* bar = flow() == QListView::LeftToRight ? horizontalScrollBar() : verticalScrollBar();
        const int before = bar->value();
        bar->setValue(before - int(std::round(delta)));
        return bar->value() != before;
    };
    callbacks.refresh = [this] {
        repaintViewport();
        layoutVerticalScrollBar();
        layoutHorizontalScrollBar();
    };
    callbacks.baseWheelEvent = [this](QWheelEvent* event) { QListView::wheelEvent(event); };
    callbacks.isHorizontal = [this] { return flow() == QListView::LeftToRight; };
    m_overscroll = new fluent::scrolling::OverscrollController(viewport(), kWheelStep, callbacks, this);

    const MotionTokens motion = motionTokens();
    m_indicatorAnimation = new QVariantAnimation(this);
    m_indicatorAnimation->setDuration(motion.normalDuration);
    m_indicatorAnimation->setEasingCurve(motion.easeOutCubic);
    m_indicatorAnimation->setStartValue(0.0);
    m_indicatorAnimation->setEndValue(1.0);
    connect(m_indicatorAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        setSelectedIndicatorProgress(value.toDouble());
        repaintViewport();
    });
    connect(m_indicatorAnimation, &QVariantAnimation::finished, this, [this] {
        setSelectedIndicatorProgress(1.0);
        repaintViewport();
    });

    layoutVerticalScrollBar();
    layoutHorizontalScrollBar();
    applyTheme();
}

ListView::~ListView() {
    m_indicatorAnimation->stop();
    clearRowSelectionAnimations();
    disconnectModelSignals();
    setItemDelegate(nullptr);
    QAbstractItemView::setModel(nullptr);
}

void ListView::repaintViewport() {
    if (viewport()) viewport()->update();
}

// ---- properties -------------------------------------------------------------

bool ListView::scrollChainingEnabled() const {
    return m_overscroll && m_overscroll->scrollChainingEnabled();
}

void ListView::setSelectionMode(collections::SelectionMode mode) {
    if (mode == m_selectionMode) return;
    m_selectionMode = mode;
    switch (mode) {
        case collections::SelectionMode::None:
            QAbstractItemView::setSelectionMode(QAbstractItemView::NoSelection);
            break;
        case collections::SelectionMode::Single:
            QAbstractItemView::setSelectionMode(QAbstractItemView::SingleSelection);
            break;
        case collections::SelectionMode::Multiple:
            QAbstractItemView::setSelectionMode(QAbstractItemView::MultiSelection);
            break;
        case collections::SelectionMode::Extended:
            QAbstractItemView::setSelectionMode(QAbstractItemView::ExtendedSelection);
            break;
    }
    resetSelectionIndicator();
    if (mode == collections::SelectionMode::Single) {
        moveSelectionIndicator(indicatorIndex(), QModelIndex());
    } else if ((mode == collections::SelectionMode::Multiple || mode == collections::SelectionMode::Extended) &&
               selectionModel()) {
        updateRowSelectionAnimations(QItemSelection(), QItemSelection());
    }
    emit selectionModeChanged();
}

void ListView::setFontRole(Typography::FontRole role) {
    if (role == m_fontRole) return;
    m_fontRole = role;
    applyTheme();
    emit fontRoleChanged();
}

void ListView::setFlow(QListView::Flow flow) {
    if (flow == QListView::flow()) return;
    if (m_overscroll) m_overscroll->reset();
    QListView::setFlow(flow);
    if (flow == QListView::LeftToRight) setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    if (m_selectionMode == collections::SelectionMode::Single) syncSelectionIndicator(true);
    layoutVerticalScrollBar();
    layoutHorizontalScrollBar();
    emit flowChanged();
}

void ListView::setSelectedIndicatorAnimationEnabled(bool enabled) {
    if (enabled == m_selectedIndicatorAnimationEnabled) return;
    m_selectedIndicatorAnimationEnabled = enabled;
    if (!enabled) {
        m_indicatorAnimation->stop();
        clearRowSelectionAnimations();
        setSelectedIndicatorProgress(1.0);
        repaintViewport();
    }
    emit selectedIndicatorAnimationEnabledChanged();
}

void ListView::setSelectionIndicatorVisible(bool visible) {
    if (visible == m_selectionIndicatorVisible) return;
    m_selectionIndicatorVisible = visible;
    if (visible && m_selectionMode == collections::SelectionMode::Single)
        moveSelectionIndicator(indicatorIndex(), QModelIndex());
    repaintViewport();
    emit selectionIndicatorVisibleChanged();
}

void ListView::setBorderVisible(bool visible) {
    if (visible == m_borderVisible) return;
    m_borderVisible = visible;
    update();
    repaintViewport();
    emit borderVisibleChanged();
}

void ListView::setBackgroundVisible(bool visible) {
    if (visible == m_backgroundVisible) return;
    m_backgroundVisible = visible;
    repaintViewport();
    emit backgroundVisibleChanged();
}

bool ListView::replaceEdgeWidget(QPointer<QWidget>& slot, bool& labelOwned, QWidget* widget) {
    if (widget == slot) return false;
    if (slot) {
        slot->hide();
        if (labelOwned) slot->deleteLater();
    }
    slot = widget;
    labelOwned = false;
    if (widget) {
        widget->setParent(this);
        widget->show();
    }
    updateViewportMargins();
    layoutHeader();
    layoutFooter();
    layoutVerticalScrollBar();
    return true;
}

void ListView::setHeader(QWidget* widget) {
    if (replaceEdgeWidget(m_header, m_headerLabelOwned, widget)) emit headerChanged();
}

void ListView::setFooter(QWidget* widget) {
    if (replaceEdgeWidget(m_footer, m_footerLabelOwned, widget)) emit footerChanged();
}

// A text header or footer is a label of our own; a caller's widget is never reused for it.
void ListView::applyEdgeText(const QString& text, const QPointer<QWidget>& slot, bool& labelOwned,
                             void (ListView::*setEdge)(QWidget*), const QString& objectName) {
    if (!text.isEmpty()) {
        auto* label = qobject_cast<QLabel*>(slot.data());
        if (!labelOwned || !label) {
            label = new QLabel(this);
            label->setObjectName(objectName);
            label->setIndent(12);
            (this->*setEdge)(label);
            labelOwned = true;
        }
        label->setText(text);
        applyTheme();
    } else if (labelOwned) {
        (this->*setEdge)(nullptr);
    }
}

void ListView::setHeaderText(const QString& text) {
    if (text == m_headerText) return;
    m_headerText = text;
    applyEdgeText(text, m_header, m_headerLabelOwned, &ListView::setHeader, QStringLiteral("fluentListViewHeader"));
    emit headerTextChanged();
}

void ListView::setFooterText(const QString& text) {
    if (text == m_footerText) return;
    m_footerText = text;
    applyEdgeText(text, m_footer, m_footerLabelOwned, &ListView::setFooter, QStringLiteral("fluentListViewFooter"));
    emit footerTextChanged();
}

void ListView::setPlaceholderText(const QString& text) {
    if (text == m_placeholderText) return;
    m_placeholderText = text;
    repaintViewport();
    emit placeholderTextChanged();
}

void ListView::setCanReorderItems(bool enabled) {
    if (enabled == m_canReorderItems) return;
    m_canReorderItems = enabled;
    emit canReorderItemsChanged();
}

void ListView::setScrollChainingEnabled(bool enabled) {
    if (!m_overscroll || enabled == m_overscroll->scrollChainingEnabled()) return;
    m_overscroll->setScrollChainingEnabled(enabled);
    emit scrollChainingEnabledChanged();
}

void ListView::setSectionEnabled(bool enabled) {
    // No section key provider exists, so sections never draw; the flag is kept for callers.
    if (enabled == m_sectionEnabled) return;
    m_sectionEnabled = enabled;
    repaintViewport();
    emit sectionEnabledChanged();
}

// ---- theme and layout -------------------------------------------------------

QFont ListView::roleFont(Typography::FontRole role) const {
    return typographyFont(typography(role));
}

void ListView::onThemeChanged() {
    applyTheme();
}

void ListView::applyTheme() {
    const ThemeColors& colors = themeColors();
    QPalette pal = palette();
    for (int g = 0; g < QPalette::NColorGroups; ++g) {
        const auto group = QPalette::ColorGroup(g);
        pal.setColor(group, QPalette::Base, Qt::transparent);
        pal.setColor(group, QPalette::Window, Qt::transparent);
        pal.setColor(group, QPalette::Highlight, Qt::transparent);
        pal.setColor(group, QPalette::Text, colors.textPrimary);
        pal.setColor(group, QPalette::HighlightedText, colors.textPrimary);
    }
    setPalette(pal);
    setFont(roleFont(m_fontRole));
    if (QWidget* vp = viewport()) {
        vp->setAutoFillBackground(false);
        QPalette vpal = vp->palette();
        for (int g = 0; g < QPalette::NColorGroups; ++g) {
            vpal.setColor(QPalette::ColorGroup(g), QPalette::Base, Qt::transparent);
            vpal.setColor(QPalette::ColorGroup(g), QPalette::Window, Qt::transparent);
        }
        vp->setPalette(vpal);
    }
    if (auto* label = qobject_cast<QLabel*>(m_header.data()); label && m_headerLabelOwned) {
        label->setFont(roleFont(Typography::FontRole::Subtitle));
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssRgba(colors.textPrimary)));
    }
    if (auto* label = qobject_cast<QLabel*>(m_footer.data()); label && m_footerLabelOwned) {
        label->setFont(roleFont(Typography::FontRole::Caption));
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssRgba(colors.textSecondary)));
    }
    updateViewportMargins();
    layoutHeader();
    layoutFooter();
    if (m_selectionMode == collections::SelectionMode::Single) syncSelectionIndicator(false);
    update();
}

void ListView::updateViewportMargins() {
    const int top = (m_header && !m_header->isHidden()) ? m_header->sizeHint().height() + 8 : 0;
    const int bottom = (m_footer && !m_footer->isHidden()) ? m_footer->sizeHint().height() + 8 : 0;
    setViewportMargins(0, top, 0, bottom);
}

void ListView::layoutHeader() {
    if (!m_header || m_header->isHidden()) return;
    m_header->setGeometry(0, 0, width(), m_header->sizeHint().height() + 8);
    m_header->raise();
}

void ListView::layoutFooter() {
    if (!m_footer || m_footer->isHidden()) return;
    const int h = m_footer->sizeHint().height() + 8;
    m_footer->setGeometry(0, height() - h, width(), h);
    m_footer->raise();
}

void ListView::hideNativeScrollBars() {
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        if (!bar) continue;
        bar->setAttribute(Qt::WA_DontShowOnScreen);
        bar->hide();
    }
}

void ListView::layoutScrollBars() {
    layoutVerticalScrollBar();
    layoutHorizontalScrollBar();
}

void ListView::layoutVerticalScrollBar() {
    hideNativeScrollBars();
    if (!m_vBar || !detail::syncOverlayScrollBar(m_vBar, verticalScrollBar())) return;
    const QRect r = rect();
    const int top = (m_header && !m_header->isHidden()) ? m_header->geometry().bottom() : r.top();
    const int thickness = m_vBar->thickness();
    const int h = r.bottom() - top - 4;
    m_vBar->setGeometry(r.right() - thickness - 1, top + 2, thickness, h >= 1 ? h : 0);
    m_vBar->raise();
}

void ListView::layoutHorizontalScrollBar() {
    hideNativeScrollBars();
    if (!m_hBar || !detail::syncOverlayScrollBar(m_hBar, horizontalScrollBar())) return;
    const QRect r = rect();
    const int thickness = m_hBar->thickness();
    const int w = r.width() - 4;
    m_hBar->setGeometry(r.left() + 2, r.bottom() - thickness + 1, w >= 1 ? w : 0, thickness);
    m_hBar->raise();
}

// ---- mouse ------------------------------------------------------------------

void ListView::setPressedHighlightRow(int row) {
    if (row == m_pressedHighlightRow) return;
    m_pressedHighlightRow = row;
    repaintViewport();
}

void ListView::mousePressEvent(QMouseEvent* event) {
    m_pressedRow = -1;
    setPressedHighlightRow(-1);
    m_dragRow = -1;
    if (event->button() != Qt::LeftButton) {
        QAbstractItemView::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (!usableIndex(index)) {
        QAbstractItemView::mousePressEvent(event);
        return;
    }
    m_pressedRow = index.row();
    setPressedHighlightRow(index.row());
    m_pressPos = pos;
    if (m_canReorderItems) m_dragRow = index.row();
    setFocus(Qt::MouseFocusReason);
    QPointer<ListView> guard(this);
    emit pressed(index);
    if (guard) event->accept();
}

void ListView::mouseMoveEvent(QMouseEvent* event) {
    if (handleReorderMove(event)) return;
    if (m_pressedRow < 0 || !(event->buttons() & Qt::LeftButton)) {
        QListView::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const QModelIndex index = indexAt(event->position().toPoint());
    setPressedHighlightRow(usableIndex(index) ? index.row() : -1);
}

void ListView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_dragging && event->button() == Qt::LeftButton) {
        finishReorderDrop();
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && m_pressedRow >= 0) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (usableIndex(index) && index.row() == m_pressedRow) {
            applyClickSelection(index, event->modifiers());
            QPointer<ListView> guard(this);
            emit clicked(index);
            if (!guard) return;
        }
        m_pressedRow = -1;
        setPressedHighlightRow(-1);
        m_dragRow = -1;
        event->accept();
        return;
    }
    if (m_canReorderItems) {
        m_pressedRow = -1;
        setPressedHighlightRow(-1);
        m_dragRow = -1;
    }
    QListView::mouseReleaseEvent(event);
}

void ListView::enterEvent(QEnterEvent* event) {
    if (!m_viewportHovered) {
        m_viewportHovered = true;
        emit viewportHoveredChanged();
    }
    QWidget::enterEvent(event);
}

void ListView::leaveEvent(QEvent* event) {
    if (m_viewportHovered) {
        m_viewportHovered = false;
        emit viewportHoveredChanged();
    }
    if (m_pressedRow >= 0 && m_pressedHighlightRow != -1) setPressedHighlightRow(-1);
    QWidget::leaveEvent(event);
}

void ListView::applyClickSelection(const QModelIndex& index, Qt::KeyboardModifiers modifiers) {
    QItemSelectionModel* sm = selectionModel();
    if (!sm || !usableIndex(index)) return;
    const Qt::ItemFlags flags = index.model()->flags(index);
    if (!flags.testFlag(Qt::ItemIsEnabled) || !flags.testFlag(Qt::ItemIsSelectable)) return;
    using SM = QItemSelectionModel;
    const bool ctrl = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    switch (m_selectionMode) {
        case collections::SelectionMode::None:
            sm->setCurrentIndex(index, SM::NoUpdate);
            break;
        case collections::SelectionMode::Single:
            sm->setCurrentIndex(index, SM::ClearAndSelect | SM::Current | SM::Rows);
            break;
        case collections::SelectionMode::Multiple:
            sm->select(index, SM::Toggle | SM::Rows);
            sm->setCurrentIndex(index, SM::NoUpdate);
            break;
        case collections::SelectionMode::Extended:
            if ((modifiers & Qt::ShiftModifier) && model()) {
                const QModelIndex current = sm->currentIndex();
                const QModelIndex anchor = current.isValid() ? current : index;
                const int top = std::min(anchor.row(), index.row());
                const int bottom = std::max(anchor.row(), index.row());
                const QItemSelection range(model()->index(top, index.column(), index.parent()),
                                           model()->index(bottom, index.column(), index.parent()));
                sm->select(range, (ctrl ? SM::Select : SM::ClearAndSelect) | SM::Rows);
                sm->setCurrentIndex(index, SM::NoUpdate);
            } else if (ctrl) {
                sm->select(index, SM::Toggle | SM::Rows);
                sm->setCurrentIndex(index, SM::NoUpdate);
            } else {
                sm->setCurrentIndex(index, SM::ClearAndSelect | SM::Current | SM::Rows);
            }
            break;
    }
}

// ---- painting ---------------------------------------------------------------

void ListView::paintEvent(QPaintEvent* event) {
    const ThemeColors& colors = themeColors();
    QWidget* vp = viewport();
    const QRect vr = vp->rect();
    {
        QPainter painter(vp);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_backgroundVisible) {
            painter.fillRect(vr, colors.bgLayer);
        } else {
            QVariant preserve = property("fluentPreserveParentSurface");
            if (!preserve.isValid()) preserve = vp->property("fluentPreserveParentSurface");
            QWidget* win = window();
            if (!preserve.toBool() && win && win->testAttribute(Qt::WA_TranslucentBackground) &&
                fluent::windowing::isCompositedTransparent(win)) {
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.fillRect(vr, Qt::transparent);
            }
        }
        if ((!model() || model()->rowCount(rootIndex()) == 0) && !m_placeholderText.isEmpty()) {
            painter.setPen(colors.textTertiary);
            painter.setFont(roleFont(m_fontRole));
            painter.drawText(vr, Qt::AlignCenter, m_placeholderText);
        }
    }

    m_paintingWithOffsets = !m_reorderOffsets.isEmpty();
    QListView::paintEvent(event);
    m_paintingWithOffsets = false;

    QPainter painter(vp);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_pressedRow >= 0 && m_pressedHighlightRow >= 0) paintPressedRow(&painter);
    if (!m_dragging) {
        paintSelectionIndicators(&painter);
    } else {
        paintReorderFeedback(&painter);
    }
    if (m_borderVisible || m_backgroundVisible) {
        QColor mask = colors.bgCanvas;
        if (QWidget* p = parentWidget()) {
            const QColor parentColor = p->palette().color(QPalette::Window);
            if (parentColor.alpha() > 0) mask = parentColor;
        }
        QPainterPath outside;
        outside.addRect(QRectF(vr));
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(vr), kCornerRadius, kCornerRadius);
        painter.fillPath(outside.subtracted(rounded), mask);
    }
    if (m_borderVisible) {
        QPen pen(colors.strokeDefault, 1, Qt::SolidLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(vr).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    }
}

void ListView::paintPressedRow(QPainter* painter) {
    if (!model() || m_pressedHighlightRow < 0 || m_pressedHighlightRow >= model()->rowCount(rootIndex())) return;
    const QModelIndex index = model()->index(m_pressedHighlightRow, modelColumn(), rootIndex());
    const QRect r = visualRect(index);
    if (r.isEmpty() || !r.intersects(viewport()->rect())) return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = r;
    option.widget = viewport();
    option.font = font();
    option.state.setFlag(QStyle::State_Enabled, isEnabled());
    option.state.setFlag(QStyle::State_Selected, selectionModel() && selectionModel()->isSelected(index));
    option.state |= QStyle::State_MouseOver;
    option.state.setFlag(QStyle::State_Sunken, m_pressedHighlightRow == m_pressedRow);
    option.state.setFlag(QStyle::State_Active, hasFocus());
    if (QAbstractItemDelegate* delegate = itemDelegate()) delegate->paint(painter, option, index);
}

// ---- scrolling and geometry -------------------------------------------------

void ListView::wheelEvent(QWheelEvent* event) {
    m_overscroll->handleWheel(event);
}

int ListView::horizontalOffset() const {
    const int base = QListView::horizontalOffset();
    if (m_overscroll && flow() == QListView::LeftToRight) return base - int(std::round(m_overscroll->offset()));
    return base;
}

int ListView::verticalOffset() const {
    const int base = QListView::verticalOffset();
    if (m_overscroll && flow() == QListView::TopToBottom) return base - int(std::round(m_overscroll->offset()));
    return base;
}

void ListView::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    if (m_selectionMode == collections::SelectionMode::Single) {
        syncSelectionIndicator(false);
    } else {
        repaintViewport();
    }
}

void ListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    layoutVerticalScrollBar();
    layoutHorizontalScrollBar();
    layoutHeader();
    layoutFooter();
    if (m_selectionMode == collections::SelectionMode::Single) {
        syncSelectionIndicator(false);
    } else {
        repaintViewport();
    }
}

void ListView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateViewportMargins();
    layoutVerticalScrollBar();
    layoutHorizontalScrollBar();
    layoutHeader();
    layoutFooter();
    if (currentIndex().isValid()) scrollTo(currentIndex(), QAbstractItemView::EnsureVisible);
    if (m_selectionMode == collections::SelectionMode::Single) {
        moveSelectionIndicator(indicatorIndex(), QModelIndex());
        syncSelectionIndicator(true);
    } else if (m_selectionMode == collections::SelectionMode::Multiple ||
               m_selectionMode == collections::SelectionMode::Extended) {
        updateRowSelectionAnimations(QItemSelection(), QItemSelection());
    }
    QTimer::singleShot(0, this, [this] {
        layoutVerticalScrollBar();
        layoutHorizontalScrollBar();
        if (m_selectionMode == collections::SelectionMode::Single) {
            syncSelectionIndicator(true);
        } else {
            repaintViewport();
        }
    });
}

// ---- model and selection model ----------------------------------------------

void ListView::setModel(QAbstractItemModel* newModel) {
    disconnectModelSignals();
    resetSelectionIndicator();
    QAbstractItemView::setModel(newModel);
    if (newModel) connectModelSignals(newModel);
    if (m_selectionMode == collections::SelectionMode::Single) moveSelectionIndicator(indicatorIndex(), QModelIndex());
}

void ListView::connectModelSignals(QAbstractItemModel* m) {
    const auto reset = [this] { resetSelectionIndicator(); };
    const auto sync = [this] {
        if (m_selectionMode == collections::SelectionMode::Single) {
            syncSelectionIndicator(true);
        } else {
            repaintViewport();
        }
    };
    m_modelConnections[0] = connect(m, &QAbstractItemModel::modelAboutToBeReset, this, reset);
    m_modelConnections[1] = connect(m, &QAbstractItemModel::modelReset, this, reset);
    m_modelConnections[2] = connect(m, &QAbstractItemModel::rowsAboutToBeRemoved, this, reset);
    m_modelConnections[3] = connect(m, &QAbstractItemModel::rowsMoved, this, sync);
    m_modelConnections[4] = connect(m, &QAbstractItemModel::layoutChanged, this, sync);
}

void ListView::disconnectModelSignals() {
    for (QMetaObject::Connection& c : m_modelConnections) {
        disconnect(c);
        c = QMetaObject::Connection();
    }
}

void ListView::setSelectionModel(QItemSelectionModel* sm) {
    resetSelectionIndicator();
    QAbstractItemView::setSelectionModel(sm);
    if (m_selectionMode == collections::SelectionMode::Single) moveSelectionIndicator(indicatorIndex(), QModelIndex());
}

void ListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QListView::selectionChanged(selected, deselected);
    if (m_selectionMode == collections::SelectionMode::Single) {
        moveSelectionIndicator(indicatorIndex(), QModelIndex());
    } else {
        updateRowSelectionAnimations(selected, deselected);
    }
}

void ListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QListView::currentChanged(current, previous);
    if (m_selectionMode == collections::SelectionMode::Single) moveSelectionIndicator(indicatorIndex(), previous);
}

// ---- selection indicator ----------------------------------------------------

void ListView::setSelectedIndicatorProgress(double progress) {
    const double x = std::clamp(progress, 0.0, 1.0);
    if (qFuzzyCompare(m_selectedIndicatorProgress + 1.0, x + 1.0)) return;
    m_selectedIndicatorProgress = x;
    emit selectedIndicatorProgressChanged();
}

void ListView::setMotionDirection(IndicatorMotionDirection direction) {
    if (direction == m_motionDirection) return;
    m_motionDirection = direction;
    emit selectedIndicatorMotionDirectionChanged();
}

int ListView::firstSelectedRow() const {
    if (!selectionModel()) return -1;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

QModelIndex ListView::indicatorIndex() const {
    const int row = firstSelectedRow();
    if (model() && row >= 0 && row < model()->rowCount(rootIndex())) return model()->index(row, 0, rootIndex());
    return QModelIndex();
}

QRectF ListView::indicatorRectFor(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model() || !viewport()) return QRectF();
    const QRect vr = QListView::visualRect(index);
    if (vr.isEmpty() || !vr.intersects(viewport()->rect())) return QRectF();
    const QRectF r = QRectF(vr).adjusted(2, 1, -2, -1);
    if (r.isEmpty()) return QRectF();
    if (flow() == QListView::LeftToRight) {
        const double w = std::max(std::min(r.width() * 0.45, 24.0), 16.0);
        return QRectF(r.center().x() - w / 2, r.bottom() - 3 - 4, w, 3);
    }
    return QRectF(r.left() + 4, r.center().y() - 8, 3, 16);
}

bool ListView::isIndicatorIndexUsable(const QModelIndex& index) const {
    return index.isValid() && index.model() == model() && !isRowHidden(index.row()) &&
           !indicatorRectFor(index).isEmpty();
}

ListView::IndicatorMotionDirection ListView::motionDirectionBetween(const QModelIndex& from,
                                                                    const QModelIndex& to) const {
    if (!from.isValid() || !to.isValid() || sameIndex(from, to)) return IndicatorMotionDirection::None;
    const QRectF a = indicatorRectFor(from);
    const QRectF b = indicatorRectFor(to);
    if (a.isEmpty() || b.isEmpty()) return IndicatorMotionDirection::None;
    const bool horizontal = flow() == QListView::LeftToRight;
    const double fa = horizontal ? a.center().x() : a.center().y();
    const double fb = horizontal ? b.center().x() : b.center().y();
    if (!qFuzzyCompare(fa + 1.0, fb + 1.0)) {
        if (horizontal) return fb > fa ? IndicatorMotionDirection::Right : IndicatorMotionDirection::Left;
        return fb > fa ? IndicatorMotionDirection::Down : IndicatorMotionDirection::Up;
    }
    if (from.row() < to.row()) return horizontal ? IndicatorMotionDirection::Right : IndicatorMotionDirection::Down;
    if (from.row() > to.row()) return horizontal ? IndicatorMotionDirection::Left : IndicatorMotionDirection::Up;
    return IndicatorMotionDirection::None;
}

void ListView::moveSelectionIndicator(const QModelIndex& index, const QModelIndex& previous) {
    if (!isIndicatorIndexUsable(index)) {
        resetSelectionIndicator();
        return;
    }
    if (m_indicatorTarget.isValid() && QModelIndex(m_indicatorTarget) == index) {
        syncSelectionIndicator(false);
        return;
    }
    QModelIndex from = m_indicatorTarget;
    if (!from.isValid() && previous.isValid()) from = previous;
    IndicatorMotionDirection direction = IndicatorMotionDirection::None;
    bool animate = false;
    if (from.isValid() && isIndicatorIndexUsable(from)) {
        direction = motionDirectionBetween(from, index);
        animate = direction != IndicatorMotionDirection::None && !m_dragging;
    }
    m_indicatorSource = animate ? QPersistentModelIndex(from) : QPersistentModelIndex();
    m_indicatorTarget = index;
    setMotionDirection(animate ? direction : IndicatorMotionDirection::None);
    restartIndicatorAnimation(animate && m_selectedIndicatorAnimationEnabled);
}

void ListView::restartIndicatorAnimation(bool animate) {
    m_indicatorAnimation->stop();
    if (animate) {
        setSelectedIndicatorProgress(0.0);
        m_indicatorAnimation->setStartValue(0.0);
        m_indicatorAnimation->setEndValue(1.0);
        fluent::startAnimation(m_indicatorAnimation, motionTokens().normalDuration, m_selectedIndicatorAnimationEnabled,
                               QAbstractAnimation::KeepWhenStopped);
    } else {
        setSelectedIndicatorProgress(1.0);
        repaintViewport();
    }
}

void ListView::syncSelectionIndicator(bool snap) {
    if (m_indicatorTarget.isValid()) {
        if (indicatorRectFor(m_indicatorTarget).isEmpty()) {
            resetSelectionIndicator();
            return;
        }
        if (snap || !m_indicatorSource.isValid()) {
            m_indicatorSource = QPersistentModelIndex();
            setMotionDirection(IndicatorMotionDirection::None);
            m_indicatorAnimation->stop();
            setSelectedIndicatorProgress(1.0);
        } else if (indicatorRectFor(m_indicatorSource).isEmpty()) {
            m_indicatorSource = QPersistentModelIndex();
            setMotionDirection(IndicatorMotionDirection::None);
            restartIndicatorAnimation(false);
            return;
        }
        repaintViewport();
        return;
    }
    const QModelIndex index = indicatorIndex();
    if (index.isValid()) moveSelectionIndicator(index, QModelIndex());
}

void ListView::resetSelectionIndicator() {
    if (m_indicatorAnimation) m_indicatorAnimation->stop();
    clearRowSelectionAnimations();
    m_indicatorSource = QPersistentModelIndex();
    m_indicatorTarget = QPersistentModelIndex();
    setMotionDirection(IndicatorMotionDirection::None);
    setSelectedIndicatorProgress(1.0);
    repaintViewport();
}

QRectF ListView::currentIndicatorRect(double progress) const {
    if (!m_selectionIndicatorVisible || m_selectionMode != collections::SelectionMode::Single ||
        !m_indicatorTarget.isValid())
        return QRectF();
    const QRectF to = indicatorRectFor(m_indicatorTarget);
    if (to.isEmpty()) return QRectF();
    if (m_indicatorSource.isValid() && m_motionDirection != IndicatorMotionDirection::None) {
        const QRectF from = indicatorRectFor(m_indicatorSource);
        if (!from.isEmpty()) {
            const double t = std::clamp(progress, 0.0, 1.0);
            if (qFuzzyCompare(t + 1.0, 2.0)) return to;
            if (qFuzzyCompare(t + 1.0, 1.0)) return from;
            return interpolateIndicatorRect(from, to, t, m_motionDirection);
        }
    }
    return to;
}

QRectF ListView::interpolateIndicatorRect(const QRectF& from, const QRectF& to, double t,
                                          IndicatorMotionDirection direction) {
    const double lead = std::max(std::min(t * 1.35, 1.0), 0.0);
    const double trail = std::max(std::min((t - 0.18) / 0.82, 1.0), 0.0);
    const auto edge = [](double a, double b, double x) { return a + x * (b - a); };
    double left = to.left(), right = to.right(), top = to.top(), bottom = to.bottom();
    switch (direction) {
        case IndicatorMotionDirection::None:
            return to;
        case IndicatorMotionDirection::Up:
            top = edge(from.top(), to.top(), lead);
            bottom = edge(from.bottom(), to.bottom(), trail);
            break;
        case IndicatorMotionDirection::Down:
            top = edge(from.top(), to.top(), trail);
            bottom = edge(from.bottom(), to.bottom(), lead);
            break;
        case IndicatorMotionDirection::Left:
            left = edge(from.left(), to.left(), lead);
            right = edge(from.right(), to.right(), trail);
            break;
        case IndicatorMotionDirection::Right:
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
    return QRectF(QPointF(std::min(left, right), std::min(top, bottom)),
                  QPointF(std::max(left, right), std::max(top, bottom)));
}

void ListView::paintSelectionIndicators(QPainter* painter) {
    if (!m_selectionIndicatorVisible || !themeColors().accentDefault.isValid() || !selectionModel()) return;
    switch (m_selectionMode) {
        case collections::SelectionMode::Single:
            paintIndicatorPill(painter, currentIndicatorRect(m_selectedIndicatorProgress), 1.0);
            break;
        case collections::SelectionMode::Multiple:
        case collections::SelectionMode::Extended: {
            QSet<int> painted;
            for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
                if (!index.isValid() || index.column() != 0 || painted.contains(index.row())) continue;
                painted.insert(index.row());
                const double x = rowSelectionProgress(index);
                paintIndicatorPill(painter, rowIndicatorRect(index.row(), x), x);
            }
            break;
        }
        case collections::SelectionMode::None:
            break;
    }
}

void ListView::paintIndicatorPill(QPainter* painter, const QRectF& rect, double opacity) const {
    QColor color = themeColors().accentDefault;
    if (rect.isEmpty() || !color.isValid()) return;
    const double radius = (flow() == QListView::LeftToRight ? rect.height() : rect.width()) / 2.0;
    color.setAlphaF(color.alphaF() * std::clamp(opacity, 0.0, 1.0));
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawRoundedRect(rect, radius, radius, Qt::AbsoluteSize);
    painter->restore();
}

QRectF ListView::rowIndicatorRect(int row, double progress) const {
    if (!m_selectionIndicatorVisible || !model() || row < 0 || row >= model()->rowCount(rootIndex())) return QRectF();
    const QModelIndex index = model()->index(row, 0, rootIndex());
    if (!selectionModel() || !selectionModel()->isSelected(index)) return QRectF();
    const QRectF r = indicatorRectFor(index);
    if (r.isEmpty()) return QRectF();
    switch (m_selectionMode) {
        case collections::SelectionMode::Single:
            return QModelIndex(m_indicatorTarget) == index ? currentIndicatorRect(progress) : QRectF();
        case collections::SelectionMode::Multiple:
        case collections::SelectionMode::Extended: {
            const double s = std::clamp(progress, 0.0, 1.0) * 0.65 + 0.35;
            if (flow() == QListView::LeftToRight)
                return QRectF(r.center().x() - r.width() * s / 2, r.top(), r.width() * s, r.height());
            return QRectF(r.left(), r.center().y() - r.height() * s / 2, r.width(), r.height() * s);
        }
        case collections::SelectionMode::None:
            break;
    }
    return QRectF();
}

double ListView::rowSelectionProgress(const QModelIndex& index) const {
    QVariantAnimation* animation = m_rowSelectionAnimations.value(QPersistentModelIndex(index), nullptr);
    return animation ? animation->currentValue().toDouble() : 1.0;
}

void ListView::startRowSelectionAnimation(const QModelIndex& index) {
    if (!index.isValid() || index.column() != 0 || !m_selectedIndicatorAnimationEnabled) return;
    const QPersistentModelIndex key(index);
    if (m_rowSelectionAnimations.contains(key)) return;
    auto* animation = new QVariantAnimation(this);
    animation->setEasingCurve(motionTokens().easeOutCubic);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    m_rowSelectionAnimations.insert(key, animation);
    connect(animation, &QVariantAnimation::valueChanged, this, [this] { repaintViewport(); });
    connect(animation, &QVariantAnimation::finished, this, [this, animation] {
        for (auto it = m_rowSelectionAnimations.begin(); it != m_rowSelectionAnimations.end(); ++it) {
            if (it.value() == animation) {
                m_rowSelectionAnimations.erase(it);
                break;
            }
        }
        animation->deleteLater();
        repaintViewport();
    });
    fluent::startAnimation(animation, motionTokens().fastDuration, m_selectedIndicatorAnimationEnabled,
                           QAbstractAnimation::KeepWhenStopped);
}

void ListView::updateRowSelectionAnimations(const QItemSelection& selected, const QItemSelection& deselected) {
    QItemSelectionModel* sm = selectionModel();
    if ((m_selectionMode != collections::SelectionMode::Multiple &&
         m_selectionMode != collections::SelectionMode::Extended) ||
        !sm) {
        clearRowSelectionAnimations();
        return;
    }
    const auto drop = [](QVariantAnimation* animation) {
        QObject::disconnect(animation, nullptr, nullptr, nullptr);
        animation->stop();
        animation->deleteLater();
    };
    for (auto it = m_rowSelectionAnimations.begin(); it != m_rowSelectionAnimations.end();) {
        if (!it.key().isValid() || it.key().model() != model() || !sm->isSelected(it.key())) {
            drop(it.value());
            it = m_rowSelectionAnimations.erase(it);
        } else {
            ++it;
        }
    }
    for (const QModelIndex& index : deselected.indexes()) {
        if (QVariantAnimation* animation = m_rowSelectionAnimations.take(QPersistentModelIndex(index))) drop(animation);
    }
    for (const QModelIndex& index : selected.indexes()) {
        if (index.isValid() && index.column() == 0 && sm->isSelected(index)) startRowSelectionAnimation(index);
    }
    if (sm->selectedIndexes().isEmpty()) clearRowSelectionAnimations();
    repaintViewport();
}

void ListView::clearRowSelectionAnimations() {
    for (QVariantAnimation* animation : std::as_const(m_rowSelectionAnimations)) {
        QObject::disconnect(animation, nullptr, nullptr, nullptr);
        animation->stop();
        animation->deleteLater();
    }
    m_rowSelectionAnimations.clear();
}

// ---- drag reorder -----------------------------------------------------------

bool ListView::handleReorderMove(QMouseEvent* event) {
    if (!m_canReorderItems || m_dragRow < 0 || !(event->buttons() & Qt::LeftButton)) return false;
    const QPoint pos = event->position().toPoint();
    if (!m_dragging) {
        if ((pos - m_pressPos).manhattanLength() < QApplication::startDragDistance()) return false;
        m_dragPixmap = makeDragPixmap(m_dragRow);
        m_dragging = true;
        setPressedHighlightRow(-1);
        if (m_selectionMode == collections::SelectionMode::Single) syncSelectionIndicator(true);
    }
    m_dragPos = pos;
    const int row = dropRowAt(pos);
    if (row != m_dropRow) {
        m_dropRow = row;
        animateReorderDisplacements();
    }
    repaintViewport();
    event->accept();
    return true;
}

void ListView::finishReorderDrop() {
    QAbstractItemModel* m = model();
    const bool changesOrder = !(m_dragRow < m_dropRow ? m_dropRow == m_dragRow + 1 : m_dropRow == m_dragRow);
    if (m_dropRow >= 0 && m_dragRow >= 0 && m && changesOrder && m_dragRow < m->rowCount(rootIndex())) {
        const int from = m_dragRow;
        const int final = m_dragRow < m_dropRow ? m_dropRow - 1 : m_dropRow;
        const QModelIndex root = rootIndex();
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
            QAbstractItemView::setCurrentIndex(m->index(final, 0, root));
            QPointer<ListView> guard(this);
            emit itemReordered(from, final);
            if (!guard) return;
        }
    }
    m_dragging = false;
    m_pressedRow = -1;
    setPressedHighlightRow(-1);
    m_dragRow = -1;
    m_dropRow = -1;
    m_dragPixmap = QPixmap();
    clearReorderDisplacements();
    if (m_selectionMode == collections::SelectionMode::Single) {
        syncSelectionIndicator(true);
    } else {
        repaintViewport();
    }
    repaintViewport();
}

int ListView::dropRowAt(const QPoint& point) const {
    if (!model()) return 0;
    const int n = model()->rowCount(rootIndex());
    if (n == 0) return 0;
    if (m_dragging) {
        for (int i = 0; i < n; ++i) {
            if (i == m_dragRow) continue;
            const QRect rect = QListView::visualRect(model()->index(i, 0, rootIndex()))
                                   .translated(0, int(std::round(m_reorderOffsets.value(i, 0.0))));
            if (point.y() < QRectF(rect).center().y()) return i;
        }
        return n;
    }
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) return n;
    const QRect rect = QListView::visualRect(index);
    return index.row() + (point.y() > QRectF(rect).center().y() ? 1 : 0);
}

void ListView::animateReorderDisplacements() {
    if (m_dragRow < 0 || m_dropRow < 0 || !model()) {
        clearReorderDisplacements();
        return;
    }
    const int n = model()->rowCount(rootIndex());
    const int h = QListView::visualRect(model()->index(m_dragRow, 0, rootIndex())).height();
    if (h < 1 || n < 1) return;
    const int duration = motionTokens().fastDuration;
    for (int i = 0; i < n; ++i) {
        double target = 0.0;
        if (i != m_dragRow) {
            if (m_dragRow < i && i < m_dropRow)
                target = -h;
            else if (m_dropRow <= i && i < m_dragRow)
                target = h;
        }
        const double current = m_reorderOffsets.value(i, 0.0);
        if (QVariantAnimation* running = m_reorderAnimations.take(i)) {
            QObject::disconnect(running, nullptr, this, nullptr);
            running->stop();
            running->deleteLater();
        }
        if (qFuzzyCompare(current, target) || (current == 0.0 && target == 0.0)) continue;
        auto* animation = new QVariantAnimation(this);
        animation->setStartValue(current);
        animation->setEndValue(target);
        animation->setEasingCurve(motionTokens().easeOutCubic);
        connect(animation, &QVariantAnimation::valueChanged, this, [this, i](const QVariant& value) {
            m_reorderOffsets[i] = value.toDouble();
            repaintViewport();
        });
        connect(animation, &QVariantAnimation::finished, this, [this, i, target, animation] {
            m_reorderOffsets[i] = target;
            animation->deleteLater();
            if (m_reorderAnimations.value(i) == animation) m_reorderAnimations.remove(i);
        });
        m_reorderAnimations.insert(i, animation);
        fluent::startAnimation(animation, duration, true, QAbstractAnimation::DeleteWhenStopped);
    }
}

void ListView::clearReorderDisplacements() {
    for (QVariantAnimation* animation : std::as_const(m_reorderAnimations)) {
        QObject::disconnect(animation, nullptr, this, nullptr);
        animation->stop();
        animation->deleteLater();
    }
    m_reorderAnimations.clear();
    m_reorderOffsets.clear();
    repaintViewport();
}

QRect ListView::visualRect(const QModelIndex& index) const {
    QRect rect = QListView::visualRect(index);
    if (!m_paintingWithOffsets || !index.isValid()) return rect;
    if (m_dragging && index.row() == m_dragRow) {
        rect.moveTop(-2 * rect.height());
        return rect;
    }
    return rect.translated(0, int(std::round(m_reorderOffsets.value(index.row(), 0.0))));
}

void ListView::paintReorderFeedback(QPainter* painter) {
    const int w = viewport()->width();
    if (m_dropRow >= 0 && model()) {
        m_paintingWithOffsets = !m_reorderOffsets.isEmpty();
        const int n = model()->rowCount(rootIndex());
        const int y = m_dropRow < n ? visualRect(model()->index(m_dropRow, 0, rootIndex())).top()
                                    : visualRect(model()->index(n - 1, 0, rootIndex())).bottom() + 1;
        const QColor accent = themeColors().accentDefault;
        painter->save();
        painter->setPen(QPen(accent, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawLine(QPointF(12, y), QPointF(w - 12, y));
        painter->setPen(Qt::NoPen);
        painter->setBrush(accent);
        painter->drawEllipse(QPointF(12, y), 3, 3);
        painter->drawEllipse(QPointF(w - 12, y), 3, 3);
        painter->restore();
        m_paintingWithOffsets = false;
    }
    if (!m_dragPixmap.isNull()) {
        painter->save();
        painter->setOpacity(0.85);
        const int h = int(std::round(m_dragPixmap.height() / m_dragPixmap.devicePixelRatio()));
        painter->drawPixmap(QPoint(0, m_dragPos.y() - h / 2), m_dragPixmap);
        painter->restore();
    }
}

QPixmap ListView::makeDragPixmap(int row) const {
    if (!model() || row < 0 || row >= model()->rowCount(rootIndex())) return QPixmap();
    const QModelIndex index = model()->index(row, 0, rootIndex());
    const QRect rect = QListView::visualRect(index);
    if (rect.isEmpty()) return QPixmap();
    QAbstractItemDelegate* delegate = itemDelegate();
    const double ratio = devicePixelRatioF();
    const int rowHeight = rect.height();
    QPixmap pixmap(detail::scaledSize(QSize(viewport()->width(), rowHeight), ratio));
    pixmap.setDevicePixelRatio(ratio);
    QColor fill = themeColors().bgLayer;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        const QVariant surface = w->property("fluentSurfaceColor");
        if (!surface.isValid()) continue;
        const QColor color = surface.value<QColor>();
        if (color.isValid() && color.alpha() > 0) fill = color;
        break;
    }
    pixmap.fill(fill);
    if (!delegate) return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QStyleOptionViewItem option;
    const_cast<ListView*>(this)->initViewItemOption(&option);
    option.rect = QRect(0, 0, viewport()->width(), rowHeight);
    option.state &= ~QStyle::State_MouseOver;
    option.state |= QStyle::State_Selected | QStyle::State_Enabled;
    delegate->paint(&painter, option, index);
    return pixmap;
}

}  // namespace fluent::collections
