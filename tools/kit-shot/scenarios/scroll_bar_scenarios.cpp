// ScrollBar scenarios: shown at rest and expanded under the pointer, both orientations.

#include <QCoreApplication>
#include <QEnterEvent>
#include <QGridLayout>
#include <QPainter>
#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/scrolling/scroll_bar.h"
#include "kit/textfields/label.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::scrolling::ScrollBar;

namespace {

// A card standing in for scrolled content, with the bars floating over its edges.
class ContentCard : public QWidget, public fluent::FluentElement {
public:
    // The card is 220 by 160. The vertical bar is 7 px wide at x 211 (220 − 9), from y 2 with
    // height 147 (160 − 13), which stops it short of the horizontal bar at y 151. The horizontal
    // bar is 207 px wide.
    explicit ContentCard(bool expanded) {
        setFixedSize(220, 160);
        auto* vertical = new ScrollBar(Qt::Vertical, this);
        vertical->setRange(0, 300);
        vertical->setPageStep(100);
        vertical->setValue(120);
        vertical->setGeometry(width() - 9, 2, 7, height() - 13);
        auto* horizontal = new ScrollBar(Qt::Horizontal, this);
        horizontal->setRange(0, 100);
        horizontal->setPageStep(300);
        horizontal->setGeometry(2, height() - 9, width() - 13, 7);
        for (ScrollBar* bar : {vertical, horizontal}) {
            // Full opacity shows the bars as they look right after scrolling, without waiting for
            // them to appear.
            bar->setOpacity(1.0);
            // WA_UnderMouse marks each bar as under the pointer for the expanded picture, since no
            // real pointer is there.
            if (expanded) bar->setAttribute(Qt::WA_UnderMouse);
        }
        if (expanded) {
            // What entering does: the bar counts as hovered.
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            for (ScrollBar* bar : {vertical, horizontal}) QCoreApplication::sendEvent(bar, &enter);
            // Opacity is set to full again after the enter events, so whatever entering does to
            // the bars, they are drawn fully opaque.
            for (ScrollBar* bar : {vertical, horizontal}) bar->setOpacity(1.0);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const fluent::ThemeColors& c = themeColors();
        p.setPen(c.strokeCard);
        p.setBrush(c.bgLayer);
        // The half-pixel inset puts the 1 px stroke on pixel centres, so it draws sharp inside the
        // widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.setPen(c.textSecondary);
        for (int i = 0; i < 6; ++i)
            p.drawText(QRect(12, 10 + i * 22, 180, 20), Qt::AlignVCenter, QStringLiteral("Row %1").arg(i + 5));
    }
};

}  // namespace

KIT_SHOT_SCENARIO(scrollBarRest, "scroll-bar/rest", "ScrollBar: shown after scrolling, pointer elsewhere") {
    return new ContentCard(false);
}

KIT_SHOT_SCENARIO(scrollBarExpanded, "scroll-bar/expanded",
                  "ScrollBar: pointer over the bars (track and active thumb)") {
    return new ContentCard(true);
}
