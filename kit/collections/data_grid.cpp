/*
 * Turns QTableView into the kit's data grid. The native scroll bars are switched off but still
 * carry range and value, while overlay kit bars are laid out over the viewport whenever that
 * range, the scroll position or the size changes. A transparent child widget draws the rounded
 * border; layoutScrollBars raises it first and the bars after it, so the outline sits above the
 * cells and below the bars. Model signals all flow into modelContentChanged, which refreshes the
 * placeholder-driven accessible description, repaints the viewport and both headers, and defers
 * scroll-bar layout. The grid also tracks a hover row and can hand edge wheel events to its
 * parent.
 */
#include "kit/collections/data_grid.h"

#include <QAccessible>
#include <QAccessibleEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>

#include "kit/accessibility/accessible_events.h"
#include "kit/collections/data_grid_accessible.h"
#include "kit/collections/data_grid_cell_delegate.h"
#include "kit/collections/data_grid_header_view.h"
#include "kit/collections/item_view_support.h"
#include "kit/collections/overlay_scroll_bar.h"
#include "kit/core/painting.h"
#include "kit/scrolling/scroll_bar.h"

namespace fluent::collections {

namespace detail {

// The grid's rounded outline, above the viewport and below the kit bars.
class DataGridFrameOverlay : public QWidget {
public:
    explicit DataGridFrameOverlay(DataGrid* grid) : QWidget(grid), m_grid(grid) {}
    ~DataGridFrameOverlay() override = default;

protected:
    void paintEvent(QPaintEvent*) override {
        // The QPointer turns null if the grid is destroyed first, and a hidden border draws
        // nothing.
        if (!m_grid || !m_grid->borderVisible()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(m_grid->themeColors().strokeCard, 1, Qt::SolidLine));
        const double radius = m_grid->radiusTokens().control;
        // The half-pixel inset keeps the 1 px outline inside the widget and on pixel boundaries.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }

private:
    QPointer<DataGrid> m_grid;
};

}  // namespace detail

class DataGridPrivate {
public:
    explicit DataGridPrivate(DataGrid* grid) : q(grid) {}

    void applyTheme();
    void connectModel(QAbstractItemModel* model);
    void disconnectModel();
    void modelContentChanged();
    bool shouldShowPlaceholder() const;
    void updateAccessibleDescription();
    void setHoverRow(int row);
    QRect rowBand(int row) const;
    void layoutScrollBars();
    void repaintAll();

    DataGrid* const q;
    SelectionMode selectionMode = SelectionMode::Single;
    QString placeholderText;
    bool borderVisible = true;
    bool backgroundVisible = true;
    bool scrollChainingEnabled = false;
    // -1 means no row is hovered.
    int hoverRow = -1;
    // The description the grid itself last set, used to tell its own text apart from one set by
    // the user.
    QString lastAccessibleDescription;
    QList<QMetaObject::Connection> modelConnections;
    detail::DataGridFrameOverlay* overlay = nullptr;
    fluent::scrolling::ScrollBar* vBar = nullptr;
    fluent::scrolling::ScrollBar* hBar = nullptr;
};

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), d(std::make_unique<DataGridPrivate>(this)) {
    detail::installDataGridAccessibleFactory();
    setObjectName(QStringLiteral("OmbrekitDataGrid"));

    setHorizontalHeader(new detail::DataGridHeaderView(Qt::Horizontal, this));
    setVerticalHeader(new detail::DataGridHeaderView(Qt::Vertical, this));

    setFrameStyle(0);
    setAlternatingRowColors(false);
    setCornerButtonEnabled(false);
    // The native bars stay hidden while still driving scrolling; the kit bars created below are
    // laid out over the viewport instead.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // The base class is called directly so the view starts in single selection, matching the
    // private default of SelectionMode::Single.
    QAbstractItemView::setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAttribute(Qt::WA_MouseTracking);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_MouseTracking);
    viewport()->setAutoFillBackground(false);
    setShowGrid(false);
    setWordWrap(false);

    QHeaderView* columns = horizontalHeader();
    columns->setDefaultSectionSize(120);
    columns->setMinimumSectionSize(56);
    columns->setFixedHeight(36);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setSectionsMovable(true);
    QHeaderView* rows = verticalHeader();
    rows->setDefaultSectionSize(36);
    rows->setMinimumSectionSize(32);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setFixedWidth(40);
    // The row header keeps its size settings but stays hidden.
    rows->hide();

    setItemDelegate(new detail::DataGridCellDelegate(this));

    d->vBar = detail::createOverlayScrollBar(Qt::Vertical, this, verticalScrollBar(),
                                             QStringLiteral("fluentDataGridVerticalScrollBar"));
    d->hBar = detail::createOverlayScrollBar(Qt::Horizontal, this, horizontalScrollBar(),
                                             QStringLiteral("fluentDataGridHorizontalScrollBar"));
    // A change in scroll range, such as rows added or a resize, changes whether and where the kit
    // bars appear.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { d->layoutScrollBars(); });
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { d->layoutScrollBars(); });

    d->overlay = new detail::DataGridFrameOverlay(this);
    // The overlay ignores the mouse so clicks and hover reach the viewport below it, and it has no
    // background so only its outline shows.
    d->overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    d->overlay->setAttribute(Qt::WA_NoSystemBackground);
    d->overlay->setAutoFillBackground(false);
    d->overlay->setFocusPolicy(Qt::NoFocus);
    d->overlay->setGeometry(rect());

    d->applyTheme();
    d->layoutScrollBars();
}

DataGrid::~DataGrid() {
    // The model connections call into the private state, so they are cut before that state is
    // destroyed.
    d->disconnectModel();
    // The base destructors still run after the private state is gone.
    verticalScrollBar()->disconnect(this);
    horizontalScrollBar()->disconnect(this);
}

// ---- properties -------------------------------------------------------------

SelectionMode DataGrid::selectionMode() const {
    return d->selectionMode;
}

QString DataGrid::placeholderText() const {
    return d->placeholderText;
}

bool DataGrid::borderVisible() const {
    return d->borderVisible;
}

bool DataGrid::backgroundVisible() const {
    return d->backgroundVisible;
}

bool DataGrid::scrollChainingEnabled() const {
    return d->scrollChainingEnabled;
}

int DataGrid::hoverRow() const {
    return d->hoverRow;
}

fluent::scrolling::ScrollBar* DataGrid::fluentVerticalScrollBar() const {
    return d->vBar;
}

fluent::scrolling::ScrollBar* DataGrid::fluentHorizontalScrollBar() const {
    return d->hBar;
}

QWidget* DataGrid::frameOverlayForTesting() const {
    return d->overlay;
}

void DataGrid::setSelectionMode(collections::SelectionMode mode) {
    // Each setter returns early when the value is unchanged, so the change signal fires only on a
    // real change.
    if (mode == d->selectionMode) return;
    d->selectionMode = mode;
    detail::applySelectionMode(this, mode);
    emit selectionModeChanged();
}

void DataGrid::setPlaceholderText(const QString& text) {
    if (text == d->placeholderText) return;
    // The placeholder text feeds the accessible description, so it is refreshed along with the
    // repaint.
    d->placeholderText = text;
    d->updateAccessibleDescription();
    viewport()->update();
    emit placeholderTextChanged();
}

void DataGrid::setBorderVisible(bool visible) {
    if (visible == d->borderVisible) return;
    d->borderVisible = visible;
    // Hiding the overlay removes the border, and paintEvent checks the flag as well.
    d->overlay->setVisible(visible);
    d->overlay->update();
    emit borderVisibleChanged();
}

void DataGrid::setBackgroundVisible(bool visible) {
    if (visible == d->backgroundVisible) return;
    d->backgroundVisible = visible;
    // The surface colour depends on this flag, so the palettes are rebuilt.
    d->applyTheme();
    viewport()->update();
    emit backgroundVisibleChanged();
}

void DataGrid::setScrollChainingEnabled(bool enabled) {
    if (enabled == d->scrollChainingEnabled) return;
    d->scrollChainingEnabled = enabled;
    emit scrollChainingEnabledChanged();
}

// ---- theme ------------------------------------------------------------------

void DataGridPrivate::applyTheme() {
    const ThemeColors& colors = q->themeColors();
    // A hidden background makes base, alternate base and window transparent, so the parent shows
    // through.
    const QColor surface = backgroundVisible ? colors.bgLayer : QColor(Qt::transparent);
    QPalette pal = q->palette();
    for (int g = 0; g < QPalette::NColorGroups; ++g) {
        const auto group = QPalette::ColorGroup(g);
        for (const auto role : {QPalette::Base, QPalette::AlternateBase, QPalette::Window})
            pal.setColor(group, role, surface);
        pal.setColor(group, QPalette::Text, colors.textPrimary);
        pal.setColor(group, QPalette::WindowText, colors.textPrimary);
        pal.setColor(group, QPalette::Highlight, colors.subtleSecondary);
        pal.setColor(group, QPalette::HighlightedText, colors.textPrimary);
    }
    // The disabled overrides come after the loop, which had given the disabled group the normal
    // colours as well.
    pal.setColor(QPalette::Disabled, QPalette::Text, colors.textDisabled);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, colors.textDisabled);
    pal.setColor(QPalette::Disabled, QPalette::Highlight, colors.accentDisabled);
    q->setPalette(pal);
    q->viewport()->setPalette(pal);

    QPalette headerPal = pal;
    for (int g = 0; g < QPalette::NColorGroups; ++g) {
        headerPal.setColor(QPalette::ColorGroup(g), QPalette::Button, colors.bgLayerAlt);
        headerPal.setColor(QPalette::ColorGroup(g), QPalette::ButtonText, colors.textSecondary);
    }
    // Both headers share a demi-bold caption font and the alternate layer colour, while the cells
    // use the body font.
    QFont headerFont = typographyFont(q->typography(Typography::FontRole::Caption));
    headerFont.setWeight(QFont::DemiBold);
    for (QHeaderView* header : {q->horizontalHeader(), q->verticalHeader()}) {
        header->setPalette(headerPal);
        header->setFont(headerFont);
    }
    q->setFont(typographyFont(q->typography(Typography::FontRole::Body)));
}

void DataGrid::onThemeChanged() {
    d->applyTheme();
    viewport()->update();
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
    d->overlay->update();
}

// ---- model ------------------------------------------------------------------

void DataGrid::setModel(QAbstractItemModel* newModel) {
    // Setting the current model again does nothing, so no reset event is posted and no connections
    // are duplicated.
    if (newModel == model()) return;
    // The old model's connections are cut before the base class switches models, so signals from
    // the old model no longer reach the grid.
    d->disconnectModel();
    const bool wasVisible = isVisible();
    QTableView::setModel(newModel);
    d->setHoverRow(-1);
    // The accessible model-reset is sent only for a visible grid and on the next event-loop turn;
    // the weak pointer drops it if the model was destroyed or replaced in the meantime.
    if (wasVisible) {
        QPointer<QAbstractItemModel> weak(newModel);
        QTimer::singleShot(0, this, [this, weak] {
            if (!weak || weak != model()) return;
            QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
            if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(this)) {
                // The table interface is told about the reset before the event is posted.
                if (QAccessibleTableInterface* table = iface->tableInterface()) table->modelChange(&event);
            }
            accessibility::detail::postAccessibleEvent(&event);
        });
    }
    d->connectModel(newModel);
    d->modelContentChanged();
}

void DataGrid::setSelectionModel(QItemSelectionModel* selectionModel) {
    QTableView::setSelectionModel(selectionModel);
    viewport()->update();
}

void DataGridPrivate::connectModel(QAbstractItemModel* model) {
    if (!model) return;
    // Every structural, data and header change, and the model's destruction, funnels into one
    // refresh. A destroyed model can then show the placeholder. A null model gets no connections.
    const auto changed = [this] { modelContentChanged(); };
    modelConnections << QObject::connect(model, &QAbstractItemModel::modelReset, q, changed)
                     << QObject::connect(model, &QAbstractItemModel::layoutChanged, q, changed)
                     << QObject::connect(model, &QAbstractItemModel::rowsInserted, q, changed)
                     << QObject::connect(model, &QAbstractItemModel::rowsRemoved, q, changed)
                     << QObject::connect(model, &QAbstractItemModel::columnsInserted, q, changed)
                     << QObject::connect(model, &QAbstractItemModel::columnsRemoved, q, changed)
                     << QObject::connect(model, &QAbstractItemModel::dataChanged, q, changed)
                     << QObject::connect(model, &QAbstractItemModel::headerDataChanged, q, changed)
                     << QObject::connect(model, &QObject::destroyed, q, changed);
}

void DataGridPrivate::disconnectModel() {
    for (const QMetaObject::Connection& c : std::as_const(modelConnections)) QObject::disconnect(c);
    modelConnections.clear();
}

void DataGridPrivate::modelContentChanged() {
    updateAccessibleDescription();
    repaintAll();
    // Scroll-bar layout runs on the next event-loop turn rather than inside the model's signal.
    QTimer::singleShot(0, q, [this] { layoutScrollBars(); });
}

void DataGridPrivate::repaintAll() {
    q->viewport()->update();
    q->horizontalHeader()->viewport()->update();
    q->verticalHeader()->viewport()->update();
}

// ---- placeholder and accessible description ---------------------------------

bool DataGridPrivate::shouldShowPlaceholder() const {
    if (placeholderText.isEmpty()) return false;
    const QAbstractItemModel* m = q->model();
    // The placeholder shows only with non-empty text and no model, no rows or no columns.
    return !m || m->rowCount() <= 0 || m->columnCount() <= 0;
}

void DataGridPrivate::updateAccessibleDescription() {
    const QString current = q->accessibleDescription();
    // A description the grid did not set is the user's own.
    if (!current.isEmpty() && current != lastAccessibleDescription) return;
    const QString wanted = shouldShowPlaceholder() ? placeholderText : QString();
    // When the wanted text is already present, it is only recorded and no event is sent.
    if (wanted == current) {
        lastAccessibleDescription = wanted;
        return;
    }
    q->setAccessibleDescription(wanted);
    lastAccessibleDescription = wanted;
    accessibility::detail::notifyAccessibleEvent(q, QAccessible::DescriptionChanged);
}

// ---- hover row --------------------------------------------------------------

QRect DataGridPrivate::rowBand(int row) const {
    const QAbstractItemModel* m = q->model();
    // Rows outside the model give a null rectangle, which uniting and the null check in
    // setHoverRow then ignore.
    if (!m || row < 0 || row >= m->rowCount(q->rootIndex())) return QRect();
    return QRect(0, q->rowViewportPosition(row), q->viewport()->width(), q->rowHeight(row));
}

void DataGridPrivate::setHoverRow(int row) {
    if (row == hoverRow) return;
    const QRect before = rowBand(hoverRow);
    hoverRow = row;
    // Old and new bands are repainted as one rectangle grown by 1 px up and down. Moving from row
    // 2 to row 5 repaints everything from row 2 through row 5. When neither row is valid nothing
    // is repainted.
    const QRect dirty = before.united(rowBand(row));
    if (dirty.isNull()) return;
    q->viewport()->update(dirty.adjusted(0, -1, 0, 1));
}

void DataGrid::mouseMoveEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Pointing at empty space below or beside the cells clears the hover.
    d->setHoverRow(index.isValid() ? index.row() : -1);
    QTableView::mouseMoveEvent(event);
}

void DataGrid::leaveEvent(QEvent* event) {
    d->setHoverRow(-1);
    QTableView::leaveEvent(event);
}

// ---- scroll bars ------------------------------------------------------------

void DataGridPrivate::layoutScrollBars() {
    // Guards calls made before both kit bars exist.
    if (!vBar || !hBar) return;
    // The overlay goes up first and the bars after it, so the bars end on top.
    overlay->raise();
    const QRect v = q->viewport()->geometry();
    detail::layoutOverlayVerticalBar(q, vBar, v.top(), 2);
    detail::layoutOverlayHorizontalBar(q, hBar, v.left(), 2);
    vBar->raise();
    hBar->raise();
}

void DataGrid::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (d->scrollChainingEnabled && delta != 0) {
        const QScrollBar* bar = verticalScrollBar();
        // At the edge the wheel belongs to whatever scrolls around the grid.
        if ((delta > 0 && bar->value() <= bar->minimum()) || (delta < 0 && bar->value() >= bar->maximum())) {
            event->ignore();
            return;
        }
    }
    // After scrolling, the bars are laid out again for the new position.
    QAbstractScrollArea::wheelEvent(event);
    d->layoutScrollBars();
}

void DataGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    d->layoutScrollBars();
}

void DataGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    // The border overlay always covers the whole grid, headers included.
    d->overlay->setGeometry(rect());
    d->overlay->raise();
    d->layoutScrollBars();
}

void DataGrid::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    d->layoutScrollBars();
    // The bars are laid out now, and again on the next event-loop turn after the pending layout
    // for the shown widget has run.
    QTimer::singleShot(0, this, [this] { d->layoutScrollBars(); });
}

// ---- keyboard ---------------------------------------------------------------

void DataGrid::keyPressEvent(QKeyEvent* event) {
    // F2 opens the editor only when the key trigger is enabled and there is a current cell; if
    // edit refuses, the key goes on to the default handling.
    if (event->key() == Qt::Key_F2 && editTriggers().testFlag(QAbstractItemView::EditKeyPressed) &&
        currentIndex().isValid()) {
        if (edit(currentIndex(), QAbstractItemView::EditKeyPressed, event)) {
            event->accept();
            return;
        }
    }
    QAbstractItemView::keyPressEvent(event);
}

// ---- painting ---------------------------------------------------------------

void DataGrid::paintEvent(QPaintEvent* event) {
    const ThemeColors& colors = themeColors();
    {
        QPainter painter(viewport());
        detail::paintItemViewSurface(&painter, this, d->backgroundVisible, colors.bgLayer);
    }
    QTableView::paintEvent(event);
    // The placeholder is painted after the cells, inset by the placeholder margin on every side.
    if (!d->shouldShowPlaceholder()) return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area =
        viewport()->rect().adjusted(kPlaceholderMargin, kPlaceholderMargin, -kPlaceholderMargin, -kPlaceholderMargin);
    detail::paintPlaceholder(&painter, area, d->placeholderText, typographyFont(typography(Typography::FontRole::Body)),
                             colors.textTertiary, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap);
}

}  // namespace fluent::collections
