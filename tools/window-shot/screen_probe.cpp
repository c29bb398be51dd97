/*
 * Reads a top-level window's pixels and the screen's pixels at the same place, then judges what
 * the screen shows of it. readWindow takes the X11 path when it is built in and the platform is
 * xcb, and the Qt path otherwise. Each path fills one WindowReading with the on-screen rectangle,
 * both images, the window on top at the centre and its name. The first step that fails stops the
 * path and leaves its message in failure. judge turns the reading into a Verdict, and describe
 * turns the verdict into a sentence.
 */
#include "tools/window-shot/screen_probe.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#if defined(WINDOW_SHOT_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>

#include <memory>
#endif

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace windowshot {

namespace {

// Share of the body's pixels that may differ between the screen and the window
// (a text cursor blinking between the two reads).
constexpr double kDifferingShare = 0.02;

// Formats the id as unpadded lowercase hex with a "0x" prefix, e.g. 255 gives "0xff".
QString hex(quint64 id) {
    return QStringLiteral("0x%1").arg(id, 0, 16);
}

}  // namespace

// Clips `area` to the image first, so an area partly outside is judged only where it overlaps.
// Only RGB is compared: pixels differing just in alpha count as one colour.
bool isUniform(const QImage& image, const QRect& area) {
    const QRect inside = area & image.rect();
    // An empty overlap counts as uniform; through judge, a window no wider or taller than twice
    // the inset therefore reads as NotPainted.
    if (inside.isEmpty()) return true;
    const QRgb first = image.pixel(inside.topLeft()) & RGB_MASK;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if ((image.pixel(x, y) & RGB_MASK) != first) return false;
    return true;
}

// The order of the checks decides the verdict when several hold: failure, then stacking, then an
// unpainted window, then the screen. For example, a 100x50 image with inset 8 gives a body of
// 84x34 at (8,8).
Verdict judge(const WindowReading& reading, int inset) {
    // Checked first: a reading that failed holds no pixels and no stacking to judge.
    if (!reading.failure.isEmpty()) return Verdict::ReadingFailed;
    // For a window no larger than twice the inset this body is empty or inverted; the NotPainted
    // check below catches it before any loop runs.
    const QRect body = reading.own.rect().adjusted(inset, inset, -inset, -inset);
    // A window under another one reads as that one where the X server keeps no pixels of its own.
    if (!reading.onTop) return Verdict::Covered;
    // Only a window that painted something can tell the screen apart from it, so the screen checks
    // come after this one.
    if (isUniform(reading.own, body)) return Verdict::NotPainted;
    // The pixel loop below indexes both images with the body taken from `own`, so differing sizes
    // must be settled first.
    if (reading.screen.size() != reading.own.size()) return Verdict::ScreenDiffers;
    if (isUniform(reading.screen, body)) return Verdict::ScreenShowsNothing;
    // Counts body pixels whose RGB differs between the window and the screen.
    qint64 differing = 0;
    for (int y = body.top(); y <= body.bottom(); ++y)
        for (int x = body.left(); x <= body.right(); ++x)
            if ((reading.own.pixel(x, y) & RGB_MASK) != (reading.screen.pixel(x, y) & RGB_MASK)) ++differing;
    // The body is never empty here, because an empty body already returned NotPainted. E.g. an
    // 84x34 body has area 2856; 2% is 57.12, so up to 57 differing pixels still count as Shown.
    const double area = double(body.width()) * body.height();
    return differing <= kDifferingShare * area ? Verdict::Shown : Verdict::ScreenDiffers;
}

QString describe(Verdict verdict, const WindowReading& reading) {
    // Geometry as WIDTHxHEIGHT+X+Y, e.g. a 640x480 rectangle at (10,20) gives "640x480+10+20".
    const QString where = QStringLiteral("%1x%2+%3+%4")
                              .arg(reading.place.width())
                              .arg(reading.place.height())
                              .arg(reading.place.x())
                              .arg(reading.place.y());
    switch (verdict) {
        case Verdict::Shown:
            return QStringLiteral("shown on screen at %1").arg(where);
        case Verdict::NotPainted:
            return QStringLiteral("the program's fault: the window at %1 holds one colour, nothing was painted into it")
                .arg(where);
        case Verdict::Covered:
            return QStringLiteral("covered: %1 lies on top of the window at %2").arg(reading.topWindow, where);
        case Verdict::ScreenShowsNothing:
            return QStringLiteral(
                       "the display's fault: the window at %1 is painted and on top, yet the screen there is one "
                       "colour (a window redirected with no compositor to show it?)")
                .arg(where);
        case Verdict::ScreenDiffers:
            return QStringLiteral(
                       "the display's fault: the window at %1 is painted and on top, yet the screen there shows other "
                       "pixels (what lies beneath it?)")
                .arg(where);
        case Verdict::ReadingFailed:
            return QStringLiteral(
                       "the reading failed: %1; this is no verdict on the program or the display, the probe could "
                       "not look")
                .arg(reading.failure);
    }
    // Reached only for a value outside the listed enumerators; it gives an empty message.
    return {};
}

#if defined(WINDOW_SHOT_X11)

namespace {

// A window may vanish or leave the screen between two requests; its errors
// must not end the program, as Xlib's default handler does. The last one is
// kept to name a failed request.
unsigned char g_lastError = Success;

// Returning normally keeps Xlib from ending the program. XGetImage waits for its reply, so an
// error for that request is stored here before the call returns.
int keepError(Display*, XErrorEvent* error) {
    g_lastError = error->error_code;
    return 0;
}

// The zeroed 128-byte buffer keeps the text terminated; a longer error text is cut to fit.
QString errorName(Display* display, unsigned char code) {
    char text[128] = {};
    XGetErrorText(display, code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
struct ImageDestroyer {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

// Converts an XImage to opaque RGB32; a null XImage gives a null QImage. With 32 bits per pixel,
// 8-bit masks and LSBFirst, each pixel word is copied with its alpha byte set to opaque. Any other
// layout is read pixel by pixel. There, each channel is shifted down by its mask's lowest set bit
// and scaled to 0..255. E.g. with a 565 red mask 0xf800 the shift is 11 and the maximum 31: a
// value of 16 gives 16*255/31 = 131.
QImage toImage(XImage* raw) {
    if (!raw) return {};
    QImage image(raw->width, raw->height, QImage::Format_RGB32);
    const bool direct = raw->bits_per_pixel == 32 && raw->red_mask == 0xff0000 && raw->green_mask == 0xff00 &&
                        raw->blue_mask == 0xff && raw->byte_order == LSBFirst;
    for (int y = 0; y < raw->height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (direct) {
            const auto* from = reinterpret_cast<const quint32*>(raw->data + qsizetype(y) * raw->bytes_per_line);
            for (int x = 0; x < raw->width; ++x) line[x] = 0xff000000u | from[x];
            continue;
        }
        for (int x = 0; x < raw->width; ++x) {
            const unsigned long p = XGetPixel(raw, x, y);
            auto channel = [p](unsigned long mask) {
                const int shift = __builtin_ctzl(mask);
                return int(((p & mask) >> shift) * 255 / (mask >> shift));
            };
            line[x] = qRgb(channel(raw->red_mask), channel(raw->green_mask), channel(raw->blue_mask));
        }
    }
    return image;
}

// Null with `failure` set when the X server refuses the request.
QImage getImage(Display* display, Window window, const QRect& area, const QString& what, QString& failure) {
    // Cleared so that an error left over from an earlier request is not blamed on this one.
    g_lastError = Success;
    std::unique_ptr<XImage, ImageDestroyer> raw(
        XGetImage(display, window, area.x(), area.y(), area.width(), area.height(), AllPlanes, ZPixmap));
    if (!raw) {
        failure = QStringLiteral("XGetImage of %1 failed").arg(what);
        if (g_lastError != Success) failure += QStringLiteral(" (%1)").arg(errorName(display, g_lastError));
    }
    // A refused request yields a null QImage, so a caller sees failure set and a null image
    // together.
    return toImage(raw.get());
}

// The child of the root that holds `window` (its frame under a window manager).
Window topLevelOf(Display* display, Window window) {
    // Climbs parents until the parent is the root, so the result is comparable with what topAt
    // returns. If XQueryTree fails, the current window is returned.
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count)) return window;
        if (children) XFree(children);
        if (parent == root || parent == 0) return window;
        window = parent;
    }
}

// Returns the window's WM_NAME, or failing that the name of the first direct child that has one;
// empty when neither does.
QString nameOf(Display* display, Window window) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        const QString text = QString::fromLocal8Bit(name);
        XFree(name);
        return text;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    QString text;
    if (XQueryTree(display, window, &root, &parent, &children, &count))
        for (unsigned i = 0; i < count && text.isEmpty(); ++i)
            if (XFetchName(display, children[i], &name) && name) {
                text = QString::fromLocal8Bit(name);
                XFree(name);
            }
    if (children) XFree(children);
    return text;
}

// The topmost viewable child of the root whose rectangle holds `point`.
Window topAt(Display* display, const QPoint& point) {
    // Returns 0 when the root cannot be queried or no child contains the point.
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window top = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
    // XQueryTree lists children from bottom to top of the stacking order, so scanning from the end
    // finds the highest match first.
    for (unsigned i = count; i-- > 0 && !top;) {  // the last child is the highest
        XWindowAttributes a;
        // Unmapped and InputOnly windows show no pixels of their own, so they cannot cover
        // anything.
        if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable || a.c_class != InputOutput)
            continue;
        // The attributes give the outer corner and the inner size, so the border is added on both
        // sides: a 100x50 window with border 1 spans 102x52.
        if (QRect(a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width).contains(point))
            top = children[i];
    }
    if (children) XFree(children);
    return top;
}

// Makes the X server carry out every request the program sent before.
void syncProgram() {
    // The program draws over its own connection, which differs from the one readX11Window opens. A
    // round trip makes the server handle the program's pending drawing before the reads. Without a
    // Qt X11 connection there is nothing to flush.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* connection = x11->connection();
    // The reply arrives only after the server has processed every earlier request on that
    // connection; it is freed unread.
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

WindowReading readX11Window(WId id) {
    WindowReading reading;
    syncProgram();
    // A separate connection, so the error handler and the reads below do not touch the program's
    // own Xlib state.
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) {
        const QString name = QString::fromLocal8Bit(XDisplayName(nullptr));
        reading.failure = name.isEmpty() ? QStringLiteral("cannot open a display: DISPLAY is not set")
                                         : QStringLiteral("cannot open display %1").arg(name);
        return reading;
    }
    // Restore is declared after the display, so it is destroyed first: the previous handler
    // returns on every exit, before the connection closes.
    const auto previous = XSetErrorHandler(keepError);
    struct Restore {
        decltype(previous) handler;
        ~Restore() { XSetErrorHandler(handler); }
    } restore{previous};
    Display* d = display.get();
    const Window window = Window(id);
    const QString named = QStringLiteral("window %1").arg(hex(id));
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, window, &a)) {
        reading.failure = named + QStringLiteral(" not found");
        return reading;
    }
    if (a.map_state != IsViewable) {
        reading.failure =
            named + (a.map_state == IsUnmapped ? QStringLiteral(" not viewable: it is not mapped")
                                               : QStringLiteral(" not viewable: an ancestor is not mapped"));
        return reading;
    }
    int x = 0, y = 0;
    Window child = 0;
    XWindowAttributes r;
    // Gives the position of the window's origin in root coordinates; the root's attributes give
    // the screen size.
    if (!XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child) ||
        !XGetWindowAttributes(d, DefaultRootWindow(d), &r)) {
        reading.failure = named + QStringLiteral(" cannot be placed on the default screen");
        return reading;
    }
    // Only the part on the screen can be compared.
    reading.place = QRect(x, y, a.width, a.height) & QRect(0, 0, r.width, r.height);
    if (reading.place.isEmpty()) {
        reading.failure = named + QStringLiteral(" lies wholly off the screen");
        return reading;
    }
    // The window is read in its own coordinates. E.g. a 100x50 window at (-20,10) gives a place of
    // 80x50 at (0,10), read from (20,0) of the window.
    reading.own = getImage(d, window, reading.place.translated(-x, -y), named, reading.failure);
    if (reading.own.isNull()) return reading;
    reading.screen = getImage(d, DefaultRootWindow(d), reading.place, QStringLiteral("the screen"), reading.failure);
    if (reading.screen.isNull()) return reading;
    // Stacking is tested at a single point, the centre of the visible part; a window covered
    // elsewhere still counts as on top.
    const Window top = topAt(d, reading.place.center());
    // topAt returns a child of the root, so the window is lifted to its own child of the root
    // before comparing; no window at the point means not on top.
    reading.onTop = top && top == topLevelOf(d, window);
    reading.topWindow =
        top ? QStringLiteral("X window %1 \"%2\"").arg(hex(top), nameOf(d, top)) : QStringLiteral("no window");
    return reading;
}

}  // namespace

#endif

namespace {

#if defined(Q_OS_WIN)

// `area` (device pixels) of the device context of `hwnd`: a window's client
// area, or the whole screen for the desktop window. Null with `failure` set
// when a step fails.
QImage grabDeviceContext(HWND hwnd, const QRect& area, const QString& what, QString& failure) {
    // Every path after this one releases the device context at the end.
    const HDC source = GetDC(hwnd);
    if (!source) {
        failure = QStringLiteral("no device context for %1").arg(what);
        return {};
    }
    QImage image;
    const HDC memory = CreateCompatibleDC(source);
    const HBITMAP bitmap = memory ? CreateCompatibleBitmap(source, area.width(), area.height()) : nullptr;
    if (!bitmap) {
        failure = QStringLiteral("no bitmap to copy %1 into").arg(what);
    } else {
        const HGDIOBJ previous = SelectObject(memory, bitmap);
        // CAPTUREBLT asks for layered windows to be copied too, not only ordinary ones.
        const bool copied =
            BitBlt(memory, 0, 0, area.width(), area.height(), source, area.x(), area.y(), SRCCOPY | CAPTUREBLT);
        // Read at once, before SelectObject can overwrite the error code.
        const DWORD error = GetLastError();
        // The bitmap is deselected before DeleteObject below, which cannot delete a bitmap still
        // selected into a device context.
        SelectObject(memory, previous);
        if (!copied) {
            failure = QStringLiteral("BitBlt of %1 failed (error %2)").arg(what).arg(error);
        } else {
            BITMAPINFO info = {};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = area.width();
            info.bmiHeader.biHeight = -area.height();  // top-down, as a QImage
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            image = QImage(area.size(), QImage::Format_RGB32);
            // GetDIBits returns the number of scan lines copied; anything short of the full height
            // discards the image. The loop below then runs over a null image and does nothing.
            if (GetDIBits(memory, bitmap, 0, UINT(area.height()), image.bits(), &info, DIB_RGB_COLORS) !=
                area.height()) {
                failure = QStringLiteral("GetDIBits of %1 failed").arg(what);
                image = QImage();
            }
            // GDI leaves the alpha byte 0; an RGB32 image holds it opaque.
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) line[x] |= 0xff000000u;
            }
        }
        DeleteObject(bitmap);
    }
    if (memory) DeleteDC(memory);
    ReleaseDC(hwnd, source);
    return image;
}

// The window's own pixels and the screen's there, from their device contexts
// as QScreen::grabWindow reads them, but each step checked: a failed copy
// would otherwise read as a black window.
void grabPixels(QWindow* window, const QString& named, WindowReading& reading) {
    const HWND hwnd = reinterpret_cast<HWND>(window->winId());
    RECT client = {};
    POINT origin = {0, 0};
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!GetClientRect(hwnd, &client) || !ClientToScreen(hwnd, &origin)) {
        reading.failure = named + QStringLiteral(" not found");
        return;
    }
    if (!GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor)) {
        reading.failure = QStringLiteral("the screen of %1 cannot be read").arg(named);
        return;
    }
    // rcMonitor's right and bottom edges are exclusive and the two-point QRect constructor is
    // inclusive, hence the -1. E.g. 0,0,1920,1080 gives a 1920x1080 rectangle.
    const QRect screen(QPoint(monitor.rcMonitor.left, monitor.rcMonitor.top),
                       QPoint(monitor.rcMonitor.right - 1, monitor.rcMonitor.bottom - 1));
    // A client rectangle starts at (0,0), so its right and bottom edges are its width and height.
    const QRect place = QRect(origin.x, origin.y, client.right, client.bottom) & screen;
    if (place.isEmpty()) {
        reading.failure = named + QStringLiteral(" lies wholly off its screen");
        return;
    }
    reading.screen = grabDeviceContext(GetDesktopWindow(), place, QStringLiteral("the screen"), reading.failure);
    if (reading.screen.isNull()) return;
    // A translucent window is a layered one: the system composes it from the
    // bitmap the program hands over, and its device context reads black. Its
    // pixels are the screen's.
    reading.own = window->format().hasAlpha()
                      ? reading.screen
                      : grabDeviceContext(hwnd, place.translated(-origin.x, -origin.y), named, reading.failure);
}

#else

// Through Qt's screen, whose grabs say no more of a failure than a null picture.
void grabPixels(QWindow* window, const QString& named, WindowReading& reading) {
    QScreen* screen = window->screen();
    // Offset of the visible part inside the window, for reading the window in its own coordinates.
    const QPoint inside = reading.place.topLeft() - window->geometry().topLeft();
    // Window id 0 grabs from the whole screen, at the place's screen coordinates.
    reading.screen =
        screen->grabWindow(0, reading.place.x(), reading.place.y(), reading.place.width(), reading.place.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    if (reading.screen.isNull()) {
        reading.failure = QStringLiteral("grabbing the screen failed");
        return;
    }
    reading.own =
        screen->grabWindow(window->winId(), inside.x(), inside.y(), reading.place.width(), reading.place.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    if (reading.own.isNull()) reading.failure = QStringLiteral("grabbing %1 failed").arg(named);
}

#endif

// Through Qt's windows, and on Windows the window's device context and the desktop's.
WindowReading readQtWindow(WId id) {
    WindowReading reading;
    const QString named = QStringLiteral("window %1").arg(hex(id));
    QWindow* window = nullptr;
    for (QWindow* candidate : QGuiApplication::topLevelWindows())
        if (candidate->handle() && candidate->winId() == id) window = candidate;
    if (!window) {
        reading.failure = named + QStringLiteral(" not found among the program's top-level windows");
        return reading;
    }
    if (!window->isVisible()) {
        reading.failure = named + QStringLiteral(" not visible");
        return reading;
    }
    if (!window->screen()) {
        reading.failure = named + QStringLiteral(" is on no screen");
        return reading;
    }
    // Only the part on the window's screen is read. If the window lies wholly outside that screen,
    // the reading fails without grabbing anything.
    reading.place = window->geometry() & window->screen()->geometry();
    if (reading.place.isEmpty()) {
        reading.failure = named + QStringLiteral(" lies wholly off its screen");
        return reading;
    }
    grabPixels(window, named, reading);
    if (!reading.failure.isEmpty()) return reading;
    // As on X, stacking is tested only at the centre, and only against this program's own
    // top-level windows.
    QWindow* top = QGuiApplication::topLevelAt(reading.place.center());
    reading.onTop = top == window;
    reading.topWindow = top ? QStringLiteral("window \"%1\"").arg(top->title()) : QStringLiteral("no window of ours");
    return reading;
}

}  // namespace

WindowReading readWindow(WId id) {
#if defined(WINDOW_SHOT_X11)
    // The X11 reading applies only when it is built in and the program runs on the xcb platform;
    // every other case falls through to Qt.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) return readX11Window(id);
#endif
    return readQtWindow(id);
}

}  // namespace windowshot
