/*
 * Implements a step indicator as a scroll view holding a track widget, with one checkable button
 * per item and connector lines painted between their circles. setItems, setItem and
 * setCurrentIndex change the item list and current index in StepperPrivate. rebuildButtons then
 * matches the button count to the items, syncSteps copies item data onto each button and restyles
 * it, and layoutSteps places the buttons in equal columns or stacked rows. Stepper filters events
 * from the viewport, re-laying out on resize, and from every button, for focus notices and Enter,
 * arrow, Home and End keys. Button restyles animate colours and progress values, which the track
 * reads when painting connectors.
 */
#include "kit/navigation/stepper.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "kit/accessibility/logical_item_accessible_adapter.h"
#include "kit/core/icon_font.h"
#include "kit/core/motion_policy.h"
#include "kit/core/painting.h"
#include "kit/navigation/navigation_accessible.h"
#include "kit/navigation/stepper_p.h"
#include "kit/textfields/label.h"

namespace fluent::navigation {

using detail::StepButton;
using detail::StepScrollView;
using detail::StepTrack;

namespace {

QColor mix(const QColor& from, const QColor& to, double t) {
    auto channel = [t](double a, double b) { return a + (b - a) * t; };
    return QColor::fromRgbF(
        static_cast<float>(channel(from.redF(), to.redF())), static_cast<float>(channel(from.greenF(), to.greenF())),
        static_cast<float>(channel(from.blueF(), to.blueF())), static_cast<float>(channel(from.alphaF(), to.alphaF())));
}

// pos() is relative to the track, so the result is in track coordinates, which the connector
// geometry needs.
QPointF circleCentre(const StepButton* button) {
    return QPointF(button->pos()) + QRectF(button->circleRect()).center();
}

}  // namespace

// layingOut guards against re-entry: resizing the scroll view can resize the viewport, and the
// event filter routes that resize back into layoutSteps.
class StepperPrivate {
public:
    explicit StepperPrivate(Stepper* owner) : q(owner) {}

    void layoutSteps();
    void syncSteps(bool animate);
    void rebuildButtons();
    void moveFocus(int from, int step);

    Stepper* q;
    StepScrollView* scrollView = nullptr;
    StepTrack* track = nullptr;
    QList<StepperItem> items;
    // -1 means no step is current.
    int currentIndex = -1;
    Qt::Orientation orientation = Qt::Horizontal;
    bool animationEnabled = true;
    bool layingOut = false;
};

namespace detail {

StepScrollView::StepScrollView(QWidget* parent) : ScrollView(parent) {}

// Reapplies the transparent viewport settings after the base handler, so the viewport stays
// unfilled after every theme change.
void StepScrollView::onThemeChanged() {
    ScrollView::onThemeChanged();
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, false);
}

StepTrack::~StepTrack() = default;

// Returns the segment between adjacent circle centres, shortened by kConnectorGap at each end. It
// is null when index has no following button or when the centres are no more than two gaps apart,
// and paintEvent skips null lines.
QLineF StepTrack::connector(int index) const {
    if (index < 0 || index + 1 >= buttons.size()) return {};
    const QPointF a = circleCentre(buttons[index]);
    const QPointF b = circleCentre(buttons[index + 1]);
    const double d = std::hypot(b.x() - a.x(), b.y() - a.y());
    if (d <= 2 * kConnectorGap) return {};
    const QPointF unit = (b - a) / d;
    return QLineF(a + kConnectorGap * unit, b - kConnectorGap * unit);
}

// For each connector it draws the divider line, then an accent line over it. The accent's alpha is
// scaled by the left button's completedProgress, so the line fades in as that step completes. No
// accent is drawn when the stepper or that button is disabled.
void StepTrack::paintEvent(QPaintEvent*) {
    if (!m_owner || buttons.size() < 2) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& colors = m_owner->themeColors();
    for (int i = 0; i + 1 < buttons.size(); ++i) {
        const QLineF line = connector(i);
        if (line.isNull()) continue;
        painter.setPen(QPen(colors.strokeDivider, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawLine(line);
        const StepButton* button = buttons[i];
        if (button->completedProgress > 0 && m_owner->isEnabled() && button->isEnabled()) {
            QColor accent = colors.accentDefault;
            accent.setAlphaF(static_cast<float>(accent.alphaF() * std::min(button->completedProgress, 1.0)));
            painter.setPen(QPen(accent, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.drawLine(line);
        }
    }
}

// The labels ignore the mouse, so clicks on the text reach the button. The appearance animation
// runs from 0 to 1, and onProgress turns each value into interpolated colours and progress values.
StepButton::StepButton(Stepper* stepper, QWidget* parent) : Button(parent), owner(stepper) {
    setCheckable(true);
    setFluentStyle(Subtle);
    setFocusVisual(true);
    titleLabel = new textfields::Label(this);
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleLabel->setTextElideMode(Qt::ElideRight);
    descriptionLabel = new textfields::Label(this);
    descriptionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    descriptionLabel->setFluentTypography(Typography::FontRole::Caption);
    descriptionLabel->setTextElideMode(Qt::ElideRight);
    appearanceAnimation.setStartValue(0.0);
    appearanceAnimation.setEndValue(1.0);
    QObject::connect(&appearanceAnimation, &QVariantAnimation::valueChanged, this,
                     [this](const QVariant& value) { onProgress(value.toDouble()); });
}

// Horizontal steps centre the circle across the button near the top. Vertical steps centre it down
// the button and put it at the left, or at the right edge in right-to-left layouts.
QRect StepButton::circleRect() const {
    if (orientation == Qt::Horizontal) return QRect(width() / 2 - 16, 8, kStepCircle, kStepCircle);
    const int x = layoutDirection() == Qt::RightToLeft ? width() - 44 : 12;
    return QRect(x, height() / 2 - 16, kStepCircle, kStepCircle);
}

// Horizontal: both labels sit centred under the circle, 6 px in from each side. Vertical: they sit
// beside the circle, and with no description the title moves down to y 20 to centre itself.
void StepButton::layoutLabels() {
    if (!titleLabel) return;
    if (orientation == Qt::Horizontal) {
        const int w = std::max(0, width() - 12);
        titleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        descriptionLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        titleLabel->setGeometry(6, 48, w, 24);
        descriptionLabel->setGeometry(6, 72, w, 20);
        return;
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int w = std::max(0, width() - 64);
    // AlignAbsolute keeps the left or right chosen here from being mirrored a second time by the
    // layout direction.
    const Qt::Alignment align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    titleLabel->setAlignment(align);
    descriptionLabel->setAlignment(align);
    const int x = rtl ? 8 : 56;
    titleLabel->setGeometry(x, description.isEmpty() ? 20 : 10, w, 24);
    descriptionLabel->setGeometry(x, 34, w, 20);
}

// Targets are chosen in priority order. The defaults come first; Error overrides them; Completed
// changes only the foreground; checked applies accent colours unless the step is in Error;
// disabled overrides everything. For example, a checked Error step keeps its critical colours.
void StepButton::applyAppearance(bool animate) {
    titleLabel->setText(title);
    descriptionLabel->setText(description);
    descriptionLabel->setVisible(!description.isEmpty());
    titleLabel->setFluentTypography(isChecked() ? Typography::FontRole::BodyStrong : Typography::FontRole::Body);
    titleLabel->setTextColorRole(isEnabled() ? 1 : 4);
    descriptionLabel->setTextColorRole(isEnabled() ? 2 : 4);
    setAccessibleName(accessibleName.isEmpty() ? title : accessibleName);
    setAccessibleDescription(description);
    setToolTip(auxiliaryText);

    const ThemeColors& colors = themeColors();
    QColor fill = colors.controlAltSecondary, foreground = colors.textSecondary;
    if (state == Stepper::Error) {
        fill = colors.systemCriticalBg;
        foreground = colors.systemCritical;
    }
    if (state == Stepper::Completed) foreground = colors.textAccentPrimary;
    if (isChecked() && state != Stepper::Error) {
        fill = colors.accentDefault;
        foreground = colors.textOnAccent;
    }
    if (!isEnabled()) {
        fill = colors.controlDisabled;
        foreground = colors.textDisabled;
    }
    // Stopping first means the from values are the colours currently shown, so a restyle during a
    // running fade continues from there. Invalid colours, before the first restyle, start at the
    // target so no fade happens.
    appearanceAnimation.stop();
    fillFrom = fillColor.isValid() ? fillColor : fill;
    foregroundFrom = foregroundColor.isValid() ? foregroundColor : foreground;
    fillTo = fill;
    foregroundTo = foreground;
    checkedFrom = checkedProgress;
    checkedTo = isChecked() ? 1.0 : 0.0;
    completedFrom = completedProgress;
    completedTo = state == Stepper::Completed ? 1.0 : 0.0;
    const MotionTokens tokens = motionTokens();
    appearanceAnimation.setEasingCurve(tokens.easeOutCubic);
    // Animates only when the caller asks, the stepper's switch is on, the button is visible and
    // the motion policy allows it. Otherwise it jumps straight to the end state.
    const bool allowed = animate && animationEnabled && isVisible();
    if (allowed && MotionPolicy::instance()->shouldAnimate(true, MotionPolicy::Kind::Transition))
        startAnimation(&appearanceAnimation, tokens.normalDuration, true);
    else
        onProgress(1.0);
    layoutLabels();
}

// Also repaints the parent track, because connector accents depend on completedProgress.
void StepButton::onProgress(double t) {
    fillColor = mix(fillFrom, fillTo, t);
    foregroundColor = mix(foregroundFrom, foregroundTo, t);
    checkedProgress = checkedFrom + (checkedTo - checkedFrom) * t;
    completedProgress = completedFrom + (completedTo - completedFrom) * t;
    update();
    if (parentWidget()) parentWidget()->update();
}

// Falls back to default colours until applyAppearance has set them. Only a pending, unchecked step
// gets a 1 px outline. Completed steps show a glyph, Error shows "!", and all others show
// stepNumber.
void StepButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& colors = themeColors();
    const QRectF circle = QRectF(circleRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(state == Stepper::Pending && !isChecked() ? QPen(colors.strokeDefault, 1) : Qt::NoPen);
    painter.setBrush(fillColor.isValid() ? fillColor : colors.controlAltSecondary);
    painter.drawEllipse(circle);
    painter.setPen(foregroundColor.isValid() ? foregroundColor : colors.textSecondary);
    if (state == Stepper::Completed) {
        drawIconGlyph(&painter, circle, QString(QChar(0xE73E)), 14, Qt::AlignCenter);
    } else {
        painter.setFont(typographyFont(typography(Typography::FontRole::BodyStrong)));
        painter.drawText(circle, Qt::AlignCenter,
                         state == Stepper::Error ? QStringLiteral("!") : QString::number(stepNumber));
    }
    // The ring is drawn only for keyboard focus, not for focus from a mouse click.
    if (hasFocus() && keyboardFocus()) paintFocusRing(&painter, circle.adjusted(-3, -3, 3, 3), 19, colors);
}

}  // namespace detail

// Horizontal: the track is as wide as the largest of the minimum width, the viewport width and
// kStepWidth × n. Each step gets an equal cell, and right-to-left reverses the cell order. For
// example, with n = 3 and w = 600 each cell is 200, and in RTL step 0 sits at x 400.
void StepperPrivate::layoutSteps() {
    if (layingOut) return;
    layingOut = true;
    scrollView->setGeometry(q->rect());
    const int n = static_cast<int>(items.size());
    const int vw = scrollView->viewport()->width();
    const bool rtl = q->layoutDirection() == Qt::RightToLeft;
    if (orientation == Qt::Horizontal) {
        const int w = std::max({detail::kMinimumContentWidth, vw, detail::kStepWidth * n});
        // The minimum size is not stretched to the viewport, so the scroll view scrolls once the
        // viewport is narrower than n steps.
        track->setMinimumSize(std::max(detail::kMinimumContentWidth, detail::kStepWidth * n), detail::kTrackHeight);
        track->resize(w, detail::kTrackHeight);
        const int cell = std::max(1, w / std::max(1, n));
        for (int i = 0; i < n; ++i)
            track->buttons[i]->setGeometry(cell * (rtl ? n - 1 - i : i), 0, cell, detail::kTrackHeight);
    } else {
        const int w = std::max(detail::kMinimumContentWidth, vw);
        track->setMinimumSize(detail::kMinimumContentWidth, std::max(1, detail::kVerticalStepHeight * n));
        track->resize(w, std::max(1, detail::kVerticalStepHeight * n));
        for (int i = 0; i < n; ++i)
            track->buttons[i]->setGeometry(0, detail::kVerticalStepHeight * i, w, detail::kVerticalStepHeight);
    }
    // Numbers are 1-based and follow the current positions, so they renumber after any change to
    // the items.
    for (int i = 0; i < n; ++i) {
        StepButton* button = track->buttons[i];
        button->stepNumber = i + 1;
        button->orientation = orientation;
        button->layoutLabels();
        button->update();
    }
    q->updateGeometry();
    track->update();
    layingOut = false;
}

// Requires one button per item, which rebuildButtons provides. The focus proxy is the current step
// if it is enabled, otherwise the first enabled step. With none enabled, the stepper takes no
// focus at all.
void StepperPrivate::syncSteps(bool animate) {
    QWidget* proxy = nullptr;
    for (int i = 0; i < items.size(); ++i) {
        const StepperItem& item = items[i];
        StepButton* button = track->buttons[i];
        button->title = item.title;
        button->description = item.description;
        button->auxiliaryText = item.auxiliaryText;
        button->state = item.state;
        button->available = item.enabled;
        button->data = item.data;
        button->accessibleName = item.accessibleName;
        button->animationEnabled = animationEnabled;
        button->setEnabled(item.enabled);
        button->setChecked(i == currentIndex);
        button->applyAppearance(animate);
    }
    if (currentIndex >= 0 && items[currentIndex].enabled) {
        proxy = track->buttons[currentIndex];
    } else {
        for (int i = 0; i < items.size() && !proxy; ++i)
            if (items[i].enabled) proxy = track->buttons[i];
    }
    q->setFocusProxy(proxy);
    q->setFocusPolicy(proxy ? Qt::StrongFocus : Qt::NoFocus);
    track->update();
}

// Buttons are reused, so only the surplus is deleted or the shortfall created. The click handler
// looks up the button's index at click time rather than capturing it.
void StepperPrivate::rebuildButtons() {
    while (track->buttons.size() > items.size()) {
        StepButton* button = track->buttons.takeLast();
        button->removeEventFilter(q);
        delete button;
    }
    while (track->buttons.size() < items.size()) {
        auto* button = new StepButton(q, track);
        button->installEventFilter(q);
        QObject::connect(button, &QAbstractButton::clicked, q, [this, button] {
            const int index = q->indexOfStepButton(button);
            if (index < 0) return;
            // The click is reported first; the owner may still move elsewhere.
            QPointer<Stepper> alive(q);
            emit q->stepRequested(index);
            if (alive) q->setCurrentIndex(index);
        });
        button->show();
        track->buttons.append(button);
    }
}

// Walks from start by step, which is +1 or -1, skipping disabled items. It focuses and scrolls to
// the first enabled one; if none is found in that direction, focus stays where it is.
void StepperPrivate::moveFocus(int start, int step) {
    for (int i = start; i >= 0 && i < items.size(); i += step) {
        if (!items[i].enabled) continue;
        StepButton* button = track->buttons[i];
        button->setFocus(Qt::TabFocusReason);
        scrollView->ensureWidgetVisible(button, 8, 8);
        return;
    }
}

// The viewport filter re-lays out the steps whenever the viewport is resized. A motion policy
// change restyles every step without animation.
Stepper::Stepper(QWidget* parent) : QWidget(parent, Qt::WindowFlags()), d(std::make_unique<StepperPrivate>(this)) {
    detail::installStepperAccessibleFactory();
    d->scrollView = new StepScrollView(this);
    d->scrollView->viewport()->setAutoFillBackground(false);
    d->scrollView->viewport()->setAttribute(Qt::WA_OpaquePaintEvent, false);
    d->scrollView->setFocusPolicy(Qt::NoFocus);
    d->scrollView->setWidgetResizable(true);
    d->scrollView->setFrameShape(QFrame::NoFrame);
    d->track = new StepTrack(this);
    d->track->setAutoFillBackground(false);
    d->scrollView->setContentWidget(d->track);
    d->scrollView->viewport()->installEventFilter(this);
    connect(MotionPolicy::instance(), &MotionPolicy::modeChanged, this, [this] { d->syncSteps(false); });
}

// Removes the filters here because d is destroyed before the QWidget base deletes the child
// buttons, and eventFilter reads d.
Stepper::~Stepper() {
    d->scrollView->viewport()->removeEventFilter(this);
    for (StepButton* button : std::as_const(d->track->buttons)) button->removeEventFilter(this);
}

int Stepper::itemCount() const {
    return static_cast<int>(d->items.size());
}
int Stepper::currentIndex() const {
    return d->currentIndex;
}
Qt::Orientation Stepper::orientation() const {
    return d->orientation;
}
bool Stepper::animationEnabled() const {
    return d->animationEnabled;
}
QWidget* Stepper::viewport() const {
    return d->scrollView->viewport();
}

// Out of range returns a default-constructed item.
StepperItem Stepper::item(int index) const {
    return index >= 0 && index < itemCount() ? d->items[index] : StepperItem{};
}

QWidget* Stepper::stepButton(int index) const {
    return index >= 0 && index < d->track->buttons.size() ? d->track->buttons[index] : nullptr;
}

int Stepper::indexOfStepButton(const QObject* button) const {
    for (int i = 0; i < d->track->buttons.size(); ++i)
        if (d->track->buttons[i] == button) return i;
    return -1;
}

QLineF Stepper::connectorForTesting(int index) const {
    return d->track->connector(index);
}

double Stepper::completedProgressForTesting(int index) const {
    const auto* button = static_cast<StepButton*>(stepButton(index));
    return button ? button->completedProgress : 0.0;
}

// A current index beyond the new count becomes -1; for example, current index 4 with a new list of
// 3 items. Signal receivers may destroy the stepper, hence the alive checks. itemCountChanged is
// emitted only when the count actually differs.
void Stepper::setItems(const QList<StepperItem>& items) {
    const int oldCount = itemCount();
    d->items = items;
    const bool currentLost = d->currentIndex >= itemCount();
    if (currentLost) d->currentIndex = -1;
    d->rebuildButtons();
    QPointer<Stepper> alive(this);
    if (oldCount != itemCount()) emit itemCountChanged(itemCount());
    if (!alive) return;
    emit itemsChanged();
    if (!alive) return;
    d->syncSteps(false);
    d->layoutSteps();
    if (!currentLost) return;
    // Owners and screen readers would otherwise keep a step that no longer exists.
    accessibility::detail::notifyLogicalItemSelected(this, -1);
    emit currentIndexChanged(-1);
}

// Goes through setItems, so every button is resynced without animation.
void Stepper::appendItem(const StepperItem& item) {
    QList<StepperItem> items = d->items;
    items.append(item);
    setItems(items);
}

// Out-of-range indices are ignored. The count is unchanged, so no buttons are rebuilt, and the
// sync animates so a state change fades in.
void Stepper::setItem(int index, const StepperItem& item) {
    if (index < 0 || index >= itemCount()) return;
    d->items[index] = item;
    QPointer<Stepper> alive(this);
    emit itemsChanged();
    if (!alive) return;
    d->syncSteps(true);
    d->layoutSteps();
}

// -1 clears the selection. Setting the current index again is a no-op and emits nothing.
void Stepper::setCurrentIndex(int index) {
    if (index < -1 || index >= itemCount() || index == d->currentIndex) return;
    d->currentIndex = index;
    d->syncSteps(true);
    if (index >= 0) d->scrollView->ensureWidgetVisible(d->track->buttons[index], 8, 8);
    accessibility::detail::notifyLogicalItemSelected(this, index);
    emit currentIndexChanged(index);
}

void Stepper::setOrientation(Qt::Orientation orientation) {
    // Rejects any value other than the two valid orientations.
    if ((orientation != Qt::Horizontal && orientation != Qt::Vertical) || orientation == d->orientation) return;
    d->orientation = orientation;
    d->layoutSteps();
    emit orientationChanged(orientation);
}

void Stepper::setAnimationEnabled(bool enabled) {
    if (enabled == d->animationEnabled) return;
    d->animationEnabled = enabled;
    d->syncSteps(false);
    emit animationEnabledChanged(enabled);
}

// Horizontal hints are one step wide per item, at least one step. Vertical hints are 320 wide,
// with the height capped at 360 so longer lists scroll.
QSize Stepper::sizeHint() const {
    const int n = itemCount();
    if (d->orientation == Qt::Horizontal)
        return {std::max(detail::kStepWidth, detail::kStepWidth * n), detail::kStepHintHeight};
    return {320, std::min(std::max(detail::kVerticalStepHeight, detail::kVerticalStepHeight * n), 360)};
}

QSize Stepper::minimumSizeHint() const {
    return {detail::kMinimumContentWidth,
            d->orientation == Qt::Horizontal ? detail::kStepHintHeight : detail::kVerticalStepHeight};
}

// Viewport resizes trigger a re-layout and are then passed on. For step buttons, FocusIn is
// reported to accessibility without being consumed. Enter and Return click the button but ignore
// auto-repeat, and are consumed either way.
bool Stepper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == d->scrollView->viewport()) {
        if (event->type() == QEvent::Resize) d->layoutSteps();
        return QWidget::eventFilter(watched, event);
    }
    const int k = qobject_cast<basicinput::Button*>(watched) ? indexOfStepButton(watched) : -1;
    if (k < 0) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        accessibility::detail::notifyLogicalItemFocused(this, k);
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (!key->isAutoRepeat()) d->track->buttons[k]->click();
        return true;
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int step = 0;
    int start = 0;
    switch (key->key()) {
        case Qt::Key_Right:
        case Qt::Key_Left:
            if (d->orientation != Qt::Horizontal) return false;
            // In right-to-left layouts Right moves to the lower index. For example, with k = 2,
            // Right gives step -1 and start 1.
            step = (key->key() == Qt::Key_Right ? 1 : -1) * (rtl ? -1 : 1);
            start = k + step;
            break;
        case Qt::Key_Down:
        case Qt::Key_Up:
            if (d->orientation != Qt::Vertical) return false;
            step = key->key() == Qt::Key_Down ? 1 : -1;
            start = k + step;
            break;
        // Home and End search inward from the ends, so they land on the first or last enabled
        // step.
        case Qt::Key_Home:
            step = 1;
            start = 0;
            break;
        case Qt::Key_End:
            step = -1;
            start = itemCount() - 1;
            break;
        default:
            return false;
    }
    d->moveFocus(start, step);
    return true;
}

void Stepper::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    d->layoutSteps();
}

// Snaps every button to its end state, so no fade is left running while the stepper is hidden.
void Stepper::hideEvent(QHideEvent* event) {
    d->syncSteps(false);
    QWidget::hideEvent(event);
}

void Stepper::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) d->layoutSteps();
    // Enabling or disabling the stepper changes every button's colours, so the buttons are
    // restyled.
    if (event->type() == QEvent::EnabledChange) d->syncSteps(false);
}

void Stepper::onThemeChanged() {
    d->syncSteps(false);
    d->track->update();
}

}  // namespace fluent::navigation
