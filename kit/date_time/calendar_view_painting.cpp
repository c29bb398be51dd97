// CalendarView's painting, its transitions on screen and the publication of
// its painted state.

#include <QPainter>
#include <QPainterPath>
#include <QVariant>
#include <algorithm>

#include "kit/core/icon_font.h"
#include "kit/core/painting.h"
#include "kit/date_time/calendar_view.h"
#include "kit/date_time/calendar_view_p.h"

namespace fluent::date_time {

using detail::Level;

namespace {

// Icon-font glyphs for the previous and next header buttons; updateVisualState publishes these
// same strings.
const QString kPreviousGlyph = QString(QChar(0xE74A));
const QString kNextGlyph = QString(QChar(0xE74B));

// Short standalone day name cut to two characters (Mo, Tu, ...).
QString weekdayLabel(const QLocale& locale, int weekday) {
    return locale.standaloneDayName(weekday, QLocale::ShortFormat).left(2);
}

// The day's circle inside its cell.
QRectF dayIndicatorRect(const QRectF& cell) {
    // The circle is the inner box's smaller side minus 10, capped at 34: a 44-by-44 cell gives a
    // 40-by-40 inner box and a 30-pixel circle.
    const QRectF inner = cell.adjusted(2, 2, -2, -2);
    const double side = std::min(std::min(inner.width(), inner.height()) - 10.0, 34.0);
    QRectF circle(0, 0, side, side);
    circle.moveCenter(inner.center());
    return circle;
}

// The month's or year's circle inside its content cell.
QRectF contentIndicatorRect(const QRectF& cell) {
    const QRectF inner = cell.adjusted(8, 8, -8, -8);
    // Capped at 52 and never negative: an 80-by-60 cell gives a 64-by-44 inner box and a 44-pixel
    // circle.
    const double side = std::clamp(std::min(inner.width(), inner.height()), 0.0, 52.0);
    QRectF circle(0, 0, side, side);
    circle.moveCenter(inner.center());
    return circle;
}

QPen ringPen(const QColor& color) {
    QPen pen(color, 1.5);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::BevelJoin);
    return pen;
}

// Current fills with accent; otherwise hover or press fills, with pressed winning; only then does
// selection draw a ring. A selected cell under the pointer therefore shows the hover plate, not
// the ring.
void drawCellIndicator(QPainter& p, const ThemeColors& colors, const QRectF& circle, bool current, bool selected,
                       bool hovered, bool pressed) {
    if (current) {
        p.setPen(Qt::NoPen);
        p.setBrush(colors.accentDefault);
        p.drawEllipse(circle);
    } else if (hovered || pressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(pressed ? colors.subtleTertiary : colors.subtleSecondary);
        p.drawEllipse(circle);
    } else if (selected) {
        p.setBrush(Qt::NoBrush);
        p.setPen(ringPen(colors.accentDefault));
        // Inset by one pixel so the 1.5-pixel ring stays inside the circle that the filled states
        // use.
        p.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
}

// Built fresh for each paint event and holds references only; capturing today once means every
// cell in one paint agrees on the current date.
class Painter {
public:
    Painter(const CalendarView& view, const detail::CalendarViewPrivate& d, QPainter& p)
        : m_view(view), d(d), p(p), m_colors(view.themeColors()), m_today(QDate::currentDate()) {}

    void paint() {
        // The half-pixel inset puts the one-pixel frame stroke on pixel centres inside the widget.
        const QRectF r = QRectF(m_view.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = m_view.radiusTokens().control;
        QPainterPath path;
        path.addRoundedRect(r, radius, radius, Qt::AbsoluteSize);
        p.fillPath(path, m_colors.bgLayer);
        // The clip keeps header plates and sliding pages inside the rounded corners; restoring
        // before the frame leaves the frame stroke unclipped.
        p.save();
        p.setClipPath(path);
        paintHeader();
        paintContent();
        p.restore();
        if (d.frameVisible) {
            p.setBrush(Qt::NoBrush);
            QPen pen(m_colors.strokeDefault, 1);
            pen.setCapStyle(Qt::SquareCap);
            pen.setJoinStyle(Qt::BevelJoin);
            p.setPen(pen);
            p.drawPath(path);
        }
    }

private:
    QSize size() const { return m_view.size(); }
    double radius() const { return m_view.radiusTokens().control; }
    QFont font(Typography::FontRole role) const { return typographyFont(m_view.typography(role)); }

    void paintHeader() {
        const QRect title = detail::titleButtonRectFor(size());
        // Pressed wins over hovered, and an invalid QColor means no plate is drawn.
        const QColor plate = d.titlePressed   ? m_colors.subtleTertiary
                             : d.titleHovered ? m_colors.subtleSecondary
                                              : QColor();
        if (plate.isValid()) {
            p.setPen(Qt::NoPen);
            p.setBrush(plate);
            p.drawRoundedRect(QRectF(title), radius(), radius());
        }
        p.setFont(font(Typography::FontRole::BodyStrong));
        p.setPen(m_colors.textPrimary);
        p.drawText(QRectF(title).adjusted(12, 0, -12, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   m_view.titleText(d.contentLevel, d.visibleMonth));
        paintHeaderButton(detail::previousButtonRectFor(size()), kPreviousGlyph);
        paintHeaderButton(detail::nextButtonRectFor(size()), kNextGlyph);
        p.setPen(QPen(m_colors.strokeDivider, 1));
        // The divider sits on the last pixel row of the 52-pixel header.
        p.drawLine(QPointF(0, 51), QPointF(size().width(), 51));
    }

    void paintHeaderButton(const QRect& button, const QString& glyph) {
        // Buttons are matched by rectangle equality with the stored hover and press rectangles, so
        // a rectangle stored at another widget size will not match.
        const QColor plate = button == d.pressedHeaderButton   ? m_colors.subtleTertiary
                             : button == d.hoveredHeaderButton ? m_colors.subtleSecondary
                                                               : QColor();
        if (plate.isValid()) {
            p.setPen(Qt::NoPen);
            p.setBrush(plate);
            p.drawRoundedRect(QRectF(button.adjusted(4, 4, -4, -4)), radius(), radius());
        }
        p.setPen(m_colors.textPrimary);
        drawIconGlyph(&p, QRectF(button), glyph, 10, Qt::AlignCenter);
    }

    void paintContent() {
        const QRect area = detail::contentAreaFor(size());
        // A level zoom takes precedence over a page slide. Direction above zero shrinks from 1.06
        // to 1.0, otherwise it grows from 0.94 to 1.0, while opacity rises from 0.92 to 1; at t =
        // 0.5 the scale is 1.03 or 0.97.
        if (d.contentTransitionRunning()) {
            const double t = std::clamp(d.contentTransitionProgress, 0.0, 1.0);
            const double s = d.contentTransitionDirection > 0 ? 1.06 - 0.06 * t : 0.94 + 0.06 * t;
            p.save();
            p.setClipRect(area);
            const QPointF c = QRectF(area).center();
            p.translate(c);
            p.scale(s, s);
            p.translate(-c);
            paintLevel(d.visibleMonth, 0.0, 0.92 + 0.08 * t);
            p.restore();
        } else if (d.monthTransitionRunning() && d.contentLevel != Level::Day) {
            const double h = area.height(), t = d.monthTransitionProgress;
            const int dir = d.monthTransitionDirection;
            p.save();
            p.setClipRect(area);
            paintLevel(d.previousVisibleMonth, -dir * t * h, 1.0);
            // Falls back to the committed month when no transition month is set.
            paintLevel(d.transitionVisibleMonth.isValid() ? d.transitionVisibleMonth : d.visibleMonth,
                       (1.0 - t) * dir * h, 1.0);
            p.restore();
        } else {
            paintLevel(d.visibleMonth, 0.0, 1.0);
        }
    }

    void paintLevel(const QDate& month, double offset, double opacity) {
        switch (d.contentLevel) {
            case Level::Month:
                paintContentCells(month, offset, opacity, false);
                return;
            case Level::Year:
                paintContentCells(month, offset, opacity, true);
                return;
            case Level::Day:
                break;
        }
        p.save();
        p.setOpacity(opacity);
        p.translate(0, offset);
        paintWeekdayRow();
        // The slide is clipped to the grid so sliding days never cover the weekday row. With dir =
        // 1 and t = 0.5, the old page sits at -132 and the new one at +132.
        if (d.monthTransitionRunning()) {
            const double t = d.monthTransitionProgress;
            const int dir = d.monthTransitionDirection;
            p.setClipRect(detail::gridRectFor(size()));
            paintDayCells(d.previousVisibleMonth, -dir * t * detail::kGridHeight);
            paintDayCells(d.transitionVisibleMonth.isValid() ? d.transitionVisibleMonth : d.visibleMonth,
                          (1.0 - t) * dir * detail::kGridHeight);
        } else {
            paintDayCells(month, 0.0);
        }
        p.restore();
    }

    void paintWeekdayRow() {
        p.setFont(font(Typography::FontRole::Caption));
        p.setPen(m_colors.textPrimary);
        const QLocale locale = m_view.locale();
        for (int i = 0; i < 7; ++i) {
            // Rotates the week to start at firstDayOfWeek: with 7 (Sunday), i = 0 gives 7 and i =
            // 1 gives 1 (Monday).
            const int weekday = (d.firstDayOfWeek + i - 1) % 7 + 1;
            QRect cell = detail::dateCellRectFor(size(), 0, i);
            // Reuses row 0's column geometry but moves it up to the band just below the header.
            cell.moveTop(detail::kHeaderHeight);
            p.drawText(cell, Qt::AlignCenter, weekdayLabel(locale, weekday));
        }
    }

    void paintDayCells(const QDate& month, double offset) {
        // Day cells always paint opaque: during a zoom into the day level only the weekday row fades.
        p.setOpacity(1.0);
        p.setFont(font(Typography::FontRole::Body));
        const QDate start = detail::calendarWeekStart(month, d.firstDayOfWeek);
        // An invalid week start paints no day cells at all.
        if (!start.isValid()) return;
        // The focus ring appears only while the indicator is on and the widget actually has
        // keyboard focus.
        const bool focusCue = d.focusIndicatorVisible && m_view.hasFocus();
        for (int i = 0; i < detail::kGridCells; ++i) {
            const QDate date = start.addDays(i);
            const QRectF cell = QRectF(detail::dateCellRectFor(size(), i / 7, i % 7)).translated(0, offset);
            const QRectF circle = dayIndicatorRect(cell);
            // Leading and trailing days from neighbouring months are painted in the tertiary
            // colour.
            const bool inMonth = date.month() == month.month() && date.year() == month.year();
            const bool inRange = m_view.isDateInRange(date);
            QColor text = !inRange ? m_colors.textDisabled : inMonth ? m_colors.textPrimary : m_colors.textTertiary;
            // Precedence is today, then selected, then hover, press or focus; today is highlighted
            // only when in range, and out-of-range dates get no hover plate.
            if (date == m_today && inRange) {
                p.setPen(Qt::NoPen);
                p.setBrush(m_colors.accentDefault);
                p.drawEllipse(circle);
                text = m_colors.textOnAccent;
            } else if (date == d.selectedDate) {
                p.setBrush(Qt::NoBrush);
                p.setPen(ringPen(m_colors.accentDefault));
                p.drawEllipse(circle.adjusted(1, 1, -1, -1));
                text = m_colors.textAccentPrimary;
            } else if (inRange &&
                       (date == d.hoveredDate || date == d.pressedDate || (focusCue && date == d.focusedDate))) {
                p.setPen(Qt::NoPen);
                p.setBrush(date == d.pressedDate ? m_colors.subtleTertiary : m_colors.subtleSecondary);
                p.drawEllipse(circle);
            }
            p.setPen(text);
            p.drawText(circle, Qt::AlignCenter, QString::number(date.day()));
        }
    }

    // The month page, or with `years` the year page.
    void paintContentCells(const QDate& month, double offset, double opacity, bool years) {
        p.save();
        p.setOpacity(opacity);
        p.translate(0, offset);
        p.setFont(font(Typography::FontRole::BodyStrong));
        // An invalid month falls back to today's year; the year page shows the twelve-year block
        // holding that year.
        const int year = (month.isValid() ? month : m_today).year();
        const int blockStart = detail::yearBlockStart(year);
        const QLocale locale = m_view.locale();
        for (int c = 0; c < 12; ++c) {
            // Twelve cells in four rows of three: c = 7 lands in row 2, column 1.
            const QRectF circle = contentIndicatorRect(QRectF(detail::contentCellRectFor(size(), c / 3, c % 3)));
            // Every flag requires the cell to be enabled, so out-of-range months and years get no
            // indicator.
            bool enabled, hovered, pressed, selected, current;
            QString label;
            if (years) {
                const int k = blockStart + c;
                enabled = m_view.isYearInRange(k);
                hovered = enabled && k == d.hoveredYear;
                pressed = enabled && k == d.pressedYear;
                selected = enabled && d.selectedDate.isValid() && d.selectedDate.year() == k;
                current = enabled && k == m_today.year();
                label = QString::number(k);
            } else {
                const int k = c + 1;
                enabled = m_view.isMonthInRange(year, k);
                hovered = enabled && k == d.hoveredMonth;
                pressed = enabled && k == d.pressedMonth;
                selected =
                    enabled && d.selectedDate.isValid() && d.selectedDate.year() == year && d.selectedDate.month() == k;
                current = enabled && year == m_today.year() && k == m_today.month();
                label = locale.standaloneMonthName(k, QLocale::ShortFormat);
            }
            drawCellIndicator(p, m_colors, circle, current, selected, hovered, pressed);
            // The text colour follows the same priority as the indicator: on-accent for current,
            // then disabled, then accent for selected.
            p.setPen(current    ? m_colors.textOnAccent
                     : !enabled ? m_colors.textDisabled
                     : selected ? m_colors.textAccentPrimary
                                : m_colors.textPrimary);
            p.drawText(circle, Qt::AlignCenter, label);
        }
        p.restore();
    }

    const CalendarView& m_view;
    const detail::CalendarViewPrivate& d;
    QPainter& p;
    const ThemeColors& m_colors;
    const QDate m_today;
};

}  // namespace

QString CalendarView::titleText(CalendarContentLevel level, const QDate& month) const {
    // An invalid month falls back to the current date, so the title is never empty for a valid
    // level.
    const QDate m = month.isValid() ? month : QDate::currentDate();
    switch (level) {
        case Level::Day:
            return QWidget::locale().standaloneMonthName(m.month(), QLocale::LongFormat) +
                   QStringLiteral(" %1").arg(m.year());
        case Level::Month:
            return QString::number(m.year());
        case Level::Year: {
            const int start = detail::yearBlockStart(m.year());
            // The same twelve-year span the year page paints, from the block start through start +
            // 11.
            return QStringLiteral("%1 - %2").arg(start).arg(start + 11);
        }
    }
    // Reached only for a value outside the three levels.
    return {};
}

void CalendarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    Painter(*this, *d, painter).paint();
}

// Publishes the painted geometry and state as dynamic properties keyed by ISO date strings. The
// state word's precedence is disabled, then current, then selected, then focused; focus needs only
// the indicator flag, and hover and press are not published.
void CalendarView::updateVisualState() {
    const QSize s = size();
    const QDate today = QDate::currentDate();
    const QDate start = gridStartDate();
    QVariantMap cellRects, indicatorRects, states, contentRects, contentIndicators;
    // An invalid grid start leaves the three date maps empty while the other properties are still
    // set.
    for (int i = 0; start.isValid() && i < detail::kGridCells; ++i) {
        const QDate date = start.addDays(i);
        const QString key = date.toString(Qt::ISODate);
        const QRect cell = detail::dateCellRectFor(s, i / 7, i % 7);
        cellRects.insert(key, cell);
        indicatorRects.insert(key, dayIndicatorRect(QRectF(cell)));
        const char* word = !isDateInRange(date)                                 ? "disabled"
                           : date == today                                      ? "current"
                           : date == d->selectedDate                            ? "selected"
                           : d->focusIndicatorVisible && date == d->focusedDate ? "focused"
                                                                                : "default";
        states.insert(key, QString::fromLatin1(word));
    }
    for (int c = 0; c < 12; ++c) {
        const QRect cell = detail::contentCellRectFor(s, c / 3, c % 3);
        // Content cells are keyed "1" to "12" by position, whichever of the month or year levels
        // is showing.
        contentRects.insert(QString::number(c + 1), cell);
        contentIndicators.insert(QString::number(c + 1), contentIndicatorRect(QRectF(cell)));
    }
    setProperty("focusedDate", d->focusedDate);
    setProperty("focusIndicatorVisible", d->focusIndicatorVisible);
    setProperty("titleText", titleText(d->contentLevel, d->visibleMonth));
    setProperty("titleButtonRect", detail::titleButtonRectFor(s));
    setProperty("previousButtonRect", detail::previousButtonRectFor(s));
    setProperty("nextButtonRect", detail::nextButtonRectFor(s));
    setProperty("previousButtonGlyph", kPreviousGlyph);
    setProperty("nextButtonGlyph", kNextGlyph);
    setProperty("gridRect", detail::gridRectFor(s));
    setProperty("contentRect", detail::contentAreaFor(s));
    setProperty("previousVisibleMonth", d->previousVisibleMonth);
    setProperty("transitionVisibleMonth", d->transitionVisibleMonth);
    setProperty("committedVisibleMonth", d->visibleMonth);
    setProperty("monthTransitionProgress", d->monthTransitionProgress);
    setProperty("monthTransitionDirection", d->monthTransitionDirection);
    setProperty("previousContentLevel", QVariant::fromValue(d->previousContentLevel));
    setProperty("previousContentVisibleMonth", d->previousContentVisibleMonth);
    setProperty("contentTransitionProgress", d->contentTransitionProgress);
    setProperty("contentTransitionDirection", d->contentTransitionDirection);
    setProperty("dateCellRects", cellRects);
    setProperty("dateIndicatorRects", indicatorRects);
    setProperty("dateVisualStates", states);
    setProperty("contentCellRects", contentRects);
    setProperty("contentIndicatorRects", contentIndicators);
}

}  // namespace fluent::date_time
