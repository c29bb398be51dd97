// Expander, Accordion, Field and ParticleBackdrop scenarios.

#include <QVBoxLayout>
#include <QWidget>

#include "kit/layout/accordion.h"
#include "kit/layout/expander.h"
#include "kit/layout/field.h"
#include "kit/layout/particle_backdrop.h"
#include "kit/textfields/label.h"
#include "kit/textfields/line_edit.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::WidgetOwnership;
using fluent::layout::Accordion;
using fluent::layout::Expander;
using fluent::layout::Field;
using fluent::layout::ParticleBackdrop;
using fluent::textfields::Label;

namespace {

// Builds a column of fixed width in which the widgets are stacked 12 px apart and reparented to
// the column.
QWidget* column(int width, const QList<QWidget*>& widgets) {
    auto* host = new QWidget;
    host->setFixedWidth(width);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (QWidget* w : widgets) layout->addWidget(w);
    return host;
}

Expander* makeExpander(const QString& title, const QString& body, bool open) {
    auto* expander = new Expander;
    // Animation is off before setExpanded, so an open expander is captured fully open rather than
    // mid-transition.
    expander->setAnimationEnabled(false);
    expander->setHeaderText(title);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 12, 16, 12);
    auto* text = new Label(body);
    text->setWordWrap(true);
    layout->addWidget(text);
    // Owned hands the content widget to the expander.
    expander->setContentWidget(content, WidgetOwnership::Owned);
    // The expanded state is set only after the content is in place.
    expander->setExpanded(open);
    return expander;
}

Field* makeField(const QString& label, const QString& helper, const QString& message, Field::ValidationState state,
                 bool required) {
    auto* field = new Field;
    field->setLabelText(label);
    field->setRequired(required);
    field->setHelperText(helper);
    field->setValidationMessage(message);
    // The state is set after the message, so each field shows its message with the chosen state.
    field->setValidationState(state);
    auto* edit = new fluent::textfields::LineEdit;
    // Every editor shows the same text, so the fields differ only in label, helper, message, state
    // and required mark.
    edit->setText("value");
    field->setEditor(edit, WidgetOwnership::Owned);
    return field;
}

ParticleBackdrop* makeBackdrop(ParticleBackdrop::Effect effect, ParticleBackdrop::BackgroundMode mode,
                               const QMarginsF& fades) {
    auto* backdrop = new ParticleBackdrop;
    // Every backdrop is 480×240.
    backdrop->setFixedSize(480, 240);
    backdrop->setEffect(effect);
    backdrop->setBackgroundMode(mode);
    // Margins run left, top, right, bottom, as in QMarginsF.
    backdrop->setFadeMargins(fades);
    // A moment into the animation, so moving parts are spread out.
    for (int i = 0; i < 30; ++i) backdrop->tickForTesting(0.1);
    return backdrop;
}

}  // namespace

KIT_SHOT_SCENARIO(expanderStates, "expander/states", "Expander closed, open, disabled, long title") {
    // The disabled expander is built before the column, so setEnabled(false) can be called on it.
    auto* disabled = makeExpander("Disabled", "Hidden", false);
    disabled->setEnabled(false);
    return column(
        360, {makeExpander("Closed expander", "Not shown", false),
              makeExpander("Open expander", "The content sits below a divider and is clipped while it opens or closes.",
                           true),
              disabled,
              makeExpander("A header text far too long to fit into the header row of this expander", "Body", false)});
}

KIT_SHOT_SCENARIO(accordionSingle, "accordion/single", "Accordion in Single mode, second item open") {
    auto* accordion = new Accordion;
    accordion->setFixedWidth(360);
    // Only the second item is added open.
    accordion->addItem(makeExpander("General", "General settings", false));
    accordion->addItem(makeExpander("Network", "Proxy and ports are set here.", true));
    accordion->addItem(makeExpander("Advanced", "Advanced settings", false));
    return accordion;
}

KIT_SHOT_SCENARIO(fieldStates, "field/states", "Field: plain, required with helper, error, warning, success, note") {
    using State = Field::ValidationState;
    // The rows cover plain, required with helper, error, warning, success, and a field with an
    // empty label that shows only a note.
    return column(320, {makeField("Plain", "", "", State::None, false),
                        makeField("Required", "Shown on your profile", "", State::None, true),
                        makeField("Error", "", "This value is not allowed", State::Error, true),
                        makeField("Warning", "1 to 65535", "Ports below 1024 need rights", State::Warning, false),
                        makeField("Success", "", "Name is free", State::Success, false),
                        makeField("", "No caption, a note only", "Just a note", State::None, false)});
}

KIT_SHOT_SCENARIO(backdropRibbons, "particle-backdrop/ribbons", "ParticleBackdrop: flowing ribbons, solid, fades") {
    // The ribbons fade over 40 px at the left and right and 30 px at the bottom, with no fade at
    // the top.
    return makeBackdrop(ParticleBackdrop::FlowingRibbons, ParticleBackdrop::Solid, QMarginsF(40, 0, 40, 30));
}

KIT_SHOT_SCENARIO(backdropDots, "particle-backdrop/dots", "ParticleBackdrop: floating dots, solid") {
    // Empty margins, so the dots fade at no edge.
    return makeBackdrop(ParticleBackdrop::FloatingDots, ParticleBackdrop::Solid, QMarginsF());
}

KIT_SHOT_SCENARIO(backdropStars, "particle-backdrop/starfield",
                  "ParticleBackdrop: starfield, transparent with faded edges") {
    // A transparent background, faded 60 px at the left and right and 30 px at the top and bottom.
    return makeBackdrop(ParticleBackdrop::Starfield, ParticleBackdrop::Transparent, QMarginsF(60, 30, 60, 30));
}
