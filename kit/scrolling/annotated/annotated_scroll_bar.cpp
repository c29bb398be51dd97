/*
 * Implements a vertical navigation bar that keeps its own clamped range, value and page step, maps
 * offsets to y positions on a rail along the right edge, lays out labels in a left column, and
 * paints labels, chevrons and a value indicator. Every value change goes through storeValue, which
 * repaints and notifies accessibility; setValue then emits only valueChanged, while scrollToOffset
 * also emits scrollRequested, which bindScrollBar forwards to a bound QAbstractSlider. The label
 * layout is cached in m_labelRows and rebuilt lazily by ensureLabelLayout when markDirty set the
 * flag or the size changed, so code reading m_labelRows calls it first. Emissions are followed by
 * QPointer checks because a connected slot may delete the widget.
 */
#include "kit/scrolling/annotated/annotated_scroll_bar.h"

#include <QAbstractSlider>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "kit/accessibility/accessible_events.h"
#include "kit/core/icon_font.h"
#include "kit/core/painting.h"
#include "kit/scrolling/annotated/annotated_scroll_bar_accessible.h"
#include "kit/textfields/tool_tip.h"

namespace fluent::scrolling {

namespace {

constexpr char16_t kChevronUp = 0xEDDB;
constexpr char16_t kChevronDown = 0xEDDC;
constexpr int kChevronPixelSize = 8;
constexpr int kDetailGap = 8;

// Rounds half away from zero, e.g. 2.5 -> 3 and -2.5 -> -3.
int nearest(double value) {
    return static_cast<int>(std::lround(value));
}

// Raises each dimension to at least 1, e.g. (0, -5) -> (1, 1).
QSize atLeastOne(const QSize& size) {
    return QSize(std::max(size.width(), 1), std::max(size.height(), 1));
}

}  // namespace

AnnotatedScrollBar::AnnotatedScrollBar(QWidget* parent) : QWidget(parent) {
    detail::installAnnotatedScrollBarAccessibleFactory();
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    // A child tool tip without animation, hidden until showDetail places it.
    m_detailToolTip = new status_info::ToolTip(this);
    m_detailToolTip->setAnimationEnabled(false);
    m_detailToolTip->setMargins(QMargins(12, 9, 12, 11));
    QFont font(QStringLiteral("Ombrekit UI Text"));
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    font.setItalic(false);
    m_detailToolTip->setTextFont(font);
    m_detailToolTip->hide();
    // Colors must be filled before the first paint, as the color members start out as invalid
    // QColors.
    refreshColors();
}

AnnotatedScrollBar::~AnnotatedScrollBar() {
    // Drops the connections to the bound slider, including the one that moves it on
    // scrollRequested.
    unbind();
    if (m_detailToolTip) m_detailToolTip->hide();
}

int AnnotatedScrollBar::clampToRange(int value) const {
    // std::clamp needs minimum <= maximum, which setRange keeps by ordering its arguments.
    return std::clamp(value, m_minimum, m_maximum);
}

// Emits no valueChanged itself; each caller decides which signals follow a real change.
bool AnnotatedScrollBar::storeValue(int value) {
    value = clampToRange(value);
    if (value == m_value) return false;
    m_value = value;
    update();
    detail::notifyAnnotatedScrollBarValueChanged(this);
    return true;
}

// Example: setRange(10, 0) with value 15 gives range 0..10 and value 10, so both flags are set and
// rangeChanged is emitted before valueChanged.
void AnnotatedScrollBar::setRange(int a, int b) {
    const int lower = std::min(a, b);
    const int upper = std::max(a, b);
    const bool rangeChanged = lower != m_minimum || upper != m_maximum;
    m_minimum = lower;
    m_maximum = upper;
    const int clamped = clampToRange(m_value);
    const bool valueChanged = clamped != m_value;
    m_value = clamped;
    // When neither the range nor the clamped value moved, nothing is repainted or emitted.
    if (!rangeChanged && !valueChanged) return;
    markDirty();
    updateGeometry();
    update();
    if (rangeChanged) detail::notifyAnnotatedScrollBarActionsChanged(this);
    if (valueChanged) detail::notifyAnnotatedScrollBarValueChanged(this);
    // A rangeChanged slot may destroy the widget, so valueChanged is only emitted while it still
    // exists.
    QPointer<AnnotatedScrollBar> guard(this);
    if (rangeChanged) emit this->rangeChanged(m_minimum, m_maximum);
    if (guard && valueChanged) emit this->valueChanged(m_value);
}

void AnnotatedScrollBar::setMinimum(int minimum) {
    // setRange orders its arguments, so a minimum above the current maximum swaps roles: with
    // maximum 10, setMinimum(50) gives range 10..50.
    setRange(minimum, m_maximum);
}

void AnnotatedScrollBar::setMaximum(int maximum) {
    setRange(m_minimum, maximum);
}

void AnnotatedScrollBar::setValue(int value) {
    if (storeValue(value)) emit valueChanged(m_value);
}

// Unlike setValue, also emits scrollRequested. A valueChanged slot may set the value back to
// `before`; then no scroll is requested.
void AnnotatedScrollBar::scrollToOffset(int offset) {
    const int before = m_value;
    if (!storeValue(offset)) return;
    QPointer<AnnotatedScrollBar> guard(this);
    emit valueChanged(m_value);
    if (guard && m_value != before) emit scrollRequested(m_value);
}

// Example: page step 35 -> 3; page step 0 with range 0..100 -> 5; range 0..10 -> 1; an empty range
// uses the fallback.
int AnnotatedScrollBar::lineStep() const {
    if (m_pageStep > 0) return std::max(m_pageStep / 10, 1);
    if (m_maximum - m_minimum > 0) return std::max((m_maximum - m_minimum) / 20, 1);
    return m_lineStepFallback;
}

void AnnotatedScrollBar::setPageStep(int step) {
    // Anything below 1 is stored as 0, which lineStep treats as no page step.
    step = step < 1 ? 0 : step;
    if (step == m_pageStep) return;
    m_pageStep = step;
    markDirty();
    update();
    emit pageStepChanged(step);
}

// Only the size-hint metrics pass true, because only they change what layouts see from sizeHint
// and minimumSizeHint.
void AnnotatedScrollBar::metricChanged(bool geometry) {
    markDirty();
    if (geometry) updateGeometry();
    update();
    emit layoutMetricsChanged();
}

void AnnotatedScrollBar::setPreferredSize(const QSize& size) {
    const QSize adjusted = atLeastOne(size);
    if (adjusted == m_preferredSize) return;
    m_preferredSize = adjusted;
    metricChanged(true);
}

void AnnotatedScrollBar::setMinimumBarSize(const QSize& size) {
    const QSize adjusted = atLeastOne(size);
    if (adjusted == m_minimumBarSize) return;
    m_minimumBarSize = adjusted;
    metricChanged(true);
}

void AnnotatedScrollBar::setVerticalPadding(int padding) {
    // Padding, label column width and label spacing accept 0; line height and indicator sizes are
    // kept at 1 or more.
    padding = padding < 1 ? 0 : padding;
    if (padding == m_verticalPadding) return;
    m_verticalPadding = padding;
    metricChanged(false);
}

void AnnotatedScrollBar::setCaretSize(const QSize& size) {
    const QSize adjusted = atLeastOne(size);
    if (adjusted == m_caretSize) return;
    m_caretSize = adjusted;
    metricChanged(false);
}

void AnnotatedScrollBar::setLabelColumnWidth(int width) {
    width = width < 1 ? 0 : width;
    if (width == m_labelColumnWidth) return;
    m_labelColumnWidth = width;
    metricChanged(false);
}

void AnnotatedScrollBar::setLabelLineHeight(int height) {
    height = std::max(height, 1);
    if (height == m_labelLineHeight) return;
    m_labelLineHeight = height;
    metricChanged(false);
}

void AnnotatedScrollBar::setMinimumLabelSpacing(int spacing) {
    spacing = spacing < 1 ? 0 : spacing;
    if (spacing == m_minimumLabelSpacing) return;
    m_minimumLabelSpacing = spacing;
    metricChanged(false);
}

void AnnotatedScrollBar::setIndicatorWidth(int width) {
    width = std::max(width, 1);
    if (width == m_indicatorWidth) return;
    m_indicatorWidth = width;
    metricChanged(false);
}

void AnnotatedScrollBar::setIndicatorThickness(int thickness) {
    thickness = std::max(thickness, 1);
    if (thickness == m_indicatorThickness) return;
    m_indicatorThickness = thickness;
    metricChanged(false);
}

// The fallback only affects stepping, not layout or painting, so nothing is marked dirty or
// repainted.
void AnnotatedScrollBar::setLineStepFallback(int step) {
    step = std::max(step, 1);
    if (step == m_lineStepFallback) return;
    m_lineStepFallback = step;
    emit layoutMetricsChanged();
}

void AnnotatedScrollBar::setLabels(const QList<AnnotatedScrollBarLabel>& labels) {
    // Compares text, offset and detail text of every label; an identical list changes nothing.
    if (labels == m_labels) return;
    m_labels = labels;
    markDirty();
    update();
    // The accessible children follow the labels, so assistive technology is told they changed.
    accessibility::detail::notifyObjectReorder(this);
    emit labelsChanged();
}

// Not compared or announced; it takes effect at the next detail update.
void AnnotatedScrollBar::setDetailTextProvider(std::function<QString(int)> provider) {
    m_detailTextProvider = std::move(provider);
}

void AnnotatedScrollBar::unbind() {
    for (const QMetaObject::Connection& c : std::as_const(m_boundConnections)) disconnect(c);
    m_boundConnections.clear();
    m_boundSource = nullptr;
}

void AnnotatedScrollBar::bindScrollBar(QAbstractSlider* source) {
    // Rebinding first disconnects the previous source, so two sources never drive the widget at
    // once.
    unbind();
    if (!source) return;
    m_boundSource = source;
    // Range is copied before the value so the value is clamped against the source's range, not the
    // old one.
    setRange(source->minimum(), source->maximum());
    setPageStep(source->pageStep());
    setValue(source->value());
    // The source's signals go through setRange and setValue, which never emit scrollRequested, so
    // following the source does not push values back to it. The scrollRequested connection uses
    // the source as context, so it ends when the source is destroyed.
    m_boundConnections << connect(source, &QAbstractSlider::rangeChanged, this,
                                  [this](int lo, int hi) { setRange(lo, hi); })
                       << connect(source, &QAbstractSlider::valueChanged, this, [this](int v) { setValue(v); })
                       << connect(this, &AnnotatedScrollBar::scrollRequested, source, [this](int offset) {
                              // m_boundSource is a QPointer and reads null once the source is
                              // gone.
                              if (m_boundSource) m_boundSource->setValue(offset);
                          });
}

QAbstractSlider* AnnotatedScrollBar::boundScrollBar() const {
    return m_boundSource.data();
}

// Example: height 535, padding 17, thickness 3: top 18.5, end 516.5, rail height 498. Top is
// capped at half the height and the height never goes negative; the rail sits at the right edge,
// at most the widget's width wide.
QRectF AnnotatedScrollBar::railRect() const {
    const double w = width();
    const double h = height();
    const double top = std::min(m_indicatorThickness * 0.5 + m_verticalPadding, h * 0.5);
    const double end = h - m_verticalPadding - m_indicatorThickness * 0.5;
    return QRectF(std::max(w - m_indicatorWidth, 0.0), top, std::min(w, double(m_indicatorWidth)),
                  std::max(end, top) - top);
}

// Linear mapping of the clamped offset onto the rail: with range 0..100 and the rail above, offset
// 50 gives 18.5 + 249 = 267.5. An empty range or a flat rail gives the rail's centre.
double AnnotatedScrollBar::positionForOffset(int offset) const {
    const QRectF rail = railRect();
    if (rail.height() > 0 && m_minimum != m_maximum) {
        const double v = clampToRange(offset);
        return rail.top() + rail.height() * (v - m_minimum) / (double(m_maximum) - m_minimum);
    }
    return rail.center().y();
}

// Inverse of positionForOffset: y is clamped to the rail, then scaled in double and rounded to
// long long so wide int ranges do not overflow. Example: y 267 on that rail gives t near 0.499 and
// offset 50.
int AnnotatedScrollBar::offsetAt(const QPoint& point) const {
    const QRectF rail = railRect();
    if (rail.height() <= 0 || m_minimum == m_maximum) return m_minimum;
    const double y = std::clamp(double(point.y()), rail.top(), rail.top() + rail.height());
    const double t = (y - rail.top()) / rail.height();
    const long long v = std::llround((double(m_maximum) - m_minimum) * t);
    return int(std::clamp<long long>(m_minimum + v, m_minimum, m_maximum));
}

// Each label gets a row of labelLineHeight centred on its rail y, in a column at the left edge
// whose width is capped by the widget's width. stable_sort keeps the input order for equal
// offsets.
void AnnotatedScrollBar::ensureLabelLayout() {
    if (!m_layoutDirty && size() == m_layoutSize) return;
    const QRectF rail = railRect();
    const QRect column(0, nearest(rail.top()), std::min(width(), m_labelColumnWidth), nearest(rail.height()));
    QList<LabelRow> candidates;
    candidates.reserve(m_labels.size());
    for (int i = 0; i < m_labels.size(); ++i) {
        const AnnotatedScrollBarLabel& label = m_labels.at(i);
        const double y = positionForOffset(label.offset);
        const QRect rect(column.left(), nearest(y - m_labelLineHeight * 0.5), column.width(), m_labelLineHeight);
        candidates.append(LabelRow{label.text, label.offset, label.detailText, i, y, rect});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const LabelRow& a, const LabelRow& b) { return a.offset < b.offset; });

    // The ends win: first and last are placed before the labels between them.
    QList<LabelRow> accepted;
    // A row fits when its centre is at least the minimum spacing from every accepted row's centre;
    // with spacing 20, centres 100 and 115 clash.
    const auto fits = [&](const LabelRow& row) {
        const int centre = row.rect.center().y();
        return std::all_of(accepted.cbegin(), accepted.cend(), [&](const LabelRow& other) {
            return std::abs(centre - other.rect.center().y()) >= m_minimumLabelSpacing;
        });
    };
    // The lowest offset is always kept; the highest only if it clears the lowest; labels in
    // between are then kept greedily in offset order against everything accepted so far.
    if (!candidates.isEmpty()) {
        accepted.append(candidates.first());
        if (candidates.size() > 1 && fits(candidates.last())) accepted.append(candidates.last());
        for (qsizetype i = 1; i + 1 < candidates.size(); ++i)
            if (fits(candidates.at(i))) accepted.append(candidates.at(i));
    }
    // Rows end up in rail order, with equal positions ordered by their index in labels().
    std::sort(accepted.begin(), accepted.end(), [](const LabelRow& a, const LabelRow& b) {
        if (!qFuzzyCompare(a.position, b.position)) return a.position < b.position;
        return a.labelIndex < b.labelIndex;
    });
    m_labelRows = accepted;
    // Caching the size makes a resize trigger a rebuild even without markDirty.
    m_layoutSize = size();
    m_layoutDirty = false;
}

const QList<AnnotatedScrollBar::LabelRow>& AnnotatedScrollBar::labelRows() {
    ensureLabelLayout();
    return m_labelRows;
}

// The hit area grows 4 px left, above and below and 8 px right. The result indexes m_labelRows,
// not labels().
int AnnotatedScrollBar::labelIndexAt(const QPoint& point) {
    ensureLabelLayout();
    for (int i = 0; i < m_labelRows.size(); ++i)
        if (m_labelRows.at(i).rect.adjusted(-4, -4, 8, 4).contains(point)) return i;
    return -1;
}

QSize AnnotatedScrollBar::sizeHint() const {
    return m_preferredSize;
}

QSize AnnotatedScrollBar::minimumSizeHint() const {
    return m_minimumBarSize;
}

void AnnotatedScrollBar::refreshColors() {
    const ThemeColors& c = themeColors();
    // High contrast uses the dark caret. Alphas: 0.54 * 255 = 137.7 -> 138, and 0.45 * 255 =
    // 114.75 -> 115.
    const bool darkLike = isDarkTheme() || effectiveTheme() == Theme::HighContrast;
    m_labelColor = c.textPrimary;
    m_caretColor = darkLike ? QColor(255, 255, 255, nearest(0.54 * 255)) : QColor(0, 0, 0, nearest(0.45 * 255));
    m_indicatorColor = c.accentDefault;
    m_indicatorActiveColor = c.accentSecondary;
    m_disabledColor = c.textDisabled;
}

void AnnotatedScrollBar::onThemeChanged() {
    refreshColors();
    // Forces the label layout to be rebuilt at the next paint.
    markDirty();
    if (m_detailToolTip) m_detailToolTip->onThemeChanged();
    update();
}

void AnnotatedScrollBar::hideDetail() {
    m_detailShown = false;
    m_detailText.clear();
    if (m_detailToolTip) m_detailToolTip->hide();
}

// The tool tip goes 8 px right of the anchor and is centred on it vertically. It flips to the left
// when its right edge would pass the screen's, and y is clamped into the available area, e.g.
// bottom 1079, height 40, y 1060 -> 1039. Without any screen no clamping is done.
void AnnotatedScrollBar::showDetail(const QString& text, const QPoint& anchor) {
    m_detailShown = true;
    m_detailText = text;
    m_detailToolTip->setText(text);
    const QPoint g = mapToGlobal(anchor);
    const QSize s = m_detailToolTip->sizeHint();
    QScreen* screen = QGuiApplication::screenAt(g);
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    int x = g.x() + kDetailGap;
    int y = g.y() - s.height() / 2;
    if (area.isValid()) {
        if (g.x() + kDetailGap + s.width() > area.right()) x = g.x() - s.width() - kDetailGap;
        const int upper = std::max(area.top(), area.bottom() - s.height());
        y = y > upper ? upper : std::max(y, area.top());
    }
    m_detailToolTip->resize(s);
    m_detailToolTip->move(x, y);
    m_detailToolTip->setVisible(true);
    // Raising is skipped on the offscreen platform.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) m_detailToolTip->raise();
}

// Over a label row the offset snaps to that label's offset, and its detail text, or its text when
// that is empty, is used. A provider replaces that text everywhere, even between labels.
// detailLabelRequested is emitted first, so its slots run before the provider is asked.
void AnnotatedScrollBar::updateDetailAt(const QPoint& point) {
    if (!isEnabled()) {
        hideDetail();
        return;
    }
    ensureLabelLayout();
    const int row = labelIndexAt(point);
    int offset = offsetAt(point);
    QString text;
    if (row >= 0) {
        const LabelRow& r = m_labelRows.at(row);
        offset = clampToRange(r.offset);
        if (!m_detailTextProvider) text = r.detailText.isEmpty() ? r.text : r.detailText;
    }
    QPointer<AnnotatedScrollBar> guard(this);
    emit detailLabelRequested(offset);
    if (!guard) return;
    if (m_detailTextProvider) text = m_detailTextProvider(offset);
    // Empty text from either source hides the tool tip instead of showing an empty one.
    if (text.isEmpty()) {
        hideDetail();
        return;
    }
    // Anchored at the right edge, at the y of the chosen offset rather than of the pointer.
    showDetail(text, QPoint(width(), nearest(positionForOffset(offset))));
}

// Labels are right-aligned in their rows, chevrons sit 1 px inside the top and bottom, and the
// indicator is a rounded bar centred on the current value's y. The indicator takes the active
// color while pressed or hovered.
void AnnotatedScrollBar::paintEvent(QPaintEvent*) {
    ensureLabelLayout();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    const QColor labelColor = enabled ? m_labelColor : m_disabledColor;
    const QColor caretColor = enabled ? m_caretColor : m_disabledColor;
    const QColor indicatorColor =
        !enabled ? m_disabledColor : (m_pressed || m_hovered ? m_indicatorActiveColor : m_indicatorColor);

    p.setFont(typographyFont(typography(Typography::FontRole::Body)));
    p.setPen(labelColor);
    for (const LabelRow& row : std::as_const(m_labelRows))
        p.drawText(row.rect, Qt::AlignRight | Qt::AlignVCenter, row.text);

    const int w = width();
    const int h = height();
    const int caretLeft = std::max(w - m_caretSize.width(), 0);
    const int caretWidth = std::min(w, m_caretSize.width());
    p.setPen(caretColor);
    drawIconGlyph(&p, QRectF(caretLeft, 1, caretWidth, m_caretSize.height()), QString(QChar(kChevronUp)),
                  kChevronPixelSize, Qt::AlignCenter);
    drawIconGlyph(&p, QRectF(caretLeft, std::max(h - m_caretSize.height() - 1, 0), caretWidth, m_caretSize.height()),
                  QString(QChar(kChevronDown)), kChevronPixelSize, Qt::AlignCenter);

    const QRectF rail = railRect();
    const double y = positionForOffset(m_value);
    const double radius = m_indicatorThickness * 0.5;
    p.setPen(Qt::NoPen);
    p.setBrush(indicatorColor);
    p.drawRoundedRect(QRectF(rail.right() - m_indicatorWidth, y - radius, m_indicatorWidth, m_indicatorThickness),
                      radius, radius);
}

// A press on a label emits labelActivated and scrolls to that label's offset; elsewhere it jumps
// to the offset under the pointer.
void AnnotatedScrollBar::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const QPoint point(nearest(event->position().x()), nearest(event->position().y()));
    setFocus(Qt::MouseFocusReason);
    m_pressed = true;
    m_hovered = true;
    QPointer<AnnotatedScrollBar> guard(this);
    const int row = labelIndexAt(point);
    if (row >= 0) {
        // Copied by value because labelActivated slots may rebuild or clear m_labelRows.
        const LabelRow r = m_labelRows.at(row);
        emit labelActivated(r.offset, r.text);
        if (!guard) return;
        scrollToOffset(r.offset);
    } else {
        scrollToOffset(offsetAt(point));
    }
    if (!guard) return;
    updateDetailAt(point);
    if (!guard) return;
    update();
    event->accept();
}

void AnnotatedScrollBar::mouseMoveEvent(QMouseEvent* event) {
    if (!isEnabled()) return QWidget::mouseMoveEvent(event);
    const QPoint point(nearest(event->position().x()), nearest(event->position().y()));
    m_hovered = true;
    QPointer<AnnotatedScrollBar> guard(this);
    // Dragging scrolls only while the left button is held; hover updates the detail either way.
    if (m_pressed) scrollToOffset(offsetAt(point));
    if (!guard) return;
    updateDetailAt(point);
    if (!guard) return;
    update();
    event->accept();
}

void AnnotatedScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const QPoint point(nearest(event->position().x()), nearest(event->position().y()));
    m_pressed = false;
    // Releasing outside the widget hides the detail, since there is no offset under the pointer to
    // describe.
    if (rect().contains(point))
        updateDetailAt(point);
    else
        hideDetail();
    update();
    event->accept();
}

void AnnotatedScrollBar::leaveEvent(QEvent* event) {
    m_hovered = false;
    hideDetail();
    update();
    QWidget::leaveEvent(event);
}

void AnnotatedScrollBar::wheelEvent(QWheelEvent* event) {
    // Wheel up (positive delta) lowers the value by one lineStep per event, whatever the delta's
    // size.
    if (!isEnabled() || event->angleDelta().y() == 0) return QWidget::wheelEvent(event);
    const int before = m_value;
    const int step = lineStep();
    QPointer<AnnotatedScrollBar> guard(this);
    scrollToOffset(event->angleDelta().y() > 0 ? m_value - step : m_value + step);
    if (!guard) return;
    // The detail follows only when the value actually moved.
    if (m_value != before) updateDetailAt(event->position().toPoint());
    event->accept();
}

void AnnotatedScrollBar::keyPressEvent(QKeyEvent* event) {
    if (!isEnabled()) return QWidget::keyPressEvent(event);
    // Paging moves at least one lineStep, so a page step of 0 still pages.
    const int page = std::max(lineStep(), m_pageStep);
    switch (event->key()) {
        case Qt::Key_Home:
            scrollToOffset(m_minimum);
            break;
        case Qt::Key_End:
            scrollToOffset(m_maximum);
            break;
        case Qt::Key_Up:
            scrollToOffset(m_value - lineStep());
            break;
        case Qt::Key_Down:
            scrollToOffset(m_value + lineStep());
            break;
        case Qt::Key_PageUp:
            scrollToOffset(m_value - page);
            break;
        case Qt::Key_PageDown:
            scrollToOffset(m_value + page);
            break;
        default:
            return QWidget::keyPressEvent(event);
    }
    event->accept();
}

void AnnotatedScrollBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    markDirty();
    // The tool tip's position came from the old geometry, so it is hidden rather than left
    // misplaced.
    if (m_detailShown) hideDetail();
}

void AnnotatedScrollBar::changeEvent(QEvent* event) {
    const bool enabledChange = event->type() == QEvent::EnabledChange;
    // Disabling ends any press or hover and hides the detail. Either change of enabled state
    // repaints after the base handler, for the disabled colors.
    if (enabledChange && !isEnabled()) {
        m_pressed = false;
        m_hovered = false;
        hideDetail();
    }
    QWidget::changeEvent(event);
    if (enabledChange) update();
}

}  // namespace fluent::scrolling
