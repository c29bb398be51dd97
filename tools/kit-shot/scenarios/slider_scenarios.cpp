// Slider scenarios: rest, hovered with ticks, pressed, disabled, right to left, vertical.

#include <QGridLayout>
#include <QWidget>

#include "kit/basicinput/slider/slider.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::basicinput::Slider;

namespace {

// Every slider shares the 0 to 10 range, so the value passed sets where the thumb sits along the
// track; for example, 4 puts it 40 percent of the way along.
Slider* makeSlider(int value, Qt::Orientation orientation = Qt::Horizontal) {
    auto* slider = new Slider(orientation);
    slider->setRange(0, 10);
    slider->setValue(value);
    return slider;
}

}  // namespace

// Six horizontal sliders stack in column 0, one per row. One vertical slider spans all of those
// rows in column 1, so the grab shows every horizontal state beside the vertical one.
KIT_SHOT_SCENARIO(sliderStates, "slider/states",
                  "Slider: rest, hovered with ticks below, hovered with ticks above, pressed, disabled, right to left, "
                  "vertical") {
    auto* host = new QWidget;
    auto* layout = new QGridLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setVerticalSpacing(10);
    layout->setHorizontalSpacing(24);
    Slider* ticksBelow = makeSlider(4);
    ticksBelow->setTickPosition(QSlider::TicksBelow);
    // The scenario title calls these sliders hovered. The hover ratio is set directly, not by
    // sending pointer events, so the look is fixed when the grab is taken.
    ticksBelow->setHoverRatio(1.0);
    Slider* ticksAbove = makeSlider(6);
    ticksAbove->setTickPosition(QSlider::TicksAbove);
    ticksAbove->setHoverRatio(1.0);
    Slider* pressed = makeSlider(8);
    pressed->setHoverRatio(1.0);
    pressed->setPressRatio(1.0);
    Slider* disabled = makeSlider(5);
    disabled->setEnabled(false);
    Slider* rtl = makeSlider(3);
    rtl->setLayoutDirection(Qt::RightToLeft);
    // The rest slider at value 2 comes first, so the rows run in the same order as the scenario
    // title.
    const QList<Slider*> column{makeSlider(2), ticksBelow, ticksAbove, pressed, disabled, rtl};
    for (int i = 0; i < column.size(); ++i) layout->addWidget(column[i], i, 0);
    // The row span of column.size(), which is six here, stretches the vertical slider over the
    // whole height of the horizontal column.
    layout->addWidget(makeSlider(7, Qt::Vertical), 0, 1, column.size(), 1);
    return host;
}
