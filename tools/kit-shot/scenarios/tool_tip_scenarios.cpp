// ToolTip scenarios: the bubble alone, with wider margins, and the four placements round a target.

#include <QPainter>
#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/painting.h"
#include "kit/textfields/tool_tip.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::status_info::ToolTip;

namespace {

// In use the bubble is a top-level window; for the picture it is drawn as a child.
ToolTip* inPlaceToolTip(QWidget* parent, const QString& text) {
    auto* tip = new ToolTip(parent);
    // Plain Qt::Widget flags turn the tip from a top-level window into an ordinary child drawn
    // inside the parent. adjustSize then fits it to the text just set.
    tip->setWindowFlags(Qt::Widget);
    tip->setText(text);
    tip->adjustSize();
    return tip;
}

// A plain themed box labelled "Target" that gives the placed tips something to point at.
// FluentElement supplies the theme colours and radius tokens it paints with.
class TargetBox : public QWidget, public fluent::FluentElement {
public:
    explicit TargetBox(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The full rect is filled and outlined in theme colours, using a 1-pixel stroke and the
        // control corner radius.
        fluent::paintSurface(
            &painter, QRectF(rect()),
            {themeColors().controlDefault, themeColors().strokeDefault, 1.0, double(radiusTokens().control)});
        painter.setPen(themeColors().textPrimary);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Target"));
    }
};

}  // namespace

KIT_SHOT_SCENARIO(toolTipText, "tool-tip/text", "ToolTip: default margins, and margins (12, 9, 12, 11)") {
    auto* w = new QWidget;
    w->setFixedSize(320, 70);
    ToolTip* plain = inPlaceToolTip(w, QStringLiteral("Minimise"));
    plain->move(0, 0);
    // Each child tip is shown explicitly so it appears when the host is shown.
    plain->show();
    ToolTip* wide = inPlaceToolTip(w, QStringLiteral("Close window"));
    wide->setMargins(QMargins(12, 9, 12, 11));
    wide->move(130, 0);
    wide->show();
    return w;
}

KIT_SHOT_SCENARIO(toolTipPlacements, "tool-tip/placements", "ToolTip: Above, Below, Left and Right of a target") {
    auto* w = new QWidget;
    w->setFixedSize(460, 200);
    auto* target = new TargetBox(w);
    target->setGeometry(180, 85, 100, 30);
    const std::pair<ToolTip::Placement, const char*> placements[] = {
        {ToolTip::Above, "Above"}, {ToolTip::Below, "Below"}, {ToolTip::Left, "Left"}, {ToolTip::Right, "Right"}};
    for (const auto& [placement, name] : placements) {
        ToolTip* tip = inPlaceToolTip(w, QString::fromLatin1(name));
        // The tip's size includes kShadowMargin on every side, so twice the margin comes off each
        // dimension. For example, a tip 100 wide with a margin of 8 gives a bubble 84 wide.
        const QSize bubble = tip->size() - QSize(2 * ToolTip::kShadowMargin, 2 * ToolTip::kShadowMargin);
        // The placement point is worked out for the bubble alone, against the target's geometry in
        // the host's coordinates.
        const QPoint p = fluent::status_info::detail::toolTipPlacementPoint(target->geometry(), bubble, placement);
        // Moving back by the margin puts the bubble itself, not its shadow, on the computed point.
        tip->move(p - QPoint(ToolTip::kShadowMargin, ToolTip::kShadowMargin));
        tip->show();
    }
    return w;
}
