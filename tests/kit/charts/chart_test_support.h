/*
 * Builds chart test fixtures: pointsOf turns a list of y values into evenly spaced points, modelOf
 * wraps points in a named, labelled ChartModel, and builtView adds those models to a sized
 * ChartView of one type and builds its cache without showing it. The view receives raw model
 * pointers, while the unique_ptrs stay with the caller.
 */
#pragma once

// Small builders shared by the chart view tests.

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "kit/charts/chart_model.h"
#include "kit/charts/chart_view.h"

namespace charttest {

inline QList<fluent::charts::ChartPoint> pointsOf(const QList<double>& ys, double x0 = 0, double dx = 1) {
    QList<fluent::charts::ChartPoint> points;
    // Point i gets x = x0 + dx * i, so pointsOf({4, 5}, 0.5, 4) gives (0.5, 4) and (4.5, 5).
    for (qsizetype i = 0; i < ys.size(); ++i) points.append({x0 + dx * double(i), ys[i]});
    return points;
}

inline std::unique_ptr<fluent::charts::ChartModel> modelOf(const QList<fluent::charts::ChartPoint>& points,
                                                           const QString& name = {}, const QStringList& labels = {}) {
    auto model = std::make_unique<fluent::charts::ChartModel>();
    // Points, name and labels are set in that order on a fresh model; empty defaults leave the
    // name and labels empty.
    model->setPoints(points);
    model->setName(name);
    model->setLabels(labels);
    return model;
}

// A view of the given type and size with the cache built, not shown.
inline std::unique_ptr<fluent::charts::ChartView> builtView(fluent::charts::ChartView::ChartType type,
                                                            const QList<fluent::charts::ChartModel*>& models,
                                                            QSize size = QSize(676, 420)) {
    auto view = std::make_unique<fluent::charts::ChartView>(type);
    view->resize(size);
    for (fluent::charts::ChartModel* m : models) view->addSeries(m);
    view->rebuildCache();
    return view;
}

}  // namespace charttest
