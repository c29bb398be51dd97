/*
 * Adds a second, smaller line of text under a Button's title. With secondary text set, contentRect
 * shrinks the title to one line in the upper part of a vertically centred two-line block, and
 * sizeHint grows to fit both lines. paintEvent lets Button paint first, then draws the second line
 * in the Caption font just below that title rect. With empty secondary text each override falls
 * back to Button's behaviour.
 */
#include "kit/basicinput/compound_button.h"

#include <QFontMetrics>
#include <QPainter>
#include <QtMath>
#include <algorithm>

#include "kit/core/painting.h"

namespace fluent::basicinput {

namespace {
// Used both for centring in contentRect and for placing the line in paintEvent, so a change moves
// both together.
constexpr int kLineGap = 4;      // between title and second line
constexpr int kSideMargin = 16;  // second line inset on each side
}  // namespace

CompoundButton::CompoundButton(QWidget* parent) : Button(parent) {
    setObjectName(QStringLiteral("fluentCompoundButton"));
    setFluentSize(Large);
}

CompoundButton::~CompoundButton() = default;

QFont CompoundButton::secondaryFont() const {
    return typographyFont(typography(Typography::FontRole::Caption));
}

void CompoundButton::setSecondaryText(const QString& text) {
    if (text == m_secondaryText) return;
    // Must run before m_secondaryText is overwritten, since it compares against the old text; a
    // description set elsewhere is kept.
    if (accessibleDescription().isEmpty() || accessibleDescription() == m_secondaryText) setAccessibleDescription(text);
    m_secondaryText = text;
    updateGeometry();
    update();
    emit secondaryTextChanged(text);
}

QRectF CompoundButton::contentRect(const QRectF& inner) const {
    if (m_secondaryText.isEmpty()) return Button::contentRect(inner);
    const double h1 = QFontMetricsF(font()).height();
    const double h2 = QFontMetricsF(secondaryFont()).height();
    // Example: inner height 48, h1 20, h2 16 gives a block of 40, a top offset of 4 and a title
    // slice from 4 to 24.
    return QRectF(inner.left(), inner.top() + (inner.height() - (h1 + h2 + kLineGap)) * 0.5, inner.width(), h1);
}

QSize CompoundButton::sizeHint() const {
    QSize hint = Button::sizeHint();
    if (m_secondaryText.isEmpty()) return hint;
    const QFontMetrics fm2(secondaryFont());
    const int h1 = QFontMetrics(font()).height();
    // Rounded up, so that the second line at its hinted width is not elided.
    const int advance = qCeil(QFontMetricsF(secondaryFont()).horizontalAdvance(m_secondaryText));
    hint.setWidth(std::max(hint.width(), advance + 2 * kSideMargin));
    // Title 20 and caption 16 give 4 + 16 + 20 + 16 = 56; small fonts are held at 48.
    hint.setHeight(std::max(kLineGap + fm2.height() + h1 + 16, 48));
    return hint;
}

void CompoundButton::onThemeChanged() {
    Button::onThemeChanged();
    updateGeometry();
}

void CompoundButton::paintEvent(QPaintEvent* event) {
    Button::paintEvent(event);
    if (m_secondaryText.isEmpty()) return;

    const ThemeColors& c = themeColors();
    const bool disabled = !isEnabled() || interactionState() == Disabled;
    InteractionState state = interactionState();
    // A Rest state is refined from the down and under-mouse flags, so the colour and the press
    // offset below follow them.
    if (state == Rest) state = isDown() ? Pressed : testAttribute(Qt::WA_UnderMouse) ? Hover : Rest;
    QColor color;
    if (disabled) {
        color = c.textDisabled;
    } else if (criticalOnHover() && (state == Hover || state == Pressed)) {
        color = c.textOnAccent;
    } else if (fluentStyle() == Accent || (fluentStyle() == Standard && isCheckable() && isChecked())) {
        color = c.textOnAccent;
        color.setAlpha(220);
    } else {
        color = c.textSecondary;
    }

    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setOpacity(contentOpacity());
    const QFont f = secondaryFont();
    p.setFont(f);
    p.setPen(color);
    QRectF frame = QRectF(rect());
    // The frame moves before contentRect, so the line's position keeps following the title.
    if (!disabled && state == Pressed && fluentStyle() != Subtle) frame.translate(0, 0.5);
    const QRectF title = contentRect(frame);
    const QFontMetrics fm2(f);
    // Example: width 100 gives a 68 px line starting at x 16; narrow widgets clamp the width to 0.
    const QRectF line(frame.left() + kSideMargin, title.bottom() + kLineGap,
                      std::max(frame.width() - 2 * kSideMargin, 0.0), fm2.height());
    // Elided to the line's width, so overflow ends in an ellipsis rather than running into the
    // side margins.
    const QString elided = fm2.elidedText(m_secondaryText, Qt::ElideRight, std::max(0, qRound(line.width())));
    p.drawText(line, Qt::AlignCenter | Qt::TextSingleLine, elided);
}

}  // namespace fluent::basicinput
