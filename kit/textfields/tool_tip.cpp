/*
 * Drives a tool-tip bubble window that stands in for Qt's native tool tip on a bound target
 * widget. attach or setTarget binds the target, mirrors the text into its toolTip property and
 * installs an event filter on it; a QEvent::ToolTip on the target then places the bubble with
 * reposition and shows it. Showing and hiding go through setVisible, which fades via fadeIn and
 * fadeOut when animation is on, and m_fadingOut tells onFadeFinished whether a finished fade ends
 * in a hide. While the bubble is up with a target, an application-wide filter keeps it beside the
 * target, or hides it once the target is no longer presented.
 */
#include "kit/textfields/tool_tip.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "kit/accessibility/accessible_events.h"
#include "kit/core/motion_policy.h"
#include "kit/core/painting.h"
#include "kit/core/widget_utils.h"
#include "kit/overlay/presentation.h"
#include "kit/textfields/label.h"
#include "kit/textfields/tool_tip_accessible.h"

namespace fluent::status_info {

namespace {

constexpr int kGap = 4;  // between target and bubble on every side
// Opacities counted as already fully shown or hidden, so a fade that has all but reached its end
// is not restarted.
constexpr double kShownOpacity = 0.999;
constexpr double kHiddenOpacity = 0.001;
// Object name attach looks for, so repeated attach calls on one widget reuse a single tip.
const char kAttachedName[] = "FluentAttachedToolTip";

// Widens each side by the same amount; the default margins (8, 5, 8, 7) grown by kShadowMargin
// give (20, 17, 20, 19).
QMargins grown(const QMargins& m, int by) {
    return QMargins(m.left() + by, m.top() + by, m.right() + by, m.bottom() + by);
}

// Above, and any other value, falls to the default and maps to Below.
ToolTip::Placement opposite(ToolTip::Placement placement) {
    switch (placement) {
        case ToolTip::Below:
            return ToolTip::Above;
        case ToolTip::Left:
            return ToolTip::Right;
        case ToolTip::Right:
            return ToolTip::Left;
        default:
            return ToolTip::Below;
    }
}

}  // namespace

namespace detail {

// QRect::bottom() and right() are the last pixel row and column, hence the +1; for t at (100, 100)
// sized 50x20, bottom() is 119 and Below gives y = 119 + 4 + 1 = 124, four free rows under the
// target.
QPoint toolTipPlacementPoint(const QRect& t, const QSize& bubble, ToolTip::Placement placement) {
    const QPoint c = t.center();
    switch (placement) {
        case ToolTip::Below:
            return {c.x() - bubble.width() / 2, t.bottom() + kGap + 1};
        case ToolTip::Left:
            return {t.left() - bubble.width() - kGap, c.y() - bubble.height() / 2};
        case ToolTip::Right:
            return {t.right() + kGap + 1, c.y() - bubble.height() / 2};
        default:
            return {c.x() - bubble.width() / 2, t.top() - bubble.height() - kGap};
    }
}

}  // namespace detail

ToolTip::ToolTip(QWidget* parent) : QWidget(parent) {
    detail::installToolTipAccessibleFactory();
    // A frameless Qt::ToolTip window; WA_ShowWithoutActivating keeps showing it from taking focus
    // off the target's window.
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    overlay::bypassGraphicsProxy(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);

    // The fade starts at opacity 0, so the first show fades in from invisible.
    m_fade = new overlay::OverlayFade(this, 0.0);
    connect(m_fade, &overlay::OverlayFade::finished, this, &ToolTip::onFadeFinished);

    m_label = new textfields::Label(this);
    QFont labelFont = m_label->font();
    labelFont.setWeight(QFont::Normal);
    labelFont.setPixelSize(12);
    m_label->setFont(labelFont);
    m_label->setAlignment(Qt::AlignCenter);

    m_margins = QMargins(8, 5, 8, 7);
    m_layout = new QVBoxLayout(this);
    m_layout->addWidget(m_label);
    // The label sits inside the bubble, with kShadowMargin of extra room on each side for the
    // painted shadow.
    m_layout->setContentsMargins(grown(m_margins, kShadowMargin));
    onThemeChanged();
}

ToolTip::~ToolTip() {
    // Drops the application-wide filter in case the tip is destroyed while shown; the application
    // may already be gone at shutdown.
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

ToolTip* ToolTip::attach(QObject* target, const QString& text, Placement placement) {
    // The tool tip is the target's child, which only a widget can be.
    auto* widget = qobject_cast<QWidget*>(target);
    if (!widget) return nullptr;
    auto* tip = widget->findChild<ToolTip*>(QString::fromLatin1(kAttachedName), Qt::FindDirectChildrenOnly);
    if (!tip) {
        tip = new ToolTip(widget);
        tip->setObjectName(QString::fromLatin1(kAttachedName));
    }
    // Compared before setText, so NameChanged is raised only for a real change.
    const bool changed = text != tip->m_label->text();
    tip->m_label->setText(text);
    // setTarget returns early for an unchanged target and placement, so this line is what updates
    // the bound target's toolTip on repeat calls.
    if (tip->m_target) tip->m_target->setToolTip(text);
    tip->adjustSize();
    if (changed) detail::notifyToolTipNameChanged(tip);
    tip->setTarget(widget, placement);
    return tip;
}

void ToolTip::setTarget(QWidget* target, Placement placement) {
    // Rebinding the same target with the same placement changes nothing and installs no second
    // filter.
    if (target == m_target && placement == m_placement) return;
    if (m_target) m_target->removeEventFilter(this);
    const bool targetChanged = target != m_target;
    m_target = target;
    m_placement = placement;
    if (syncThemeOverride()) onThemeChanged();
    if (m_target) {
        m_target->setToolTip(m_label->text());
        m_target->installEventFilter(this);
    }
    // Only a new target is announced, since the accessible's DescriptionFor relation points at the
    // target.
    if (targetChanged) accessibility::detail::notifyObjectReorder(this);
}

void ToolTip::setText(const QString& text) {
    const bool changed = text != m_label->text();
    m_label->setText(text);
    if (m_target) m_target->setToolTip(text);
    adjustSize();
    if (changed) detail::notifyToolTipNameChanged(this);
}

QString ToolTip::text() const {
    return m_label->text();
}

void ToolTip::setTextFont(const QFont& font) {
    QWidget::setFont(font);
    m_label->setFont(font);
    adjustSize();
}

void ToolTip::setMargins(const QMargins& margins) {
    // Equal margins neither relayout nor emit marginsChanged.
    if (margins == m_margins) return;
    m_margins = margins;
    m_layout->setContentsMargins(grown(margins, kShadowMargin));
    adjustSize();
    emit marginsChanged();
}

void ToolTip::setAnimationEnabled(bool enabled) {
    if (enabled == m_animationEnabled) return;
    m_animationEnabled = enabled;
    // Switching animation off mid-fade ends at once: a fade-out completes the hide, anything else
    // snaps to full or zero opacity by current visibility.
    if (!enabled) {
        m_fade->stop();
        if (m_fadingOut)
            finishHide();
        else
            setEffectOpacity(isVisible() ? 1.0 : 0.0);
    }
    emit animationEnabledChanged(enabled);
}

// show() and hide() both reach this override, so every visibility change passes through here.
void ToolTip::setVisible(bool visible) {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // The application-wide filter follows the target while the bubble is up, and only then.
        if (visible && m_target)
            app->installEventFilter(this);
        else
            app->removeEventFilter(this);
    }
    // Accessibility hears the requested visibility at once, even while a fade-out still keeps the
    // window on screen.
    if (visible != m_notifiedVisible) {
        m_notifiedVisible = visible;
        detail::notifyToolTipVisibilityChanged(this);
    }
    if (visible && syncThemeOverride()) onThemeChanged();
    // fadeIn and fadeOut call QWidget::setVisible themselves, hence the early return.
    if (m_animationEnabled) {
        if (visible)
            fadeIn();
        else
            fadeOut();
        return;
    }
    m_fade->stop();
    m_fadingOut = false;
    setEffectOpacity(visible ? 1.0 : 0.0);
    QWidget::setVisible(visible);
}

// Showing during a fade-out resumes from the current opacity rather than 0; a fade-out stopped at
// 0.5 fades 0.5 to 1.
void ToolTip::fadeIn() {
    m_fadingOut = false;
    m_fade->stop();
    double start = 0.0;
    if (isVisible()) start = m_fade->opacity();
    setEffectOpacity(start);
    QWidget::setVisible(true);
    if (start >= kShownOpacity) {
        setEffectOpacity(1.0);
        return;
    }
    m_fade->fadeTo(start, 1.0, motionTokens().easeOutCubic, motionTokens().fastDuration, true);
}

void ToolTip::fadeOut() {
    // A hidden window has nothing to fade; only the flag and opacity are reset.
    if (!isVisible()) {
        m_fade->stop();
        m_fadingOut = false;
        setEffectOpacity(0.0);
        return;
    }
    // Set before the fade starts, so onFadeFinished knows to hide.
    m_fadingOut = true;
    m_fade->stop();
    const double from = m_fade->opacity();
    if (from <= kHiddenOpacity) {
        finishHide();
        return;
    }
    m_fade->fadeTo(from, 0.0, motionTokens().easeInCubic, motionTokens().fastDuration, true);
}

void ToolTip::finishHide() {
    m_fadingOut = false;
    setEffectOpacity(0.0);
    QWidget::setVisible(false);
}

// A finished fade-in is pinned to exactly 1.0.
void ToolTip::onFadeFinished() {
    if (m_fadingOut)
        finishHide();
    else
        setEffectOpacity(1.0);
}

void ToolTip::setEffectOpacity(double opacity) {
    m_fade->setOpacity(opacity);
}

bool ToolTip::eventFilter(QObject* watched, QEvent* event) {
    // Both the target's filter and the application-wide one end up here; any event that changes
    // how the target is presented moves the bubble, or hides it if the target is no longer shown.
    if (isVisible() && m_target && overlay::affectsPresentation(watched, event, m_target)) {
        if (overlay::isPresentedVisible(m_target))
            reposition();
        else
            hide();
    }
    if (watched == m_target && m_target) {
        switch (event->type()) {
            // Clicking, leaving, hiding or deactivating the target dismisses the bubble.
            case QEvent::MouseButtonPress:
            case QEvent::Leave:
            case QEvent::Hide:
            case QEvent::WindowDeactivate:
                hide();
                break;
            case QEvent::ToolTip:
                // Consumed always: the kit bubble stands in for Qt's native tool tip.
                if (!m_label->text().isEmpty() && m_target->isEnabled()) {
                    // Positioned before show, so the window first appears in its final place; an
                    // empty text or disabled target shows nothing.
                    if (syncThemeOverride()) onThemeChanged();
                    reposition();
                    show();
                    raise();
                }
                return true;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ToolTip::reposition() {
    if (!m_target) return;
    adjustSize();
    // Window size minus the shadow margin on both sides; a 100x40 window gives a 76x16 bubble.
    const QSize s = sizeHint().expandedTo(size());
    const QSize bubble(qMax(s.width() - 2 * kShadowMargin, 0), qMax(s.height() - 2 * kShadowMargin, 0));

    // Target rectangle in global coordinates, taken from its presentation window when it has one,
    // else from the widget itself.
    QRect t;
    if (QWidget* window = overlay::presentationWindow(m_target))
        t = overlay::presentationRect(m_target).translated(window->mapToGlobal(QPoint(0, 0)));
    else
        t = QRect(m_target->mapToGlobal(QPoint(0, 0)), m_target->size());

    QPoint p = detail::toolTipPlacementPoint(t, bubble, m_placement);
    QScreen* screen = QGuiApplication::screenAt(t.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect a = screen->availableGeometry();
        // Flips to the opposite side only when the preferred side leaves the screen's available
        // area and the opposite side fits.
        if (!a.contains(QRect(p, bubble))) {
            const QPoint q = detail::toolTipPlacementPoint(t, bubble, opposite(m_placement));
            if (a.contains(QRect(q, bubble))) p = q;
        }
        // Clamps into the available area; with a = 0..1919 and bubble width 200, x = 1800 becomes
        // 1720, and a bubble wider than the screen is pinned to the left edge.
        p.setX(qMax(a.left(), qMin(p.x(), qMax(a.left(), a.right() + 1 - bubble.width()))));
        p.setY(qMax(a.top(), qMin(p.y(), qMax(a.top(), a.bottom() + 1 - bubble.height()))));
    }
    // Offsets by the shadow margin, since the window extends past the bubble by that much.
    move(p.x() - kShadowMargin, p.y() - kShadowMargin);
}

void ToolTip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect b = m_surface.surfaceRect();
    const int radius = radiusTokens().control;
    m_surface.paintShadow(&painter, QRectF(b), elevationSpec(2), radius);
    paintSurface(&painter, QRectF(b), SurfaceStyle{m_bubbleColor, m_bubbleBorderColor, 1.0, double(radius)});
}

void ToolTip::onThemeChanged() {
    const ThemeColors& colors = themeColors();
    m_bubbleColor = colors.bgLayer;
    m_bubbleBorderColor = colors.strokeDivider;
    m_bubbleTextColor = colors.textPrimary;
    // The label gets a transparent background so the painted bubble shows through behind the text.
    m_label->setStyleSheet(QStringLiteral("color: rgba(%1, %2, %3, %4); background: transparent;")
                               .arg(m_bubbleTextColor.red())
                               .arg(m_bubbleTextColor.green())
                               .arg(m_bubbleTextColor.blue())
                               .arg(m_bubbleTextColor.alpha()));
    update();
}

// The override follows the target when bound, else the parent; callers reapply theme colours on a
// true result.
bool ToolTip::syncThemeOverride() {
    QWidget* source = m_target ? m_target.data() : parentWidget();
    return inheritThemeOverride(this, source);
}

}  // namespace fluent::status_info
