// Frameless window scenarios: the kit window with its title bar and caption
// buttons over the painted Mica and acrylic materials (the system backdrop is
// not available offscreen, so the painted imitation is what shows).

#include <QVBoxLayout>

#include "kit/basicinput/button.h"
#include "kit/textfields/label.h"
#include "kit/windowing/title_bar.h"
#include "kit/windowing/window.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::basicinput::Button;
using fluent::textfields::Label;
using fluent::windowing::BackdropEffect;
using fluent::windowing::Window;

namespace {

QWidget* windowScenario(BackdropEffect effect) {
    auto* window = new Window;
    window->setBackdropEffect(effect);
    auto* title = new Label(QStringLiteral("Vantrel"));
    title->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    window->titleBar()->setContentWidget(title);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 16, 24, 24);
    layout->setSpacing(10);
    layout->addWidget(new Label(QStringLiteral("Output")));
    auto* hint = new Label(QStringLiteral("The window paints its own material where the system has none."));
    hint->setTextColorRole(2);
    layout->addWidget(hint);
    auto* start = new Button(QStringLiteral("Start output"));
    start->setFluentStyle(Button::Accent);
    layout->addWidget(start, 0, Qt::AlignLeft);
    layout->addStretch(1);
    window->setContentWidget(content);
    // kit-shot lays the scenario out in its frame; the size is fixed so the frame keeps it.
    window->setFixedSize(640, 520);
    return window;
}

}  // namespace

KIT_SHOT_SCENARIO(windowMica, "window/mica", "Window with the painted Mica material, title bar and caption buttons") {
    return windowScenario(BackdropEffect::Mica);
}

KIT_SHOT_SCENARIO(windowAcrylic, "window/acrylic", "Window with the painted acrylic material") {
    return windowScenario(BackdropEffect::Acrylic);
}

KIT_SHOT_SCENARIO(windowSolid, "window/solid", "Window with the solid backdrop and its outline") {
    return windowScenario(BackdropEffect::Solid);
}
