/*
 * Implements a star rating widget that draws its stars as vector paths. A value of -1 means
 * unrated; otherwise it is a number up to maxRating, normally set in half-star steps. Mouse moves
 * turn x into a hover value through valueAt, which hit-tests the cells from starRect. A release
 * commits that value, and arrow keys step by halves. paintEvent chooses between the hover preview,
 * the placeholder and the value, and fills each star fully or clipped to a fraction. Setters
 * clamp, skip unchanged values, repaint, notify accessibility and emit. The constructor installs
 * the accessible factory so assistive tools see a slider.
 */
#include "kit/basicinput/rating_control.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "kit/accessibility/accessible_events.h"
#include "kit/basicinput/rating_toggle_accessible.h"
#include "kit/basicinput/role_font.h"
#include "kit/core/icon_catalog.h"
#include "kit/core/icon_font.h"
#include "kit/core/painting.h"

namespace fluent::basicinput {

namespace {

// Only measured, never painted: its icon-font advance and height size each cell, while starPath
// draws the star itself.
constexpr char16_t kStarGlyph = 0xE734;

bool same(double a, double b) {
    // qFuzzyCompare is relative and fails near zero, e.g. 0 against 1e-20. Shifting by 2 moves the
    // whole range from -1 to max above 1, so -1 becomes 1 and 0 becomes 2.
    return qFuzzyCompare(a + 2.0, b + 2.0);  // values start at -1
}

// Ten points alternate between the outer and inner radius every 36 degrees, starting straight up.
// Example: starSize 16 in a 16x16 cell gives an outer radius of 7.52 and an inner radius of about
// 3.61.
QPainterPath starPath(const QRectF& cell, int starSize) {
    const double outer = std::min({double(std::max(starSize, 1)), cell.width(), cell.height()}) * 0.47;
    const double inner = 0.48 * outer;
    const QPointF c = cell.center();
    QPainterPath path;
    for (int k = 0; k < 10; ++k) {
        const double angle = k * std::numbers::pi / 5 - std::numbers::pi / 2;
        const double r = k % 2 == 0 ? outer : inner;
        const QPointF point(c.x() + r * std::cos(angle), c.y() + r * std::sin(angle));
        if (k == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

}  // namespace

RatingControl::RatingControl(QWidget* parent) : QWidget(parent) {
    // Installed before any accessible interface for this widget can be requested.
    detail::installRatingControlToggleSwitchAccessibleFactory();
    setAttribute(Qt::WA_Hover);
    // Mouse tracking delivers move events with no button held, which the hover preview depends on.
    setAttribute(Qt::WA_MouseTracking);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    applyFontRole();
}

RatingControl::~RatingControl() = default;

QFont RatingControl::roleFont(Typography::FontRole role) const {
    QFont font = typographyFont(typography(role));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(
        QFont::StyleStrategy(QFont::PreferQuality | QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    return font;
}

void RatingControl::applyFontRole() {
    setFont(roleFont(m_fontRole));
}

void RatingControl::notifyValue() {
    // Assistive tools see an unrated control (-1) as 0.
    accessibility::detail::notifyValueChanged(this, QVariant(std::max(m_value, 0.0)));
}

void RatingControl::setValue(double value) {
    // NaN is dropped because std::clamp cannot order it. Other values are clamped but not rounded,
    // so 2.3 stays 2.3.
    if (std::isnan(value)) return;
    value = std::clamp(value, -1.0, double(m_maxRating));
    if (same(value, m_value)) return;
    m_value = value;
    update();
    notifyValue();
    emit valueChanged(value);
}

void RatingControl::setPlaceholderValue(double value) {
    if (std::isnan(value)) return;
    // The placeholder's floor is 0, so unlike the value it is never "not rated".
    value = std::clamp(value, 0.0, double(m_maxRating));
    if (same(value, m_placeholderValue)) return;
    m_placeholderValue = value;
    update();
    emit placeholderValueChanged(value);
}

void RatingControl::setCaption(const QString& caption) {
    if (caption == m_caption) return;
    m_caption = caption;
    updateGeometry();
    update();
    // The caption also serves as the accessible description when none is set; see
    // RatingControlAccessible::text.
    accessibility::detail::notifyAccessibleEvent(this, QAccessible::DescriptionChanged);
    emit captionChanged(caption);
}

void RatingControl::setIsClearEnabled(bool enabled) {
    if (enabled == m_isClearEnabled) return;
    m_isClearEnabled = enabled;
    // A value notice is sent although the value is unchanged. The accessible interface's
    // canDecrease reads this flag.
    notifyValue();
    emit isClearEnabledChanged(enabled);
}

void RatingControl::setIsReadOnly(bool readOnly) {
    if (readOnly == m_isReadOnly) return;
    m_isReadOnly = readOnly;
    setCursor(readOnly ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // Dropping the hover preview and any pending press means a release after this cannot change
    // the value.
    if (readOnly) {
        m_hoverValue = -1;
        m_pressed = false;
    }
    update();
    // Both readOnly and editable are flagged as changed so tools re-read the pair.
    QAccessible::State changes;
    changes.readOnly = true;
    changes.editable = true;
    accessibility::detail::notifyStateChanged(this, changes);
    emit isReadOnlyChanged(readOnly);
}

void RatingControl::setMaxRating(int rating) {
    rating = std::clamp(rating, 1, kMaxRatingLimit);
    if (rating == m_maxRating) return;
    m_maxRating = rating;
    // Cut without emitting valueChanged, e.g. value 4.5 with max set to 3 becomes 3.
    m_value = std::min(m_value, double(rating));
    m_placeholderValue = std::min(m_placeholderValue, double(rating));
    updateGeometry();
    update();
    notifyValue();
    emit maxRatingChanged(rating);
}

void RatingControl::setStarSize(int size) {
    if (size == m_starSize) return;
    m_starSize = size;
    updateGeometry();
    update();
    emit starSizeChanged(size);
}

void RatingControl::setFontRole(Typography::FontRole role) {
    if (role == m_fontRole) return;
    m_fontRole = role;
    applyFontRole();
    updateGeometry();
    update();
    emit fontRoleChanged();
}

void RatingControl::setCaptionFontRole(Typography::FontRole role) {
    if (role == m_captionFontRole) return;
    m_captionFontRole = role;
    updateGeometry();
    update();
    emit captionFontRoleChanged();
}

QSize RatingControl::cellSize() const {
    const int size = std::max(m_starSize, 1);
    const QFont font = iconFont(size);
    const QFontMetricsF metrics(font);
    const QString glyph = iconGlyph(QString(QChar(kStarGlyph)), size);
    // Each cell is at least starSize in both directions, and larger when the glyph's metrics are.
    return QSize(std::max(int(std::ceil(metrics.horizontalAdvance(glyph))), m_starSize),
                 std::max(int(std::ceil(metrics.height())), m_starSize));
}

QRect RatingControl::starRect(int index) const {
    const QSize cell = cellSize();
    // Cells run left to right with spacing between them, e.g. cell 16 and spacing 4 put star 2 at
    // x = 40. The cell is then mirrored for right-to-left.
    const QRect logical(index * (cell.width() + m_itemSpacing), 0, cell.width(), cell.height());
    return QStyle::visualRect(layoutDirection(), rect(), logical);
}

// Example with 16 px cells and spacing 4: x = 45 lies in star 2 (40..55), whose centre is 48, so
// the result is 2.5, and x = 52 gives 3. A point exactly on the centre counts as the trailing
// half.
double RatingControl::valueAt(int x) const {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < m_maxRating; ++i) {
        const QRect cell = starRect(i);
        if (x < cell.left() || x > cell.right()) continue;
        const double centre = cell.left() + cell.width() / 2.0;
        const bool leading = rtl ? x > centre : x < centre;
        return leading ? i + 0.5 : i + 1.0;
    }
    // Falling out of the loop means x is in a gap, before the first star or past the last; only
    // past the last yields maxRating.
    const QRect last = starRect(m_maxRating - 1);
    const bool beyond = rtl ? x < last.left() : x > last.right();
    return beyond ? m_maxRating : 0.0;
}

int RatingControl::starsWidth() const {
    // Example: five 16 px stars with spacing 4 give 80 + 16 = 96.
    return m_maxRating * cellSize().width() + (m_maxRating - 1) * m_itemSpacing;
}

QSize RatingControl::minimumSizeHint() const {
    return QSize(starsWidth(), cellSize().height());
}

QSize RatingControl::sizeHint() const {
    const QSize stars = minimumSizeHint();
    if (m_caption.isEmpty()) return stars;
    const QFontMetrics metrics(font());
    // The caption is added with two spacings, matching where paintEvent places it.
    return QSize(stars.width() + metrics.horizontalAdvance(m_caption) + 2 * m_itemSpacing,
                 std::max(stars.height(), metrics.height()));
}

void RatingControl::onThemeChanged() {
    // Re-reads the typography, which the theme may have changed.
    applyFontRole();
    update();
}

void RatingControl::mouseMoveEvent(QMouseEvent* event) {
    if (!m_isReadOnly) {
        // Not tracked when read-only. A result of 0 over a gap is stored but never previewed,
        // since paintEvent requires a value above 0.
        const double hover = valueAt(event->position().toPoint().x());
        if (!same(hover, m_hoverValue)) {
            m_hoverValue = hover;
            update();
        }
    }
    QWidget::mouseMoveEvent(event);
}

void RatingControl::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    QWidget::enterEvent(event);
}

void RatingControl::leaveEvent(QEvent* event) {
    m_hovered = false;
    // Clearing the hover value makes the next paint fall back to the value or the placeholder.
    m_hoverValue = -1;
    update();
    QWidget::leaveEvent(event);
}

void RatingControl::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // A click takes focus but clears the keyboard flag, so no focus ring appears.
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    m_keyboardFocus = false;
    // In read-only mode a press still focuses but does not arm the release.
    if (!m_isReadOnly) m_pressed = true;
    update();
    event->accept();
}

void RatingControl::mouseReleaseEvent(QMouseEvent* event) {
    // A release only commits after a matching left-button press on an editable control.
    if (!m_pressed || m_isReadOnly || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    double v = valueAt(event->position().toPoint().x());
    // 0 (a gap, or before the first star) commits nothing.
    if (v > 0) {
        if (m_isClearEnabled && same(v, m_value)) v = -1;  // clicking the current value clears it
        setValue(v);
    }
    event->accept();
}

void RatingControl::keyPressEvent(QKeyEvent* event) {
    if (!isEnabled() || m_isReadOnly) return QWidget::keyPressEvent(event);
    m_keyboardFocus = true;
    update();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Without clearing, the lowest reachable rating is half a star.
    const double cleared = m_isClearEnabled ? -1.0 : 0.5;
    double step = 0;
    switch (event->key()) {
        case Qt::Key_Home:
            setValue(cleared);
            event->accept();
            return;
        case Qt::Key_End:
            setValue(m_maxRating);
            event->accept();
            return;
        case Qt::Key_Up:
            step = 0.5;
            break;
        case Qt::Key_Down:
            step = -0.5;
            break;
        case Qt::Key_Right:
            step = rtl ? -0.5 : 0.5;
            break;
        case Qt::Key_Left:
            step = rtl ? 0.5 : -0.5;
            break;
        default:
            return QWidget::keyPressEvent(event);
    }
    // Unrated counts as 0. Examples: unrated plus Right gives 0.5. Value 0.5 plus Down gives 0,
    // which becomes the cleared value. Up at the maximum is held at maxRating.
    const double result = std::max(m_value, 0.0) + step;
    setValue(result > 0 ? std::min(result, double(m_maxRating)) : cleared);
    event->accept();
}

void RatingControl::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The flag comes from the focus reason combined with its previous value, and paintEvent then
    // shows or hides the ring.
    m_keyboardFocus = detail::keyboardFocusAfter(event->reason(), m_keyboardFocus);
    update();
}

void RatingControl::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void RatingControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& c = themeColors();
    const bool enabled = isEnabled();
    // The preview needs the pointer over a star cell, not a gap, and an editable control.
    const bool preview = m_hovered && !m_isReadOnly && m_hoverValue > 0;
    const bool placeholder = !preview && m_value < 0;
    const double shown = preview ? m_hoverValue : (placeholder ? m_placeholderValue : m_value);
    QColor fill = c.accentDefault;
    // Disabled wins over everything else; the placeholder uses a muted accent and the preview the
    // secondary accent.
    if (!enabled)
        fill = c.textDisabled;
    else if (placeholder)
        fill = c.accentDisabled;
    else if (preview)
        fill = c.accentSecondary;
    const QColor outline = enabled ? c.strokeSecondary : c.textDisabled;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The pen width scales with star size, e.g. 16 / 12 = 1.33, with a floor of 1.25.
    QPen outlinePen(outline, std::max(m_starSize / 12.0, 1.25), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    for (int i = 0; i < m_maxRating; ++i) {
        const QRectF cell = starRect(i);
        const QPainterPath path = starPath(cell, m_starSize);
        // The filled fraction of star i, e.g. shown = 2.5 gives 1, 1, 0.5, 0, 0.
        const double f = std::min(std::max(shown - i, 0.0), 1.0);
        // Full stars are filled without an outline; partial and empty stars are outlined first.
        if (f >= 1.0) {
            p.fillPath(path, fill);
            continue;
        }
        p.strokePath(path, outlinePen);
        if (f > 0) {
            p.save();
            const double part = cell.width() * f;
            // The partial fill is clipped from the leading edge: the left in left-to-right, the
            // right in right-to-left.
            p.setClipRect(rtl ? QRectF(cell.right() - part, cell.top(), part, cell.height())
                              : QRectF(cell.left(), cell.top(), part, cell.height()));
            p.fillPath(path, fill);
            p.restore();
        }
    }

    if (!m_caption.isEmpty()) {
        // This equals starsWidth plus two spacings, the same room sizeHint reserves before the
        // caption.
        const int left = (m_maxRating + 1) * m_itemSpacing + m_maxRating * cellSize().width();
        const QRect logical(left, 0, width() - left, height());
        p.setFont(roleFont(m_captionFontRole));
        p.setPen(enabled ? c.textSecondary : c.textDisabled);
        p.drawText(QStyle::visualRect(layoutDirection(), rect(), logical),
                   int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter)), m_caption);
    }

    if (enabled && hasFocus() && m_keyboardFocus) {
        // The ring surrounds the stars only, not the caption.
        const QRect area = QStyle::visualRect(layoutDirection(), rect(), QRect(0, 0, starsWidth(), height()));
        paintFocusRing(&p, QRectF(area).adjusted(1, 1, -1, -1), radiusTokens().control, c);
    }
}

}  // namespace fluent::basicinput
