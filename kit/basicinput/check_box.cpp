/*
 * Paints a check box by hand from theme colours, radius and spacing tokens: an optional hover
 * background, a rounded box, a mark glyph, label text and a focus ring. User toggles go through
 * nextCheckState, which restarts an animation of checkProgress from 0 to 1. paintEvent reads that
 * value to fade the mark in and, for Checked only, grow it. Mouse presses, key presses and
 * focus-in are passed to the focus cue, which decides whether the ring is drawn.
 */
#include "kit/basicinput/check_box.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStyle>
#include <algorithm>

#include "kit/core/icon_font.h"
#include "kit/core/motion_policy.h"
#include "kit/core/painting.h"

namespace fluent::basicinput {

// WA_Hover makes enter and leave trigger repaints, so the WA_UnderMouse test in paintEvent stays
// current.
CheckBox::CheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::ArrowCursor);
    setFont(typographyFont(typography(Typography::FontRole::Body)));
    const MotionTokens motion = motionTokens();
    // The animation is a child of the widget and drives the checkProgress property declared for
    // it.
    m_checkAnimation = new QPropertyAnimation(this, "checkProgress", this);
    m_checkAnimation->setDuration(motion.fastDuration);
    m_checkAnimation->setEasingCurve(motion.easeOutCubic);
}

CheckBox::CheckBox(QWidget* parent) : CheckBox(QString(), parent) {}

CheckBox::~CheckBox() = default;

void CheckBox::setCheckProgress(double progress) {
    m_checkProgress = progress;
    update();
}

// Box size, margin and gap all feed sizeHint, so each change calls updateGeometry. Equal values
// return early and emit nothing.
void CheckBox::setBoxSize(int size) {
    if (size == m_boxSize) return;
    m_boxSize = size;
    updateGeometry();
    update();
    emit boxSizeChanged();
}

void CheckBox::setBoxMargin(int margin) {
    if (margin == m_boxMargin) return;
    m_boxMargin = margin;
    updateGeometry();
    update();
    emit boxMarginChanged();
}

void CheckBox::setTextGap(int gap) {
    if (gap == m_textGap) return;
    m_textGap = gap;
    updateGeometry();
    update();
    emit textGapChanged();
}

void CheckBox::setHoverBackgroundEnabled(bool enabled) {
    if (enabled == m_hoverBackgroundEnabled) return;
    m_hoverBackgroundEnabled = enabled;
    update();
    emit hoverBackgroundEnabledChanged();
}

QSize CheckBox::sizeHint() const {
    const QFontMetrics fm(font());
    // With the default box of 20 and margin of 8, an empty label gives width 36. A label 50 px
    // wide adds the gap and its advance: 36 + 8 + 50 = 94.
    int width = m_boxSize + 2 * m_boxMargin;
    if (!text().isEmpty()) width += m_textGap + fm.horizontalAdvance(text());
    // Height is the taller of the box and the font's line, plus spacing8 above and below.
    const int height = std::max(m_boxSize, fm.height()) + 2 * SpacingTokens{}.spacing8;
    return QSize(width, height);
}

// The minimum equals the hint, so layouts never squeeze the label below its full width.
QSize CheckBox::minimumSizeHint() const {
    return sizeHint();
}

void CheckBox::onThemeChanged() {
    updateGeometry();
    update();
}

// The base class flips or cycles the check state first, so paintEvent already sees the new state
// when the mark restarts from progress 0. A programmatic setChecked does not call this, so it does
// not animate.
void CheckBox::nextCheckState() {
    QCheckBox::nextCheckState();
    if (!m_checkAnimation) return;
    m_checkAnimation->stop();
    m_checkAnimation->setStartValue(0.0);
    m_checkAnimation->setEndValue(1.0);
    // KeepWhenStopped keeps the member animation alive, so it is reused on every toggle.
    startAnimation(m_checkAnimation, motionTokens().fastDuration, true, QAbstractAnimation::KeepWhenStopped);
}

// Each press is reported to the focus cue before the base class handles it, and the repaint shows
// any change in whether the ring is visible.
void CheckBox::mousePressEvent(QMouseEvent* event) {
    m_focusCue.observe(event);
    update();
    QCheckBox::mousePressEvent(event);
}

void CheckBox::keyPressEvent(QKeyEvent* event) {
    m_focusCue.observe(event);
    update();
    QCheckBox::keyPressEvent(event);
}

void CheckBox::focusInEvent(QFocusEvent* event) {
    QCheckBox::focusInEvent(event);
    m_focusCue.observe(event);
    update();
}

// The ring needs hasFocus, so losing focus only has to repaint.
void CheckBox::focusOutEvent(QFocusEvent* event) {
    QCheckBox::focusOutEvent(event);
    update();
}

void CheckBox::paintEvent(QPaintEvent*) {
    const ThemeColors& c = themeColors();
    const double r = radiusTokens().control;
    const bool enabled = isEnabled();
    const bool hovered = testAttribute(Qt::WA_UnderMouse);
    const bool down = isDown();
    const Qt::CheckState state = checkState();

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Hover background, box, stroke, mark, text and focus ring are painted in that order, so the
    // ring always lands on top.
    if (enabled && hovered && m_hoverBackgroundEnabled) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.subtleSecondary);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), r, r);
    }

    // The box is centred vertically, for example at top 8 for a height of 36 and a box of 20.
    // visualRect mirrors it to the right edge in right-to-left layouts.
    const QRect boxInt = QStyle::visualRect(layoutDirection(), rect(),
                                            QRect(m_boxMargin, (height() - m_boxSize) / 2, m_boxSize, m_boxSize));
    const QRectF box(boxInt);

    // The stroke starts transparent, so an enabled box that is checked or partially checked has no
    // outline.
    QColor fill, stroke(Qt::transparent), mark;
    if (!enabled) {
        fill = c.controlDisabled;
        stroke = c.strokeDivider;
        mark = c.textDisabled;
    } else if (state != Qt::Unchecked) {
        // Pressed takes priority over hovered, and hovered over rest.
        fill = down ? c.accentTertiary : hovered ? c.accentSecondary : c.accentDefault;
        mark = c.textOnAccent;
    } else {
        fill = down ? c.controlTertiary : hovered ? c.controlSecondary : c.controlDefault;
        stroke = hovered ? c.strokeStrong : c.strokeDefault;
    }

    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, r, r);
    // The 1 px outline is inset by half a pixel so it lands on whole pixels inside the box.
    if (stroke != QColor(Qt::transparent)) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(stroke, 1.0));
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    }

    // Both Checked and PartiallyChecked draw a mark, with opacity equal to checkProgress. Its
    // default of 1.0 shows a state that was set without animation at full strength.
    if (state != Qt::Unchecked) {
        p.save();
        p.setPen(mark);
        p.setOpacity(m_checkProgress);
        if (state == Qt::Checked) {
            // Checked grows about the box centre: 0.8 at progress 0, 0.9 at 0.5, 1.0 at the end.
            // PartiallyChecked only fades.
            const double scale = 0.8 + 0.2 * m_checkProgress;
            p.translate(box.center());
            p.scale(scale, scale);
            p.translate(-box.center());
        }
        drawIconGlyph(&p, box, state == Qt::Checked ? QString(QChar(0xE73E)) : QString(QChar(0xE738)), 12,
                      Qt::AlignCenter);
        p.restore();
    }

    if (!text().isEmpty()) {
        p.setFont(font());
        p.setPen(enabled ? c.textPrimary : c.textDisabled);
        // The label starts past the margin, box and gap, and ends one margin before the right
        // edge. The rectangle and its alignment are then mirrored for right-to-left layouts.
        QRect textRect = rect();
        textRect.setLeft(textRect.left() + m_boxMargin + m_textGap + m_boxSize);
        textRect.setRight(textRect.right() - m_boxMargin);
        textRect = QStyle::visualRect(layoutDirection(), rect(), textRect);
        p.drawText(textRect, int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter)), text());
    }

    // The ring is drawn only when enabled, focused and the cue is active, inset by 1 px.
    if (enabled && hasFocus() && m_focusCue.active()) {
        paintFocusRing(&p, QRectF(rect()).adjusted(1, 1, -1, -1), r, c);
    }
}

bool CheckBox::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

}  // namespace fluent::basicinput
