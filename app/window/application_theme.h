#pragma once

// The application's look: dark only, the MiSans typeface and a pink accent.
// The kit is recoloured once at start; the plain QLabel and QPushButton
// widgets of the pages and dialogs get their look from the style sheets here.

#include <QString>

namespace fluent {
class FluentElement;
}

namespace tovask::ui {

// Before the QApplication exists.
void prepareApplicationHighDpi();

// After the QApplication exists and before any window: fonts, kit theme,
// application font, Fusion style and palette. Runs once per process; throws
// std::runtime_error("Application font could not be loaded") or
// ("Application font family is missing") before anything is applied, so a
// later call tries again.
void initializeApplicationTheme();

// The first family of the loaded MiSans Regular face; empty before the theme started.
QString applicationFontFamily();

// Registers the compiled-in fonts under ":/tovask/" (already done before main); returns 1.
int registerApplicationResources();

// Font sizes by label role, shared by the main window and the dialogs.
QString applicationStyleSheet();
// Message boxes shown outside the main window's style sheet.
QString messageBoxStyleSheet();
// The main window's own rules; buildUi appends applicationStyleSheet().
QString windowStyleSheet();

// The navigation view's content frame shows the canvas colour instead of the overlay colour.
void applyNavigationSurfaceOverride(fluent::FluentElement& navigationView);

}  // namespace tovask::ui
