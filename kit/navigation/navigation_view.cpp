/*
 * Lays out a navigation shell, animates it between layouts, and places its content host, chrome
 * widgets and overlays. Setters, resizes, shows and layout requests call `relayout`, which
 * resolves the display mode from the width, builds a target snapshot with the pure `detail`
 * functions, and then either applies it at once or starts a transition. While a transition runs,
 * the animation writes `layoutTransitionProgress`, and `applyShown` applies the interpolated
 * snapshot. `applyLayout` then positions the host, the chrome widgets and the two overlays. While
 * the pane floats, an application-wide event filter is installed so that Escape closes the pane.
 */
#include "kit/navigation/navigation_view.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "kit/core/motion_policy.h"
#include "kit/core/painting.h"
#include "kit/core/pixel_grid.h"
#include "kit/navigation/navigation_accessible.h"
#include "kit/navigation/stack_content_host.h"
#include "kit/windowing/backdrop_state.h"

namespace fluent::navigation {

using DisplayMode = NavigationView::DisplayMode;
using LayoutSnapshot = NavigationView::LayoutSnapshot;

namespace {

// Dynamic property set on every chrome widget while the pane floats; it is cleared when the pane
// stops floating, when a widget leaves its slot and in the destructor.
constexpr const char* kPaneFloating = "fluentNavPaneFloating";
// Upper bound on the alpha of the content frame's stroke; a theme divider colour with a higher
// alpha is reduced to this value.
constexpr int kMaxFrameStrokeAlpha = 28;
constexpr int kShadowSteps = 10;

// `std::lround` rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
int roundHalfAway(double value) {
    return static_cast<int>(std::lround(value));
}

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

// Linear blend rounded to an integer, e.g. `lerpInt(48, 320, 0.5)` gives 184.
int lerpInt(int a, int b, double t) {
    return roundHalfAway(lerp(a, b, t));
}

// Every mode except Top counts as a left mode, Auto included; snapshots never hold Auto.
bool isLeftMode(DisplayMode mode) {
    return mode != DisplayMode::Top;
}

// A path with the selected corners rounded; the radius is limited to half the smaller side.
QPainterPath cornerPath(const QRectF& rect, double radius, bool tl, bool tr, bool br, bool bl) {
    // Example: a 10x6 rect with radius 8 gives a radius of 3; a negative radius becomes 0.
    const double limited = std::min(radius, std::min(rect.width(), rect.height()) / 2.0);
    return roundedRectPath(rect, std::max(limited, 0.0), tl, tr, br, bl);
}

}  // namespace

namespace detail {

// Explicit modes pass through unchanged. Auto is chosen by width: with thresholds 640/1008, a
// width of 1008 or more gives Left, 640..1007 gives LeftCompact, and anything below 640 gives
// LeftMinimal.
DisplayMode resolveDisplayMode(DisplayMode requested, int width, int fallbackWidth, int compactThreshold,
                               int expandedThreshold) {
    switch (requested) {
        case DisplayMode::Left:
        case DisplayMode::LeftCompact:
        case DisplayMode::LeftMinimal:
        case DisplayMode::Top:
            return requested;
        case DisplayMode::Auto:
        default:
            break;
    }
    // A width below 1 means the view has not been sized yet, so the fallback width decides
    // instead.
    const int w = width < 1 ? fallbackWidth : width;
    if (w >= expandedThreshold) return DisplayMode::Left;
    return w < compactThreshold ? DisplayMode::LeftMinimal : DisplayMode::LeftCompact;
}

namespace {

// Left-mode layout. Example at 1000x600 with widths 320/48: Left open gives a 320-wide pane and
// content from x=320; Left closed gives 48 and 48; LeftCompact open gives a 320-wide pane but
// content still from x=48, so the pane overlaps the content; LeftMinimal closed has no pane and
// content from x=0.
LayoutSnapshot leftLayout(const QRect& r, const NavigationLayoutInput& in) {
    LayoutSnapshot l;
    l.bounds = r;
    l.mode = in.mode;
    const int w = r.width();
    const int h = r.height();
    int pane = 0;
    int contentX = 0;
    switch (in.mode) {
        case DisplayMode::LeftMinimal:
            pane = in.paneOpen ? in.expandedPaneWidth : 0;
            break;
        case DisplayMode::LeftCompact:
        case DisplayMode::Left:
        default:
            pane = in.paneOpen ? in.expandedPaneWidth : in.compactPaneWidth;
            break;
    }
    // The pane never exceeds the view's width.
    pane = std::min(pane, w);
    // A zero-width pane leaves `pane` null, which later skips the chrome rects and the flyout.
    if (pane >= 1) l.pane = QRect(r.left(), r.top(), pane, h);
    if (in.mode == DisplayMode::Left)
        contentX = pane;
    else if (in.mode == DisplayMode::LeftCompact)
        contentX = in.compactPaneWidth;
    // The content's x is measured from 0, not from `r.left()`.
    l.content = QRect(contentX, r.top(), std::max(w - contentX, 0), h);
    // An open minimal pane lies over the content, so the content keeps the full bounds.
    if (in.mode == DisplayMode::LeftMinimal && in.paneOpen) l.content = r;

    // Without a pane the header, main and footer rects stay null, so `applyLayout` hides the
    // chrome widgets.
    if (l.pane.isEmpty()) return l;
    const int paneHeight = l.pane.height();
    // The header gets its preferred height capped at the pane height, the footer gets what the
    // header leaves, and main gets the rest. Example: pane 600, header 100, footer 550 gives
    // footer 500 and main 0. An empty slot (-1) takes no space and gets no rect.
    const int header = in.headerExtent >= 0 ? std::min(in.headerExtent, paneHeight) : 0;
    const int footer = in.footerExtent >= 0 ? std::min(in.footerExtent, std::max(paneHeight - header, 0)) : 0;
    const int main = std::max(paneHeight - footer - header, 0);
    if (in.headerExtent >= 0) l.header = QRect(l.pane.left(), l.pane.top(), l.pane.width(), header);
    // In left modes `layoutInput` passes 0 for a present main widget, so main always receives the
    // remainder.
    if (in.mainExtent >= 0) l.main = QRect(l.pane.left(), l.pane.top() + header, l.pane.width(), main);
    // The footer is anchored to the pane's bottom: `bottom()` is top+height-1, so y =
    // top+height-footer.
    if (in.footerExtent >= 0) l.footer = QRect(l.pane.left(), l.pane.bottom() - footer + 1, l.pane.width(), footer);
    return l;
}

// Top-mode layout: the bar spans the width, and chrome extents are widths. Example: bar 1000 wide,
// header 200, footer 100, main 300 gives a gap of 700 and main 300; with main 0 it gives main 700.
LayoutSnapshot topLayout(const QRect& r, const NavigationLayoutInput& in) {
    LayoutSnapshot l;
    l.bounds = r;
    l.mode = DisplayMode::Top;
    const int barHeight = std::min(in.topBarHeight, r.height());
    l.pane = QRect(r.left(), r.top(), r.width(), barHeight);
    // Content begins on the row just under the bar, at top+barHeight.
    l.content = QRect(r.left(), l.pane.bottom() + 1, r.width(), std::max(r.height() - barHeight, 0));
    const int bar = l.pane.width();
    const int header = in.headerExtent >= 0 ? std::min(in.headerExtent, bar) : 0;
    const int footer = in.footerExtent >= 0 ? std::min(in.footerExtent, std::max(bar - header, 0)) : 0;
    const int gap = std::max(bar - footer - header, 0);
    // A main extent of 0 (no preferred width) fills the whole gap; any other extent is capped to
    // the gap.
    const int main = std::min(in.mainExtent >= 1 ? in.mainExtent : gap, gap);
    if (in.headerExtent >= 0) l.header = QRect(l.pane.left(), l.pane.top(), header, barHeight);
    if (in.mainExtent >= 0) l.main = QRect(l.pane.left() + header, l.pane.top(), main, barHeight);
    if (in.footerExtent >= 0) l.footer = QRect(l.pane.right() - footer + 1, l.pane.top(), footer, barHeight);
    return l;
}

// Full-rectangle blend. An empty endpoint is replaced by a zero-size rect at the other endpoint's
// top-left, so the rect grows from that point or shrinks into it. Example: from empty to
// (48,0,100,200) at t=0.5 gives (48,0,50,100).
QRect interpolateRect(const QRect& from, const QRect& to, double t) {
    if (from.isNull() && to.isNull()) return {};
    QRect a = from;
    QRect b = to;
    if (a.isEmpty()) a = b.isEmpty() ? QRect() : QRect(b.topLeft(), QSize(0, 0));
    if (b.isEmpty()) b = a.isEmpty() ? QRect() : QRect(a.topLeft(), QSize(0, 0));
    if (a.isNull() && b.isNull()) return {};
    return QRect(lerpInt(a.x(), b.x(), t), lerpInt(a.y(), b.y(), t), std::max(lerpInt(a.width(), b.width(), t), 0),
                 std::max(lerpInt(a.height(), b.height(), t), 0));
}

// Only x and width are blended; y and height come from the target, or from the source when the
// target is empty. Example: a pane going from 48 to 320 wide at t=0.5 is 184 wide.
QRect interpolateHorizontal(const QRect& from, const QRect& to, double t) {
    if (from.isEmpty() && to.isEmpty()) return {};
    const QRect a = from.isEmpty() ? QRect(to.left(), to.top(), 0, to.height()) : from;
    const QRect b = to.isEmpty() ? QRect(from.left(), from.top(), 0, from.height()) : to;
    const QRect& vertical = to.isEmpty() ? a : b;
    return QRect(lerpInt(a.x(), b.x(), t), vertical.y(), std::max(lerpInt(a.width(), b.width(), t), 0),
                 vertical.height());
}

// The target keeps its size and moves from target+offset to its own place. Example: a 320-wide
// pane with offset -320 at t=0.25 sits at x=-240.
QRect slideIn(const QRect& target, const QPoint& offset, double t) {
    if (target.isEmpty()) return {};
    const QPoint start = target.topLeft() + offset;
    return QRect(QPoint(lerpInt(start.x(), target.x(), t), lerpInt(start.y(), target.y(), t)), target.size());
}

}  // namespace

LayoutSnapshot computeNavigationLayout(const QRect& bounds, const NavigationLayoutInput& input) {
    return input.mode == DisplayMode::Top ? topLayout(bounds, input) : leftLayout(bounds, input);
}

// Returns 0 for the same mode, 1 when exactly one side is Top, and 2 between two left modes.
int navigationTransitionKind(DisplayMode from, DisplayMode to) {
    if (from == to) return 0;
    return (from == DisplayMode::Top) != (to == DisplayMode::Top) ? 1 : 2;
}

// `bounds` always comes from the target. For kind 1, the pane and chrome of the target slide in
// from off the top edge (Top) or the left edge, and the source's pane is ignored. Other kinds
// morph every rect horizontally.
LayoutSnapshot interpolateNavigationLayout(const LayoutSnapshot& from, const LayoutSnapshot& to, int kind, double t) {
    LayoutSnapshot l;
    l.bounds = to.bounds;
    if (kind == 1) {
        l.mode = to.mode;
        const QPoint offset = to.mode == DisplayMode::Top ? QPoint(0, -to.pane.height()) : QPoint(-to.pane.width(), 0);
        l.pane = slideIn(to.pane, offset, t);
        l.header = slideIn(to.header, offset, t);
        l.main = slideIn(to.main, offset, t);
        l.footer = slideIn(to.footer, offset, t);
        l.content = interpolateRect(from.content, to.content, t);
        return l;
    }
    // The mode flips at the halfway point, so `floats()`, the frame and the paint's divider follow
    // the morph.
    l.mode = t < 0.5 ? from.mode : to.mode;
    l.pane = interpolateHorizontal(from.pane, to.pane, t);
    l.content = interpolateHorizontal(from.content, to.content, t);
    l.header = interpolateHorizontal(from.header, to.header, t);
    l.main = interpolateHorizontal(from.main, to.main, t);
    l.footer = interpolateHorizontal(from.footer, to.footer, t);
    return l;
}

}  // namespace detail

// Draws the content frame's border over the content: rounded only at the
// top-left corner where the content meets the pane.
class ContentFrameOverlay : public QWidget {
public:
    // Ignores the mouse, so presses reach the content beneath it.
    explicit ContentFrameOverlay(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    ~ContentFrameOverlay() override = default;

    // A radius of 0 or less makes `paintEvent` draw nothing.
    double radius = 0.0;
    QColor color;

protected:
    void paintEvent(QPaintEvent*) override {
        if (radius <= 0.0 || rect().isEmpty()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QWidget* top = window();
        // Only on a translucent, composited window is the wedge outside the rounded corner erased
        // to let the backdrop show. The path runs from (0,0) to (radius,0), along the quarter arc
        // to (0,radius), and back.
        if (top && top->testAttribute(Qt::WA_TranslucentBackground) && windowing::isCompositedTransparent(this)) {
            // Let the backdrop show through outside the rounded corner.
            QPainterPath outside;
            outside.moveTo(0, 0);
            outside.lineTo(radius, 0);
            outside.arcTo(QRectF(0, 0, 2 * radius, 2 * radius), 90, 90);
            outside.closeSubpath();
            // Clear erases those pixels; SourceOver is restored so the stroke below blends
            // normally.
            painter.setCompositionMode(QPainter::CompositionMode_Clear);
            painter.fillPath(outside, Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        if (!color.isValid() || color.alpha() == 0) return;
        const fluent::detail::PixelGrid::StrokeRect snapped =
            fluent::detail::PixelGrid(&painter).alignedStrokeRect(QRectF(rect()), 1.0);
        // Only the top-left corner is rounded, where the content meets the pane.
        const QPainterPath path = cornerPath(snapped.rect, radius, true, false, false, false);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(color, snapped.width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawPath(path);
    }
};

// Draws the floating pane's surface and shadow and closes the pane on a press
// beside it or on Escape.
class PaneFlyoutOverlay : public QWidget {
public:
    // `updatePaneFlyout` sizes it to the whole view. It does not ignore the mouse, so presses on
    // the content beside the pane land here. StrongFocus lets it receive Escape.
    explicit PaneFlyoutOverlay(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::StrongFocus);
    }
    ~PaneFlyoutOverlay() override = default;

    // Pane rect in view coordinates, which match this widget's coordinates because its geometry is
    // the view's rect.
    QRect paneRect;
    double radius = 8.0;
    QColor fill;
    QColor stroke;
    QColor shadowColor;
    double shadowOpacity = 0.0;
    double shadowFactor = 0.3;

protected:
    // The x position is rounded and clamped to the int range before the cast. Only a press to the
    // right of the pane dismisses it. Every press is accepted, so presses on the pane's empty area
    // are swallowed; chrome widgets are raised above this overlay and get their own presses.
    void mousePressEvent(QMouseEvent* event) override {
        const double x =
            std::clamp(std::round(event->position().x()), static_cast<double>(std::numeric_limits<int>::min()),
                       static_cast<double>(std::numeric_limits<int>::max()));
        // `right()` is left+width-1, so the pane's last column still counts as inside.
        if (static_cast<int>(x) > paneRect.right()) dismiss();
        event->accept();
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            dismiss();
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        if (paneRect.isEmpty()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The shadow's base is inset by one pixel on the right and bottom.
        const QRectF base = QRectF(paneRect).adjusted(0, 0, -1, -1);
        ElevationSpec elevation;
        elevation.color = shadowColor;
        elevation.opacity = shadowOpacity;
        paintElevationShadow(&painter, base, {elevation, double(radius), kShadowSteps, shadowFactor, 2.0});
        const fluent::detail::PixelGrid::StrokeRect snapped =
            fluent::detail::PixelGrid(&painter).alignedStrokeRect(QRectF(paneRect), 1.0);
        // The right corners are rounded; the left edge stays square against the view's edge.
        const QPainterPath path = cornerPath(snapped.rect, radius, false, true, true, false);
        if (fill.isValid()) painter.fillPath(path, fill);
        if (stroke.isValid() && stroke.alpha() > 0) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(stroke, snapped.width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.drawPath(path);
        }
    }

private:
    // Goes through the view's setter, so the pane closes through `assign`, which relays out and
    // emits `paneOpenChanged`.
    void dismiss() {
        if (auto* view = qobject_cast<NavigationView*>(parentWidget())) view->setPaneOpen(false);
    }
};

class NavigationViewPrivate {
public:
    explicit NavigationViewPrivate(NavigationView* q) : q(q) {}

    detail::NavigationLayoutInput layoutInput(DisplayMode mode) const;
    DisplayMode effectiveModeFor(int width) const;
    LayoutSnapshot shown() const;
    void relayout();
    void applyLayout(const LayoutSnapshot& l);
    void updatePaneFlyout(const LayoutSnapshot& l, bool floats);
    void applyShown();
    void finishLayoutTransition(bool stopAnimation);
    void changed(bool geometry);
    // Stores a changed value, lays out again and reports the stored value.
    template <typename T>
    void assign(T NavigationViewPrivate::*field, T value, void (NavigationView::*notify)(T), bool geometry = true) {
        if (this->*field == value) return;
        this->*field = value;
        changed(geometry);
        emit(q->*notify)(value);
    }
    void setFloatingFlag(bool floating);
    void setFilterInstalled(bool installed);
    void onChromeDestroyed(int slot, const QObject* identity);
    void emitChromeChanged(int slot);
    bool floats(const LayoutSnapshot& l) const;
    AdoptedWidget& entry(NavigationView::ChromeSlot slot) { return chrome[static_cast<int>(slot)]; }

    NavigationView* const q;
    // Created in the constructor and kept below the chrome and overlays.
    StackContentHost* host = nullptr;
    // Created on the first layout that shows a frame; it is hidden, not deleted, afterwards.
    QPointer<ContentFrameOverlay> frameOverlay;
    QPointer<PaneFlyoutOverlay> paneFlyout;
    // Drives the `layoutTransitionProgress` property from 0 to 1.
    QPropertyAnimation* animation = nullptr;

    DisplayMode displayMode = DisplayMode::Auto;
    bool paneOpen = true;
    int compactThreshold = 640;
    int expandedThreshold = 1008;
    int expandedPaneWidth = 320;
    int compactPaneWidth = 48;
    int topBarHeight = 48;
    bool animationEnabled = true;

    // `current` is the target for the present size and state; `from`/`to` are the endpoints of a
    // transition; `kind` 0 with `progress` 1.0 means no transition is running.
    LayoutSnapshot current;
    LayoutSnapshot from;
    LayoutSnapshot to;
    int kind = 0;
    double progress = 1.0;

    // Set by `changed` and `resizeEvent` and cleared by `relayout`; `paintEvent` and
    // `ensureLayout` relay out while it is set.
    bool dirty = true;
    // True only during `resizeEvent`'s relayout, so resizes never animate.
    bool resizing = false;
    // Last effective mode emitted. Auto also compares against it to detect crossing a threshold.
    DisplayMode lastReported = DisplayMode::Left;
    bool filterInstalled = false;
    // Indexed by the `ChromeSlot` values: 0 header, 1 main, 2 footer.
    std::array<AdoptedWidget, 3> chrome;
};

namespace {

// A minimum height of 1 or more wins over the size hint; an invalid (negative) hint gives 0.
int preferredHeight(const QWidget* w) {
    if (w->minimumHeight() >= 1) return w->minimumHeight();
    return std::max(w->sizeHint().height(), 0);
}

int preferredWidth(const QWidget* w) {
    if (w->minimumWidth() >= 1) return w->minimumWidth();
    return std::max(w->sizeHint().width(), 0);
}

}  // namespace

// An empty slot gets -1, so the layout gives it no rect. Top mode measures widths and left modes
// measure heights. In left modes main gets 0, which makes it take the remaining height.
detail::NavigationLayoutInput NavigationViewPrivate::layoutInput(DisplayMode mode) const {
    detail::NavigationLayoutInput in;
    in.mode = mode;
    in.paneOpen = paneOpen;
    in.expandedPaneWidth = expandedPaneWidth;
    in.compactPaneWidth = compactPaneWidth;
    in.topBarHeight = topBarHeight;
    const bool top = mode == DisplayMode::Top;
    auto extent = [top](const AdoptedWidget& e) {
        if (!e.widget) return -1;
        return top ? preferredWidth(e.widget) : preferredHeight(e.widget);
    };
    in.headerExtent = extent(chrome[0]);
    in.footerExtent = extent(chrome[2]);
    if (const QWidget* main = chrome[1].widget) {
        if (!top)
            in.mainExtent = 0;
        else if (main->minimumWidth() >= 1)
            in.mainExtent = main->minimumWidth();
        else
            in.mainExtent = std::max(main->sizeHint().width(), 0);
    }
    return in;
}

// The fallback is the view's size hint width (800), which resolves Auto to LeftCompact with the
// default thresholds.
DisplayMode NavigationViewPrivate::effectiveModeFor(int width) const {
    return detail::resolveDisplayMode(displayMode, width, q->sizeHint().width(), compactThreshold, expandedThreshold);
}

// Returns the interpolated snapshot while a transition is under way, and the target otherwise.
LayoutSnapshot NavigationViewPrivate::shown() const {
    if (kind != 0 && progress < 1.0) return detail::interpolateNavigationLayout(from, to, kind, progress);
    return current;
}

// True for a compact pane wider than the compact width (opened, or partway through opening) and
// for any minimal pane with width. Example: a compact morph from 48 to 320 is 75 wide at t=0.1, so
// it already floats.
bool NavigationViewPrivate::floats(const LayoutSnapshot& l) const {
    return (l.mode == DisplayMode::LeftCompact && l.pane.width() > compactPaneWidth) ||
           (l.mode == DisplayMode::LeftMinimal && l.pane.width() > 0);
}

// The layout on screen is captured before anything changes, because it is the start point of any
// new transition.
void NavigationViewPrivate::relayout() {
    const LayoutSnapshot before = shown();
    const QRect bounds = q->rect();
    const DisplayMode mode = effectiveModeFor(bounds.width());

    // Auto mode opens the pane when the view grows wide and closes it when it
    // narrows, without reporting it: the user did not ask for it.
    if (!current.bounds.isEmpty() && q->isVisible() && displayMode == DisplayMode::Auto && mode != lastReported) {
        if (mode == DisplayMode::LeftCompact || mode == DisplayMode::LeftMinimal)
            paneOpen = false;
        else if (mode == DisplayMode::Left)
            paneOpen = true;
    }

    const LayoutSnapshot next = detail::computeNavigationLayout(bounds, layoutInput(mode));
    const int nextKind = detail::navigationTransitionKind(before.mode, next.mode);
    const QWidget* top = q->window();
    // Animation needs unchanged bounds, visible view and window, and no resize. It also needs a
    // mode change, or a changed pane in a left mode; top-bar height changes jump.
    const bool animate = animationEnabled && q->isVisible() && top && top->isVisible() && !resizing &&
                         !before.bounds.isEmpty() && !next.bounds.isEmpty() && before.bounds == next.bounds &&
                         (before.mode != next.mode || (isLeftMode(next.mode) && before.pane != next.pane));

    current = next;
    dirty = false;

    // A transition already heading to the same mode and bounds is retargeted in place, so the
    // animation keeps its progress instead of restarting.
    if (kind != 0 && animation->state() == QAbstractAnimation::Running && to.mode == next.mode &&
        to.bounds == next.bounds) {
        to = next;
    } else if (animate) {
        animation->stop();
        from = before;
        to = current;
        // A change within one mode (kind 0), such as opening the pane, is shown as a horizontal
        // morph.
        kind = nextKind != 0 ? nextKind : 2;
        progress = 0.0;
        // The t=0 frame is applied at once, so the first paint already shows the start state.
        applyLayout(detail::interpolateNavigationLayout(from, to, kind, 0.0));
        q->update();
        const MotionTokens motion = q->motionTokens();
        animation->setDuration(motion.normalDuration);
        animation->setEasingCurve(motion.easeOutCubic);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        startAnimation(animation, motion.normalDuration, animationEnabled, QAbstractAnimation::KeepWhenStopped);
    } else {
        // No animation: any transition is dropped and the target is applied directly.
        kind = 0;
        progress = 1.0;
        animation->stop();
        applyLayout(current);
    }

    // Emitted after the layout is applied, and only when the effective mode really changes.
    if (current.mode != lastReported) {
        lastReported = current.mode;
        emit q->effectiveDisplayModeChanged(lastReported);
    }
}

void NavigationViewPrivate::applyShown() {
    applyLayout(shown());
}

// Called with `false` when the animation finishes by itself, and with `true` when animation is
// switched off mid-transition.
void NavigationViewPrivate::finishLayoutTransition(bool stopAnimation) {
    if (stopAnimation) animation->stop();
    progress = 1.0;
    kind = 0;
    applyLayout(current);
    q->update();
}

void NavigationViewPrivate::applyLayout(const LayoutSnapshot& l) {
    // The frame shows only in left modes whose content starts right of x=0. Example: a closed
    // compact pane (content at 48) has a frame; a closed minimal pane (content at 0) does not.
    const bool frameVisible = l.mode != DisplayMode::Top && !l.content.isEmpty() && l.content.left() >= 1;
    const bool floating = floats(l);
    const RadiusTokens radii = q->radiusTokens();

    host->setGeometry(l.content);
    host->setFrameSurface(q->themeColors().bgLayerOverlay, frameVisible ? radii.overlay : 0.0, QColor());
    host->show();
    // Lowered so the chrome widgets and overlays stack above the content.
    host->lower();

    // The flyout is raised before the chrome loop raises the chrome widgets, so they stay above
    // it.
    updatePaneFlyout(l, floating);

    const std::array<QRect, 3> rects{l.header, l.main, l.footer};
    for (int i = 0; i < 3; ++i) {
        QWidget* w = chrome[i].widget;
        if (!w) continue;
        // A null or empty rect hides the widget, e.g. a zero-height main when the header and
        // footer fill the pane.
        if (!rects[i].isValid() || rects[i].isEmpty()) {
            w->hide();
            continue;
        }
        w->setGeometry(rects[i]);
        w->show();
        w->raise();
    }

    // A floating pane paints its own surface in the flyout, so the frame is hidden.
    if (!frameVisible || floating) {
        if (frameOverlay) frameOverlay->hide();
        return;
    }
    if (!frameOverlay) frameOverlay = new ContentFrameOverlay(q);
    frameOverlay->setGeometry(l.content);
    QColor stroke = q->themeColors().strokeDivider;
    stroke.setAlpha(std::min(stroke.alpha(), kMaxFrameStrokeAlpha));
    const double radius = std::max(radii.overlay, 0);
    // Adding 1 makes `qFuzzyCompare` usable when a radius is 0. Repaints only on a real change.
    if (!qFuzzyCompare(radius + 1.0, frameOverlay->radius + 1.0) || stroke != frameOverlay->color) {
        frameOverlay->radius = radius;
        frameOverlay->color = stroke;
        frameOverlay->update();
    }
    frameOverlay->show();
    frameOverlay->raise();
}

void NavigationViewPrivate::setFloatingFlag(bool floating) {
    for (const AdoptedWidget& e : chrome)
        if (e.widget) e.widget->setProperty(kPaneFloating, floating);
}

// The filter is application-wide, so Escape closes a floating pane wherever focus is. It does
// nothing when there is no application object.
void NavigationViewPrivate::setFilterInstalled(bool installed) {
    if (installed == filterInstalled || !qApp) return;
    if (installed)
        qApp->installEventFilter(q);
    else
        qApp->removeEventFilter(q);
    filterInstalled = installed;
}

// The fill is the layer colour made fully opaque, the stroke depends on the theme, and the shadow
// comes from elevation 2.
void NavigationViewPrivate::updatePaneFlyout(const LayoutSnapshot& l, bool floating) {
    if (!floating) {
        if (paneFlyout) paneFlyout->hide();
        setFloatingFlag(false);
        setFilterInstalled(false);
        return;
    }
    if (!paneFlyout) paneFlyout = new PaneFlyoutOverlay(q);
    paneFlyout->setGeometry(q->rect());
    setFloatingFlag(true);
    const bool dark = q->isDarkTheme();
    QColor fill = q->themeColors().bgLayer;
    fill.setAlpha(255);
    const ElevationSpec shadow = q->elevationSpec(2);
    paneFlyout->fill = fill;
    paneFlyout->stroke = dark ? QColor(255, 255, 255, 48) : QColor(0, 0, 0, 36);
    paneFlyout->shadowColor = shadow.color;
    paneFlyout->shadowOpacity = shadow.opacity;
    paneFlyout->shadowFactor = dark ? 0.36 : 0.28;
    paneFlyout->radius = std::max(q->radiusTokens().overlay, 0);
    paneFlyout->paneRect = l.pane;
    paneFlyout->update();
    paneFlyout->show();
    paneFlyout->raise();
    setFilterInstalled(true);
}

// `geometry` asks parent layouts to re-read the size hints. The relayout runs synchronously.
void NavigationViewPrivate::changed(bool geometry) {
    dirty = true;
    if (geometry) q->updateGeometry();
    q->update();
    relayout();
}

// Any slot other than 0 or 1 is reported as the footer.
void NavigationViewPrivate::emitChromeChanged(int slot) {
    QWidget* w = chrome[slot].widget;
    switch (slot) {
        case 0:
            emit q->headerChromeWidgetChanged(w);
            break;
        case 1:
            emit q->mainChromeWidgetChanged(w);
            break;
        default:
            emit q->footerChromeWidgetChanged(w);
            break;
    }
}

// The identity check skips a callback from a widget that no longer occupies the slot. The slot is
// emptied before the signal reports null.
void NavigationViewPrivate::onChromeDestroyed(int slot, const QObject* identity) {
    if (chrome[slot].identity != identity) return;
    chrome[slot] = AdoptedWidget{};
    changed(false);
    emitChromeChanged(slot);
}

NavigationView::NavigationView(QWidget* parent)
    : QWidget(parent, Qt::WindowFlags()), d(std::make_unique<NavigationViewPrivate>(this)) {
    detail::installNavigationAccessibleFactory();
    // Animates this view's own `layoutTransitionProgress` property.
    d->animation = new QPropertyAnimation(this, "layoutTransitionProgress", this);
    d->host = new StackContentHost(this);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(320, 240);
    d->host->setAnimationEnabled(true);
    // A natural finish snaps to `current` without stopping the animation again.
    connect(d->animation, &QAbstractAnimation::finished, this, [this] { d->finishLayoutTransition(false); });
}

NavigationView::~NavigationView() {
    // The application filter is removed first, and the animation is disconnected, so neither calls
    // into `d` while the view is torn down.
    d->setFilterInstalled(false);
    QObject::disconnect(d->animation, nullptr, this, nullptr);
    d->animation->stop();
    for (AdoptedWidget& e : d->chrome) {
        if (e.widget) e.widget->setProperty(kPaneFloating, false);
        // Chrome widgets stay children of the view and are destroyed with it; their floating flag
        // is cleared first.
        releaseAdoptedWidget(e, OwnedRelease::KeepAsChild);
    }
}

StackContentHost* NavigationView::contentHost() const {
    return d->host;
}

void NavigationView::ensureLayout() {
    if (d->dirty || rect() != d->current.bounds) d->relayout();
}

DisplayMode NavigationView::displayMode() const {
    return d->displayMode;
}

void NavigationView::setDisplayMode(DisplayMode mode) {
    d->assign(&NavigationViewPrivate::displayMode, mode, &NavigationView::displayModeChanged);
}

DisplayMode NavigationView::effectiveDisplayMode() const {
    return d->effectiveModeFor(width());
}

bool NavigationView::isPaneOpen() const {
    return d->paneOpen;
}

void NavigationView::setPaneOpen(bool open) {
    d->assign(&NavigationViewPrivate::paneOpen, open, &NavigationView::paneOpenChanged, false);
}

int NavigationView::compactModeThresholdWidth() const {
    return d->compactThreshold;
}

void NavigationView::setCompactModeThresholdWidth(int width) {
    // Clamped to [1, expanded-1]. Example: with expanded 1008, 2000 becomes 1007 and 0 becomes 1.
    d->assign(&NavigationViewPrivate::compactThreshold, std::max(std::min(width, d->expandedThreshold - 1), 1),
              &NavigationView::compactModeThresholdWidthChanged);
}

int NavigationView::expandedModeThresholdWidth() const {
    return d->expandedThreshold;
}

void NavigationView::setExpandedModeThresholdWidth(int width) {
    d->assign(&NavigationViewPrivate::expandedThreshold, std::max(width, d->compactThreshold + 1),
              &NavigationView::expandedModeThresholdWidthChanged);
}

int NavigationView::expandedPaneWidth() const {
    return d->expandedPaneWidth;
}

void NavigationView::setExpandedPaneWidth(int width) {
    // Raising the compact pane width later is capped by this value, so the two never cross.
    d->assign(&NavigationViewPrivate::expandedPaneWidth, std::max(width, d->compactPaneWidth),
              &NavigationView::expandedPaneWidthChanged);
}

int NavigationView::compactPaneWidth() const {
    return d->compactPaneWidth;
}

void NavigationView::setCompactPaneWidth(int width) {
    d->assign(&NavigationViewPrivate::compactPaneWidth, std::max(std::min(width, d->expandedPaneWidth), 1),
              &NavigationView::compactPaneWidthChanged);
}

int NavigationView::topBarHeight() const {
    return d->topBarHeight;
}

void NavigationView::setTopBarHeight(int height) {
    d->assign(&NavigationViewPrivate::topBarHeight, std::max(height, 40), &NavigationView::topBarHeightChanged);
}

bool NavigationView::animationEnabled() const {
    return d->animationEnabled;
}

void NavigationView::setAnimationEnabled(bool enabled) {
    if (d->animationEnabled == enabled) return;
    d->animationEnabled = enabled;
    // Enabling does not restart anything; disabling snaps a running transition to its target.
    if (!enabled && d->kind != 0) d->finishLayoutTransition(true);
    emit animationEnabledChanged(enabled);
}

double NavigationView::layoutTransitionProgress() const {
    return d->progress;
}

void NavigationView::setLayoutTransitionProgress(double progress) {
    // Values are clamped to 0..1. Changes of 0.0001 or less are ignored, so repeated writes do not
    // re-apply the same frame.
    progress = std::clamp(progress, 0.0, 1.0);
    if (std::abs(progress - d->progress) <= 0.0001) return;
    d->progress = progress;
    d->applyShown();
    update();
}

bool NavigationView::setChromeWidget(ChromeSlot slot, QWidget* widget, WidgetOwnership ownership,
                                     bool disposePrevious) {
    // Any unknown slot value is treated as Header.
    if (slot != ChromeSlot::Main && slot != ChromeSlot::Footer) slot = ChromeSlot::Header;
    const int index = static_cast<int>(slot);
    AdoptedWidget& entry = d->chrome[index];
    // The same widget again only updates its ownership, with no relayout or signal.
    if (widget && entry.identity == widget) {
        entry.ownership = ownership;
        return true;
    }
    if (!widget && !entry.identity) return true;
    if (widget) {
        if (widget == this || widget->isAncestorOf(this) || widget == d->host || widget == d->frameOverlay ||
            widget == d->paneFlyout)
            return false;
        for (int i = 0; i < 3; ++i)
            if (i != index && d->chrome[i].identity == widget) return false;
    }

    // The old entry is disconnected before adopting the new one, so its destroyed callback can no
    // longer clear the slot.
    AdoptedWidget previous = std::move(entry);
    QObject::disconnect(previous.destroyedConnection);
    entry = AdoptedWidget{};

    if (widget) {
        entry = adoptWidget(widget, ownership, this,
                            [this, index](const QObject* identity) { d->onChromeDestroyed(index, identity); });
        // Reparented and shown; its geometry arrives with the `changed(false)` relayout below.
        widget->setParent(this);
        widget->show();
    }

    if (QWidget* old = previous.widget) {
        old->setProperty(kPaneFloating, false);
        old->hide();
        if (disposePrevious) {
            releaseAdoptedWidget(previous, OwnedRelease::Delete);
        } else {
            // Detached to a parentless, hidden widget that the caller now has to manage.
            old->setParent(nullptr);
        }
    }

    d->changed(false);
    d->emitChromeChanged(index);
    return true;
}

void NavigationView::setMainChromeWidget(QWidget* widget) {
    const AdoptedWidget& entry = d->chrome[static_cast<int>(ChromeSlot::Main)];
    if (widget && widget == entry.widget) return;
    if (!widget && !entry.widget) return;
    // The replaced widget is let go by its ownership: an Owned one would
    // otherwise be left without a parent and never deleted.
    setChromeWidget(ChromeSlot::Main, widget, WidgetOwnership::Owned, true);
}

QWidget* NavigationView::chromeWidget(ChromeSlot slot) const {
    const int index = static_cast<int>(slot);
    // Out-of-range slots give null; `chromeOwnership` gives Owned for them.
    return index >= 0 && index < 3 ? d->chrome[index].widget.data() : nullptr;
}

WidgetOwnership NavigationView::chromeOwnership(ChromeSlot slot) const {
    const int index = static_cast<int>(slot);
    return index >= 0 && index < 3 ? d->chrome[index].ownership : WidgetOwnership::Owned;
}

LayoutSnapshot NavigationView::currentLayout() const {
    return d->current;
}

LayoutSnapshot NavigationView::shownLayout() const {
    return d->shown();
}

int NavigationView::layoutTransitionKind() const {
    return d->kind;
}

bool NavigationView::isPaneFloating() const {
    return d->floats(d->shown());
}

QSize NavigationView::sizeHint() const {
    // Also the fallback width for Auto before the view has a width.
    return {800, 600};
}

QSize NavigationView::minimumSizeHint() const {
    return {320, 240};
}

void NavigationView::onThemeChanged() {
    d->host->onThemeChanged();
    for (const AdoptedWidget& e : d->chrome)
        if (e.widget) e.widget->update();
    // The relayout re-reads the theme colours that `applyLayout` passes to the host and overlays.
    d->changed(false);
}

QWidget* NavigationView::paneFlyoutOverlayForTesting() const {
    return d->paneFlyout;
}

QWidget* NavigationView::contentFrameOverlayForTesting() const {
    return d->frameOverlay;
}

bool NavigationView::applicationFilterInstalledForTesting() const {
    return d->filterInstalled;
}

bool NavigationView::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::LayoutRequest:
            // A chrome widget's size hint feeds the layout extents, so a layout request relays
            // out.
            d->changed(false);
            break;
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            // The backdrop colour depends on whether the window is active, so activation repaints.
            update();
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

bool NavigationView::eventFilter(QObject* watched, QEvent* event) {
    // Active only while the pane floats, since the filter is installed only then. It consumes
    // Escape for any object in the application.
    if (event->type() == QEvent::KeyPress && d->paneOpen && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        setPaneOpen(false);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void NavigationView::paintEvent(QPaintEvent*) {
    // Layout is computed lazily here if a change or resize left it dirty.
    if (d->dirty || rect() != d->current.bounds) d->relayout();
    const LayoutSnapshot l = d->shown();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!windowing::isPaintedOpaque(this)) {
        const QWidget* top = window();
        const QColor surface = windowing::backdropSurfaceColor(*this, top, top && top->isActiveWindow());
        if (surface.isValid()) {
            painter.fillRect(rect(), surface);
            // With a translucent surface colour, this second fill makes the pane area denser than
            // the content.
            if (!l.pane.isEmpty()) painter.fillRect(l.pane, surface);
        } else if (!l.pane.isEmpty() && top && top->testAttribute(Qt::WA_TranslucentBackground)) {
            // Source mode writes transparent pixels in place, so the pane area shows the window's
            // backdrop.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(l.pane, Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
    }
    // Top mode draws a 1px divider along the bar's bottom row.
    if (l.mode == DisplayMode::Top && !l.pane.isEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(themeColors().strokeDivider, 1));
        painter.drawLine(l.pane.bottomLeft(), l.pane.bottomRight());
    }
}

void NavigationView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    d->dirty = true;
    // Marks the relayout as a resize so it jumps instead of animating.
    d->resizing = true;
    update();
    d->relayout();
    d->resizing = false;
}

void NavigationView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The view is visible now, so this relayout also applies the Auto open/close rule.
    d->changed(false);
}

}  // namespace fluent::navigation
