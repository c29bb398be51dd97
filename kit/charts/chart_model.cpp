/*
 * Stores one series' points sorted by x and, after every change, rebuilds a pyramid of
 * BlockSummary levels. Level 0 summarises aligned 64-row blocks, and each level above merges
 * neighbouring pairs until one summary covers the series. rangeSummary answers any row range by
 * scanning its unaligned head and tail row by row and merging the largest aligned cached blocks in
 * between. Means, shares, the y extremes and sampleIndices all build on it. Sums are held relative
 * to the largest magnitude met, and addRow and merge rescale them as larger values arrive.
 */
#include "kit/charts/chart_model.h"

#include <QPointer>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <limits>

namespace fluent::charts {

namespace {

// These are the rows per level-0 block. rangeSummary, sampleIndices and rebuildLevels all rely on
// blocks starting at multiples of it.
constexpr int kBlockRows = 64;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using Summary = ChartModel::BlockSummary;

// Sums are kept relative to the largest magnitude met, so a long series of
// large values never overflows; infinite values stay out of them.
void addRow(Summary& s, const QList<ChartPoint>& points, int row) {
    const double y = points[row].y;
    if (std::isnan(y)) {
        s.hasGap = true;
        return;
    }
    ++s.validCount;
    // Strict comparisons keep the earliest row on ties. Infinite y reach this point, so they can
    // become the minimum or maximum.
    if (s.minIndex < 0 || points[s.minIndex].y > y) s.minIndex = row;
    if (s.maxIndex < 0 || y > points[s.maxIndex].y) s.maxIndex = row;
    if (!std::isfinite(y)) return;
    ++s.summedCount;
    const double a = std::fabs(y);
    const double m = std::max(s.scale, a);
    if (m > 0) {
        // For 2 then 8: the first row gives scale 2 and scaledSum 1. The second gives keep 0.25
        // and scaledSum 1×0.25 + 8/8 = 1.25, which stands for a sum of 1.25×8 = 10.
        const double keep = s.scale / m;
        s.scaledSum = s.scaledSum * keep + (y < 0 ? -a : a) / m;
        s.scaledPositiveSum = s.scaledPositiveSum * keep + (y > 0 ? a / m : 0.0);
    } else {
        // When only zeros have been met, the scale stays 0 and so do both sums.
        s.scaledSum = s.scaledPositiveSum = 0.0;
    }
    s.scale = m;
}

Summary scan(const QList<ChartPoint>& points, int first, int last) {
    Summary s;
    for (int row = first; row < last; ++row) addRow(s, points, row);
    return s;
}

// Merges the summary of a later run into the accumulated one; ties keep the earlier row.
void merge(Summary& a, const Summary& b, const QList<ChartPoint>& points) {
    a.validCount += b.validCount;
    a.summedCount += b.summedCount;
    a.hasGap = a.hasGap || b.hasGap;
    if (b.minIndex >= 0 && (a.minIndex < 0 || points[a.minIndex].y > points[b.minIndex].y)) a.minIndex = b.minIndex;
    if (b.maxIndex >= 0 && (a.maxIndex < 0 || points[b.maxIndex].y > points[a.maxIndex].y)) a.maxIndex = b.maxIndex;
    const double w = std::max(a.scale, b.scale);
    if (w > 0) {
        // Both sums are re-expressed against the larger scale before adding: scale 2 with sum 1,
        // merged with scale 8 with sum 1, gives 1×0.25 + 1 = 1.25 at scale 8.
        a.scaledSum = b.scaledSum * (b.scale / w) + a.scaledSum * (a.scale / w);
        a.scaledPositiveSum = b.scaledPositiveSum * (b.scale / w) + a.scaledPositiveSum * (a.scale / w);
    } else {
        a.scaledSum = a.scaledPositiveSum = 0.0;
    }
    a.scale = w;
}

// Points without an x cannot be placed in the order and are left out.
QList<ChartPoint> ordered(QList<ChartPoint> points) {
    points.removeIf([](const ChartPoint& p) { return std::isnan(p.x); });
    // stable_sort keeps rows with equal x in their given order.
    std::stable_sort(points.begin(), points.end(), [](const ChartPoint& a, const ChartPoint& b) { return a.x < b.x; });
    return points;
}

}  // namespace

ChartModel::ChartModel(QObject* parent) : QAbstractTableModel(parent), d(new SeriesData) {}

ChartModel::~ChartModel() = default;

int ChartModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(d->points.size());
}

int ChartModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant ChartModel::data(const QModelIndex& index, int role) const {
    // Also rejects indexes made by another model and any role other than display and edit.
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.row() >= rowCount() ||
        index.column() < 0 || index.column() > 1 || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    const ChartPoint p = point(index.row());
    return index.column() == 0 ? p.x : p.y;
}

QVariant ChartModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) {
        if (section == 0) return QStringLiteral("X");
        if (section == 1) return m_name;
        return QString();
    }
    return label(section);
}

ChartPoint ChartModel::point(int row) const {
    if (row < 0 || row >= d->points.size()) return {kNaN, kNaN};
    return d->points[row];
}

QList<int> ChartModel::sampleIndices(int first, int last, int maxPoints) const {
    const QList<ChartPoint>& points = d->points;
    const int n = int(points.size());
    first = std::clamp(first, 0, n);
    // Fewer than 16 requested points yields nothing, even for a short range.
    if (maxPoints < 16) return {};
    last = std::clamp(last, first, n);
    if (last == first) return {};
    QList<int> out;
    if (last - first <= maxPoints) {
        out.reserve(last - first);
        // Short ranges come back row by row, with -1 in place of each row whose y is NaN or
        // infinite.
        for (int row = first; row < last; ++row) out.append(std::isfinite(points[row].y) ? row : -1);
        return out;
    }
    const int target = std::max(1, maxPoints / 10);
    // The block size doubles from 64 until the aligned blocks touching [first, last) number at
    // most maxPoints/10. For example, rows 0..100000 with maxPoints 1000 give a target of 100, and
    // size 1024 yields 98 blocks.
    int size = kBlockRows;
    while ((last - 1) / size - first / size + 1 > target) size *= 2;
    out.reserve(target * 10);
    // Buckets start at multiples of size so rangeSummary can mostly use cached blocks; the first
    // and last bucket are cut to the range.
    for (int start = first - first % size; start < last; start += size) {
        const int lo = std::max(start, first);
        const int hi = std::min(start + size, last);
        const Summary s = rangeSummary(lo, hi);
        // Each bucket contributes at most four rows: its first, minimum, maximum and last, in row
        // order with duplicates removed. Rows with a negative index or a non-finite y are skipped.
        int candidates[4] = {lo, s.minIndex, s.maxIndex, hi - 1};
        std::sort(std::begin(candidates), std::end(candidates));
        const int* end = std::unique(std::begin(candidates), std::end(candidates));
        for (const int* c = candidates; c != end; ++c) {
            if (*c < 0 || !std::isfinite(points[*c].y)) continue;
            // In a bucket with a gap, each kept row is preceded by a -1, and a closing -1 follows
            // unless the output already ends with one.
            if (s.hasGap) out.append(-1);
            out.append(*c);
        }
        if (s.hasGap && (out.isEmpty() || out.last() != -1)) out.append(-1);
    }
    return out;
}

QString ChartModel::name() const {
    return m_name;
}

void ChartModel::setName(const QString& name) {
    // Calls from a thread other than the model's, and unchanged names, are ignored. The QPointer
    // check skips nameChanged if a slot of headerDataChanged deleted the model.
    if (thread() != QThread::currentThread() || name == m_name) return;
    m_name = name;
    const QPointer<ChartModel> alive(this);
    emit headerDataChanged(Qt::Horizontal, 1, 1);
    if (alive) emit nameChanged(name);
}

QString ChartModel::label(int row) const {
    return row >= 0 && row < d->labels.size() ? d->labels[row] : QString();
}

int ChartModel::lowerBound(double x) const {
    const auto& p = d->points;
    // This is a binary search over the sorted x: for x values 1, 2, 2, 3, lowerBound(2) is 1 and
    // upperBound(2) is 3.
    return int(std::lower_bound(p.begin(), p.end(), x, [](const ChartPoint& a, double v) { return a.x < v; }) -
               p.begin());
}

int ChartModel::upperBound(double x) const {
    const auto& p = d->points;
    return int(std::upper_bound(p.begin(), p.end(), x, [](double v, const ChartPoint& a) { return v < a.x; }) -
               p.begin());
}

double ChartModel::minimumX() const {
    // Sorted order makes the first and last points the extremes; an empty series reports 0.
    return d->points.isEmpty() ? 0.0 : d->points.first().x;
}

double ChartModel::maximumX() const {
    return d->points.isEmpty() ? 0.0 : d->points.last().x;
}

double ChartModel::minimumY() const {
    if (d->levels.isEmpty()) return 0.0;
    // The top level holds one summary of the whole series. The result is 0 when the series is
    // empty or every y is NaN.
    const int row = d->levels.last().first().minIndex;
    return row < 0 ? 0.0 : d->points[row].y;
}

double ChartModel::maximumY() const {
    if (d->levels.isEmpty()) return 0.0;
    const int row = d->levels.last().first().maxIndex;
    return row < 0 ? 0.0 : d->points[row].y;
}

ChartModel::BlockSummary ChartModel::rangeSummary(int first, int last) const {
    const QList<ChartPoint>& points = d->points;
    const int n = int(points.size());
    first = std::clamp(first, 0, n);
    last = std::clamp(last, first, n);
    // head is first rounded up to the next multiple of 64 and capped at last; rows before it are
    // scanned one by one.
    const int head = std::min((first + kBlockRows - 1) / kBlockRows * kBlockRows, last);
    Summary s = scan(points, first, head);
    int pos = head;
    const int levelCount = int(d->levels.size());
    while (last - pos >= kBlockRows) {
        int level = 0;
        int size = kBlockRows;
        // At each step the block size climbs while pos stays aligned to the doubled size, the
        // doubled block fits before last, and that level exists. For example, first 10 and last
        // 300 scan 10..64, merge the level 0 block 64..128 and the level 1 block 128..256, then
        // scan 256..300.
        while (level + 1 < levelCount && pos % (2 * size) == 0 && last - pos >= 2 * size) {
            ++level;
            size *= 2;
        }
        merge(s, d->levels[level][pos / size], points);
        pos += size;
    }
    merge(s, scan(points, pos, last), points);
    return s;
}

double ChartModel::rangeMean(int first, int last) const {
    const Summary s = rangeSummary(first, last);
    if (s.summedCount == 0) return kNaN;
    // This undoes the scaling: scaledSum 1.25 at scale 8 over 2 values gives 1.25/2×8 = 5.
    return s.scaledSum / s.summedCount * s.scale;
}

double ChartModel::rangeShare(int first, int last) const {
    if (d->levels.isEmpty()) return 0.0;
    const Summary& whole = d->levels.last().first();
    if (whole.scaledPositiveSum <= 0) return 0.0;
    const Summary s = rangeSummary(first, last);
    // The ratio of scaled sums times the ratio of scales gives the plain ratio. For 2, 8, -4 the
    // whole is 1.25 at scale 8 and row 0 alone is 1 at scale 2, so the share is (2/8)×(1/1.25) =
    // 0.2, that is 2/10.
    return (s.scale / whole.scale) * (s.scaledPositiveSum / whole.scaledPositiveSum);
}

void ChartModel::setPoints(QList<ChartPoint> points) {
    beginResetModel();
    // Labels are kept as they are; only clear drops them.
    d->points = ordered(std::move(points));
    rebuildLevels();
    endResetModel();
}

void ChartModel::appendPoints(QList<ChartPoint> points) {
    points = ordered(std::move(points));
    if (points.isEmpty()) return;
    // Points at or above the last x are appended as inserted rows, while any earlier x forces a
    // merge and a model reset. std::merge puts existing points before new ones with equal x.
    if (!d->points.isEmpty() && points.first().x < d->points.last().x) {
        QList<ChartPoint> merged;
        merged.reserve(d->points.size() + points.size());
        std::merge(d->points.begin(), d->points.end(), points.begin(), points.end(), std::back_inserter(merged),
                   [](const ChartPoint& a, const ChartPoint& b) { return a.x < b.x; });
        beginResetModel();
        d->points = std::move(merged);
        rebuildLevels();
        endResetModel();
        return;
    }
    const int n = int(d->points.size());
    beginInsertRows(QModelIndex(), n, n + int(points.size()) - 1);
    d->points.append(points);
    // Summaries are rebuilt over all rows before endInsertRows, so views reacting to the insert
    // see current statistics.
    rebuildLevels();
    endInsertRows();
}

void ChartModel::setLabels(const QStringList& labels) {
    d->labels = labels;
    // Labels are not matched against the row count; label returns an empty string for rows beyond
    // them.
    if (rowCount() > 0) emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

void ChartModel::clear() {
    beginResetModel();
    d->points.clear();
    d->labels.clear();
    d->levels.clear();
    endResetModel();
}

void ChartModel::rebuildLevels() {
    const QList<ChartPoint>& points = d->points;
    const int n = int(points.size());
    d->levels.clear();
    if (n == 0) return;
    QList<Summary> level;
    // Level 0 has one summary per 64 rows, and the last block may be shorter.
    level.reserve((n + kBlockRows - 1) / kBlockRows);
    for (int start = 0; start < n; start += kBlockRows)
        level.append(scan(points, start, std::min(start + kBlockRows, n)));
    d->levels.append(level);
    // Each higher level merges pairs from the one below and copies an odd last summary up
    // unchanged, until one summary remains: 200 rows give levels of 4, 2 and 1.
    while (d->levels.last().size() > 1) {
        const QList<Summary>& below = d->levels.last();
        QList<Summary> above;
        above.reserve((below.size() + 1) / 2);
        for (qsizetype j = 0; j < below.size(); j += 2) {
            Summary s = below[j];
            if (j + 1 < below.size()) merge(s, below[j + 1], points);
            above.append(s);
        }
        d->levels.append(above);
    }
}

}  // namespace fluent::charts
