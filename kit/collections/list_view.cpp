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

    vBar_ = detail::createOverlayScrollBar(Qt::Vertical, this, verticalScrollBar(),
                                           QStringLiteral("fluentListViewScrollBar"));
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { layoutVerticalScrollBar(); });
    hBar_ = detail::createOverlayScrollBar(Qt::Horizontal, this, horizontalScrollBar(),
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
    overscroll_ = new fluent::scrolling::OverscrollController(viewport(), kWheelStep, callbacks, this);

    const MotionTokens motion = motionTokens();
    indicatorAnimation_ = new QVariantAnimation(this);
    indicatorAnimation_->setDuration(motion.normalDuration);
    indicatorAnimation_->setEasingCurve(motion.easeOutCubic);
    indicatorAnimation_->setStartValue(0.0);
    indicatorAnimation_->setEndValue(1.0);
    connect(indicatorAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        setSelectedIndicatorProgress(value.toDouble());
        repaintViewport();
    });
    connect(indicatorAnimation_, &QVariantAnimation::finished, this, [this] {
        setSelectedIndicatorProgress(1.0);
        repaintViewport();
    });

    layoutVerticalScrollBar();
    layoutHorizontalScrollBar();
    applyTheme();
}

ListView::~ListView() {
    indicatorAnimation_->stop();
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
    return overscroll_ && overscroll_->scrollChainingEnabled();
}

void ListView::setSelectionMode(collections::SelectionMode mode) {
    if (mode == selectionMode_) return;
    selectionMode_ = mode;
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
    if (role == fontRole_) return;
    fontRole_ = role;
    applyTheme();
    emit fontRoleChanged();
}

void ListView::setFlow(QListView::Flow flow) {
    if (flow == QListView::flow()) return;
    if (overscroll_) overscroll_->reset();
    QListView::setFlow(flow);
    if (flow == QListView::LeftToRight) setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    if (selectionMode_ == collections::SelectionMode::Single) syncSelectionIndicator(true);
    layoutVerticalScrollBar();
    layoutHorizontalScrollBar();
    emit flowChanged();
}

void ListView::setSelectedIndicatorAnimationEnabled(bool enabled) {
    if (enabled == selectedIndicatorAnimationEnabled_) return;
    selectedIndicatorAnimationEnabled_ = enabled;
    if (!enabled) {
        indicatorAnimation_->stop();
        clearRowSelectionAnimations();
        setSelectedIndicatorProgress(1.0);
        repaintViewport();
    }
    emit selectedIndicatorAnimationEnabledChanged();
}

void ListView::setSelectionIndicatorVisible(bool visible) {
    if (visible == selectionIndicatorVisible_) return;
    selectionIndicatorVisible_ = visible;
    if (visible && selectionMode_ == collections::SelectionMode::Single)
        moveSelectionIndicator(indicatorIndex(), QModelIndex());
    repaintViewport();
    emit selectionIndicatorVisibleChanged();
}

void ListView::setBorderVisible(bool visible) {
    if (visible == borderVisible_) return;
    borderVisible_ = visible;
    update();
    repaintViewport();
    emit borderVisibleChanged();
}

void ListView::setBackgroundVisible(bool visible) {
    if (visible == backgroundVisible_) return;
    backgroundVisible_ = visible;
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
    if (replaceEdgeWidget(header_, headerLabelOwned_, widget)) emit headerChanged();
}

void ListView::setFooter(QWidget* widget) {
    if (replaceEdgeWidget(footer_, footerLabelOwned_, widget)) emit footerChanged();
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
    if (text == headerText_) return;
    headerText_ = text;
    applyEdgeText(text, header_, headerLabelOwned_, &ListView::setHeader, QStringLiteral("fluentListViewHeader"));
    emit headerTextChanged();
}

void ListView::setFooterText(const QString& text) {
    if (text == footerText_) return;
    footerText_ = text;
    applyEdgeText(text, footer_, footerLabelOwned_, &ListView::setFooter, QStringLiteral("fluentListViewFooter"));
    emit footerTextChanged();
}

void ListView::setPlaceholderText(const QString& text) {
    if (text == placeholderText_) return;
    placeholderText_ = text;
    repaintViewport();
    emit placeholderTextChanged();
}

void ListView::setCanReorderItems(bool enabled) {
    if (enabled == canReorderItems_) return;
    canReorderItems_ = enabled;
    emit canReorderItemsChanged();
}

void ListView::setScrollChainingEnabled(bool enabled) {
    if (!overscroll_ || enabled == overscroll_->scrollChainingEnabled()) return;
    overscroll_->setScrollChainingEnabled(enabled);
    emit scrollChainingEnabledChanged();
}

void ListView::setSectionEnabled(bool enabled) {
    // No section key provider exists, so sections never draw; the flag is kept for callers.
    if (enabled == sectionEnabled_) return;
    sectionEnabled_ = enabled;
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
    setFont(roleFont(fontRole_));
    if (QWidget* vp = viewport()) {
        vp->setAutoFillBackground(false);
        QPalette vpal = vp->palette();
        for (int g = 0; g < QPalette::NColorGroups; ++g) {
            vpal.setColor(QPalette::ColorGroup(g), QPalette::Base, Qt::transparent);
            vpal.setColor(QPalette::ColorGroup(g), QPalette::Window, Qt::transparent);
        }
        vp->setPalette(vpal);
    }
    if (auto* label = qobject_cast<QLabel*>(header_.data()); label && headerLabelOwned_) {
        label->setFont(roleFont(Typography::FontRole::Subtitle));
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssRgba(colors.textPrimary)));
    }
    if (auto* label = qobject_cast<QLabel*>(footer_.data()); label && footerLabelOwned_) {
        label->setFont(roleFont(Typography::FontRole::Caption));
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssRgba(colors.textSecondary)));
    }
    updateViewportMargins();
    layoutHeader();
    layoutFooter();
    if (selectionMode_ == collections::SelectionMode::Single) syncSelectionIndicator(false);
    update();
}

void ListView::updateViewportMargins() {
    const int top = (header_ && !header_->isHidden()) ? header_->sizeHint().height() + 8 : 0;
    const int bottom = (footer_ && !footer_->isHidden()) ? footer_->sizeHint().height() + 8 : 0;
    setViewportMargins(0, top, 0, bottom);
}

void ListView::layoutHeader() {
    if (!header_ || header_->isHidden()) return;
    header_->setGeometry(0, 0, width(), header_->sizeHint().height() + 8);
    header_->raise();
}

void ListView::layoutFooter() {
    if (!footer_ || footer_->isHidden()) return;
    const int h = footer_->sizeHint().height() + 8;
    footer_->setGeometry(0, height() - h, width(), h);
    footer_->raise();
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
    if (!vBar_ || !detail::syncOverlayScrollBar(vBar_, verticalScrollBar())) return;
    const QRect r = rect();
    const int top = (header_ && !header_->isHidden()) ? header_->geometry().bottom() : r.top();
    const int thickness = vBar_->thickness();
    const int h = r.bottom() - top - 4;
    vBar_->setGeometry(r.right() - thickness - 1, top + 2, thickness, h >= 1 ? h : 0);
    vBar_->raise();
}

void ListView::layoutHorizontalScrollBar() {
    hideNativeScrollBars();
    if (!hBar_ || !detail::syncOverlayScrollBar(hBar_, horizontalScrollBar())) return;
    const QRect r = rect();
    const int thickness = hBar_->thickness();
    const int w = r.width() - 4;
    hBar_->setGeometry(r.left() + 2, r.bottom() - thickness + 1, w >= 1 ? w : 0, thickness);
    hBar_->raise();
}

// ---- mouse ------------------------------------------------------------------

void ListView::setPressedHighlightRow(int row) {
    if (row == pressedHighlightRow_) return;
    pressedHighlightRow_ = row;
    repaintViewport();
}

void ListView::mousePressEvent(QMouseEvent* event) {
    pressedRow_ = -1;
    setPressedHighlightRow(-1);
    dragRow_ = -1;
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
    pressedRow_ = index.row();
    setPressedHighlightRow(index.row());
    pressPos_ = pos;
    if (canReorderItems_) dragRow_ = index.row();
    setFocus(Qt::MouseFocusReason);
    QPointer<ListView> guard(this);
    emit pressed(index);
    if (guard) event->accept();
}

void ListView::mouseMoveEvent(QMouseEvent* event) {
    if (handleReorderMove(event)) return;
    if (pressedRow_ < 0 || !(event->buttons() & Qt::LeftButton)) {
        QListView::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const QModelIndex index = indexAt(event->position().toPoint());
    setPressedHighlightRow(usableIndex(index) ? index.row() : -1);
}

void ListView::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging_ && event->button() == Qt::LeftButton) {
        finishReorderDrop();
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && pressedRow_ >= 0) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (usableIndex(index) && index.row() == pressedRow_) {
            applyClickSelection(index, event->modifiers());
            QPointer<ListView> guard(this);
            emit clicked(index);
            if (!guard) return;
        }
        pressedRow_ = -1;
        setPressedHighlightRow(-1);
        dragRow_ = -1;
        event->accept();
        return;
    }
    if (canReorderItems_) {
        pressedRow_ = -1;
        setPressedHighlightRow(-1);
        dragRow_ = -1;
    }
    QListView::mouseReleaseEvent(event);
}

void ListView::enterEvent(QEnterEvent* event) {
    if (!viewportHovered_) {
        viewportHovered_ = true;
        emit viewportHoveredChanged();
    }
    QWidget::enterEvent(event);
}

void ListView::leaveEvent(QEvent* event) {
    if (viewportHovered_) {
        viewportHovered_ = false;
        emit viewportHoveredChanged();
    }
    if (pressedRow_ >= 0 && pressedHighlightRow_ != -1) setPressedHighlightRow(-1);
    QWidget::leaveEvent(event);
}

void ListView::applyClickSelection(const QModelIndex& index, Qt::KeyboardModifiers modifiers) {
    QItemSelectionModel* sm = selectionModel();
    if (!sm || !usableIndex(index)) return;
    const Qt::ItemFlags flags = index.model()->flags(index);
    if (!flags.testFlag(Qt::ItemIsEnabled) || !flags.testFlag(Qt::ItemIsSelectable)) return;
    using SM = QItemSelectionModel;
    const bool ctrl = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    switch (selectionMode_) {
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
        if (backgroundVisible_) {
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
        if ((!model() || model()->rowCount(rootIndex()) == 0) && !placeholderText_.isEmpty()) {
            painter.setPen(colors.textTertiary);
            painter.setFont(roleFont(fontRole_));
            painter.drawText(vr, Qt::AlignCenter, placeholderText_);
        }
    }

    paintingWithOffsets_ = !reorderOffsets_.isEmpty();
    QListView::paintEvent(event);
    paintingWithOffsets_ = false;

    QPainter painter(vp);
    painter.setRenderHint(QPainter::Antialiasing);
    if (pressedRow_ >= 0 && pressedHighlightRow_ >= 0) paintPressedRow(&painter);
    if (!dragging_) {
        paintSelectionIndicators(&painter);
    } else {
        paintReorderFeedback(&painter);
    }
    if (borderVisible_ || backgroundVisible_) {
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
    if (borderVisible_) {
        QPen pen(colors.strokeDefault, 1, Qt::SolidLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(vr).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    }
}

void ListView::paintPressedRow(QPainter* painter) {
    if (!model() || pressedHighlightRow_ < 0 || pressedHighlightRow_ >= model()->rowCount(rootIndex())) return;
    const QModelIndex index = model()->index(pressedHighlightRow_, modelColumn(), rootIndex());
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
    option.state.setFlag(QStyle::State_Sunken, pressedHighlightRow_ == pressedRow_);
    option.state.setFlag(QStyle::State_Active, hasFocus());
    if (QAbstractItemDelegate* delegate = itemDelegate()) delegate->paint(painter, option, index);
}

// ---- scrolling and geometry -------------------------------------------------

void ListView::wheelEvent(QWheelEvent* event) {
    overscroll_->handleWheel(event);
}

int ListView::horizontalOffset() const {
    const int base = QListView::horizontalOffset();
    if (overscroll_ && flow() == QListView::LeftToRight) return base - int(std::round(overscroll_->offset()));
    return base;
}

int ListView::verticalOffset() const {
    const int base = QListView::verticalOffset();
    if (overscroll_ && flow() == QListView::TopToBottom) return base - int(std::round(overscroll_->offset()));
    return base;
}

void ListView::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    if (selectionMode_ == collections::SelectionMode::Single) {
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
    if (selectionMode_ == collections::SelectionMode::Single) {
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
    if (selectionMode_ == collections::SelectionMode::Single) {
        moveSelectionIndicator(indicatorIndex(), QModelIndex());
        syncSelectionIndicator(true);
    } else if (selectionMode_ == collections::SelectionMode::Multiple ||
               selectionMode_ == collections::SelectionMode::Extended) {
        updateRowSelectionAnimations(QItemSelection(), QItemSelection());
    }
    QTimer::singleShot(0, this, [this] {
        layoutVerticalScrollBar();
        layoutHorizontalScrollBar();
        if (selectionMode_ == collections::SelectionMode::Single) {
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
    if (selectionMode_ == collections::SelectionMode::Single) moveSelectionIndicator(indicatorIndex(), QModelIndex());
}

void ListView::connectModelSignals(QAbstractItemModel* m) {
    const auto reset = [this] { resetSelectionIndicator(); };
    const auto sync = [this] {
        if (selectionMode_ == collections::SelectionMode::Single) {
            syncSelectionIndicator(true);
        } else {
            repaintViewport();
        }
    };
    modelConnections_[0] = connect(m, &QAbstractItemModel::modelAboutToBeReset, this, reset);
    modelConnections_[1] = connect(m, &QAbstractItemModel::modelReset, this, reset);
    modelConnections_[2] = connect(m, &QAbstractItemModel::rowsAboutToBeRemoved, this, reset);
    modelConnections_[3] = connect(m, &QAbstractItemModel::rowsMoved, this, sync);
    modelConnections_[4] = connect(m, &QAbstractItemModel::layoutChanged, this, sync);
}

void ListView::disconnectModelSignals() {
    for (QMetaObject::Connection& c : modelConnections_) {
        disconnect(c);
        c = QMetaObject::Connection();
    }
}

void ListView::setSelectionModel(QItemSelectionModel* sm) {
    resetSelectionIndicator();
    QAbstractItemView::setSelectionModel(sm);
    if (selectionMode_ == collections::SelectionMode::Single) moveSelectionIndicator(indicatorIndex(), QModelIndex());
}

void ListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QListView::selectionChanged(selected, deselected);
    if (selectionMode_ == collections::SelectionMode::Single) {
        moveSelectionIndicator(indicatorIndex(), QModelIndex());
    } else {
        updateRowSelectionAnimations(selected, deselected);
    }
}

void ListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QListView::currentChanged(current, previous);
    if (selectionMode_ == collections::SelectionMode::Single) moveSelectionIndicator(indicatorIndex(), previous);
}

// ---- selection indicator ----------------------------------------------------

void ListView::setSelectedIndicatorProgress(double progress) {
    const double x = std::clamp(progress, 0.0, 1.0);
    if (qFuzzyCompare(selectedIndicatorProgress_ + 1.0, x + 1.0)) return;
    selectedIndicatorProgress_ = x;
    emit selectedIndicatorProgressChanged();
}

void ListView::setMotionDirection(IndicatorMotionDirection direction) {
    if (direction == motionDirection_) return;
    motionDirection_ = direction;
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
    if (indicatorTarget_.isValid() && QModelIndex(indicatorTarget_) == index) {
        syncSelectionIndicator(false);
        return;
    }
    QModelIndex from = indicatorTarget_;
    if (!from.isValid() && previous.isValid()) from = previous;
    IndicatorMotionDirection direction = IndicatorMotionDirection::None;
    bool animate = false;
    if (from.isValid() && isIndicatorIndexUsable(from)) {
        direction = motionDirectionBetween(from, index);
        animate = direction != IndicatorMotionDirection::None && !dragging_;
    }
    indicatorSource_ = animate ? QPersistentModelIndex(from) : QPersistentModelIndex();
    indicatorTarget_ = index;
    setMotionDirection(animate ? direction : IndicatorMotionDirection::None);
    restartIndicatorAnimation(animate && selectedIndicatorAnimationEnabled_);
}

void ListView::restartIndicatorAnimation(bool animate) {
    indicatorAnimation_->stop();
    if (animate) {
        setSelectedIndicatorProgress(0.0);
        indicatorAnimation_->setStartValue(0.0);
        indicatorAnimation_->setEndValue(1.0);
        fluent::startAnimation(indicatorAnimation_, motionTokens().normalDuration, selectedIndicatorAnimationEnabled_,
                               QAbstractAnimation::KeepWhenStopped);
    } else {
        setSelectedIndicatorProgress(1.0);
        repaintViewport();
    }
}

void ListView::syncSelectionIndicator(bool snap) {
    if (indicatorTarget_.isValid()) {
        if (indicatorRectFor(indicatorTarget_).isEmpty()) {
            resetSelectionIndicator();
            return;
        }
        if (snap || !indicatorSource_.isValid()) {
            indicatorSource_ = QPersistentModelIndex();
            setMotionDirection(IndicatorMotionDirection::None);
            indicatorAnimation_->stop();
            setSelectedIndicatorProgress(1.0);
        } else if (indicatorRectFor(indicatorSource_).isEmpty()) {
            indicatorSource_ = QPersistentModelIndex();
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
    if (indicatorAnimation_) indicatorAnimation_->stop();
    clearRowSelectionAnimations();
    indicatorSource_ = QPersistentModelIndex();
    indicatorTarget_ = QPersistentModelIndex();
    setMotionDirection(IndicatorMotionDirection::None);
    setSelectedIndicatorProgress(1.0);
    repaintViewport();
}

QRectF ListView::currentIndicatorRect(double progress) const {
    if (!selectionIndicatorVisible_ || selectionMode_ != collections::SelectionMode::Single ||
        !indicatorTarget_.isValid())
        return QRectF();
    const QRectF to = indicatorRectFor(indicatorTarget_);
    if (to.isEmpty()) return QRectF();
    if (indicatorSource_.isValid() && motionDirection_ != IndicatorMotionDirection::None) {
        const QRectF from = indicatorRectFor(indicatorSource_);
        if (!from.isEmpty()) {
            const double t = std::clamp(progress, 0.0, 1.0);
            if (qFuzzyCompare(t + 1.0, 2.0)) return to;
            if (qFuzzyCompare(t + 1.0, 1.0)) return from;
            return interpolateIndicatorRect(from, to, t, motionDirection_);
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
    if (!selectionIndicatorVisible_ || !themeColors().accentDefault.isValid() || !selectionModel()) return;
    switch (selectionMode_) {
        case collections::SelectionMode::Single:
            paintIndicatorPill(painter, currentIndicatorRect(selectedIndicatorProgress_), 1.0);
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
    if (!selectionIndicatorVisible_ || !model() || row < 0 || row >= model()->rowCount(rootIndex())) return QRectF();
    const QModelIndex index = model()->index(row, 0, rootIndex());
    if (!selectionModel() || !selectionModel()->isSelected(index)) return QRectF();
    const QRectF r = indicatorRectFor(index);
    if (r.isEmpty()) return QRectF();
    switch (selectionMode_) {
        case collections::SelectionMode::Single:
            return QModelIndex(indicatorTarget_) == index ? currentIndicatorRect(progress) : QRectF();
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
    QVariantAnimation* animation = rowSelectionAnimations_.value(QPersistentModelIndex(index), nullptr);
    return animation ? animation->currentValue().toDouble() : 1.0;
}

void ListView::startRowSelectionAnimation(const QModelIndex& index) {
    if (!index.isValid() || index.column() != 0 || !selectedIndicatorAnimationEnabled_) return;
    const QPersistentModelIndex key(index);
    if (rowSelectionAnimations_.contains(key)) return;
    auto* animation = new QVariantAnimation(this);
    animation->setEasingCurve(motionTokens().easeOutCubic);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    rowSelectionAnimations_.insert(key, animation);
    connect(animation, &QVariantAnimation::valueChanged, this, [this] { repaintViewport(); });
    connect(animation, &QVariantAnimation::finished, this, [this, animation] {
        for (auto it = rowSelectionAnimations_.begin(); it != rowSelectionAnimations_.end(); ++it) {
            if (it.value() == animation) {
                rowSelectionAnimations_.erase(it);
                break;
            }
        }
        animation->deleteLater();
        repaintViewport();
    });
    fluent::startAnimation(animation, motionTokens().fastDuration, selectedIndicatorAnimationEnabled_,
                           QAbstractAnimation::KeepWhenStopped);
}

void ListView::updateRowSelectionAnimations(const QItemSelection& selected, const QItemSelection& deselected) {
    QItemSelectionModel* sm = selectionModel();
    if ((selectionMode_ != collections::SelectionMode::Multiple &&
         selectionMode_ != collections::SelectionMode::Extended) ||
        !sm) {
        clearRowSelectionAnimations();
        return;
    }
    const auto drop = [](QVariantAnimation* animation) {
        QObject::disconnect(animation, nullptr, nullptr, nullptr);
        animation->stop();
        animation->deleteLater();
    };
    for (auto it = rowSelectionAnimations_.begin(); it != rowSelectionAnimations_.end();) {
        if (!it.key().isValid() || it.key().model() != model() || !sm->isSelected(it.key())) {
            drop(it.value());
            it = rowSelectionAnimations_.erase(it);
        } else {
            ++it;
        }
    }
    for (const QModelIndex& index : deselected.indexes()) {
        if (QVariantAnimation* animation = rowSelectionAnimations_.take(QPersistentModelIndex(index))) drop(animation);
    }
    for (const QModelIndex& index : selected.indexes()) {
        if (index.isValid() && index.column() == 0 && sm->isSelected(index)) startRowSelectionAnimation(index);
    }
    if (sm->selectedIndexes().isEmpty()) clearRowSelectionAnimations();
    repaintViewport();
}

void ListView::clearRowSelectionAnimations() {
    for (QVariantAnimation* animation : std::as_const(rowSelectionAnimations_)) {
        QObject::disconnect(animation, nullptr, nullptr, nullptr);
        animation->stop();
        animation->deleteLater();
    }
    rowSelectionAnimations_.clear();
}

// ---- drag reorder -----------------------------------------------------------

bool ListView::handleReorderMove(QMouseEvent* event) {
    if (!canReorderItems_ || dragRow_ < 0 || !(event->buttons() & Qt::LeftButton)) return false;
    const QPoint pos = event->position().toPoint();
    if (!dragging_) {
        if ((pos - pressPos_).manhattanLength() < QApplication::startDragDistance()) return false;
        dragPixmap_ = makeDragPixmap(dragRow_);
        dragging_ = true;
        setPressedHighlightRow(-1);
        if (selectionMode_ == collections::SelectionMode::Single) syncSelectionIndicator(true);
    }
    dragPos_ = pos;
    const int row = dropRowAt(pos);
    if (row != dropRow_) {
        dropRow_ = row;
        animateReorderDisplacements();
    }
    repaintViewport();
    event->accept();
    return true;
}

void ListView::finishReorderDrop() {
    QAbstractItemModel* m = model();
    const bool changesOrder = !(dragRow_ < dropRow_ ? dropRow_ == dragRow_ + 1 : dropRow_ == dragRow_);
    if (dropRow_ >= 0 && dragRow_ >= 0 && m && changesOrder && dragRow_ < m->rowCount(rootIndex())) {
        const int from = dragRow_;
        const int final = dragRow_ < dropRow_ ? dropRow_ - 1 : dropRow_;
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
    dragging_ = false;
    pressedRow_ = -1;
    setPressedHighlightRow(-1);
    dragRow_ = -1;
    dropRow_ = -1;
    dragPixmap_ = QPixmap();
    clearReorderDisplacements();
    if (selectionMode_ == collections::SelectionMode::Single) {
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
    if (dragging_) {
        for (int i = 0; i < n; ++i) {
            if (i == dragRow_) continue;
            const QRect rect = QListView::visualRect(model()->index(i, 0, rootIndex()))
                                   .translated(0, int(std::round(reorderOffsets_.value(i, 0.0))));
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
    if (dragRow_ < 0 || dropRow_ < 0 || !model()) {
        clearReorderDisplacements();
        return;
    }
    const int n = model()->rowCount(rootIndex());
    const int h = QListView::visualRect(model()->index(dragRow_, 0, rootIndex())).height();
    if (h < 1 || n < 1) return;
    const int duration = motionTokens().fastDuration;
    for (int i = 0; i < n; ++i) {
        double target = 0.0;
        if (i != dragRow_) {
            if (dragRow_ < i && i < dropRow_)
                target = -h;
            else if (dropRow_ <= i && i < dragRow_)
                target = h;
        }
        const double current = reorderOffsets_.value(i, 0.0);
        if (QVariantAnimation* running = reorderAnimations_.take(i)) {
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
            reorderOffsets_[i] = value.toDouble();
            repaintViewport();
        });
        connect(animation, &QVariantAnimation::finished, this, [this, i, target, animation] {
            reorderOffsets_[i] = target;
            animation->deleteLater();
            if (reorderAnimations_.value(i) == animation) reorderAnimations_.remove(i);
        });
        reorderAnimations_.insert(i, animation);
        fluent::startAnimation(animation, duration, true, QAbstractAnimation::DeleteWhenStopped);
    }
}

void ListView::clearReorderDisplacements() {
    for (QVariantAnimation* animation : std::as_const(reorderAnimations_)) {
        QObject::disconnect(animation, nullptr, this, nullptr);
        animation->stop();
        animation->deleteLater();
    }
    reorderAnimations_.clear();
    reorderOffsets_.clear();
    repaintViewport();
}

QRect ListView::visualRect(const QModelIndex& index) const {
    QRect rect = QListView::visualRect(index);
    if (!paintingWithOffsets_ || !index.isValid()) return rect;
    if (dragging_ && index.row() == dragRow_) {
        rect.moveTop(-2 * rect.height());
        return rect;
    }
    return rect.translated(0, int(std::round(reorderOffsets_.value(index.row(), 0.0))));
}

void ListView::paintReorderFeedback(QPainter* painter) {
    const int w = viewport()->width();
    if (dropRow_ >= 0 && model()) {
        paintingWithOffsets_ = !reorderOffsets_.isEmpty();
        const int n = model()->rowCount(rootIndex());
        const int y = dropRow_ < n ? visualRect(model()->index(dropRow_, 0, rootIndex())).top()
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
        paintingWithOffsets_ = false;
    }
    if (!dragPixmap_.isNull()) {
        painter->save();
        painter->setOpacity(0.85);
        const int h = int(std::round(dragPixmap_.height() / dragPixmap_.devicePixelRatio()));
        painter->drawPixmap(QPoint(0, dragPos_.y() - h / 2), dragPixmap_);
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
