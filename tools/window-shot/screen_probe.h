#pragma once

// Reads what the screen shows of a window, from outside the program that drew
// it: the window's own pixels as the window system holds them (on X: a
// GetImage of the window, what `xwd -id` dumps), the screen's pixels at the
// same place (a GetImage of the root window) and which top-level window lies
// on top there. A widget's grab() would paint the widget again and see
// nothing of the screen.
//
// Comparing the three tells who is at fault when the screen shows nothing of
// a window: a window that painted nothing is the program's fault; one covered
// by another window is the fault of whoever owns that window; one that is on
// top and painted while the screen shows none of it is the display's (an X
// server that redirects the window without a compositor to show it). A
// reading that failed (no display, no such window, a refused read) blames
// nobody: it is a verdict of its own, naming what failed.
//
// Do not judge a screen by `xwd -root`: with the windows of a Qt program on
// the screen it takes its multi-visual path, which drops a transient dialog's
// pixels and writes black where the X server's own framebuffer shows the
// dialog.

#include <QImage>
#include <QRect>
#include <QString>
#include <QtGlobal>

namespace windowshot {

struct WindowReading {
    QImage own;     // the window's own pixels, its whole frame
    QImage screen;  // the screen at the window's place, as large as `own`
    bool onTop = false;
    QString topWindow;  // what lies on top at the window's centre, for the message
    QRect place;        // the window's rectangle on the screen
    // What could not be read ("window 0x1e00007 not found"); empty when the
    // reading succeeded. A failed reading holds no verdict on anybody.
    QString failure;
};

// Reads the top-level native window `id`. On X this opens its own connection to $DISPLAY.
// Never fails: what could not be read is named in `failure`.
WindowReading readWindow(WId id);

enum class Verdict {
    Shown,               // the screen shows what the window painted
    Covered,             // another window lies on top of it
    NotPainted,          // the window's own pixels are one colour: the program drew nothing
    ScreenShowsNothing,  // painted and on top, yet the screen there is one colour
    ScreenDiffers,       // painted and on top, yet the screen shows other pixels
    ReadingFailed,       // the window or the screen could not be read (`failure` says what)
};

// Judges a reading over the window's body (its rectangle less `inset` on every side).
Verdict judge(const WindowReading& reading, int inset = 8);
QString describe(Verdict verdict, const WindowReading& reading);

// True when every pixel of `image` inside `area` has one colour.
bool isUniform(const QImage& image, const QRect& area);

}  // namespace windowshot
