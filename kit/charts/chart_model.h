#pragma once

// One chart series: points kept in ascending x order, optional row labels and
// a cache of block summaries in levels of 64, 128, 256 ... rows, so that any
// range statistic and the min/max decimation cost a few short scans and a
// handful of cached blocks, whatever the number of rows.
//
// An infinite y is a valid value (it can be the minimum or the maximum) but is
// left out of sums, means and shares, as a gap is, so one infinite value never
// turns a whole series or bucket into NaN.

#include <QAbstractTableModel>
#include <QList>
#include <QSharedData>
#include <QString>
#include <QStringList>

namespace fluent::charts {

struct ChartPoint {
    double x = 0.0;
    double y = 0.0;  // NaN: no value
    bool operator==(const ChartPoint&) const = default;
};

class ChartModel : public QAbstractTableModel {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)

public:
    struct BlockSummary {
        int minIndex = -1;               // earliest row of the smallest valid y
        int maxIndex = -1;               // earliest row of the largest valid y
        int validCount = 0;              // rows whose y is not NaN
        bool hasGap = false;             // a row has a NaN y
        double scale = 0.0;              // largest finite |y| met
        double scaledSum = 0.0;          // sum of finite y / scale
        double scaledPositiveSum = 0.0;  // sum of max(y, 0) / scale over finite y
        int summedCount = 0;             // rows whose y entered the sums (finite y)
    };

    struct SeriesData : QSharedData {
        QList<ChartPoint> points;
        QStringList labels;
        QList<QList<BlockSummary>> levels;
    };

    explicit ChartModel(QObject* parent = nullptr);
    ~ChartModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // (NaN, NaN) outside [0, rowCount).
    virtual ChartPoint point(int row) const;
    // Rows to draw for [first, last) in about maxPoints samples; -1 marks a break.
    virtual QList<int> sampleIndices(int first, int last, int maxPoints) const;

    QString name() const;
    void setName(const QString& name);

    QString label(int row) const;
    int lowerBound(double x) const;
    int upperBound(double x) const;
    double minimumX() const;
    double maximumX() const;
    double minimumY() const;
    double maximumY() const;
    BlockSummary rangeSummary(int first, int last) const;
    // Mean of the finite y of the range; NaN when it has none.
    double rangeMean(int first, int last) const;
    // The range's positive sum over the whole series' positive sum; 0 when that is not above 0.
    double rangeShare(int first, int last) const;

    // Filling the model. Points are stored in ascending x order (equal x keep
    // their given order); the summaries are rebuilt after every change.
    void setPoints(QList<ChartPoint> points);
    // Appends rows; points below the current last x are merged into place
    // (the model is then reset instead of growing).
    void appendPoints(QList<ChartPoint> points);
    void setLabels(const QStringList& labels);
    void clear();

signals:
    void nameChanged(const QString& name);

private:
    void rebuildLevels();

    QSharedDataPointer<SeriesData> d;
    QString m_name;
};

}  // namespace fluent::charts
