// Entry of the widget tests that need a real window system: the program's
// QApplication runs on an X server of its own (Xvfb), started before it and
// stopped after it. Without Xvfb the tests skip and say why.
#include <gtest/gtest.h>

#include <QApplication>
#include <QtGlobal>
#include <cstring>
#include <memory>

#include "tests/support/x_server.h"

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    std::unique_ptr<testsupport::XServer> server;
    if (listing) {
        testsupport::xServerMissingReason() = "only listing the tests";
    } else {
        server = std::make_unique<testsupport::XServer>();
        testsupport::xServerMissingReason() = server->unavailableReason();
    }
    if (server && server->available()) {
        qputenv("DISPLAY", QByteArray::fromStdString(server->display()));
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Destroyed before the server, which its connection needs to the end.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
