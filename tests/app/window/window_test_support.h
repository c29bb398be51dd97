#pragma once

#include <QApplication>
#include <QPoint>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>
#include <algorithm>

#include "app/window/application_theme.h"
#include "app/window/button.h"

namespace windowtest {

// Every window test runs with the application's theme, as vantrel does.
inline void useApplicationTheme() {
    tovask::ui::initializeApplicationTheme();
}

// The window's button that reads `text`, or null.
inline tovask::ui::Button* buttonWithText(QWidget* window, const QString& text) {
    for (auto* button : window->findChildren<tovask::ui::Button*>())
        if (button->text() == text) return button;
    return nullptr;
}

// Scrolls `page` so that `control` sits at the bottom edge of its view, the
// stops after it out of view: a jump of the focus to them would scroll.
inline void scrollToBottomEdge(QScrollArea* page, QWidget* control) {
    const int bottom = control->mapTo(page->widget(), QPoint(0, control->height())).y();
    page->verticalScrollBar()->setValue(std::max(0, bottom - page->viewport()->height() + 2));
}

}  // namespace windowtest
