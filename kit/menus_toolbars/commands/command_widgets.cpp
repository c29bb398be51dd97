/*
 * Helpers that give command rows and menus one look and one way of being taken down: dividers
 * inset 8 px at both ends, and a transparent scroll view that scrolls only vertically.
 */
#include "kit/menus_toolbars/commands/command_widgets.h"

#include <QString>

#include "kit/layout/divider.h"
#include "kit/scrolling/scroll_view.h"

namespace fluent::menus_toolbars::detail {

layout::Divider* makeCommandDivider(Qt::Orientation orientation, const QString& objectName, QWidget* parent) {
    auto* divider = new layout::Divider(orientation, parent);
    divider->setObjectName(objectName);
    divider->setLeadingInset(8);
    divider->setTrailingInset(8);
    return divider;
}

void discardCommandWidget(QWidget* widget, QObject* filter) {
    if (!widget) return;
    widget->removeEventFilter(filter);
    widget->hide();
    // It is hidden at once but deleted later through the event loop, so a widget can be discarded
    // from inside one of its own event handlers. Dropping the filter first keeps it from reporting
    // to `filter` in the meantime.
    widget->deleteLater();
}

void setUpCommandMenuScrollView(scrolling::ScrollView* view) {
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollMode(scrolling::ScrollView::ScrollMode::Disabled);
    view->setHorizontalScrollBarVisibility(scrolling::ScrollView::ScrollBarVisibility::Disabled);
    view->setVerticalScrollMode(scrolling::ScrollView::ScrollMode::Auto);
    view->setVerticalScrollBarVisibility(scrolling::ScrollView::ScrollBarVisibility::Auto);
    view->setWidgetResizable(false);
    view->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; border: none; }QScrollArea > QWidget > QWidget { background: "
        "transparent; }"));
    view->viewport()->setAutoFillBackground(false);
}

}  // namespace fluent::menus_toolbars::detail
