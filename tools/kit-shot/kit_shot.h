#pragma once

// Scenario registry of kit-shot. A scenario builds one widget (or a small
// arrangement) in a given state; kit-shot renders it once per theme.
//
// Adding scenarios: drop a file into tools/kit-shot/scenarios/ with
//
//     KIT_SHOT_SCENARIO(toggleOn, "toggle-switch/on", "ToggleSwitch switched on") {
//         auto* w = new fluent::basicinput::ToggleSwitch;
//         w->setChecked(true);
//         return w;
//     }
//
// The build picks the file up; nothing else needs editing.

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace kitshot {

struct Scenario {
    QString name;  // "family/state", also the PNG file stem ("/" becomes "_")
    QString description;
    std::function<QWidget*()> build;  // called after the theme is set; kit-shot owns the result
};

bool registerScenario(const char* name, const char* description, QWidget* (*build)());
const QList<Scenario>& scenarios();

}  // namespace kitshot

#define KIT_SHOT_SCENARIO(id, name, description)                            \
    static QWidget* kitShotBuild_##id();                                    \
    [[maybe_unused]] static const bool kitShotRegistered_##id =             \
        ::kitshot::registerScenario(name, description, &kitShotBuild_##id); \
    static QWidget* kitShotBuild_##id()
