/*
 * Implements the chart widget's state and event handling, with ChartViewPrivate holding the series
 * entries, current point, hover, readout and range state. Setters and model signals all funnel
 * into invalidate. It marks the layout dirty, dismisses any readout and schedules a repaint,
 * either at once or through the single-shot frame timer. Mouse moves and presses hit-test only
 * while the layout is clean, and keys move the current point across series and rows. Ctrl+wheel
 * replaces the automatic x range with an explicit one, which Escape restores.
 */
#include "kit/charts/chart_view.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>

#include "kit/accessibility/accessible_events.h"
#include "kit/charts/chart_accessible.h"
#include "kit/charts/chart_readout.h"
#include "kit/charts/chart_view_p.h"

namespace fluent::charts {

namespace detail {

// The view starts with the Line renderer. The frame timer fires once per start, so every deferred
// repaint has to start it again.
ChartViewPrivate::ChartViewPrivate(ChartView* view) : q(view), renderer(createRenderer(ChartView::Line)) {
    frameTimer.setSingleShot(true);
}

// Returns the first non-null model in series order, or null when there are no series or every
// entry's model is null.
ChartModel* ChartViewPrivate::firstModel() const {
    for (const SeriesEntry& entry : series)
        if (entry.model) return entry.model;
    return nullptr;
}

void ChartViewPrivate::clearHover() {
    hoverSeries = hoverRow = hoverEndRow = -1;
}

void ChartViewPrivate::closeReadout() {
    if (readout) readout->close();
}

// Runs on invalidation, focus loss, leave, hide, disable and Escape, so hover, keyboard readout
// and popup always go away together.
void ChartViewPrivate::dismissReadout() {
    clearHover();
    keyboardReadout = false;
    closeReadout();
}

// Negative indices wrap as well: with 3 colours, index -1 gives ((-1 % 3) + 3) % 3 = 2. An empty
// palette falls back to the theme's accent colour.
QColor ChartViewPrivate::colourAt(int index) const {
    if (palette.isEmpty()) return q->themeColors().accentDefault;
    const int size = int(palette.size());
    return palette[((index % size) + size) % size];
}

// Five significant digits in the widget's locale, so a value like 1234567 comes out in exponent
// form.
QString ChartViewPrivate::formatNumber(double value) const {
    return q->locale().toString(value, 'g', 5);
}

// A share of 0.1234 reads as 12.3%, with one decimal place.
QString ChartViewPrivate::formatShare(double share) const {
    return q->locale().toString(share * 100, 'f', 1) + QLatin1Char('%');
}

}  // namespace detail

using detail::ChartViewPrivate;

namespace {

// Mouse tracking gives hover without a pressed button. Strong focus lets both Tab and a click
// bring in keyboard navigation.
void setUpView(ChartView* view) {
    view->setAttribute(Qt::WA_MouseTracking);
    view->setFocusPolicy(Qt::StrongFocus);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    detail::installChartAccessibleFactory();
}

}  // namespace

// A timer tick marks the painted picture stale and schedules a repaint; invalidate has already
// marked the layout dirty.
ChartView::ChartView(QWidget* parent) : QWidget(parent), d(std::make_unique<ChartViewPrivate>(this)) {
    setUpView(this);
    connect(&d->frameTimer, &QTimer::timeout, this, [this] {
        d->paintDirty = true;
        update();
    });
}

// An out-of-range type keeps the Line renderer, but the type is locked either way, so setChartType
// later does nothing on presets.
ChartView::ChartView(ChartType type, QWidget* parent) : ChartView(parent) {
    if (auto renderer = detail::createRenderer(type)) {
        d->renderer = std::move(renderer);
        d->chartType = type;
    }
    d->typeLocked = true;
}

// Connections are dropped first, so a model signal emitted during teardown cannot reach invalidate
// on a view being destroyed.
ChartView::~ChartView() {
    for (detail::SeriesEntry& entry : d->series)
        for (const QMetaObject::Connection& c : entry.connections) disconnect(c);
    d->frameTimer.stop();
    delete d->readout.data();
}

ChartView::ChartType ChartView::chartType() const {
    return ChartType(d->chartType);
}
QString ChartView::title() const {
    return d->title;
}
QString ChartView::subtitle() const {
    return d->subtitle;
}
QString ChartView::valueSuffix() const {
    return d->valueSuffix;
}
QString ChartView::centerText() const {
    return d->centerText;
}
QString ChartView::centerCaption() const {
    return d->centerCaption;
}
bool ChartView::isLoading() const {
    return d->loading;
}
bool ChartView::autoYRange() const {
    return d->autoYRange;
}
bool ChartView::isLegendVisible() const {
    return d->legendVisible;
}
int ChartView::maximumPointCount() const {
    return d->maximumPointCount;
}
int ChartView::maximumFrameRate() const {
    return d->maximumFrameRate;
}
bool ChartView::autoRange() const {
    return d->autoRange;
}

// Rejected when the type is locked, out of range or unchanged. A new renderer can change the
// layout family and size hint, hence updateGeometry before the full repaint.
void ChartView::setChartType(ChartType type) {
    if (d->typeLocked || type < Line || type > Sparkline || type == d->chartType) return;
    d->renderer = detail::createRenderer(type);
    d->chartType = type;
    updateGeometry();
    invalidate(true);
    emit chartTypeChanged(type);
}

namespace {

// The common shape of the plain setters: store, repaint from scratch, notify.
template <typename T, typename Signal>
void assignAndNotify(ChartView* view, T& field, const T& value, Signal signal) {
    // An equal value stores nothing and emits nothing.
    if (field == value) return;
    field = value;
    view->invalidate(true);
    emit(view->*signal)(value);
}

}  // namespace

void ChartView::setTitle(const QString& title) {
    assignAndNotify(this, d->title, title, &ChartView::titleChanged);
}
void ChartView::setSubtitle(const QString& subtitle) {
    assignAndNotify(this, d->subtitle, subtitle, &ChartView::subtitleChanged);
}
void ChartView::setValueSuffix(const QString& suffix) {
    assignAndNotify(this, d->valueSuffix, suffix, &ChartView::valueSuffixChanged);
}
void ChartView::setCenterText(const QString& text) {
    assignAndNotify(this, d->centerText, text, &ChartView::centerTextChanged);
}
void ChartView::setCenterCaption(const QString& caption) {
    assignAndNotify(this, d->centerCaption, caption, &ChartView::centerCaptionChanged);
}
void ChartView::setLoading(bool loading) {
    assignAndNotify(this, d->loading, loading, &ChartView::loadingChanged);
}
void ChartView::setLegendVisible(bool visible) {
    assignAndNotify(this, d->legendVisible, visible, &ChartView::legendVisibleChanged);
}
void ChartView::setMaximumPointCount(int count) {
    // The count is clamped to 512..65536 before the comparison, so setting 100 stores and reports
    // 512.
    assignAndNotify(this, d->maximumPointCount, std::clamp(count, 512, 65536), &ChartView::maximumPointCountChanged);
}

// The rate is clamped to 1..60. A pending frame restarts with the new interval (30 gives 33 ms),
// which also pushes that frame later.
void ChartView::setMaximumFrameRate(int rate) {
    rate = std::clamp(rate, 1, 60);
    if (rate == d->maximumFrameRate) return;
    d->maximumFrameRate = rate;
    if (d->frameTimer.isActive()) d->frameTimer.start(1000 / rate);
    emit maximumFrameRateChanged(rate);
}

// A model that is already attached returns its existing index instead of being added twice; null
// returns -1.
int ChartView::addSeries(ChartModel* model) {
    if (!model) return -1;
    for (int i = 0; i < d->series.size(); ++i)
        if (d->series[i].model == model) return i;
    detail::SeriesEntry entry;
    entry.model = model;
    // Model edits are deferred, so a burst of changes coalesces into one repaint per frame
    // interval; attaching a model repaints at once.
    auto deferred = [this] { invalidate(false); };
    // destroyed is connected too, so a deleted model schedules a rebuild that no longer draws it.
    entry.connections = {
        connect(model, &QAbstractItemModel::modelReset, this, deferred),
        connect(model, &QAbstractItemModel::rowsInserted, this, deferred),
        connect(model, &QAbstractItemModel::rowsRemoved, this, deferred),
        connect(model, &QAbstractItemModel::rowsMoved, this, deferred),
        connect(model, &QAbstractItemModel::dataChanged, this, deferred),
        // Labels name the ticks, bars and slices.
        connect(model, &QAbstractItemModel::headerDataChanged, this, deferred),
        connect(model, &ChartModel::nameChanged, this, deferred),
        connect(model, &QObject::destroyed, this, deferred),
    };
    d->series.append(entry);
    invalidate(true);
    emit modelChanged();
    return int(d->series.size()) - 1;
}

bool ChartView::removeSeries(ChartModel* model) {
    for (int i = 0; i < d->series.size(); ++i) {
        if (d->series[i].model != model) continue;
        for (const QMetaObject::Connection& c : d->series[i].connections) disconnect(c);
        d->series.removeAt(i);
        // Only a current series index that now lies past the end is reset to no current point.
        if (d->currentSeries >= d->series.size()) d->currentSeries = d->currentRow = -1;
        invalidate(true);
        emit modelChanged();
        return true;
    }
    return false;
}

void ChartView::clearSeries() {
    if (d->series.isEmpty()) return;
    for (detail::SeriesEntry& entry : d->series)
        for (const QMetaObject::Connection& c : entry.connections) disconnect(c);
    d->series.clear();
    d->currentSeries = d->currentRow = -1;
    invalidate(true);
    emit modelChanged();
}

int ChartView::seriesCount() const {
    return int(d->series.size());
}

ChartModel* ChartView::seriesModel(int index) const {
    if (index < 0 || index >= d->series.size()) return nullptr;
    return d->series[index].model;
}

int ChartView::currentSeries() const {
    return d->currentSeries;
}

int ChartView::currentRow() const {
    return d->currentRow;
}

// An invalid series or row collapses to (-1, -1), which clears the current point. Repeating the
// current point only refreshes the readout. A change repaints, notifies assistive technology, then
// emits currentPointChanged, but only if the view still exists after that notification.
void ChartView::setCurrentPoint(int series, int row) {
    const ChartModel* model = seriesModel(series);
    if (!model || row < 0 || row >= model->rowCount()) series = row = -1;
    d->keyboardReadout = row >= 0;
    if (series == d->currentSeries && row == d->currentRow) {
        updateReadout();
        return;
    }
    d->currentSeries = series;
    d->currentRow = row;
    updateReadout();
    update();
    const QPointer<ChartView> alive(this);
    accessibility::detail::notifyValueChanged(this, describeRange(series, row, row + 1));
    if (alive) emit currentPointChanged(series, row);
}

// Every path marks the layout dirty, and the mouse handlers skip hit testing until it is clean
// again.
void ChartView::invalidate(bool immediate) {
    d->layoutDirty = true;
    d->dismissReadout();
    updateGeometry();
    if (immediate) {
        d->paintDirty = true;
        update();
        return;
    }
    // The old picture stays (and hit testing is off) until the frame timer fires.
    if (isVisible() && !d->frameTimer.isActive()) d->frameTimer.start(std::max(1, 1000 / d->maximumFrameRate));
}

std::pair<double, double> ChartView::xRange() const {
    return d->xRange;
}
std::pair<double, double> ChartView::yRange() const {
    return d->yRange;
}
QRectF ChartView::plotRect() const {
    return d->plotRect;
}
QRectF ChartView::legendRect() const {
    return d->legendRect;
}
QList<QColor> ChartView::seriesPalette() const {
    return d->palette;
}
const detail::ChartRenderer* ChartView::renderer() const {
    return d->renderer.get();
}

QSize ChartView::sizeHint() const {
    return d->chartType == Sparkline ? QSize(220, 56) : QSize(676, 420);
}

QSize ChartView::minimumSizeHint() const {
    return d->chartType == Sparkline ? QSize(32, 20) : QSize(240, 220);
}

void ChartView::onThemeChanged() {
    invalidate(true);
}

// A series index out of range returns one shared empty geometry.
const detail::SeriesGeometry& ChartView::geometryForTesting(int series) const {
    static const detail::SeriesGeometry empty;
    return series >= 0 && series < d->geometry.size() ? d->geometry[series] : empty;
}
int ChartView::drawnItemsForTesting() const {
    return d->drawnItems;
}
ChartView::Hit ChartView::hoverForTesting() const {
    return {d->hoverSeries, d->hoverRow, d->hoverEndRow};
}
bool ChartView::focusVisualForTesting() const {
    return d->focusVisual;
}
bool ChartView::keyboardReadoutForTesting() const {
    return d->keyboardReadout;
}
detail::ChartReadout* ChartView::readoutForTesting() const {
    return d->readout;
}
int ChartView::frameTimerIntervalForTesting() const {
    return d->frameTimer.interval();
}
bool ChartView::frameTimerActiveForTesting() const {
    return d->frameTimer.isActive();
}

// Only mouse focus hides the focus indicator, and only Tab, Backtab or shortcut focus shows it;
// any other reason keeps the previous state.
void ChartView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    switch (event->reason()) {
        case Qt::MouseFocusReason:
            d->focusVisual = false;
            break;
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            d->focusVisual = true;
            break;
        default:
            break;
    }
    update();
}

void ChartView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    d->dismissReadout();
    update();
}

void ChartView::leaveEvent(QEvent* event) {
    d->dismissReadout();
    update();
    QWidget::leaveEvent(event);
}

// Moving the mouse takes the readout back from the keyboard. Hit testing runs only on a clean
// layout of an enabled view, because a dirty layout means the cached geometry is stale.
void ChartView::mouseMoveEvent(QMouseEvent* event) {
    d->keyboardReadout = false;
    const QPointF pos = event->position();
    if (!d->layoutDirty && isEnabled()) {
        const Hit hit = hitTest(pos);
        d->hoverSeries = hit.series;
        d->hoverRow = hit.row;
        d->hoverEndRow = hit.endRow;
    } else {
        d->clearHover();
    }
    d->lastMousePos = pos;
    updateReadout();
    update();
    QWidget::mouseMoveEvent(event);
}

void ChartView::mousePressEvent(QMouseEvent* event) {
    d->focusVisual = false;
    update();
    const QPointF pos = event->position();
    // A left click on a point makes it current and emits rangeActivated with the hit's whole row
    // range, if the view survived currentPointChanged. A click on empty space, or with another
    // button, dismisses the readout and goes to the base class.
    if (event->button() == Qt::LeftButton && isEnabled() && !d->layoutDirty) {
        const Hit hit = hitTest(pos);
        if (hit.isValid()) {
            d->hoverSeries = hit.series;
            d->hoverRow = hit.row;
            d->hoverEndRow = hit.endRow;
            d->lastMousePos = pos;
            const QPointer<ChartView> alive(this);
            setCurrentPoint(hit.series, hit.row);
            if (alive) emit rangeActivated(hit.series, hit.row, hit.endRow);
            return;
        }
    }
    d->dismissReadout();
    QWidget::mousePressEvent(event);
}

void ChartView::keyPressEvent(QKeyEvent* event) {
    d->focusVisual = true;
    update();
    // With no current point, navigation starts from (0, 0). Right with no current row goes to row
    // 0 rather than 1, and End's INT_MAX is clamped below to the last row.
    int s = std::max(d->currentSeries, 0);
    int r = std::max(d->currentRow, 0);
    const int key = event->key();
    switch (key) {
        case Qt::Key_Up:
            s = std::max(s - 1, 0);
            break;
        case Qt::Key_Down:
            // With no series this gives -1, and seriesModel(-1) returns null, so nothing moves.
            s = std::min(s + 1, seriesCount() - 1);
            break;
        case Qt::Key_Left:
            r = std::max(r - 1, 0);
            break;
        case Qt::Key_Right:
            r = d->currentRow >= 0 ? r + 1 : 0;
            break;
        case Qt::Key_Home:
            r = 0;
            break;
        case Qt::Key_End:
            r = INT_MAX;
            break;
        // Escape always dismisses the readout. On non-radial charts with an explicit zoom it also
        // restores the automatic x range and consumes the key; otherwise the key goes on to the
        // base class.
        case Qt::Key_Escape: {
            d->dismissReadout();
            if (d->renderer->layoutFamily() != detail::kRadialFamily && !d->autoRange) {
                event->accept();
                d->autoRange = true;
                invalidate(true);
                emit xRangeChanged();
                return;
            }
            QWidget::keyPressEvent(event);
            return;
        }
        // Return and Space reopen the readout for the current point and activate that single row.
        // With no current point the key is still accepted.
        case Qt::Key_Return:
        case Qt::Key_Space: {
            d->clearHover();
            d->keyboardReadout = d->currentRow >= 0;
            updateReadout();
            if (d->currentRow >= 0) emit rangeActivated(d->currentSeries, d->currentRow, d->currentRow + 1);
            event->accept();
            return;
        }
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    d->clearHover();
    // The row is clamped to the target series' length, so moving to a shorter series lands on its
    // last row. An empty model gives row -1, which setCurrentPoint turns into no current point.
    if (const ChartModel* model = seriesModel(s)) setCurrentPoint(s, std::min(r, model->rowCount() - 1));
    event->accept();
}

void ChartView::wheelEvent(QWheelEvent* event) {
    // Only Ctrl+wheel on a non-radial chart zooms; every other wheel event is ignored, so Qt
    // passes it on to the parent.
    if (!(event->modifiers() & Qt::ControlModifier) || d->renderer->layoutFamily() == detail::kRadialFamily) {
        event->ignore();
        return;
    }
    const auto [a, b] = computeXRange();
    // Scrolling up zooms in to 80 % of the current span around its centre, and scrolling down
    // zooms out to 125 %. Example: range 0..100 zooming in gives lerp(0.1) = 10 and lerp(0.9) =
    // 90.
    const double c = event->angleDelta().y() > 0 ? 0.8 : 1.25;
    // The structured bindings are copied through init-captures, since C++17 lambdas cannot capture
    // them directly.
    auto lerp = [a = a, b = b](double t) { return (1 - t) * a + t * b; };
    const double lo = lerp((1 - c) / 2);
    const double hi = lerp((1 + c) / 2);
    // The zoom applies only when both ends are finite and in order, and only when it changes the
    // explicit range or leaves the automatic one.
    if (std::isfinite(lo) && std::isfinite(hi) && lo < hi && (d->autoRange || std::pair(lo, hi) != d->explicitXRange)) {
        d->explicitXRange = {lo, hi};
        d->autoRange = false;
        invalidate(true);
        emit xRangeChanged();
    }
    event->accept();
}

// Disabling hides the readout. Locale, direction and font changes alter the formatted text and its
// metrics, so they force a full rebuild.
void ChartView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    switch (event->type()) {
        case QEvent::EnabledChange:
            if (!isEnabled()) d->dismissReadout();
            break;
        case QEvent::LocaleChange:
        case QEvent::LayoutDirectionChange:
        case QEvent::FontChange:
            invalidate(true);
            break;
        default:
            break;
    }
}

// A hidden view starts no deferred timer and hideEvent stops any pending one, so showing repaints
// at once.
void ChartView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    invalidate(true);
}

void ChartView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    invalidate(true);
}

void ChartView::hideEvent(QHideEvent* event) {
    d->frameTimer.stop();
    d->dismissReadout();
    QWidget::hideEvent(event);
}

// Each preset fixes its type through the locking constructor.
LineChart::LineChart(QWidget* parent) : ChartView(Line, parent) {}
AreaChart::AreaChart(QWidget* parent) : ChartView(Area, parent) {}
BarChart::BarChart(QWidget* parent) : ChartView(Bar, parent) {}
HorizontalBarChart::HorizontalBarChart(QWidget* parent) : ChartView(HorizontalBar, parent) {}
PieChart::PieChart(QWidget* parent) : ChartView(Pie, parent) {}
DonutChart::DonutChart(QWidget* parent) : ChartView(Donut, parent) {}
ScatterChart::ScatterChart(QWidget* parent) : ChartView(Scatter, parent) {}
Sparkline::Sparkline(QWidget* parent) : ChartView(ChartView::Sparkline, parent) {}

}  // namespace fluent::charts
