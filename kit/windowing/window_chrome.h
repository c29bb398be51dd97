#pragma once

// The native side of the kit's frameless window: the window keeps the system's
// resizable frame (moving, resizing, maximising, the system menu) while the
// whole window is client area the kit paints. Hit testing and the mapping of
// physical to logical points are pure functions; everything the window manager
// does goes through the platform layer's table, which tests replace.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>

#include "kit/windowing/backdrop_state.h"

class QByteArray;
class QWidget;

namespace platform::wm {
struct WindowManagerApi;
}

namespace fluent::windowing {

struct ChromeOptions {
    QRect captionRect;              // window coordinates; null while the title bar is hidden
    QList<QRect> interactiveRects;  // parts of the caption that belong to controls
    int resizeBorderWidth = 8;

    bool operator==(const ChromeOptions& other) const = default;
};

enum ChromeHit {
    HitClient = 0,
    HitCaption = 1,
    HitLeft = 2,
    HitRight = 3,
    HitTop = 4,
    HitBottom = 5,
    HitTopLeft = 6,
    HitTopRight = 7,
    HitBottomLeft = 8,
    HitBottomRight = 9,
};

// What a point of a window of `size` is: resize band, caption or client.
int chromeHitTest(const QSize& size, const QPoint& point, const ChromeOptions& options);
// The code Windows expects for a hit-test result (HTCLIENT for anything unknown).
int nativeHitTestCode(int hit);
// A physical client point in logical widget pixels; none when either size is empty.
std::optional<QPoint> mapPhysicalToLogical(const QPoint& clientPoint, const QSize& clientSize, const QSize& widgetSize);

struct BackdropCapabilities {
    bool available = false;
    bool mica = false;
    bool acrylic = false;
    QString detail;
};

struct NativeBackdropResult {
    bool applied = false;
    BackdropBackend backend = BackdropBackend::Solid;
    BackdropFidelity fidelity = BackdropFidelity::Solid;
    BackdropSurfaceMode surfaceMode = BackdropSurfaceMode::SolidOpaque;
    QString reason;
};

class WindowChrome {
public:
    // `api` null: the system's table (or the one set for testing).
    explicit WindowChrome(QWidget* window, const platform::wm::WindowManagerApi* api = nullptr);

    void applyWindowFlags();
    void setOptions(const ChromeOptions& options);
    const ChromeOptions& options() const { return m_options; }
    int hitTest(const QSize& size, const QPoint& point) const;

    // The window's native messages; true when answered (with *result set).
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result);
    bool startSystemMove(const QPoint& globalPos);
    bool sendCaptionDoubleClick();
    bool showSystemMenu(const QPoint& globalPos);

    BackdropCapabilities backdropCapabilities() const;
    NativeBackdropResult applyNativeBackdrop(BackdropEffect effect, bool dark, bool refreshFrame);
    // True once the compositor presented a frame of the visible, exposed window.
    bool flushComposition();

private:
    const platform::wm::WindowManagerApi& api() const;
    std::uintptr_t nativeWindow() const;
    void updateFrameExtension();

    QWidget* m_window;
    const platform::wm::WindowManagerApi* m_api;
    ChromeOptions m_options;
};

namespace detail {
// Every chrome made afterwards without its own table uses this one (null: the system's).
void setWindowManagerForTesting(const platform::wm::WindowManagerApi* api);
}  // namespace detail

}  // namespace fluent::windowing
