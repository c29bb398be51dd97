#pragma once

// Small pieces the date and time pickers share.

class QFont;

namespace fluent {
class FluentElement;
}

namespace fluent::date_time::detail {

// value wrapped into min..max (both included); min for an empty range.
int wrapIntoRange(int value, int min, int max);

// Qt::AlignHCenter, Qt::AlignRight or Qt::AlignLeft, whichever the requested
// flags hold first in that order; else the fallback.
int pickerHorizontalAlignment(int requested, int fallback);

// Height of the picker buttons: the font's line height + 12, at least 32.
int pickerButtonHeight(const QFont& font);

// Height of one wheel row: the font's line height + 12, at least 40.
int pickerRowHeight(const QFont& font);

void refreshElementTheme(FluentElement* element);

}  // namespace fluent::date_time::detail

class QPoint;
class QSize;
class QWidget;

namespace fluent::date_time::detail {

// Where a picker flyout of `size` goes so that its selected wheel row lies on
// the anchor's centre line and its wheels start at the anchor's left edge;
// kept `inset` px inside the window's overlay surface when clamping.
QPoint flyoutPositionOverAnchor(QWidget* anchor, const QSize& size, int margin, int selectedRowCenterY, bool clamp,
                                int inset);

}  // namespace fluent::date_time::detail
