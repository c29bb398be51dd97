#pragma once

// Small pieces the date and time pickers share.

#include <QList>
#include <QRect>
#include <QString>

class QEvent;
class QFont;
class QKeyEvent;
class QLocale;
class QPainter;
class QPoint;
class QRect;
class QSize;
class QWidget;

namespace fluent {
class FluentElement;
}
namespace fluent::basicinput {
class Button;
}
namespace fluent::dialogs_flyouts {
class Flyout;
}

namespace fluent::date_time::detail {

class PickerFlyout;
class PickerWheelPanel;

// value wrapped into min..max (both included); min for an empty range.
int wrapIntoRange(int value, int min, int max);

// Qt::AlignHCenter, Qt::AlignRight or Qt::AlignLeft, whichever the requested
// flags hold first in that order; else the fallback.
int pickerHorizontalAlignment(int requested, int fallback);

// The popup settings every picker's flyout shares: no open or close
// animation, automatic side, 4 px from the picker, not modal, no dim, closed
// by a press outside and by Escape.
void configurePickerPopup(dialogs_flyouts::Flyout* flyout);

// Height of the picker buttons: the font's line height + 12, at least 32.
int pickerButtonHeight(const QFont& font);

// Height of one wheel row: the font's line height + 12, at least 40.
int pickerRowHeight(const QFont& font);

void refreshElementTheme(FluentElement* element);

// Where a picker flyout of `size` goes so that its selected wheel row lies on
// the anchor's centre line and its wheels start at the anchor's left edge;
// kept `inset` px inside the window's overlay surface when clamping.
QPoint flyoutPositionOverAnchor(QWidget* anchor, const QSize& size, int margin, int selectedRowCenterY, bool clamp,
                                int inset);

// One text cell of a picker button's face.
struct PickerCell {
    QRect rect;
    QString text;
    Qt::Alignment alignment;
};

// Cells over the button's face: each takes its share of the width by its
// wanted width (at least 32), the last one the rest.
QList<QRect> pickerCellRects(const QRect& face, const QList<int>& wantedWidths);

// The face of a picker button: the rounded fill of its state, dividers
// between the cells and the cells' texts. Nothing for an empty face.
void paintPickerFace(QPainter& painter, const basicinput::Button& button, const QRect& face,
                     const QList<PickerCell>& cells);

// Space, Return, Enter, F4 and Alt+Down open a picker.
bool isPickerOpeningKey(const QKeyEvent* event);

// Sizes a picker flyout around its panel (the panel's hint plus the shadow
// margin) after configuring the panel's columns, and anchors it to the picker.
void layoutPickerFlyout(dialogs_flyouts::Flyout* flyout, PickerWheelPanel* panel, QWidget* picker,
                        const QList<bool>& visible, const QList<int>& widths);

// Font, locale and enabled changes of a picker button: relayouts or reopens
// an open flyout, closes it when the picker is disabled. Returns true when the
// effective locale changed (`cachedLocale` then holds it; the caller reports it).
bool handlePickerChange(QEvent* event, QWidget* picker, PickerFlyout* flyout, QLocale& cachedLocale);

// The footer buttons' accessible names: the picker's own, else the built-in texts.
void namePickerFooter(PickerWheelPanel* panel, const QString& confirmName, const QString& cancelName,
                      const char* defaultConfirm);

}  // namespace fluent::date_time::detail
