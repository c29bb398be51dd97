/*
 * Keeps an ordered list of page slots, each with an optional adopted page widget and the widget a
 * QStackedLayout actually shows, and switches between them with an optional slide. setCurrentIndex
 * updates currentIndex and emits first. It then either commits the incoming widget at once or
 * slides it in from slideOffset with a QParallelAnimationGroup, staying busy until
 * finishTransition commits it. Each finished switch goes through commitPage, which replays a theme
 * change a hidden page missed by checking the generation stamped on it. Pages destroyed elsewhere
 * are dropped in onPageDestroyed, which stops any slide and picks the current index again; signals
 * are guarded with QPointer because receivers may delete the host.
 */
#include "kit/navigation/stack_content_host.h"

#include <QList>
#include <QPaintEvent>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QPropertyAnimation>
#include <QStackedLayout>
#include <QVariant>
#include <algorithm>
#include <cmath>

#include "kit/core/fluent_theme_manager.h"
#include "kit/core/motion_policy.h"
#include "kit/core/painting.h"
#include "kit/core/pixel_grid.h"
#include "kit/navigation/navigation_accessible.h"
#include "kit/windowing/backdrop_state.h"

namespace fluent::navigation {

namespace {

// Name of the dynamic property that holds the theme generation a widget was last themed for.
constexpr const char* kThemedGeneration = "fluentThemedGeneration";
// Slides start 28% of the host's width or height away from the resting place.
constexpr double kSlideFraction = 0.28;

void stampGeneration(QWidget* widget) {
    widget->setProperty(kThemedGeneration, FluentThemeManager::generation());
}

}  // namespace

// One slot of the host. For a blank slot `page.widget` is null and the
// placeholder is only in `displayed`.
struct PageRecord {
    // Adoption record of the caller's widget; page.widget is null for a blank slot.
    AdoptedWidget page;
    // What the layout shows: the page itself or the blank placeholder.
    QPointer<QWidget> displayed;
};

class StackContentHostPrivate {
public:
    explicit StackContentHostPrivate(StackContentHost* q) : q(q) {}

    PageRecord makePageRecord(QWidget* widget, WidgetOwnership ownership);
    void commitPage(QWidget* widget);
    void finishTransition(int index, QWidget* widget);
    void onPageDestroyed(const QObject* identity);
    // Disconnects, stops and schedules the deletion of the running group.
    void dropGroup();
    void setBusy(bool busy);
    void hideCurrent();
    bool validIndex(int index) const { return index >= 0 && index < records.size(); }

    StackContentHost* const q;
    QStackedLayout* layout = nullptr;
    QList<PageRecord> records;
    // -1 means no current page.
    int currentIndex = -1;
    // True from the start of a slide until finishTransition or dropGroup ends it.
    bool busy = false;
    bool animationEnabled = true;
    StackContentHost::TransitionEffect effect = StackContentHost::TransitionEffect::SlideFromLeft;
    // A QPointer, so it reads null once the group has been deleted.
    QPointer<QParallelAnimationGroup> group;
    // An invalid or fully transparent fill means paintEvent draws no frame surface.
    QColor frameFill;
    QColor frameBorder;
    double frameRadius = 0.0;
};

QPoint stackSlideOffset(StackContentHost::TransitionEffect effect, const QSize& hostSize, int direction) {
    // Any negative direction counts as backwards and anything else as forwards.
    const int sign = direction < 0 ? -1 : 1;
    switch (effect) {
        case StackContentHost::TransitionEffect::SlideFromLeft: {
            const int distance = std::max(static_cast<int>(std::lround(kSlideFraction * hostSize.width())), 1);
            // Example: a 500 px wide host gives lround(140.0) = 140, so forwards starts at (-140,
            // 0), left of the rest place, and backwards at (140, 0); the distance is at least 1
            // px.
            return {-(distance * sign), 0};
        }
        case StackContentHost::TransitionEffect::SlideFromBottom: {
            const int distance = std::max(static_cast<int>(std::lround(kSlideFraction * hostSize.height())), 1);
            // Example: a 300 px tall host gives 84, so forwards starts 84 px below and backwards
            // 84 px above.
            return {0, distance * sign};
        }
    }
    // Reached only for an effect value outside the enum.
    return {};
}

PageRecord StackContentHostPrivate::makePageRecord(QWidget* widget, WidgetOwnership ownership) {
    PageRecord record;
    if (widget) {
        // The callback sends the widget's destruction to onPageDestroyed so its slot is removed.
        record.page = adoptWidget(widget, ownership, q, [this](const QObject* identity) { onPageDestroyed(identity); });
        record.displayed = widget;
        widget->setParent(q);
    } else {
        // A null widget gets an empty placeholder child marked Owned, so the slot still shows
        // something.
        auto* blank = new QWidget(q);
        blank->setObjectName(QStringLiteral("StackContentHostBlankPage"));
        record.displayed = blank;
        record.page.ownership = WidgetOwnership::Owned;
    }
    record.displayed->setGeometry(q->rect());
    record.displayed->hide();
    // New records start hidden, host-sized and stamped with the current generation, so their first
    // commit does not re-theme them.
    stampGeneration(record.displayed);
    return record;
}

void StackContentHostPrivate::hideCurrent() {
    // Hides the shown widget but leaves the layout's current entry unchanged.
    if (QWidget* shown = layout->currentWidget()) shown->hide();
    q->update();
}

void StackContentHostPrivate::commitPage(QWidget* widget) {
    if (!widget) {
        hideCurrent();
        return;
    }
    const int generation = FluentThemeManager::generation();
    if (widget->property(kThemedGeneration).toInt() != generation) {
        // The page missed a theme change while it was hidden.
        if (auto* element = dynamic_cast<FluentElement*>(widget)) element->onThemeChanged();
        const QList<QWidget*> descendants = widget->findChildren<QWidget*>();
        // QPointer copies skip any child deleted by an earlier onThemeChanged call in this loop.
        for (const QPointer<QWidget> child : descendants) {
            if (!child) continue;
            if (auto* element = dynamic_cast<FluentElement*>(child.data())) element->onThemeChanged();
        }
        stampGeneration(widget);
    }
    // Showing and raising after the geometry is set places the page over the host before it
    // becomes visible.
    if (layout->currentWidget() != widget) layout->setCurrentWidget(widget);
    if (widget->geometry() != q->rect()) widget->setGeometry(q->rect());
    if (!widget->isVisible()) widget->show();
    widget->raise();
    q->update();
}

void StackContentHostPrivate::dropGroup() {
    if (!group) return;
    QParallelAnimationGroup* running = group;
    // The member is cleared first, so code run from here on sees no group.
    group = nullptr;
    // Cutting the group's connections to the host before stopping keeps its finished handler from
    // running finishTransition again.
    QObject::disconnect(running, nullptr, q, nullptr);
    running->stop();
    // Deferred deletion, because finishTransition can run inside the group's own finished signal.
    running->deleteLater();
}

void StackContentHostPrivate::setBusy(bool value) {
    // busyChanged fires only on real changes.
    if (busy == value) return;
    busy = value;
    emit q->busyChanged(value);
}

void StackContentHostPrivate::finishTransition(int index, QWidget* widget) {
    dropGroup();
    // If the target slot vanished or its widget died during the slide, nothing is shown.
    if (validIndex(index) && widget)
        commitPage(widget);
    else
        hideCurrent();
    setBusy(false);
}

void StackContentHostPrivate::onPageDestroyed(const QObject* identity) {
    const auto it = std::find_if(records.begin(), records.end(),
                                 [identity](const PageRecord& r) { return r.page.identity == identity; });
    if (it == records.end()) return;
    const QPointer<StackContentHost> guard(q);
    // A running slide may be moving the dying widget, so it is stopped first.
    if (group) {
        dropGroup();
        setBusy(false);
        if (!guard) return;
    }
    const int removed = static_cast<int>(it - records.begin());
    records.erase(it);
    // The layout would drop the item itself once the widget is gone; doing it
    // now keeps the layout from touching the dying widget below.
    for (int i = 0; i < layout->count(); ++i) {
        if (layout->itemAt(i)->widget() == identity) {
            delete layout->takeAt(i);
            break;
        }
    }

    const int before = currentIndex;
    const int remaining = records.size();
    int after = before;
    // Example with slots [A, B, C] and B current (1): removing A gives 0, removing B makes C
    // current at 1, and removing C leaves 1; with C current (2), removing C gives 1.
    if (remaining == 0)
        after = -1;
    else if (removed < before)
        after = before - 1;
    else if (removed == before)
        after = std::min(before, remaining - 1);
    currentIndex = after;
    if (after != before) {
        emit q->currentIndexChanged(after);
        if (!guard) return;
    }

    if (!validIndex(currentIndex)) {
        hideCurrent();
        return;
    }
    // A blank slot's placeholder or a live page is shown directly, without commitPage's re-theme.
    if (QWidget* shown = records[currentIndex].displayed) {
        layout->setCurrentWidget(shown);
        shown->show();
    }
}

StackContentHost::StackContentHost(QWidget* parent)
    : QWidget(parent, Qt::WindowFlags()), d(std::make_unique<StackContentHostPrivate>(this)) {
    // Registers the accessibility factory for the navigation widgets.
    detail::installNavigationAccessibleFactory();
    d->layout = new QStackedLayout;
    // StackOne shows one widget at a time.
    d->layout->setStackingMode(QStackedLayout::StackOne);
    d->layout->setContentsMargins(0, 0, 0, 0);
    setLayout(d->layout);
    setAutoFillBackground(false);
    update();
}

StackContentHost::~StackContentHost() {
    // Disconnected before stopping and deleted at once, so no finished handler runs into a
    // half-destroyed host.
    if (d->group) {
        QObject::disconnect(d->group, nullptr, this, nullptr);
        d->group->stop();
        delete d->group.data();
    }
    for (PageRecord& record : d->records) {
        // Slots that still hold an adopted widget are released with KeepAsChild before the records
        // go.
        if (record.page.identity) releaseAdoptedWidget(record.page, OwnedRelease::KeepAsChild);
    }
    d->records.clear();
}

bool StackContentHost::insertPage(int index, QWidget* widget, WidgetOwnership ownership) {
    // index may equal count(), which appends.
    if (index < 0 || index > d->records.size()) return false;
    if (widget) {
        // Rejects the host itself, any of its ancestors and a widget already held in a slot.
        if (widget == this || widget->isAncestorOf(this)) return false;
        if (indexOf(widget) >= 0) return false;
    }
    // A null widget always gets an Owned blank slot, whatever ownership was passed.
    PageRecord record = d->makePageRecord(widget, widget ? ownership : WidgetOwnership::Owned);
    QWidget* displayed = record.displayed;
    d->records.insert(index, std::move(record));
    d->layout->insertWidget(index, displayed);
    displayed->hide();
    // Inserting at or before the current slot shifts its index without switching pages: current 2
    // with an insert at 1 becomes 3.
    if (d->currentIndex >= index) ++d->currentIndex;
    return true;
}

int StackContentHost::count() const {
    return d->records.size();
}

int StackContentHost::currentIndex() const {
    return d->currentIndex;
}

QWidget* StackContentHost::page(int index) const {
    // Null for out-of-range indexes and for blank slots; displayedWidget gives the placeholder
    // instead.
    return d->validIndex(index) ? d->records[index].page.widget.data() : nullptr;
}

QWidget* StackContentHost::displayedWidget(int index) const {
    return d->validIndex(index) ? d->records[index].displayed.data() : nullptr;
}

int StackContentHost::indexOf(const QWidget* widget) const {
    if (!widget) return -1;
    for (int i = 0; i < d->records.size(); ++i)
        if (d->records[i].page.identity == widget) return i;
    return -1;
}

void StackContentHost::setCurrentIndex(int index, int direction, bool animate) {
    // Any invalid index clears the current page.
    if (!d->validIndex(index)) index = -1;
    if (index == d->currentIndex) return;
    const QPointer<StackContentHost> guard(this);

    if (d->group) {
        // The interrupted slide's target is shown in place first.
        d->dropGroup();
        d->setBusy(false);
        if (!guard) return;
        d->commitPage(currentWidget());
    }

    QWidget* outgoing = currentWidget();
    // Clearing emits before hiding, and stops if a receiver deleted the host.
    if (index == -1) {
        d->currentIndex = -1;
        emit currentIndexChanged(-1);
        if (!guard) return;
        d->hideCurrent();
        return;
    }

    // Held by QPointer so the finish handler sees null if the widget dies during the slide.
    const QPointer<QWidget> incoming = displayedWidget(index);
    d->currentIndex = index;
    // currentIndexChanged is emitted before anything is shown, and the guard stops the rest if a
    // receiver deleted the host.
    emit currentIndexChanged(index);
    if (!guard) return;
    if (!incoming) {
        d->hideCurrent();
        return;
    }

    // A slide needs animation asked for and enabled, a visible host with a non-empty size, and a
    // different page already shown; otherwise the page is committed at once.
    const bool slide = animate && d->animationEnabled && isVisible() && rect().isValid() && width() > 0 &&
                       height() > 0 && outgoing && outgoing != incoming;
    if (!slide) {
        d->commitPage(incoming);
        return;
    }

    // Committing first themes the page and makes it the layout's current widget; it is then moved
    // to the slide start.
    d->commitPage(incoming);
    incoming->setGeometry(QRect(rect().topLeft() + slideOffset(direction), size()));
    incoming->show();
    incoming->raise();

    auto* group = new QParallelAnimationGroup(this);
    d->group = group;
    // Only the incoming page moves, from the offset back to the host's top-left.
    auto* move = new QPropertyAnimation(incoming, "pos", group);
    move->setStartValue(incoming->pos());
    move->setEndValue(rect().topLeft());
    move->setDuration(motionTokens().normalDuration);
    move->setEasingCurve(motionTokens().easeOutCubic);
    group->addAnimation(move);

    // busy is set before the finish handler is connected, and the guard catches a receiver that
    // deleted the host.
    d->setBusy(true);
    if (!guard) return;
    connect(group, &QAbstractAnimation::finished, this,
            [this, index, incoming] { d->finishTransition(index, incoming.data()); });
    startAnimation(group, d->animationEnabled, QAbstractAnimation::KeepWhenStopped);
}

bool StackContentHost::isBusy() const {
    return d->busy;
}

StackContentHost::TransitionEffect StackContentHost::transitionEffect() const {
    return d->effect;
}

void StackContentHost::setTransitionEffect(TransitionEffect effect) {
    if (d->effect == effect) return;
    d->effect = effect;
    emit transitionEffectChanged(effect);
}

bool StackContentHost::animationEnabled() const {
    return d->animationEnabled;
}

void StackContentHost::setAnimationEnabled(bool enabled) {
    if (d->animationEnabled == enabled) return;
    d->animationEnabled = enabled;
    // Turning animation off mid-slide ends the slide at once and commits the current page.
    if (!enabled && d->group) d->finishTransition(d->currentIndex, currentWidget());
}

void StackContentHost::setFrameSurface(const QColor& fill, double cornerRadius, const QColor& border) {
    // Adding 1.0 makes qFuzzyCompare usable for radii at or near zero.
    if (fill == d->frameFill && border == d->frameBorder && qFuzzyCompare(cornerRadius + 1.0, d->frameRadius + 1.0))
        return;
    d->frameFill = fill;
    d->frameBorder = border;
    // Negative radii are stored as 0.
    d->frameRadius = std::max(cornerRadius, 0.0);
    setAutoFillBackground(false);
    update();
}

QColor StackContentHost::frameFillColor() const {
    return d->frameFill;
}

QColor StackContentHost::frameBorderColor() const {
    return d->frameBorder;
}

double StackContentHost::frameCornerRadius() const {
    return d->frameRadius;
}

QPoint StackContentHost::slideOffset(int direction) const {
    return stackSlideOffset(d->effect, size(), direction);
}

void StackContentHost::onThemeChanged() {
    setAutoFillBackground(false);
    update();
}

QParallelAnimationGroup* StackContentHost::transitionGroupForTesting() const {
    return d->group;
}

void StackContentHost::paintEvent(QPaintEvent* event) {
    const QWidget* top = window();
    const bool seeThrough =
        top && top->testAttribute(Qt::WA_TranslucentBackground) && windowing::isCompositedTransparent(this);
    const bool surface = d->frameFill.isValid() && d->frameFill.alpha() > 0;
    QPainter painter(this);
    if (seeThrough) {
        // In a see-through window a child host without a surface paints nothing, so the backdrop
        // shows through.
        if (!isWindow() && !surface) return;
        // Source mode clears the damaged area to transparent; normal blending is restored before
        // drawing.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(event->rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (surface) {
        painter.setRenderHint(QPainter::Antialiasing);
        const fluent::detail::PixelGrid grid(&painter);
        const bool bordered = d->frameBorder.isValid() && d->frameBorder.alpha() > 0;
        QRectF area = QRectF(rect());
        double strokeWidth = 0.0;
        if (bordered) {
            // With a border, the area and the 1 px stroke width are aligned to the device pixel
            // grid so the edge stays crisp.
            const fluent::detail::PixelGrid::StrokeRect snapped = grid.alignedStrokeRect(area, 1.0);
            area = snapped.rect;
            strokeWidth = snapped.width;
        } else {
            area = grid.alignedRect(area);
        }
        const bool rounded = d->frameRadius > 0.0;
        const QPainterPath path = roundedRectPath(area, d->frameRadius, rounded, false, false, false);
        painter.fillPath(path, d->frameFill);
        if (bordered) {
            QPen pen(d->frameBorder, strokeWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
            painter.strokePath(path, pen);
        }
        // A frame surface replaces the default background fill.
        return;
    }
    // Without a surface or see-through mode, bgLayer is filled unless windowing::isPaintedOpaque
    // reports this host.
    if (!seeThrough && !windowing::isPaintedOpaque(this)) painter.fillRect(rect(), themeColors().bgLayer);
}

void StackContentHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // During a slide the moving page keeps its animated position; finishTransition's commit
    // resizes it afterwards.
    if (!d->busy) {
        if (QWidget* shown = d->layout->currentWidget()) shown->setGeometry(rect());
    }
}

}  // namespace fluent::navigation
