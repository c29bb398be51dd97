/*
 * Draws a skeleton-loading placeholder: a set of shapes is filled with a base colour, swept by a
 * horizontal highlight band that is clipped to those shapes, then outlined. The shapes come from
 * the caller's custom list or from one of three static builders, which rebuildTemplate reruns over
 * the widget rectangle inset by 8 px on each resize and template change. A QBasicTimer advances
 * shimmerProgress around [0, 1). The setters and the show, hide and enable handlers call
 * updateAnimationTimer, so the timer runs only while the widget is active, visible and enabled and
 * motion policy allows continuous motion. The palette is rebuilt from theme colours whenever the
 * enabled state or the theme changes.
 */
#include "kit/status_info/shimmer.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>
#include <algorithm>
#include <cmath>

#include "kit/core/motion_policy.h"
#include "kit/core/theme_tokens.h"
#include "kit/status_info/progress_animation.h"
#include "kit/status_info/status_presentation_accessible.h"

namespace fluent::status_info {

namespace {

// rebuildTemplate shrinks the widget rectangle by kLayoutInset on every side before calling a
// builder; kLineHeight and kLineGap set the height and spacing of each text-line pill.
constexpr double kLayoutInset = 8.0;
constexpr double kLineHeight = 12.0;
constexpr double kLineGap = 8.0;

// normalized() flips a rectangle with negative width or height. The half-pixel inset puts integral
// edges on pixel centres, so the 1 px antialiased outline that paintEvent draws covers whole
// pixels.
QRectF builderRect(const QRectF& bounds) {
    return bounds.normalized().adjusted(0.5, 0.5, -0.5, -0.5);
}

// Rejects rectangles with zero or negative size. Builders return an empty list for such bounds,
// and paintEvent skips such elements.
bool usable(const QRectF& r) {
    return r.isValid() && !r.isEmpty();
}

void addOutline(QPainterPath& path, const Shimmer::Element& e) {
    using Shape = Shimmer::ElementShape;
    switch (e.shape) {
        case Shape::Rectangle:
            path.addRect(e.rect);
            break;
        case Shape::RoundedRectangle: {
            // A negative radius means automatic, which gives 4 px corners here. An explicit 0
            // keeps square corners.
            const double r = e.cornerRadius < 0 ? 4.0 : e.cornerRadius;
            path.addRoundedRect(e.rect, r, r);
            break;
        }
        case Shape::Ellipse:
            path.addEllipse(e.rect);
            break;
        case Shape::Pill: {
            // The automatic radius is half the height, which gives fully round ends; for example,
            // a 12 px line gets radius 6.
            const double r = e.cornerRadius < 0 ? e.rect.height() / 2 : e.cornerRadius;
            path.addRoundedRect(e.rect, r, r);
            break;
        }
    }
}

}  // namespace

namespace detail {

// Examples: 2.3 gives 0.3 and -0.25 gives 0.75. NaN and infinities give 0 instead of propagating
// into paint coordinates.
double wrapUnit(double x) {
    if (!std::isfinite(x)) return 0.0;
    double v = std::fmod(x, 1.0);
    if (v < 0) v += 1.0;
    // fmod of a tiny negative number plus one can round up to exactly 1.
    return v >= 1.0 ? 0.0 : v;
}

// t weights a and 1 - t weights b, each channel rounded. For example, black over a white canvas at
// t = 0.075 gives 255 × 0.925 = 235.875, which rounds to 236. A NaN t is treated as 0, which
// returns b.
QColor mixColors(const QColor& a, const QColor& b, double t) {
    t = std::clamp(std::isnan(t) ? 0.0 : t, 0.0, 1.0);
    const auto mix = [t](int x, int y) { return int(std::lround(x * t + y * (1.0 - t))); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()), mix(a.alpha(), b.alpha()));
}

}  // namespace detail

// The palette is built first and the template second. At construction rect() still has its default
// size, so resizeEvent rebuilds the template once a real size arrives.
Shimmer::Shimmer(QWidget* parent) : QWidget(parent) {
    detail::installStatusPresentationAccessibleFactory();
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_palette = buildPalette(themeColors(), isEnabled());
    rebuildTemplate();
    connect(MotionPolicy::instance(), &MotionPolicy::modeChanged, this, &Shimmer::onMotionModeChanged);
}

Shimmer::~Shimmer() {
    // Stops the basic timer so no tick event can reach a widget that is being destroyed.
    m_animationTimer.stop();
}

// Turning the widget inactive both stops the sweep timer and makes paintEvent draw nothing, so the
// repaint clears the shapes.
void Shimmer::setActive(bool active) {
    if (active == m_active) return;
    m_active = active;
    updateAnimationTimer();
    update();
    detail::notifyShimmerActiveChanged(this);
    emit activeChanged(active);
}

void Shimmer::setAnimationEnabled(bool enabled) {
    if (enabled == m_animationEnabled) return;
    m_animationEnabled = enabled;
    updateAnimationTimer();
    update();
    detail::notifyShimmerAnimatedChanged(this);
    emit animationEnabledChanged(enabled);
}

// Durations below 250 ms are raised to 250; for example, 100 gives 250. timerEvent reads
// m_cycleDuration for each step, so the new speed applies from the next tick.
void Shimmer::setCycleDuration(int durationMs) {
    const int v = std::max(250, durationMs);
    if (v == m_cycleDuration) return;
    m_cycleDuration = v;
    updateAnimationTimer();
    emit cycleDurationChanged(v);
}

void Shimmer::setShimmerProgress(double progress) {
    const double v = detail::wrapUnit(progress);
    // Both sides are offset by 1 because qFuzzyCompare is relative and fails for values near 0.
    // Within [0, 1) the comparison then works on values between 1 and 2.
    if (qFuzzyCompare(v + 1.0, m_shimmerProgress + 1.0)) return;
    m_shimmerProgress = v;
    update();
    emit shimmerProgressChanged(v);
}

// A new template changes sizeHint, hence updateGeometry. The builders run at once against the
// current size.
void Shimmer::setShimmerTemplate(ShimmerTemplate templateKind) {
    if (templateKind == m_shimmerTemplate) return;
    m_shimmerTemplate = templateKind;
    rebuildTemplate();
    updateGeometry();
    update();
    emit shimmerTemplateChanged(templateKind);
}

// Custom elements are stored in widget coordinates and are not rebuilt on resize. They are drawn
// only while the Custom template is selected, although the signal fires in any template.
void Shimmer::setCustomElements(const QList<Element>& elements) {
    if (elements == m_customElements) return;
    m_customElements = elements;
    update();
    emit elementsChanged();
}

QList<Shimmer::Element> Shimmer::paintedElements() const {
    return m_shimmerTemplate == ShimmerTemplate::Custom ? m_customElements : m_templateElements;
}

// The Custom and TextBlock templates share the 72 px default. Three text lines take 3 × 12 + 2 × 8
// = 52 px, plus 16 px of inset, which gives 68 px and fits.
QSize Shimmer::sizeHint() const {
    switch (m_shimmerTemplate) {
        case ShimmerTemplate::ImageCard:
            return {240, 140};
        case ShimmerTemplate::AvatarTextRow:
            return {240, 56};
        default:
            return {240, 72};
    }
}

QSize Shimmer::minimumSizeHint() const {
    return {32, 24};
}

QList<Shimmer::Element> Shimmer::imageCardElements(const QRectF& bounds) {
    const QRectF r = builderRect(bounds);
    if (!usable(r)) return {};
    return {{ElementShape::RoundedRectangle, r, 4.0}};
}

// The avatar diameter is the height minus 8, held between 16 and 32. For the default 56 px height,
// the bounds are 40 px, the builder rectangle is 39 px and the diameter is 31 px. The two 12 px
// pills sit at cy - 16 and cy + 4, which leaves an 8 px gap between them, and they take 78 % and
// 52 % of the width to the right of the circle.
QList<Shimmer::Element> Shimmer::avatarTextRowElements(const QRectF& bounds) {
    const QRectF r = builderRect(bounds);
    if (!usable(r)) return {};
    const double cy = r.center().y();
    const double d = std::min(32.0, std::max(16.0, r.height() - 8.0));
    const QRectF circle(r.left(), cy - d / 2, d, d);
    const double x = circle.right() + 12.0;
    const double available = std::max(16.0, r.right() - x);
    return {{ElementShape::Ellipse, circle, -1},
            {ElementShape::Pill, QRectF(x, cy - 16.0, available * 0.78, kLineHeight), -1},
            {ElementShape::Pill, QRectF(x, cy + 4.0, available * 0.52, kLineHeight), -1}};
}

// The block of lines is centred vertically. When the block is taller than the bounds it starts at
// the top and overflows downward. Widths alternate between 92 % and 76 % of the width, and the
// last line is 62 %; for 3 lines this gives 0.92, 0.76 and 0.62, and a total height of 52 px.
QList<Shimmer::Element> Shimmer::textBlockElements(const QRectF& bounds, int lines) {
    const QRectF r = builderRect(bounds);
    if (!usable(r) || lines < 1) return {};
    const double total = (lines - 1) * kLineGap + lines * kLineHeight;
    double top = r.top() + std::max(0.0, (r.height() - total) / 2);
    QList<Element> out;
    for (int i = 0; i < lines; ++i) {
        const double w = i == lines - 1 ? 0.62 : (i % 2 ? 0.76 : 0.92);
        out.append({ElementShape::Pill, QRectF(r.left(), top, r.width() * w, kLineHeight), -1});
        top += kLineHeight + kLineGap;
    }
    return out;
}

// A canvas with lightness of at least 96 (0–255 scale) counts as light. Enabled base colours are
// the canvas darkened with 7.5 % black on light canvases, or lightened with 12 % white on dark
// ones. Invalid theme colours fall back to white canvas or to faint black.
Shimmer::Palette Shimmer::buildPalette(const ThemeColors& colors, bool enabled) {
    const QColor canvas = colors.bgCanvas.isValid() ? colors.bgCanvas : QColor(Qt::white);
    const bool light = canvas.lightness() >= 96;
    Palette p;
    if (enabled)
        p.baseColor = light ? detail::mixColors(Qt::black, canvas, 0.075) : detail::mixColors(Qt::white, canvas, 0.12);
    else
        p.baseColor = colors.controlDisabled.isValid() ? colors.controlDisabled : QColor(0, 0, 0, 8);
    p.highlightColor = QColor(255, 255, 255, light ? (enabled ? 218 : 50) : (enabled ? 68 : 18));
    p.outlineColor = colors.strokeDefault.isValid() ? colors.strokeDefault : QColor(0, 0, 0, 18);
    return p;
}

// Only the three built-in templates are rebuilt. With Custom, m_templateElements keeps its
// previous contents, which paintedElements ignores.
void Shimmer::rebuildTemplate() {
    const QRectF bounds = QRectF(rect()).adjusted(kLayoutInset, kLayoutInset, -kLayoutInset, -kLayoutInset);
    switch (m_shimmerTemplate) {
        case ShimmerTemplate::ImageCard:
            m_templateElements = imageCardElements(bounds);
            break;
        case ShimmerTemplate::AvatarTextRow:
            m_templateElements = avatarTextRowElements(bounds);
            break;
        case ShimmerTemplate::TextBlock:
            m_templateElements = textBlockElements(bounds, 3);
            break;
        default:
            break;
    }
}

bool Shimmer::sweepAllowed() const {
    return detail::continuousMotionAllowed(m_animationEnabled) && isEnabled();
}

void Shimmer::updateAnimationTimer() {
    // The timer runs only when all four conditions hold: active, motion allowed by policy and the
    // animationEnabled flag, enabled, and visible.
    detail::syncContinuousTimer(m_animationTimer, m_active && sweepAllowed() && isVisible(), this);
}

// The animated-state accessibility notification fires only when the policy change actually started
// or stopped the timer. The repaint matters even when the timer state is unchanged, because
// sweepAllowed also decides whether paintEvent draws the band.
void Shimmer::onMotionModeChanged() {
    const bool wasRunning = m_animationTimer.isActive();
    updateAnimationTimer();
    update();
    if (wasRunning != m_animationTimer.isActive()) detail::notifyShimmerAnimatedChanged(this);
}

void Shimmer::timerEvent(QTimerEvent* event) {
    // Timer ids other than the sweep timer go to the base class.
    if (event->timerId() != m_animationTimer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // Each tick advances by kProgressTickMs / m_cycleDuration, so one full sweep takes
    // cycleDuration / kProgressTickMs ticks, and the progress wraps back into [0, 1).
    m_shimmerProgress = detail::wrapUnit(m_shimmerProgress + double(detail::kProgressTickMs) / m_cycleDuration);
    update();
    emit shimmerProgressChanged(m_shimmerProgress);
}

// Elements with unusable rectangles are skipped. The union of the remaining rectangles sets the
// band's size and path.
void Shimmer::paintEvent(QPaintEvent*) {
    if (!m_active) return;
    const QList<Element> elements = paintedElements();
    if (elements.isEmpty()) return;
    QPainterPath path;
    QRectF united;
    for (const Element& e : elements) {
        if (!usable(e.rect)) continue;
        addOutline(path, e);
        united = united.united(e.rect);
    }
    if (path.isEmpty() || united.isEmpty()) return;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_palette.baseColor);
    painter.drawPath(path);

    if (sweepAllowed() && m_palette.highlightColor.alpha() > 0) {
        // The band half-width is at least 56 px or 42 % of the union's width. The centre moves
        // from left - band at p = 0 to right + band at p = 1, so the band lies fully off the
        // shapes at both ends and the wrap cannot be seen. For example, with a width of 200, band
        // = 84 and p = 0.5 put the centre at left + 100, the middle.
        const double band = std::max(56.0, 0.42 * united.width());
        const double p = detail::wrapUnit(m_shimmerProgress);
        const double centre = united.left() - band + (united.width() + 2 * band) * p;
        QLinearGradient gradient(centre - band, united.center().y(), centre + band, united.center().y());
        QColor clear = m_palette.highlightColor;
        clear.setAlpha(0);
        gradient.setColorAt(0.0, clear);
        gradient.setColorAt(0.48, m_palette.highlightColor);
        gradient.setColorAt(1.0, clear);
        // Clipping to the shape path keeps the highlight on the shapes only. The fill rectangle is
        // widened by band on both sides so the gradient's ends are covered.
        painter.setClipPath(path, Qt::ReplaceClip);
        painter.fillRect(united.adjusted(-band, 0, band, 0), gradient);
        painter.setClipping(false);
    }
    // The outline is stroked after the sweep, so it stays visible on top of the highlight.
    if (m_palette.outlineColor.alpha() > 0) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(m_palette.outlineColor, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawPath(path);
    }
}

void Shimmer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The builders depend on the current size, so the template is recomputed after every resize.
    rebuildTemplate();
}

void Shimmer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing or hiding changes the isVisible term of the timer condition.
    updateAnimationTimer();
}

void Shimmer::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateAnimationTimer();
}

// Only enabled changes matter here. A disabled widget gets the disabled palette, and because
// sweepAllowed requires isEnabled, the sweep timer stops.
void Shimmer::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::EnabledChange) return;
    m_palette = buildPalette(themeColors(), isEnabled());
    updateAnimationTimer();
    update();
    detail::notifyShimmerBusyChanged(this);
}

// Only the colours depend on the theme; the timer state does not change.
void Shimmer::onThemeChanged() {
    m_palette = buildPalette(themeColors(), isEnabled());
    update();
}

}  // namespace fluent::status_info
