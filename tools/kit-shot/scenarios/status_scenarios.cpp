// InfoBar, Shimmer, Avatar, InfoBadge, Toast and SplashScreen scenarios.

#include <QAction>
#include <QGridLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "kit/basicinput/button.h"
#include "kit/status_info/avatar.h"
#include "kit/status_info/info_badge.h"
#include "kit/status_info/info_bar.h"
#include "kit/status_info/shimmer.h"
#include "kit/status_info/splash_screen.h"
#include "kit/status_info/toast.h"
#include "kit/textfields/label.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::status_info::Avatar;
using fluent::status_info::InfoBadge;
using fluent::status_info::InfoBar;
using fluent::status_info::Shimmer;
using fluent::textfields::Label;
using Severity = InfoBar::InfoBarSeverity;

namespace {

// Sets severity, then title, then message on a new bar. An empty title or message is passed
// through unchanged.
InfoBar* makeBar(Severity severity, const QString& title, const QString& message) {
    auto* bar = new InfoBar;
    bar->setSeverity(severity);
    bar->setTitle(title);
    bar->setMessage(message);
    return bar;
}

// Stacks the widgets top to bottom with no outer margin. Spacing is 8 unless the caller passes
// another value.
QWidget* column(const QList<QWidget*>& widgets, int spacing = 8) {
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* w : widgets) layout->addWidget(w);
    return host;
}

// Each cell takes two grid rows. The widget goes on top, aligned to the bottom, and its caption
// label goes below it, aligned to the top, so the caption sits right under its widget. For
// example, with 5 columns cell 7 gets r = (7/5)*2 = 2 and c = 2: the widget goes in row 2, column
// 2 and its label in row 3, column 2.
QWidget* grid(const QList<QPair<QString, QWidget*>>& cells, int columns) {
    auto* host = new QWidget;
    auto* layout = new QGridLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(16);
    layout->setVerticalSpacing(6);
    for (int i = 0; i < cells.size(); ++i) {
        const int r = (i / columns) * 2, c = i % columns;
        layout->addWidget(cells[i].second, r, c, Qt::AlignLeft | Qt::AlignBottom);
        layout->addWidget(new Label(cells[i].first), r + 1, c, Qt::AlignLeft | Qt::AlignTop);
    }
    return host;
}

// A stand-in photograph: a diagonal gradient with a sun, wider than tall.
QPixmap samplePicture() {
    // The gradient runs from corner to corner, and fillRect covers the whole 120 x 80 rect, so the
    // pixmap's uninitialised contents never show. The sun is a circle of radius 16 at the centre,
    // (60, 40).
    QPixmap pixmap(120, 80);
    QPainter p(&pixmap);
    QLinearGradient sky(0, 0, 120, 80);
    sky.setColorAt(0, QColor(70, 130, 200));
    sky.setColorAt(1, QColor(240, 170, 90));
    p.fillRect(pixmap.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 230, 120));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(60, 40), 16, 16);
    return pixmap;
}

}  // namespace

// The four plain severities come first, then one bar per variant. Each variant changes a single
// setting from a plain bar.
KIT_SHOT_SCENARIO(infoBarSingleLine, "info-bar/single-line",
                  "InfoBar single-line: the four severities, an action button, long message elided, not closable, "
                  "no icon, disabled") {
    InfoBar* withAction = makeBar(Severity::Informational, "Update ready", "Restart to finish installing.");
    withAction->setActionWidget(new fluent::basicinput::Button("Restart"));
    // Per the scenario title, this message is long enough to be elided when the bar is
    // single-line.
    InfoBar* longMessage =
        makeBar(Severity::Warning, "Disk",
                "The recording folder is almost full; older segments will be removed once the limit is reached and "
                "nothing more can be kept.");
    InfoBar* notClosable = makeBar(Severity::Success, "Saved", "Not closable.");
    notClosable->setIsClosable(false);
    InfoBar* noIcon = makeBar(Severity::Informational, "No icon", "The badge is hidden.");
    noIcon->setIsIconVisible(false);
    InfoBar* disabled = makeBar(Severity::Error, "Disabled", "Greyed text and badge.");
    disabled->setEnabled(false);
    // Bars are created in this list in argument order, and column adds them top to bottom.
    return column({makeBar(Severity::Informational, "Informational", "The output is running."),
                   makeBar(Severity::Success, "Success", "The camera is connected."),
                   makeBar(Severity::Warning, "Warning", "The frame rate dropped below 30."),
                   makeBar(Severity::Error, "Error", "The media service stopped answering."), withAction, longMessage,
                   notClosable, noIcon, disabled});
}

KIT_SHOT_SCENARIO(infoBarMultiLine, "info-bar/multi-line",
                  "InfoBar multi-line: wrapped message, with an action button under it, message only") {
    // Every bar in this scenario turns single-line off after creation, which is what lets the long
    // message wrap.
    InfoBar* wrapped = makeBar(Severity::Warning, "Connection unstable",
                               "The companion's media service dropped two requests in the last minute. The output "
                               "keeps running, but frames may stutter until the connection recovers.");
    wrapped->setSingleLine(false);
    InfoBar* withAction = makeBar(Severity::Error, "Recording stopped",
                                  "The target drive was removed while a segment was being written.");
    withAction->setSingleLine(false);
    withAction->setActionWidget(new fluent::basicinput::Button("Choose another folder"));
    // An empty title leaves the bar showing its message only.
    InfoBar* messageOnly = makeBar(Severity::Success, "", "All segments were renamed.");
    messageOnly->setSingleLine(false);
    return column({wrapped, withAction, messageOnly});
}

// The text shimmer keeps its default template, which the grid labels as the text block.
KIT_SHOT_SCENARIO(shimmerTemplates, "shimmer/templates",
                  "Shimmer: text block, avatar and text row, image card, disabled, custom shapes") {
    auto* text = new Shimmer;
    auto* row = new Shimmer;
    row->setShimmerTemplate(Shimmer::ShimmerTemplate::AvatarTextRow);
    auto* card = new Shimmer;
    card->setShimmerTemplate(Shimmer::ShimmerTemplate::ImageCard);
    auto* disabled = new Shimmer;
    disabled->setEnabled(false);
    auto* custom = new Shimmer;
    custom->setShimmerTemplate(Shimmer::ShimmerTemplate::Custom);
    // Each element gives a shape, a rect and a third number, 0 or -1. The rects place a 56 x 52
    // block at the left and two bars that start at x 80.
    custom->setCustomElements({{Shimmer::ElementShape::Rectangle, QRectF(8, 8, 56, 52), 0},
                               {Shimmer::ElementShape::RoundedRectangle, QRectF(80, 8, 150, 24), -1},
                               {Shimmer::ElementShape::Pill, QRectF(80, 44, 100, 16), -1}});
    // Five cells in two columns make three pairs of rows; the last pair holds only the custom
    // shimmer.
    return grid(
        {{"text block", text}, {"avatar row", row}, {"image card", card}, {"disabled", disabled}, {"custom", custom}},
        2);
}

KIT_SHOT_SCENARIO(avatarStates, "avatar/states",
                  "Avatar: four sizes with initials, person glyph, square, picture, explicit colours, the five "
                  "presences, disabled") {
    using Size = Avatar::AvatarSize;
    using Presence = Avatar::PresenceStatus;
    // Unless the caller says otherwise, each avatar is Large and shows no presence. The name is
    // set before size and presence.
    const auto make = [](const QString& name, Size size = Size::Large, Presence presence = Presence::None) {
        auto* a = new Avatar;
        a->setName(name);
        a->setAvatarSize(size);
        a->setPresence(presence);
        return a;
    };
    Avatar* square = make("Square Shape");
    square->setShape(Avatar::AvatarShape::Square);
    // The picture avatar gets the 120 x 80 picture, which is wider than tall, along with an
    // Available presence.
    Avatar* picture = make("Picture", Size::ExtraLarge, Presence::Available);
    picture->setImage(samplePicture());
    // The same picture is also shown in a square shape, without a presence, for comparison.
    Avatar* squarePicture = make("Picture", Size::ExtraLarge);
    squarePicture->setShape(Avatar::AvatarShape::Square);
    squarePicture->setImage(samplePicture());
    Avatar* colours = make("Colour Set");
    colours->setBackgroundColor(QColor(255, 241, 118));
    Avatar* disabled = make("Dis Abled", Size::Large, Presence::Busy);
    disabled->setEnabled(false);
    // Fifteen cells in five columns make three rows of five, each with its caption below. The "no
    // name" cell passes an empty string.
    return grid({{"small", make("ada lovelace", Size::Small)},
                 {"medium", make("Grace Hopper", Size::Medium)},
                 {"large", make("Alan Turing", Size::Large)},
                 {"extra large", make("Edsger Dijkstra", Size::ExtraLarge)},
                 {"no name", make("")},
                 {"square", square},
                 {"picture", picture},
                 {"square picture", squarePicture},
                 {"yellow fill", colours},
                 {"available", make("Available One", Size::Large, Presence::Available)},
                 {"away", make("Away Two", Size::Large, Presence::Away)},
                 {"busy", make("Busy Three", Size::Large, Presence::Busy)},
                 {"do not disturb", make("Dnd Four", Size::Large, Presence::DoNotDisturb)},
                 {"offline small", make("Off Line", Size::Small, Presence::Offline)},
                 {"disabled", disabled}},
                5);
}

KIT_SHOT_SCENARIO(infoBadgeStates, "info-badge/states",
                  "InfoBadge: dot, icon, values 5/42/1000 in the five statuses, inset 3, custom colours, disabled") {
    using Status = InfoBadge::InfoBadgeStatus;
    // Unless the caller says otherwise, each badge has Attention status. Value -1 is used for
    // every dot and icon cell in the grid below, while the numeric cells pass their number.
    const auto make = [](int value, Status status = Status::Attention) {
        auto* b = new InfoBadge;
        b->setValue(value);
        b->setStatus(status);
        return b;
    };
    // Icon badges keep value -1 and add a glyph.
    InfoBadge* icon = make(-1, Status::Informational);
    icon->setIconGlyph(QString(QChar(0xE73E)));
    InfoBadge* critical = make(-1, Status::Critical);
    critical->setIconGlyph(QString(QChar(0xE711)));
    InfoBadge* inset = make(5);
    inset->setBadgeBackgroundInset(3);
    InfoBadge* custom = make(7);
    custom->setCustomBackgroundColor(QColor(120, 60, 200));
    custom->setCustomTextColor(QColor(255, 230, 120));
    InfoBadge* disabled = make(12, Status::Success);
    disabled->setEnabled(false);
    // The "dot 8" cell differs from the plain dot only in its beacon diameter and its Caution
    // status.
    InfoBadge* bigDot = make(-1, Status::Caution);
    bigDot->setBeaconDiameter(8);
    // Twelve cells in six columns make two rows.
    return grid({{"dot", make(-1)},
                 {"dot 8", bigDot},
                 {"icon", icon},
                 {"critical icon", critical},
                 {"5", make(5)},
                 {"42 info", make(42, Status::Informational)},
                 {"1000 caution", make(1000, Status::Caution)},
                 {"8 success", make(8, Status::Success)},
                 {"99 critical", make(99, Status::Critical)},
                 {"inset 3", inset},
                 {"custom", custom},
                 {"disabled", disabled}},
                6);
}

namespace {

using fluent::status_info::Toast;

// The toast is parented to host and presented on host. Duration, placement, severity and text are
// all set before present is called.
Toast* presentToast(QWidget* host, Toast::Placement placement, Toast::Severity severity, const QString& title,
                    const QString& message) {
    auto* toast = new Toast(host);
    toast->setDuration(0);
    toast->setPlacement(placement);
    toast->setSeverity(severity);
    toast->setTitle(title);
    toast->setMessage(message);
    toast->present(host);
    return toast;
}

// The layout direction is set first, before any toast is created. The host is fixed at 720 x 520.
// It holds three Top toasts, one BottomStart toast and one BottomEnd toast.
QWidget* toastHost(Qt::LayoutDirection direction) {
    auto* host = new QWidget;
    host->setLayoutDirection(direction);
    host->setFixedSize(720, 520);
    presentToast(host, Toast::Placement::Top, Toast::Severity::Informational, "", "Output started");
    // Closable is switched on after the toast has already been presented.
    Toast* titled = presentToast(host, Toast::Placement::Top, Toast::Severity::Success, "Recording saved",
                                 "Segment 12 was renamed and closed.");
    titled->setClosable(true);
    Toast* withAction = presentToast(host, Toast::Placement::Top, Toast::Severity::Warning, "Frame rate",
                                     "The camera delivers fewer frames than asked for.");
    // The action is parented to the toast, so it is destroyed with the toast. The ampersand marks
    // R as the mnemonic.
    auto* retry = new QAction("&Retry", withAction);
    withAction->setAction(retry);
    withAction->setClosable(true);
    presentToast(host, Toast::Placement::BottomStart, Toast::Severity::Error, "", "The media service stopped.");
    // The returned toast is used inline to turn on its close button.
    presentToast(host, Toast::Placement::BottomEnd, Toast::Severity::Informational, "Update",
                 "Version 2.4 is ready to install.")
        ->setClosable(true);
    return host;
}

}  // namespace

KIT_SHOT_SCENARIO(toastStack, "toast/stack",
                  "Toasts: a Top stack (message only, title and close button, action and close button), "
                  "BottomStart error, BottomEnd with close button") {
    return toastHost(Qt::LeftToRight);
}

// Only the host's direction differs from the toast/stack scenario.
KIT_SHOT_SCENARIO(toastStackRtl, "toast/stack-rtl", "The same toasts in a right-to-left host: Start and End mirrored") {
    return toastHost(Qt::RightToLeft);
}

namespace {

using fluent::status_info::SplashScreen;

// A stand-in brand mark: a rounded square with a play triangle.
QIcon brandIcon() {
    // The pixmap is filled transparent first because the rounded square, inset 8 on every side of
    // the 192 square, leaves its corners unpainted.
    QPixmap pixmap(192, 192);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 192, 192);
    fill.setColorAt(0, QColor(0, 120, 212));
    fill.setColorAt(1, QColor(0, 90, 158));
    p.setBrush(fill);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(8, 8, 176, 176), 40, 40);
    p.setBrush(Qt::white);
    // The triangle's three points, at x 76 and x 140, form a play mark inside the rounded square.
    p.drawPolygon(QPolygonF({QPointF(76, 56), QPointF(140, 96), QPointF(76, 136)}));
    return QIcon(pixmap);
}

// The splash is a child of host, which is given a fixed size. Progress is set to 42 in both modes;
// determinate is inverted into setIndeterminate.
QWidget* splashHost(QSize size, SplashScreen::Presentation presentation, bool determinate) {
    auto* host = new QWidget;
    host->setFixedSize(size);
    auto* splash = new SplashScreen(host);
    splash->setPresentation(presentation);
    splash->setIcon(brandIcon());
    splash->setTitle("Vantrel");
    splash->setSubtitle("Webcast companion");
    splash->setText("Loading presets");
    splash->setIndeterminate(!determinate);
    splash->setProgress(42);
    splash->show();
    return host;
}

}  // namespace

KIT_SHOT_SCENARIO(splashBranded, "splash/branded",
                  "SplashScreen branded on 640 x 480: icon, title, subtitle, status line, 42 % and the bar") {
    // The branded determinate case; its title expects the icon, title, subtitle, status line, 42 %
    // and the bar.
    return splashHost(QSize(640, 480), SplashScreen::Presentation::Branded, true);
}

KIT_SHOT_SCENARIO(splashBrandedIndeterminate, "splash/branded-indeterminate",
                  "SplashScreen branded, indeterminate: no percentage") {
    // The same as the branded case except indeterminate; per its title, no percentage is shown.
    return splashHost(QSize(640, 480), SplashScreen::Presentation::Branded, false);
}

KIT_SHOT_SCENARIO(splashSimple, "splash/simple", "SplashScreen simple on 320 x 320: icon, ring, status line and 42 %") {
    return splashHost(QSize(320, 320), SplashScreen::Presentation::Simple, true);
}
