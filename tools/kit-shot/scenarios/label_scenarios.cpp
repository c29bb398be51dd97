// Label scenarios: colour roles, the type ramp, elision and the full-text bubble.

#include <QGridLayout>
#include <QVBoxLayout>
#include <QWidget>

#include "kit/textfields/label.h"
#include "kit/textfields/tool_tip.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::textfields::Label;

namespace {

// One name per role number 0 to 6; the loop below indexes it by role.
const char* const kRoleNames[] = {"0 palette",  "1 primary",   "2 secondary", "3 tertiary",
                                  "4 disabled", "5 on accent", "6 accent"};

const QString kLongText = QStringLiteral("Recording folder: /home/user/Videos/Vantrel/segments/2026-12-12");

}  // namespace

KIT_SHOT_SCENARIO(labelRoles, "label/roles", "Label: the seven text-colour roles") {
    auto* w = new QWidget;
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Roles 0 to 6, seven in all, matching kRoleNames.
    for (int role = 0; role < 7; ++role) {
        auto* label = new Label(QStringLiteral("Text colour role %1").arg(QLatin1String(kRoleNames[role])));
        label->setTextColorRole(role);
        // Every role except 5 goes straight into the column.
        if (role != 5) {
            layout->addWidget(label);
            continue;
        }
        // Text on accent stands on an accent surface of its parent.
        auto* accent = new QWidget;
        // The surface's Window colour comes from the label's own theme accent, so the text and its
        // background use the same theme.
        QPalette pal = accent->palette();
        pal.setColor(QPalette::Window, label->themeColors().accentDefault);
        accent->setPalette(pal);
        // Without autoFillBackground the widget would not paint its Window colour, and the
        // on-accent text would sit on the plain background.
        accent->setAutoFillBackground(true);
        auto* inner = new QVBoxLayout(accent);
        inner->setContentsMargins(6, 2, 6, 2);
        inner->addWidget(label);
        layout->addWidget(accent);
    }
    return w;
}

KIT_SHOT_SCENARIO(labelRamp, "label/type-ramp", "Label: Caption, Body, BodyStrong, BodyLarge, Subtitle, Title") {
    auto* w = new QWidget;
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    // Each pair is a font role and the text its label shows.
    const std::pair<Typography::FontRole, const char*> roles[] = {
        {Typography::FontRole::Caption, "Caption 12"},       {Typography::FontRole::Body, "Body 14"},
        {Typography::FontRole::BodyStrong, "BodyStrong 14"}, {Typography::FontRole::BodyLarge, "BodyLarge 18"},
        {Typography::FontRole::Subtitle, "Subtitle 20"},     {Typography::FontRole::Title, "Title 28"},
    };
    for (const auto& [role, text] : roles) {
        auto* label = new Label(QString::fromLatin1(text));
        // Only the font role changes between rows; colour role and layout stay the same.
        label->setFluentTypography(role);
        layout->addWidget(label);
    }
    return w;
}

KIT_SHOT_SCENARIO(labelElided, "label/elided", "Label: none, right, middle and left elision at 220 px") {
    auto* w = new QWidget;
    auto* layout = new QGridLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    const std::pair<Qt::TextElideMode, const char*> modes[] = {
        {Qt::ElideNone, "None"}, {Qt::ElideRight, "Right"}, {Qt::ElideMiddle, "Middle"}, {Qt::ElideLeft, "Left"}};
    int row = 0;
    // Each row holds a 60 px caption in text colour role 2 and the same long text at a fixed 220
    // px with one elide mode.
    for (const auto& [mode, name] : modes) {
        auto* caption = new Label(QString::fromLatin1(name));
        caption->setTextColorRole(2);
        caption->setFixedWidth(60);
        auto* label = new Label(kLongText);
        label->setTextElideMode(mode);
        // The fixed 220 px width is the same for all four rows, so only the elide mode differs
        // between them.
        label->setFixedWidth(220);
        layout->addWidget(caption, row, 0);
        layout->addWidget(label, row, 1);
        ++row;
    }
    return w;
}

KIT_SHOT_SCENARIO(labelElidedBubble, "label/elided-bubble", "Label: hovering an elided label shows the full text") {
    // The bubble is a top-level window in use; here it is drawn in place, 8 px above the label.
    auto* w = new QWidget;
    // `w` has no layout; the label and bubble are placed by hand.
    w->setFixedSize(460, 110);
    auto* label = new Label(kLongText, w);
    label->setTextElideMode(Qt::ElideRight);
    label->setGeometry(120, 70, 220, 24);
    auto* bubble = new fluent::status_info::ToolTip(w);
    // setWindowFlags(Qt::Widget) makes the tool tip an ordinary child of `w`, drawn inside the
    // shot. Changing the flags hides the widget, so show() is needed below.
    bubble->setWindowFlags(Qt::Widget);
    // The bubble gets the label's text, the full path, not the elided string on screen.
    bubble->setText(label->text());
    // adjustSize gives the bubble its final size before the position is worked out from that size.
    bubble->adjustSize();
    // The bubble is centred over the label: with a 180 px wide bubble, x = 120 + (220 − 180) / 2 =
    // 140. Its bottom edge sits 8 px above the label's top, and kShadowMargin is added back so the
    // shadow band inside the bubble's rect is not counted in those 8 px.
    bubble->move(label->x() + (label->width() - bubble->width()) / 2,
                 label->y() - bubble->height() - 8 + fluent::status_info::ToolTip::kShadowMargin);
    bubble->show();
    return w;
}
