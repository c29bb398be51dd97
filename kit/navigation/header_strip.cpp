/*
 * Implements the geometry, hit testing, painting and mouse handling shared by header strips.
 * beginStrip resets a strip and fixes its 44 px band. placeStrip, which reads that band, then
 * builds every slot and button rect left to right and mirrors them for right-to-left. hitTestStrip
 * and the painters read only those rects, and an empty rect means the part is absent, since it
 * contains no point and is skipped when painting. HeaderStripInput turns mouse events into hover,
 * press and activation through the owning widget's hooks. The accessible-text helpers keep
 * generated text from replacing text the application set.
 */
#include "kit/navigation/header_strip.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QWidget>
#include <algorithm>

#include "kit/core/icon_font.h"
#include "kit/core/typography.h"

namespace fluent::navigation::detail {

int headerItemWidth(const QFont& font, const QString& text, bool hasIcon) {
    // Examples: an advance of 60 px without an icon gives 92. Empty text gives 32, raised to 48. A
    // 200 px advance with an icon gives 256, cut to 220.
    const int width = QFontMetrics(font).horizontalAdvance(text) + 32 + (hasIcon ? 24 : 0);
    return std::clamp(width, 48, 220);
}

QList<int> fitRun(const QList<int>& candidates, const QList<int>& widths, int available) {
    QList<int> run;
    int sum = 0;
    for (int index : candidates) {
        // An index outside widths counts as zero width instead of failing.
        const int w = index >= 0 && index < widths.size() ? widths[index] : 0;
        // Stops at the first item that does not fit instead of skipping it, so later narrower
        // items are never tried. Widths 100, 80, 120 with 200 available give the first two: 100,
        // then 180, then 300 is over. The isEmpty test keeps the first item even when it alone is
        // too wide.
        if (!run.isEmpty() && sum + w > available) break;
        run.append(index);
        sum += w;
    }
    return run;
}

void beginStrip(HeaderStrip& strip, const QRect& contents) {
    // Clears layouts, shown and hidden indexes and every button rect, so a button not placed again
    // stays empty.
    strip = HeaderStrip{};
    strip.headerBand = QRect(contents.left(), contents.top(), contents.width(), kHeaderBandHeight);
}

void placeStrip(HeaderStrip& strip, const QRect& contents, const QList<HeaderSlotInput>& shown, bool overflow,
                bool moreButton, bool stopAtEmpty, IndicatorShape indicator, Qt::LayoutDirection direction) {
    const QRect band = strip.headerBand;
    // Centres the 36 px slots in the 44 px band: 4 px above and below.
    const int top = band.top() + (kHeaderBandHeight - kHeaderSlotHeight) / 2;
    int x = band.left();
    // The back button exists only when scrolling; with the more button only the trailing button is
    // placed.
    if (overflow && !moreButton) {
        strip.scrollBackRect = QRect(x, top, kNavButtonWidth, kHeaderSlotHeight);
        x += kNavButtonWidth;
    }
    // Keeps slots clear of the trailing button's 40 px when there is overflow.
    const int limit = band.right() + 1 - (overflow ? kNavButtonWidth : 0);
    for (const HeaderSlotInput& item : shown) {
        // Slots are clipped to the space left, never negative. Take a band 0..399 with overflow
        // and a back button: x starts at 40 and the limit is 360. Widths of 200, 200 and 200 then
        // give 200, 120 and 0.
        const int w = std::max(std::min(item.width, limit - x), 0);
        // Without stopAtEmpty the zero-width slots are still appended, as empty rects that neither
        // paint nor hit.
        if (stopAtEmpty && w <= 0) break;
        HeaderItemLayout layout;
        layout.itemIndex = item.index;
        layout.enabled = item.enabled;
        layout.rect = QRect(x, top, w, kHeaderSlotHeight);
        int textStart = layout.rect.left() + 16;
        if (item.hasIcon) {
            layout.iconRect = QRect(layout.rect.left() + 16, top + (kHeaderSlotHeight - 16) / 2, 16, 16);
            // A 16 px icon at left+16 ends at left+31, so text starts at left+40, leaving an 8 px
            // gap.
            textStart = layout.iconRect.right() + 9;
        }
        // Leaves 16 px on the right. A 100 px slot at 0 without an icon has its right edge at 99,
        // so the text runs from 16 with a width of 68.
        layout.textRect = QRect(textStart, top, std::max(layout.rect.right() - textStart - 15, 0), kHeaderSlotHeight);
        if (indicator == IndicatorShape::Full) {
            // A 3 px bar on the slot's last three rows, inset 16 px on each side.
            layout.indicatorRect = QRect(layout.rect.left() + 16, layout.rect.bottom() - 2, std::max(w - 32, 0), 3);
        } else {
            // Narrow bar: for a 100 px slot it is 20 px wide; for a 40 px slot it is 8 px;
            // centred.
            const int j = std::min(std::max(w - 32, 0), 20);
            layout.indicatorRect = QRect(layout.rect.center().x() - j / 2, layout.rect.bottom() - 2, j, 3);
        }
        strip.layouts.append(layout);
        x += w;
    }
    if (overflow) {
        // Ends on the band's last pixel: right-39 plus width 40.
        const QRect trailing(band.right() - 39, top, kNavButtonWidth, kHeaderSlotHeight);
        (moreButton ? strip.moreRect : strip.scrollForwardRect) = trailing;
    }
    if (direction != Qt::RightToLeft) return;
    auto mirror = [&contents](QRect& r) {
        // Empty rects are left as they are so absent parts stay empty after mirroring.
        if (!r.isEmpty()) r = QStyle::visualRect(Qt::RightToLeft, contents, r);
    };
    for (HeaderItemLayout& layout : strip.layouts) {
        mirror(layout.rect);
        mirror(layout.iconRect);
        mirror(layout.textRect);
        mirror(layout.indicatorRect);
    }
    mirror(strip.scrollBackRect);
    mirror(strip.scrollForwardRect);
    mirror(strip.moreRect);
}

HitTarget hitTestStrip(const HeaderStrip& strip, const QPoint& point) {
    // Buttons are tested before items, so they win wherever the two overlap.
    if (strip.scrollBackRect.contains(point)) return {HitTarget::ScrollBack, -1};
    if (strip.scrollForwardRect.contains(point)) return {HitTarget::ScrollForward, -1};
    if (strip.moreRect.contains(point)) return {HitTarget::More, -1};
    for (const HeaderItemLayout& layout : strip.layouts)
        if (layout.rect.contains(point)) return {HitTarget::Item, layout.itemIndex};
    // A default HitTarget is kind None with index -1.
    return {};
}

QString navButtonGlyph(int kind, Qt::LayoutDirection direction) {
    const bool rtl = direction == Qt::RightToLeft;
    switch (kind) {
        case HitTarget::ScrollBack:
            // The two chevrons swap in right-to-left so back points toward the start edge.
            return QString(QChar(rtl ? 0xE974 : 0xE973));
        case HitTarget::ScrollForward:
            return QString(QChar(rtl ? 0xE973 : 0xE974));
        case HitTarget::More:
            return QString(QChar(0xE712));
        default:
            return {};
    }
}

QString normalizedIconFamily(const QString& family) {
    const QString trimmed = family.trimmed();
    // Whitespace-only or empty input selects the kit's icon family.
    return trimmed.isEmpty() ? QString::fromLatin1(kIconFontFamily) : trimmed;
}

void paintHeaderGlyph(QPainter* painter, const QRect& rect, const QString& glyph, const QString& family,
                      const QColor& color) {
    // Saved and restored so the caller's pen and font survive.
    painter->save();
    painter->setPen(color);
    // An exact string match, so callers pass the normalized family.
    if (family == QLatin1String(kIconFontFamily)) {
        drawIconGlyph(painter, rect, glyph, kHeaderGlyphSize, Qt::AlignCenter);
    } else {
        QFont font(family);
        font.setPixelSize(kHeaderGlyphSize);
        painter->setFont(font);
        painter->drawText(rect, Qt::AlignCenter, glyph);
    }
    painter->restore();
}

void paintHeaderLabel(QPainter* painter, const HeaderItemLayout& layout, const QString& text, const QString& icon,
                      const QFont& font, const QString& iconFamily, const QColor& color,
                      Qt::LayoutDirection direction) {
    if (!layout.iconRect.isEmpty()) paintHeaderGlyph(painter, layout.iconRect, icon, iconFamily, color);
    painter->save();
    painter->setFont(font);
    painter->setPen(color);
    // Clipped so long text cannot spill into the next slot or the button.
    painter->setClipRect(layout.textRect);
    // The visual alignment flips left to right for right-to-left text.
    painter->drawText(layout.textRect, int(QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter)), text);
    painter->restore();
}

void paintNavButton(QPainter* painter, const QRect& rect, int kind, bool enabled, bool active,
                    const QString& iconFamily, const QColor& disabled, const QColor& activeColor, const QColor& rest,
                    Qt::LayoutDirection direction) {
    // An absent button has an empty rect and paints nothing.
    if (rect.isEmpty()) return;
    // Disabled takes precedence over active, active over rest.
    const QColor color = !enabled ? disabled : active ? activeColor : rest;
    paintHeaderGlyph(painter, rect, navButtonGlyph(kind, direction), iconFamily, color);
}

bool HeaderStripInput::mouseMove(QMouseEvent* event) {
    if (!m_widget->isEnabled()) return false;
    const HitTarget hit = m_hooks.hitTest(event->position().toPoint());
    // Only interactive targets get hover, and a repaint follows only when the hovered target
    // changes.
    const HitTarget hovered = m_hooks.isInteractive(hit) ? hit : HitTarget{};
    if (hovered != m_hovered) {
        m_hovered = hovered;
        m_widget->update();
    }
    event->accept();
    return true;
}

bool HeaderStripInput::mousePress(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_widget->isEnabled()) return false;
    // Focus is taken before the hit test, so any left click on an enabled strip focuses it, even
    // on a dead spot.
    m_widget->setFocus(Qt::MouseFocusReason);
    const HitTarget hit = m_hooks.hitTest(event->position().toPoint());
    if (!m_hooks.isInteractive(hit)) return false;
    m_pressed = hit;
    if (hit.kind == HitTarget::Item) m_hooks.focusItem(hit.itemIndex);
    m_widget->update();
    event->accept();
    return true;
}

bool HeaderStripInput::mouseRelease(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_widget->isEnabled()) return false;
    const HitTarget pressed = m_pressed;
    if (pressed.kind != HitTarget::None) {
        // The press is cleared before activation, so the activate hook already sees no pressed
        // target.
        m_pressed = HitTarget{};
        m_widget->update();
    }
    const HitTarget hit = m_hooks.hitTest(event->position().toPoint());
    // Activates only when released on the target that was pressed and it is still interactive;
    // dragging off the target cancels the click.
    if (pressed.kind == HitTarget::None || hit != pressed || !m_hooks.isInteractive(hit)) return false;
    m_hooks.activate(hit);
    event->accept();
    return true;
}

void HeaderStripInput::leave() {
    // Skips the repaint when there is nothing to clear.
    if (m_hovered.kind == HitTarget::None && m_pressed.kind == HitTarget::None) return;
    reset();
    m_widget->update();
}

void HeaderStripInput::focusOut() {
    // Only the press is dropped; hover stays until the mouse leaves.
    m_pressed = HitTarget{};
    m_widget->update();
}

int nextUsableIndex(int from, int step, int count, const std::function<bool(int)>& usable) {
    if (step == 0 || count <= 0) return -1;
    const bool valid = from >= 0 && from < count;
    // An invalid from starts outside the range, so step 1 scans from 0 and step -1 scans from
    // count-1. With count 5 and usable {1, 3}: from -1 with step 1 gives 1, and from -1 with step
    // -1 gives 3.
    const int start = valid ? from : (step < 0 ? count : -1);
    for (int i = start + step; i >= 0 && i < count; i += step)
        if (usable(i)) return i;
    // With count 5 and usable {1, 3}, from 3 with step 1 finds nothing ahead and keeps 3.
    if (valid && usable(from)) return from;
    // Last resort for a valid but unusable from with nothing ahead: the first usable item, even
    // one behind from.
    for (int i = 0; i < count; ++i)
        if (usable(i)) return i;
    return -1;
}

void paintNavButtons(QPainter* painter, const HeaderStrip& strip, const NavButtonStates& enabled,
                     const HeaderStripInput& input, const QString& iconFamily, const QColor& disabled,
                     const QColor& active, const QColor& rest, Qt::LayoutDirection direction) {
    const struct {
        int kind;
        QRect rect;
        bool enabled;
    } buttons[] = {{HitTarget::ScrollBack, strip.scrollBackRect, enabled.back},
                   {HitTarget::ScrollForward, strip.scrollForwardRect, enabled.forward},
                   {HitTarget::More, strip.moreRect, enabled.more}};
    for (const auto& b : buttons) {
        // A button is active when hovered or pressed; buttons are hit targets with index -1.
        paintNavButton(painter, b.rect, b.kind, b.enabled, input.isActive({b.kind, -1}), iconFamily, disabled, active,
                       rest, direction);
    }
}

void setGeneratedAccessibleName(QWidget* widget, QString& lastGenerated, const QString& text) {
    const QString current = widget->accessibleName();
    // lastGenerated is updated even when not applied. So if the application later clears its own
    // text, the next generated text takes effect again.
    if (current.isEmpty() || current == lastGenerated) widget->setAccessibleName(text);
    lastGenerated = text;
}

void setGeneratedAccessibleDescription(QWidget* widget, QString& lastGenerated, const QString& text) {
    const QString current = widget->accessibleDescription();
    if (current.isEmpty() || current == lastGenerated) widget->setAccessibleDescription(text);
    lastGenerated = text;
}

}  // namespace fluent::navigation::detail
