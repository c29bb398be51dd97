/*
 * Exercises ChartView through its public API and its testing hooks: chart type presets, size
 * hints, automatic axis ranges, texts that name points and ranges, palette contrast, keyboard,
 * wheel, mouse and focus handling, the hover read-out and the accessible interface. Each test
 * builds models with the support builders and hands raw pointers to a view, then either rebuilds
 * the cache directly or waits for the frame timer. The helpers deliver synthetic Qt events
 * straight to the widget with QApplication::sendEvent, so each event is handled before the call
 * returns and the view's state can be checked on the next line.
 */
#include "kit/charts/chart_view.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>
#include <cmath>
#include <vector>

#include "kit/accessibility/accessible_events.h"
#include "kit/charts/chart_palette.h"
#include "kit/charts/chart_readout.h"
#include "kit/charts/chart_renderer.h"
#include "kit/core/fluent_theme_manager.h"
#include "kit/textfields/label.h"
#include "tests/kit/charts/chart_test_support.h"
#include "tests/support/qt_print.h"
#include "tests/support/qt_wait.h"

using fluent::Theme;
using fluent::charts::ChartModel;
using fluent::charts::ChartPoint;
using fluent::charts::ChartView;
using namespace fluent::charts::detail;
using namespace charttest;

namespace {

// Only a key press is sent, with no matching release.
void sendKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
}

// Wheels at the widget's centre and returns whether the view accepted the event. Acceptance is
// cleared first, so true means the view took it; a delta of 120 is one notch away from the user.
bool sendWheel(QWidget* w, int deltaY, Qt::KeyboardModifiers mods) {
    const QPointF pos(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent wheel(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, deltaY), Qt::NoButton, mods, Qt::NoScrollPhase,
                      false);
    wheel.setAccepted(false);
    QApplication::sendEvent(w, &wheel);
    return wheel.isAccepted();
}

void moveMouse(QWidget* w, const QPointF& pos) {
    // No button is held, so the view sees a plain hover move.
    QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// A left-button press with no release; the view reacts to the press alone.
void pressMouse(QWidget* w, const QPointF& pos) {
    QMouseEvent press(QEvent::MouseButtonPress, pos, w->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// A shown view with its cache built by a real paint.
std::unique_ptr<ChartView> shownView(ChartView::ChartType type, const QList<ChartModel*>& models,
                                     QSize size = QSize(676, 420)) {
    auto view = std::make_unique<ChartView>(type);
    view->resize(size);
    for (ChartModel* m : models) view->addSeries(m);
    view->show();
    // The cache a paint would build; the offscreen window may not paint before it is exposed.
    view->rebuildCache();
    return view;
}

// Uses a 1e-9 tolerance because zoomed ranges come from floating-point scaling, e.g. 0..100 zoomed
// in to 10..90.
void expectRange(std::pair<double, double> range, double lo, double hi) {
    EXPECT_NEAR(range.first, lo, 1e-9);
    EXPECT_NEAR(range.second, hi, 1e-9);
}

// Switches the global theme for one scope and restores the theme it found when destroyed, so a
// failed ASSERT inside a theme loop does not leave later tests in another theme.
class ThemeGuard {
public:
    explicit ThemeGuard(Theme theme) : m_before(fluent::FluentThemeManager::instance().theme()) {
        fluent::FluentThemeManager::instance().setTheme(theme);
    }
    ~ThemeGuard() { fluent::FluentThemeManager::instance().setTheme(m_before); }

private:
    Theme m_before;
};

// Presets such as PieChart keep their type: setChartType is ignored and emits nothing. The plain
// view starts as Line and accepts types 1 to 7, one change signal each.
TEST(ChartView, PresetsLockTheirTypeAndThePlainViewTakesEveryType) {
    fluent::charts::PieChart pie;
    EXPECT_EQ(pie.chartType(), ChartView::Pie);
    QSignalSpy pieSpy(&pie, &ChartView::chartTypeChanged);
    pie.setChartType(ChartView::Line);
    EXPECT_EQ(pie.chartType(), ChartView::Pie);
    EXPECT_EQ(pieSpy.count(), 0);
    EXPECT_EQ(fluent::charts::Sparkline().sizeHint(), QSize(220, 56));
    EXPECT_EQ(fluent::charts::Sparkline().minimumSizeHint(), QSize(32, 20));

    ChartView view;
    EXPECT_EQ(view.chartType(), ChartView::Line);
    QSignalSpy spy(&view, &ChartView::chartTypeChanged);
    // Each type's renderer must report the same layout family as a fresh createRenderer of that
    // type.
    for (int type = 1; type < 8; ++type) {
        view.setChartType(ChartView::ChartType(type));
        EXPECT_EQ(view.chartType(), type);
        EXPECT_EQ(view.renderer()->layoutFamily(), createRenderer(type)->layoutFamily());
    }
    EXPECT_EQ(spy.count(), 7);
    // Neither the out-of-range 8 nor the type already current adds a signal; the 220 x 56 size
    // hint shows the view ended on Sparkline.
    view.setChartType(ChartView::ChartType(8));
    view.setChartType(ChartView::Sparkline);
    EXPECT_EQ(spy.count(), 7);
    EXPECT_EQ(view.sizeHint(), QSize(220, 56));
}

// A donut with a title and five rows at width 300 gets 116 + 28 + 236 + 5 x 36 = 560, as in the
// scale table; at 600 the legend moves right and the height is the 420 size hint. Hiding the
// legend drops height-for-width, and bar charts never have it.
TEST(ChartView, HeightForWidthOnlyForRadialChartsWithTheirLegend) {
    auto model = modelOf(pointsOf({1, 2, 3, 4, 5}));
    fluent::charts::DonutChart donut;
    donut.addSeries(model.get());
    donut.setTitle("Storage");
    EXPECT_TRUE(donut.hasHeightForWidth());
    EXPECT_EQ(donut.heightForWidth(300), 560);
    EXPECT_EQ(donut.heightForWidth(600), 420);
    donut.setLegendVisible(false);
    EXPECT_FALSE(donut.hasHeightForWidth());
    fluent::charts::BarChart bars;
    EXPECT_FALSE(bars.hasHeightForWidth());
    EXPECT_EQ(bars.heightForWidth(300), 420);
}

// Destroying the first model leaves its slot in place: the count stays 2 and seriesModel(0) turns
// null.
TEST(ChartView, ASeriesWhoseModelIsDestroyedIsSkipped) {
    auto kept = modelOf(pointsOf({1, 2, 3}), "kept");
    auto gone = modelOf(pointsOf({10, 20}), "gone");
    auto view = shownView(ChartView::Line, {gone.get(), kept.get()});
    view->setCurrentPoint(0, 1);
    gone.reset();
    EXPECT_EQ(view->seriesModel(0), nullptr);
    EXPECT_EQ(view->seriesCount(), 2);
    // After a rebuild the empty slot draws no samples and adds nothing to the y range, which is
    // 1..3 from the kept series alone; describing or selecting a point in it gives empty text and
    // no current row. The final repaint checks that painting copes with the null slot.
    view->rebuildCache();
    EXPECT_TRUE(view->geometryForTesting(0).samples.isEmpty());
    EXPECT_EQ(view->geometryForTesting(1).samples.size(), 3);
    EXPECT_EQ(view->yRange(), std::pair(1.0, 3.0));
    EXPECT_EQ(view->describeRange(0, 1, 2), QString());
    view->setCurrentPoint(0, 1);
    EXPECT_EQ(view->currentRow(), -1);
    view->repaint();
}

// Pixel (1, 28) lies on the left edge at mid-height and (110, 1) on the top edge at mid-width,
// both inside the 4 px sparkline margin, so with no card frame they stay transparent.
TEST(ChartView, SparklineDrawsItsSeriesOnly) {
    auto model = modelOf(pointsOf({1, 3, 2, 5}));
    fluent::charts::Sparkline spark;
    spark.resize(220, 56);
    spark.addSeries(model.get());
    QImage image(spark.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    spark.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // No frame: the corners and edges stay clear; the line is drawn.
    EXPECT_EQ(qAlpha(image.pixel(1, 28)), 0);
    EXPECT_EQ(qAlpha(image.pixel(110, 1)), 0);
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 0;
    // More than 200 inked pixels show that the line itself was drawn.
    EXPECT_GT(inked, 200);

    // A line chart has its card frame there.
    fluent::charts::LineChart line;
    line.resize(300, 240);
    QImage card(line.size(), QImage::Format_ARGB32_Premultiplied);
    card.fill(Qt::transparent);
    line.render(&card, QPoint(), QRegion(), QWidget::DrawChildren);
    // A line chart with no series is still covered by its opaque card at the centre.
    EXPECT_EQ(qAlpha(card.pixel(150, 120)), 255);
}

// The point budget is kept in 512..65536; 70000 clamps to the 65536 already set, so only two
// change signals fire.
TEST(ChartView, ClampsBudgetsAndRestartsARunningFrameTimer) {
    auto model = modelOf(pointsOf({1, 2, 3}));
    auto view = shownView(ChartView::Line, {model.get()});
    QSignalSpy countSpy(view.get(), &ChartView::maximumPointCountChanged);
    view->setMaximumPointCount(100);
    EXPECT_EQ(view->maximumPointCount(), 512);
    view->setMaximumPointCount(100000);
    EXPECT_EQ(view->maximumPointCount(), 65536);
    view->setMaximumPointCount(70000);
    EXPECT_EQ(countSpy.count(), 2);

    // The frame rate is kept in 1..60, and the timer interval is 1000 / rate in ms, truncated: 1
    // gives 1000, 60 gives 16. Changing the rate while the timer runs changes the running timer's
    // interval.
    view->setMaximumFrameRate(0);
    EXPECT_EQ(view->maximumFrameRate(), 1);
    model->appendPoints({{3, 9}});  // a deferred repaint
    ASSERT_TRUE(view->frameTimerActiveForTesting());
    EXPECT_EQ(view->frameTimerIntervalForTesting(), 1000);
    view->setMaximumFrameRate(120);
    EXPECT_EQ(view->maximumFrameRate(), 60);
    EXPECT_EQ(view->frameTimerIntervalForTesting(), 16);
}

// appendPoints does not rebuild the geometry at once: an immediate repaint keeps the three cached
// samples, and only the frame timer brings in all five.
TEST(ChartView, ModelChangesRepaintThroughTheFrameTimer) {
    auto model = modelOf(pointsOf({1, 2, 3}));
    auto view = shownView(ChartView::Line, {model.get()});
    ASSERT_EQ(view->geometryForTesting(0).samples.size(), 3);
    model->appendPoints({{3, 4}, {4, 5}});
    // Until the timer fires the old picture stays and nothing is hit.
    view->repaint();
    EXPECT_EQ(view->geometryForTesting(0).samples.size(), 3);
    EXPECT_FALSE(view->hoverForTesting().isValid());
    ASSERT_EVENTUALLY(view->geometryForTesting(0).samples.size() == 5, 3000);
}

// Right with no current point picks series 0 row 0; End goes to row 9 of the ten points of series
// a.
TEST(ChartView, KeyboardMovesTheCurrentPoint) {
    auto a = modelOf(pointsOf(QList<double>(10, 1.0)), "a");
    auto b = modelOf(pointsOf({1, 2, 3}), "b");
    auto view = shownView(ChartView::Line, {a.get(), b.get()});
    QSignalSpy spy(view.get(), &ChartView::currentPointChanged);
    sendKey(view.get(), Qt::Key_Right);  // no current point: row 0
    EXPECT_EQ(std::pair(view->currentSeries(), view->currentRow()), std::pair(0, 0));
    sendKey(view.get(), Qt::Key_End);
    EXPECT_EQ(view->currentRow(), 9);
    // Down keeps the row where it can, but series b has only rows 0..2, so row 9 clamps to 2.
    sendKey(view.get(), Qt::Key_Down);  // row 9 clamps to the second series' last row
    EXPECT_EQ(std::pair(view->currentSeries(), view->currentRow()), std::pair(1, 2));
    sendKey(view.get(), Qt::Key_Up);
    sendKey(view.get(), Qt::Key_Up);  // stays on series 0
    EXPECT_EQ(view->currentSeries(), 0);
    sendKey(view.get(), Qt::Key_Home);
    // Five signals in all: Right, End, Down, the first Up and Home; the second Up and Left change
    // nothing.
    sendKey(view.get(), Qt::Key_Left);
    EXPECT_EQ(view->currentRow(), 0);
    EXPECT_TRUE(view->focusVisualForTesting());
    EXPECT_EQ(spy.count(), 5);

    QSignalSpy activated(view.get(), &ChartView::rangeActivated);
    // Enter emits rangeActivated with the series, the first row and the end row, so the single
    // point at row 0 is the half-open range 0..1.
    sendKey(view.get(), Qt::Key_Return);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated[0], (QVariantList{0, 0, 1}));

    // Without series the keys change nothing but are taken.
    ChartView empty;
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(&empty, &right);
    EXPECT_TRUE(right.isAccepted());
    EXPECT_EQ(empty.currentRow(), -1);
}

// Tab focus shows the focus ring, while mouse focus hides it.
TEST(ChartView, FocusRingFollowsTheFocusReasonAndLoadingHidesTheSeries) {
    auto model = modelOf(pointsOf({1, 2, 3}));
    auto view = shownView(ChartView::Donut, {model.get()});
    QFocusEvent tab(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(view.get(), &tab);
    EXPECT_TRUE(view->focusVisualForTesting());
    QFocusEvent mouse(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(view.get(), &mouse);
    EXPECT_FALSE(view->focusVisualForTesting());

    // The first slice runs clockwise from 12 o'clock over 60 degrees; half way, inside the ring.
    const double r = std::min(view->plotRect().width(), view->plotRect().height()) * 0.43;
    const QPointF onSlice = view->plotRect().center() + QPointF(r * 0.5, -r * std::sqrt(3.0) / 2);
    ASSERT_EQ(view->hitTest(onSlice).row, 0);
    // While loading nothing is drawn after a rebuild and the same point hits nothing.
    view->setLoading(true);
    view->rebuildCache();
    EXPECT_EQ(view->drawnItemsForTesting(), 0);
    EXPECT_FALSE(view->hitTest(onSlice).isValid());
}

// Points at x = 0 and 100 give an x range of 0..100.
TEST(ChartView, CtrlWheelZoomsAroundTheCentreAndEscapeRestores) {
    auto model = modelOf(pointsOf({1, 2}, 0, 100));
    auto view = shownView(ChartView::Line, {model.get()});
    ASSERT_EQ(view->computeXRange(), std::pair(0.0, 100.0));
    QSignalSpy spy(view.get(), &ChartView::xRangeChanged);
    // A plain wheel is left unaccepted and auto range stays on.
    EXPECT_FALSE(sendWheel(view.get(), 120, Qt::NoModifier));
    EXPECT_TRUE(view->autoRange());
    // Ctrl+wheel up turns auto range off and shrinks the range to 0.8 of its width around the
    // centre: 100 wide becomes 80, 10..90. Ctrl+wheel down widens by 1.25, taking 80 back to 100,
    // 0..100; each zoom emits xRangeChanged.
    EXPECT_TRUE(sendWheel(view.get(), 120, Qt::ControlModifier));
    EXPECT_FALSE(view->autoRange());
    expectRange(view->computeXRange(), 10, 90);
    EXPECT_TRUE(sendWheel(view.get(), -120, Qt::ControlModifier));
    expectRange(view->computeXRange(), 0, 100);
    EXPECT_EQ(spy.count(), 2);

    // A view never shown zooms too: out from 0..100 gives 125 wide around 50, -12.5..112.5, and
    // Escape returns to auto range.
    ChartView fresh(ChartView::Line);
    fresh.addSeries(model.get());
    sendWheel(&fresh, -120, Qt::ControlModifier);
    EXPECT_EQ(fresh.computeXRange(), std::pair(-12.5, 112.5));
    sendKey(&fresh, Qt::Key_Escape);
    EXPECT_TRUE(fresh.autoRange());
    EXPECT_EQ(fresh.computeXRange(), std::pair(0.0, 100.0));

    // A pie chart refuses Ctrl+wheel and stays on auto range.
    fluent::charts::PieChart pie;
    pie.addSeries(model.get());
    EXPECT_FALSE(sendWheel(&pie, 120, Qt::ControlModifier));
    EXPECT_TRUE(pie.autoRange());
}

// Five equal 7s are padded to 6..8, as paddedRange does for an empty range.
TEST(ChartView, RangesOfTheAutomaticAxes) {
    auto sevens = modelOf(pointsOf(QList<double>(5, 7.0)));
    EXPECT_EQ(builtView(ChartView::Line, {sevens.get()})->yRange(), std::pair(6.0, 8.0));

    QList<double> ys;
    // Ten values from 3 to 3 + 9 x 44/9 = 47; with step 20 the y range rounds to 0..60, and each
    // bar takes half a slot on each side of rows 0..9, so x runs -0.5..9.5.
    for (int i = 0; i < 10; ++i) ys.append(3 + i * 44.0 / 9);
    auto bars = modelOf(pointsOf(ys));
    auto barView = builtView(ChartView::Bar, {bars.get()});
    EXPECT_EQ(barView->yRange(), std::pair(0.0, 60.0));
    EXPECT_EQ(barView->xRange(), std::pair(-0.5, 9.5));

    // With no series both axes fall back to 0..1.
    auto none = builtView(ChartView::Line, {});
    EXPECT_EQ(none->xRange(), std::pair(0.0, 1.0));
    EXPECT_EQ(none->yRange(), std::pair(0.0, 1.0));

    // Two series widen each other.
    auto low = modelOf(pointsOf({-3, 1}, 5));
    auto high = modelOf(pointsOf({2, 18}, 0, 2));
    auto both = builtView(ChartView::Line, {low.get(), high.get()});
    // x spans 0 from the second series to 6 from the first; y spans -3 to 18, rounded with step 10
    // to -10..20.
    EXPECT_EQ(both->xRange(), std::pair(0.0, 6.0));
    EXPECT_EQ(both->yRange(), std::pair(-10.0, 20.0));
}

// The first row has an empty label and the third none, so both fall back to their x values.
TEST(ChartView, TextsThatNamePointsAndRanges) {
    auto rate = modelOf({{1.5, 20}, {2, 30}, {3, 40}}, "Rate", {"", "June"});
    auto view = builtView(ChartView::Line, {rate.get()});
    view->setValueSuffix("%");
    // One row gives the series name, the label or else the x, and the value with the suffix;
    // several rows give the x span and the mean, (20 + 30 + 40) / 3 = 30. Rows past the end and
    // series past the count give empty text.
    EXPECT_EQ(view->describeRange(0, 0, 1), QString::fromUtf8("Rate · 1.5: 20%"));
    EXPECT_EQ(view->describeRange(0, 1, 2), QString::fromUtf8("Rate · June: 30%"));
    EXPECT_EQ(view->describeRange(0, 0, 3), QString::fromUtf8("1.5–3: mean 30%"));
    EXPECT_EQ(view->describeRange(0, 3, 4), QString());
    EXPECT_EQ(view->describeRange(1, 0, 1), QString());

    // A bar band over rows 4..8 is shown 1-based as Rows 5–9. A pie calls a band of several rows
    // Other, while a one-row band takes that row's label; describing all three pie points reports
    // Other with a 100% share.
    GeometrySegment band;
    band.firstRow = 4;
    band.endRow = 9;
    auto bars = builtView(ChartView::Bar, {rate.get()});
    EXPECT_EQ(bars->rangeLabel(band), QString::fromUtf8("Rows 5–9"));
    auto pie = builtView(ChartView::Pie, {rate.get()});
    EXPECT_EQ(pie->rangeLabel(band), "Other");
    band.firstRow = 1;
    band.endRow = 2;
    EXPECT_EQ(pie->rangeLabel(band), "June");
    EXPECT_EQ(pie->describeRange(0, 0, 3), "Other (3 points): 100%");
}

// In every theme each series colour must reach kMinimumSeriesContrast against all four background
// colours.
TEST(ChartView, PaletteContrastsWithEveryBackgroundInEveryTheme) {
    for (Theme theme : {Theme::Light, Theme::Dark, Theme::HighContrast}) {
        ThemeGuard guard(theme);
        auto model = modelOf(pointsOf({1, 2}));
        auto view = builtView(ChartView::Line, {model.get()});
        const fluent::ThemeColors& colors = view->themeColors();
        const QList<QColor> palette = view->seriesPalette();
        ASSERT_FALSE(palette.isEmpty());
        for (const QColor& c : palette)
            for (const QColor& bg : {colors.bgCanvas, colors.bgLayer, colors.bgLayerAlt, colors.bgSolid})
                EXPECT_GE(contrastRatio(c, bg), kMinimumSeriesContrast)
                    << int(theme) << qPrintable(c.name()) << qPrintable(bg.name());
        // High contrast uses twice the swatch count less four colours.
        if (theme == Theme::HighContrast) {
            EXPECT_EQ(palette.size(), colors.swatches.size() * 2 - 4);
            continue;
        }
        // Written as four base colours plus the swatches past the first four, which sums to the
        // swatch count; the first four are the base palette after contrastAdjusted.
        EXPECT_EQ(palette.size(), 4 + colors.swatches.size() - 4);
        const QList<QColor> base = fluent::charts::detail::seriesPalette(theme == Theme::Dark, colors);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(palette[i], contrastAdjusted(base[i], colors)) << i;
    }
    // A colour that already contrasts is kept; one that does not moves towards black on light backgrounds.
    ThemeGuard light(Theme::Light);
    ChartView view;
    const fluent::ThemeColors& colors = view.themeColors();
    EXPECT_EQ(contrastAdjusted(QColor(0x7F, 0x56, 0xAB), colors), QColor(0x7F, 0x56, 0xAB));
    const QColor pale = contrastAdjusted(QColor(0x00, 0xBC, 0xF2), colors);
    EXPECT_LT(relativeLuminance(pale), relativeLuminance(QColor(0x00, 0xBC, 0xF2)));
    EXPECT_GE(contrastRatio(pale, colors.bgSolid), kMinimumSeriesContrast);
}

// Three series take x = 0..10 with value i + 1 + s; a fourth, Offset, sits at x = 0.5, 4.5 and
// 8.5, so at x = 5 only S0..S2 have values.
TEST(ChartView, ReadoutListsTheHoveredSeriesFirstAndOnlyValuesAtTheSameX) {
    std::vector<std::unique_ptr<ChartModel>> models;
    for (int s = 0; s < 3; ++s)
        models.push_back(modelOf(pointsOf({1.0 + s, 2.0 + s, 3.0 + s, 4.0 + s, 5.0 + s, 6.0 + s, 7.0 + s, 8.0 + s,
                                           9.0 + s, 10.0 + s, 11.0 + s}),
                                 QString("S%1").arg(s)));
    models.push_back(modelOf(pointsOf({1, 2, 3}, 0.5, 4), "Offset"));  // no point at x = 5
    QList<ChartModel*> raw;
    for (auto& m : models) raw.append(m.get());
    auto view = shownView(ChartView::Line, raw);
    ASSERT_EQ(view->geometryForTesting(1).samples[5].x, 5);
    // With S1 current at row 5, the title is that x and S1 leads in BodyStrong with 5 + 1 + 1 = 7,
    // followed by the others in series order in Caption.
    view->setCurrentPoint(1, 5);
    ChartReadout* readout = view->readoutForTesting();
    ASSERT_TRUE(readout);
    EXPECT_TRUE(readout->isOpen());
    EXPECT_EQ(readout->titleLabelForTesting()->text(), "5");
    ASSERT_EQ(readout->shownRowCountForTesting(), 3);
    EXPECT_EQ(readout->nameLabelForTesting(0)->text(), "S1");
    EXPECT_EQ(readout->nameLabelForTesting(1)->text(), "S2");
    EXPECT_EQ(readout->nameLabelForTesting(2)->text(), "S0");
    EXPECT_EQ(readout->valueLabelForTesting(0)->text(), "7");
    EXPECT_EQ(readout->nameLabelForTesting(0)->fluentTypography(), Typography::FontRole::BodyStrong);
    EXPECT_EQ(readout->nameLabelForTesting(1)->fluentTypography(), Typography::FontRole::Caption);
    EXPECT_EQ(readout->nameLabelForTesting(1)->textColorRole(), 2);
    EXPECT_TRUE(readout->moreLabelForTesting()->isHidden());
    // The read-out never takes focus and lets the mouse through.
    EXPECT_EQ(readout->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(readout->testAttribute(Qt::WA_TransparentForMouseEvents));

    // Hovering series 0 at another x puts series 0 first; leaving the chart closes the read-out.
    moveMouse(view.get(), view->geometryForTesting(0).samples[2].position + QPointF(1, 30));
    EXPECT_EQ(view->hoverForTesting().series, 0);
    EXPECT_EQ(readout->titleLabelForTesting()->text(), "2");
    EXPECT_EQ(readout->nameLabelForTesting(0)->text(), "S0");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.get(), &leave);
    EXPECT_FALSE(readout->isOpen());
    EXPECT_FALSE(view->hoverForTesting().isValid());
}

// A scatter read-out lists only the hovered series, here b, from a move 2 px off its first sample.
TEST(ChartView, ReadoutOfAScatterShowsTheHoveredSeriesOnly) {
    auto a = modelOf(pointsOf({1, 2, 3}), "a");
    auto b = modelOf(pointsOf({3, 2, 1}), "b");
    auto view = shownView(ChartView::Scatter, {a.get(), b.get()});
    moveMouse(view.get(), view->geometryForTesting(1).samples[0].position + QPointF(2, 2));
    ASSERT_TRUE(view->readoutForTesting());
    EXPECT_EQ(view->readoutForTesting()->shownRowCountForTesting(), 1);
    EXPECT_EQ(view->readoutForTesting()->nameLabelForTesting(0)->text(), "b");
    // A press outside every point closes it.
    pressMouse(view.get(), QPointF(3, 3));
    EXPECT_FALSE(view->readoutForTesting()->isOpen());
    EXPECT_FALSE(view->hoverForTesting().isValid());
}

// With twenty equal values, the last slice gathers rows 11..19; pressing inside it activates rows
// 11 to the end row 20.
TEST(ChartView, ReadoutOfAGatheredSliceShowsItsShare) {
    QList<double> ys(20, 1.0);
    auto model = modelOf(pointsOf(ys), "Sources");
    auto view = shownView(ChartView::Pie, {model.get()});
    const GeometrySegment& last = view->geometryForTesting(0).segments.last();
    // A point inside the last slice, near its outer edge.
    const QRectF box = last.path.boundingRect();
    QPointF inside;
    // Scans a 9 x 9 grid over the slice's bounding box for a point inside its path; break only
    // leaves the inner loop, and the isNull test ends the outer one.
    for (double t = 0.1; t < 1 && inside.isNull(); t += 0.1)
        for (double u = 0.1; u < 1; u += 0.1)
            if (last.path.contains(box.topLeft() + QPointF(box.width() * t, box.height() * u))) {
                inside = box.topLeft() + QPointF(box.width() * t, box.height() * u);
                break;
            }
    ASSERT_FALSE(inside.isNull());
    QSignalSpy activated(view.get(), &ChartView::rangeActivated);
    pressMouse(view.get(), inside);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated[0], (QVariantList{0, 11, 20}));
    ChartReadout* readout = view->readoutForTesting();
    ASSERT_TRUE(readout);
    // The gathered slice is titled with its point count, and its share is 9 / 20 = 45.0%.
    EXPECT_EQ(readout->titleLabelForTesting()->text(), "Other (9 points)");
    EXPECT_EQ(readout->nameLabelForTesting(0)->text(), "Share");
    EXPECT_EQ(readout->valueLabelForTesting(0)->text(), "45.0%");
}

// Six series in a chart 200 px high: the read-out shows only part of the series and sums up the
// others in a more label.
TEST(ChartView, ReadoutOfALowChartSummarisesTheRestAndFlipsAtTheRightEdge) {
    std::vector<std::unique_ptr<ChartModel>> models;
    QList<ChartModel*> raw;
    for (int s = 0; s < 6; ++s) {
        models.push_back(modelOf(pointsOf({1.0 + s, 2.0, 3.0 + s}), QString("Series %1").arg(s)));
        raw.append(models.back().get());
    }
    auto view = shownView(ChartView::Line, raw, QSize(676, 200));
    view->setCurrentPoint(0, 2);  // the last x, at the right edge of the plot
    ChartReadout* readout = view->readoutForTesting();
    ASSERT_TRUE(readout);
    ASSERT_TRUE(readout->isOpen());
    const int shown = readout->shownRowCountForTesting();
    EXPECT_GE(shown, 1);
    EXPECT_LE(shown, 3);  // max(1, (200 - 100) / 28)
    EXPECT_FALSE(readout->moreLabelForTesting()->isHidden());
    EXPECT_EQ(readout->moreLabelForTesting()->text(), QString("%1 more series").arg(6 - shown));
    // At the last x the read-out opens to the left of the anchor sample, so its right edge lies
    // left of it.
    const QPointF anchor = view->geometryForTesting(0).samples.last().position;
    EXPECT_LT(readout->mapTo(view.get(), readout->surfaceRect().topRight()).x(), anchor.x());

    view->setCurrentPoint(0, 0);  // the first x: the read-out moves to the right of it
    const QPointF first = view->geometryForTesting(0).samples.first().position;
    EXPECT_EVENTUALLY(readout->mapTo(view.get(), readout->surfaceRect().topLeft()).x() > first.x(), 2000);
}

// The accessible Chart takes the title as its name; the description counts two series and 3 + 2 =
// 5 points, and the value stays empty with no current point.
TEST(ChartView, AccessibleNameSummaryValueAndPageActions) {
    auto a = modelOf(pointsOf({4, 5, 6}), "Load");
    auto b = modelOf(pointsOf({1, 2}), "Idle");
    auto view = shownView(ChartView::Line, {a.get(), b.get()});
    view->setTitle("Server load");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view.get());
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::Chart);
    EXPECT_EQ(iface->text(QAccessible::Name), "Server load");
    EXPECT_EQ(iface->text(QAccessible::Description),
              "2 series, 5 data points. Left/Right: point; Up/Down: series; Enter: activate.");
    EXPECT_EQ(iface->text(QAccessible::Value), QString());
    QAccessibleActionInterface* actions = iface->actionInterface();
    ASSERT_TRUE(actions);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::nextPageAction()));

    QList<QString> announced;
    // Captures this view's ValueChanged texts through the event sink; the sink found before is
    // kept and restored afterwards.
    auto previous = fluent::accessibility::detail::setAccessibleEventSink([&](QAccessibleEvent* e) {
        if (e->type() == QAccessible::ValueChanged && e->object() == view.get())
            announced.append(static_cast<QAccessibleValueChangeEvent*>(e)->value().toString());
    });
    actions->doAction(QAccessibleActionInterface::previousPageAction());  // no point yet: row 0
    EXPECT_EQ(view->currentRow(), 0);
    // Next page moves one row at a time to rows 1 and 2; the third press stays on row 2 and
    // announces nothing, so exactly three values are announced.
    actions->doAction(QAccessibleActionInterface::nextPageAction());
    actions->doAction(QAccessibleActionInterface::nextPageAction());
    actions->doAction(QAccessibleActionInterface::nextPageAction());  // stays on the last row
    EXPECT_EQ(view->currentRow(), 2);
    EXPECT_EQ(iface->text(QAccessible::Value), QString::fromUtf8("Load · 2: 6"));
    EXPECT_EQ(announced, (QList<QString>{QString::fromUtf8("Load · 0: 4"), QString::fromUtf8("Load · 1: 5"),
                                         QString::fromUtf8("Load · 2: 6")}));
    fluent::accessibility::detail::setAccessibleEventSink(previous);

    // An explicit accessible name replaces the title.
    view->setAccessibleName("Load chart");
    EXPECT_EQ(iface->text(QAccessible::Name), "Load chart");

    // A disabled view offers no page actions and ignores doAction, so the row stays 2.
    view->setEnabled(false);
    EXPECT_FALSE(actions->actionNames().contains(QAccessibleActionInterface::nextPageAction()));
    actions->doAction(QAccessibleActionInterface::previousPageAction());
    EXPECT_EQ(view->currentRow(), 2);
}

}  // namespace
