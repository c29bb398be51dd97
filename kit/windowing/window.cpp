/*
 * Builds the kit's frameless top-level window: a column holding the title bar and a content host,
 * three caption buttons anchored to the bar's right edge, and a private object holding the
 * WindowChrome and the backdrop state. applyBackdrop asks the chrome for a native backdrop when
 * the window is visible and the effect is supported; otherwise it keeps a painted-material or
 * solid state. publishBackdropState mirrors that state into dynamic properties and
 * backdropStateChanged. Title-bar geometry flows through updateChromeOptions into the chrome
 * options as caption rect, interactive rects and resize border. Refreshes after window-id, screen,
 * pixel-ratio and state changes are coalesced into zero-delay single shots. Switching from a
 * composited backdrop to Solid stays pending until one solid frame has reached the screen.
 */
#include "kit/windowing/window.h"

#include <QBackingStore>
#include <QHBoxLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

#include "kit/basicinput/button.h"
#include "kit/core/anchor_layout.h"
#include "kit/core/painting.h"
#include "kit/core/typography.h"
#include "kit/core/widget_utils.h"
#include "kit/textfields/tool_tip.h"
#include "kit/windowing/painted_material.h"
#include "kit/windowing/title_bar.h"
#include "kit/windowing/window_chrome.h"

namespace fluent::windowing {

namespace {

// Three caption buttons 46 wide give a 138-wide caption host, which is also the fallback trailing
// reserved width.
constexpr int kCaptionButtonWidth = 46;
constexpr int kCaptionButtonCount = 3;
constexpr int kResizeBorderWidth = 8;
// Content opacity of the caption buttons while the window is inactive.
constexpr double kInactiveCaptionOpacity = 0.55;

// Code points drawn with the kit's icon font; updateMaximizeButton swaps the maximize and restore
// glyphs.
const QString kMinimizeGlyph = QString(QChar(0xE921));
const QString kMaximizeGlyph = QString(QChar(0xE922));
const QString kRestoreGlyph = QString(QChar(0xE923));
const QString kCloseGlyph = QString(QChar(0xE8BB));

// Tool-tip texts of minimise, maximise, close and restore, then their accessible names.
enum CaptionText { MinimizeTip, MaximizeTip, CloseTip, RestoreTip, MinimizeName, MaximizeName, CloseName, RestoreName };

// The function-local static runs the registration once, even with concurrent callers. The
// normalized typedef lets string-based meta-type lookups of "BackdropEffect" find the enum.
void registerWindowMetaTypes() {
    static const bool registered = [] {
        registerBackdropStateType();
        const QMetaType effect = QMetaType::fromType<BackdropEffect>();
        QMetaType::registerNormalizedTypedef("BackdropEffect", effect);
        return effect.isValid();
    }();
    Q_UNUSED(registered);
}

// Backdrop changes can alter how any descendant draws its background, so the root and every
// descendant repaint.
void updateAll(QWidget* root) {
    root->update();
    const QList<QWidget*> children = root->findChildren<QWidget*>();
    for (QWidget* child : children) child->update();
}

}  // namespace

// Holds all of the window's state. captionTexts is indexed by CaptionText. The two Queued flags
// coalesce deferred refreshes. solidSwitchPending marks a switch to Solid that is waiting for a
// solid frame, and solidPrepaintScheduled marks that such a frame was painted into the backing
// store.
class WindowPrivate {
public:
    explicit WindowPrivate(Window* window) : q(window), chrome(window) {}

    Window* q;
    TitleBar* titleBar = nullptr;
    QVBoxLayout* rootLayout = nullptr;
    QWidget* contentHost = nullptr;
    QPointer<QWidget> contentWidget;
    QWidget* captionHost = nullptr;
    basicinput::Button* minimizeButton = nullptr;
    basicinput::Button* maximizeButton = nullptr;
    basicinput::Button* closeButton = nullptr;
    WindowChrome chrome;
    QString captionTexts[8];
    bool chromeRefreshQueued = false;

    BackdropEffect effect = BackdropEffect::Mica;
    BackdropCapabilities capabilities;
    BackdropState state;
    bool firstShowRefreshDone = false;
    bool backdropRefreshQueued = false;
    bool solidSwitchPending = false;
    bool solidPrepaintScheduled = false;

    void createCaptionButtons();
    basicinput::Button* makeCaptionButton(const char* name, const QString& glyph, CaptionText tip,
                                          CaptionText accessibleName);
    void applyCloseButtonRadii();
    void updateMaximizeButton();
    void syncOverlaySurface();
    void scheduleChromeRefresh();

    bool supportsEffect(BackdropEffect e) const;
    BackdropState makeBackdropState(const QString& reason) const;
    void refreshBackdropCapabilities() { capabilities = chrome.backdropCapabilities(); }
    void applyBackdrop(bool visible, bool refreshFrame);
    void publishBackdropState(const BackdropState& s);
    void scheduleBackdropRefresh();
    void applyPendingSolidBackdrop();
};

// The buttons take no focus, yet TitleBar still counts them as interactive because they inherit
// QAbstractButton, so their area is never caption.
basicinput::Button* WindowPrivate::makeCaptionButton(const char* name, const QString& glyph, CaptionText tip,
                                                     CaptionText accessibleName) {
    auto* button = new basicinput::Button(captionHost);
    button->setObjectName(QLatin1String(name));
    status_info::ToolTip::attach(button, captionTexts[tip], status_info::ToolTip::Above);
    button->setAccessibleName(captionTexts[accessibleName]);
    button->setFluentStyle(basicinput::Button::Subtle);
    button->setFluentLayout(basicinput::Button::IconOnly);
    button->setFluentSize(basicinput::Button::Small);
    button->setIconGlyph(glyph, 16, QLatin1String(kIconFontFamily));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Runs once. The host is anchored to the bar's right edge and vertical centre only when the bar's
// layout is an AnchorLayout. Sizes and activation opacity are then synced to the bar's current
// height and activation.
void WindowPrivate::createCaptionButtons() {
    if (captionHost) return;
    captionHost = new QWidget(titleBar);
    captionHost->setObjectName(QStringLiteral("fluentWindowCaptionButtonHost"));
    captionHost->setAttribute(Qt::WA_StyledBackground, false);
    captionHost->setAutoFillBackground(false);
    auto* layout = new QHBoxLayout(captionHost);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    minimizeButton = makeCaptionButton("fluentWindowMinimizeButton", kMinimizeGlyph, MinimizeTip, MinimizeName);
    maximizeButton = makeCaptionButton("fluentWindowMaximizeButton", kMaximizeGlyph, MaximizeTip, MaximizeName);
    closeButton = makeCaptionButton("fluentWindowCloseButton", kCloseGlyph, CloseTip, CloseName);
    closeButton->setCriticalOnHover(true);
    minimizeButton->setCornerRadii(QMargins(0, 0, 0, 0));
    maximizeButton->setCornerRadii(QMargins(0, 0, 0, 0));
    applyCloseButtonRadii();
    layout->addWidget(minimizeButton);
    layout->addWidget(maximizeButton);
    layout->addWidget(closeButton);
    QObject::connect(minimizeButton, &QAbstractButton::clicked, q, &Window::minimizeWindow);
    QObject::connect(maximizeButton, &QAbstractButton::clicked, q, &Window::toggleMaximizeRestore);
    QObject::connect(closeButton, &QAbstractButton::clicked, q, &Window::closeWindow);
    if (auto* anchorLayout = qobject_cast<AnchorLayout*>(titleBar->layout())) {
        Anchors anchors;
        anchors.right = AnchorLine(titleBar, AnchorEdge::Right, 0);
        anchors.verticalCenter = AnchorLine(titleBar, AnchorEdge::VerticalCenter, 0);
        anchorLayout->addWidget(captionHost, anchors);
    }
    q->syncCaptionButtons();
    q->syncCaptionButtonActivation(titleBar->windowActive());
}

// Reads the current radius tokens, which is why syncCaptionButtons calls this again.
void WindowPrivate::applyCloseButtonRadii() {
    // Only the corner that meets the window's top-right corner is rounded.
    closeButton->setCornerRadii(QMargins(0, q->radiusTokens().control, 0, 0));
}

// Does nothing before the buttons exist. Otherwise the glyph, tool-tip and accessible name all
// follow the current maximized state.
void WindowPrivate::updateMaximizeButton() {
    if (!maximizeButton) return;
    const bool maximized = q->isMaximized();
    maximizeButton->setIconGlyph(maximized ? kRestoreGlyph : kMaximizeGlyph, 16, QLatin1String(kIconFontFamily));
    status_info::ToolTip::attach(maximizeButton, captionTexts[maximized ? RestoreTip : MaximizeTip],
                                 status_info::ToolTip::Above);
    maximizeButton->setAccessibleName(captionTexts[maximized ? RestoreName : MaximizeName]);
}

// Publishes the whole-window rect and a zero radius as dynamic properties. Each is written only
// when it differs, or, for the radius, when it is missing, which avoids needless property-change
// events.
void WindowPrivate::syncOverlaySurface() {
    const QRect whole = q->rect();
    if (q->property("fluentOverlaySurfaceRect").toRect() != whole) q->setProperty("fluentOverlaySurfaceRect", whole);
    if (std::abs(q->property("fluentClientSideFrameRadius").toDouble()) > 1e-12 ||
        !q->property("fluentClientSideFrameRadius").isValid())
        q->setProperty("fluentClientSideFrameRadius", 0.0);
}

// Several triggers within one event-loop pass give a single refresh. Window flags are reapplied
// only while visible; the options are refreshed always.
void WindowPrivate::scheduleChromeRefresh() {
    if (chromeRefreshQueued) return;
    chromeRefreshQueued = true;
    QTimer::singleShot(0, q, [this] {
        chromeRefreshQueued = false;
        if (q->isVisible()) chrome.applyWindowFlags();
        q->updateChromeOptions();
    });
}

// Solid never counts as supported, and nothing does when capabilities are unavailable. An effect
// other than Mica or Acrylic counts whenever the capabilities are available.
bool WindowPrivate::supportsEffect(BackdropEffect e) const {
    if (e == BackdropEffect::Solid || !capabilities.available) return false;
    if (e == BackdropEffect::Mica) return capabilities.mica;
    if (e == BackdropEffect::Acrylic) return capabilities.acrylic;
    return true;
}

// Effects other than Solid start as an emulated, opaque painted material. Solid keeps
// BackdropState's defaults, and nothing is recorded as a system backdrop.
BackdropState WindowPrivate::makeBackdropState(const QString& reason) const {
    BackdropState s;
    s.requestedEffect = s.appliedEffect = effect;
    if (effect != BackdropEffect::Solid) {
        s.backend = BackdropBackend::PaintedMaterial;
        s.fidelity = BackdropFidelity::Emulated;
        s.surfaceMode = BackdropSurfaceMode::PaintedOpaque;
    }
    s.systemBackdropActive = false;
    s.reason = reason;
    return s;
}

// A native backdrop is tried only when the window is visible, no solid switch is pending, and the
// effect is Solid or supported. If it succeeds, the native result replaces the painted state. If
// it fails, only a non-empty reason is kept. A hidden window with a supported effect records that
// the backdrop is pending. An unsupported effect other than Solid gets the capability detail
// followed by "-fallback". A hidden Solid window keeps "solid-requested".
void WindowPrivate::applyBackdrop(bool visible, bool refreshFrame) {
    const bool solid = effect == BackdropEffect::Solid;
    BackdropState s = makeBackdropState(solid ? QStringLiteral("solid-requested") : QStringLiteral("painted-fallback"));
    if (visible && !solidSwitchPending && (solid || supportsEffect(effect))) {
        const NativeBackdropResult r = chrome.applyNativeBackdrop(effect, q->isDarkTheme(), refreshFrame);
        if (r.applied) {
            s.backend = r.backend;
            s.fidelity = r.fidelity;
            s.surfaceMode = r.surfaceMode;
            s.systemBackdropActive = r.surfaceMode == BackdropSurfaceMode::CompositedTransparent;
            s.reason = r.reason;
        } else if (!r.reason.isEmpty()) {
            s.reason = r.reason;
        }
    } else if (!visible && supportsEffect(effect)) {
        s.reason = QStringLiteral("platform-backdrop-pending");
    } else if (!solid && !capabilities.detail.isEmpty()) {
        s.reason = QStringLiteral("%1-fallback").arg(capabilities.detail);
    }
    publishBackdropState(s);
}

// The properties and the window's state are written on every call. Repaint and signal happen only
// when the state actually changed.
void WindowPrivate::publishBackdropState(const BackdropState& s) {
    const bool equal = s == state;
    state = s;
    q->setProperty("fluentWindowBackdropEffect", int(s.requestedEffect));
    q->setProperty("fluentMicaBackdrop", s.surfaceMode == BackdropSurfaceMode::CompositedTransparent);
    q->setProperty("fluentBackdropSurfaceMode", int(s.surfaceMode));
    q->setProperty("fluentBackdropBackend", int(s.backend));
    setWindowBackdropState(q, s);
    if (equal) return;
    updateAll(q);
    emit q->backdropStateChanged(s);
}

// Once deferred, capabilities are read again, and a visible window also asks the chrome to refresh
// its frame.
void WindowPrivate::scheduleBackdropRefresh() {
    if (backdropRefreshQueued) return;
    backdropRefreshQueued = true;
    QTimer::singleShot(0, q, [this] {
        backdropRefreshQueued = false;
        refreshBackdropCapabilities();
        q->updateChromeOptions();
        const bool visible = q->isVisible();
        applyBackdrop(visible, visible);
        syncOverlaySurface();
        q->update();
    });
}

// The switch completes only after the solid frame went to the screen, while the effect is still
// Solid, and once the chrome reports the composition flushed. Otherwise it stays pending and is
// retried on the next UpdateRequest.
void WindowPrivate::applyPendingSolidBackdrop() {
    if (!solidSwitchPending || !solidPrepaintScheduled || effect != BackdropEffect::Solid) return;
    if (!chrome.flushComposition()) return;
    solidSwitchPending = false;
    applyBackdrop(q->isVisible(), false);
}

// Capabilities are read before anything else, because translucency is chosen from them. An initial
// state is published before any child widget exists.
Window::Window(QWidget* parent) : QWidget(parent, Qt::WindowFlags()), d(std::make_unique<WindowPrivate>(this)) {
    registerWindowMetaTypes();
    // The system backdrop shows through a translucent window only; the attribute stays for the window's life.
    d->refreshBackdropCapabilities();
    if (d->supportsEffect(BackdropEffect::Mica) || d->supportsEffect(BackdropEffect::Acrylic))
        setAttribute(Qt::WA_TranslucentBackground);
    d->chrome.applyWindowFlags();
    setAutoFillBackground(false);
    // Minimum size 320 by 500.
    setMinimumSize(320, 500);
    d->publishBackdropState(d->makeBackdropState(d->supportsEffect(d->effect)
                                                     ? QStringLiteral("platform-backdrop-pending")
                                                     : QStringLiteral("painted-fallback")));

    d->rootLayout = new QVBoxLayout(this);
    d->rootLayout->setContentsMargins(0, 0, 0, 0);
    d->rootLayout->setSpacing(0);
    d->titleBar = new TitleBar(this);
    d->titleBar->setSystemReservedLeadingWidth(0);
    d->titleBar->setVisible(true);
    d->rootLayout->addWidget(d->titleBar, 0);
    d->createCaptionButtons();
    d->contentHost = new QWidget(this);
    d->contentHost->setObjectName(QStringLiteral("fluentWindowContentHost"));
    d->contentHost->setAutoFillBackground(false);
    auto* hostLayout = new QVBoxLayout(d->contentHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->setSpacing(0);
    d->rootLayout->addWidget(d->contentHost, 1);

    TitleBar* bar = d->titleBar;
    connect(bar, &TitleBar::chromeGeometryChanged, this, &Window::updateChromeOptions);
    connect(bar, &TitleBar::dragStarted, this, &Window::handleTitleBarDragStarted);
    connect(bar, &TitleBar::dragMoved, this, &Window::handleTitleBarDragMoved);
    connect(bar, &TitleBar::dragFinished, this, &Window::handleTitleBarDragFinished);
    connect(bar, &TitleBar::doubleClicked, this, &Window::handleTitleBarDoubleClicked);
    connect(bar, &TitleBar::contextMenuRequested, this, &Window::handleTitleBarContextMenuRequested);
    connect(bar, &TitleBar::titleBarHeightChanged, this, &Window::syncCaptionButtons);
    connect(bar, &TitleBar::windowActiveChanged, this, &Window::syncCaptionButtonActivation);

    // Before the first show the window is normally hidden, so this records a pending or fallback
    // state without a native call.
    d->applyBackdrop(isVisible(), false);
    bar->onThemeChanged();
    d->minimizeButton->onThemeChanged();
    d->maximizeButton->onThemeChanged();
    d->closeButton->onThemeChanged();
    d->syncOverlaySurface();
    update();

    d->syncOverlaySurface();
    bar->setSystemReservedLeadingWidth(0);
    syncCaptionButtons();
    syncTitleBarSystemInsets();
    bar->setVisible(true);
    updateChromeOptions();
}

// Disconnecting first keeps signals the title bar emits while it is torn down from reaching this
// half-destroyed window.
Window::~Window() {
    if (d->titleBar) d->titleBar->disconnect(this);
    if (mouseGrabber() == this) releaseMouse();
}

QWidget* Window::contentWidget() const {
    return d->contentWidget;
}

// The old content is removed from the host and unparented but not deleted. A null widget only
// clears the slot.
void Window::setContentWidget(QWidget* widget) {
    if (d->contentWidget == widget) return;
    if (QWidget* old = d->contentWidget) {
        d->contentHost->layout()->removeWidget(old);
        old->setParent(nullptr);
    }
    d->contentWidget = widget;
    if (!widget) return;
    widget->setParent(d->contentHost);
    static_cast<QVBoxLayout*>(d->contentHost->layout())->addWidget(widget, 0);
    widget->show();
    refreshFluentChildren(d->contentHost);
}

BackdropEffect Window::backdropEffect() const {
    return d->effect;
}

BackdropState Window::backdropState() const {
    return d->state;
}

BackdropCapabilities Window::backdropCapabilities() const {
    return d->capabilities;
}

TitleBar* Window::titleBar() const {
    return d->titleBar;
}

WindowChrome* Window::chrome() const {
    return &d->chrome;
}

basicinput::Button* Window::minimizeButton() const {
    return d->minimizeButton;
}

basicinput::Button* Window::maximizeButton() const {
    return d->maximizeButton;
}

basicinput::Button* Window::closeButton() const {
    return d->closeButton;
}

bool Window::solidSwitchPendingForTesting() const {
    return d->solidSwitchPending;
}

// The pending path applies only when leaving a composited backdrop for Solid. It publishes a solid
// state, then repaints at once so paintEvent can mark the solid frame, then tries to complete.
// Slots of backdropStateChanged may delete the window or change the effect again; the guards stop
// there. With updates disabled the switch waits for a later paint. While it is pending,
// applyBackdrop makes no native call.
void Window::setBackdropEffect(BackdropEffect effect) {
    if (d->effect == effect) return;
    const bool prepaint =
        d->state.surfaceMode == BackdropSurfaceMode::CompositedTransparent && effect == BackdropEffect::Solid;
    d->effect = effect;
    d->solidSwitchPending = prepaint;
    d->solidPrepaintScheduled = false;
    if (prepaint) {
        // Paint one solid frame while the system backdrop is still on; it goes off once that frame is shown.
        QPointer<Window> guard(this);
        d->publishBackdropState(d->makeBackdropState(QStringLiteral("solid-requested")));
        if (!guard || d->effect != effect) return;
        if (!testAttribute(Qt::WA_UpdatesDisabled)) {
            repaint();
            if (!guard || d->effect != effect) return;
            d->applyPendingSolidBackdrop();
        }
    }
    d->applyBackdrop(isVisible(), false);
    emit backdropEffectChanged(effect);
}

// The request signals only notify. If the window survives their slots, the action follows anyway.
void Window::minimizeWindow() {
    QPointer<Window> guard(this);
    emit minimizeRequested();
    if (guard) showMinimized();
}

// After the state change the maximize glyph and the chrome options are refreshed, both depending
// on isMaximized.
void Window::toggleMaximizeRestore() {
    QPointer<Window> guard(this);
    if (isMaximized()) {
        emit restoreRequested();
        if (!guard) return;
        showNormal();
    } else {
        emit maximizeRequested();
        if (!guard) return;
        showMaximized();
    }
    if (!guard) return;
    d->updateMaximizeButton();
    updateChromeOptions();
}

void Window::closeWindow() {
    QPointer<Window> guard(this);
    emit closeRequested();
    if (guard) close();
}

// The caption rect is in window coordinates and empty while the bar is hidden. Interactive rects
// are shifted by the bar's offset. The chrome always gets a border of 8. The property reads 0 when
// maximized or full-screen, and is written only when it changes.
void Window::updateChromeOptions() {
    TitleBar* bar = d->titleBar;
    if (!bar) return;
    ChromeOptions options = d->chrome.options();
    const bool shown = bar->isVisibleTo(this);
    options.captionRect = shown ? QRect(bar->mapTo(this, QPoint(0, 0)), bar->size()) : QRect();
    options.interactiveRects.clear();
    if (shown) {
        const QPoint offset = bar->mapTo(this, QPoint(0, 0));
        for (const QRect& r : bar->interactiveRects()) options.interactiveRects << r.translated(offset);
    }
    options.resizeBorderWidth = kResizeBorderWidth;
    d->chrome.setOptions(options);
    const int border = isMaximized() || isFullScreen() ? 0 : kResizeBorderWidth;
    const QVariant current = property("fluentWindowResizeBorderWidth");
    if (!current.isValid() || current.toInt() != border) setProperty("fluentWindowResizeBorderWidth", border);
}

// The trailing reserved width is the caption host's width. Before layout the host may be narrower
// than 1, and 46 times 3 is used instead.
void Window::syncTitleBarSystemInsets() {
    TitleBar* bar = d->titleBar;
    if (!bar) return;
    bar->setSystemReservedLeadingWidth(0);
    syncCaptionButtons();
    int trailing = 0;
    if (d->captionHost) {
        trailing = d->captionHost->width();
        if (trailing < 1) trailing = kCaptionButtonWidth * kCaptionButtonCount;
    }
    bar->setSystemReservedTrailingWidth(trailing);
    bar->setVisible(true);
}

// At a bar height of 36 the host is fixed at 138 by 36 and each button at 46 by 36.
void Window::syncCaptionButtons() {
    if (!d->captionHost || !d->titleBar) return;
    const int h = d->titleBar->titleBarHeight();
    d->captionHost->setFixedSize(kCaptionButtonWidth * kCaptionButtonCount, h);
    for (basicinput::Button* b : {d->minimizeButton, d->maximizeButton, d->closeButton})
        b->setFixedSize(kCaptionButtonWidth, h);
    d->applyCloseButtonRadii();
    d->captionHost->setVisible(true);
    d->updateMaximizeButton();
}

// Full opacity when active, 0.55 when inactive.
void Window::syncCaptionButtonActivation(bool active) {
    for (basicinput::Button* b : {d->minimizeButton, d->maximizeButton, d->closeButton})
        if (b) b->setContentOpacity(active ? 1.0 : kInactiveCaptionOpacity);
}

// Maximized windows are not moved. The options are refreshed first so the chrome sees the current
// caption geometry.
void Window::handleTitleBarDragStarted(QPoint globalPos) {
    if (isMaximized()) return;
    updateChromeOptions();
    d->chrome.startSystemMove(globalPos);
}

void Window::handleTitleBarDragMoved(QPoint) {}

void Window::handleTitleBarDragFinished() {}

// The system's handling may change the window state, so the options are refreshed after it.
void Window::handleTitleBarDoubleClicked(QPoint) {
    if (d->chrome.sendCaptionDoubleClick()) {
        updateChromeOptions();
        return;
    }
    // Without the system's caption handling the window toggles itself.
    toggleMaximizeRestore();
}

void Window::handleTitleBarContextMenuRequested(QPoint globalPos) {
    d->chrome.showSystemMenu(globalPos);
}

// The base class runs first, so an UpdateRequest has already painted and flushed before the
// pending solid switch is tried. Window-id, screen and pixel-ratio changes queue both refreshes,
// but only for a visible window.
bool Window::event(QEvent* event) {
    const QEvent::Type type = event->type();
    const bool handled = QWidget::event(event);
    if (type == QEvent::UpdateRequest) {
        d->applyPendingSolidBackdrop();
    } else if (type == QEvent::WinIdChange || type == QEvent::ScreenChangeInternal
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
               || type == QEvent::DevicePixelRatioChange
#endif
    ) {
        if (isVisible()) {
            d->scheduleBackdropRefresh();
            d->scheduleChromeRefresh();
        }
    }
    return handled;
}

// A state or safe-area change moves the reserved widths and caption buttons. An activation change
// repaints, because the surface colour depends on activation.
void Window::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    const QEvent::Type type = event->type();
    bool insets = type == QEvent::WindowStateChange;
#if QT_VERSION >= QT_VERSION_CHECK(6, 9, 0)
    insets = insets || type == QEvent::SafeAreaMarginsChange;
#endif
    if (insets) {
        syncTitleBarSystemInsets();
        syncCaptionButtons();
        updateChromeOptions();
    }
    if (type == QEvent::ActivationChange) update();
    if (type == QEvent::WindowStateChange) {
        d->syncOverlaySurface();
        syncTitleBarSystemInsets();
        updateChromeOptions();
        d->scheduleChromeRefresh();
    }
}

// Resizing moves the overlay rect, the trailing reserved rect and the caption rect.
void Window::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    d->syncOverlaySurface();
    syncTitleBarSystemInsets();
    updateChromeOptions();
}

// Each show reapplies flags and backdrop with the window treated as visible. On the first show
// with a supported effect, a single deferred refresh follows that also refreshes the frame.
void Window::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    d->chrome.applyWindowFlags();
    d->refreshBackdropCapabilities();
    d->applyBackdrop(true, false);
    d->syncOverlaySurface();
    syncTitleBarSystemInsets();
    updateChromeOptions();
    d->scheduleChromeRefresh();
    if (d->supportsEffect(d->effect) && !d->firstShowRefreshDone) {
        d->firstShowRefreshDone = true;
        d->scheduleBackdropRefresh();
    }
}

// The chrome's answer decides both the return value and the result.
bool Window::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    return d->chrome.nativeEvent(eventType, message, result);
}

// The backdrop is reapplied, because the native backdrop is requested with the current dark flag.
void Window::onThemeChanged() {
    d->applyBackdrop(isVisible(), false);
    if (d->titleBar) d->titleBar->onThemeChanged();
    for (basicinput::Button* b : {d->minimizeButton, d->maximizeButton, d->closeButton})
        if (b) b->onThemeChanged();
    d->syncOverlaySurface();
    update();
}

// A pending switch to Solid is marked only when this paint targets the backing store's device, so
// a grab does not count; completion is then queued once. A composited mode clears to transparent
// so the system backdrop shows. A painted mode draws the material from the canvas and accent
// colours at the widget's pixel ratio. Anything else fills the surface colour, with
// solidSurfaceColor as fallback.
void Window::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const BackdropSurfaceMode mode = d->state.surfaceMode;
    // The solid frame of a switch away from the system backdrop counts only when it
    // goes to the screen (not into a grab).
    if (d->solidSwitchPending && !d->solidPrepaintScheduled && mode == BackdropSurfaceMode::SolidOpaque &&
        backingStore() && painter.paintEngine() &&
        backingStore()->paintDevice() == painter.paintEngine()->paintDevice()) {
        d->solidPrepaintScheduled = true;
        QTimer::singleShot(0, this, [this] { d->applyPendingSolidBackdrop(); });
    }
    const QRect whole = rect();
    const bool active = isActiveWindow();
    if (mode == BackdropSurfaceMode::CompositedTransparent) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(whole, Qt::transparent);
        return;
    }
    const ThemeColors& colors = themeColors();
    if (mode == BackdropSurfaceMode::PaintedOpaque) {
        PaintedMaterialSpec spec = makePaintedMaterialSpec(isDarkTheme(), colors.bgCanvas, colors.accentDefault);
        spec.effect = d->effect;
        spec.active = active;
        spec.devicePixelRatio = devicePixelRatioF();
        paintPaintedMaterial(&painter, QRectF(whole), spec);
        return;
    }
    QColor colour = backdropSurfaceColor(*this, this, active);
    if (!colour.isValid()) colour = solidSurfaceColor(active);
    painter.fillRect(whole, colour);
    // Paints the surface decoration over the fill with the theme's default stroke colour.
    paintSurface(&painter, QRectF(whole), {QColor(), colors.strokeDefault, 1.0, 0.0});
}

}  // namespace fluent::windowing
