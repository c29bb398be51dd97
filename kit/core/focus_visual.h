#pragma once

// The keyboard focus visual of the whole application: while the user works
// with the keyboard, a two-tone ring lies just outside the focused control (an
// outer ring in the strongest text colour, an inner one in the surface
// colour), so it stands out on any fill, accent buttons included. Controls
// keep their own inner rings; this one is drawn by a small mouse-transparent
// sibling that follows the focused widget, so it may lie outside its bounds.
// A focused container (a widget that holds Tab stops of its own) gets none.

class QWidget;

namespace fluent {

class FocusVisual {
public:
    // Starts the visual for the running application; later calls do nothing.
    static void install();
    // The ring's widget while it shows, else null.
    static QWidget* visibleRingForTesting();

    // Width of the outer ring and of the inner ring, outside the control's edge.
    static constexpr int kOuterWidth = 2;
    static constexpr int kInnerWidth = 1;
};

}  // namespace fluent
