/*
 * Paints a fixed-size person avatar and keeps a child InfoBadge in step as its presence dot.
 * Setters store a property, drop repeats, repaint and emit. Size and presence changes also pass
 * through layoutPresenceBadge, which sizes, colours and places the badge in the bottom-right
 * corner. Each paint fills the circle or rounded square, then draws one of three things: the
 * picture cropped to that outline, the initials from effectiveInitials, or a glyph. It finishes
 * with a 1px stroke and a surface-coloured ring under the dot. Fill and text colours are worked
 * out at paint time from explicit colours, the theme, the name's hash and the enabled state.
 */
#include "kit/status_info/avatar.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <algorithm>

#include "kit/core/icon_font.h"
#include "kit/core/painting.h"
#include "kit/core/theme_tokens.h"
#include "kit/status_info/info_badge.h"

namespace fluent::status_info {

namespace {

// Drawn through the icon font when there is neither a picture nor any initials.
constexpr char16_t kPersonGlyph = 0xE77B;
// Alpha, out of 255, given to the fill while the widget is disabled, whether the fill was set
// explicitly or chosen automatically.
constexpr int kDisabledFillAlpha = 120;

}  // namespace

namespace detail {

// Walks grapheme boundaries from the start, so a letter with combining marks counts as one, and so
// does a joined emoji sequence. Example: "Ana" with count 2 stops at boundary 2 and gives "An".
// "A" with count 2 finds boundary 1, then -1, and gives "A". Empty text or a count below 1 gives
// an empty string.
QString leadingGraphemes(const QString& text, int count) {
    if (text.isEmpty() || count < 1) return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    int passed = 0;
    while (passed < count) {
        const qsizetype next = finder.toNextBoundary();
        // -1 means no boundary is left; end keeps the last one found, so text shorter than count
        // comes back whole.
        if (next < 0) break;
        end = next;
        ++passed;
    }
    return text.left(end);
}

}  // namespace detail

Avatar::Avatar(QWidget* parent) : QWidget(parent) {
    // Created first so layoutPresenceBadge at the end finds it. It starts hidden because presence
    // starts as None, and it is transparent to the mouse so clicks reach the avatar.
    m_presenceBadge = new InfoBadge(this);
    setObjectName(QStringLiteral("fluentAvatar"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_presenceBadge->setObjectName(QStringLiteral("fluentAvatarPresenceBadge"));
    m_presenceBadge->setDisplayMode(InfoBadge::InfoBadgeDisplayMode::Dot);
    m_presenceBadge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_presenceBadge->hide();
    // 32 matches the Medium default of m_avatarSize, which setAvatarSize relies on when it skips
    // an unchanged size.
    setFixedSize(32, 32);
    layoutPresenceBadge();
}

Avatar::~Avatar() = default;

void Avatar::setName(const QString& name) {
    if (name == m_name) return;
    // An accessible name somebody else set is left alone.
    if (accessibleName().isEmpty() || accessibleName() == m_name) setAccessibleName(name);
    // m_name still holds the old name at the check above, which is how that check tells an
    // accessible name that merely mirrored it.
    m_name = name;
    update();
    emit nameChanged(name);
}

void Avatar::setInitials(const QString& initials) {
    // Normalised before the comparison, so inputs that trim and cut to the stored value emit
    // nothing.
    const QString v = detail::leadingGraphemes(initials.trimmed(), 2);
    if (v == m_initials) return;
    m_initials = v;
    update();
    emit initialsChanged(v);
}

void Avatar::setImage(const QPixmap& image) {
    // A pixmap with the same cache key and device pixel ratio counts as the same picture, and both
    // repaint and signal are skipped.
    if (image.cacheKey() == m_image.cacheKey() && qFuzzyCompare(image.devicePixelRatio(), m_image.devicePixelRatio()))
        return;
    m_image = image;
    update();
    emit imageChanged(image);
}

void Avatar::setShape(AvatarShape shape) {
    if (shape == m_shape) return;
    m_shape = shape;
    update();
    emit shapeChanged(shape);
}

void Avatar::setAvatarSize(AvatarSize size) {
    if (size == m_avatarSize) return;
    m_avatarSize = size;
    // The enum values are side lengths in pixels, so the fixed size comes straight from them; the
    // badge is then resized for the new side.
    setFixedSize(int(size), int(size));
    layoutPresenceBadge();
    updateGeometry();
    update();
    emit avatarSizeChanged(size);
}

void Avatar::setPresence(PresenceStatus presence) {
    if (presence == m_presence) return;
    m_presence = presence;
    layoutPresenceBadge();
    update();
    emit presenceChanged(presence);
}

void Avatar::setBackgroundColor(const QColor& color) {
    if (color == m_backgroundColor) return;
    m_backgroundColor = color;
    update();
    emit backgroundColorChanged(color);
}

void Avatar::setForegroundColor(const QColor& color) {
    if (color == m_foregroundColor) return;
    m_foregroundColor = color;
    update();
    emit foregroundColorChanged(color);
}

QString Avatar::effectiveInitials() const {
    if (!m_initials.isEmpty()) return m_initials;
    const QString simplified = m_name.simplified();
    if (simplified.isEmpty()) return {};
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    const QStringList parts = simplified.split(whitespace, Qt::SkipEmptyParts);
    if (parts.isEmpty()) return {};
    // One word gives its first two clusters, so "madonna" becomes "MA". Several words give the
    // first cluster of the first and last word, so "ana maria lopez" becomes "AL", or "LA"
    // right-to-left. Explicit initials, returned above, are not upper-cased.
    if (parts.size() == 1) return detail::leadingGraphemes(parts.first(), 2).toUpper();
    const QString first = detail::leadingGraphemes(parts.first(), 1);
    const QString last = detail::leadingGraphemes(parts.last(), 1);
    return (layoutDirection() == Qt::RightToLeft ? last + first : first + last).toUpper();
}

QSize Avatar::sizeHint() const {
    return {int(m_avatarSize), int(m_avatarSize)};
}

QSize Avatar::minimumSizeHint() const {
    return sizeHint();
}

QColor Avatar::fillColor() const {
    const ThemeColors& colors = themeColors();
    QColor fill = m_backgroundColor;
    if (!fill.isValid()) {
        fill = colors.accentDefault;
        // With no explicit colour, a non-empty name picks a theme swatch by its hash with a fixed
        // seed, so a given name maps to one swatch for a given swatch list. An empty name keeps
        // the accent colour.
        if (!m_name.isEmpty() && !colors.swatches.isEmpty())
            fill = colors.swatches.at(int(qHash(m_name, 0) % size_t(colors.swatches.size())));
    }
    // Falls back once more if the theme's accent or swatch is itself invalid.
    if (!fill.isValid()) fill = colors.controlSecondary;
    if (!isEnabled()) fill.setAlpha(kDisabledFillAlpha);
    return fill;
}

QColor Avatar::foregroundFor(const QColor& fill) const {
    // The disabled state wins over an explicit foreground colour.
    if (!isEnabled()) return themeColors().textDisabled;
    if (m_foregroundColor.isValid()) return m_foregroundColor;
    // Rec. 709 luma weights on the colour's components; above 0.56 the text goes near-black,
    // otherwise white. A white fill gives 1.0 and dark text; pure blue gives 0.0722 and white
    // text.
    const double luminance = 0.2126 * fill.redF() + 0.7152 * fill.greenF() + 0.0722 * fill.blueF();
    return luminance > 0.56 ? QColor(20, 20, 20) : QColor(Qt::white);
}

QColor Avatar::surfaceColor() const {
    // Takes the nearest ancestor whose fluentSurfaceColor dynamic property holds a valid colour,
    // else the theme canvas; paintEvent uses it for the ring around the presence dot.
    for (const QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        const QVariant v = w->property("fluentSurfaceColor");
        if (v.isValid() && v.canConvert<QColor>()) {
            const QColor c = v.value<QColor>();
            if (c.isValid()) return c;
        }
    }
    return themeColors().bgCanvas;
}

void Avatar::layoutPresenceBadge() {
    if (!m_presenceBadge) return;
    // Visibility follows presence, so None hides the dot and skips the rest.
    m_presenceBadge->setVisible(m_presence != PresenceStatus::None);
    if (m_presence == PresenceStatus::None) return;
    const int side = int(m_avatarSize);
    // Dot diameter by side: Small 24 gives 6, Medium 32 and Large 40 give 8, ExtraLarge 56 gives
    // 10. The badge widget is 4px larger, leaving a 2px margin that paintEvent fills with the
    // surface colour.
    const int d = side <= 24 ? 6 : side <= 40 ? 8 : 10;
    m_presenceBadge->setFixedSize(d + 4, d + 4);
    m_presenceBadge->setBeaconDiameter(d);
    // Cleared first so only Offline, which sets its own grey below, keeps a custom fill; the other
    // presences use the status colour.
    m_presenceBadge->setCustomBackgroundColor(QColor());
    using Status = InfoBadge::InfoBadgeStatus;
    switch (m_presence) {
        case PresenceStatus::Available:
            m_presenceBadge->setStatus(Status::Success);
            break;
        case PresenceStatus::Away:
            m_presenceBadge->setStatus(Status::Caution);
            break;
        case PresenceStatus::Busy:
        case PresenceStatus::DoNotDisturb:
            m_presenceBadge->setStatus(Status::Critical);
            break;
        case PresenceStatus::Offline:
            m_presenceBadge->setStatus(Status::Attention);
            m_presenceBadge->setCustomBackgroundColor(themeColors().textDisabled);
            break;
        default:
            break;
    }
    // Bottom-right corner, clamped at 0: a 32px avatar with d of 8 puts the 12px badge at (20,
    // 20).
    m_presenceBadge->move(std::max(0, width() - (d + 4)), std::max(0, height() - (d + 4)));
    // Raised above the other children so nothing covers the dot.
    m_presenceBadge->raise();
}

QRectF Avatar::imageSourceRectForTesting() const {
    // Inset by half a pixel like the painted outline, so a 32px avatar crops into a 31px box.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_image.isNull() || r.isEmpty()) return {};
    const double dpr = m_image.devicePixelRatio();
    // Logical size of the picture; the tiny floor keeps a zero ratio from dividing by zero.
    const QSizeF s = QSizeF(m_image.size()) / std::max(dpr, 1e-6);
    if (s.isEmpty()) return {};
    // Cover: the picture fills the outline and is cropped, never letterboxed.
    const double k = std::max(r.height() / s.height(), r.width() / s.width());
    const QSizeF source(r.width() / k, r.height() / k);
    // Centred crop in logical units. Example: a 200x100 picture at ratio 1 into 31x31 gives k of
    // 0.31 and a 100x100 source at (50, 0). The same picture stored as 400x200 at ratio 2 comes
    // back scaled to (100, 0, 200, 200).
    const QRectF logical(QPointF((s.width() - source.width()) / 2, (s.height() - source.height()) / 2), source);
    const double scale = std::max(dpr, 1.0);
    return {logical.topLeft() * scale, logical.size() * scale};
}

void Avatar::paintEvent(QPaintEvent*) {
    if (width() == 0 || height() == 0) return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    // The half-pixel inset puts the 1px stroke on pixel centres.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    if (m_shape == AvatarShape::Square) {
        const double radius = radiusTokens().control;
        outline.addRoundedRect(r, radius, radius);
    } else {
        outline.addEllipse(r);
    }
    const QColor fill = fillColor();
    painter.setPen(Qt::NoPen);
    painter.fillPath(outline, fill);

    if (m_image.isNull()) {
        const QString initials = effectiveInitials();
        painter.setPen(foregroundFor(fill));
        const int side = int(m_avatarSize);
        if (initials.isEmpty()) {
            // Glyph size is half the side, at least 12: 12 for Small, 28 for ExtraLarge.
            drawIconGlyph(&painter, r, QString(QChar(kPersonGlyph)), std::max(12, side / 2), Qt::AlignCenter);
        } else {
            // Font by side: ExtraLarge 56 gets BodyLargeStrong, Small 24 gets Caption, Medium and
            // Large get BodyStrong.
            const auto role = side > 47   ? Typography::FontRole::BodyLargeStrong
                              : side < 32 ? Typography::FontRole::Caption
                                          : Typography::FontRole::BodyStrong;
            painter.setFont(typographyFont(typography(role)));
            painter.drawText(r, Qt::AlignCenter, initials);
        }
    } else {
        painter.save();
        // The clip replaces any earlier one and is undone by restore, so the stroke below is
        // neither clipped nor dimmed.
        painter.setClipPath(outline, Qt::ReplaceClip);
        // A disabled picture is dimmed by opacity, because the fill's reduced alpha lies behind it
        // and would not show.
        if (!isEnabled()) painter.setOpacity(0.55);
        const QRectF source = imageSourceRectForTesting();
        if (!source.isEmpty()) painter.drawPixmap(r, m_image, source);
        painter.restore();
    }

    painter.setBrush(Qt::NoBrush);
    // The stroke is drawn after the content so it lies over the picture's edge.
    painter.setPen(QPen(themeColors().strokeCard, 1.0));
    painter.drawPath(outline);

    // A ring of the surrounding surface around the dot, so it stands out from the picture.
    if (m_presence != PresenceStatus::None && m_presenceBadge && m_presenceBadge->isVisibleTo(this)) {
        // The badge is a child widget and paints on top of this, so the disc shows only as the 2px
        // margin around its dot.
        painter.setPen(Qt::NoPen);
        painter.setBrush(surfaceColor());
        painter.drawEllipse(QRectF(m_presenceBadge->geometry()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void Avatar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The badge is placed from width and height, so it moves on every resize.
    layoutPresenceBadge();
}

void Avatar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Layout direction flips the order of derived initials. The enabled state changes fill alpha,
    // text colour and image opacity.
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::EnabledChange) {
        layoutPresenceBadge();
        update();
    }
}

void Avatar::onThemeChanged() {
    // Offline's grey and every automatic fill come from the theme, so both are read again.
    layoutPresenceBadge();
    update();
}

}  // namespace fluent::status_info
