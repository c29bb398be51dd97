#pragma once

// What a window's backdrop turned out to be, published on its top-level widget,
// and the background colour kit views paint over it.

#include <QColor>
#include <QMetaType>
#include <QObject>
#include <QString>

class QWidget;

namespace fluent {

class FluentElement;

// Opaque mix of a toward b by t (clamped to 0..1; NaN counts as 1).
QColor mixColor(const QColor& a, const QColor& b, double t);

namespace windowing {
Q_NAMESPACE

enum class BackdropEffect { Solid = 0, Mica = 1, Acrylic = 2 };
Q_ENUM_NS(BackdropEffect)
enum class BackdropBackend {
    Solid = 0,
    PaintedMaterial = 1,
    DwmSystemBackdrop = 2,
    MacVibrancy = 3,
    LinuxCompositor = 4
};
Q_ENUM_NS(BackdropBackend)
enum class BackdropFidelity { Solid = 0, Emulated = 1, Composited = 2, Native = 3 };
Q_ENUM_NS(BackdropFidelity)
enum class BackdropSurfaceMode { SolidOpaque = 0, PaintedOpaque = 1, CompositedTransparent = 2 };
Q_ENUM_NS(BackdropSurfaceMode)

struct BackdropState {
    BackdropEffect requestedEffect = BackdropEffect::Solid;
    BackdropEffect appliedEffect = BackdropEffect::Solid;
    BackdropBackend backend = BackdropBackend::Solid;
    BackdropFidelity fidelity = BackdropFidelity::Solid;
    BackdropSurfaceMode surfaceMode = BackdropSurfaceMode::SolidOpaque;
    bool systemBackdropActive = false;
    QString reason;  // a status word of the window, e.g. "painted-fallback"

    bool operator==(const BackdropState& other) const = default;
};

// Registers the meta type and its short alias "BackdropState" (idempotent).
void registerBackdropStateType();

// Stores the state in "fluentWindowBackdropState" of the widget's window.
void setWindowBackdropState(QWidget* widget, const BackdropState& state);
// Fills *state from the widget's window; false (and *state untouched) without one.
bool windowBackdropState(const QWidget* widget, BackdropState* state);

bool isCompositedTransparent(const QWidget* widget);
bool isPaintedOpaque(const QWidget* widget);

// Background colour to paint, or an invalid colour when the system composites
// the backdrop behind the window. Callers pass the window and whether it is active.
QColor backdropSurfaceColor(const FluentElement& element, const QWidget* widget, bool active);

}  // namespace windowing
}  // namespace fluent

Q_DECLARE_METATYPE(fluent::windowing::BackdropState)
