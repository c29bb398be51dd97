/*
 * Replaces Qt's standard text-editing context menu with a kit FluentMenu.
 * showTextEditingContextMenu takes over the menu QTextEdit built, keeps it hidden, and copies each
 * of its actions into a TextEditingContextMenu whose copies trigger the originals. Each copy is
 * matched to one of seven known edit commands to fill in missing shortcut text and swap in an
 * icon-font glyph. Matching tries the standard-key shortcut first, then the icon name or the
 * action's place in the standard separator layout. The kit menu owns the hidden source menu and
 * deletes itself when it hides.
 */
#include "kit/textfields/text_editing_context_menu.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWindow>
#include <array>
#include <cmath>
#include <optional>

#include "kit/core/icon_font.h"
#include "kit/core/painting.h"
#include "kit/menus_toolbars/fluent_menu.h"
#include "kit/menus_toolbars/menu_presentation.h"

namespace fluent::menus_toolbars::detail {

namespace {

// key identifies the command, iconName is a fragment searched for in theme icon names, and glyph
// is a code point drawn with the kit icon font.
struct Command {
    QKeySequence::StandardKey key;
    const char* iconName;
    char16_t glyph;
};

// Qt's standard edit menus list these in this order; the index doubles as the command id.
constexpr std::array<Command, 7> kCommands{{
    {QKeySequence::Undo, "undo", 0xE7A7},
    {QKeySequence::Redo, "redo", 0xE7A6},
    {QKeySequence::Cut, "cut", 0xE8C6},
    {QKeySequence::Copy, "copy", 0xE8C8},
    {QKeySequence::Paste, "paste", 0xE8C7},
    {QKeySequence::Delete, "delete", 0xE74D},
    {QKeySequence::SelectAll, "select-all", 0xE8B3},
}};

// Undo, Redo | Cut, Copy, Paste, Delete | Select All
std::optional<int> commandByPlace(int group, int index) {
    // Maps a group and a position within it to a command id: group 1, index 2 gives 2 + 2 = 4,
    // Paste. Items past the known ones give none.
    if (group == 0 && index < 2) return index;
    if (group == 1 && index < 4) return 2 + index;
    if (group == 2 && index == 0) return 6;
    return std::nullopt;
}

// Returns the first command whose standard key matches the action, per actionMatchesStandardKey.
std::optional<int> commandByKey(const QAction* action) {
    for (int i = 0; i < int(kCommands.size()); ++i)
        if (actionMatchesStandardKey(action, kCommands[i].key)) return i;
    return std::nullopt;
}

// A case-insensitive substring match on the theme icon name: a name such as edit-copy matches
// copy. An unnamed icon matches nothing.
std::optional<int> commandByIconName(const QAction* action) {
    const QString name = action->icon().name();
    if (name.isEmpty()) return std::nullopt;
    for (int i = 0; i < int(kCommands.size()); ++i)
        if (name.contains(QLatin1String(kCommands[i].iconName), Qt::CaseInsensitive)) return i;
    return std::nullopt;
}

// Standard means at least two separators, exactly 2 actions before the first, at least 4 in the
// second group and at least 1 in the third. Actions after a third separator are not counted.
bool isStandardLayout(const QList<QAction*>& actions) {
    int separators = 0;
    std::array<int, 3> counts{0, 0, 0};
    for (const QAction* a : actions) {
        if (a->isSeparator())
            ++separators;
        else if (separators < 3)
            ++counts[separators];
    }
    return separators >= 2 && counts[0] == 2 && counts[1] >= 4 && counts[2] >= 1;
}

// Uses the platform's first binding, or the key's own sequence when the platform lists none, as
// native shortcut text.
QString shortcutTextFor(QKeySequence::StandardKey key) {
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
    const QKeySequence seq = bindings.isEmpty() ? QKeySequence(key) : bindings.first();
    return seq.toString(QKeySequence::NativeText);
}

class TextEditingContextMenu : public FluentMenu {
public:
    explicit TextEditingContextMenu(QWidget* parent) : FluentMenu(QString(), parent) {}

    // The kit menu uses the Caption font and tighter item metrics. A translucent surface adds 16
    // px on every side. The minimum width is pinned to the base size hint after the metrics
    // change.
    void onThemeChanged() override {
        FluentMenu::onThemeChanged();
        const SpacingTokens spacing = spacingTokens();
        setFont(typographyFont(typography(Typography::FontRole::Caption)));
        const int side = kTranslucentSurface ? 16 : 0;
        const int vertical = std::max(1, spacing.spacing8 / 2) + side;
        setContentsMargins(side, vertical, side, vertical);
        applyItemMetrics(std::max(1, spacing.spacing7 / 2), spacing.spacing9);
        setMinimumWidth(FluentMenu::sizeHint().width());
        updateGeometry();
        update();
    }

    // Renders the glyph into a 16 logical-pixel square at the device pixel ratio, at least 1: a
    // ratio of 1.5 gives a 24 px pixmap.
    QPixmap glyphPixmap(char16_t glyph, const QColor& colour) const {
        const qreal ratio = std::max<qreal>(1.0, devicePixelRatioF());
        const int side = std::max(1, int(std::ceil(16 * ratio)));
        QPixmap pixmap(side, side);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setPen(colour);
        drawIconGlyph(&painter, QRectF(0, 0, 16, 16), QString(QChar(glyph)), 16, Qt::AlignCenter);
        return pixmap;
    }

    // Normal and Active use the primary text colour and Disabled uses the disabled colour, so
    // glyphs follow the action's enabled state.
    QIcon glyphIcon(char16_t glyph) const {
        const ThemeColors& c = themeColors();
        QIcon icon;
        icon.addPixmap(glyphPixmap(glyph, c.textPrimary), QIcon::Normal, QIcon::Off);
        icon.addPixmap(glyphPixmap(glyph, c.textPrimary), QIcon::Active, QIcon::Off);
        icon.addPixmap(glyphPixmap(glyph, c.textDisabled), QIcon::Disabled, QIcon::Off);
        return icon;
    }
};

}  // namespace

// With no shortcut set, the sequence is read from the text after a tab in the action's text, where
// Qt's menus put the shortcut. Only an exact match with one of the key's bindings counts.
bool actionMatchesStandardKey(const QAction* action, QKeySequence::StandardKey key) {
    if (!action) return false;
    QKeySequence seq = action->shortcut();
    if (seq.isEmpty()) {
        const QString text = action->text();
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        if (tab >= 0) seq = QKeySequence::fromString(text.mid(tab + 1).trimmed(), QKeySequence::NativeText);
    }
    if (seq.isEmpty()) return false;
    for (const QKeySequence& binding : QKeySequence::keyBindings(key))
        if (seq.matches(binding) == QKeySequence::ExactMatch) return true;
    return false;
}

// Returns false only when there is no source menu; otherwise it shows the kit menu and returns
// true. The source menu is reparented into the kit menu, keeping its window flags, and set never
// to show on screen, so it stays alive but unseen as long as the kit menu exists.
bool showTextEditingContextMenu(QWidget* owner, QMenu* standardMenu, const QPoint& globalPosition,
                                const QString& objectName) {
    if (!standardMenu) return false;

    auto* menu = new TextEditingContextMenu(owner);
    menu->setObjectName(objectName);
    menu->setFontStyle(Typography::FontRole::Caption);
    standardMenu->setParent(menu, standardMenu->windowFlags());
    standardMenu->setAttribute(Qt::WA_DontShowOnScreen);
    standardMenu->hide();

    const QList<QAction*> sources = standardMenu->actions();
    const bool standardLayout = isStandardLayout(sources);
    int group = 0;
    int place = 0;
    // group counts the separators passed and place is the position within the current group; both
    // feed commandByPlace.
    for (QAction* source : sources) {
        if (source->isSeparator()) {
            menu->addSeparator();
            ++group;
            place = 0;
            continue;
        }
        auto* action = new QAction(source->icon(), source->text(), menu);
        action->setEnabled(source->isEnabled());
        action->setCheckable(source->isCheckable());
        action->setChecked(source->isChecked());
        action->setShortcuts(source->shortcuts());
        action->setShortcutContext(source->shortcutContext());
        action->setData(source->data());
        action->setStatusTip(source->statusTip());
        action->setToolTip(source->toolTip());

        // Place matching is trusted only for the standard layout. Shortcut text is added only when
        // the copy shows none.
        std::optional<int> keyed = commandByKey(source);
        std::optional<int> command = keyed;
        if (!command && standardLayout) command = commandByPlace(group, place);
        if (command && actionShortcutText(menu, action).isEmpty()) {
            const QString text = shortcutTextFor(kCommands[*command].key);
            if (!text.isEmpty()) action->setProperty("shortcutText", text);
        }

        // The QPointer leaves the copy doing nothing if the source action is gone by the time it
        // is triggered.
        QPointer<QAction> guardedSource(source);
        QObject::connect(action, &QAction::triggered, menu, [guardedSource] {
            if (guardedSource) guardedSource->activate(QAction::Trigger);
        });

        // Icon lookup adds icon-name matching between the key match and the place match.
        std::optional<int> glyphCommand = keyed;
        if (!glyphCommand) glyphCommand = commandByIconName(source);
        if (!glyphCommand && standardLayout) glyphCommand = commandByPlace(group, place);
        if (glyphCommand) action->setIcon(menu->glyphIcon(kCommands[*glyphCommand].glyph));

        menu->addAction(action);
        ++place;
    }
    // Deleting the kit menu on hide also removes the copied actions and the reparented source
    // menu.
    QObject::connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);

    // With an owner, the menu is placed through the kit presentation relative to the owner;
    // otherwise it pops up at the global point.
    if (owner)
        presentMenu(menu, owner, owner->mapFromGlobal(globalPosition), QPoint());
    else
        menu->popup(globalPosition);
    return true;
}

}  // namespace fluent::menus_toolbars::detail
