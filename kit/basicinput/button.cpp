/*
 * Paints a themed push button entirely by hand and sizes it from its text, its icon and one of
 * three padding sets. Setters store a property, schedule a repaint (and a relayout when the size
 * depends on it) and, for most properties, emit a change signal only when the value differs.
 * Painting goes through free functions. The requested interaction state is resolved against
 * enabled, pressed and hover, then turned into fill, text and stroke colours, which are used for
 * the rounded shape, the focus ring and the centred icon-and-text content. The font follows a
 * typography role until a font is set directly.
 */
#include "kit/basicinput/button.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "kit/core/icon_font.h"
#include "kit/core/painting.h"
#include "kit/core/pixel_grid.h"

namespace fluent::basicinput {

namespace {

struct Padding {
    int horizontal;
    int vertical;
    int gap;
};

// StandardSize breaks out of the switch to the final return, which a value outside the enum also
// reaches.
Padding paddingFor(Button::ButtonSize size) {
    const SpacingTokens s;
    switch (size) {
        case Button::Small:
            return {s.spacing9, s.spacing8, s.spacing8};
        case Button::Large:
            return {s.spacing10, s.spacing9, s.spacing9};
        case Button::StandardSize:
            break;
    }
    return {s.spacing6, s.spacing9, s.spacing9};
}

QSizeF textSize(const QFontMetrics& fm, const QString& text) {
    // Multi-line text is measured as a block with QFontMetrics::size; single-line text uses its
    // advance width and one line height.
    if (text.contains(QLatin1Char('\n'))) return fm.size(0, text);
    return QSizeF(fm.horizontalAdvance(text), fm.height());
}

}  // namespace

ButtonPadding buttonPadding(Button::ButtonSize size) {
    const Padding p = paddingFor(size);
    return {p.horizontal, p.vertical, p.gap};
}

Button::Button(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setAttribute(Qt::WA_Hover);
    applyRoleFont();
}

Button::Button(QWidget* parent) : Button(QString(), parent) {}

Button::~Button() = default;

QMargins Button::cornerRadii() const {
    // QMargins is reused as four corner radii: left is top-left, top is top-right, right is
    // bottom-right and bottom is bottom-left, as buttonShapePath reads them.
    if (m_customCornerRadii) return m_cornerRadii;
    const int r = radiusTokens().control;
    return QMargins(r, r, r, r);
}

void Button::setFluentStyle(ButtonStyle style) {
    if (style == m_fluentStyle) return;
    m_fluentStyle = style;
    update();
    emit fluentStyleChanged();
}

void Button::setFluentSize(ButtonSize size) {
    if (size == m_fluentSize) return;
    m_fluentSize = size;
    updateGeometry();
    update();
    emit fluentSizeChanged();
}

void Button::setFontRole(Typography::FontRole role) {
    // Setting the same role again still counts when a font was set explicitly: it drops that font
    // and returns to the role font, but emits no signal.
    const bool changed = role != m_fontRole;
    if (!changed && !m_fontExplicit) return;
    m_fontRole = role;
    m_fontExplicit = false;
    applyRoleFont();
    updateGeometry();
    update();
    if (changed) emit fontRoleChanged();
}

void Button::setFluentLayout(ButtonLayout layout) {
    if (layout == m_fluentLayout) return;
    m_fluentLayout = layout;
    updateGeometry();
    update();
    emit fluentLayoutChanged();
}

void Button::setFocusVisual(bool on) {
    if (on == m_focusVisual) return;
    m_focusVisual = on;
    update();
    emit focusVisualChanged();
}

void Button::setInteractionState(InteractionState state) {
    if (state == m_interactionState) return;
    m_interactionState = state;
    update();
    emit interactionStateChanged();
}

void Button::setCriticalOnHover(bool on) {
    if (on == m_criticalOnHover) return;
    m_criticalOnHover = on;
    update();
    emit criticalOnHoverChanged();
}

void Button::setCornerRadii(const QMargins& radii) {
    // Values below 1 become 0; larger values are kept as given.
    const auto floor0 = [](int v) { return v < 1 ? 0 : v; };
    const QMargins clean(floor0(radii.left()), floor0(radii.top()), floor0(radii.right()), floor0(radii.bottom()));
    // Equal radii still proceed when radii were not custom before, which switches the button from
    // token radii to custom ones.
    if (m_customCornerRadii && clean == m_cornerRadii) return;
    m_cornerRadii = clean;
    m_customCornerRadii = true;
    update();
    emit cornerRadiiChanged();
}

void Button::resetCornerRadii() {
    if (!m_customCornerRadii) return;
    m_customCornerRadii = false;
    m_cornerRadii = QMargins();
    update();
    emit cornerRadiiChanged();
}

void Button::setIconOffset(const QPoint& offset) {
    if (offset == m_iconOffset) return;
    m_iconOffset = offset;
    update();
}

void Button::setIconRotation(double degrees) {
    if (qFuzzyCompare(degrees, m_iconRotation)) return;
    m_iconRotation = degrees;
    update();
}

void Button::setIconScale(double scale) {
    if (qFuzzyCompare(scale, m_iconScale)) return;
    m_iconScale = scale;
    update();
}

void Button::setContentOpacity(double opacity) {
    // NaN becomes 0 (fully transparent) instead of reaching the painter; for example, 1.7 clamps
    // to 1.0.
    const double clamped = std::isnan(opacity) ? 0.0 : std::clamp(opacity, 0.0, 1.0);
    if (qFuzzyCompare(clamped, m_contentOpacity)) return;
    m_contentOpacity = clamped;
    update();
}

void Button::setIconGlyph(const QString& glyph, int pixelSize, const QString& family) {
    if (glyph.isEmpty()) {
        m_iconGlyph.clear();
        m_iconGlyphFamily.clear();
        m_iconGlyphSize = 0;
    } else {
        m_iconGlyph = glyph;
        m_iconGlyphSize = pixelSize;
        m_iconGlyphFamily = family;
    }
    // The QIcon is cleared both when a glyph is set and when it is cleared.
    setIcon(QIcon());  // a glyph and a QIcon never coexist
    if (!glyph.isEmpty()) updateGeometry();
    update();
}

void Button::setFont(const QFont& font) {
    // Marks the font as chosen by the caller, so theme changes stop replacing it with the role
    // font.
    m_fontExplicit = true;
    QWidget::setFont(font);
}

QSize Button::sizeHint() const {
    const Padding pad = paddingFor(m_fluentSize);
    // Height is the text's line height(s) plus vertical padding; the icon's height is not
    // considered. Width example: 60 px text, 16 px icon, gap 8 and horizontal padding 12 give 60 +
    // 8 + 16 + 24 = 108.
    const QSizeF text = textSize(QFontMetrics(font()), QPushButton::text());
    const bool hasIcon = !m_iconGlyph.isEmpty() || !icon().isNull();
    const QSize iconSz = !m_iconGlyph.isEmpty() ? QSize(m_iconGlyphSize, m_iconGlyphSize) : iconSize();
    double width = text.width();
    if (hasIcon) {
        // The gap only separates icon and text, so an icon-only button gets none.
        if (!QPushButton::text().isEmpty()) width += pad.gap;
        width += iconSz.width();
    }
    width += 2 * pad.horizontal;
    const double height = text.height() + 2 * pad.vertical;
    return QSize(qCeil(width), qCeil(height));
}

QSize Button::minimumSizeHint() const {
    // Minimum equals preferred, so layouts do not shrink the button below its content.
    return sizeHint();
}

QRectF Button::contentRect(const QRectF& inner) const {
    // Lets a subclass inset the content area; the base returns the frame, which may already be
    // shifted for the pressed state, unchanged.
    return inner;
}

void Button::onThemeChanged() {
    // A caller-set font survives theme changes; only a role font is refreshed.
    if (!m_fontExplicit) applyRoleFont();
    update();
}

void Button::applyRoleFont() {
    const QFont roleFont = typographyFont(typography(m_fontRole));
    if (roleFont == font()) return;
    // The flag tells changeEvent that this FontChange comes from the role, so it is not taken for
    // an explicit font.
    m_applyingFontRole = true;
    QWidget::setFont(roleFont);
    m_applyingFontRole = false;
}

bool Button::event(QEvent* event) {
    // The focus cue sees every event before the base handles it, and a repaint is requested
    // whenever it reports a change.
    if (m_focusCue.observe(event)) update();
    return QPushButton::event(event);
}

void Button::keyPressEvent(QKeyEvent* event) {
    // Enter activates a focused button as Space does, inside dialogs and out.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Auto-repeat and modifier combinations, apart from the keypad flag that the keypad Enter
    // carries, fall through to QPushButton.
    if (enter && !event->isAutoRepeat() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void Button::mousePressEvent(QMouseEvent* event) {
    // Guards the repaint, because the base handler can emit signals whose handlers delete the
    // button.
    QPointer<Button> self(this);
    QPushButton::mousePressEvent(event);
    if (self) update();
}

void Button::mouseReleaseEvent(QMouseEvent* event) {
    QPointer<Button> self(this);
    QPushButton::mouseReleaseEvent(event);  // a clicked handler may delete the button
    if (self) update();
}

void Button::focusInEvent(QFocusEvent* event) {
    QPushButton::focusInEvent(event);
    update();
}

void Button::focusOutEvent(QFocusEvent* event) {
    QPushButton::focusOutEvent(event);
    update();
}

void Button::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    update();
}

void Button::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    update();
}

void Button::paintEvent(QPaintEvent*) {
    paintButton(this, m_interactionState);
}

void Button::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Any font change not made by applyRoleFont counts as explicit, including one inherited
        // from a parent widget.
        if (!m_applyingFontRole) m_fontExplicit = true;
        updateGeometry();
        update();
    }
}

// A requested state other than Rest wins over the live mouse state, but Disabled wins over both.
Button::InteractionState effectiveButtonState(const Button* button, Button::InteractionState state) {
    if (!button->isEnabled()) return Button::Disabled;
    if (state != Button::Rest) return state;
    if (button->isDown()) return Button::Pressed;
    if (button->testAttribute(Qt::WA_UnderMouse)) return Button::Hover;
    return Button::Rest;
}

ButtonColors buttonColors(const ThemeColors& c, Button::ButtonStyle style, bool checked, Button::InteractionState state,
                          bool criticalOnHover) {
    const QColor clear(Qt::transparent);
    ButtonColors out;
    // Disabled ignores checked and the critical-on-hover override; subtle buttons stay without
    // fill and stroke.
    if (state == Button::Disabled) {
        const bool subtle = style == Button::Subtle;
        return {subtle ? clear : c.controlDisabled, c.textDisabled, subtle ? clear : c.strokeDivider};
    }
    // A checked standard button is painted like an accent button.
    if (style == Button::Accent || (style == Button::Standard && checked)) {
        switch (state) {
            case Button::Hover:
                out = {c.accentSecondary, c.textOnAccent, c.strokeStrong};
                break;
            case Button::Pressed:
                out = {c.accentTertiary, c.textOnAccent, clear};
                break;
            default:
                out = {c.accentDefault, c.textOnAccent, c.strokeStrong};
                break;
        }
    } else if (style == Button::Subtle) {
        const QColor text = checked ? c.accentDefault : c.textPrimary;
        switch (state) {
            case Button::Hover:
                out = {c.subtleSecondary, text, clear};
                break;
            case Button::Pressed:
                out = {c.subtleTertiary, text, clear};
                break;
            default:
                // At rest, a checked subtle button keeps the secondary fill and accent text.
                out = checked ? ButtonColors{c.subtleSecondary, c.accentDefault, clear}
                              : ButtonColors{clear, c.textPrimary, clear};
        }
    } else {
        switch (state) {
            case Button::Hover:
                out = {c.controlSecondary, c.textPrimary, c.strokeDefault};
                break;
            case Button::Pressed:
                out = {c.controlTertiary, c.textSecondary, c.strokeDivider};
                break;
            default:
                out = {c.controlDefault, c.textPrimary, c.strokeDefault};
                break;
        }
    }
    // The critical override replaces all three colours after the style chose them. For example, a
    // hovered accent button turns systemCritical with on-accent text and no stroke, and pressing
    // applies darker(115) to that fill.
    if (criticalOnHover && (state == Button::Hover || state == Button::Pressed)) {
        out.fill = state == Button::Pressed ? c.systemCritical.darker(115) : c.systemCritical;
        out.text = c.textOnAccent;
        out.stroke = clear;
    }
    return out;
}

QPainterPath buttonShapePath(const QRectF& r, const QMargins& radii) {
    // Each radius is clamped to half the shorter side; for example, a 100×30 rect limits every
    // corner to 15, so opposite corners cannot overlap.
    const double limit = std::max(0.0, std::min(r.width(), r.height()) / 2.0);
    const auto lim = [limit](int v) { return std::clamp(double(v), 0.0, limit); };
    const double tl = lim(radii.left()), tr = lim(radii.top()), br = lim(radii.right()), bl = lim(radii.bottom());
    QPainterPath path;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    // Each corner is a quadratic curve with the rect's corner as its control point; a zero radius
    // draws a square corner.
    if (tr > 0)
        path.quadTo(r.topRight(), QPointF(r.right(), r.top() + tr));
    else
        path.lineTo(r.topRight());
    path.lineTo(r.right(), r.bottom() - br);
    if (br > 0)
        path.quadTo(r.bottomRight(), QPointF(r.right() - br, r.bottom()));
    else
        path.lineTo(r.bottomRight());
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0)
        path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - bl));
    else
        path.lineTo(r.bottomLeft());
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0)
        path.quadTo(r.topLeft(), QPointF(r.left() + tl, r.top()));
    else
        path.lineTo(r.topLeft());
    path.closeSubpath();
    return path;
}

void paintButtonFocusRing(QPainter* painter, const Button* button, const QMargins& radii) {
    // The ring shows for keyboard focus; focusVisual forces it for any focus.
    if (!button->isEnabled() || !button->hasFocus() || !(button->focusVisual() || button->keyboardFocus())) return;
    // The ring's radii shrink by 1, not below 0, because the ring is drawn 1.5 px inside the
    // button's edge.
    const auto less = [](int v) { return std::max(0, v - 1); };
    const QMargins inner(less(radii.left()), less(radii.top()), less(radii.right()), less(radii.bottom()));
    paintFocusRing(painter, buttonShapePath(QRectF(button->rect()).adjusted(1.5, 1.5, -1.5, -1.5), inner),
                   button->themeColors());
}

void paintButton(Button* button, Button::InteractionState requested) {
    const Button::InteractionState state = effectiveButtonState(button, requested);
    const ButtonColors colors = buttonColors(button->themeColors(), button->fluentStyle(), button->isChecked(), state,
                                             button->criticalOnHover());
    QPainter p(button);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Opacity applies to the whole painter, so fill, stroke, ring and content fade together.
    if (button->contentOpacity() < 1.0) p.setOpacity(button->contentOpacity());
    p.setFont(button->font());

    const QMargins radii = button->cornerRadii();
    const QRectF whole = QRectF(button->rect());
    p.setPen(Qt::NoPen);
    p.setBrush(colors.fill);
    p.drawPath(buttonShapePath(whole, radii));
    // Skipped for a transparent stroke, for example on a pressed accent button or any subtle
    // button.
    if (colors.stroke != QColor(Qt::transparent)) {
        const detail::PixelGrid grid(&p);
        // The pixel grid aligns the 1 px stroke rect and width to the painter's device; an empty
        // result means no stroke is drawn.
        const auto stroke = grid.alignedStrokeRect(whole, 1.0);
        if (!stroke.rect.isEmpty()) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(colors.stroke, stroke.width));
            p.drawPath(buttonShapePath(stroke.rect, radii));
        }
    }

    if (state != Button::Disabled) paintButtonFocusRing(&p, button, radii);

    // Content.
    const QString text = button->fluentLayout() == Button::IconOnly ? QString() : button->text();
    const bool glyph = !button->iconGlyph().isEmpty();
    QPixmap pixmap;
    if (!glyph && button->fluentLayout() != Button::TextOnly && !button->icon().isNull()) {
        // The pixmap is requested at the device pixel ratio, at least 1; its width is divided back
        // to logical units below.
        const qreal dpr = std::max<qreal>(1.0, p.device()->devicePixelRatioF());
        pixmap = button->icon().pixmap(button->iconSize(), dpr, QIcon::Normal, QIcon::Off);
    }
    const bool hasIcon = glyph || !pixmap.isNull();
    const QFontMetrics fm(button->font());
    const double textWidth = text.isEmpty() ? 0.0 : textSize(fm, text).width();
    const double iconWidth =
        glyph ? button->iconGlyphSize() : (pixmap.isNull() ? 0.0 : pixmap.width() / pixmap.devicePixelRatio());
    const double gap = paddingFor(button->fluentSize()).gap;
    const double countedGap = (!text.isEmpty() && hasIcon) ? gap : 0.0;

    QRectF frame = whole;
    // Pressed non-subtle buttons move their content down half a pixel; the fill and stroke already
    // drawn do not move.
    if (state == Button::Pressed && button->fluentStyle() != Button::Subtle) frame.translate(0, 0.5);
    const QRectF c = button->contentRect(frame);
    // The icon, gap and text are centred as one block: width 120 with a 16 px icon, gap 8 and 40
    // px text starts at (120 − 64) / 2 = 28.
    double x = c.left() + (c.width() - (iconWidth + countedGap + textWidth)) * 0.5;
    p.setPen(colors.text);
    p.setRenderHint(QPainter::TextAntialiasing);

    const auto drawIcon = [&](double at) {
        if (glyph) {
            const QRectF r = QRectF(at, c.top(), iconWidth, c.height()).translated(button->iconOffset());
            // Glyph transforms pivot about the icon rect's centre; with scale 1 and rotation 0 the
            // save and restore are skipped.
            const bool transform = !qFuzzyCompare(button->iconScale(), 1.0) || !qFuzzyIsNull(button->iconRotation());
            if (transform) {
                p.save();
                p.translate(r.center());
                p.rotate(button->iconRotation());
                p.scale(button->iconScale(), button->iconScale());
                p.translate(-r.center());
            }
            // The kit's icon font goes through drawIconGlyph; any other family is drawn as plain
            // text at the glyph's pixel size, at least 1.
            if (button->iconGlyphFamily() == iconFontFamilyName()) {
                drawIconGlyph(&p, r, button->iconGlyph(), button->iconGlyphSize(), Qt::AlignCenter);
            } else {
                QFont f(button->iconGlyphFamily());
                f.setPixelSize(std::max(1, button->iconGlyphSize()));
                p.setFont(f);
                p.drawText(r, Qt::AlignCenter, button->iconGlyph());
            }
            if (transform) p.restore();
            // Restores the button font, which the other-family branch replaced, before any text is
            // drawn after the icon.
            p.setFont(button->font());
        } else if (!pixmap.isNull()) {
            const QSizeF logical = pixmap.deviceIndependentSize();
            const QPointF topLeft(at + button->iconOffset().x(),
                                  c.center().y() - logical.height() / 2 + button->iconOffset().y());
            // Pixmaps honour rotation and offset but not iconScale.
            if (!qFuzzyIsNull(button->iconRotation())) {
                p.save();
                const QPointF centre = topLeft + QPointF(logical.width() / 2, logical.height() / 2);
                p.translate(centre);
                p.rotate(button->iconRotation());
                p.translate(-centre);
                p.drawPixmap(topLeft, pixmap);
                p.restore();
            } else {
                p.drawPixmap(topLeft, pixmap);
            }
        }
    };

    if (button->fluentLayout() == Button::IconAfter) {
        if (!text.isEmpty()) {
            p.drawText(QRectF(x, c.top(), textWidth, c.height()), Qt::AlignCenter, text);
            // In IconAfter the gap is added only after non-empty text, so an icon without text
            // sits at the centred start.
            x += textWidth + gap;
        }
        drawIcon(x);
    } else {
        if (hasIcon) {
            drawIcon(x);
            x += iconWidth + gap;
        }
        if (!text.isEmpty()) p.drawText(QRectF(x, c.top(), textWidth, c.height()), Qt::AlignCenter, text);
    }
}

}  // namespace fluent::basicinput
