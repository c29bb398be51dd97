#pragma once

// Small widget helpers around the kit's dynamic properties
// ("fluentClientSideFrameRadius", "fluentOverlaySurfaceRect", "fluentThemeOverride").

#include <QColor>
#include <QRect>

class QObject;
class QWidget;

namespace fluent {

// "fluentClientSideFrameRadius" as a number; 0 when missing, not numeric or not above 0.
double clientSideFrameRadius(const QObject* object);

// The part of the widget overlays may cover, in its own coordinates: the
// "fluentOverlaySurfaceRect" property clipped to rect() (rect() when unset or
// disjoint); a null rectangle for a null widget.
QRect overlaySurfaceRect(const QWidget* widget);

// The colour of the kit surface a widget sits on: the "fluentSurfaceColor" of
// the nearest ancestor that sets one (visible, alpha above 0), else `fallback`.
// Plain Qt parents are skipped: their palette is not the theme's.
QColor surfaceColorBehind(const QWidget* widget, const QColor& fallback);

// Calls onThemeChanged on every kit element below root, depth first, parent first.
void refreshFluentChildren(QObject* root);

// Copies the nearest "fluentThemeOverride" of `from` or its ancestors onto target
// (removing target's own when none is found). True when target changed.
bool inheritThemeOverride(QObject* target, const QWidget* from);

}  // namespace fluent
