#pragma once

// The chart benchmarks' data: a random walk, the worst case for decimation
// (every bucket has a fresh minimum and maximum).

#include <QList>
#include <cstdint>
#include <random>

#include "kit/charts/chart_model.h"

namespace benchcharts {

inline QList<fluent::charts::ChartPoint> randomWalk(int64_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    QList<fluent::charts::ChartPoint> points;
    points.reserve(count);
    double level = 0;
    for (int64_t i = 0; i < count; ++i) {
        level += noise(random);
        points.append({double(i), level});
    }
    return points;
}

}  // namespace benchcharts
