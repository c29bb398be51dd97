/*
 * Covers a parent widget while an application loads, in one of two presentations. Branded draws a
 * cached glowing background, an icon with a reveal and shine, a title and subtitle, and a thin bar
 * with status and percentage at the bottom. Simple draws a plain canvas, the icon, a ring and
 * centred text. SplashScreenPrivate owns the children and animations; setters store into it and
 * call updateLayout, which also computes iconRect for painting. While shown, an application event
 * filter swallows input into the parent's subtree and keeps the splash raised and focused. dismiss
 * fades the splash, optionally carrying the icon to a target, then hides and emits dismissed.
 */
#include "kit/status_info/splash_screen.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRadialGradient>
#include <QResizeEvent>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "kit/accessibility/accessible_events.h"
#include "kit/accessibility/accessible_factory.h"
#include "kit/core/motion_policy.h"
#include "kit/core/painting.h"
#include "kit/core/theme_tokens.h"
#include "kit/status_info/progress_bar.h"
#include "kit/status_info/progress_ring.h"
#include "kit/textfields/label.h"

namespace fluent::status_info {

namespace {

// The glow and shine centre moves by (reveal - 0.5) × 120, from 60 px left of the icon centre to
// 60 px right of it.
constexpr double kGlowTravel = 120.0;

double smoothstep(double x) {
    x = std::clamp(x, 0.0, 1.0);
    // Cubic 3x² - 2x³ on the clamped input; for example, 0.5 gives 0.5 and 0.25 gives 0.15625.
    return (3.0 - 2.0 * x) * x * x;
}

// The icon's opacity over the branded reveal: from 12 % to fully opaque.
double revealIconOpacity(double reveal) {
    // For example, a reveal of 0 gives 0.12 and a reveal of 0.5 gives 0.56.
    return smoothstep(reveal) * 0.88 + 0.12;
}

QString colorToThemeString(const QColor& c) {
    // Appends the alpha as two hex digits after #rrggbb; for example, opaque red becomes
    // #ff0000ff.
    return c.name(QColor::HexRgb) + QString::asprintf("%02x", c.alpha());
}

QJsonObject forAllThemes(const QJsonObject& tokens) {
    // Repeats the same tokens under the light, dark and contrast keys, so the override holds under
    // each of those themes.
    return {{"light", tokens}, {"dark", tokens}, {"contrast", tokens}};
}

// The colour's alpha is multiplied by strength. A zero radius or zero strength draws nothing. The
// fill covers the bounding square of the circle, and the radial gradient fades to clear at its
// edge.
void drawGlow(QPainter* painter, const QPointF& centre, double radius, QColor color, double strength) {
    if (radius <= 0 || strength <= 0) return;
    color.setAlphaF(std::clamp(color.alphaF() * strength, 0.0, 1.0));
    QColor clear = color;
    clear.setAlpha(0);
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, color);
    gradient.setColorAt(1, clear);
    painter->fillRect(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), gradient);
}

bool isInside(const QWidget* widget, const QWidget* container) {
    // A null pointer for either argument gives false. A widget counts as inside itself.
    return widget && container && (widget == container || container->isAncestorOf(widget));
}

// Presents the splash as a pane whose busy state matches visibility. notifyBusy announces that
// state on show and hide.
class SplashAccessible : public QAccessibleWidget {
public:
    explicit SplashAccessible(QWidget* splash) : QAccessibleWidget(splash, QAccessible::Pane) {}
    QAccessible::State state() const override {
        QAccessible::State st = QAccessibleWidget::state();
        st.busy = widget() && widget()->isVisible();
        return st;
    }
};

QAccessibleInterface* splashAccessibleFactory(const QString&, QObject* object) {
    // Returns null for other objects, so they receive their normal accessible interface.
    if (auto* splash = qobject_cast<SplashScreen*>(object)) return new SplashAccessible(splash);
    return nullptr;
}

void notifyBusy(QObject* splash) {
    QAccessible::State changes;
    changes.busy = true;
    accessibility::detail::notifyStateChanged(splash, changes);
}

// Carries the icon from the splash to the transition target while the splash fades.
class TransitionGhost : public QWidget {
public:
    // The ghost is a child of the top-level window, not of the splash, so it can travel outside
    // the splash's area. It ignores mouse events, so clicks land on the widgets below it.
    TransitionGhost(const QIcon& icon, QWidget* parent) : QWidget(parent), m_icon(icon) {
        setObjectName(QStringLiteral("splashTransitionGhost"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    void setOpacity(double opacity) {
        m_opacity = std::clamp(opacity, 0.0, 1.0);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setOpacity(m_opacity);
        m_icon.paint(&p, rect(), Qt::AlignCenter, QIcon::Normal, QIcon::Off);
    }

private:
    QIcon m_icon;
    double m_opacity = 1.0;
};

}  // namespace

// Title and subtitle: drawn in the splash's colours at the reveal's opacity.
class SplashScreen::BrandLabel : public textfields::Label {
public:
    using textfields::Label::Label;

    double revealOpacity() const { return m_revealOpacity; }
    // Repaints only when the opacity actually changes. The reveal animation sets it on every
    // frame.
    void setRevealOpacity(double opacity) {
        if (qFuzzyCompare(opacity, m_revealOpacity)) return;
        m_revealOpacity = opacity;
        update();
    }

protected:
    // Draws the text directly instead of through the base Label, so the reveal opacity and the
    // splash's colours apply. Role 1 takes textPrimary and any other role takes textSecondary. The
    // text is laid out on a single line in the label's contents rectangle.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setOpacity(m_revealOpacity);
        const ThemeColors colors = themeColorsCopy();
        p.setPen(textColorRole() == 1 ? colors.textPrimary : colors.textSecondary);
        p.setFont(font());
        p.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, QLabel::text());
    }

private:
    double m_revealOpacity = 1.0;
};

// Holds all SplashScreen state. Every child widget and animation is parented to q, so Qt deletes
// them together with the splash.
class SplashScreenPrivate {
public:
    explicit SplashScreenPrivate(SplashScreen* splash) : q(splash) {}

    void build();
    void syncProgress(bool relayout);
    void updateLayout();
    void layoutBranded();
    void layoutSimple();
    void applyRevealToLabels();
    void applyLabelColors();
    void rebuildBackground();
    QRect shineRect(double x) const;
    void destroyTransitionGhost();
    void updateGhost(double x);
    bool transitionTargetUsable() const;
    void restoreFocus();
    void onMotionModeChanged(MotionPolicy::Mode mode);
    bool highContrast() const { return q->effectiveTheme() == Theme::HighContrast; }
    // Only a fully opaque canvas lets the splash claim WA_OpaquePaintEvent, which skips painting
    // the widgets beneath it.
    bool canvasOpaque() const { return q->themeColors().bgCanvas.alpha() == 255; }
    QSize fittedIconSize(int maxWidth, int maxHeight) const;

    SplashScreen* const q;

    ProgressRing* progressRing = nullptr;
    ProgressBar* progressBar = nullptr;
    QWidget* brandContainer = nullptr;
    SplashScreen::BrandLabel* titleLabel = nullptr;
    SplashScreen::BrandLabel* subtitleLabel = nullptr;
    textfields::Label* statusLabel = nullptr;
    textfields::Label* percentageLabel = nullptr;
    QGraphicsOpacityEffect* opacityEffect = nullptr;
    QPropertyAnimation* dismissAnimation = nullptr;
    QVariantAnimation* revealAnimation = nullptr;

    QIcon icon;
    // backgroundCache is kept at device-pixel size and rebuilt lazily. Theme changes, presentation
    // changes and hiding clear it.
    QPixmap backgroundCache;
    QImage shineImage;
    QSize iconSize{96, 96};
    QRect iconRect;
    // The QPointers become null when their widget is deleted elsewhere, so each use checks them
    // first.
    QPointer<TransitionGhost> transitionGhost;
    QPointer<QWidget> transitionTarget;
    QMetaObject::Connection targetDestroyedConnection;
    QPointer<QWidget> savedFocus;
    int progress = 0;
    // A reveal of 1 means fully revealed. paintEvent draws the shine only while the reveal is
    // strictly between 0 and 1.
    double revealProgress = 1.0;
    SplashScreen::Presentation presentation = SplashScreen::Presentation::Branded;
    bool indeterminate = true;
    bool dismissing = false;
    // Ensures that the application-wide filter is installed at most once per showing and removed
    // in restoreFocus.
    bool appFilterInstalled = false;
};

// Children are created in a fixed order. The four labels share plain-text, centred, elided caption
// settings, and the title then switches to the primary colour role and title typography.
void SplashScreenPrivate::build() {
    progressRing = new ProgressRing(q);
    progressRing->setObjectName(QStringLiteral("splashProgressRing"));
    progressRing->setFixedSize(32, 32);
    progressRing->setIsIndeterminate(true);
    progressRing->setFocusPolicy(Qt::NoFocus);

    progressBar = new ProgressBar(q);
    progressBar->setObjectName(QStringLiteral("splashProgressBar"));
    progressBar->setTrackThickness(2.0);
    progressBar->setFocusPolicy(Qt::NoFocus);

    brandContainer = new QWidget(q);
    brandContainer->setObjectName(QStringLiteral("splashBrandText"));
    titleLabel = new SplashScreen::BrandLabel(brandContainer);
    titleLabel->setObjectName(QStringLiteral("splashTitle"));
    subtitleLabel = new SplashScreen::BrandLabel(brandContainer);
    subtitleLabel->setObjectName(QStringLiteral("splashSubtitle"));
    statusLabel = new textfields::Label(q);
    statusLabel->setObjectName(QStringLiteral("splashStatusText"));
    percentageLabel = new textfields::Label(q);
    percentageLabel->setObjectName(QStringLiteral("splashPercentage"));
    for (textfields::Label* label : {static_cast<textfields::Label*>(titleLabel),
                                     static_cast<textfields::Label*>(subtitleLabel), statusLabel, percentageLabel}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setTextElideMode(Qt::ElideRight);
        label->setTextColorRole(2);
        label->setFluentTypography(Typography::FontRole::Caption);
        label->setFocusPolicy(Qt::NoFocus);
    }
    titleLabel->setTextColorRole(1);
    titleLabel->setFluentTypography(Typography::FontRole::Title);

    revealAnimation = new QVariantAnimation(q);
    revealAnimation->setObjectName(QStringLiteral("splashRevealAnimation"));
    revealAnimation->setStartValue(0.0);
    revealAnimation->setEndValue(1.0);
    QObject::connect(revealAnimation, &QVariantAnimation::valueChanged, q, [this](const QVariant& value) {
        // The shine rectangle is captured before the progress changes, so the union repaints both
        // the area the glow leaves and the area it enters, without repainting the whole splash.
        const QRect before = shineRect(revealProgress);
        revealProgress = value.toDouble();
        applyRevealToLabels();
        q->update(before.united(shineRect(revealProgress)));
    });

    // The effect stays disabled while the splash is fully opaque; the dismiss handler enables it
    // only while the opacity is below 1.
    opacityEffect = new QGraphicsOpacityEffect(q);
    opacityEffect->setOpacity(1.0);
    opacityEffect->setEnabled(false);
    q->setGraphicsEffect(opacityEffect);

    dismissAnimation = new QPropertyAnimation(opacityEffect, "opacity", q);
    dismissAnimation->setObjectName(QStringLiteral("splashDismissAnimation"));
    // The splash opacity runs from 1 to 0, so the ghost's progress 1 - v runs from 0 to 1 over the
    // same easing curve.
    QObject::connect(dismissAnimation, &QVariantAnimation::valueChanged, q, [this](const QVariant& value) {
        const double v = value.toDouble();
        opacityEffect->setEnabled(v < 1.0);
        if (transitionGhost) updateGhost(1.0 - v);
    });
    // The dismissing check ignores a finish after showEvent has reset the flag. The guard skips
    // the signal if hiding destroyed the splash.
    QObject::connect(dismissAnimation, &QAbstractAnimation::finished, q, [this] {
        if (!dismissing) return;
        QPointer<SplashScreen> guard(q);
        q->hide();
        if (guard) emit q->dismissed();
    });
    QObject::connect(MotionPolicy::instance(), &MotionPolicy::modeChanged, q,
                     [this](MotionPolicy::Mode mode) { onMotionModeChanged(mode); });
}

void SplashScreenPrivate::syncProgress(bool relayout) {
    progressRing->setIsIndeterminate(indeterminate);
    progressRing->setValue(progress);
    progressBar->setIsIndeterminate(indeterminate);
    progressBar->setValue(progress);
    // The percentage text is empty while indeterminate; otherwise it is the value and a percent
    // sign, for example "42%".
    percentageLabel->setText(indeterminate ? QString() : QString::number(progress) + u'%');
    if (relayout) updateLayout();
}

void SplashScreenPrivate::updateLayout() {
    const bool simple = presentation == SplashScreen::Presentation::Simple;
    progressRing->setVisible(simple);
    // The ring animates only in Simple mode while the splash is visible and not fading out. The
    // brand container hides when both the title and the subtitle are empty.
    progressRing->setIsActive(simple && q->isVisible() && !dismissing);
    progressBar->setVisible(!simple);
    brandContainer->setVisible(!simple && (!titleLabel->text().isEmpty() || !subtitleLabel->text().isEmpty()));
    if (simple)
        layoutSimple();
    else
        layoutBranded();
}

// Scales iconSize into the bounds while keeping the aspect ratio. For example, 96×96 into 200×60
// gives 60×60. A null icon, or a result thinner than 1 px, gives 0×0, which leaves iconRect empty
// and the icon unpainted.
QSize SplashScreenPrivate::fittedIconSize(int maxWidth, int maxHeight) const {
    if (icon.isNull()) return {0, 0};
    const QSize s = iconSize.scaled(QSize(std::max(0, maxWidth), std::max(0, maxHeight)), Qt::KeepAspectRatio);
    return s.width() < 1 || s.height() < 1 ? QSize(0, 0) : s;
}

// Builds the layout upward from the bottom edge. For a 640×480 splash: margin a = 32, inner area
// 576×416, gap g = 12, bar thickness b = 4, so the bar sits at y = 444. The status line goes above
// the bar, then the title and subtitle block, then the icon above that block.
void SplashScreenPrivate::layoutBranded() {
    const int w = q->width(), h = q->height();
    const int a = std::min(32, std::min(w, h) / 8);
    const int innerW = std::max(0, w - 2 * a), innerH = std::max(0, h - 2 * a);
    const int g = std::min(12, innerH / 16);
    const int lineH = std::min(QFontMetrics(statusLabel->font()).height(), innerH / 6);
    const int b = std::min(4, innerH / 8);

    progressBar->setGeometry(a, h - b - a, innerW, b);
    progressBar->setBarWidth(innerW);

    const int textTop = h - b - a - lineH - g;
    // Reserves room for the widest text, "100%", plus a gap, at most a third of the inner width,
    // so the status text does not shift as the number changes.
    const int percentW =
        indeterminate
            ? 0
            : std::min(innerW / 3, g + QFontMetrics(percentageLabel->font()).horizontalAdvance(QStringLiteral("100%")));
    statusLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    statusLabel->setVisible(!statusLabel->text().isEmpty());
    statusLabel->setGeometry(a, textTop, std::max(0, innerW - percentW), lineH);
    percentageLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    percentageLabel->setVisible(!indeterminate);
    percentageLabel->setGeometry(w - a - percentW, textTop, percentW, lineH);

    const int titleH =
        titleLabel->text().isEmpty() ? 0 : std::min(QFontMetrics(titleLabel->font()).height(), innerH / 5);
    const int subtitleH = subtitleLabel->text().isEmpty() ? 0 : lineH;
    const int u = titleH > 0 && subtitleH > 0 ? g / 2 : 0;
    const int block = titleH + u + subtitleH;
    const int iconBottom = textTop - 2 * g - block;

    const QSize s =
        fittedIconSize(std::min(innerW, iconSize.width()), std::min(std::max(0, iconBottom - a), iconSize.height()));
    // Aims to centre the icon at 44 % of the height. It rises if it would reach into the space
    // kept for the text block, but never above the top margin.
    const int iconTop = std::max(a, std::min(int(std::lround(0.44 * h)) - s.height() / 2, iconBottom - s.height()));
    iconRect = QRect((w - s.width()) / 2, iconTop, s.width(), s.height());

    // The brand text sits g below the icon. The title is anchored at the top of the block and the
    // subtitle at its bottom.
    brandContainer->setGeometry(a, iconTop + s.height() + g, innerW, block);
    titleLabel->setVisible(titleH > 0);
    titleLabel->setGeometry(0, 0, innerW, titleH);
    subtitleLabel->setVisible(subtitleH > 0);
    subtitleLabel->setGeometry(0, block - subtitleH, innerW, subtitleH);
    q->update();
}

// n counts the text lines shown below the ring. For a 640×480 splash with no text: a = 16, gi = 16
// and ring size m = 32, and a 96 px icon gets iconTop = min(192, 320) = 192. The ring's wish is
// 240 - 16 + 144 = 368, its lower limit is 192 + 96 + 16 = 304, and its limit at the bottom is
// 432, so the ring sits at 368.
void SplashScreenPrivate::layoutSimple() {
    statusLabel->setAlignment(Qt::AlignCenter);
    percentageLabel->setAlignment(Qt::AlignCenter);
    const int w = q->width(), h = q->height();
    const int a = std::min(16, std::min(w, h) / 4);
    const int innerW = std::max(0, w - 2 * a), innerH = std::max(0, h - 2 * a);
    const bool statusShown = !statusLabel->text().isEmpty();
    const int n = (statusShown ? 1 : 0) + (indeterminate ? 0 : 1);
    const int lineH = std::min(QFontMetrics(statusLabel->font()).height(), innerH / (n + 1));
    const int gt = n == 0 ? 0 : std::min(12, innerH / 12);
    const int gi = std::min(16, innerH / 12);
    const int rest = innerH - gt - n * lineH;
    const int m = std::min(32, std::max(0, rest));

    const QSize s =
        fittedIconSize(std::min(innerW, iconSize.width()), std::min(std::max(0, rest - gi - m), iconSize.height()));
    const int o = n * lineH + gt;
    const int iconTop = std::max(a, std::min(h / 2 - s.height() / 2, h - o - gi - m - a - s.height()));
    iconRect = QRect((w - s.width()) / 2, iconTop, s.width(), s.height());

    // Without an icon, the ring is centred in the space above the text. With an icon, the ring
    // aims 144 px below centre and is pushed down further if it would overlap the icon.
    const int wish = icon.isNull() ? (h - o - m) / 2 : h / 2 - m / 2 + 144;
    const int lower = s.isEmpty() ? a : iconTop + s.height() + gi;
    const int ringTop = std::max(lower, std::min(wish, h - o - m - a));
    progressRing->setFixedSize(m, m);
    progressRing->move((w - m) / 2, ringTop);

    const int textTop = ringTop + m + gt;
    statusLabel->setVisible(statusShown);
    statusLabel->setGeometry(a, textTop, innerW, statusShown ? lineH : 0);
    percentageLabel->setVisible(!indeterminate);
    percentageLabel->setGeometry(a, statusShown ? textTop + lineH : textTop, innerW, indeterminate ? 0 : lineH);
    q->update();
}

void SplashScreenPrivate::applyRevealToLabels() {
    // Labels stay invisible until a reveal of 0.2 and are fully opaque by 0.85, with smoothstep
    // between; for example, a reveal of 0.525 gives t = 0.5 and opacity 0.5.
    const double t = std::clamp((revealProgress - 0.2) / 0.65, 0.0, 1.0);
    const double s = (3.0 - 2.0 * t) * t * t;
    titleLabel->setRevealOpacity(s);
    subtitleLabel->setRevealOpacity(s);
}

void SplashScreenPrivate::applyLabelColors() {
    // Pins the brand labels' textPrimary and textSecondary tokens to the splash's current colours
    // under each theme key, which BrandLabel::paintEvent then reads.
    const ThemeColors& colors = q->themeColors();
    const QJsonObject tokens{{"textPrimary", colorToThemeString(colors.textPrimary)},
                             {"textSecondary", colorToThemeString(colors.textSecondary)}};
    titleLabel->setThemeOverrides(forAllThemes(tokens));
    subtitleLabel->setThemeOverrides(forAllThemes(tokens));
}

void SplashScreenPrivate::rebuildBackground() {
    const qreal ratio = q->devicePixelRatioF();
    const QSize size(int(std::ceil(q->width() * ratio)), int(std::ceil(q->height() * ratio)));
    // The cache is reused when both the pixel size and the device pixel ratio still match.
    if (backgroundCache.size() == size && qFuzzyCompare(backgroundCache.devicePixelRatio(), ratio)) return;
    QPixmap cache(size);
    cache.setDevicePixelRatio(ratio);
    cache.fill(Qt::transparent);
    QPainter p(&cache);
    const ThemeColors& colors = q->themeColors();
    const double w = q->width(), h = q->height();
    p.fillRect(QRectF(0, 0, w, h), colors.bgCanvas);
    // Draws a stronger accent glow off the top-left corner and a weaker one off the bottom-right,
    // each with a radius of 0.65 of the longer side.
    const double radius = 0.65 * std::max(w, h);
    drawGlow(&p, QPointF(0.08 * w, -0.16 * h), radius, colors.accentDefault, 0.16);
    drawGlow(&p, QPointF(1.04 * w, 1.1 * h), radius, colors.accentDefault, 0.1);
    p.end();
    backgroundCache = cache;
}

QRect SplashScreenPrivate::shineRect(double x) const {
    // The dirty area for a reveal value: a square of radius twice the icon width around the
    // shifted glow centre, widened by 1 px for antialiasing, joined with the icon rectangle for
    // the shine, and clipped to the splash.
    const double r = std::max(1, 2 * iconRect.width());
    const QPointF c = QRectF(iconRect).center();
    const QRectF square((x - 0.5) * kGlowTravel + c.x() - r, c.y() - r, 2 * r, 2 * r);
    return square.toAlignedRect().adjusted(-1, -1, 1, 1).united(iconRect).intersected(q->rect());
}

void SplashScreenPrivate::destroyTransitionGhost() {
    if (TransitionGhost* ghost = transitionGhost) {
        // Hides the ghost at once and deletes it later. Clearing its name keeps lookups by object
        // name from finding a ghost that is pending deletion.
        ghost->setObjectName(QString());
        ghost->hide();
        ghost->deleteLater();
    }
    transitionGhost.clear();
}

bool SplashScreenPrivate::transitionTargetUsable() const {
    // The target must lie outside the splash, in the same window, be visible, and have a non-empty
    // contents rectangle to aim at.
    QWidget* target = transitionTarget;
    return target && !isInside(target, q) && target->window() == q->window() && target->isVisible() &&
           !target->contentsRect().isEmpty();
}

// x runs from 0 to 1. Without a usable target the ghost stays over the icon and fades to 0. With a
// target it moves and scales linearly toward the target's contents; for example, from
// (100,100,96,96) to (20,20,32,32), x = 0.5 gives (60,60,64,64), and the opacity rises from the
// reveal's icon opacity to 1.
void SplashScreenPrivate::updateGhost(double x) {
    TransitionGhost* ghost = transitionGhost;
    if (!ghost) return;
    QWidget* window = q->window();
    // Positions are mapped into the window's coordinates, so they are right only while the ghost
    // is still the window's child.
    if (ghost->parentWidget() != window) {
        ghost->hide();
        return;
    }
    const QRectF source(QRectF(iconRect).translated(q->mapTo(window, QPoint(0, 0))));
    QRectF rect = source;
    double opacity = 1.0 - x;
    if (transitionTargetUsable()) {
        QWidget* target = transitionTarget;
        const QRectF box = QRectF(target->contentsRect()).translated(target->mapTo(window, QPoint(0, 0)));
        QSizeF fitted = source.size();
        fitted.scale(box.size(), Qt::KeepAspectRatio);
        const QRectF destination(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        rect = QRectF(source.topLeft() + (destination.topLeft() - source.topLeft()) * x,
                      source.size() + (destination.size() - source.size()) * x);
        const double start = revealIconOpacity(revealProgress);
        opacity = start + (1.0 - start) * x;
    }
    ghost->setGeometry(rect.toAlignedRect());
    ghost->setOpacity(opacity);
}

void SplashScreenPrivate::restoreFocus() {
    // Removes the application filter first, so input flows normally again whether or not focus is
    // restored.
    if (appFilterInstalled && qApp) {
        qApp->removeEventFilter(q);
        appFilterInstalled = false;
    }
    QPointer<QWidget> saved = savedFocus;
    savedFocus.clear();
    QWidget* parent = q->parentWidget();
    // Focus returns only when the saved widget is still in the parent's subtree, in this window,
    // visible and enabled, and the window is active. If the user has moved focus outside the
    // parent, it stays there.
    if (!saved || !isInside(saved, parent) || saved->window() != q->window() || !saved->isVisible() ||
        !saved->isEnabled() || !q->window()->isActiveWindow())
        return;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || isInside(focus, parent)) saved->setFocus(Qt::OtherFocusReason);
}

void SplashScreenPrivate::onMotionModeChanged(MotionPolicy::Mode mode) {
    // Any reduced-motion mode ends the reveal immediately and hides the ghost. The dismiss fade
    // keeps running.
    if (mode == MotionPolicy::Mode::Full) return;
    if (transitionGhost) transitionGhost->hide();
    revealAnimation->stop();
    revealProgress = 1.0;
    applyRevealToLabels();
    q->update();
}

// ----- SplashScreen

SplashScreen::SplashScreen(QWidget* parent) : QWidget(parent), d(std::make_unique<SplashScreenPrivate>(this)) {
    // Strong focus lets the splash hold keyboard focus itself, and WA_NoMousePropagation keeps
    // mouse events over it from reaching the parent. The splash fills its parent, and
    // onThemeChanged sets fonts, colours and the opaque-paint flag.
    accessibility::detail::installAccessibleFactoryOnce<&splashAccessibleFactory>();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoMousePropagation);
    d->build();
    if (parent) setGeometry(parent->rect());
    d->syncProgress(false);
    d->updateLayout();
    onThemeChanged();
}

SplashScreen::~SplashScreen() {
    // The ghost belongs to the window and would outlive the splash, so it is destroyed here.
    // restoreFocus also removes the application filter.
    d->destroyTransitionGhost();
    d->restoreFocus();
    disconnect(d->targetDestroyedConnection);
}

SplashScreen::Presentation SplashScreen::presentation() const {
    return d->presentation;
}

void SplashScreen::setPresentation(Presentation presentation) {
    // Values outside the two known presentations are ignored. A switch drops the cached
    // background, finishes any reveal and any ghost, and lays out again.
    if (presentation != Presentation::Branded && presentation != Presentation::Simple) return;
    if (presentation == d->presentation) return;
    d->presentation = presentation;
    d->backgroundCache = QPixmap();
    d->revealAnimation->stop();
    d->revealProgress = 1.0;
    d->applyRevealToLabels();
    d->destroyTransitionGhost();
    d->syncProgress(true);
    emit presentationChanged(presentation);
}

QIcon SplashScreen::icon() const {
    return d->icon;
}

void SplashScreen::setIcon(const QIcon& icon) {
    // Icons are compared by cache key, so setting the same icon again does nothing.
    if (icon.cacheKey() == d->icon.cacheKey()) return;
    d->icon = icon;
    d->updateLayout();
    update();
    emit iconChanged(icon);
}

QSize SplashScreen::iconSize() const {
    return d->iconSize;
}

void SplashScreen::setIconSize(const QSize& size) {
    // Each dimension is at least 1; for example, 0×50 becomes 1×50.
    const QSize v(std::max(1, size.width()), std::max(1, size.height()));
    if (v == d->iconSize) return;
    d->iconSize = v;
    d->updateLayout();
    update();
    emit iconSizeChanged(v);
}

QString SplashScreen::text() const {
    return d->statusLabel->text();
}

void SplashScreen::setText(const QString& text) {
    if (text == d->statusLabel->text()) return;
    d->statusLabel->setText(text);
    d->updateLayout();
    emit textChanged(text);
}

QString SplashScreen::title() const {
    return d->titleLabel->text();
}

void SplashScreen::setTitle(const QString& title) {
    if (title == d->titleLabel->text()) return;
    d->titleLabel->setText(title);
    d->updateLayout();
    emit titleChanged(title);
}

QString SplashScreen::subtitle() const {
    return d->subtitleLabel->text();
}

void SplashScreen::setSubtitle(const QString& subtitle) {
    if (subtitle == d->subtitleLabel->text()) return;
    d->subtitleLabel->setText(subtitle);
    d->updateLayout();
    emit subtitleChanged(subtitle);
}

QWidget* SplashScreen::transitionTarget() const {
    return d->transitionTarget;
}

void SplashScreen::setTransitionTarget(QWidget* target) {
    // Targets inside the splash are rejected. The previous target's destroyed connection is
    // dropped, and when the new target is destroyed it is cleared and the signal is emitted with
    // null.
    if (isInside(target, this) || target == d->transitionTarget) return;
    disconnect(d->targetDestroyedConnection);
    d->transitionTarget = target;
    if (target) {
        d->targetDestroyedConnection = connect(target, &QObject::destroyed, this, [this] {
            d->transitionTarget.clear();
            emit transitionTargetChanged(nullptr);
        });
    }
    emit transitionTargetChanged(target);
}

int SplashScreen::progress() const {
    return d->progress;
}

void SplashScreen::setProgress(int percent) {
    // Values are clamped; for example, 150 gives 100 and -5 gives 0.
    const int v = std::clamp(percent, 0, 100);
    if (v == d->progress) return;
    d->progress = v;
    d->syncProgress(true);
    emit progressChanged(v);
}

bool SplashScreen::indeterminate() const {
    return d->indeterminate;
}

void SplashScreen::setIndeterminate(bool indeterminate) {
    if (indeterminate == d->indeterminate) return;
    d->indeterminate = indeterminate;
    d->syncProgress(true);
    emit indeterminateChanged(indeterminate);
}

bool SplashScreen::isDismissing() const {
    return d->dismissing;
}

// Ignored while hidden or already fading. Opaque painting is switched off because the fade shows
// what lies beneath, and the layout call stops the ring because dismissing is now set.
void SplashScreen::dismiss() {
    if (!isVisible() || d->dismissing) return;
    d->dismissing = true;
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    d->updateLayout();
    d->destroyTransitionGhost();
    // A ghost is made only when an icon is actually drawn and the target qualifies. The icon area
    // is repainted because paintEvent skips the icon while a ghost exists.
    if (!d->icon.isNull() && !d->iconRect.isEmpty() && d->transitionTargetUsable()) {
        d->transitionGhost = new TransitionGhost(d->icon, window());
        d->updateGhost(0.0);
        d->transitionGhost->show();
        d->transitionGhost->raise();
        update(d->iconRect);
    }
    d->dismissAnimation->stop();
    d->dismissAnimation->setStartValue(1.0);
    d->dismissAnimation->setEndValue(0.0);
    // The fade runs for the slow motion duration with an ease-in-cubic curve; finishing it hides
    // the splash and emits dismissed.
    const MotionTokens tokens = motionTokens();
    d->dismissAnimation->setEasingCurve(tokens.easeInCubic);
    startAnimation(d->dismissAnimation, tokens.slowDuration, true);
}

ProgressBar* SplashScreen::progressBarForTesting() const {
    return d->progressBar;
}

ProgressRing* SplashScreen::progressRingForTesting() const {
    return d->progressRing;
}

QWidget* SplashScreen::statusLabelForTesting() const {
    return d->statusLabel;
}

QWidget* SplashScreen::percentageLabelForTesting() const {
    return d->percentageLabel;
}

QWidget* SplashScreen::titleLabelForTesting() const {
    return d->titleLabel;
}

QRect SplashScreen::iconRectForTesting() const {
    return d->iconRect;
}

double SplashScreen::revealProgressForTesting() const {
    return d->revealProgress;
}

QSize SplashScreen::sizeHint() const {
    return {640, 480};
}

QSize SplashScreen::minimumSizeHint() const {
    return {160, 160};
}

void SplashScreen::onThemeChanged() {
    d->backgroundCache = QPixmap();
    // Opaque painting is allowed only when the canvas alpha is 255 and no fade is running.
    setAttribute(Qt::WA_OpaquePaintEvent, !d->dismissing && d->canvasOpaque());
    const QFont caption = typographyFont(typography(Typography::FontRole::Caption));
    d->statusLabel->setFont(caption);
    d->percentageLabel->setFont(caption);
    d->subtitleLabel->setFont(caption);
    d->titleLabel->setFont(typographyFont(typography(Typography::FontRole::Title)));
    const QJsonObject secondary = forAllThemes({{"textSecondary", colorToThemeString(themeColors().textSecondary)}});
    d->statusLabel->setThemeOverrides(secondary);
    d->percentageLabel->setThemeOverrides(secondary);
    // High contrast shows the brand text fully at once instead of animating it in.
    if (d->highContrast()) {
        d->revealAnimation->stop();
        d->revealProgress = 1.0;
    }
    d->applyLabelColors();
    d->applyRevealToLabels();
    d->updateLayout();
    update();
}

// The old window owns the ghost, so a reparent destroys it. Key and shortcut events are accepted
// here, so they do not propagate to the parent.
bool SplashScreen::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::ParentAboutToChange:
            d->destroyTransitionGhost();
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            event->accept();
            return true;
        default:
            break;
    }
    return QWidget::event(event);
}

// Installed on the application, so it sees events for every object. The splash follows its
// parent's size and stays raised.
bool SplashScreen::eventFilter(QObject* watched, QEvent* event) {
    QWidget* parent = parentWidget();
    if (parent && watched == parent && event->type() == QEvent::Resize) {
        setGeometry(parent->rect());
        raise();
    }
    if (isVisible() && parent && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (isInside(widget, parent)) {
            const QEvent::Type type = event->type();
            // A sibling that appears or is restacked would cover the splash, so the splash and
            // then its ghost are raised back on top.
            if (widget != this && widget->parentWidget() == parent && widget != d->transitionGhost.data() &&
                (type == QEvent::Show || type == QEvent::ZOrderChange)) {
                raise();
                if (d->transitionGhost) d->transitionGhost->raise();
            }
            // Shortcut overrides anywhere in the parent's subtree, the splash included, are
            // accepted, so no shortcut fires behind the splash.
            if (type == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            // Input aimed at the parent's subtree outside the splash is swallowed. A widget that
            // gains focus there is recorded, once, for restoring later, and focus is taken back.
            if (!isInside(widget, this)) {
                switch (type) {
                    case QEvent::MouseButtonPress:
                    case QEvent::MouseButtonRelease:
                    case QEvent::MouseButtonDblClick:
                    case QEvent::KeyPress:
                    case QEvent::KeyRelease:
                    case QEvent::Wheel:
                    case QEvent::ContextMenu:
                    case QEvent::TouchBegin:
                    case QEvent::TouchUpdate:
                    case QEvent::TouchEnd:
                        event->accept();
                        return true;
                    case QEvent::FocusIn:
                        if (!d->savedFocus) d->savedFocus = widget;
                        setFocus(Qt::OtherFocusReason);
                        break;
                    default:
                        break;
                }
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void SplashScreen::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const ThemeColors colors = themeColorsCopy();
    const bool simple = d->presentation == Presentation::Simple;
    const bool contrast = d->highContrast();
    // Simple and high-contrast modes use a flat canvas. Branded mode draws the cached background
    // plus a moving glow of strength sin(π × reveal) × 0.12, which is zero at 0 and 1 and peaks at
    // 0.5.
    if (simple || contrast) {
        painter.fillRect(rect(), colors.bgCanvas);
    } else {
        d->rebuildBackground();
        painter.drawPixmap(0, 0, d->backgroundCache);
        const QPointF centre = QRectF(d->iconRect).center() + QPointF((d->revealProgress - 0.5) * kGlowTravel, 0);
        const double strength = std::sin(M_PI * std::clamp(d->revealProgress, 0.0, 1.0)) * 0.12;
        drawGlow(&painter, centre, std::max(1, 2 * d->iconRect.width()), colors.accentDefault, strength);
    }
    // The icon is skipped while the ghost carries it, and when the dirty region misses it.
    if (d->icon.isNull() || d->iconRect.isEmpty() || d->transitionGhost || !event->rect().intersects(d->iconRect))
        return;
    const bool branded = !simple && !contrast;
    const double opacity = branded ? revealIconOpacity(d->revealProgress) : 1.0;
    painter.setOpacity(opacity);
    d->icon.paint(&painter, d->iconRect, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
    // The shine is drawn only mid-reveal and only in branded mode.
    if (!branded || d->revealProgress <= 0.0 || d->revealProgress >= 1.0) return;
    // The shine lights only the icon's own pixels, travelling left to right over the reveal.
    const qreal ratio = devicePixelRatioF();
    const QSize size(std::max(1, int(std::ceil(d->iconRect.width() * ratio))),
                     std::max(1, int(std::ceil(d->iconRect.height() * ratio))));
    // The image is reallocated only when the icon's pixel size changes, and cleared on every
    // paint.
    if (d->shineImage.size() != size) d->shineImage = QImage(size, QImage::Format_ARGB32_Premultiplied);
    d->shineImage.fill(Qt::transparent);
    {
        QPainter shine(&d->shineImage);
        shine.drawPixmap(0, 0, d->icon.pixmap(size));
        // SourceAtop keeps the icon's alpha, so the gradient brightens only pixels the icon
        // already covers.
        shine.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        // The highlight centre moves from -0.5 to 1.5 icon widths across the reveal, in the upper
        // part of the icon, with a radius of one icon width.
        QRadialGradient gradient(QPointF(size.width() * (2 * d->revealProgress - 0.5), size.height() * 0.3),
                                 size.width());
        gradient.setColorAt(0, QColor(255, 255, 255, 38));
        gradient.setColorAt(1, QColor(255, 255, 255, 0));
        shine.fillRect(d->shineImage.rect(), gradient);
    }
    painter.drawImage(QRectF(d->iconRect), d->shineImage);
}

void SplashScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    d->updateLayout();
}

void SplashScreen::showEvent(QShowEvent* event) {
    // System-generated shows, such as restoring a minimised window, keep the existing state.
    if (event->spontaneous()) {
        QWidget::showEvent(event);
        return;
    }
    QPointer<SplashScreen> guard(this);
    QWidget* parent = parentWidget();
    QList<QPointer<SplashScreen>> rivals;
    if (parent) {
        // Other visible splashes in this window whose parent is the same, an ancestor or a
        // descendant are hidden first. The guard stops here if hiding them destroyed this splash.
        for (SplashScreen* other : window()->findChildren<SplashScreen*>()) {
            QWidget* otherParent = other->parentWidget();
            if (other == this || !other->isVisible() || !otherParent) continue;
            if (otherParent == parent || otherParent->isAncestorOf(parent) || parent->isAncestorOf(otherParent))
                rivals.append(other);
        }
        for (const QPointer<SplashScreen>& rival : rivals) {
            if (rival) rival->hide();
            if (!guard) return;
        }
    }
    QWidget::showEvent(event);
    // A new showing cancels any fade in progress and restores full opacity.
    d->dismissing = false;
    d->destroyTransitionGhost();
    d->dismissAnimation->stop();
    d->opacityEffect->setEnabled(false);
    d->opacityEffect->setOpacity(1.0);
    setAttribute(Qt::WA_OpaquePaintEvent, d->canvasOpaque());
    if (parent) {
        setGeometry(parent->rect());
        raise();
    }
    d->syncProgress(true);
    d->revealAnimation->stop();
    d->revealProgress = 1.0;
    d->applyRevealToLabels();
    // The reveal animates only in branded, non-contrast mode with full motion, over twice the slow
    // duration. Otherwise it starts complete.
    if (d->presentation == Presentation::Branded && !d->highContrast() &&
        MotionPolicy::instance()->mode() == MotionPolicy::Mode::Full) {
        d->revealProgress = 0.0;
        d->applyRevealToLabels();
        update();
        d->revealAnimation->setStartValue(0.0);
        d->revealAnimation->setEndValue(1.0);
        startAnimation(d->revealAnimation, 2 * motionTokens().slowDuration, true);
    }
    // On the first install, focus inside the parent is recorded for restoreFocus.
    if (!d->appFilterInstalled) {
        QWidget* focus = QApplication::focusWidget();
        if (focus != this && isInside(focus, parent)) d->savedFocus = focus;
        qApp->installEventFilter(this);
        d->appFilterInstalled = true;
    }
    QWidget* focus = QApplication::focusWidget();
    if (!focus || isInside(focus, parent)) setFocus(Qt::OtherFocusReason);
    notifyBusy(this);
    // replaced is emitted on the hidden rivals only after this splash is fully set up.
    for (const QPointer<SplashScreen>& rival : rivals)
        if (rival) emit rival->replaced();
}

void SplashScreen::hideEvent(QHideEvent* event) {
    // Only a spontaneous hide skips the cleanup. Any other hide stops both animations, frees the
    // caches, stops the ring and hands focus back.
    if (event->spontaneous()) {
        QWidget::hideEvent(event);
        return;
    }
    d->revealAnimation->stop();
    d->dismissAnimation->stop();
    d->destroyTransitionGhost();
    d->backgroundCache = QPixmap();
    d->shineImage = QImage();
    d->dismissing = false;
    d->progressRing->setIsActive(false);
    d->restoreFocus();
    QWidget::hideEvent(event);
    notifyBusy(this);
}

}  // namespace fluent::status_info
