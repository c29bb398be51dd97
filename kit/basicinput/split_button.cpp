/*
 * Draws and drives a button split into a primary part that clicks like the base Button and a
 * secondary part, secondaryWidth pixels wide at the trailing edge, that opens the menu held by
 * m_menuLink. Mouse moves, presses and releases classify the pointer with partAt into hoveredPart
 * and pressedPart, which painting reads; a press also starts a bounce animation of that part. A
 * secondary press is swallowed and the menu opens on a release over the same part; Alt+Down or F4
 * open it from the keyboard. The menu link's callbacks set the open state through setOpen and emit
 * menuChanged.
 */
#include "kit/basicinput/split_button.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "kit/accessibility/accessible_events.h"
#include "kit/basicinput/menu_button_accessible.h"
#include "kit/core/icon_font.h"
#include "kit/core/motion_policy.h"
#include "kit/core/painting.h"

namespace fluent::basicinput {

namespace {

constexpr char16_t kChevronDownGlyph = 0xE70D;
constexpr int kChevronPixelSize = 12;

}  // namespace

SplitButton::SplitButton(const QString& text, QWidget* parent)
    : Button(text, parent),
      m_menuLink(
          this, [this](bool open) { setOpen(open); }, [this] { emit menuChanged(); }) {
    detail::ensureMenuButtonAccessible(this);
    // Mouse tracking delivers moves with no button held, so hoveredPart follows the pointer across
    // the divider.
    setAttribute(Qt::WA_MouseTracking);
    m_partAnimation = new QVariantAnimation(this);
    // Progress runs from 0 to 1 and is only stored and repainted here; when the animation
    // finishes, progress and animatedPart are reset so no part stays offset.
    connect(m_partAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_partProgress = value.toDouble();
        update();
    });
    connect(m_partAnimation, &QVariantAnimation::finished, this, [this] {
        m_partProgress = 0;
        m_animatedPart = NoPart;
        update();
    });
}

SplitButton::~SplitButton() = default;

void SplitButton::setMenu(QMenu* menu) {
    m_menuLink.setMenu(menu);
}

void SplitButton::setOpen(bool open) {
    if (open == m_isOpen) return;
    m_isOpen = open;
    update();
    accessibility::detail::notifyExpandedStateChanged(this);
    emit openChanged();
}

void SplitButton::setSecondaryWidth(int width) {
    if (width == m_secondaryWidth) return;
    m_secondaryWidth = width;
    // updateGeometry is needed because sizeHint adds the secondary width.
    updateGeometry();
    update();
    emit secondaryWidthChanged();
}

QRect SplitButton::secondaryRect() const {
    // visualRect mirrors the part under right-to-left layout: a 120 px button with the default 32
    // gets x 88..119 left-to-right and 0..31 right-to-left.
    return QStyle::visualRect(layoutDirection(), rect(),
                              QRect(width() - m_secondaryWidth, 0, m_secondaryWidth, height()));
}

QRect SplitButton::primaryRect() const {
    return QStyle::visualRect(layoutDirection(), rect(), QRect(0, 0, width() - m_secondaryWidth, height()));
}

SplitButton::Part SplitButton::partAt(const QPoint& point) const {
    // Points outside the widget are NoPart; every other point not in the secondary rect is
    // Primary.
    if (!rect().contains(point)) return NoPart;
    return secondaryRect().contains(point) ? Secondary : Primary;
}

void SplitButton::startBounce(Part part) {
    // A press outside the widget (NoPart) starts no bounce.
    if (!m_partAnimation || part == NoPart) return;
    const MotionTokens motion = motionTokens();
    m_animatedPart = part;
    m_partAnimation->stop();
    m_partAnimation->setDuration(motion.slowDuration);
    m_partAnimation->setEasingCurve(motion.easeOutCubic);
    m_partAnimation->setStartValue(0.0);
    m_partAnimation->setEndValue(1.0);
    startAnimation(m_partAnimation, motion.slowDuration, true);
}

void SplitButton::mouseMoveEvent(QMouseEvent* event) {
    const Part part = partAt(event->position().toPoint());
    if (part != m_hoveredPart) {
        m_hoveredPart = part;
        update();
    }
    QPushButton::mouseMoveEvent(event);
}

void SplitButton::leaveEvent(QEvent* event) {
    // Forgetting the pressed part means a later release takes the base Button path instead of
    // opening the menu.
    m_hoveredPart = NoPart;
    m_pressedPart = NoPart;
    update();
    Button::leaveEvent(event);
    update();
}

void SplitButton::mousePressEvent(QMouseEvent* event) {
    // Other mouse buttons go to the base handler and leave the part state alone.
    if (event->button() != Qt::LeftButton) return Button::mousePressEvent(event);
    m_pressedPart = partAt(event->position().toPoint());
    startBounce(m_pressedPart);
    update();
    if (m_pressedPart == Secondary) {
        event->accept();  // the button does not go down; the menu opens on release
        return;
    }
    Button::mousePressEvent(event);
}

void SplitButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return Button::mouseReleaseEvent(event);
    const Part at = partAt(event->position().toPoint());
    if (m_pressedPart == Secondary) {
        event->accept();
        // The QPointer guard keeps the code below from touching the button if it was destroyed
        // while openButtonMenu ran.
        QPointer<SplitButton> guard(this);
        // The menu opens only when the release also lands on the secondary part and a menu is set;
        // otherwise the press just ends.
        if (at == Secondary && menu()) detail::openButtonMenu(this);
        if (!guard) return;
        m_pressedPart = NoPart;
        update();
        return;
    }
    // A primary press released over the secondary part or outside is cancelled: the button goes up
    // and no click is delivered, because the base handler is not called.
    if (m_pressedPart == Primary && at != Primary) {
        m_pressedPart = NoPart;
        setDown(false);
        update();
        event->accept();
        return;
    }
    // Every other release lets the base Button decide on the click.
    m_pressedPart = NoPart;
    update();
    Button::mouseReleaseEvent(event);
}

void SplitButton::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is masked out. Alt+Down opens the menu even with other modifiers held; F4
    // opens it only with no modifier.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool opens = (event->key() == Qt::Key_Down && (mods & Qt::AltModifier)) ||
                       (event->key() == Qt::Key_F4 && mods == Qt::NoModifier);
    // Without a menu these keys reach QPushButton as usual.
    if (menu() && opens) {
        event->accept();
        detail::openButtonMenu(this);
        return;
    }
    QPushButton::keyPressEvent(event);
}

QSize SplitButton::sizeHint() const {
    // Width is the larger of the base hint and the content measure, plus the secondary part and,
    // when there is a label, one more gap. The text width takes the largest of three metrics so
    // that overhanging glyphs fit. With a 16 px glyph, 8 px gap, 12 px padding and 60 px text: 16
    // + 8 + 24 + 60 = 108, then 108 + 32 + 8 = 148.
    const ButtonPadding pad = buttonPadding(fluentSize());
    const bool iconOnly = fluentLayout() == IconOnly;
    const QString label = iconOnly ? QString() : text();
    const QFontMetrics metrics(font());
    const int textWidth = std::max({metrics.horizontalAdvance(label), metrics.boundingRect(label).width(),
                                    metrics.tightBoundingRect(label).width()});
    const int glyph = iconGlyph().isEmpty() ? 0 : iconGlyphSize();
    const int gap = glyph > 0 && !label.isEmpty() ? pad.gap : 0;
    const int content = glyph + gap + 2 * pad.horizontal + textWidth;
    const int width = std::max(Button::sizeHint().width(), content) + m_secondaryWidth + (iconOnly ? 0 : pad.gap);
    // Height is one text line plus the vertical padding on both sides.
    return QSize(width, metrics.height() + 2 * pad.vertical);
}

void SplitButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const ThemeColors& c = themeColors();
    const bool enabled = isEnabled();
    // A checked button paints in accent colours too.
    const bool accent = fluentStyle() == Accent || isChecked();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double radius = radiusTokens().control;
    const QRectF whole(rect());

    const QColor fill = !enabled ? c.controlDisabled : (accent ? c.accentDefault : c.controlDefault);
    const QColor textColor = !enabled ? c.textDisabled : (accent ? c.textOnAccent : c.textPrimary);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(whole, radius, radius);

    // Each part's overlay redraws the whole rounded shape clipped to that part, so the outer
    // corners stay rounded and the split edge stays straight.
    if (enabled) {
        for (Part part : {Primary, Secondary}) {
            QColor overlay;
            // A press colour wins over hover on the same part.
            if (part == m_pressedPart)
                overlay = accent ? c.accentTertiary : c.controlTertiary;
            else if (part == m_hoveredPart)
                overlay = accent ? c.accentSecondary : c.controlSecondary;
            if (!overlay.isValid()) continue;
            p.save();
            p.setClipRect(part == Primary ? primaryRect() : secondaryRect());
            p.setBrush(overlay);
            p.drawRoundedRect(whole, radius, radius);
            p.restore();
        }
        // The divider stops spacing8 short of top and bottom and sits at x = width −
        // secondaryWidth left-to-right, or x = secondaryWidth right-to-left.
        const int inset = spacingTokens().spacing8;
        // Centred on the pixel column, so the 1 px line stays crisp.
        const double x = (rtl ? m_secondaryWidth : width() - m_secondaryWidth) + 0.5;
        p.setPen(QPen(accent ? c.strokeDivider : c.strokeDefault, 1));
        p.drawLine(QPointF(x, inset), QPointF(x, height() - inset));
    }

    // sin(π × progress) rises to 1 at halfway and falls back to 0, so the bounce moves content
    // down by up to 2 px and back; a held press adds 0.5 px.
    const double bounce = std::sin(std::numbers::pi * std::clamp(m_partProgress, 0.0, 1.0));
    const double shift = (m_animatedPart == Primary ? 2 * bounce : 0.0) + (m_pressedPart == Primary ? 0.5 : 0.0);

    // Primary content: glyph and text from the leading edge.
    const ButtonPadding pad = buttonPadding(fluentSize());
    const bool iconOnly = fluentLayout() == IconOnly;
    const QString label = iconOnly ? QString() : text();
    QRectF area = primaryRect();
    // A labelled layout gives up one gap at the trailing edge of the primary part, the same extra
    // gap that sizeHint adds.
    if (!iconOnly) {
        const double cut = std::min(area.width(), double(pad.gap));
        area = rtl ? area.adjusted(cut, 0, 0, 0) : area.adjusted(0, 0, -cut, 0);
    }
    const int glyphSize = iconGlyph().isEmpty() ? 0 : iconGlyphSize();
    p.setFont(font());
    p.setPen(textColor);
    const auto drawGlyph = [&](double x) {
        const QRectF square(x, area.top() + shift, glyphSize, area.height());
        // Glyphs in the kit icon font go through drawIconGlyph; any other family is drawn as text
        // at glyphSize pixels, with a floor of 1.
        if (iconGlyphFamily() == iconFontFamilyName()) {
            drawIconGlyph(&p, square, iconGlyph(), glyphSize, Qt::AlignCenter);
            return;
        }
        QFont glyphFont(iconGlyphFamily());
        glyphFont.setPixelSize(std::max(glyphSize, 1));
        p.save();
        p.setFont(glyphFont);
        p.drawText(square, Qt::AlignCenter, iconGlyph());
        p.restore();
    };
    if (iconOnly) {
        if (glyphSize > 0) drawGlyph(area.center().x() - glyphSize / 2.0);
    } else {
        // leading starts at the padded leading edge and moves past the glyph, leftward in
        // right-to-left layout.
        double leading = rtl ? area.right() - pad.horizontal : area.left() + pad.horizontal;
        if (glyphSize > 0) {
            drawGlyph(rtl ? leading - glyphSize : leading);
            leading += rtl ? -(glyphSize + pad.gap) : glyphSize + pad.gap;
        }
        const QRectF textRect = rtl ? QRectF(area.left(), area.top() + shift, leading - area.left(), area.height())
                                    : QRectF(leading, area.top() + shift, area.right() - leading, area.height());
        p.save();
        // The clip keeps long text inside the primary part, so it never crosses the divider.
        p.setClipRect(area);
        p.drawText(textRect, int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter)), label);
        p.restore();
    }

    // Chevron in the secondary part.
    const QRectF secondary = secondaryRect();
    if (!secondary.isEmpty()) {
        const double dip = (m_animatedPart == Secondary ? 2 * bounce : 0.0) + (m_pressedPart == Secondary ? 0.5 : 0.0);
        QColor chevron = textColor;
        // The chevron also fades to 75% opacity at the top of its bounce.
        if (m_animatedPart == Secondary) chevron.setAlphaF(chevron.alphaF() * (1.0 - 0.25 * bounce));
        p.setPen(chevron);
        drawIconGlyph(&p, secondary.translated(0, dip), QString(QChar(kChevronDownGlyph)), kChevronPixelSize,
                      Qt::AlignCenter);
    }

    // The focus ring is inset 1.5 px with a radius 1 smaller and is drawn last, over everything
    // else.
    if (enabled && hasFocus()) paintFocusRing(&p, whole.adjusted(1.5, 1.5, -1.5, -1.5), radius - 1, c);
}

}  // namespace fluent::basicinput
