/*
 * Draws a Button as a text link and opens its URL on click. Clicks go to openLink, which hands a
 * valid URL to QDesktopServices. The first successful open since setUrl marks the link traversed
 * and posts an accessibility state change, and setUrl clears traversed again. paintEvent draws
 * everything itself: a hover or pressed fill, the focus ring, accent-coloured centred text and an
 * optional hover underline.
 */
#include "kit/basicinput/hyperlink_button.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QPainter>

#include "kit/basicinput/hyperlink_button_accessible.h"

namespace fluent::basicinput {

HyperlinkButton::HyperlinkButton(const QString& text, QWidget* parent) : Button(text, parent) {
    detail::ensureHyperlinkButtonAccessible(this);
    setFluentStyle(Subtle);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &HyperlinkButton::openLink);
    // Applies the current theme once at construction through Button's handler.
    Button::onThemeChanged();
}

HyperlinkButton::~HyperlinkButton() = default;

void HyperlinkButton::setUrl(const QUrl& url) {
    if (url == m_url) return;
    // The old flag is passed so a traversed state change is posted only when it actually drops
    // back to false.
    const bool wasTraversed = m_traversed;
    m_url = url;
    m_traversed = false;
    detail::notifyHyperlinkChanged(this, wasTraversed);
    emit urlChanged();
}

void HyperlinkButton::setShowUnderline(bool on) {
    if (on == m_showUnderline) return;
    m_showUnderline = on;
    update();
    emit showUnderlineChanged();
}

void HyperlinkButton::onThemeChanged() {
    Button::onThemeChanged();
}

void HyperlinkButton::openLink() {
    // An invalid URL or a failed open leaves traversed unchanged.
    if (!m_url.isValid() || !QDesktopServices::openUrl(m_url)) return;
    // Later opens of the same URL post no further events.
    if (m_traversed) return;
    m_traversed = true;
    detail::notifyHyperlinkTraversed(this);
}

void HyperlinkButton::paintEvent(QPaintEvent*) {
    const ThemeColors& c = themeColors();
    const InteractionState state = effectiveButtonState(this, interactionState());
    QColor background;
    QColor textColor;
    // Rest and Disabled leave the background invalid, so no fill is drawn.
    switch (state) {
        case Hover:
            background = c.subtleSecondary, textColor = c.accentSecondary;
            break;
        case Pressed:
            background = c.subtleTertiary, textColor = c.accentTertiary;
            break;
        case Disabled:
            textColor = c.textDisabled;
            break;
        case Rest:
            textColor = c.accentDefault;
            break;
    }

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (background.isValid() && background.alpha() > 0) {
        const double r = radiusTokens().control;
        p.setPen(Qt::NoPen);
        p.setBrush(background);
        p.drawRoundedRect(QRectF(rect()), r, r);
    }
    paintButtonFocusRing(&p, this, cornerRadii());
    p.setFont(font());
    p.setPen(textColor);
    p.drawText(rect(), Qt::AlignCenter, text());
    if (m_showUnderline && state == Hover && !text().isEmpty()) {
        const QFontMetrics fm(font());
        const int advance = fm.horizontalAdvance(text());
        // Example: width 100 and advance 60 give a line from 20 to 80; height 32 and ascent 12
        // give y 24.
        const int x = (width() - advance) / 2;
        const int y = (height() + fm.ascent()) / 2 + 2;
        // Antialiasing is turned off so the underline stays a crisp line.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.drawLine(x, y, x + advance, y);
    }
}

}  // namespace fluent::basicinput
