// Dialog, flyout and menu scenarios: a content dialog with its smoke over a
// window, a flyout under its anchor, and a menu with icons, check marks,
// separators, shortcuts and a submenu.

#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "kit/basicinput/button.h"
#include "kit/core/icon_font.h"
#include "kit/dialogs_flyouts/content_dialog.h"
#include "kit/dialogs_flyouts/flyout.h"
#include "kit/menus_toolbars/fluent_menu.h"
#include "kit/textfields/label.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::basicinput::Button;
using fluent::dialogs_flyouts::ContentDialog;
using fluent::dialogs_flyouts::Flyout;
using fluent::menus_toolbars::FluentMenu;
using fluent::textfields::Label;

namespace {

// A small window with some controls for the overlays to cover.
QWidget* sampleWindow(const QSize& size) {
    // The fixed size gives the overlays a known area to cover. The trailing stretch keeps the
    // controls at the top.
    auto* w = new QWidget;
    w->setFixedSize(size);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);
    layout->addWidget(new Label(QStringLiteral("Output")));
    auto* status = new Label(QStringLiteral("The virtual camera is receiving frames."));
    status->setTextColorRole(2);
    layout->addWidget(status);
    auto* start = new Button(QStringLiteral("Start output"));
    start->setFluentStyle(Button::Accent);
    layout->addWidget(start, 0, Qt::AlignLeft);
    layout->addWidget(new Button(QStringLiteral("Open recordings folder")), 0, Qt::AlignLeft);
    layout->addStretch(1);
    return w;
}

// A 32 by 32 pixmap with a device pixel ratio of 2 is 16 by 16 in logical units, so the 16 by 16
// glyph rect fills it at double resolution. The fill makes everything outside the glyph
// transparent.
QIcon glyphIcon(const QString& name, const QColor& colour) {
    QPixmap pixmap(32, 32);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(colour);
    fluent::drawIconGlyph(&painter, QRectF(0, 0, 16, 16), name, 16, Qt::AlignCenter);
    return QIcon(pixmap);
}

// In use the menu is a translucent popup window; for the picture its rendering
// is composed over the window background.
class MenuPicture : public QWidget {
public:
    // Reparenting with the menu's own window flags keeps it a separate window while the picture
    // owns it, so it is deleted with the picture. It is polished before sizeHint so the size
    // reflects its style and fonts. The extra 20 px leaves 10 px on each side, matching the
    // drawing offset in paintEvent.
    explicit MenuPicture(FluentMenu* menu) : m_menu(menu) {
        m_menu->setParent(this, m_menu->windowFlags());
        m_menu->ensurePolished();
        m_menu->resize(m_menu->sizeHint());
        setFixedSize(m_menu->size() + QSize(20, 20));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The menu is grabbed into a pixmap on every paint and drawn 10 px in from the top left.
        painter.drawPixmap(10, 10, m_menu->grab());
    }

private:
    FluentMenu* m_menu;
};

}  // namespace

KIT_SHOT_SCENARIO(contentDialogSmoke, "dialog/content-smoke", "ContentDialog with its smoke over a window") {
    QWidget* window = sampleWindow(QSize(520, 340));
    // Parenting the dialog to the window places its smoke over that window, and the window's
    // deletion takes the dialog with it.
    auto* dialog = new ContentDialog(window);
    dialog->setTitle(QStringLiteral("Stop the output?"));
    auto* text = new Label(QStringLiteral("The virtual camera shows a still picture until the output starts again."));
    text->setWordWrap(true);
    dialog->setContent(text);
    dialog->setPrimaryButtonText(QStringLiteral("Stop"));
    dialog->setCloseButtonText(QStringLiteral("Cancel"));
    dialog->setDefaultButton(ContentDialog::Primary);
    dialog->resize(400, 200);
    // The smoke needs a visible host; kit-shot shows the frame before the next turn.
    QTimer::singleShot(0, dialog, [dialog] { dialog->open(); });
    return window;
}

KIT_SHOT_SCENARIO(flyoutBottom, "flyout/bottom", "Flyout under its anchor button") {
    auto* window = new QWidget;
    window->setFixedSize(420, 260);
    auto* anchor = new Button(QStringLiteral("Options"), window);
    anchor->setGeometry(150, 20, 120, 32);
    auto* flyout = new Flyout(window);
    auto* layout = new QVBoxLayout(flyout);
    // Each margin adds 16 to the inner padding: left and right come to 32, top to 28 and bottom to
    // 32.
    layout->setContentsMargins(16 + 16, 16 + 12, 16 + 16, 16 + 16);
    layout->setSpacing(8);
    layout->addWidget(new Label(QStringLiteral("Mirror the preview")));
    auto* hint = new Label(QStringLiteral("Only the preview is mirrored, not the output."));
    hint->setTextColorRole(2);
    layout->addWidget(hint);
    layout->addWidget(new Button(QStringLiteral("Apply")), 0, Qt::AlignRight);
    // The flyout is shown at its anchor only after the window has been shown, so the anchor has
    // its final geometry. The flyout is the context object.
    QTimer::singleShot(0, flyout, [flyout, anchor] { flyout->showAt(anchor); });
    return window;
}

KIT_SHOT_SCENARIO(menuRich, "menu/rich",
                  "FluentMenu: icons, a checked item, separators, shortcuts, a disabled item and a submenu") {
    auto* menu = new FluentMenu;
    // The icon colour is taken from the menu's own theme text colour, so the glyphs match the item
    // text.
    const QColor ink = menu->themeColors().textPrimary;
    // Three items get shortcut text in three different ways: Cut through setShortcut, Copy through
    // a tab in its text, and Select all through the "shortcutText" property.
    QAction* cut = menu->addAction(glyphIcon(QStringLiteral("ic_fluent_cut_20_regular"), ink), QStringLiteral("Cut"));
    cut->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    menu->addAction(glyphIcon(QStringLiteral("ic_fluent_copy_20_regular"), ink), QStringLiteral("&Copy\tCtrl+C"));
    QAction* paste = menu->addAction(glyphIcon(QStringLiteral("ic_fluent_clipboard_paste_20_regular"), ink),
                                     QStringLiteral("Paste"));
    paste->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    // Paste stays disabled while keeping its icon and shortcut, so the picture shows a disabled
    // item with both.
    paste->setEnabled(false);
    menu->addSeparator();
    QAction* wrap = menu->addAction(QStringLiteral("Word wrap"));
    wrap->setCheckable(true);
    wrap->setChecked(true);
    // Check spelling is checkable but left unchecked, next to the checked Word wrap.
    QAction* spell = menu->addAction(QStringLiteral("Check spelling"));
    spell->setCheckable(true);
    menu->addSeparator();
    // The submenu is parented to the menu and added as an item, so it appears as an entry with a
    // submenu.
    auto* sub = new FluentMenu(QStringLiteral("Insert"), menu);
    sub->addAction(QStringLiteral("Date"));
    menu->addMenu(sub);
    QAction* selectAll = menu->addAction(QStringLiteral("Select all"));
    selectAll->setProperty("shortcutText", QStringLiteral("Ctrl+A"));
    // The active action is drawn highlighted, so Select all shows the hover state in the still
    // picture.
    menu->setActiveAction(selectAll);
    return new MenuPicture(menu);
}
