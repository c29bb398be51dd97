// ScrollView scenarios: scrolled content with its bars shown, the floating
// vertical bar (visibility Visible), and a zoomed view.

#include <QPainter>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>
#include <functional>

#include "kit/core/fluent_element.h"
#include "kit/scrolling/scroll_bar.h"
#include "kit/scrolling/scroll_view.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::scrolling::ScrollBar;
using fluent::scrolling::ScrollView;

namespace {

// A grid of numbered tiles, so scrolling and zooming show.
class TileContent : public QWidget, public fluent::FluentElement {
public:
    // At 420 by 360 the content is larger than the 240 by 170 view on both axes, so both can
    // scroll.
    TileContent() { resize(420, 360); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const fluent::ThemeColors& c = themeColors();
        // Six columns across 420 px give cells 70 px wide, and six rows across 360 px give rows 60
        // px high. With a 4 px inset on every side each tile is 62 by 52.
        const double cell = width() / 6.0;
        const double rowHeight = height() / 6.0;
        for (int row = 0; row < 6; ++row) {
            for (int col = 0; col < 6; ++col) {
                const QRectF tile(col * cell + 4, row * rowHeight + 4, cell - 8, rowHeight - 8);
                p.setPen(c.strokeCard);
                // (row + col) % 2 alternates the two fills like a chessboard.
                p.setBrush((row + col) % 2 ? c.bgLayer : c.controlDefault);
                p.drawRoundedRect(tile, 6, 6);
                p.setPen(c.textSecondary);
                // Tiles are numbered 1 to 36 in row-major order: row 2, column 3 gives 2 × 6 + 3 +
                // 1 = 16.
                p.drawText(tile, Qt::AlignCenter, QString::number(row * 6 + col + 1));
            }
        }
    }
};

// Holds the view at a fixed size and shows its bars as they look right after scrolling.
class ViewFrame : public QWidget {
public:
    // The view is fixed at 240 by 170 and the frame has no margins, so the frame takes the view's
    // size.
    ViewFrame(ScrollView* view, std::function<void(ScrollView*)> onShown)
        : m_view(view), m_onShown(std::move(onShown)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        view->setFixedSize(240, 170);
    }

protected:
    // The base handler runs first. The callback then runs on every show, and afterwards every
    // ScrollBar under the view is set fully opaque.
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        // Ranges exist only once the view is laid out.
        if (m_onShown) m_onShown(m_view);
        // findChildren searches recursively, so it reaches the bars wherever they sit inside the
        // view.
        for (ScrollBar* bar : m_view->findChildren<ScrollBar*>()) bar->setOpacity(1.0);
    }

private:
    ScrollView* m_view;
    std::function<void(ScrollView*)> m_onShown;
};

ScrollView* makeView() {
    auto* view = new ScrollView;
    view->setContentWidget(new TileContent);
    return view;
}

}  // namespace

KIT_SHOT_SCENARIO(scrollViewScrolled, "scroll-view/scrolled", "ScrollView: both axes scrolled, bars shown") {
    ScrollView* view = makeView();
    // Scrolls 60 px right and 80 px down, which both content dimensions allow.
    return new ViewFrame(view, [](ScrollView* v) { v->scrollTo(60, 80); });
}

KIT_SHOT_SCENARIO(scrollViewFloating, "scroll-view/floating-bar",
                  "ScrollView: vertical visibility Visible (floating bar), horizontal scrolling disabled") {
    ScrollView* view = makeView();
    // Horizontal scrolling is disabled, so only the vertical bar with Visible visibility is
    // exercised.
    view->setHorizontalScrollMode(ScrollView::ScrollMode::Disabled);
    view->setVerticalScrollBarVisibility(ScrollView::ScrollBarVisibility::Visible);
    return new ViewFrame(view, [](ScrollView* v) { v->scrollTo(0, 120); });
}

KIT_SHOT_SCENARIO(scrollViewZoomed, "scroll-view/zoomed", "ScrollView: zoomed to 1.5 around the centre") {
    ScrollView* view = makeView();
    view->setZoomMode(ScrollView::ZoomMode::Enabled);
    // Zoom mode is enabled before the frame is built, and the zoom to 1.5 runs only once the frame
    // is shown.
    return new ViewFrame(view, [](ScrollView* v) { v->zoomTo(1.5); });
}
