#pragma once

// Keeps a native child window inside the part of its widget that the widget's
// ancestors leave visible. Qt places a native child only when the child itself
// moves or resizes, and clips nothing for it: under ancestors that have no
// native window of their own (a scrolled area's content), the window system
// would show the child where it once was, over everything, and give it the
// clicks meant for what lies beneath. The child's window is moved with its
// ancestors and masked to its visible part (nothing when it is out of view).

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

namespace tovask::updates {

class NativeClip : public QObject {
public:
    // Follows `widget` (which owns the clip) and every ancestor of it.
    explicit NativeClip(QWidget* widget);

    // The part of `widget` inside all of its ancestors, in its own coordinates.
    static QRect visibleRect(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchAncestors();
    void apply();

    QWidget* m_widget;
    QList<QPointer<QWidget>> m_ancestors;
};

}  // namespace tovask::updates
