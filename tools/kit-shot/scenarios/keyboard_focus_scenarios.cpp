// Keyboard focus scenarios: each control reached with Tab, beside one at rest,
// so the focus ring can be told apart from the resting look.

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "kit/basicinput/combobox/combo_box.h"
#include "kit/basicinput/hyperlink_button.h"
#include "kit/collections/list_view.h"
#include "kit/dialogs_flyouts/content_dialog.h"
#include "kit/menus_toolbars/fluent_menu_bar.h"
#include "kit/textfields/label.h"
#include "tools/kit-shot/kit_shot.h"

using namespace fluent::basicinput;
using fluent::collections::ListView;
using fluent::menus_toolbars::FluentMenuBar;

namespace {

// Focus needs the shown window; kit-shot runs the event loop once after showing.
// The window becomes active only later, so a key press tells the control (and
// the kit's record of the last input) that the keyboard is in use.
void focusByKeyboard(QWidget* target, Qt::FocusReason reason = Qt::TabFocusReason) {
    // Deferred to the event-loop turn after the window is shown; with `target` as context, the
    // call is dropped if the control is destroyed first.
    QTimer::singleShot(0, target, [target, reason] {
        // The window is activated before setFocus, so the control can take the focus.
        target->window()->activateWindow();
        // The reason is passed on, so the control sees the same focus reason as a Tab press, or an
        // F10 press for the menu bar.
        target->setFocus(reason);
        // A lone Shift press carries no text, so it records keyboard input without changing the
        // control's value or selection.
        QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
        QApplication::sendEvent(target, &shift);
    });
}

// Puts `rest` on the left and `focused` on the right; only the second gets keyboard focus.
QWidget* restAndFocused(QWidget* rest, QWidget* focused) {
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(12);
    layout->addWidget(rest);
    layout->addWidget(focused);
    focusByKeyboard(focused);
    return w;
}

// Every box gets the same three items and the same 180 px width, so the box at rest and the
// focused box differ only in focus.
ComboBox* makeBox() {
    auto* box = new ComboBox;
    box->addItems({QStringLiteral("Instance 1"), QStringLiteral("Instance 2"), QStringLiteral("Instance 3")});
    box->setFixedWidth(180);
    return box;
}

ListView* makeList() {
    // The model starts without a parent and is handed to the view on the next lines, so it is
    // deleted with the view.
    auto* model = new QStandardItemModel;
    for (const char* text : {"Camera", "Screen capture", "Media file", "Browser source", "Colour"})
        model->appendRow(new QStandardItem(QString::fromLatin1(text)));
    auto* view = new ListView;
    model->setParent(view);
    view->setModel(model);
    view->setFixedSize(220, 220);
    // The selected-row indicator animation is off, so the indicator is not caught mid-movement.
    view->setSelectedIndicatorAnimationEnabled(false);
    return view;
}

}  // namespace

KIT_SHOT_SCENARIO(keyboardFocusButtons, "keyboard-focus/button", "Button: at rest, and reached with Tab") {
    return restAndFocused(new Button(QStringLiteral("Cancel")), new Button(QStringLiteral("Save")));
}

KIT_SHOT_SCENARIO(keyboardFocusAccent, "keyboard-focus/accent-button", "Accent Button: at rest, and reached with Tab") {
    auto* rest = new Button(QStringLiteral("Start"));
    rest->setFluentStyle(Button::Accent);
    auto* focused = new Button(QStringLiteral("Start"));
    focused->setFluentStyle(Button::Accent);
    return restAndFocused(rest, focused);
}

KIT_SHOT_SCENARIO(keyboardFocusHyperlink, "keyboard-focus/hyperlink-button",
                  "HyperlinkButton: at rest, and reached with Tab") {
    auto* rest = new HyperlinkButton(QStringLiteral("Release notes"));
    auto* focused = new HyperlinkButton(QStringLiteral("Privacy"));
    return restAndFocused(rest, focused);
}

KIT_SHOT_SCENARIO(keyboardFocusComboBox, "keyboard-focus/combo-box", "ComboBox: at rest, and reached with Tab") {
    return restAndFocused(makeBox(), makeBox());
}

KIT_SHOT_SCENARIO(keyboardFocusListView, "keyboard-focus/list-view",
                  "ListView: Single mode at rest with row 1 selected; Multiple mode reached with Tab, current row 2") {
    ListView* single = makeList();
    // In Single mode, making row 1 current also selects it.
    single->setCurrentIndex(single->model()->index(1, 0));
    ListView* multiple = makeList();
    // Selection mode is changed before any row is selected.
    multiple->setSelectionMode(fluent::collections::SelectionMode::Multiple);
    // Row 0 is selected.
    multiple->selectionModel()->select(multiple->model()->index(0, 0), QItemSelectionModel::Select);
    // NoUpdate moves the current row to 2 without selecting it, so row 2 carries only the focus
    // cue while row 0 stays the sole selected row.
    multiple->selectionModel()->setCurrentIndex(multiple->model()->index(2, 0), QItemSelectionModel::NoUpdate);
    return restAndFocused(single, multiple);
}

KIT_SHOT_SCENARIO(keyboardFocusMenuBar, "keyboard-focus/menu-bar", "FluentMenuBar entered with F10: File is current") {
    auto* w = new QWidget;
    // `w` has no layout, so the bar is placed by hand inside the fixed 360×48 window.
    w->setFixedSize(360, 48);
    auto* bar = new FluentMenuBar(w);
    // The ampersands mark each title's mnemonic letter.
    for (const char* title : {"&File", "&Edit", "&View", "&Help"}) {
        auto* menu = new QMenu(QString::fromLatin1(title), bar);
        menu->addAction(QStringLiteral("Item"));
        bar->addMenu(menu);
    }
    bar->setGeometry(8, 8, 344, 32);
    // MenuBarFocusReason gives the same focus reason as entering the bar with F10.
    focusByKeyboard(bar, Qt::MenuBarFocusReason);
    return w;
}

KIT_SHOT_SCENARIO(keyboardFocusEditableComboBox, "keyboard-focus/combo-box-editable",
                  "Editable ComboBox: at rest, and reached with Tab (its text selected)") {
    ComboBox* rest = makeBox();
    rest->setEditable(true);
    ComboBox* focused = makeBox();
    focused->setEditable(true);
    // The focused box shows its second item, "Instance 2".
    focused->setCurrentIndex(1);
    return restAndFocused(rest, focused);
}

KIT_SHOT_SCENARIO(keyboardFocusContentDialog, "keyboard-focus/content-dialog",
                  "ContentDialog opened from the keyboard: its default button holds the focus") {
    // The window holds a button and a dialog; the button must have the focus and get Enter before
    // the dialog opens.
    auto* window = new QWidget;
    window->setFixedSize(480, 300);
    auto* stop = new Button(QStringLiteral("Stop output"), window);
    stop->setGeometry(20, 20, 120, 32);
    auto* dialog = new fluent::dialogs_flyouts::ContentDialog(window);
    dialog->setTitle(QStringLiteral("Stop the output?"));
    auto* text = new fluent::textfields::Label(QStringLiteral("Viewers see a still picture until it starts again."));
    text->setWordWrap(true);
    dialog->setContent(text);
    dialog->setPrimaryButtonText(QStringLiteral("Stop"));
    dialog->setCloseButtonText(QStringLiteral("Cancel"));
    // Close is the default button, so the Cancel button, not Stop, is expected to hold the focus.
    dialog->setDefaultButton(fluent::dialogs_flyouts::ContentDialog::Close);
    // Animation is off, so the dialog is fully shown when it is captured.
    dialog->setAnimationEnabled(false);
    dialog->resize(400, 200);
    // Deferred until after the window is shown; with the dialog as context, the call is dropped if
    // the dialog is destroyed first.
    QTimer::singleShot(0, dialog, [stop, dialog] {
        stop->window()->activateWindow();
        stop->setFocus(Qt::TabFocusReason);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(stop, &enter);  // the user presses Enter on "Stop output"
        // The dialog opens only after the Enter press, so the last input on record is the
        // keyboard.
        dialog->open();
    });
    return window;
}
