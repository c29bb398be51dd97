/*
 * Shows one page widget at a time out of an ordered list of adopted pages and slides between them
 * by animating slideOffset, which layoutPages turns into geometry for the current page and, while
 * moving, the page it replaces. A child overlay that passes mouse events through is kept above the
 * pages and paints the rounded corner mask, border, navigation buttons and page dots over them.
 * Buttons, arrow keys, trackpad gestures and wheel bursts each step by one page through
 * setCurrentIndex; a wheel or trackpad step arriving during a running slide is queued for its end
 * or dropped. Every change of the page set goes through pagesChanged, which settles any slide
 * before signalling and notifying accessibility.
 */
#include "kit/collections/flip_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWheelEvent>
#include <cmath>

#include "kit/collections/flip_view_accessible.h"
#include "kit/core/icon_font.h"
#include "kit/core/monotonic_clock.h"
#include "kit/core/motion_policy.h"

namespace fluent::collections {

namespace {

// Used by paintNavigationButton, picked by direction and orientation.
constexpr char16_t kGlyphNextHorizontal = 0xE76C;
constexpr char16_t kGlyphNextVertical = 0xE70D;
constexpr char16_t kGlyphPreviousHorizontal = 0xE76B;
constexpr char16_t kGlyphPreviousVertical = 0xE70E;
// A classic wheel event arriving more than 120 ms after the previous one starts a new burst.
constexpr int kWheelRestMs = 120;
// Summed pixel or angle delta within one gesture or burst needed for one page step; a single
// 120-unit wheel notch crosses it alone.
constexpr int kGestureThreshold = 50;

// Relative equality: the difference scaled by 1e12 must not exceed the smaller magnitude. 1.0 and
// 1.0 + 1e-13 compare equal (0.1 <= 1), but 0 equals only an exact 0, since the smaller magnitude
// is then 0.
bool fuzzyEqual(double a, double b) {
    return std::abs(a - b) * 1000000000000.0 <= std::min(std::abs(a), std::abs(b));
}

}  // namespace

struct FlipView::Private {
    FlipViewOverlay* overlay = nullptr;
    QList<FlipPage> pages;
    int currentIndex = -1;
    // The page sliding out; -1 when no slide is under way or after the page set changed.
    int previousIndex = -1;
    Qt::Orientation orientation = Qt::Horizontal;
    bool showNavigationButtons = true;
    bool showPageIndicator = true;
    // Share of the widget's extent by which the current page is shifted: 1 or -1 at the start of a
    // slide, 0 at rest.
    double slideOffset = 0.0;
    QPropertyAnimation* slideAnimation = nullptr;
    bool hovered = false;
    bool previousHovered = false;
    bool nextHovered = false;
    bool previousPressed = false;
    bool nextPressed = false;

    // Wheel gesture; wheelStart < 0: the timer was never started.
    qint64 wheelStart = -1;
    // Sum of a trackpad gesture's deltas since ScrollBegin.
    int pixelAccumulator = 0;
    // Set once a gesture has stepped; the rest of that gesture is ignored.
    bool gestureStepped = false;
    // +1 or -1 queued while a slide runs, applied by onPendingStep when it finishes.
    int pendingStep = 0;
    // Sum of classic wheel deltas within the current burst.
    int angleAccumulator = 0;
    // Set after a burst or gesture steps, so the same burst cannot step again.
    bool wheelLocked = false;
    // Millisecond clock behind wheel burst timing; replaceable for tests.
    std::function<qint64()> clock = monotonicMs;

    void restartWheelTimer() { wheelStart = clock(); }
    bool slideRunning() const { return slideAnimation->state() == QAbstractAnimation::Running; }
};

// The overlay lets every mouse event through to the view and has a translucent background, so
// pages show through except where paintOverlay draws.
FlipViewOverlay::FlipViewOverlay(FlipView* view) : QWidget(view), m_view(view) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FlipViewOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_view->paintOverlay(&painter);
}

// Hover and mouse tracking let the overlay show buttons while the pointer is over the view and
// track button hover without a press.
FlipView::FlipView(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>()) {
    detail::installFlipViewAccessibleFactory();
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    const MotionTokens motion = motionTokens();
    d->slideAnimation = new QPropertyAnimation(this, "slideOffset", this);
    d->slideAnimation->setDuration(motion.normalDuration);
    d->slideAnimation->setEasingCurve(motion.easeOutCubic);
    // When a slide finishes, a trackpad step queued during it is applied.
    connect(d->slideAnimation, &QAbstractAnimation::finished, this, &FlipView::onPendingStep);

    // The overlay covers the whole widget; insertPage raises it above each new page and
    // resizeEvent keeps its geometry.
    d->overlay = new FlipViewOverlay(this);
    d->overlay->setGeometry(rect());
}

FlipView::~FlipView() {
    d->slideAnimation->stop();
    for (FlipPage& page : d->pages) releaseAdoptedWidget(page, OwnedRelease::KeepAsChild);
    d->pages.clear();
}

int FlipView::count() const {
    return int(d->pages.size());
}

QWidget* FlipView::widgetAt(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return d->pages.at(index).widget.data();
}

// Pages are matched by the identity recorded at adoption, not by the widget pointer.
int FlipView::indexOf(const QWidget* page) const {
    if (!page) return -1;
    for (int i = 0; i < count(); ++i)
        if (d->pages.at(i).identity == page) return i;
    return -1;
}

int FlipView::addPage(QWidget* page, WidgetOwnership ownership) {
    return insertPage(count(), page, ownership);
}

// Refuses a null page, the view itself, any ancestor of the view and a page already present,
// returning -1; otherwise the index is clamped to 0..count(). The first page becomes current, and
// inserting at or before the current page shifts the current index up so the same page stays
// shown: with current 1, inserting at 0 makes it 2.
int FlipView::insertPage(int index, QWidget* page, WidgetOwnership ownership) {
    if (!page || page == this || page->isAncestorOf(this) || indexOf(page) >= 0) return -1;
    index = std::clamp(index, 0, count());
    // The callback lets a page deleted from outside drop out of the list.
    FlipPage entry = adoptWidget(page, ownership, this, [this](const QObject* gone) { onPageDestroyed(gone); });
    page->setParent(this);
    page->hide();
    const int previous = d->currentIndex;
    d->pages.insert(index, entry);
    if (d->currentIndex < 0)
        d->currentIndex = 0;
    else if (index <= d->currentIndex)
        ++d->currentIndex;
    // A newly parented child stacks above its siblings and would otherwise cover the buttons and
    // corners.
    d->overlay->raise();
    pagesChanged(previous);
    return index;
}

// Removing a page before the current one, or removing the current last page, moves the current
// index down by one: with 3 pages and current 2, removing 2 leaves current 1. Removing the only
// page leaves -1.
bool FlipView::removePage(int index) {
    if (index < 0 || index >= count()) return false;
    FlipPage entry = d->pages.takeAt(index);
    const int previous = d->currentIndex;
    if (d->pages.isEmpty())
        d->currentIndex = -1;
    else if (index < d->currentIndex || d->currentIndex >= count())
        --d->currentIndex;
    // The entry is already out of the list, so a destroyed callback fired by the release finds no
    // page to remove again.
    releaseAdoptedWidget(entry, OwnedRelease::Delete);
    pagesChanged(previous);
    return true;
}

// Same index rule as removePage, for a page deleted elsewhere; its destroyed connection is cut
// before the entry goes.
void FlipView::onPageDestroyed(const QObject* page) {
    for (int i = 0; i < count(); ++i) {
        if (d->pages.at(i).identity != page) continue;
        QObject::disconnect(d->pages.at(i).destroyedConnection);
        d->pages.removeAt(i);
        const int previous = d->currentIndex;
        if (d->pages.isEmpty())
            d->currentIndex = -1;
        else if (i < d->currentIndex || d->currentIndex >= count())
            --d->currentIndex;
        pagesChanged(previous);
        return;
    }
}

// A change of the page set settles any slide: the page sliding out may be gone
// or renumbered.
void FlipView::pagesChanged(int previousIndex) {
    d->slideAnimation->stop();
    d->pendingStep = 0;
    d->previousIndex = -1;
    d->slideOffset = 0.0;
    layoutPages();
    update();
    d->overlay->update();
    // The signal is emitted only if the current index actually moved; a slot may delete the view,
    // so accessibility is notified only if it survived.
    QPointer<FlipView> alive(this);
    if (d->currentIndex != previousIndex) {
        emit currentIndexChanged(d->currentIndex);
        if (!alive) return;
        detail::notifyFlipViewValueChanged(this);
    }
    detail::notifyFlipViewActionsChanged(this);
}

int FlipView::currentIndex() const {
    return d->currentIndex;
}
Qt::Orientation FlipView::orientation() const {
    return d->orientation;
}
bool FlipView::showNavigationButtons() const {
    return d->showNavigationButtons;
}
bool FlipView::showPageIndicator() const {
    return d->showPageIndicator;
}
double FlipView::slideOffset() const {
    return d->slideOffset;
}

// Does nothing on an empty list or when the clamped index equals the current one. Moving forward
// starts the new page one full extent after its rest place (offset 1), moving back one extent
// before it (offset -1); the offset then animates to 0.
void FlipView::setCurrentIndex(int index) {
    if (d->pages.isEmpty()) return;
    index = std::clamp(index, 0, count() - 1);
    if (index == d->currentIndex) return;
    d->previousIndex = d->currentIndex;
    d->currentIndex = index;

    d->slideAnimation->stop();
    const double start = d->previousIndex < index ? 1.0 : -1.0;
    // Lay out at the start offset now: with motion off the animation jumps
    // straight to 0, which the fuzzy setter would take for no change.
    d->slideOffset = start;
    layoutPages();
    d->slideAnimation->setStartValue(start);
    d->slideAnimation->setEndValue(0.0);
    // The checks stop the method if the view was deleted while the animation started or during the
    // signal.
    QPointer<FlipView> alive(this);
    startAnimation(d->slideAnimation, motionTokens().normalDuration, true, QAbstractAnimation::KeepWhenStopped);
    if (!alive) return;
    update();
    d->overlay->update();

    // previousIndex is copied before emitting, since a slot may start another flip and change it.
    const int previous = d->previousIndex;
    emit currentIndexChanged(d->currentIndex);
    if (!alive) return;
    detail::notifyFlipViewCurrentIndexChanged(this, previous);
}

// At the last page nothing happens; there is no wrap-around.
void FlipView::showNext() {
    if (d->currentIndex < count() - 1) setCurrentIndex(d->currentIndex + 1);
}

void FlipView::showPrevious() {
    if (d->currentIndex > 0) setCurrentIndex(d->currentIndex - 1);
}

// Near-equal values are ignored; otherwise the visible pages move and the view repaints.
void FlipView::setSlideOffset(double offset) {
    if (fuzzyEqual(offset, d->slideOffset)) return;
    d->slideOffset = offset;
    layoutPages();
    update();
}

// Pages are relaid out along the new axis at once, and the overlay repaints its buttons and dots
// for it.
void FlipView::setOrientation(Qt::Orientation orientation) {
    if (orientation == d->orientation) return;
    d->orientation = orientation;
    layoutPages();
    update();
    d->overlay->update();
    QPointer<FlipView> alive(this);
    emit orientationChanged(orientation);
    if (!alive) return;
    detail::notifyFlipViewActionsChanged(this);
}

void FlipView::setShowNavigationButtons(bool show) {
    if (show == d->showNavigationButtons) return;
    d->showNavigationButtons = show;
    d->overlay->update();
    emit showNavigationButtonsChanged(show);
}

void FlipView::setShowPageIndicator(bool show) {
    if (show == d->showPageIndicator) return;
    d->showPageIndicator = show;
    d->overlay->update();
    emit showPageIndicatorChanged(show);
}

QSize FlipView::sizeHint() const {
    return {400, 270};
}

QSize FlipView::minimumSizeHint() const {
    return {100, 60};
}

void FlipView::onThemeChanged() {
    FluentElement::onThemeChanged();
    const MotionTokens motion = motionTokens();
    d->slideAnimation->setDuration(motion.normalDuration);
    d->slideAnimation->setEasingCurve(motion.easeOutCubic);
    update();
    d->overlay->update();
}

QPropertyAnimation* FlipView::slideAnimationForTesting() const {
    return d->slideAnimation;
}

FlipViewOverlay* FlipView::overlayForTesting() const {
    return d->overlay;
}

void FlipView::setClockForTesting(std::function<qint64()> nowMs) {
    d->clock = nowMs ? std::move(nowMs) : std::function<qint64()>(monotonicMs);
}

// Shifts the whole rect by share times the width, or the height when vertical, truncated toward
// zero. In a forward slide the old page sits one extent behind the new one: at width 400 and
// offset 0.5 the new page is at x 200 and the old at -200. The old page shows only while the
// offset exceeds 0.001 in size; all other pages are hidden.
void FlipView::layoutPages() {
    const QRect r = rect();
    const bool horizontal = d->orientation == Qt::Horizontal;
    auto shifted = [&](double share) {
        const int delta = int(std::trunc((horizontal ? r.width() : r.height()) * share));
        return horizontal ? r.translated(delta, 0) : r.translated(0, delta);
    };
    for (int i = 0; i < count(); ++i) {
        QWidget* page = d->pages.at(i).widget.data();
        // Pages with no widget left are skipped.
        if (!page) continue;
        if (i == d->currentIndex) {
            page->setGeometry(shifted(d->slideOffset));
            page->show();
        } else if (i == d->previousIndex && std::abs(d->slideOffset) > 0.001) {
            const double s = d->previousIndex < d->currentIndex ? d->slideOffset - 1.0 : d->slideOffset + 1.0;
            page->setGeometry(shifted(s));
            page->show();
        } else {
            page->hide();
        }
    }
}

// 16 by 28 pixels, 2 pixels inside the leading edge and centred across it; a vertical view turns
// it to 28 by 16 at the top.
QRect FlipView::previousButtonRect() const {
    const QRect r = rect();
    const QPoint c = r.center();
    return d->orientation == Qt::Horizontal ? QRect(r.left() + 2, c.y() - 14, 16, 28)
                                            : QRect(c.x() - 14, r.top() + 2, 28, 16);
}

// Mirror of previousButtonRect at the trailing edge.
QRect FlipView::nextButtonRect() const {
    const QRect r = rect();
    const QPoint c = r.center();
    return d->orientation == Qt::Horizontal ? QRect(r.right() - 18, c.y() - 14, 16, 28)
                                            : QRect(c.x() - 14, r.bottom() - 18, 28, 16);
}

// A button reacts only when buttons are shown, the pointer is over the view, there are two or more
// pages, and a page exists in that direction; paintOverlay draws by the same rule.
bool FlipView::buttonActive(bool next) const {
    if (!d->showNavigationButtons || !d->hovered || count() <= 1) return false;
    return next ? d->currentIndex < count() - 1 : d->currentIndex > 0;
}

// Only the background is painted here, clipped to the control radius; corners, border and buttons
// belong to the overlay, which stays above the page widgets.
void FlipView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()), radiusTokens().control, radiusTokens().control);
    painter.setClipPath(frame);
    painter.fillRect(rect(), themeColors().bgSolid);
}

void FlipView::paintOverlay(QPainter* painter) const {
    const ThemeColors& colors = themeColors();
    const double radius = radiusTokens().control;
    const QRectF inner = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->setRenderHint(QPainter::Antialiasing);

    // The mask takes the colour of the nearest ancestor that sets fluentSurfaceColor, so the cut
    // corners match what lies behind the view; the search stops at that ancestor even when its
    // colour is invalid or fully transparent, which leaves the canvas colour.
    QColor mask = colors.bgCanvas;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        const QVariant value = w->property("fluentSurfaceColor");
        if (!value.isValid()) continue;
        const QColor surface = value.value<QColor>();
        if (surface.isValid() && surface.alpha() > 0) mask = surface;
        break;
    }
    // Filling the rect minus the rounded inner rect covers the page widgets' square corners.
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    QPainterPath rounded;
    rounded.addRoundedRect(inner, radius, radius);
    painter->setPen(Qt::NoPen);
    painter->setBrush(mask);
    painter->drawPath(outside.subtracted(rounded));

    // The half-pixel inset of inner puts the 1-pixel stroke on pixel centres, so it covers one
    // pixel row instead of two.
    QPen border(colors.strokeDefault, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(border);
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(inner, radius, radius);

    if (d->showNavigationButtons && d->hovered && count() > 1) {
        if (d->currentIndex > 0)
            paintNavigationButton(painter, previousButtonRect(), false, d->previousHovered, d->previousPressed);
        if (d->currentIndex < count() - 1)
            paintNavigationButton(painter, nextButtonRect(), true, d->nextHovered, d->nextPressed);
    }
    if (d->showPageIndicator && count() > 1) paintPageIndicator(painter);
}

void FlipView::paintNavigationButton(QPainter* painter, const QRect& rect, bool next, bool hovered,
                                     bool pressed) const {
    const ThemeColors& colors = themeColors();
    // Rest, hover and press pick layer, alternate layer and solid fills, each at alpha 230 so the
    // page shows faintly through.
    QColor fill = pressed ? colors.bgSolid : hovered ? colors.bgLayerAlt : colors.bgLayer;
    fill.setAlpha(230);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(QRectF(rect), 3, 3);
    painter->setPen(pressed || hovered ? colors.textSecondary : colors.strokeStrong);
    const bool horizontal = d->orientation == Qt::Horizontal;
    const char16_t glyph = next ? (horizontal ? kGlyphNextHorizontal : kGlyphNextVertical)
                                : (horizontal ? kGlyphPreviousHorizontal : kGlyphPreviousVertical);
    // The glyph shrinks from 10 to 8 while pressed.
    drawIconGlyph(painter, QRectF(rect), QString(QChar(glyph)), pressed ? 8 : 10, Qt::AlignCenter);
}

// Dots are 6 pixels on a 14-pixel pitch, so the strip is 14n - 8 long: 34 for three pages. It is
// centred along the bottom edge, or the right edge when vertical, 18 pixels in, and the current
// dot uses the primary text colour.
void FlipView::paintPageIndicator(QPainter* painter) const {
    const int n = count();
    if (n < 1) return;
    const ThemeColors& colors = themeColors();
    const QRect r = rect();
    const int length = 14 * n - 8;
    const bool horizontal = d->orientation == Qt::Horizontal;
    const QRect area = horizontal ? QRect(r.center().x() - length / 2, r.bottom() - 18, length, 6)
                                  : QRect(r.right() - 18, r.center().y() - length / 2, 6, length);
    painter->setPen(Qt::NoPen);
    for (int i = 0; i < n; ++i) {
        const QRect dot =
            horizontal ? QRect(area.x() + 14 * i, area.y(), 6, 6) : QRect(area.x(), area.y() + 14 * i, 6, 6);
        painter->setBrush(i == d->currentIndex ? colors.textPrimary : colors.textTertiary);
        painter->drawEllipse(dot);
    }
}

void FlipView::enterEvent(QEnterEvent* event) {
    d->hovered = true;
    d->overlay->update();
    QWidget::enterEvent(event);
}

// Leaving also cancels a press, so a release outside does not flip a page.
void FlipView::leaveEvent(QEvent* event) {
    d->hovered = d->previousHovered = d->nextHovered = false;
    d->previousPressed = d->nextPressed = false;
    d->overlay->update();
    QWidget::leaveEvent(event);
}

// Only a change of button hover updates the cursor and repaints the overlay.
void FlipView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const bool previousHovered = buttonActive(false) && previousButtonRect().contains(p);
    const bool nextHovered = buttonActive(true) && nextButtonRect().contains(p);
    if (previousHovered != d->previousHovered || nextHovered != d->nextHovered) {
        d->previousHovered = previousHovered;
        d->nextHovered = nextHovered;
        setCursor(previousHovered || nextHovered ? Qt::PointingHandCursor : Qt::ArrowCursor);
        d->overlay->update();
    }
    QWidget::mouseMoveEvent(event);
}

// A left press on an active button is only recorded; the page flips on release. Presses elsewhere
// go to QWidget.
void FlipView::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if (buttonActive(false) && previousButtonRect().contains(p)) {
            d->previousPressed = true;
        } else if (buttonActive(true) && nextButtonRect().contains(p)) {
            d->nextPressed = true;
        } else {
            QWidget::mousePressEvent(event);
            return;
        }
        d->overlay->update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

// The flip needs the release still over the pressed button and a page in that direction; a release
// elsewhere just clears the press.
void FlipView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    // setCurrentIndex may end with the view deleted; the overlay is touched only if it survived.
    QPointer<FlipView> alive(this);
    if (d->previousPressed) {
        d->previousPressed = false;
        if (previousButtonRect().contains(p) && d->currentIndex > 0) setCurrentIndex(d->currentIndex - 1);
    } else if (d->nextPressed) {
        d->nextPressed = false;
        if (nextButtonRect().contains(p) && d->currentIndex < count() - 1) setCurrentIndex(d->currentIndex + 1);
    } else {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (alive) d->overlay->update();
}

// Left and Right step pages when horizontal, Up and Down when vertical; other keys go to QWidget.
void FlipView::keyPressEvent(QKeyEvent* event) {
    const bool horizontal = d->orientation == Qt::Horizontal;
    const int back = horizontal ? Qt::Key_Left : Qt::Key_Up;
    const int forward = horizontal ? Qt::Key_Right : Qt::Key_Down;
    if (event->key() == back) {
        showPrevious();
        event->accept();
    } else if (event->key() == forward) {
        showNext();
        event->accept();
    } else {
        QWidget::keyPressEvent(event);
    }
}

// A negative or zero sum steps forward and a positive sum back.
void FlipView::flipBySign(int value) {
    if (value <= 0)
        showNext();
    else
        showPrevious();
}

// With fewer than two pages the event goes to QWidget. Trackpads report phases and step once per
// gesture; classic wheels have no phase and step once per burst, a burst ending after 120 ms of
// quiet.
void FlipView::wheelEvent(QWheelEvent* event) {
    if (count() <= 1) {
        QWidget::wheelEvent(event);
        return;
    }
    const bool horizontal = d->orientation == Qt::Horizontal;
    switch (event->phase()) {
        // A new gesture clears every accumulator, the queued step and the lock.
        case Qt::ScrollBegin:
            d->pixelAccumulator = 0;
            d->gestureStepped = false;
            d->pendingStep = 0;
            d->angleAccumulator = 0;
            d->wheelLocked = false;
            event->accept();
            return;
        // Momentum events are swallowed, so inertial scrolling cannot step; they and the end event
        // restart the burst timer.
        case Qt::ScrollEnd:
        case Qt::ScrollMomentum:
            d->restartWheelTimer();
            event->accept();
            return;
        case Qt::ScrollUpdate: {
            event->accept();
            if (d->gestureStepped) return;
            int delta = 0;
            // Pixel deltas along the view's axis are preferred; without them angle deltas are
            // used, with vertical wheel turns counting in both orientations.
            if (!event->pixelDelta().isNull())
                delta = horizontal ? event->pixelDelta().x() : event->pixelDelta().y();
            else
                delta = event->angleDelta().y() + (horizontal ? event->angleDelta().x() : 0);
            d->pixelAccumulator += delta;
            // Below 50 nothing happens; at it the gesture locks. During a running slide the step
            // is queued with the same sign rule as flipBySign, otherwise it is taken now.
            if (std::abs(d->pixelAccumulator) < kGestureThreshold) return;
            d->gestureStepped = d->wheelLocked = true;
            d->restartWheelTimer();
            if (d->slideRunning())
                d->pendingStep = d->pixelAccumulator <= 0 ? 1 : -1;
            else
                flipBySign(d->pixelAccumulator);
            return;
        }
        case Qt::NoScrollPhase:
        default: {
            // A horizontal view adds horizontal wheel deltas to the vertical ones.
            const int delta = event->angleDelta().y() + (horizontal ? event->angleDelta().x() : 0);
            const qint64 now = d->clock();
            // A first event, or one more than 120 ms after the last, starts a new burst; since
            // every event restarts the timer, steady spinning stays one burst and steps once.
            if (d->wheelStart < 0 || now - d->wheelStart > kWheelRestMs) {
                d->wheelLocked = false;
                d->angleAccumulator = 0;
            }
            d->restartWheelTimer();
            event->accept();
            if (d->wheelLocked) return;
            d->angleAccumulator += delta;
            if (std::abs(d->angleAccumulator) >= kGestureThreshold) {
                d->wheelLocked = true;
                // A threshold reached during a running slide locks the burst without stepping.
                if (!d->slideRunning()) flipBySign(d->angleAccumulator);
            }
            return;
        }
    }
}

// Applies a step queued during the slide if a page remains in that direction, then restarts the
// wheel timer.
void FlipView::onPendingStep() {
    if (d->pendingStep == 0) return;
    const int step = d->pendingStep;
    d->pendingStep = 0;
    QPointer<FlipView> alive(this);
    if (step < 0 && d->currentIndex > 0)
        setCurrentIndex(d->currentIndex - 1);
    else if (step > 0 && d->currentIndex < count() - 1)
        setCurrentIndex(d->currentIndex + 1);
    if (alive) d->restartWheelTimer();
}

// The overlay follows the new size and pages are relaid out at the current offset.
void FlipView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    d->overlay->setGeometry(rect());
    clearMask();
    layoutPages();
}

}  // namespace fluent::collections
