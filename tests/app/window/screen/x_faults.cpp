/*
 * Makes X faults from an Xlib connection of its own, separate from Qt's, so they come from another
 * client: a black override-redirect window raised over a region, and manual Composite redirection
 * of a given window. Each change ends in XSync, so the server has applied it before the caller
 * reads the screen. Callers check ok() before the other calls.
 */
#include "tests/app/window/screen/x_faults.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xcomposite.h>

namespace screentest {

struct XFaults::Private {
    // Opened on construction from DISPLAY; null when no server answers.
    Display* display = XOpenDisplay(nullptr);
    // 0 while no cover window exists.
    Window cover = 0;
};

XFaults::XFaults() : d(new Private) {}

XFaults::~XFaults() {
    // With no connection there is nothing to undo or close.
    if (!d->display) return;
    uncover();
    XCloseDisplay(d->display);
}

bool XFaults::ok() const {
    return d->display != nullptr;
}

void XFaults::cover(const QRect& place, const char* name) {
    // At most one cover exists: a new one replaces the old.
    uncover();
    Display* x = d->display;
    XSetWindowAttributes attributes;
    // Override-redirect keeps any window manager from moving or framing it.
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(x, DefaultScreen(x));
    d->cover =
        XCreateWindow(x, DefaultRootWindow(x), place.x(), place.y(), place.width(), place.height(), 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XStoreName(x, d->cover, name);
    XMapRaised(x, d->cover);
    XSync(x, False);
}

void XFaults::uncover() {
    if (!d->cover) return;
    // The 0 guard above makes a second uncover, as the destructor does, do nothing.
    XDestroyWindow(d->display, d->cover);
    XSync(d->display, False);
    d->cover = 0;
}

bool XFaults::hasComposite() const {
    int event = 0, error = 0;
    return XCompositeQueryExtension(d->display, &event, &error);
}

void XFaults::redirect(WId window) {
    // Manual redirection sends the window's contents off the screen, and nothing composites them
    // back.
    XCompositeRedirectWindow(d->display, Window(window), CompositeRedirectManual);
    XSync(d->display, False);
}

void XFaults::unredirect(WId window) {
    XCompositeUnredirectWindow(d->display, Window(window), CompositeRedirectManual);
    XSync(d->display, False);
}

}  // namespace screentest
