/*
 * Drives the native side of a frameless window. A hidden window gets flags that drop the system
 * caption but keep the resizable frame. The caption height is extended into the client area, and
 * the platform layer answers native frame messages using the kit's hit test. Every window-manager
 * call goes through a table of optional function pointers, and each pointer is checked before use.
 * The table is the chrome's own, a process-wide test table or the system's. Backdrop requests
 * become system backdrop attributes, and the outcome is reported as a NativeBackdropResult.
 */
#include "kit/windowing/window_chrome.h"

#include <QWidget>
#include <QWindow>
#include <cmath>
#include <string_view>

#include "platform/window_manager.h"

namespace fluent::windowing {

namespace {

// Read on every api() call, not at construction, so setting it also reaches chromes built earlier
// without their own table.
const platform::wm::WindowManagerApi* g_testApi = nullptr;

// Flags the frame keeps off and on (the resizable frame stays; the caption goes).
constexpr Qt::WindowFlags kFlagsOff = Qt::FramelessWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                      Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                      Qt::WindowCloseButtonHint;
#if QT_VERSION >= QT_VERSION_CHECK(6, 9, 0)
// MaximizeUsingFullscreenGeometryHint is also what startSystemMove checks to tell that these flags
// were applied.
constexpr Qt::WindowFlags kFlagsOn =
    Qt::Window | Qt::MaximizeUsingFullscreenGeometryHint | Qt::ExpandedClientAreaHint | Qt::CustomizeWindowHint;
#else
// The expanded client area hint (0x800000) is newer than this Qt; its bit is set as is.
constexpr Qt::WindowFlags kFlagsOn =
    Qt::Window | Qt::MaximizeUsingFullscreenGeometryHint | Qt::WindowFlags(0x800000) | Qt::CustomizeWindowHint;
#endif

// Formats the code as its 32-bit pattern in eight lower-case hex digits: -1 becomes ffffffff and 5
// becomes 00000005.
QString hresultText(std::int32_t hr) {
    return QStringLiteral("%1").arg(std::uint32_t(hr), 8, 16, QLatin1Char('0'));
}

}  // namespace

namespace detail {
void setWindowManagerForTesting(const platform::wm::WindowManagerApi* api) {
    g_testApi = api;
}
}  // namespace detail

// Resize bands win over the caption, and corners win over edges. For an 800x600 window with an
// 8-pixel border, (3,300) is HitLeft, (3,595) is HitBottomLeft and (400,4) is HitTop. A caption
// point inside any interactive rect is client, so its control gets the mouse.
int chromeHitTest(const QSize& size, const QPoint& point, const ChromeOptions& options) {
    if (!QRect(QPoint(0, 0), size).contains(point)) return HitClient;
    const int b = options.resizeBorderWidth;
    // A zero or negative border width turns off every resize hit.
    if (b > 0) {
        const int w = size.width();
        const int h = size.height();
        const int x = point.x();
        const int y = point.y();
        if (y < b && x < b) return HitTopLeft;
        if (y < b && x >= w - b) return HitTopRight;
        if (x < b) return y < h - b ? HitLeft : HitBottomLeft;
        if (x >= w - b) return y < h - b ? HitRight : HitBottomRight;
        if (y < b) return HitTop;
        if (y >= h - b) return HitBottom;
    }
    // A null captionRect, as when the title bar is hidden, contains no point, so everything past
    // the bands is client.
    if (!options.captionRect.contains(point)) return HitClient;
    for (const QRect& r : options.interactiveRects)
        if (r.contains(point)) return HitClient;
    return HitCaption;
}

// Indexes the table in ChromeHit order; any value outside 0 to 9 falls back to the client code.
int nativeHitTestCode(int hit) {
    // HTCLIENT, HTCAPTION, HTLEFT, HTRIGHT, HTTOP, HTBOTTOM, HTTOPLEFT, HTTOPRIGHT, HTBOTTOMLEFT, HTBOTTOMRIGHT
    static constexpr int kCodes[] = {1, 2, 10, 11, 12, 15, 13, 14, 16, 17};
    return hit >= 0 && hit < 10 ? kCodes[hit] : 1;
}

// Scales each axis by widget size over client size and floors the result: client 1500x900, widget
// 1000x600 and point (300,150) give (200,100). Empty sizes return none instead of dividing by
// zero.
std::optional<QPoint> mapPhysicalToLogical(const QPoint& clientPoint, const QSize& clientSize,
                                           const QSize& widgetSize) {
    if (clientSize.width() <= 0 || clientSize.height() <= 0 || widgetSize.isEmpty()) return std::nullopt;
    const double x = std::floor(double(clientPoint.x()) * widgetSize.width() / clientSize.width());
    const double y = std::floor(double(clientPoint.y()) * widgetSize.height() / clientSize.height());
    return QPoint(int(x), int(y));
}

WindowChrome::WindowChrome(QWidget* window, const platform::wm::WindowManagerApi* api) : m_window(window), m_api(api) {}

// The chrome's own table comes first, then the test table, then the system's.
const platform::wm::WindowManagerApi& WindowChrome::api() const {
    if (m_api) return *m_api;
    if (g_testApi) return *g_testApi;
    return platform::wm::systemWindowManager();
}

// Zero until Qt has created the native window; every native call in this file checks for it.
std::uintptr_t WindowChrome::nativeWindow() const {
    QWindow* handle = m_window ? m_window->windowHandle() : nullptr;
    return handle ? std::uintptr_t(handle->winId()) : 0;
}

void WindowChrome::applyWindowFlags() {
    if (!m_window) return;
    m_window->setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
    // Flags change only while the window is hidden, because setWindowFlags on a visible widget
    // hides it. The equality check skips a needless setWindowFlags.
    if (!m_window->isVisible()) {
        const Qt::WindowFlags flags = (m_window->windowFlags() & ~kFlagsOff) | kFlagsOn;
        if (flags != m_window->windowFlags()) m_window->setWindowFlags(flags);
    }
    const std::uintptr_t native = nativeWindow();
    // Frame styles are enforced on every call once a native window exists, even when the flags
    // were left alone.
    if (native && api().enforceFrameStyles) api().enforceFrameStyles(native);
}

void WindowChrome::setOptions(const ChromeOptions& options) {
    // Stored even without a native window, so the frame extension catches up on a later call.
    m_options = options;
    updateFrameExtension();
}

void WindowChrome::updateFrameExtension() {
    const std::uintptr_t native = nativeWindow();
    if (!native) return;
    const auto& wm = api();
    if (m_window->testAttribute(Qt::WA_TranslucentBackground)) {
        // The whole client area is frame, so the system backdrop shows through it.
        if (wm.extendFrameIntoClientArea) wm.extendFrameIntoClientArea(native, {-1, -1, -1, -1});
        return;
    }
    // The top margin is the caption height, which is 0 while the title bar is hidden.
    const int top = std::max(m_options.captionRect.height(), 0);
    if (wm.extendFrameIntoClientArea) wm.extendFrameIntoClientArea(native, {0, top, 0, 0});
    // Without storedTopMargin, previous is -1 and never equals a top of 0 or more, so the margin
    // is stored and the frame refreshed every time. With it, the refresh happens only when the
    // height changed.
    const int previous = wm.storedTopMargin ? wm.storedTopMargin(native) : -1;
    if (top == previous) return;
    if (wm.storeTopMargin) wm.storeTopMargin(native, top);
    if (wm.refreshFrame) wm.refreshFrame(native);
}

int WindowChrome::hitTest(const QSize& size, const QPoint& point) const {
    return chromeHitTest(size, point, m_options);
}

bool WindowChrome::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    if (!m_window || !message || !result || !nativeWindow()) return false;
    const auto& wm = api();
    if (!wm.handleFrameMessage) return false;
    platform::wm::FrameMessageContext context;
    // These callbacks run inside handleFrameMessage and read the window's size at that moment.
    context.hitTestCode = [this](int x, int y) { return nativeHitTestCode(hitTest(m_window->size(), QPoint(x, y))); };
    context.toWidget = [this](int cx, int cy, int cw, int ch, int sx, int sy) {
        const std::optional<QPoint> logical = mapPhysicalToLogical({cx, cy}, {cw, ch}, m_window->size());
        // When either size is empty, the screen point is mapped instead.
        const QPoint p = logical ? *logical : m_window->mapFromGlobal(QPoint(sx, sy));
        return std::pair<int, int>(p.x(), p.y());
    };
    context.minimumWidth = m_window->minimumWidth();
    context.minimumHeight = m_window->minimumHeight();
    context.devicePixelRatio = m_window->devicePixelRatioF();
    // The answer stays local until the platform reports the message handled, so *result is
    // untouched when false is returned.
    std::intptr_t answer = 0;
    if (!wm.handleFrameMessage(std::string_view(eventType.constData(), std::size_t(eventType.size())), message, &answer,
                               context))
        return false;
    *result = qintptr(answer);
    return true;
}

bool WindowChrome::startSystemMove(const QPoint& globalPos) {
    if (!m_window || !m_window->isVisible() || !m_window->isWindow()) return false;
    QWindow* handle = m_window->windowHandle();
    if (!handle || !handle->winId()) return false;
    // The flag comes from kFlagsOn; a window without it gets no system move.
    if (!m_window->windowFlags().testFlag(Qt::MaximizeUsingFullscreenGeometryHint)) return false;
    // Qt's own system move is tried first. The platform's caption move is the fallback, and the
    // result is false when the table lacks it.
    if (handle->startSystemMove()) return true;
    const auto& wm = api();
    return wm.beginCaptionMove && wm.beginCaptionMove(nativeWindow(), globalPos.x(), globalPos.y());
}

bool WindowChrome::sendCaptionDoubleClick() {
    const std::uintptr_t native = nativeWindow();
    return native && api().sendCaptionDoubleClick && api().sendCaptionDoubleClick(native);
}

bool WindowChrome::showSystemMenu(const QPoint& globalPos) {
    const std::uintptr_t native = nativeWindow();
    return native && api().showSystemMenu && api().showSystemMenu(native, globalPos.x(), globalPos.y());
}

BackdropCapabilities WindowChrome::backdropCapabilities() const {
    const auto& wm = api();
    const bool supported = platform::wm::supportsSystemBackdrop(wm.osVersion ? wm.osVersion() : std::nullopt);
    BackdropCapabilities caps;
    // Mica and acrylic are offered together or not at all.
    caps.available = caps.mica = caps.acrylic = supported;
    caps.detail = supported ? QStringLiteral("dwm-system-backdrop") : QStringLiteral("painted-material");
    return caps;
}

NativeBackdropResult WindowChrome::applyNativeBackdrop(BackdropEffect effect, bool dark, bool refreshFrame) {
    NativeBackdropResult result;
    const std::uintptr_t native = nativeWindow();
    if (!native) {
        result.reason = QStringLiteral("native-window-unavailable");
        return result;
    }
    const auto& wm = api();
    const bool supported = platform::wm::supportsSystemBackdrop(wm.osVersion ? wm.osVersion() : std::nullopt);
    // The caption's dark mode is set whatever the version; its answer does not matter.
    if (wm.setWindowAttribute) wm.setWindowAttribute(native, platform::wm::kAttributeImmersiveDarkMode, dark ? 1 : 0);

    // Solid counts as applied even where system backdrops are unsupported, keeping the solid
    // defaults; the backdrop attribute is cleared only where supported.
    if (effect == BackdropEffect::Solid) {
        if (supported && wm.setWindowAttribute)
            wm.setWindowAttribute(native, platform::wm::kAttributeSystemBackdropType, platform::wm::kBackdropNone);
        result.applied = true;
        result.reason = QStringLiteral("solid-requested");
        return result;
    }
    // From here on, any failure returns the solid defaults with a reason saying why.
    if (!supported || !wm.setWindowAttribute) {
        result.reason = QStringLiteral("dwm-system-backdrop-unavailable");
        return result;
    }
    // Acrylic maps to the transient-window type; Mica and any other effect map to the main-window
    // type.
    const std::uint32_t type =
        effect == BackdropEffect::Acrylic ? platform::wm::kBackdropTransientWindow : platform::wm::kBackdropMainWindow;
    const std::int32_t hr = wm.setWindowAttribute(native, platform::wm::kAttributeSystemBackdropType, type);
    // Negative values are HRESULT failures, and the reason carries the hex text, e.g. hr -1 gives
    // "dwm-set-window-attribute-failed-ffffffff".
    if (hr < 0) {
        result.reason = QStringLiteral("dwm-set-window-attribute-failed-%1").arg(hresultText(hr));
        return result;
    }
    if (refreshFrame) {
        if (wm.refreshFrame) wm.refreshFrame(native);
        // The caption area is redrawn in the new material only when it repaints.
        if (wm.isActiveWindow && wm.isActiveWindow(native) && wm.redrawCaption) wm.redrawCaption(native);
    }
    result.applied = true;
    result.backend = BackdropBackend::DwmSystemBackdrop;
    result.fidelity = BackdropFidelity::Native;
    result.surfaceMode = BackdropSurfaceMode::CompositedTransparent;
    result.reason = QStringLiteral("dwm-system-backdrop-active");
    return result;
}

// Each check returns false early, so a hidden, minimised, update-disabled or unexposed window
// never calls flush. A flush value of zero or more counts as success.
bool WindowChrome::flushComposition() {
    if (!m_window) return false;
    QWindow* handle = m_window->windowHandle();
    if (!handle || !handle->winId()) return false;
    if (!m_window->isVisible() || m_window->isMinimized() || m_window->testAttribute(Qt::WA_UpdatesDisabled))
        return false;
    if (!handle->isExposed()) return false;
    const auto& wm = api();
    return wm.flush && wm.flush() >= 0;
}

}  // namespace fluent::windowing
