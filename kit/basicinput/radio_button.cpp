/*
 * Paints a radio button itself rather than through the platform style: a round indicator at the
 * leading edge, the text after a gap, and a focus ring only when the focus cue reports keyboard
 * focus. The constructor creates an animation on the checkProgress property. nextCheckState starts
 * it only when the button goes from unchecked to checked, and paintEvent reads that progress to
 * fade and grow the dot. Size setters call updateGeometry so layouts requery sizeHint, which adds
 * edge margins, gap and text advance to the circle size. Mouse, key and focus-in events feed the
 * focus cue, which paintEvent consults for the ring.
 */
#include "kit/basicinput/radio_button.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStyle>
#include <algorithm>

#include "kit/core/motion_policy.h"
#include "kit/core/painting.h"

namespace fluent::basicinput {

RadioButton::RadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
    setAttribute(Qt::WA_Hover);
    m_textFont = typographyFont(typography(Typography::FontRole::Body));
    // The base widget's font is set as well, so anything that reads font() agrees with m_textFont.
    QWidget::setFont(m_textFont);
    const MotionTokens motion = motionTokens();
    // Parented to the button, so it is deleted with it; it drives the checkProgress property,
    // whose setter repaints on every frame.
    m_checkAnimation = new QPropertyAnimation(this, "checkProgress", this);
    m_checkAnimation->setDuration(motion.fastDuration);
    m_checkAnimation->setEasingCurve(motion.easeOutCubic);
}

RadioButton::RadioButton(QWidget* parent) : RadioButton(QString(), parent) {}

RadioButton::~RadioButton() = default;

void RadioButton::setCheckProgress(double progress) {
    m_checkProgress = progress;
    update();
}

void RadioButton::setDotScale(double scale) {
    if (qFuzzyCompare(scale, m_dotScale)) return;
    m_dotScale = scale;
    update();
}

void RadioButton::setCircleSize(int size) {
    if (size == m_circleSize) return;
    m_circleSize = size;
    updateGeometry();
    update();
    emit circleSizeChanged();
}

void RadioButton::setTextGap(int gap) {
    if (gap == m_textGap) return;
    m_textGap = gap;
    updateGeometry();
    update();
    emit textGapChanged();
}

void RadioButton::setTextFont(const QFont& font) {
    if (font == m_textFont) return;
    m_textFont = font;
    QWidget::setFont(font);
    updateGeometry();
    update();
    emit textFontChanged();
}

// Example: circle 20, margin 8, gap 8 and text 50 px wide give width 20 + 16 + 8 + 50 = 94; an
// empty text drops the gap and advance. Height is the larger of circle and font height, plus
// spacing8 above and below.
QSize RadioButton::sizeHint() const {
    const QFontMetrics fm(m_textFont);
    int width = m_circleSize + 2 * kEdgeMargin;
    if (!text().isEmpty()) width += m_textGap + fm.horizontalAdvance(text());
    return QSize(width, std::max(m_circleSize, fm.height()) + 2 * SpacingTokens{}.spacing8);
}

QSize RadioButton::minimumSizeHint() const {
    // The minimum equals the preferred size, so a layout never squeezes the button below its
    // circle and full text.
    return sizeHint();
}

// Requests a new layout pass and a repaint so the new theme's colours and metrics are picked up.
void RadioButton::onThemeChanged() {
    updateGeometry();
    update();
}

void RadioButton::nextCheckState() {
    // Captured before the base class toggles, so the check below can tell a fresh check from a
    // click on an already checked button.
    const bool wasChecked = isChecked();
    QRadioButton::nextCheckState();
    // Only unchecked to checked animates. A checked radio button clicked again stays checked and
    // returns here. Programmatic setChecked never passes through this method, so it shows the dot
    // at the current progress without animating.
    if (wasChecked || !isChecked() || !m_checkAnimation) return;
    m_checkAnimation->stop();
    // Restarting from 0 each time means a quick repeat begins from an empty dot, not from wherever
    // the last run stopped.
    m_checkAnimation->setStartValue(0.0);
    m_checkAnimation->setEndValue(1.0);
    startAnimation(m_checkAnimation, motionTokens().fastDuration, true, QAbstractAnimation::KeepWhenStopped);
}

void RadioButton::mousePressEvent(QMouseEvent* event) {
    // The cue sees the press before the base handler, which may move focus to this button.
    m_focusCue.observe(event);
    update();
    QRadioButton::mousePressEvent(event);
}

void RadioButton::keyPressEvent(QKeyEvent* event) {
    m_focusCue.observe(event);
    update();
    QRadioButton::keyPressEvent(event);
}

void RadioButton::focusInEvent(QFocusEvent* event) {
    // The base handler runs first so hasFocus() is already true when the cue records how focus
    // arrived.
    QRadioButton::focusInEvent(event);
    m_focusCue.observe(event);
    update();
}

void RadioButton::focusOutEvent(QFocusEvent* event) {
    QRadioButton::focusOutEvent(event);
    update();
}

void RadioButton::paintEvent(QPaintEvent*) {
    const ThemeColors& c = themeColors();
    const bool enabled = isEnabled();
    const bool hovered = testAttribute(Qt::WA_UnderMouse);
    const bool down = isDown();
    const bool checked = isChecked();

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Vertically centred, e.g. height 36 and circle 20 give top 8. visualRect mirrors it to the
    // right edge in right-to-left layouts.
    const QRectF circle(QStyle::visualRect(
        layoutDirection(), rect(), QRect(kEdgeMargin, (height() - m_circleSize) / 2, m_circleSize, m_circleSize)));

    // Stroke starts transparent, so a checked, enabled button is drawn as a solid accent disc with
    // no outline.
    QColor fill, stroke(Qt::transparent), dot;
    if (!enabled) {
        fill = c.controlDisabled;
        stroke = c.strokeDivider;
        dot = c.textDisabled;
    } else if (checked) {
        fill = down ? c.accentTertiary : hovered ? c.accentSecondary : c.accentDefault;
        dot = c.textOnAccent;
    } else {
        fill = down ? c.controlTertiary : hovered ? c.controlSecondary : c.controlDefault;
        stroke = c.strokeStrong;  // a round outline needs the strong stroke to read at rest
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(circle);
    if (stroke != QColor(Qt::transparent)) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(stroke, 1.0));
        // Inset by half a pixel so the 1 px pen, centred on the path, lies inside the filled
        // circle on whole pixels.
        p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    }

    if (checked) {
        // The dot grows under the pointer and shrinks while pressed.
        double diameter = m_circleSize * 0.4;
        if (enabled && down)
            diameter *= 0.85;
        else if (enabled && hovered)
            diameter *= 1.15;
        // Worked numbers: circle 20 gives 8; hovered, 9.2. At checkProgress 0 the dot is half that
        // and fully transparent; at 1 it reaches full size and opacity.
        diameter *= m_dotScale * (0.5 + 0.5 * m_checkProgress);
        p.save();
        // Clamped because checkProgress is a writable property with no range check on its setter.
        p.setOpacity(std::clamp(m_checkProgress, 0.0, 1.0));
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        p.drawEllipse(circle.center(), diameter / 2, diameter / 2);
        p.restore();
    }

    if (!text().isEmpty()) {
        p.setFont(m_textFont);
        p.setPen(enabled ? c.textPrimary : c.textDisabled);
        QRect textRect = rect();
        // The text starts after margin, circle and gap and ends one margin before the right edge,
        // then the rectangle and alignment are mirrored together for right-to-left.
        textRect.setLeft(textRect.left() + kEdgeMargin + m_circleSize + m_textGap);
        textRect.setRight(textRect.right() - kEdgeMargin);
        textRect = QStyle::visualRect(layoutDirection(), rect(), textRect);
        p.drawText(textRect, int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter)), text());
    }

    // A ring is drawn only for focus the cue marks as keyboard focus, so clicking the button does
    // not show it.
    if (enabled && hasFocus() && m_focusCue.active()) {
        paintFocusRing(&p, QRectF(rect()).adjusted(1, 1, -1, -1), radiusTokens().control, c);
    }
}

bool RadioButton::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

}  // namespace fluent::basicinput
