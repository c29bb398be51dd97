// Command bar scenarios: a full row with icons, labels, a separator and a
// disabled command; the overflow popup open under the More button with
// overflowed and secondary commands; a right-to-left bar with collapsed labels.

#include <QAction>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include "kit/core/icon_font.h"
#include "kit/menus_toolbars/command_action_model.h"
#include "kit/menus_toolbars/commands/command_bar.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::menus_toolbars::CommandBar;

namespace {

QIcon glyphIcon(const QString& name, const QColor& colour) {
    QPixmap pixmap(40, 40);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(colour);
    fluent::drawIconGlyph(&painter, QRectF(0, 0, 20, 20), name, 16, Qt::AlignCenter);
    return QIcon(pixmap);
}

QAction* command(CommandBar* bar, const QString& text, const char* icon = nullptr) {
    auto* action = new QAction(text, bar);
    if (icon) action->setIcon(glyphIcon(QString::fromLatin1(icon), bar->themeColors().textPrimary));
    bar->addAction(action);
    return action;
}

void separator(CommandBar* bar) {
    auto* action = new QAction(bar);
    action->setSeparator(true);
    bar->addAction(action);
}

// The commands of a recording page's tool bar.
void fill(CommandBar* bar, bool secondary) {
    command(bar, QStringLiteral("New"), "ic_fluent_add_20_regular");
    command(bar, QStringLiteral("Record"), "ic_fluent_record_20_regular");
    separator(bar);
    QAction* crop = command(bar, QStringLiteral("Crop"), "ic_fluent_crop_20_regular");
    crop->setEnabled(false);
    command(bar, QStringLiteral("Share"), "ic_fluent_share_20_regular");
    QAction* del = command(bar, QStringLiteral("Delete"), "ic_fluent_delete_20_regular");
    del->setPriority(QAction::LowPriority);
    if (!secondary) return;
    QAction* settings = command(bar, QStringLiteral("Settings\tCtrl+,"));
    bar->modelForTesting().moveToSecondaryForTesting(settings);
    QAction* wrap = command(bar, QStringLiteral("Follow live"));
    wrap->setCheckable(true);
    wrap->setChecked(true);
    bar->modelForTesting().moveToSecondaryForTesting(wrap);
}

}  // namespace

KIT_SHOT_SCENARIO(commandBarRow, "command-bar/row", "CommandBar: icons and labels, a separator, a disabled command") {
    auto* bar = new CommandBar;
    fill(bar, false);
    bar->setFixedWidth(560);
    return bar;
}

KIT_SHOT_SCENARIO(commandBarOverflowOpen, "command-bar/overflow-open",
                  "CommandBar: narrow, overflow popup open with overflowed and secondary commands") {
    auto* window = new QWidget;
    window->setFixedSize(420, 330);
    auto* bar = new CommandBar(window);
    bar->setGeometry(20, 20, 380, 48);
    fill(bar, true);
    QTimer::singleShot(0, bar, [bar] { bar->setOverflowOpen(true); });
    return window;
}

KIT_SHOT_SCENARIO(commandBarRtlCollapsed, "command-bar/rtl-collapsed",
                  "CommandBar: right to left with collapsed labels and secondary commands") {
    auto* bar = new CommandBar;
    bar->setLayoutDirection(Qt::RightToLeft);
    bar->setLabelPosition(CommandBar::LabelPosition::Collapsed);
    fill(bar, true);
    bar->setFixedWidth(420);
    return bar;
}
