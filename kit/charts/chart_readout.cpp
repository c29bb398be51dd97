/*
 * Builds and shows the chart's read-out. ChartViewPrivate::buildReadoutContent picks the hovered
 * series and row, or the current one when nothing is hovered, and turns the cached geometry or the
 * model into a title, an anchor and value rows. ChartView::updateReadout computes that content
 * only while hovering or in keyboard read-out, creates the ChartReadout popup on first use and
 * closes it whenever no rows result. ChartReadout::present reuses its row widgets between calls,
 * lays out as many rows as fit inside the owner, sums up the rest in a "more series" line and
 * places the popup beside the anchor. Closing the popup clears the hover and keyboard read-out
 * state and repaints the view.
 */
#include "kit/charts/chart_readout.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>

#include "kit/charts/chart_view.h"
#include "kit/charts/chart_view_p.h"
#include "kit/overlay/presentation.h"
#include "kit/textfields/label.h"

namespace fluent::charts {

using namespace detail;

namespace {

// Translates under the ChartView context, so the read-out's strings share the view's catalogue.
QString chartTr(const char* text) {
    return QCoreApplication::translate("fluent::charts::ChartView", text);
}

// Binary search by row, so the samples must be sorted by row. Returns null when that row has no
// sample, which sends the caller back to the model.
const GeometrySample* sampleOfRow(const SeriesGeometry& g, int row) {
    auto it = std::lower_bound(g.samples.begin(), g.samples.end(), row,
                               [](const GeometrySample& s, int r) { return s.row < r; });
    return it != g.samples.end() && it->row == row ? &*it : nullptr;
}

// Samples run in row order, so in x order too.
const GeometrySample* sampleAtX(const SeriesGeometry& g, double x) {
    // Only an exact x match counts, so another series with no sample at the same x is left out of
    // the read-out.
    auto it = std::lower_bound(g.samples.begin(), g.samples.end(), x,
                               [](const GeometrySample& s, double v) { return s.x < v; });
    return it != g.samples.end() && it->x == x ? &*it : nullptr;
}

// Widest line of a text in a label's font, plus the 2 px QLabel needs to not wrap it.
int widestLine(const textfields::Label* label, const QString& text) {
    const QFontMetricsF metrics(label->font());
    double widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // The ceil keeps a fractional width from being cut short, e.g. 41.3 becomes 42, plus 2 gives
    // 44.
    return int(std::ceil(widest)) + 2;
}

}  // namespace

// Content with no rows is the "nothing to show" result. updateReadout closes the popup on it, so
// every early return here hides the read-out.
ReadoutContent detail::ChartViewPrivate::buildReadoutContent() const {
    ReadoutContent c;
    if (loading || !q->isEnabled() || layoutDirty) return c;
    int target = -1;
    int row = -1;
    // A hovered point wins over the keyboard's current point.
    if (hoverSeries >= 0) {
        target = hoverSeries;
        row = hoverRow;
    } else if (currentSeries >= 0) {
        target = currentSeries;
        row = currentRow;
    }
    if (target < 0 || target >= geometry.size() || row < 0) return c;
    const ChartModel* model = q->seriesModel(target);
    const bool radial = renderer->layoutFamily() == kRadialFamily;

    // Point charts: one row per series at the same x. Bands and radial charts take the segment
    // path below.
    if (!radial && !renderer->usesBands()) {
        double x = 0;
        double y = 0;
        QPointF anchor;
        // The sample already holds the pixel. Without one, the point is read from the model and
        // mapped with toPixel, and an out-of-range row ends with no read-out.
        if (const GeometrySample* s = sampleOfRow(geometry[target], row)) {
            anchor = s->position;
            x = s->x;
            y = s->y;
        } else {
            if (!model || row >= model->rowCount()) return c;
            const ChartPoint p = model->point(row);
            x = p.x;
            y = p.y;
            anchor = toPixel(renderContext(target), x, y);
        }
        // A non-finite y or an anchor outside the plot rect gives no read-out rather than a popup
        // pointing off the plot.
        if (!std::isfinite(anchor.y()) || !plotRect.contains(anchor)) return c;
        const QString label = model ? model->label(row) : QString();
        // A row without a label is titled by its formatted x value.
        c.title = label.isEmpty() ? formatNumber(x) : label;
        c.anchor = anchor;
        const int count = int(series.size());
        // Starts at the target and wraps, so the target comes first. With 4 series and target 2
        // the order is 2, 3, 0, 1.
        for (int k = 0; k < count; ++k) {
            const int s = (target + k) % count;
            double value = y;
            QPointF pixel = anchor;
            if (s != target) {
                // Other series join only on continuous renderers, and only where they have a
                // sample at exactly this x.
                if (!renderer->isContinuous()) continue;
                const GeometrySample* other = sampleAtX(geometry[s], x);
                if (!other) continue;
                value = other->y;
                pixel = other->position;
            }
            const ChartModel* m = series[s].model;
            c.rows.append({m ? m->name() : QString(), formatNumber(value) + valueSuffix, colourAt(s), s == target});
            c.markers.append(pixel);
        }
        return c;
    }

    // Finds the segment whose half-open range firstRow <= row < endRow holds the row; a row in no
    // segment gives no read-out.
    const QList<GeometrySegment>& segments = geometry[target].segments;
    auto it = std::find_if(segments.begin(), segments.end(),
                           [row](const GeometrySegment& s) { return s.firstRow <= row && row < s.endRow; });
    if (it == segments.end()) return c;
    const GeometrySegment& segment = *it;
    const bool single = segment.endRow - segment.firstRow <= 1;
    // Hover follows the mouse. Keyboard navigation has no mouse position, so the anchor is the
    // centre of the segment's bounds.
    c.anchor = hoverSeries >= 0 ? lastMousePos : segment.path.boundingRect().center();
    // A multi-row radial segment is the slice that gathers the remaining rows, titled with its row
    // count.
    c.title = radial && !single ? chartTr("Other (%1 points)").arg(segment.endRow - segment.firstRow)
                                : q->rangeLabel(segment);
    ReadoutRow r;
    // A multi-row bar holds the mean of its bucket, hence "Mean"; a single-row bar is named after
    // its series.
    r.name = radial ? chartTr("Share") : single ? (model ? model->name() : QString()) : chartTr("Mean");
    r.value = radial ? formatShare(segment.value) : formatNumber(segment.value) + valueSuffix;
    r.colour = colourAt(segment.colorIndex);
    r.current = true;
    c.rows.append(r);
    c.highlight = segment.path;
    return c;
}

void ChartView::updateReadout() {
    ReadoutContent content;
    // Sparklines never show a read-out, and neither does a hidden view.
    if (isVisible() && d->renderer->layoutFamily() != kSparklineFamily && (d->hoverSeries >= 0 || d->keyboardReadout))
        content = d->buildReadoutContent();
    if (content.rows.isEmpty()) {
        d->closeReadout();
        return;
    }
    if (!d->readout) {
        // Created on first use and kept, so present can reuse its row widgets.
        d->readout = new ChartReadout(this);
        connect(d->readout.data(), &dialogs_flyouts::Popup::closed, this, [this] {
            d->clearHover();
            d->keyboardReadout = false;
            update();
        });
    }
    d->readout->present(content.title, content.rows, content.anchor);
}

namespace detail {

// The popup never takes focus, lets mouse events through, is not closed automatically and opens
// without animation. Hovering the chart underneath therefore keeps working while it is open.
ChartReadout::ChartReadout(QWidget* owner) : Popup(owner), m_owner(owner) {
    m_titleLabel = makeLabel();
    m_moreLabel = makeLabel();
    setObjectName(QStringLiteral("FluentChartReadout"));
    setFocusPolicy(Qt::NoFocus);
    setFocusOnOpen(false);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setClosePolicy(NoAutoClose);
    setModal(false);
    setDim(false);
    setAnimationEnabled(false);
    setOwnerWidget(owner);
    for (textfields::Label* label : {m_titleLabel, m_moreLabel}) {
        label->setFluentTypography(Typography::FontRole::Caption);
        label->setTextColorRole(2);
    }
    m_moreLabel->hide();
}

ChartReadout::~ChartReadout() = default;

// Plain text, no eliding and word wrap, so long names wrap. Row heights are then taken from
// heightForWidth.
textfields::Label* ChartReadout::makeLabel() {
    auto* label = new textfields::Label(this);
    label->setTextFormat(Qt::PlainText);
    label->setTextElideMode(Qt::ElideNone);
    label->setWordWrap(true);
    label->setTextColorRole(1);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

int ChartReadout::shownRowCountForTesting() const {
    return m_shown;
}

textfields::Label* ChartReadout::nameLabelForTesting(int row) const {
    return row >= 0 && row < m_rows.size() ? m_rows[row].name : nullptr;
}

textfields::Label* ChartReadout::valueLabelForTesting(int row) const {
    return row >= 0 && row < m_rows.size() ? m_rows[row].value : nullptr;
}

// Closes the read-out when the owner's presentation window is deactivated. The event still goes on
// to Popup.
bool ChartReadout::eventFilter(QObject* watched, QEvent* event) {
    if (m_owner && event->type() == QEvent::WindowDeactivate && watched == overlay::presentationWindow(m_owner))
        close();
    return Popup::eventFilter(watched, event);
}

void ChartReadout::present(const QString& title, const QList<ReadoutRow>& rows, const QPointF& anchor) {
    // With no owner or no rows the popup closes and no rows count as shown.
    if (!m_owner || rows.isEmpty()) {
        close();
        m_shown = 0;
        return;
    }
    const int ownerW = m_owner->width();
    const int ownerH = m_owner->height();
    // A first bound on rows: one per 28 px of owner height beyond 100 px, at least 1. An owner 300
    // px high allows 200 / 28 = 7 rows.
    const int shown = std::min(std::max(1, (ownerH - 100) / 28), int(rows.size()));
    m_titleLabel->setText(title);

    int nameWidth = 0;
    int valueWidth = 0;
    const double ratio = m_owner->devicePixelRatioF();
    for (int i = 0; i < shown; ++i) {
        // Row widgets grow on demand and are never deleted, only hidden.
        if (i >= m_rows.size()) m_rows.append({makeLabel(), makeLabel(), makeLabel(), QColor(), 0.0});
        RowWidgets& w = m_rows[i];
        const ReadoutRow& row = rows[i];
        // The swatch is repainted only when its colour or the device pixel ratio changes. At ratio
        // 1.5 the 8 px square becomes a 12 px pixmap.
        if (row.colour != w.swatchColour || ratio != w.swatchRatio) {
            const int side = int(std::lround(ratio * 8));
            QPixmap pixmap(side, side);
            pixmap.setDevicePixelRatio(ratio);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(Qt::NoPen);
            painter.setBrush(row.colour);
            painter.drawRoundedRect(QRectF(0, 0, 8, 8), 2, 2);
            painter.end();
            w.swatch->setPixmap(pixmap);
            w.swatchColour = row.colour;
            w.swatchRatio = ratio;
        }
        const auto role = row.current ? Typography::FontRole::BodyStrong : Typography::FontRole::Caption;
        w.name->setFluentTypography(role);
        w.value->setFluentTypography(role);
        w.name->setTextColorRole(row.current ? 1 : 2);
        w.name->setText(row.name);
        w.value->setText(row.value);
        nameWidth = std::max(nameWidth, widestLine(w.name, row.name));
        valueWidth = std::max(valueWidth, widestLine(w.value, row.value));
    }

    // The width is the largest of 224, the title plus 32 and the names plus values plus 60. It is
    // then capped at the owner's width minus 32, held to 96..360. In a 100 px owner the cap is 96.
    const int w = std::min(std::clamp(ownerW - 32, 96, 360),
                           std::max({224, widestLine(m_titleLabel, title) - 2 + 32, nameWidth + valueWidth + 60}));
    const int valueLeft = w - valueWidth;
    const int nameSpace = w - valueWidth - 60;
    // Value goes under the name when the name's space is smaller than the name, or than 96. With w
    // 224 and valueWidth 150, nameSpace is 14, so rows stack.
    const bool stacked = nameSpace < std::min(nameWidth, 96);

    const int titleHeight = std::max(24, m_titleLabel->heightForWidth(w - 32));
    m_titleLabel->setGeometry(32, 28, w - 32, titleHeight);
    // Set with the full count only to measure the height the "more" line needs; its final count is
    // set after placing the rows.
    m_moreLabel->setText(chartTr("%1 more series").arg(rows.size()));
    const int moreHeight = std::max(20, m_moreLabel->heightForWidth(w - 32));
    int y = titleHeight + 36;

    int placed = 0;
    for (int i = 0; i < shown; ++i) {
        RowWidgets& rw = m_rows[i];
        const int nameW = stacked ? w - 48 : nameSpace;
        const int h1 = std::max(20, rw.name->heightForWidth(nameW));
        const int h2 = std::max(20, rw.value->heightForWidth(stacked ? w - 48 : valueWidth));
        const int rowH = stacked ? h1 + 4 + h2 : std::max(h1, h2);
        // Below a row either the "more" line and its gap must fit, when rows follow, or a 16 px
        // bottom margin.
        const int reserve = i + 1 < rows.size() ? moreHeight + 24 : 16;
        // The first row is always placed; later rows stop once they would reach past 16 px above
        // the owner's bottom.
        if (i > 0 && ownerH - 16 < rowH + reserve + y) break;
        const int fontHeight = QFontMetrics(rw.name->font()).height();
        // Centres the 8 px swatch on the name's first line rather than on the whole wrapped row.
        rw.swatch->setGeometry(32, y + (fontHeight - 8) / 2, 8, 8);
        rw.name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        rw.name->setGeometry(48, y, nameW, h1);
        if (stacked) {
            rw.value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            rw.value->setGeometry(48, y + h1 + 4, w - 48, h2);
        } else {
            rw.value->setAlignment(Qt::AlignRight | Qt::AlignTop);
            rw.value->setGeometry(valueLeft, y, valueWidth, h2);
        }
        y += rowH + 8;
        rw.swatch->show();
        rw.name->show();
        rw.value->show();
        ++placed;
    }
    m_shown = placed;
    // Hides widgets left over from an earlier call that showed more rows.
    for (int i = placed; i < m_rows.size(); ++i) {
        m_rows[i].swatch->hide();
        m_rows[i].name->hide();
        m_rows[i].value->hide();
    }
    if (placed < rows.size()) {
        m_moreLabel->setText(chartTr("%1 more series").arg(rows.size() - placed));
        m_moreLabel->setGeometry(32, y, w - 32, moreHeight);
        m_moreLabel->show();
        y += moreHeight + 8;
    } else {
        m_moreLabel->hide();
    }
    // Drops the trailing 8 px row gap and adds a 32 px margin to each dimension.
    setFixedSize(w + 32, y - 8 + 32);

    const int ax = int(std::lround(anchor.x()));
    const int ay = int(std::lround(anchor.y()));
    int x = ax + 16;
    int top = ay - (y - 8) / 2;
    // With ownerW 400, w 224 and ax 300, x is 316 and 316 + 224 > 384, so x becomes 300 − 224 − 16
    // = 60.
    if (ownerW - 16 < w + x) x = ax - w - 16;  // no room on the right: open to the left of the anchor
    // Keeps a 16 px margin inside the owner. The max stops the clamp's upper bound falling below
    // its lower one when the owner is narrow.
    x = std::clamp(x, 16, std::max(16, ownerW - w - 16));
    top = std::clamp(top, 16, std::max(16, ownerH - y - 8));
    setAnchorPoint(m_owner, QPoint(x, top));
    // An open popup is only moved, not reopened.
    if (!isOpen()) open();
}

}  // namespace detail

}  // namespace fluent::charts
