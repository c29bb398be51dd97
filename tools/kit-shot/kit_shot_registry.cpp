#include <algorithm>

#include "tools/kit-shot/kit_shot.h"

namespace kitshot {
namespace {
// Function-local so registrations from other sources' static initialisers are safe.
QList<Scenario>& registry() {
    static QList<Scenario> list;
    return list;
}
}  // namespace

bool registerScenario(const char* name, const char* description, QWidget* (*build)()) {
    registry().append({QString::fromUtf8(name), QString::fromUtf8(description), build});
    return true;
}

const QList<Scenario>& scenarios() {
    auto& list = registry();
    std::sort(list.begin(), list.end(), [](const Scenario& a, const Scenario& b) { return a.name < b.name; });
    return list;
}

}  // namespace kitshot
