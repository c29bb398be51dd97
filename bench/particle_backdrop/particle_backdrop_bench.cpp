// One frame of the particle backdrop at 1920 x 1080, per effect and background
// mode, painted into a raster image as the widget's backing store would be.
// A frame must leave the GUI thread most of a 60 Hz frame (16.7 ms).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "kit/layout/particle_backdrop.h"

namespace {

using fluent::layout::ParticleBackdrop;

void BM_BackdropFrame(benchmark::State& state) {
    ParticleBackdrop backdrop;
    backdrop.resize(1920, 1080);
    backdrop.setEffect(static_cast<ParticleBackdrop::Effect>(state.range(0)));
    backdrop.setBackgroundMode(static_cast<ParticleBackdrop::BackgroundMode>(state.range(1)));
    if (state.range(2)) backdrop.setFadeMargins(QMarginsF(120, 60, 120, 60));
    backdrop.setInteractive(true);
    backdrop.triggerRipple(QPointF(900, 500));
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        backdrop.tickForTesting(1.0 / 30);
        target.fill(Qt::transparent);  // the backing store's clear, not the backdrop's work
        state.ResumeTiming();
        QPainter painter(&target);
        backdrop.paintFrameForTesting(&painter);
    }
}

}  // namespace

// effect (ribbons, dots, starfield), background (transparent, solid), fade margins
BENCHMARK(BM_BackdropFrame)
    ->ArgNames({"effect", "solid", "fades"})
    ->Args({0, 0, 0})
    ->Args({0, 1, 1})
    ->Args({0, 0, 1})
    ->Args({1, 1, 0})
    ->Args({2, 0, 0})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
