/*
 * A Card with a clickable header row that opens and closes a content area below it. The content
 * sits inside m_clip, whose height is the measured content height times m_progress. The expander's
 * own fixed height is the header plus that clip, so the clip crops whatever does not fit.
 * setExpanded measures the content, then a QVariantAnimation drives applyProgress toward 0 or 1,
 * or it jumps straight there when motion is off, and finishTransition settles the end state.
 * ExpanderScrollAnchor keeps the header still in an enclosing scroll area while the height
 * changes.
 */
#include "kit/layout/expander.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "kit/basicinput/button.h"
#include "kit/core/font_icon.h"
#include "kit/core/motion_policy.h"
#include "kit/layout/divider.h"
#include "kit/textfields/label.h"

namespace fluent::layout {

namespace {

// The clip starts one pixel below the header, leaving that row to the divider.
constexpr int kClipTop = Expander::kHeaderHeight + 1;
const QChar kChevronDown(0xE70D);

bool isSelfOrAncestor(const QWidget* self, const QWidget* candidate) {
    for (const QWidget* w = self; w; w = w->parentWidget())
        if (w == candidate) return true;
    return false;
}

}  // namespace

// Keeps the header at one place in the enclosing scroll area's viewport while
// the expander's height changes.
class ExpanderScrollAnchor {
public:
    explicit ExpanderScrollAnchor(Expander* owner) : m_owner(owner) {}
    ~ExpanderScrollAnchor() { end(); }

    // Bumps the token first, so that a finish timer still pending from an earlier transition is
    // ignored. It then finds the nearest enclosing QScrollArea and records the header's y in its
    // viewport. From then on, each range or value change of the vertical bar calls adjust.
    void begin() {
        ++m_token;
        end();
        for (QWidget* w = m_owner->parentWidget(); w; w = w->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(w)) {
                m_area = area;
                break;
            }
        }
        if (!m_area) return;
        m_bar = m_area->verticalScrollBar();
        QWidget* header = m_owner->headerButton();
        if (!m_area->viewport() || !m_bar || !header) return;
        m_active = true;
        m_offset = header->mapTo(m_area->viewport(), QPoint(0, 0)).y();
        m_range = QObject::connect(m_bar, &QScrollBar::rangeChanged, m_owner, [this] { adjust(); });
        m_value = QObject::connect(m_bar, &QScrollBar::valueChanged, m_owner, [this] { adjust(); });
    }

    void adjust() {
        if (!m_active || m_adjusting || !m_area || !m_area->viewport() || !m_area->widget() || !m_bar) return;
        QWidget* header = m_owner->headerButton();
        if (!header) return;
        // Sets the bar to the header's y in the scrolled widget minus the recorded offset: offset
        // 40 and a header at 300 give 260, clamped to the bar's range.
        const int y = header->mapTo(m_area->widget(), QPoint(0, 0)).y();
        const int target = std::clamp(y - m_offset, m_bar->minimum(), m_bar->maximum());
        if (target == m_bar->value()) return;
        // setValue emits valueChanged, which calls adjust again, and this flag stops that
        // re-entry.
        m_adjusting = true;
        m_bar->setValue(target);
        m_adjusting = false;
    }

    void reapply() {
        if (!m_active || !m_area || !m_area->viewport() || !m_area->widget()) return;
        QWidget* scrolled = m_area->widget();
        // Activates the layouts between the expander and the scrolled widget now, so the new
        // height reaches the scroll area without waiting for a later layout pass.
        for (QWidget* w = m_owner->parentWidget(); w && w != scrolled; w = w->parentWidget()) {
            if (QLayout* layout = w->layout()) {
                layout->invalidate();
                layout->activate();
            }
        }
        if (QLayout* layout = scrolled->layout()) {
            layout->invalidate();
            // Makes the scrolled widget at least the viewport's height and tall enough for its
            // layout, which sets the scroll range before adjust reads it.
            const int height = std::max(m_area->viewport()->height(), layout->minimumSize().height());
            if (scrolled->height() != height) scrolled->resize(scrolled->width(), height);
            layout->activate();
        }
        adjust();
    }

    void finish() {
        reapply();
        const int token = m_token;
        // Runs once more after pending events, when later layout passes have settled, then stops
        // anchoring. A changed token means a newer transition owns the anchor.
        QTimer::singleShot(0, m_owner, [this, token] {
            if (!m_active || token != m_token) return;
            reapply();
            end();
        });
    }

    void end() {
        QObject::disconnect(m_range);
        QObject::disconnect(m_value);
        m_active = false;
        m_area = nullptr;
        m_bar = nullptr;
    }

private:
    Expander* m_owner;
    bool m_active = false;
    bool m_adjusting = false;
    // Counts begin calls so that a queued finish can tell whether it is stale.
    int m_token = 0;
    // The header's y in the viewport when the transition began.
    int m_offset = 0;
    QPointer<QScrollArea> m_area;
    QPointer<QScrollBar> m_bar;
    QMetaObject::Connection m_range;
    QMetaObject::Connection m_value;
};

// Starts collapsed: the height is just the header, the clip is 0 px high and the divider is
// hidden.
Expander::Expander(QWidget* parent) : Card(parent), m_anchor(std::make_unique<ExpanderScrollAnchor>(this)) {
    setObjectName(QStringLiteral("fluentExpander"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(kHeaderHeight);

    m_header = new basicinput::Button(this);
    m_header->setObjectName(QStringLiteral("fluentExpanderHeader"));
    m_header->setFluentStyle(basicinput::Button::Subtle);
    m_header->setFocusVisual(true);
    m_header->setFixedHeight(kHeaderHeight);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(16, 0, 14, 0);
    row->setSpacing(8);

    m_headerLabel = new textfields::Label(m_header);
    m_headerLabel->setObjectName(QStringLiteral("fluentExpanderHeaderText"));
    // Clicks pass through the label to the header button, so the whole row toggles.
    m_headerLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_headerLabel->setFluentTypography(Typography::FontRole::BodyStrong);
    m_headerLabel->setTextColorRole(1);
    m_headerLabel->setTextElideMode(Qt::ElideRight);
    row->addWidget(m_headerLabel, 1, Qt::AlignVCenter);

    m_chevron = new FontIcon(QString(kChevronDown), m_header);
    m_chevron->setObjectName(QStringLiteral("fluentExpanderChevron"));
    m_chevron->setIconSize(12);
    m_chevron->setFixedSize(22, 22);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);

    m_divider = new Divider(Qt::Horizontal, this);
    m_divider->setObjectName(QStringLiteral("fluentExpanderDivider"));
    m_divider->hide();

    m_clip = new QWidget(this);
    m_clip->setObjectName(QStringLiteral("fluentExpanderClip"));
    m_clip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Content is parented to this clip, which crops it to the animated height.
    m_clip->setFixedHeight(0);

    m_animation = new QVariantAnimation(this);
    connect(m_header, &QAbstractButton::clicked, this, &Expander::toggle);
    // Each animation step sets the progress, and finished lets finishTransition snap to the exact
    // end.
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyProgress(value.toDouble()); });
    connect(m_animation, &QAbstractAnimation::finished, this, &Expander::finishTransition);
    // A change of motion mode restarts any running animation under the new policy.
    connect(MotionPolicy::instance(), &MotionPolicy::modeChanged, this, &Expander::reevaluateMotion);
    layoutChildren();
}

Expander::~Expander() {
    // Stops the anchor and the animation before the content goes, so neither calls back during
    // teardown.
    m_anchor->end();
    m_animation->stop();
    releaseContent(OwnedRelease::KeepAsChild);
}

int Expander::heightForClip(int clip) {
    // A clip under 1 px leaves only the header. Otherwise the clip sits below the header and
    // divider row, so a clip of 120 gives 120 + kClipTop.
    return clip < 1 ? kHeaderHeight : clip + kClipTop;
}

int Expander::clipHeight() const {
    // A rounded product: content of 200 at progress 0.25 gives 50.
    return static_cast<int>(std::round(m_contentHeight * m_progress));
}

void Expander::setHeaderText(const QString& text) {
    if (text == m_headerText) return;
    m_headerText = text;
    m_headerLabel->setText(text);
    m_header->setAccessibleName(text);
    updateGeometry();
    emit headerTextChanged(text);
}

bool Expander::setContentWidget(QWidget* widget, WidgetOwnership ownership) {
    // Refuses this expander or any of its ancestors, which would make a parent cycle.
    if (widget && isSelfOrAncestor(this, widget)) return false;
    // Setting the same widget again only updates its ownership.
    if (widget == m_content.widget.data()) {
        if (widget && ownership != m_content.ownership) {
            m_content.ownership = ownership;
            emit contentOwnershipChanged(ownership);
        }
        return true;
    }
    const WidgetOwnership before = contentOwnership();
    // The previous content is released by its ownership before the new one is adopted.
    releaseContent(OwnedRelease::Delete);
    if (widget) {
        m_content = adoptWidget(widget, ownership, this, [this](const QObject*) { onContentDestroyed(); });
        widget->setParent(m_clip);
        // Fixed height, but a word-wrapped label keeps telling its height for a width.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(widget->sizePolicy().hasHeightForWidth());
        widget->setSizePolicy(policy);
        widget->show();
    }
    QPointer<Expander> alive(this);
    // Closed content keeps a height of 0 until setExpanded measures it.
    m_contentHeight = m_expanded ? measureContent() : 0;
    applyProgress(m_expanded ? 1.0 : 0.0);
    if (!alive) return true;
    emit contentWidgetChanged(widget);
    if (alive && contentOwnership() != before) emit contentOwnershipChanged(contentOwnership());
    return true;
}

void Expander::releaseContent(OwnedRelease owned) {
    if (QWidget* widget = m_content.widget.data()) widget->hide();
    releaseAdoptedWidget(m_content, owned);
}

void Expander::onContentDestroyed() {
    // The widget is already gone, so the record is cleared without a release. Ownership is
    // reported as Borrowed only when it was something else before.
    const bool hadOwnership = m_content.ownership != WidgetOwnership::Borrowed;
    QObject::disconnect(m_content.destroyedConnection);
    m_content = AdoptedWidget{};
    m_contentHeight = 0;
    QPointer<Expander> alive(this);
    applyProgress(0.0);
    if (!alive) return;
    emit contentWidgetChanged(nullptr);
    if (alive && hadOwnership) emit contentOwnershipChanged(WidgetOwnership::Borrowed);
}

void Expander::setExpanded(bool expanded) {
    if (expanded == m_expanded) return;
    m_expanded = expanded;
    // The anchor records the header position before any height changes.
    m_anchor->begin();
    QPointer<Expander> alive(this);
    // Listeners run before measuring, and Accordion closes siblings here. Any of them may destroy
    // this expander, hence the guards.
    emit expandedChanged(expanded);
    if (!alive) return;
    emit expansionTransitionStarted(expanded);
    if (!alive) return;
    m_animation->stop();
    // Opening always measures again. Closing keeps the last height so the collapse starts from
    // what is shown, unless no height was measured.
    if (expanded || m_contentHeight < 1) m_contentHeight = measureContent();
    // Applies the current progress with the new content height, so a reversal mid-animation starts
    // from the current clip.
    applyProgress(m_progress);
    if (!alive) return;
    animateTo(expanded ? 1.0 : 0.0);
}

void Expander::setAnimationEnabled(bool enabled) {
    if (enabled == m_animationEnabled) return;
    m_animationEnabled = enabled;
    QPointer<Expander> alive(this);
    emit animationEnabledChanged(enabled);
    if (alive) reevaluateMotion();
}

void Expander::reevaluateMotion() {
    if (m_animation->state() != QAbstractAnimation::Running) return;
    m_animation->stop();
    animateTo(m_expanded ? 1.0 : 0.0);
}

void Expander::animateTo(double target) {
    const MotionPolicy* motion = MotionPolicy::instance();
    if (m_animationEnabled && motion->shouldAnimate(true, MotionPolicy::Kind::Transition)) {
        const MotionTokens tokens = motionTokens();
        // Duration grows with the remaining distance. With fast 150 and normal 250, a reversal at
        // progress 0.5 gives 150 + 100 × 0.5 = 200 before effectiveDuration adjusts it.
        const double distance = std::abs(target - m_progress);
        const int base = static_cast<int>(
            std::round(tokens.fastDuration + (tokens.normalDuration - tokens.fastDuration) * distance));
        {
            // Blocked so that setting the values and rewinding emit no valueChanged that would
            // jump the progress.
            const QSignalBlocker blocker(m_animation);
            m_animation->setStartValue(m_progress);
            m_animation->setEndValue(target);
            m_animation->setDuration(motion->effectiveDuration(base, true));
            m_animation->setEasingCurve(tokens.easeInOutSine);
            m_animation->setCurrentTime(0);
        }
        // KeepWhenStopped keeps the animation object, which is reused for every transition.
        m_animation->start(QAbstractAnimation::KeepWhenStopped);
        return;
    }
    // Without animation the progress jumps and the transition finishes at once.
    QPointer<Expander> alive(this);
    applyProgress(target);
    if (!alive) return;
    emit expansionTransitionFinished(m_expanded);
    if (alive) m_anchor->finish();
}

void Expander::finishTransition() {
    QPointer<Expander> alive(this);
    // Snaps to the exact end value for the current state rather than relying on the last animated
    // step.
    applyProgress(m_expanded ? 1.0 : 0.0);
    if (!alive) return;
    emit expansionTransitionFinished(m_expanded);
    if (alive) m_anchor->finish();
}

void Expander::applyProgress(double progress) {
    m_progress = std::clamp(progress, 0.0, 1.0);
    const int clip = clipHeight();
    m_clip->setFixedHeight(clip);
    const int height = heightForClip(clip);
    // Rewrites the fixed height only when it differs, avoiding redundant geometry changes on each
    // step.
    if (minimumHeight() != height || maximumHeight() != height) setFixedHeight(height);
    layoutChildren();
    updateGeometry();
    // The chevron turns from 0° when closed to 180° when open, following progress.
    m_chevron->setRotation(m_progress * 180.0);
    // Signals and anchor work run only when the height really changed.
    if (height == m_lastLayoutHeight) return;
    m_lastLayoutHeight = height;
    QPointer<Expander> alive(this);
    emit layoutHeightChanged(height);
    if (alive) m_anchor->reapply();
}

void Expander::layoutChildren() {
    const int w = width();
    const int clip = clipHeight();
    m_header->setGeometry(0, 0, w, kHeaderHeight);
    m_divider->setGeometry(0, kHeaderHeight, w, 1);
    m_divider->setVisible(clip > 0);
    m_clip->setGeometry(0, kClipTop, w, clip);
    // The content keeps its full measured height and the clip crops it, so it does not reflow
    // during the animation.
    if (QWidget* content = m_content.widget.data()) content->setGeometry(0, 0, w, std::max(m_contentHeight, 0));
}

int Expander::measureContent() {
    QWidget* content = m_content.widget.data();
    if (!content) return 0;
    content->ensurePolished();
    // Resized to the expander's width first, at least 1 px high, so the layout and
    // height-for-width answers match the width it will get.
    content->resize(std::max(width(), 0), std::max(content->height(), 1));
    QLayout* layout = content->layout();
    if (layout) {
        layout->invalidate();
        layout->activate();
    }
    int height = content->sizeHint().height();
    // Height-for-width wins over sizeHint, so a word-wrapped label gives its wrapped height at
    // this width.
    if (content->hasHeightForWidth())
        height = content->heightForWidth(width());
    else if (layout && layout->hasHeightForWidth())
        height = layout->totalHeightForWidth(width());
    return std::max(height, 0);
}

QSize Expander::sizeHint() const {
    // The 60 covers the header row's margins of 16 and 14, the spacing of 8 and the 22 px chevron,
    // and the width never falls below 240.
    int w = std::max(m_headerLabel->sizeHint().width() + 60, 240);
    if (QWidget* content = m_content.widget.data()) w = std::max(w, content->sizeHint().width());
    return {w, heightForClip(clipHeight())};
}

QSize Expander::minimumSizeHint() const {
    return {0, heightForClip(clipHeight())};
}

void Expander::changeEvent(QEvent* event) {
    Card::changeEvent(event);
    // The header text dims with the header like the chevron does.
    if (event->type() == QEvent::EnabledChange) m_headerLabel->setTextColorRole(isEnabled() ? 1 : 4);
}

void Expander::resizeEvent(QResizeEvent* event) {
    Card::resizeEvent(event);
    // Only a width change can alter the height of wrapped content, so only then is the content
    // measured again.
    if (event->size().width() != event->oldSize().width() && m_content.widget) {
        QPointer<Expander> alive(this);
        m_contentHeight = measureContent();
        applyProgress(m_progress);
        if (!alive) return;
    }
    layoutChildren();
}

void Expander::onThemeChanged() {
    Card::onThemeChanged();
    m_header->onThemeChanged();
    m_headerLabel->onThemeChanged();
    m_chevron->onThemeChanged();
    m_divider->onThemeChanged();
}

}  // namespace fluent::layout
