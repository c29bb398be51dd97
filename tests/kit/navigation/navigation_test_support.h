#pragma once

// Shared by the navigation tests: the motion mode for one test, and a kit
// widget that counts its theme refreshes.

#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/fluent_theme_manager.h"
#include "kit/core/motion_policy.h"

namespace fluent::testing {

class MotionMode {
public:
    explicit MotionMode(MotionPolicy::Mode mode) { MotionPolicy::instance()->setMode(mode); }
    ~MotionMode() { MotionPolicy::instance()->setMode(MotionPolicy::Mode::Full); }
};

class ThemeCounter : public QWidget, public FluentElement {
public:
    explicit ThemeCounter(QWidget* parent = nullptr) : QWidget(parent) {}
    void onThemeChanged() override { ++refreshes; }
    int refreshes = 0;
};

class ThemeSwitch {
public:
    explicit ThemeSwitch(Theme theme) { FluentThemeManager::instance().setTheme(theme); }
    ~ThemeSwitch() { FluentThemeManager::instance().setTheme(Theme::Light); }
};

}  // namespace fluent::testing
