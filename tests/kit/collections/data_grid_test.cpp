// Data grid: the placeholder that doubles as the accessible description, wheel
// chaining, the hover band, the frame and bars, the painted header sections and
// cells, and the table accessibles (keys, bounded child list, cache, selection).

#include "kit/collections/data_grid.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "kit/accessibility/accessibility_compat.h"
#include "kit/accessibility/accessible_events.h"
#include "kit/collections/data_grid_cell_delegate.h"
#include "kit/scrolling/scroll_bar.h"
#include "tests/support/qt_print.h"
#include "tests/support/qt_wait.h"

// Readable rectangles in failure output (found by argument-dependent lookup, so global).
static void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.width() << 'x' << rect.height() << '+' << rect.x() << '+' << rect.y();
}

using fluent::ThemeColors;
using fluent::collections::DataGrid;
using fluent::collections::SelectionMode;

namespace {

// `top` painted over `base`, as the grid's painter would.
QRgb over(const QColor& base, const QColor& top) {
    // A 1 x 1 premultiplied image reproduces source-over blending, so a translucent fill such as
    // subtleSecondary gives the exact pixel the grid paints over base.
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(base);
    QPainter painter(&image);
    painter.fillRect(0, 0, 1, 1, top);
    // The painter is ended before the pixel is read, so the fill is written to the image.
    painter.end();
    return image.pixel(0, 0);
}

// Headers read Col c and each cell r/c, so a cell's text names its own position in the
// accessibility checks; the parent owns the model.
QStandardItemModel* tableModel(int rows, int columns, QObject* parent) {
    auto* model = new QStandardItemModel(rows, columns, parent);
    for (int c = 0; c < columns; ++c) model->setHeaderData(c, Qt::Horizontal, QStringLiteral("Col %1").arg(c));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            model->setItem(r, c, new QStandardItem(QStringLiteral("%1/%2").arg(r).arg(c)));
    }
    return model;
}

// Events the kit posts for the grid, by type.
struct EventLog {
    QList<QAccessible::Event> types;
    // Records the type of every accessible event the kit posts. The destructor resets the sink to
    // an empty one, not to any sink installed earlier.
    EventLog() {
        fluent::accessibility::detail::setAccessibleEventSink(
            [this](QAccessibleEvent* event) { types.append(event->type()); });
    }
    ~EventLog() { fluent::accessibility::detail::setAccessibleEventSink({}); }
};

// The grid fills a 400 x 300 window through a zero-margin layout; the window owns the grid.
struct DataGridFixture : ::testing::Test {
    QWidget window;
    DataGrid* grid = new DataGrid(&window);

    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(grid);
        window.resize(400, 300);
        // Header sections under the pointer paint hovered.
        QCursor::setPos(-1000, -1000);
    }
    // Waits until the window is exposed, then flushes pending events so the layout and queued
    // updates are finished before pixels are read.
    void showGrid() {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
    }
    // Grabs the whole grid, header and frame included, in grid coordinates.
    QImage shot() { return grid->grab().toImage(); }
    // A point of the grid image inside the given cell's rectangle.
    QPoint cellPoint(int row, int column, QPoint offset = QPoint(0, 0)) {
        // visualRect is in viewport coordinates, so it is mapped to the grid to match shot().
        const QRect r = grid->visualRect(grid->model()->index(row, column));
        return grid->viewport()->mapTo(grid, r.topLeft() + offset);
    }
};

// ---- placeholder and accessible description ----------------------------------

TEST_F(DataGridFixture, PlaceholderIsTheDescriptionUntilTheModelHasRowsAndColumns) {
    // Setting the placeholder while there is no model makes it the description and posts one
    // DescriptionChanged.
    EventLog log;
    grid->setPlaceholderText("No recordings yet");
    EXPECT_EQ(grid->accessibleDescription(), "No recordings yet");
    EXPECT_EQ(log.types.count(QAccessible::DescriptionChanged), 1);

    auto* noColumns = new QStandardItemModel(3, 0, grid);
    // A 3 x 0 model changes nothing, so no event is posted.
    grid->setModel(noColumns);
    EXPECT_EQ(grid->accessibleDescription(), "No recordings yet") << "rows without columns are still empty";

    auto* model = tableModel(2, 3, grid);
    // A 2 x 3 model clears the description, the second DescriptionChanged.
    grid->setModel(model);
    EXPECT_EQ(grid->accessibleDescription(), "");
    EXPECT_EQ(log.types.count(QAccessible::DescriptionChanged), 2);

    // removeRows alone brings the placeholder back, since the grid watches the model's own row
    // signals.
    model->removeRows(0, 2);
    EXPECT_EQ(grid->accessibleDescription(), "No recordings yet") << "follows the model's own signals";

    // A description the grid did not set is the user's and stays.
    grid->setAccessibleDescription("Recorded segments");
    // Adding a row, a new placeholder and removing the model would each change the description,
    // but the user's text stays.
    model->appendRow(new QStandardItem("x"));
    grid->setPlaceholderText("Nothing here");
    grid->setModel(nullptr);
    EXPECT_EQ(grid->accessibleDescription(), "Recorded segments");
}

// Any viewport pixel unlike the bgLayer surface counts as ink. Its bounding box must lie 32 px
// inside the viewport, be centred within 3 px, and be taller than 1.5 lines, which shows the text
// wrapped.
TEST_F(DataGridFixture, PlaceholderIsPaintedCentredAndWrappedInsideItsMargins) {
    grid->setPlaceholderText("Nothing has been recorded in this folder yet, start a recording to fill the table");
    showGrid();
    const QImage image = grid->viewport()->grab().toImage();
    const QRgb surface = grid->themeColors().bgLayer.rgb();
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != surface) ink |= QRect(x, y, 1, 1);
        }
    }
    ASSERT_FALSE(ink.isEmpty());
    const QRect inner = image.rect().adjusted(32, 32, -32, -32);
    EXPECT_TRUE(inner.contains(ink)) << ::testing::PrintToString(ink) << " outside " << ::testing::PrintToString(inner);
    EXPECT_NEAR(ink.center().x(), image.rect().center().x(), 3);
    EXPECT_NEAR(ink.center().y(), image.rect().center().y(), 3);
    EXPECT_GT(ink.height(), 3 * QFontMetrics(grid->font()).height() / 2) << "the long text wraps";
}

// ---- wheel chaining -----------------------------------------------------------

TEST_F(DataGridFixture, WheelChainsToTheParentOnlyAtTheEdgeItPushesAgainst) {
    // 100 rows overflow the viewport, so the vertical bar has room to move.
    grid->setModel(tableModel(100, 3, grid));
    showGrid();
    QScrollBar* bar = grid->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    struct Case {
        bool chaining;
        bool atBottom;
        int delta;  // > 0 wheels up
        bool accepted;
        bool scrolls;
    };
    // Each case starts at the top or bottom edge and sends one notch. With chaining, a wheel
    // pushing against the edge is left unaccepted so the parent can take it, while a wheel away
    // from the edge scrolls and is accepted.
    const Case cases[] = {
        {true, false, 120, false, false},
        {true, false, -120, true, true},
        {true, true, -120, false, false},
        {true, true, 120, true, true},
        // Without chaining the grid's bar takes the wheel and, at its edge, leaves it unaccepted as Qt's bars do.
        {false, false, -120, true, true},
        {false, false, 120, false, false},
    };
    for (const Case& c : cases) {
        grid->setScrollChainingEnabled(c.chaining);
        bar->setValue(c.atBottom ? bar->maximum() : bar->minimum());
        const int before = bar->value();
        const QPointF pos(50, 50);
        QWheelEvent wheel(pos, grid->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, c.delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        wheel.setAccepted(false);
        QCoreApplication::sendEvent(grid->viewport(), &wheel);
        const std::string label = "chaining " + std::to_string(c.chaining) + " bottom " + std::to_string(c.atBottom) +
                                  " delta " + std::to_string(c.delta);
        EXPECT_EQ(wheel.isAccepted(), c.accepted) << label;
        EXPECT_EQ(bar->value() != before, c.scrolls) << label;
    }
}

// ---- hover band, frame and bars -------------------------------------------------

struct PaintRecorder : QObject {
    // Collects the region of every paint event on the watched widget and never consumes it; tests
    // clear painted before measuring one step.
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// Moving hover from row 2 to row 5 repaints one band from the old row's top to the new row's
// bottom.
TEST_F(DataGridFixture, HoverRepaintsTheBandFromTheOldToTheNewRow) {
    grid->setModel(tableModel(10, 3, grid));
    showGrid();
    PaintRecorder recorder;
    grid->viewport()->installEventFilter(&recorder);
    const auto moveTo = [this](int row, int x) {
        const QPoint pos(x, grid->rowViewportPosition(row) + 10);
        QMouseEvent move(QEvent::MouseMove, pos, grid->viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &move);
    };
    moveTo(2, 20);
    EXPECT_EQ(grid->hoverRow(), 2);
    // Pending paints are flushed before the region is cleared, so only the next move is measured.
    QCoreApplication::processEvents();
    recorder.painted = QRegion();

    moveTo(5, 20);
    EXPECT_EQ(grid->hoverRow(), 5);
    ASSERT_EVENTUALLY(!recorder.painted.isEmpty(), 2000);
    // The band is widened by 1 px above and below; the recorded region is clipped to the viewport
    // widened by the same 1 px.
    const QRect expected(0, grid->rowViewportPosition(2) - 1, grid->viewport()->width(),
                         grid->rowViewportPosition(5) + grid->rowHeight(5) - grid->rowViewportPosition(2) + 2);
    EXPECT_EQ(recorder.painted.boundingRect(), expected & grid->viewport()->rect().adjusted(0, -1, 0, 1));

    QCoreApplication::processEvents();
    recorder.painted = QRegion();
    moveTo(5, 60);  // the same cell, so Qt's own hover tracking repaints nothing either
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder.painted.isEmpty())
        << "moving within a row repaints nothing: " << ::testing::PrintToString(recorder.painted.boundingRect());

    // Leave is sent to the grid, not the viewport, and clears the hover row to -1.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(grid, &leave);
    EXPECT_EQ(grid->hoverRow(), -1);
}

// The frame overlay covers the whole grid rectangle.
TEST_F(DataGridFixture, HiddenBorderHidesTheFrameButOverflowStillShowsTheBars) {
    auto* model = tableModel(50, 8, grid);
    grid->setModel(model);
    showGrid();
    QWidget* overlay = grid->frameOverlayForTesting();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), grid->rect());

    // Hiding the border hides the overlay, but 50 rows and 8 columns still overflow, so the kit's
    // own bars stay visible in place of Qt's vertical bar.
    grid->setBorderVisible(false);
    EXPECT_FALSE(overlay->isVisible());
    QCoreApplication::processEvents();
    auto* vBar = grid->fluentVerticalScrollBar();
    auto* hBar = grid->fluentHorizontalScrollBar();
    EXPECT_TRUE(vBar->isVisible());
    EXPECT_TRUE(hBar->isVisible());
    EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
    const QRect r = grid->rect();
    const QRect v = grid->viewport()->geometry();
    // The vertical bar sits 1 px in from the right edge and runs from 2 px below the viewport top
    // to 2 px above the bottom; the horizontal bar sits 1 px above the bottom and starts 2 px
    // right of the viewport's left.
    EXPECT_EQ(vBar->geometry(),
              QRect(r.right() - vBar->thickness() - 1, v.top() + 2, vBar->thickness(), r.bottom() - v.top() - 4));
    EXPECT_EQ(hBar->geometry(), QRect(r.left() + v.left() + 2, r.bottom() - hBar->thickness() - 1,
                                      r.width() - v.left() - 4, hBar->thickness()));

    // The kit bar drives the view and follows it.
    vBar->setValue(vBar->maximum());
    EXPECT_EQ(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->maximum());

    // Leaving three rows ends the vertical overflow, so the bar hides once the grid has laid
    // itself out again.
    model->removeRows(3, 47);
    ASSERT_EVENTUALLY(!vBar->isVisible(), 2000);
}

// ---- header sections -------------------------------------------------------------

struct DataGridHeaderFixture : DataGridFixture {
    // A 4 x 3 shown model gives three header sections to paint.
    QStandardItemModel* model = nullptr;
    void SetUp() override {
        DataGridFixture::SetUp();
        model = tableModel(4, 3, grid);
        grid->setModel(model);
        showGrid();
    }
    QHeaderView* header() { return grid->horizontalHeader(); }
    // A section's rectangle in header-viewport coordinates, at the header's full height.
    QRect section(int logical) {
        QHeaderView* h = header();
        return QRect(h->sectionViewportPosition(logical), 0, h->sectionSize(logical), h->height());
    }
    QImage headerShot() { return header()->viewport()->grab().toImage(); }
};

// The plain header colour is bgLayerAlt over bgLayer.
TEST_F(DataGridHeaderFixture, DividersSeparateEverySectionButTheLast) {
    const QImage image = headerShot();
    const QRgb plain = image.pixel(section(0).center().x(), 4);
    EXPECT_EQ(plain, over(grid->themeColors().bgLayer, grid->themeColors().bgLayerAlt));
    // Each section's right column differs from plain at mid-height, except the last, yet matches 5
    // px below the top; every section's bottom row carries a line.
    for (int logical : {0, 1, 2}) {
        const QRect s = section(logical);
        const QRgb middle = image.pixel(s.right(), s.center().y());
        const QRgb nearTop = image.pixel(s.right(), s.top() + 5);
        if (logical < 2)
            EXPECT_NE(middle, plain) << "section " << logical;
        else
            EXPECT_EQ(middle, plain) << "the last section has no separator";
        EXPECT_EQ(nearTop, plain) << "separators stop 10 px short of the top, section " << logical;
        EXPECT_NE(image.pixel(s.center().x(), s.bottom()), plain) << "bottom line, section " << logical;
    }
}

TEST_F(DataGridHeaderFixture, LongTitlesAreElidedInsideThePaddingAndMakeRoomForTheChevron) {
    const QString longTitle = QString("Segment file name ").repeated(6);
    model->setHeaderData(0, Qt::Horizontal, longTitle);
    // Finds the leftmost and rightmost x in a section holding a pixel unlike the plain colour
    // sampled at y = 3; the last two columns hold the separator and are skipped.
    const auto inkColumns = [this](const QImage& image, const QRect& s) {
        const QRgb plain = image.pixel(s.center().x(), 3);
        int first = -1, last = -1;
        for (int x = s.left(); x < s.right() - 1; ++x) {  // the right edge holds the separator
            for (int y = s.top() + 1; y < s.bottom() - 1; ++y) {
                if (image.pixel(x, y) == plain) continue;
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
        return std::make_pair(first, last);
    };
    const QRect s = section(0);
    auto [first, last] = inkColumns(headerShot(), s);
    // The elided text starts at least 12 px in, ends at least 12 px before the right edge and
    // reaches within 30 px of it.
    EXPECT_GE(first, s.left() + 12);
    EXPECT_LE(last, s.right() - 12);
    EXPECT_GT(last, s.right() - 30) << "the elided text fills the section";

    // With a sort indicator shown, the image and the section are cut 20 px short of the right so
    // the chevron is left out, and the text must end 32 px from the right edge.
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(0, Qt::AscendingOrder);
    const QImage sorted = headerShot();
    // The chevron sits around right - 12; the text stops 32 px from the right edge.
    auto [textFirst, textLast] = inkColumns(sorted.copy(QRect(0, 0, s.right() - 20, sorted.height())),
                                            QRect(s.left(), s.top(), s.width() - 20, s.height()));
    EXPECT_LE(textLast, s.right() - 32);
    bool chevron = false;
    const QRgb plain = sorted.pixel(s.center().x(), 3);
    // The chevron is sought in x = right - 16 .. right - 8, at least 8 px from the top and bottom.
    for (int x = s.right() - 16; x <= s.right() - 8; ++x)
        for (int y = s.top() + 8; y < s.bottom() - 8; ++y) chevron |= sorted.pixel(x, y) != plain;
    EXPECT_TRUE(chevron);
    (void)textFirst;
}

// Red ink means red above 150 with green and blue below 90.
TEST_F(DataGridHeaderFixture, ForegroundBrushColoursTheTitleUnlessItPaintsNothing) {
    const auto hasRedInk = [this](int logical) {
        const QImage image = headerShot();
        const QRect s = section(logical);
        for (int y = s.top(); y < s.bottom(); ++y)
            for (int x = s.left(); x < s.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 150 && c.green() < 90 && c.blue() < 90) return true;
            }
        return false;
    };
    // A red ForegroundRole brush colours section 1; the red brush with NoBrush style on section 2
    // paints nothing, so that title keeps the default colour.
    model->setHeaderData(1, Qt::Horizontal, QBrush(Qt::red), Qt::ForegroundRole);
    model->setHeaderData(2, Qt::Horizontal, QBrush(Qt::red, Qt::NoBrush), Qt::ForegroundRole);
    EXPECT_FALSE(hasRedInk(0));
    EXPECT_TRUE(hasRedInk(1));
    EXPECT_FALSE(hasRedInk(2));
}

TEST_F(DataGridHeaderFixture, HoverAndPressFillTheSection) {
    const QRect s = section(1);
    const QPoint inside = s.center() + QPoint(0, -8);
    // The cursor is put over section 1 and WA_UnderMouse set, so the header paints that section as
    // under the mouse.
    QCursor::setPos(header()->viewport()->mapToGlobal(s.center()));
    header()->setAttribute(Qt::WA_UnderMouse, true);
    const ThemeColors& colors = grid->themeColors();
    const QColor base = QColor::fromRgb(over(colors.bgLayer, colors.bgLayerAlt));
    // The hovered fill is subtleSecondary over the plain header colour; section 0 stays plain.
    EXPECT_EQ(headerShot().pixel(inside), over(base, colors.subtleSecondary));
    EXPECT_EQ(headerShot().pixel(section(0).center() + QPoint(0, -8)), base.rgb()) << "only the hovered section";

    QWindow* window = grid->window()->windowHandle();
    const QPoint inWindow = header()->viewport()->mapTo(grid->window(), s.center());
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inWindow);
    // The attribute is set again after the press, before the grab of the pressed state, whose fill
    // is subtleTertiary.
    header()->setAttribute(Qt::WA_UnderMouse, true);
    EXPECT_EQ(headerShot().pixel(inside), over(base, colors.subtleTertiary));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inWindow);
}

// ---- cells ---------------------------------------------------------------------------

TEST_F(DataGridFixture, CellBackgroundBrushPaintsUnderTheFillsAndNoBrushIsIgnored) {
    // Row 0 paints its yellow brush and row 1's NoBrush is ignored, leaving the bgLayer surface.
    // Row 2 is selected, so its yellow shows under the subtleSecondary fill, and the row's other
    // cells get the same fill over bgLayer.
    auto* model = tableModel(4, 3, grid);
    model->setData(model->index(0, 0), QBrush(Qt::yellow), Qt::BackgroundRole);
    model->setData(model->index(1, 0), QBrush(Qt::yellow, Qt::NoBrush), Qt::BackgroundRole);
    model->setData(model->index(2, 0), QBrush(Qt::yellow), Qt::BackgroundRole);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    showGrid();
    grid->selectionModel()->select(model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const ThemeColors& colors = grid->themeColors();
    const QImage image = shot();
    const QPoint probe(100, 4);  // right of the text, above the divider
    EXPECT_EQ(image.pixel(cellPoint(0, 0, probe)), QColor(Qt::yellow).rgb());
    EXPECT_EQ(image.pixel(cellPoint(1, 0, probe)), colors.bgLayer.rgb());
    EXPECT_EQ(image.pixel(cellPoint(2, 0, probe)), over(Qt::yellow, colors.subtleSecondary));
    EXPECT_EQ(image.pixel(cellPoint(2, 1, probe)), over(colors.bgLayer, colors.subtleSecondary))
        << "the whole row is filled";
}

// The probe sits 5 px in from the cell's left at mid-height; the accent pill appears only in the
// first visual column of a selected row.
TEST_F(DataGridFixture, SelectedRowPillMarksTheFirstVisualColumnOnly) {
    auto* model = tableModel(4, 3, grid);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    showGrid();
    grid->selectionModel()->select(model->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QRgb accent = grid->themeColors().accentDefault.rgb();
    const auto pillIn = [this, accent](const QImage& image, int column) {
        const QRect r = grid->visualRect(grid->model()->index(1, column));
        return image.pixel(cellPoint(1, column, QPoint(5, r.height() / 2))) == accent;
    };
    QImage image = shot();
    EXPECT_TRUE(pillIn(image, 0));
    EXPECT_FALSE(pillIn(image, 1));
    EXPECT_FALSE(pillIn(image, 2));
    // 4 px from the top lies outside the 16 px pill centred in the row.
    EXPECT_NE(image.pixel(cellPoint(1, 0, QPoint(5, 4))), accent) << "the pill is 16 px tall, centred";

    // moveSection(2, 0) makes logical column 2 the first visual one, so the pill moves with it.
    grid->horizontalHeader()->moveSection(2, 0);  // column 2 is now first
    image = shot();
    EXPECT_TRUE(pillIn(image, 2));
    EXPECT_FALSE(pillIn(image, 0));

    // With column 2 hidden, column 0 is first again and carries the pill.
    grid->setColumnHidden(2, true);
    EXPECT_TRUE(pillIn(shot(), 0)) << "hidden sections are skipped";
}

// The accent frame marks the current cell only while the grid has focus and selection is per item.
TEST_F(DataGridFixture, FocusFrameOnlyOnTheCurrentCellWithFocusAndItemSelection) {
    auto* model = tableModel(4, 3, grid);
    grid->setModel(model);
    showGrid();
    grid->setCurrentIndex(model->index(1, 1));
    const QRgb accent = grid->themeColors().accentDefault.rgb();
    const auto frameAt = [this, accent](int row, int column) {
        const QRect r = grid->visualRect(grid->model()->index(row, column));
        // The 1.5 px stroke on the inset rectangle's left edge covers x = 1.
        return shot().pixel(cellPoint(row, column, QPoint(1, r.height() / 2))) == accent;
    };
    grid->clearFocus();
    EXPECT_FALSE(frameAt(1, 1)) << "no focus";
    grid->setFocus();
    ASSERT_EVENTUALLY(grid->hasFocus(), 2000);
    EXPECT_TRUE(frameAt(1, 1));
    EXPECT_FALSE(frameAt(1, 0));
    // With row selection the current cell loses its frame.
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    EXPECT_FALSE(frameAt(1, 1)) << "rows carry the pill instead";
}

// Cell (1, 0) is disabled, selected and hovered, yet its probe shows the plain bgLayer surface.
TEST_F(DataGridFixture, DisabledCellsGetNoFillsAndDisabledText) {
    auto* model = tableModel(4, 3, grid);
    model->item(1, 0)->setEnabled(false);
    model->item(1, 0)->setText("WWWWWW");
    model->item(2, 0)->setText("WWWWWW");
    grid->setModel(model);
    showGrid();
    grid->selectionModel()->select(model->index(1, 0), QItemSelectionModel::Select);
    const QPoint pos = cellPoint(1, 0, QPoint(30, 10));
    // The point is in grid coordinates and is mapped to the viewport, where the event is
    // delivered.
    QMouseEvent move(QEvent::MouseMove, grid->viewport()->mapFrom(grid, pos), grid->mapToGlobal(pos), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid->viewport(), &move);
    ASSERT_EQ(grid->hoverRow(), 1);
    const ThemeColors& colors = grid->themeColors();
    const QImage image = shot();
    EXPECT_EQ(image.pixel(cellPoint(1, 0, QPoint(100, 4))), colors.bgLayer.rgb());
    // The darkest ink of each text: disabled text is lighter than primary text.
    const auto darkest = [&](int row) {
        int best = 255;
        const QRect r = grid->visualRect(model->index(row, 0));
        // Scans x = 12..79 and y = 4 .. height - 5 of the cell for its darkest grey level.
        for (int y = 4; y < r.height() - 4; ++y)
            for (int x = 12; x < 80; ++x) best = std::min(best, qGray(image.pixel(cellPoint(row, 0, QPoint(x, y)))));
        return best;
    };
    // The disabled W's must be over 40 grey levels lighter than the enabled ones in row 2.
    EXPECT_GT(darkest(1), darkest(2) + 40);
}

TEST_F(DataGridFixture, RowsAreAtLeastThirtySixPixelsHigh) {
    auto* model = tableModel(2, 2, grid);
    model->item(0, 0)->setSizeHint(QSize(40, 20));
    model->item(1, 0)->setSizeHint(QSize(40, 50));
    grid->setModel(model);
    const QStyleOptionViewItem option;
    QAbstractItemDelegate* delegate = grid->itemDelegate();
    // The delegate raises a 20 px hint to 36 and keeps 50, so 36 is a floor and not a fixed
    // height.
    EXPECT_EQ(delegate->sizeHint(option, model->index(0, 0)).height(), 36);
    EXPECT_EQ(delegate->sizeHint(option, model->index(1, 0)).height(), 50);
}

// ---- accessibles -----------------------------------------------------------------------

struct DataGridAccessibleFixture : DataGridFixture {
    // 100 rows in a 300 px window, so only part of the table is visible and enumerated.
    QStandardItemModel* model = nullptr;
    QAccessibleInterface* table = nullptr;
    void SetUp() override {
        DataGridFixture::SetUp();
        model = tableModel(100, 3, grid);
        grid->setModel(model);
        showGrid();
        table = QAccessible::queryAccessibleInterface(grid);
        ASSERT_TRUE(table);
    }
    QAccessibleTableInterface* tableInterface() { return table->tableInterface(); }
    QAccessibleInterface* cell(int row, int column) { return tableInterface()->cellAt(row, column); }
    // The row under the viewport's bottom pixel.
    int lastVisibleRow() { return grid->rowAt(grid->viewport()->height() - 1); }
};

TEST_F(DataGridAccessibleFixture, ChildrenAreTheCornerHeadersAndVisibleRowsInKeyOrder) {
    EXPECT_EQ(table->role(), QAccessible::Table);
    EXPECT_EQ(tableInterface()->rowCount(), 100);
    EXPECT_EQ(tableInterface()->columnCount(), 3);
    const int visibleRows = lastVisibleRow() + 1;
    ASSERT_GT(visibleRows, 2);
    ASSERT_LT(visibleRows, 20);
    // The corner, three column headers, and for each visible row its header plus three cells: 1 +
    // 3 + rows x 4.
    EXPECT_EQ(table->childCount(), 1 + 3 + visibleRows * 4) << "bounded by the viewport, not the model";

    // With C = 3: the corner 0, column headers 1..3, row 0's header 4 and cells 5..7, row 1's 8 and 9..11.
    struct Child {
        int position;
        QAccessible::Role role;
        QString name;
    };
    const Child children[] = {
        {0, QAccessible::Pane, ""},
        {1, QAccessible::ColumnHeader, "Col 0"},
        {3, QAccessible::ColumnHeader, "Col 2"},
        {4, QAccessible::RowHeader, "1"},
        {5, QAccessible::Cell, "0/0"},
        {7, QAccessible::Cell, "0/2"},
        {8, QAccessible::RowHeader, "2"},
        {9, QAccessible::Cell, "1/0"},
        {11, QAccessible::Cell, "1/2"},
    };
    for (const Child& c : children) {
        QAccessibleInterface* child = table->child(c.position);
        ASSERT_TRUE(child) << c.position;
        EXPECT_EQ(child->role(), c.role) << c.position;
        EXPECT_EQ(child->text(QAccessible::Name), c.name) << c.position;
        EXPECT_EQ(table->indexOfChild(child), c.position);
        EXPECT_EQ(child->parent(), table);
    }
    // child(5) and cellAt(0, 0) return the same object for one key, and an index past the last
    // child gives null.
    EXPECT_EQ(table->child(5), cell(0, 0)) << "one interface per key";
    EXPECT_EQ(table->child(table->childCount()), nullptr);
    // Each cell links to its own column header and row header among the children.
    EXPECT_EQ(cell(0, 0)->tableCellInterface()->columnHeaderCells().value(0), table->child(1));
    EXPECT_EQ(cell(1, 2)->tableCellInterface()->rowHeaderCells().value(0), table->child(8));
    const QAccessible::State corner = table->child(0)->state();
    // The corner is both read-only and invisible.
    EXPECT_TRUE(corner.readOnly && corner.invisible);
}

TEST_F(DataGridAccessibleFixture, ScrolledOutCellsExistButHaveNoIndex) {
    // Cell (0, 1) is at position 6: after the corner, three column headers and row 0's header at
    // 4, it is the second cell.
    QAccessibleInterface* top = cell(0, 1);
    EXPECT_EQ(table->indexOfChild(top), 6);
    grid->verticalScrollBar()->setValue(grid->rowViewportPosition(40) - grid->rowViewportPosition(0));
    const int first = grid->rowAt(0);
    ASSERT_GE(first, 39);

    // Scrolled to row 40, the old cell keeps its interface but has no index and is offscreen and
    // invisible.
    EXPECT_EQ(table->indexOfChild(top), -1);
    EXPECT_TRUE(top->state().offscreen);
    EXPECT_TRUE(top->state().invisible);
    EXPECT_EQ(table->indexOfChild(table->child(0)), 0) << "the corner stays";
    // The first visible row takes the same positions: header 4, named with the row + 1, and column
    // 1 at 6.
    QAccessibleInterface* firstRowHeader = table->child(4);
    EXPECT_EQ(firstRowHeader->text(QAccessible::Name), QString::number(first + 1));
    QAccessibleInterface* visible = cell(first, 1);
    EXPECT_EQ(table->indexOfChild(visible), 6);
    EXPECT_FALSE(visible->state().invisible);
    // childAt uses the cell rect's global coordinates and returns the same interface.
    EXPECT_EQ(table->childAt(visible->rect().center().x(), visible->rect().center().y()), visible);

    // A hidden row loses its index and reports an empty rect and the invisible state.
    grid->setRowHidden(first, true);
    EXPECT_EQ(table->indexOfChild(visible), -1) << "hidden rows are not enumerated";
    EXPECT_TRUE(visible->rect().isNull());
    EXPECT_TRUE(visible->state().invisible);
}

TEST_F(DataGridAccessibleFixture, ColumnsOutsideTheViewportFallBackToTheFirstEight) {
    // The horizontal range is widened so an offset of 2000 puts all three 60 px sections out of
    // view.
    grid->horizontalScrollBar()->setRange(0, 10000);
    grid->setColumnHidden(1, true);
    // Every section out of view: the first non-hidden columns, in logical order.
    for (int c = 0; c < 3; ++c) grid->setColumnWidth(c, 60);
    grid->horizontalHeader()->setOffset(2000);
    const QList<QString> expected = {"Col 0", "Col 2"};
    QList<QString> headers;
    for (int i = 1; i < 3; ++i) headers << table->child(i)->text(QAccessible::Name);
    // With no section in view the column headers are the non-hidden logical columns in order, Col
    // 0 and Col 2, and the row header comes next at 3.
    EXPECT_EQ(headers, expected);
    EXPECT_EQ(table->child(3)->role(), QAccessible::RowHeader);
}

TEST_F(DataGridAccessibleFixture, RowsInsertedReplacesTheChildrenDataChangedKeepsThem) {
    QAccessibleInterface* before = cell(2, 1);
    const QAccessible::Id id = QAccessible::uniqueId(before);
    // DataChanged keeps the cached child and its id.
    QAccessibleTableModelChangeEvent dataChanged(grid, QAccessibleTableModelChangeEvent::DataChanged);
    tableInterface()->modelChange(&dataChanged);
    EXPECT_EQ(QAccessible::accessibleInterface(id), before);
    EXPECT_EQ(cell(2, 1), before);

    // After RowsInserted the old child is deleted; the new (2, 1) holds model row 1's text, 1/1,
    // since a row was inserted at 0.
    model->insertRow(0);
    QAccessibleTableModelChangeEvent rowsInserted(grid, QAccessibleTableModelChangeEvent::RowsInserted);
    tableInterface()->modelChange(&rowsInserted);
    EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr) << "the old child is deleted";
    QAccessibleInterface* after = cell(2, 1);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->text(QAccessible::Name), "1/1");
}

TEST_F(DataGridAccessibleFixture, NewModelWhileVisiblePostsAResetThatDropsTheChildren) {
    EventLog log;
    const QAccessible::Id id = QAccessible::uniqueId(cell(0, 0));
    // Setting a model on a visible grid queues the reset for a later turn of the event loop; once
    // TableModelChanged is posted, the old cell is gone.
    grid->setModel(tableModel(5, 3, grid));
    EXPECT_FALSE(log.types.contains(QAccessible::TableModelChanged)) << "one turn of the event loop later";
    ASSERT_EVENTUALLY(log.types.contains(QAccessible::TableModelChanged), 2000);
    EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);

    // A model replaced before the queued call runs gets no reset.
    log.types.clear();
    // Two setModel calls before the loop runs post one reset.
    auto* shortLived = tableModel(2, 3, grid);
    grid->setModel(shortLived);
    grid->setModel(model);
    QCoreApplication::processEvents();
    EXPECT_EQ(log.types.count(QAccessible::TableModelChanged), 1);

    // The same model again is no change at all.
    log.types.clear();
    grid->setModel(model);
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.types.isEmpty());
}

TEST_F(DataGridAccessibleFixture, SelectionFollowsTheModeTable) {
    struct Case {
        SelectionMode mode;
        bool selectRow;
        bool unselectRow;
        bool selectAll;
    };
    const Case cases[] = {
        {SelectionMode::None, false, true, false},
        {SelectionMode::Single, true, true, true},
        {SelectionMode::Multiple, true, true, true},
        {SelectionMode::Extended, true, true, true},
    };
    for (const Case& c : cases) {
        const std::string label = "mode " + std::to_string(int(c.mode));
        // In each mode row 3 is selected through the selection model first.
        grid->setSelectionMode(c.mode);
        grid->selectionModel()->clearSelection();
        grid->selectionModel()->select(model->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // selectRow(1) fails only in None; Single replaces row 3, the others add to it.
        // unselectRow(3) succeeds in every mode, selectAll fails only in None, and clear always
        // succeeds.
        EXPECT_EQ(tableInterface()->selectRow(1), c.selectRow) << label;
        EXPECT_EQ(tableInterface()->isRowSelected(1), c.selectRow) << label;
        // Single clears the row selected before; the others add to it.
        EXPECT_EQ(tableInterface()->isRowSelected(3), c.mode != SelectionMode::Single) << label;
        EXPECT_EQ(tableInterface()->unselectRow(3), c.unselectRow) << label;
        EXPECT_FALSE(tableInterface()->isRowSelected(3)) << label;
        auto* selection = fluent::accessibility::compat::selectionInterface(table);
        ASSERT_TRUE(selection);
        EXPECT_EQ(selection->selectAll(), c.selectAll) << label;
        EXPECT_TRUE(selection->clear()) << label;
        EXPECT_EQ(tableInterface()->selectedCellCount(), 0) << label;
    }
    // Rows out of range, 100 and -1, are refused.
    EXPECT_FALSE(tableInterface()->selectRow(100));
    EXPECT_FALSE(tableInterface()->unselectRow(-1));
}

TEST_F(DataGridAccessibleFixture, ToggleActionFollowsModeAndBehaviour) {
    const auto toggle = [this](int row, int column) {
        cell(row, column)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    QItemSelectionModel* selection = grid->selectionModel();
    // In Single mode toggling (1, 1) replaces (0, 0) and makes it current.
    grid->setSelectionMode(SelectionMode::Single);
    toggle(0, 0);
    toggle(1, 1);
    EXPECT_FALSE(selection->isSelected(model->index(0, 0)));
    EXPECT_TRUE(selection->isSelected(model->index(1, 1)));
    EXPECT_EQ(selection->currentIndex(), model->index(1, 1));

    // In Multiple mode toggles add, and toggling a selected cell again deselects it.
    grid->setSelectionMode(SelectionMode::Multiple);
    toggle(0, 0);
    EXPECT_TRUE(selection->isSelected(model->index(1, 1)));
    toggle(1, 1);
    EXPECT_FALSE(selection->isSelected(model->index(1, 1))) << "toggling a selected cell deselects it";

    // With row selection toggling one cell selects its whole row.
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    toggle(2, 1);
    EXPECT_TRUE(tableInterface()->isRowSelected(2)) << "the whole row follows";

    // A disabled cell reports disabled, neither selectable nor focusable, and offers no actions.
    model->item(4, 0)->setEnabled(false);
    const QAccessible::State disabled = cell(4, 0)->state();
    EXPECT_TRUE(disabled.disabled);
    EXPECT_FALSE(disabled.selectable || disabled.focusable);
    EXPECT_TRUE(cell(4, 0)->actionInterface()->actionNames().isEmpty());
}

TEST_F(DataGridAccessibleFixture, CellStateTextAndEditing) {
    // A partially checked item is checkable but not checked.
    model->item(0, 0)->setCheckable(true);
    model->item(0, 0)->setCheckState(Qt::PartiallyChecked);
    QAccessible::State st = cell(0, 0)->state();
    EXPECT_TRUE(st.checkable);
    EXPECT_FALSE(st.checked);

    // A read-only grid ignores both Name and Value writes.
    cell(0, 1)->setText(QAccessible::Name, "renamed");
    cell(0, 1)->setText(QAccessible::Value, "renamed");
    EXPECT_EQ(model->item(0, 1)->text(), "0/1") << "read-only grid";
    EXPECT_TRUE(cell(0, 1)->state().readOnly);

    // Once edits are allowed only the Value text is written to the model, and both the cell and
    // the table report editable.
    grid->setEditTriggers(QAbstractItemView::DoubleClicked);
    cell(0, 1)->setText(QAccessible::Name, "renamed");
    EXPECT_EQ(model->item(0, 1)->text(), "0/1");
    cell(0, 1)->setText(QAccessible::Value, "renamed");
    EXPECT_EQ(model->item(0, 1)->text(), "renamed");
    EXPECT_TRUE(cell(0, 1)->state().editable);
    EXPECT_TRUE(table->state().editable);
}

TEST_F(DataGridAccessibleFixture, ChildAtFindsHeadersAndCellsButNothingRightOfTheLastSection) {
    QHeaderView* header = grid->horizontalHeader();
    const int sectionsEnd = header->sectionViewportPosition(2) + header->sectionSize(2);
    // The three sections end more than 10 px before the header's right edge, leaving empty header
    // space.
    ASSERT_LT(sectionsEnd + 10, header->width());
    // childAt takes global coordinates, so header points are mapped to the screen.
    const QPoint overTitle = header->mapToGlobal(QPoint(header->sectionViewportPosition(1) + 10, 10));
    QAccessibleInterface* title = table->childAt(overTitle.x(), overTitle.y());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(QAccessible::Name), "Col 1");
    // Empty header space past the last section has no child.
    const QPoint pastEnd = header->mapToGlobal(QPoint(sectionsEnd + 5, 10));
    EXPECT_EQ(table->childAt(pastEnd.x(), pastEnd.y()), nullptr);
    grid->setCurrentIndex(model->index(2, 2));
    // focusChild follows the current index.
    EXPECT_EQ(table->focusChild(), cell(2, 2));
}

TEST(DataGridAccessibleEmpty, NoModelMeansNoChildren) {
    // With no model there are no children, no cell at (0, 0), zero counts, and clear fails for
    // lack of a selection model.
    DataGrid grid;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&grid);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->childCount(), 0);
    EXPECT_EQ(table->tableInterface()->cellAt(0, 0), nullptr);
    EXPECT_EQ(table->tableInterface()->rowCount(), 0);
    EXPECT_EQ(table->tableInterface()->columnCount(), 0);
    auto* selection = fluent::accessibility::compat::selectionInterface(table);
    ASSERT_TRUE(selection);
    EXPECT_FALSE(selection->clear()) << "no selection model";

    // A 4 x 0 model has nothing to select, and selectAll reports success.
    QStandardItemModel rowsOnly(4, 0);
    grid.setModel(&rowsOnly);
    EXPECT_TRUE(selection->selectAll()) << "nothing to select is a success";
}

}  // namespace
