#pragma once

// The push button of every page, dialog and the sidebar: the kit's button with
// a minimum height, a kit style that follows the object name and, for the
// sidebar, left-aligned text.

#include "kit/basicinput/button.h"

namespace tovask::ui {

class Button : public fluent::basicinput::Button {
    Q_OBJECT
public:
    explicit Button(const QString& text, QWidget* parent = nullptr);

    // Sidebar buttons ("navButton") place their text 15 px from the left edge.
    QRectF contentRect(const QRectF& inner) const override;

protected:
    // The sidebar and primary buttons paint the window's own colours for their
    // states; every other button is the kit's.
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tovask::ui
