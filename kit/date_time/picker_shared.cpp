/*
 * Holds stateless helpers shared by the date and time pickers: range wrapping, alignment choice,
 * popup set-up, button and row heights, flyout placement, splitting and painting the button face,
 * opening keys, flyout layout, change handling and footer names. Each one works only on the
 * widgets and values passed in.
 */
#include "kit/date_time/picker_shared.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "kit/basicinput/button.h"
#include "kit/core/fluent_element.h"
#include "kit/core/theme_tokens.h"
#include "kit/date_time/picker_flyout.h"
#include "kit/date_time/picker_wheel_panel.h"
#include "kit/overlay/presentation.h"

namespace fluent::date_time::detail {

// For example, 13 in 1..12 gives n = 12 and (13 − 1) % 12 = 0, so 1; 0 gives −1, raised to 11, so
// 12.
int wrapIntoRange(int value, int min, int max) {
    // Wider than int ranges wrap like the 32-bit arithmetic they came from.
    const int n = int(static_cast<unsigned>(max) - static_cast<unsigned>(min) + 1u);
    // n <= 0 when max is below min and when the span holds more than INT_MAX values, whose count
    // wraps to zero or below; both cases return min.
    if (n <= 0) return min;
    // The subtraction runs in long long so that value − min cannot overflow int.
    int r = int((static_cast<long long>(value) - min) % n);
    if (r < 0) r += n;
    return r + min;
}

int pickerHorizontalAlignment(int requested, int fallback) {
    // Centre is tested first, so AlignHCenter|AlignLeft resolves to centred.
    if (requested & Qt::AlignHCenter) return Qt::AlignHCenter;
    if (requested & Qt::AlignRight) return Qt::AlignRight;
    if (requested & Qt::AlignLeft) return Qt::AlignLeft;
    return fallback;
}

void configurePickerPopup(dialogs_flyouts::Flyout* flyout) {
    flyout->setAnimationEnabled(false);
    flyout->setPlacement(dialogs_flyouts::Flyout::Auto);
    flyout->setAnchorOffset(4);
    flyout->setModal(false);
    flyout->setDim(false);
    flyout->setClosePolicy(dialogs_flyouts::Popup::ClosePolicy(dialogs_flyouts::Popup::CloseOnPressOutside |
                                                               dialogs_flyouts::Popup::CloseOnEscape));
}

int pickerButtonHeight(const QFont& font) {
    // A 16 px line height gives 28, which is raised to 32; a 24 px line height gives 36.
    return std::max(32, QFontMetrics(font).height() + 12);
}

int pickerRowHeight(const QFont& font) {
    // A 16 px line height gives 28, which is raised to 40; a 30 px line height gives 42.
    return std::max(40, QFontMetrics(font).height() + 12);
}

void refreshElementTheme(FluentElement* element) {
    if (element) element->onThemeChanged();
}

QPoint flyoutPositionOverAnchor(QWidget* anchor, const QSize& size, int margin, int selectedRowCenterY, bool clamp,
                                int inset) {
    QWidget* host = overlay::presentationWindow(anchor);
    // Without a presentation window the result is the origin.
    if (!host) return {0, 0};
    const QRect a = overlay::presentationRect(anchor);
    const QSize content(std::max(0, size.width() - 2 * margin), std::max(0, size.height() - 2 * margin));
    int x = a.left();
    // Puts the anchor's centre line on the selected row's centre, in content coordinates before
    // the shadow margin is taken off.
    int y = a.center().y() - selectedRowCenterY;
    if (clamp) {
        QRect surface = host->rect();
        // A host can narrow the allowed area with this property, which is used only where it
        // overlaps the host's rect.
        const QVariant v = host->property("fluentOverlaySurfaceRect");
        if (v.isValid() && v.canConvert<QRect>()) {
            const QRect clipped = v.toRect().intersected(host->rect());
            if (!clipped.isEmpty()) surface = clipped;
        }
        if (!surface.isEmpty()) {
            const int minX = surface.left() + inset, maxX = surface.right() + 1 - inset - content.width();
            const int minY = surface.top() + inset, maxY = surface.bottom() + 1 - inset - content.height();
            // Content wider than the surface is pinned at the left inset. For example, surface
            // 0..399, inset 4 and content 500 give maxX = 400 − 4 − 500 = −104, which is below 4,
            // so x = 4.
            x = maxX < minX ? minX : std::max(minX, std::min(x, maxX));
            y = maxY < minY ? minY : std::max(minY, std::min(y, maxY));
        }
    }
    // The shadow margin is subtracted so that the content, not its shadow, lands at x, y.
    return {x - margin, y - margin};
}

namespace {
constexpr int kCellPadding = 12;
constexpr int kMinimumCellWidth = 32;
}  // namespace

QList<QRect> pickerCellRects(const QRect& face, const QList<int>& wantedWidths) {
    if (face.isEmpty() || wantedWidths.isEmpty()) return {};
    long long sum = 0;
    for (int w : wantedWidths) sum += w;
    int x = face.left(), remaining = face.width();
    QList<QRect> out;
    for (int i = 0; i < wantedWidths.size(); ++i) {
        int w = remaining;
        if (i < wantedWidths.size() - 1) {
            // Each cell gets its share of the wanted sum, rounded. A 300 px face with wanted
            // widths 80, 60 and 90 (sum 230) gives 104 and 78, and the last cell takes the
            // remaining 118.
            w = sum > 0 ? int(std::lround(double(face.width()) * wantedWidths.at(i) / double(sum))) : 0;
            // At least 32 px but never past what is left, so the cells never overflow the face; on
            // a narrow face the later cells can get 0.
            w = std::min(std::max(kMinimumCellWidth, w), remaining);
        }
        out.append(QRect(x, face.top(), w, face.height()));
        x += w;
        remaining -= w;
    }
    return out;
}

void paintPickerFace(QPainter& painter, const basicinput::Button& button, const QRect& face,
                     const QList<PickerCell>& cells) {
    if (face.isEmpty()) return;
    const ThemeColors& colors = button.themeColors();
    const bool enabled = button.isEnabled();
    const bool under = button.testAttribute(Qt::WA_UnderMouse);
    // Hot state, meaning hovered or pressed while enabled, only brightens the text; the fill
    // checks pressed before hover.
    const bool hot = enabled && (under || button.isDown());
    const QColor fill = !enabled          ? colors.controlDisabled
                        : button.isDown() ? colors.subtleTertiary
                        : under           ? colors.subtleSecondary
                                          : colors.controlDefault;
    const double radius = button.radiusTokens().control;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(face), radius, radius);
    painter.setFont(button.font());
    const QFontMetrics fm(button.font());
    for (int i = 0; i < cells.size(); ++i) {
        const PickerCell& cell = cells.at(i);
        // Each cell after the first gets a divider at its left edge, inset 1 px from the top and
        // bottom.
        if (i > 0) {
            painter.setPen(colors.strokeDivider);
            painter.drawLine(cell.rect.left(), face.top() + 1, cell.rect.left(), face.bottom() - 1);
        }
        painter.setPen(!enabled ? colors.textDisabled : hot ? colors.textPrimary : colors.textSecondary);
        const QRect textRect = cell.rect.adjusted(kCellPadding, 0, -kCellPadding, 0);
        // The elision width is clamped at zero for cells narrower than the two paddings.
        painter.drawText(textRect, int(cell.alignment | Qt::AlignVCenter),
                         fm.elidedText(cell.text, Qt::ElideRight, std::max(0, textRect.width())));
    }
}

bool isPickerOpeningKey(const QKeyEvent* event) {
    const int key = event->key();
    // Down without Alt does not open a picker.
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F4 ||
           (key == Qt::Key_Down && event->modifiers().testFlag(Qt::AltModifier));
}

void layoutPickerFlyout(dialogs_flyouts::Flyout* flyout, PickerWheelPanel* panel, QWidget* picker,
                        const QList<bool>& visible, const QList<int>& widths) {
    constexpr int margin = dialogs_flyouts::Popup::kShadowMargin;
    // Columns are configured first because the panel's size hint depends on them.
    panel->configureColumns(picker->font(), visible, widths);
    const QSize s = panel->sizeHint();
    flyout->setFixedSize(s.width() + 2 * margin, s.height() + 2 * margin);
    panel->setGeometry(margin, margin, s.width(), s.height());
    flyout->setAnchor(picker);
}

bool handlePickerChange(QEvent* event, QWidget* picker, PickerFlyout* flyout, QLocale& cachedLocale) {
    // The open state is read before the switch; an enabled change closes any existing flyout, open
    // or not.
    const bool open = flyout && flyout->isOpen();
    switch (event->type()) {
        case QEvent::FontChange:
            picker->updateGeometry();
            if (open) flyout->relayout();
            picker->update();
            return false;
        case QEvent::LocaleChange:
            // A LocaleChange that leaves the effective locale unchanged is ignored and reports
            // nothing.
            if (picker->locale() == cachedLocale) return false;
            cachedLocale = picker->locale();
            // An open flyout is reopened so it recomputes and lays itself out again under the new
            // locale.
            if (open) flyout->openForPicker();
            picker->updateGeometry();
            return true;
        case QEvent::EnabledChange:
            if (!picker->isEnabled() && flyout) flyout->close();
            picker->update();
            return false;
        default:
            return false;
    }
}

void namePickerFooter(PickerWheelPanel* panel, const QString& confirmName, const QString& cancelName,
                      const char* defaultConfirm) {
    if (!panel) return;
    const auto tr = [](const char* text) { return QCoreApplication::translate("PickerAccessibility", text); };
    // Empty names fall back to translated defaults: the caller's confirm text and "Cancel".
    panel->setFooterAccessibleNames(confirmName.isEmpty() ? tr(defaultConfirm) : confirmName,
                                    cancelName.isEmpty() ? tr("Cancel") : cancelName);
}

}  // namespace fluent::date_time::detail
