#pragma once

// Faults made on purpose on the X server, from a client of their own, as
// another program or the display would cause them.

#include <QtGui/qwindowdefs.h>

#include <QRect>
#include <memory>

namespace screentest {

class XFaults {
public:
    XFaults();
    ~XFaults();
    bool ok() const;
    // A black override-redirect window named `name` over `place`; none when 0.
    void cover(const QRect& place, const char* name);
    void uncover();
    // Takes the window off the screen (manual redirection) with no compositor to show it.
    bool hasComposite() const;
    void redirect(WId window);
    void unredirect(WId window);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace screentest
