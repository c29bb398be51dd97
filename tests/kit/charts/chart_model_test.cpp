/*
 * Checks ChartModel, a table model of (x, y) points kept in ascending x that answers range
 * statistics and decimation queries. A brute-force Reference built from the definition is compared
 * with rangeSummary and rangeMean on random series that mix ordinary values with NaN gaps,
 * infinities and runs of equal values. The other tests pin sampleIndices to worked examples and to
 * a million-row series, then cover infinity handling, empty and edge input, the item-model face
 * (data, headerData, name) and appending.
 */
#include "kit/charts/chart_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cmath>
#include <limits>
#include <random>

using fluent::charts::ChartModel;
using fluent::charts::ChartPoint;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// x equals the row index, so rows and x positions coincide and ranges can be given in rows.
QList<ChartPoint> series(const QList<double>& ys) {
    QList<ChartPoint> points;
    for (qsizetype i = 0; i < ys.size(); ++i) points.append({double(i), ys[i]});
    return points;
}

// The statistics straight from their definition.
struct Reference {
    // minIndex and maxIndex stay -1 when the range holds no non-NaN value. validCount counts every
    // non-NaN y, infinities included, while summedCount, sum and positiveSum cover only finite
    // values.
    int minIndex = -1, maxIndex = -1, validCount = 0, summedCount = 0;
    bool hasGap = false;
    double sum = 0, positiveSum = 0;
};

// Works over the half-open range [first, last). Only a strictly smaller or larger y replaces the
// current index, so ties keep the earliest row: {2, 1, 1, 2} gives min 1 and max 0.
Reference reference(const QList<ChartPoint>& p, int first, int last) {
    Reference r;
    for (int i = first; i < last; ++i) {
        const double y = p[i].y;
        if (std::isnan(y)) {
            r.hasGap = true;
            continue;
        }
        ++r.validCount;
        if (r.minIndex < 0 || y < p[r.minIndex].y) r.minIndex = i;
        if (r.maxIndex < 0 || y > p[r.maxIndex].y) r.maxIndex = i;
        // Infinities take part in min and max but are skipped before summing, so sums stay finite.
        if (!std::isfinite(y)) continue;
        ++r.summedCount;
        r.sum += y;
        // Negative values add 0 to positiveSum.
        r.positiveSum += std::max(y, 0.0);
    }
    return r;
}

TEST(ChartModel, RangeSummaryMatchesTheDefinitionOnRandomSeries) {
    std::mt19937 random(20261213);
    std::uniform_real_distribution<double> value(-1e6, 1e6);
    // The sizes include 0, 1 and values on either side of 64 and of 4096.
    for (int n : {0, 1, 63, 64, 65, 200, 1000, 4097, 20000}) {
        QList<double> ys;
        for (int i = 0; i < n; ++i) {
            // Here kind is in 0..49: 0 gives NaN, 1 gives +inf, 2 gives -inf, 3..5 give the
            // constant 7 for runs of ties, and the rest are uniform in [-1e6, 1e6].
            const unsigned kind = random() % 50;
            // Gaps, infinities and runs of equal values among ordinary ones.
            ys.append(kind == 0 ? kNaN : kind == 1 ? kInf : kind == 2 ? -kInf : kind < 6 ? 7.0 : value(random));
        }
        ChartModel model;
        model.setPoints(series(ys));
        ASSERT_EQ(model.rowCount(), n);
        const auto points = series(ys);
        for (int q = 0; q < 200; ++q) {
            // first is drawn from [0, n] and last from [first, n], so empty ranges and ranges
            // ending at n both occur; the guard on n - first avoids a modulo by zero when first
            // reaches n.
            const int first = n ? int(random() % (n + 1)) : 0;
            const int last = first + (n - first ? int(random() % (n - first + 1)) : 0);
            SCOPED_TRACE(testing::Message() << "rows " << n << " range [" << first << ", " << last << ")");
            const Reference want = reference(points, first, last);
            const ChartModel::BlockSummary got = model.rangeSummary(first, last);
            ASSERT_EQ(got.minIndex, want.minIndex);
            ASSERT_EQ(got.maxIndex, want.maxIndex);
            ASSERT_EQ(got.validCount, want.validCount);
            ASSERT_EQ(got.summedCount, want.summedCount);
            ASSERT_EQ(got.hasGap, want.hasGap);
            // Sums come back as scaledSum times scale; the product is compared with a relative
            // tolerance plus a small absolute one.
            ASSERT_NEAR(got.scaledSum * got.scale, want.sum, 1e-6 * std::max(1.0, std::fabs(want.sum)) + 1e-3);
            ASSERT_NEAR(got.scaledPositiveSum * got.scale, want.positiveSum, 1e-6 * want.positiveSum + 1e-3);
            // The mean is the finite sum over summedCount, and NaN when no finite value is in
            // range.
            if (want.summedCount > 0) {
                ASSERT_NEAR(model.rangeMean(first, last), want.sum / want.summedCount, 1e-6 * 1e6);
            } else {
                ASSERT_TRUE(std::isnan(model.rangeMean(first, last)));
            }
        }
    }
}

TEST(ChartModel, DecimationFollowsTheWorkedExamples) {
    ChartModel ten;
    ten.setPoints(series({0, 1, 2, 3, 4, kNaN, 6, kInf, 8, 9}));
    // With a budget of 15 the ten rows yield nothing, while 16 returns every row with the NaN and
    // infinite rows as -1 breaks. Empty ranges give nothing, and a negative first is clamped to 0.
    EXPECT_TRUE(ten.sampleIndices(0, 10, 15).isEmpty());
    EXPECT_EQ(ten.sampleIndices(0, 10, 16), (QList<int>{0, 1, 2, 3, 4, -1, 6, -1, 8, 9}));
    EXPECT_TRUE(ten.sampleIndices(4, 4, 100).isEmpty());
    EXPECT_EQ(ten.sampleIndices(-5, 3, 100), (QList<int>{0, 1, 2}));

    QList<double> rising;
    for (int i = 0; i < 1000; ++i) rising.append(i);
    ChartModel line;
    line.setPoints(series(rising));
    // Ten buckets wanted: 128 rows a bucket, eight buckets, each its first and last row.
    QList<int> expected;
    // Buckets start at 0, 128, ..., 896, and the last one is cut short at row 999.
    for (int s = 0; s < 1000; s += 128) expected << s << std::min(s + 128, 1000) - 1;
    EXPECT_EQ(line.sampleIndices(0, 1000, 100), expected);

    QList<double> flat(300, 5.0);
    flat[130] = 9.0;
    flat[200] = -3.0;
    ChartModel peaks;
    peaks.setPoints(series(flat));
    // Two buckets wanted: 256 rows a bucket; the flat one gives its ends only.
    EXPECT_EQ(peaks.sampleIndices(0, 300, 20), (QList<int>{0, 130, 200, 255, 256, 299}));

    QList<double> gapped = rising;
    gapped[70] = kNaN;
    ChartModel withGap;
    withGap.setPoints(series(gapped));
    const QList<int> got = withGap.sampleIndices(0, 1000, 100);
    // The bucket with the gap is drawn as unconnected points and ends in a break.
    EXPECT_EQ(got.mid(0, 5), (QList<int>{-1, 0, -1, 127, -1}));
    EXPECT_EQ(got.mid(5, 2), (QList<int>{128, 255}));
}

// A million noise rows carry two spikes of ±50, and the result must stay within 2000 indices, keep
// both spikes and stay sorted.
TEST(ChartModel, DecimationKeepsEveryPeakAndStaysNearTheAskedCount) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 1);
    QList<double> ys;
    for (int i = 0; i < 1000000; ++i) ys.append(noise(random));
    ys[123457] = 50;
    ys[876543] = -50;
    ChartModel model;
    model.setPoints(series(ys));
    const QList<int> rows = model.sampleIndices(0, int(ys.size()), 2000);
    EXPECT_LE(rows.size(), 2000);
    EXPECT_TRUE(rows.contains(123457));
    EXPECT_TRUE(rows.contains(876543));
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
}

// Infinities set maximumY and minimumY but stay out of mean and share. The mean of 1, 3 and 4 is
// 8/3, and rangeShare(0, 2) is 1 of the positive finite total 8; validCount still counts all five
// rows.
TEST(ChartModel, InfinityIsAnExtremeButNeverSpoilsSumsMeansAndShares) {
    ChartModel model;
    model.setPoints(series({1, kInf, 3, -kInf, 4}));
    EXPECT_EQ(model.maximumY(), kInf);
    EXPECT_EQ(model.minimumY(), -kInf);
    EXPECT_DOUBLE_EQ(model.rangeMean(0, 5), 8.0 / 3.0);
    EXPECT_DOUBLE_EQ(model.rangeShare(0, 2), 1.0 / 8.0);
    EXPECT_DOUBLE_EQ(model.rangeShare(0, 5), 1.0);
    EXPECT_EQ(model.rangeSummary(0, 5).validCount, 5);
}

// An empty model has two columns, zero extremes, a NaN mean, a zero share and no samples, and
// point(0) out of range has a NaN x.
TEST(ChartModel, EmptyAndEdgeValues) {
    ChartModel empty;
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_EQ(empty.columnCount(), 2);
    EXPECT_EQ(empty.minimumX(), 0.0);
    EXPECT_EQ(empty.maximumY(), 0.0);
    EXPECT_TRUE(std::isnan(empty.rangeMean(0, 10)));
    EXPECT_EQ(empty.rangeShare(0, 10), 0.0);
    EXPECT_TRUE(empty.sampleIndices(0, 10, 100).isEmpty());
    EXPECT_TRUE(std::isnan(empty.point(0).x));

    ChartModel negative;
    negative.setPoints(series({-1, -2, -3}));
    // With no positive values the total is 0, and every range's share is 0.
    EXPECT_EQ(negative.rangeShare(0, 3), 0.0);
    EXPECT_EQ(negative.rangeShare(1, 2), 0.0);

    ChartModel ties;
    ties.setPoints(series({2, 1, 1, 2}));
    EXPECT_EQ(ties.rangeSummary(0, 4).minIndex, 1);
    EXPECT_EQ(ties.rangeSummary(0, 4).maxIndex, 0);

    // Points are kept in ascending x; equal x keep their given order; no x, no place.
    ChartModel unordered;
    // setPoints sorts stably by x and drops the NaN x, leaving 4 rows. lowerBound and upperBound
    // give the first row whose x is not less than, and greater than, the key: for 1 these are 0
    // and 2; for 10, past the end, rowCount; for NaN, 0.
    unordered.setPoints({{3, 30}, {1, 10}, {kNaN, 99}, {2, 20}, {1, 11}});
    EXPECT_EQ(unordered.point(0), (ChartPoint{1, 10}));
    EXPECT_EQ(unordered.point(1), (ChartPoint{1, 11}));
    EXPECT_EQ(unordered.rowCount(), 4);
    EXPECT_EQ(unordered.lowerBound(1), 0);
    EXPECT_EQ(unordered.upperBound(1), 2);
    EXPECT_EQ(unordered.lowerBound(10), 4);
    EXPECT_EQ(unordered.lowerBound(kNaN), 0);
    EXPECT_EQ(unordered.minimumX(), 1.0);
    EXPECT_EQ(unordered.maximumX(), 3.0);
}

TEST(ChartModel, TableFaceAndName) {
    ChartModel model;
    model.setPoints(series({4, 5, 6}));
    model.setLabels({"a", "b", "c"});
    // Column 0 holds x and column 1 holds y in display and edit roles; other roles and rows out of
    // range give invalid variants. Vertical headers come from the labels and are empty past them.
    EXPECT_EQ(model.data(model.index(1, 0)).toDouble(), 1.0);
    EXPECT_EQ(model.data(model.index(1, 1), Qt::EditRole).toDouble(), 5.0);
    EXPECT_FALSE(model.data(model.index(1, 1), Qt::DecorationRole).isValid());
    EXPECT_FALSE(model.data(model.index(3, 1)).isValid());
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "X");
    EXPECT_EQ(model.headerData(2, Qt::Vertical).toString(), "c");
    EXPECT_EQ(model.headerData(5, Qt::Vertical).toString(), "");
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());

    QSignalSpy named(&model, &ChartModel::nameChanged);
    QSignalSpy header(&model, &ChartModel::headerDataChanged);
    // Setting the same name twice signals once, on both nameChanged and headerDataChanged, and the
    // name then heads column 1.
    model.setName("Frames");
    model.setName("Frames");
    EXPECT_EQ(named.count(), 1);
    EXPECT_EQ(header.count(), 1);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Frames");

    // Appending in order grows the model; a point before the end merges it into place.
    QSignalSpy inserted(&model, &ChartModel::rowsInserted);
    QSignalSpy reset(&model, &ChartModel::modelReset);
    // Points whose x is at or after the last row are appended as a row insertion.
    model.appendPoints({{3, 7}, {4, 8}});
    EXPECT_EQ(inserted.count(), 1);
    // An earlier x resets the model with the points merged in order, so 0.5 lands at row 1 and the
    // row count becomes 6.
    model.appendPoints({{0.5, 1}});
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.point(1), (ChartPoint{0.5, 1}));
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(model.maximumY(), 8.0);
}

}  // namespace
