#pragma once

// Where a widget is really seen: the native window that finally presents it
// (through containers that draw their children through a transform, announced by
// "_ombre_kit_overlay_presentation_transform", and through QGraphicsProxyWidget
// embeddings), the transform into that window, and mappings through it.

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTransform>

class QEvent;
class QObject;
class QWidget;

namespace fluent::overlay {

inline constexpr char kPresentationTransformProperty[] = "_ombre_kit_overlay_presentation_transform";
// Embedding walks stop after this many levels.
inline constexpr int kMaxPresentationLevels = 32;

struct GraphicsPresentation {
    QWidget* viewport = nullptr;  // null when the widget's window is not embedded
    QTransform transform;         // embedded window -> viewport
    bool visible = false;         // the proxy item's visibility
};

// The widget or its nearest ancestor in the same window carrying an invertible presentation transform.
QWidget* findPresentationHost(const QWidget* widget);
GraphicsPresentation graphicsPresentation(const QWidget* widget);
QWidget* presentationWindow(const QWidget* widget);
QTransform presentationTransform(const QWidget* widget);
QRect presentationRect(const QWidget* widget);
QPoint mapToPresentation(const QWidget* widget, const QPoint& localPos);
QPoint mapToPresentationGlobal(const QWidget* widget, const QPoint& localPos);
QPoint mapFromPresentationGlobal(const QWidget* widget, const QPoint& globalPos);
bool isIndirectlyPresented(const QWidget* widget);
bool isPresentedVisible(const QWidget* widget);
// Whether this event on `watched` can move or hide what `target` presents.
bool affectsPresentation(const QObject* watched, const QEvent* event, const QWidget* target);
// Keeps a popup out of graphics scenes: sets Qt::BypassGraphicsProxyWidget and drops an existing proxy.
void bypassGraphicsProxy(QWidget* widget);

// Host of an overlay: the presentation window of the explicit host while it
// lives, else of the fallback widget.
QWidget* hostWindowFor(const QPointer<QWidget>& explicitHost, QWidget* fallback);
// The presentation window of a widget, or of the application's focus widget for any other object.
QWidget* presentationWindowFor(QObject* object);

}  // namespace fluent::overlay
