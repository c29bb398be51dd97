/*
 * Implements a badge widget that paints a dot, an icon circle or a number pill centred in its own
 * rectangle, plus an accessibility interface that reports its number. Setters normalise and store
 * a value, repaint, and call updateGeometry when the size could change. Status and custom colours
 * go through refreshColors, which caches the colours painting reads. effectiveDisplayMode resolves
 * Auto and drives badgeSize, painting and what assistive tools hear. Value and mode changes, and
 * showing, hiding and reparenting, notify the accessibility layer.
 */
#include "kit/status_info/info_badge.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "kit/accessibility/accessible_events.h"
#include "kit/accessibility/accessible_factory.h"
#include "kit/core/icon_font.h"
#include "kit/core/painting.h"
#include "kit/core/theme_tokens.h"

namespace fluent::status_info {

namespace {

using Mode = InfoBadge::InfoBadgeDisplayMode;

// Reads the number when the badge shows one; otherwise Qt's own texts.
class InfoBadgeAccessible : public QAccessibleWidget {
public:
    // Reported to assistive tools as static text.
    explicit InfoBadgeAccessible(InfoBadge* badge) : QAccessibleWidget(badge, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override {
        const auto* badge = qobject_cast<InfoBadge*>(object());
        if (!badge) return {};
        // A number counts only when the resolved mode is Value and the value is not negative; a
        // Value badge holding -1 reads like a plain widget.
        const bool showsNumber = badge->effectiveDisplayMode() == Mode::Value && badge->value() >= 0;
        if (kind == QAccessible::Name) {
            // An explicit accessible name wins over the number.
            if (!badge->accessibleName().isEmpty()) return badge->accessibleName();
            if (showsNumber) return QString::number(badge->value());
        } else if (kind == QAccessible::Value && showsNumber) {
            return QString::number(badge->value());
        }
        return QAccessibleWidget::text(kind);
    }
};

// Returns null for any other object, so other factories can answer for it.
QAccessibleInterface* infoBadgeAccessibleFactory(const QString&, QObject* object) {
    if (auto* badge = qobject_cast<InfoBadge*>(object)) return new InfoBadgeAccessible(badge);
    return nullptr;
}

void reorderParent(QWidget* badge) {
    // Showing, hiding or reparenting the badge changes the parent's list of accessible children.
    if (QWidget* parent = badge->parentWidget()) accessibility::detail::notifyObjectReorder(parent);
}

}  // namespace

InfoBadge::InfoBadge(QWidget* parent) : QWidget(parent) {
    // Registered before the first interface is requested for a badge.
    accessibility::detail::installAccessibleFactoryOnce<&infoBadgeAccessibleFactory>();
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Fills the cached colours so the first paint has them.
    refreshColors();
}

InfoBadge::~InfoBadge() = default;

void InfoBadge::setValue(int value) {
    // Every negative input becomes -1, meaning no number, so setting -5 after -1 emits nothing.
    const int v = value < 0 ? -1 : value;
    if (v == m_value) return;
    m_value = v;
    // The pill's width depends on the digit count.
    updateGeometry();
    update();
    emit valueChanged(v);
    notifyAccessibleValue();
}

void InfoBadge::setIconGlyph(const QString& glyph) {
    if (glyph == m_iconGlyph) return;
    // No accessibility notice here: the glyph only chooses between Icon and Dot, and neither shows
    // a number.
    m_iconGlyph = glyph;
    updateGeometry();
    update();
    emit iconGlyphChanged(glyph);
}

void InfoBadge::setDisplayMode(InfoBadgeDisplayMode mode) {
    if (mode == m_displayMode) return;
    m_displayMode = mode;
    updateGeometry();
    update();
    emit displayModeChanged(mode);
    // The mode decides whether the number is spoken, so assistive tools are told.
    notifyAccessibleValue();
}

void InfoBadge::setStatus(InfoBadgeStatus status) {
    if (status == m_status) return;
    m_status = status;
    // The fill is cached, so it has to be recomputed.
    refreshColors();
    update();
    emit statusChanged(status);
}

void InfoBadge::setBadgeOpacity(double opacity) {
    // NaN is ignored. Other values are clamped, so 1.2 after the default 1.0 changes nothing, and
    // steps under 0.001 are dropped.
    if (std::isnan(opacity)) return;
    const double v = std::clamp(opacity, 0.0, 1.0);
    if (std::abs(v - m_badgeOpacity) < 0.001) return;
    m_badgeOpacity = v;
    update();
    emit badgeOpacityChanged(v);
}

void InfoBadge::setCustomBackgroundColor(const QColor& color) {
    if (color == m_customBackgroundColor) return;
    // An invalid colour clears the override and brings back the status colour.
    m_customBackgroundColor = color;
    refreshColors();
    update();
    emit customBackgroundColorChanged(color);
}

void InfoBadge::setCustomTextColor(const QColor& color) {
    if (color == m_customTextColor) return;
    m_customTextColor = color;
    refreshColors();
    update();
    emit customTextColorChanged(color);
}

void InfoBadge::setValueFontRole(Typography::FontRole role) {
    if (role == m_valueFontRole) return;
    m_valueFontRole = role;
    updateGeometry();
    update();
    emit valueFontRoleChanged(role);
}

void InfoBadge::setBeaconDiameter(int diameter) {
    // Values under 1 are ignored, as they are for badge height and glyph size.
    if (diameter < 1 || diameter == m_beaconDiameter) return;
    m_beaconDiameter = diameter;
    updateGeometry();
    update();
    emit beaconDiameterChanged(diameter);
}

void InfoBadge::setBadgeHeight(int height) {
    if (height < 1 || height == m_badgeHeight) return;
    m_badgeHeight = height;
    updateGeometry();
    update();
    emit badgeHeightChanged(height);
}

void InfoBadge::setValueHorizontalPadding(int padding) {
    const int v = std::max(0, padding);
    if (v == m_valueHorizontalPadding) return;
    m_valueHorizontalPadding = v;
    updateGeometry();
    update();
    emit valueHorizontalPaddingChanged(v);
}

void InfoBadge::setIconGlyphSize(int size) {
    if (size < 1 || size == m_iconGlyphSize) return;
    m_iconGlyphSize = size;
    // Only a repaint is needed: icon mode is sized by the badge height, not by the glyph size.
    update();
    emit iconGlyphSizeChanged(size);
}

void InfoBadge::setIconFontFamily(const QString& family) {
    if (family.isEmpty() || family == m_iconFontFamily) return;
    m_iconFontFamily = family;
    update();
    emit iconFontFamilyChanged(family);
}

void InfoBadge::setBadgeBackgroundInset(int inset) {
    const int v = std::max(0, inset);
    if (v == m_badgeBackgroundInset) return;
    m_badgeBackgroundInset = v;
    // The inset shrinks only the painted fill, not the widget's size.
    update();
    emit badgeBackgroundInsetChanged(v);
}

void InfoBadge::setContentOffset(const QPoint& offset) {
    if (offset == m_contentOffset) return;
    m_contentOffset = offset;
    update();
    emit contentOffsetChanged(offset);
}

InfoBadge::InfoBadgeDisplayMode InfoBadge::effectiveDisplayMode() const {
    // Auto resolves by content: a number gives Value, else a glyph gives Icon, else Dot.
    if (m_displayMode != Mode::Auto) return m_displayMode;
    if (m_value >= 0) return Mode::Value;
    if (!m_iconGlyph.isEmpty()) return Mode::Icon;
    return Mode::Dot;
}

QString InfoBadge::valueText() const {
    return m_value < 0 ? QString() : QString::number(m_value);
}

QFont InfoBadge::valueFont() const {
    QFont font = typographyFont(typography(m_valueFontRole));
    // The weight is forced to normal, whatever weight the role's font carries.
    font.setWeight(QFont::Normal);
    return font;
}

QSize InfoBadge::badgeSize() const {
    switch (effectiveDisplayMode()) {
        case Mode::Icon:
            return {m_badgeHeight, m_badgeHeight};
        case Mode::Value: {
            const QString t = valueText();
            if (t.isEmpty()) return {m_badgeHeight, m_badgeHeight};
            const double advance = QFontMetricsF(valueFont()).horizontalAdvance(t);
            // A pill is never narrower than it is tall, so short numbers stay circles. Example:
            // digits measuring 5.2px give 6+8=14, widened to a 16px circle; digits measuring
            // 19.3px give 28, a 28x16 pill.
            const int width = std::max(m_badgeHeight, int(std::ceil(advance)) + m_valueHorizontalPadding);
            return {width, m_badgeHeight};
        }
        default:
            // Dot, including Auto resolved to Dot, uses the beacon diameter for both sides.
            return {m_beaconDiameter, m_beaconDiameter};
    }
}

QSize InfoBadge::sizeHint() const {
    return badgeSize();
}

QSize InfoBadge::minimumSizeHint() const {
    return sizeHint();
}

void InfoBadge::refreshColors() {
    const ThemeColors& colors = themeColors();
    if (m_customBackgroundColor.isValid()) {
        m_badgeBackground = m_customBackgroundColor;
    } else {
        switch (m_status) {
            case InfoBadgeStatus::Informational:
                m_badgeBackground = colors.systemInfo;
                break;
            case InfoBadgeStatus::Caution:
                m_badgeBackground = colors.systemCaution;
                break;
            case InfoBadgeStatus::Success:
                m_badgeBackground = colors.systemSuccess;
                break;
            case InfoBadgeStatus::Critical:
                m_badgeBackground = colors.systemCritical;
                break;
            // Attention, the default status, lands here and takes the accent colour.
            default:
                m_badgeBackground = colors.accentDefault;
                break;
        }
    }
    m_badgeForeground = m_customTextColor.isValid() ? m_customTextColor : colors.textOnAccent;
    m_disabledBackground = colors.accentDisabled;
    m_disabledForeground = colors.textDisabled;
}

void InfoBadge::onThemeChanged() {
    refreshColors();
    // Theme typography can change the measured width of a number.
    updateGeometry();
    update();
}

QColor InfoBadge::backgroundColorForTesting() const {
    return isEnabled() ? m_badgeBackground : m_disabledBackground;
}

QColor InfoBadge::foregroundColorForTesting() const {
    return isEnabled() ? m_badgeForeground : m_disabledForeground;
}

QRectF InfoBadge::badgeRect() const {
    const QSize s = badgeSize();
    if (s.isEmpty() || width() < 1 || height() < 1) return {};
    // Centred in the widget and clipped to it: a 12x12 widget with an 8px dot gives (2, 2, 8, 8)
    // and leaves a 2px margin.
    const QRect b = QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s).intersected(rect());
    return QRectF(b);
}

QRectF InfoBadge::backgroundRectForTesting() const {
    const QRectF b = badgeRect();
    if (b.isEmpty()) return {};
    const double inset =
        std::min<double>(m_badgeBackgroundInset, std::max(0.0, std::min(b.width(), b.height()) / 2 - 0.5));
    return b.adjusted(inset, inset, -inset, -inset);
}

void InfoBadge::paintEvent(QPaintEvent*) {
    // A fully transparent badge skips painting.
    if (m_badgeOpacity <= 0.0) return;
    const QRectF b = badgeRect();
    if (!b.isValid() || b.isEmpty()) return;
    const QColor background = backgroundColorForTesting();
    const QColor foreground = foregroundColorForTesting();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_badgeOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    const QRectF bg = backgroundRectForTesting();
    // Equal sides draw a circle; otherwise a pill whose ends have a radius of half the height.
    if (qFuzzyCompare(bg.width(), bg.height()))
        painter.drawEllipse(bg);
    else
        painter.drawRoundedRect(bg, bg.height() / 2, bg.height() / 2);

    const Mode mode = effectiveDisplayMode();
    painter.setPen(foreground);
    painter.setBrush(Qt::NoBrush);
    if (mode == Mode::Icon && !m_iconGlyph.isEmpty()) {
        // The library's icon font goes through drawIconGlyph, with the content offset applied as a
        // translation; any other family is centred on its ink.
        if (m_iconFontFamily == QLatin1String(kIconFontFamily)) {
            painter.save();
            if (!m_contentOffset.isNull()) painter.translate(m_contentOffset);
            drawIconGlyph(&painter, b, m_iconGlyph, m_iconGlyphSize, Qt::AlignCenter);
            painter.restore();
        } else {
            QFont font(m_iconFontFamily);
            font.setPixelSize(m_iconGlyphSize);
            drawCenteredText(&painter, b, font, m_iconGlyph, foreground);
        }
    } else if (mode == Mode::Value) {
        const QString t = valueText();
        if (!t.isEmpty()) drawCenteredText(&painter, b, valueFont(), t, foreground);
    }
}

// Centred on the glyphs' ink box, not on font metrics, so digits sit optically
// in the middle of the pill.
void InfoBadge::drawCenteredText(QPainter* painter, const QRectF& rect, const QFont& font, const QString& text,
                                 const QColor& color) const {
    if (text.isEmpty() || rect.isEmpty()) return;
    QPainterPath path;
    path.addText(QPointF(0, 0), font, text);
    // Bounding box of the glyph outlines; text with no outlines gives an empty box and draws
    // nothing.
    const QRectF box = path.boundingRect();
    if (box.isEmpty()) return;
    painter->save();
    painter->setPen(Qt::NoPen);
    // An invalid colour falls back to the current foreground.
    painter->setBrush(color.isValid() ? color : foregroundColorForTesting());
    // Moves the ink box's centre onto the rectangle's centre, then adds the content offset.
    painter->translate(m_contentOffset.x() + rect.center().x() - box.center().x(),
                       rect.center().y() - box.center().y() + m_contentOffset.y());
    painter->drawPath(path);
    painter->restore();
}

void InfoBadge::notifyAccessibleValue() {
    // A null variant means no number is shown.
    const QVariant value = effectiveDisplayMode() == Mode::Value && m_value >= 0 ? QVariant(m_value) : QVariant();
    accessibility::detail::notifyValueChanged(this, value);
    // The accessible name is derived from the number, so it is announced as changed too.
    accessibility::detail::notifyAccessibleEvent(this, QAccessible::NameChanged);
    // The parent's visible content includes the badge, so it is notified as well.
    if (QWidget* parent = parentWidget())
        accessibility::detail::notifyAccessibleEvent(parent, QAccessible::VisibleDataChanged);
}

void InfoBadge::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reorderParent(this);
}

void InfoBadge::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    reorderParent(this);
}

void InfoBadge::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The enabled state switches between the cached normal and disabled colours; a new parent
    // needs its children reordered.
    if (event->type() == QEvent::EnabledChange)
        update();
    else if (event->type() == QEvent::ParentChange)
        reorderParent(this);
}

}  // namespace fluent::status_info
