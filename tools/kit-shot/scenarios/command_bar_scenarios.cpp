// Command surface scenarios: a command bar's full row with icons, labels, a
// separator and a disabled command; its overflow popup open under the More
// button with overflowed and secondary commands; a right-to-left bar with
// collapsed labels; a command bar flyout under its anchor, collapsed (transient)
// and expanded (standard).

#include <QAction>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include "kit/basicinput/button.h"
#include "kit/core/icon_font.h"
#include "kit/menus_toolbars/command_action_model.h"
#include "kit/menus_toolbars/commands/command_bar.h"
#include "kit/menus_toolbars/commands/command_bar_flyout.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::basicinput::Button;
using fluent::menus_toolbars::CommandBar;
using fluent::menus_toolbars::CommandBarFlyout;

namespace {

// Draws the glyph at size 16, centred in 20 × 20 logical pixels, on a 40 × 40 pixmap at ratio 2.
// The result is a sharp 20 px icon in the given colour on a transparent fill.
QIcon glyphIcon(const QString& name, const QColor& colour) {
    QPixmap pixmap(40, 40);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(colour);
    fluent::drawIconGlyph(&painter, QRectF(0, 0, 20, 20), name, 16, Qt::AlignCenter);
    return QIcon(pixmap);
}

// Creates an action owned by the bar and appends it. When an icon name is given, the glyph is
// tinted with the bar's primary text colour, and a null name gives a text-only command. The action
// is returned so callers can disable, reprioritise or move it.
QAction* command(CommandBar* bar, const QString& text, const char* icon = nullptr) {
    auto* action = new QAction(text, bar);
    if (icon) action->setIcon(glyphIcon(QString::fromLatin1(icon), bar->themeColors().textPrimary));
    bar->addAction(action);
    return action;
}

// An action marked as a separator, owned by the bar, so the bar draws a divider at that position.
void separator(CommandBar* bar) {
    auto* action = new QAction(bar);
    action->setSeparator(true);
    bar->addAction(action);
}

// The commands of a recording page's tool bar.
void fill(CommandBar* bar, bool secondary) {
    // Order matters, because the bar shows actions in the order they are added. New and Record
    // come first, then the separator, then Crop, Share and Delete. With secondary false the bar
    // gets only these five commands and the one separator.
    command(bar, QStringLiteral("New"), "ic_fluent_add_20_regular");
    command(bar, QStringLiteral("Record"), "ic_fluent_record_20_regular");
    separator(bar);
    QAction* crop = command(bar, QStringLiteral("Crop"), "ic_fluent_crop_20_regular");
    // Crop is the only disabled command, so every shot using fill shows one greyed entry.
    crop->setEnabled(false);
    command(bar, QStringLiteral("Share"), "ic_fluent_share_20_regular");
    QAction* del = command(bar, QStringLiteral("Delete"), "ic_fluent_delete_20_regular");
    // Delete alone gets QAction::LowPriority. Its priority is the only one that differs from the
    // other commands.
    del->setPriority(QAction::LowPriority);
    if (!secondary) return;
    QAction* settings = command(bar, QStringLiteral("Settings\tCtrl+,"));
    // Settings is added as a normal command first and then moved to the secondary list through the
    // model's testing hook. The same is done for the checked Follow live command below.
    bar->modelForTesting().moveToSecondaryForTesting(settings);
    QAction* wrap = command(bar, QStringLiteral("Follow live"));
    wrap->setCheckable(true);
    wrap->setChecked(true);
    bar->modelForTesting().moveToSecondaryForTesting(wrap);
}

// Same window as the flyout scenarios use: 340 × 300, with a 110 × 32 anchor button at (20, 20).
// The flyout shows below the anchor with three icon commands and two secondary text commands, one
// of them checked.
QWidget* flyoutWindow(CommandBarFlyout::ShowMode mode) {
    auto* window = new QWidget;
    window->setFixedSize(340, 300);
    auto* anchor = new Button(QStringLiteral("Edit clip"), window);
    anchor->setGeometry(20, 20, 110, 32);
    auto* flyout = new CommandBarFlyout(window);
    flyout->setShowMode(mode);
    flyout->setPlacement(fluent::dialogs_flyouts::Flyout::Bottom);
    const QColor ink = flyout->themeColors().textPrimary;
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
    flyout->modelForTesting().moveToSecondaryForTesting(rename);
    QAction* keep = add(QStringLiteral("Keep original"), nullptr);
    keep->setCheckable(true);
    keep->setChecked(true);
    flyout->modelForTesting().moveToSecondaryForTesting(keep);
    // Deferred to the event loop so the flyout opens against a window and anchor that already
    // exist. If the flyout is destroyed first, the call is dropped.
    QTimer::singleShot(0, flyout, [flyout, anchor] { flyout->showAt(anchor); });
    return window;
}

}  // namespace

KIT_SHOT_SCENARIO(commandBarRow, "command-bar/row", "CommandBar: icons and labels, a separator, a disabled command") {
    // The bar has no parent, so the bar itself is the shot, fixed at 560 px wide with only the
    // primary commands.
    auto* bar = new CommandBar;
    fill(bar, false);
    bar->setFixedWidth(560);
    return bar;
}

KIT_SHOT_SCENARIO(commandBarOverflowOpen, "command-bar/overflow-open",
                  "CommandBar: narrow, overflow popup open with overflowed and secondary commands") {
    // A 420 × 330 window holds a 380 × 48 bar at (20, 20), narrower than the 560 px row shot. The
    // space below the bar gives the overflow popup room to open.
    auto* window = new QWidget;
    window->setFixedSize(420, 330);
    auto* bar = new CommandBar(window);
    bar->setGeometry(20, 20, 380, 48);
    fill(bar, true);
    // Opening waits for the event loop, so the bar has been shown and laid out before the popup is
    // placed under its More button.
    QTimer::singleShot(0, bar, [bar] { bar->setOverflowOpen(true); });
    return window;
}

KIT_SHOT_SCENARIO(commandBarRtlCollapsed, "command-bar/rtl-collapsed",
                  "CommandBar: right to left with collapsed labels and secondary commands") {
    auto* bar = new CommandBar;
    // Direction and label position are set before fill, so the commands are added to a bar that is
    // already right to left with collapsed labels.
    bar->setLayoutDirection(Qt::RightToLeft);
    bar->setLabelPosition(CommandBar::LabelPosition::Collapsed);
    fill(bar, true);
    bar->setFixedWidth(420);
    return bar;
}

KIT_SHOT_SCENARIO(commandBarFlyoutCollapsed, "command-bar-flyout/collapsed",
                  "CommandBarFlyout, transient: the primary row with its More button") {
    return flyoutWindow(CommandBarFlyout::ShowMode::Transient);
}

KIT_SHOT_SCENARIO(commandBarFlyoutExpanded, "command-bar-flyout/expanded",
                  "CommandBarFlyout, standard: the primary row, an overflow row and secondary rows") {
    return flyoutWindow(CommandBarFlyout::ShowMode::Standard);
}
