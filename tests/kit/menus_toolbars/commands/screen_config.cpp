// The offscreen platform takes its screens from a file; this runs before main creates the application.
#include <QByteArray>
#include <QtGlobal>

namespace {

[[maybe_unused]] const bool kScreenConfigured = [] {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen") return false;
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + FLUENT_TEST_SCREEN_CONFIG);
    return true;
}();

}  // namespace
