// TabView scenarios: a few tabs, a row that overflows, a tab being dragged,
// Compact mode and right to left.

#include <QCoreApplication>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>

#include "kit/navigation/tab_view.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::navigation::TabItem;
using fluent::navigation::TabStrip;
using fluent::navigation::TabView;

namespace {

// Names repeat every 8 tabs. Every third tab, starting with tab 0, has no icon: tabs 0, 3 and 6
// are plain, and the others carry the glyph.
QList<TabItem> documentTabs(int n) {
    const QStringList names{"Output", "Recording", "Naming rules", "Updates", "About", "Logs", "Camera", "Canvas"};
    QList<TabItem> list;
    for (int i = 0; i < n; ++i) {
        TabItem tab;
        tab.text = names[i % names.size()];
        tab.iconGlyph = i % 3 == 0 ? QString() : QString(QChar(0xE8A5));
        list.append(tab);
    }
    return list;
}

// Every view is 40 high and uses Equal width mode unless another mode is passed. The tabs are set
// before the selection index.
TabView* makeView(int width, int tabs, int selected, TabView::TabWidthMode mode = TabView::TabWidthMode::Equal) {
    auto* view = new TabView;
    view->setFixedSize(width, 40);
    view->setTabWidthMode(mode);
    view->setTabs(documentTabs(tabs));
    view->setSelectedIndex(selected);
    return view;
}

QWidget* column(const QList<QWidget*>& widgets) {
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (QWidget* w : widgets) layout->addWidget(w);
    return host;
}

// For a press or release, the button that changed is LeftButton; for a move it is NoButton.
// buttons carries the state held during the event, so a move with LeftButton is a drag.
void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

}  // namespace

KIT_SHOT_SCENARIO(tabViewStates, "tab-view/states",
                  "TabView: Equal and SizeToContent rows, a disabled tab, overflow with scroll buttons, Compact, "
                  "right to left") {
    TabView* equal = makeView(640, 3, 1);
    // setTabs replaces the four tabs made by makeView, and setSelectedIndex runs again after it.
    TabView* sized = makeView(640, 4, 0, TabView::TabWidthMode::SizeToContent);
    QList<TabItem> withDisabled = documentTabs(4);
    // Tab 2 is disabled and tab 3 cannot be closed.
    withDisabled[2].enabled = false;
    withDisabled[3].closable = false;
    sized->setTabs(withDisabled);
    sized->setSelectedIndex(0);
    // Eight tabs in a 640-wide view: the scenario title expects this row to overflow and show
    // scroll buttons.
    TabView* overflow = makeView(640, 8, 5);
    TabView* compact = makeView(640, 5, 1, TabView::TabWidthMode::Compact);
    TabView* rtl = makeView(640, 8, 0);
    rtl->setLayoutDirection(Qt::RightToLeft);
    return column({equal, sized, overflow, compact, rtl});
}

KIT_SHOT_SCENARIO(tabViewDragging, "tab-view/dragging", "TabView: tab 1 dragged past tab 3, with the drop gap") {
    TabView* view = makeView(900, 5, 0, TabView::TabWidthMode::SizeToContent);
    view->setTabReorderEnabled(true);
    TabStrip* strip = view->tabStrip();
    // The strip is sized by hand before any tab rect is read, since the view has not been shown or
    // laid out yet.
    strip->resize(900, 40);
    const QRect one = view->tabRect(1), three = view->tabRect(3), four = view->tabRect(4);
    sendMouse(strip, QEvent::MouseButtonPress, one.center(), Qt::LeftButton);
    // The move goes to the x midway between the centres of tabs 3 and 4 and keeps tab 1's y. No
    // release follows, so the drag is still in progress when the grab is taken.
    sendMouse(strip, QEvent::MouseMove, QPoint((three.center().x() + four.center().x()) / 2, one.center().y()),
              Qt::LeftButton);
    return view;
}
