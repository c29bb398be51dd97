#pragma once

// The panel both combo-box drop-downs paint: six soft shadow rings of
// elevation 3 and a bgLayer surface with a 1 px strokeCard border at the overlay radius.

class QPainter;

namespace fluent::overlay {
class OverlaySurface;
}

namespace fluent::dialogs_flyouts {
class Popup;
}

namespace fluent::basicinput::detail {

void paintDropDownSurface(QPainter* painter, const dialogs_flyouts::Popup& popup,
                          const overlay::OverlaySurface& shadow);

}  // namespace fluent::basicinput::detail
