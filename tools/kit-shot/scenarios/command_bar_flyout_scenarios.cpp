// Command bar flyout scenarios: the card under its anchor, collapsed (a
// transient flyout: the primary row with its More button) and expanded (a
// standard flyout: the row, an overflow row and the secondary rows).

#include <QAction>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include "kit/basicinput/button.h"
#include "kit/core/icon_font.h"
#include "kit/menus_toolbars/command_action_model.h"
#include "kit/menus_toolbars/commands/command_bar_flyout.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::basicinput::Button;
using fluent::menus_toolbars::CommandBarFlyout;

namespace {

// Renders a named glyph into a 40 × 40 pixmap at device pixel ratio 2, so the icon is 20 × 20
// logical pixels. The glyph is drawn at size 16, centred in that rect, in the given colour on a
// transparent background.
QIcon glyphIcon(const QString& name, const QColor& colour) {
    QPixmap pixmap(40, 40);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(colour);
    fluent::drawIconGlyph(&painter, QRectF(0, 0, 20, 20), name, 16, Qt::AlignCenter);
    return QIcon(pixmap);
}

// Builds a 340 × 300 window with a 110 × 32 button at (20, 20) as the anchor, and a flyout placed
// below it. Only the show mode differs between the two scenarios.
QWidget* flyoutWindow(CommandBarFlyout::ShowMode mode) {
    auto* window = new QWidget;
    window->setFixedSize(340, 300);
    auto* anchor = new Button(QStringLiteral("Edit clip"), window);
    anchor->setGeometry(20, 20, 110, 32);
    auto* flyout = new CommandBarFlyout(window);
    flyout->setShowMode(mode);
    flyout->setPlacement(fluent::dialogs_flyouts::Flyout::Bottom);
    const QColor ink = flyout->themeColors().textPrimary;
    // Each action is parented to the flyout. When an icon name is given, the action gets a glyph
    // in the theme's primary text colour; a null name leaves it as text only.
    auto add = [&](const QString& text, const char* icon) {
        auto* action = new QAction(text, flyout);
        if (icon) action->setIcon(glyphIcon(QString::fromLatin1(icon), ink));
        flyout->addAction(action);
        return action;
    };
    add(QStringLiteral("Crop"), "ic_fluent_crop_20_regular");
    add(QStringLiteral("Share"), "ic_fluent_share_20_regular");
    add(QStringLiteral("Delete"), "ic_fluent_delete_20_regular");
    QAction* rename = add(QStringLiteral("Rename\tF2"), nullptr);
    // The three icon commands stay primary, and the two text commands go to the secondary list
    // through the model's testing hook, the checked one last.
    flyout->modelForTesting().moveToSecondaryForTesting(rename);
    QAction* keep = add(QStringLiteral("Keep original"), nullptr);
    keep->setCheckable(true);
    keep->setChecked(true);
    flyout->modelForTesting().moveToSecondaryForTesting(keep);
    // Showing waits for the event loop to run, when the window and the anchor's geometry exist.
    // Using the flyout as context drops the call if the flyout is destroyed first.
    QTimer::singleShot(0, flyout, [flyout, anchor] { flyout->showAt(anchor); });
    return window;
}

}  // namespace

KIT_SHOT_SCENARIO(commandBarFlyoutCollapsed, "command-bar-flyout/collapsed",
                  "CommandBarFlyout, transient: the primary row with its More button") {
    return flyoutWindow(CommandBarFlyout::ShowMode::Transient);
}

KIT_SHOT_SCENARIO(commandBarFlyoutExpanded, "command-bar-flyout/expanded",
                  "CommandBarFlyout, standard: the primary row, an overflow row and secondary rows") {
    return flyoutWindow(CommandBarFlyout::ShowMode::Standard);
}
