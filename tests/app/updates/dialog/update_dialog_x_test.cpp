// The release video on a real X server: its native window against the notes'
// viewport and the buttons round it, as the server clips it, shows it and
// routes the pointer. The offscreen platform makes no native windows at all.

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>

#include "app/updates/dialog/release_video.h"
#include "app/updates/dialog/update_dialog.h"
#include "app/window/button.h"
#include "tests/app/updates/dialog/dialog_test_support.h"
#include "tests/support/qt_wait.h"
#include "tests/support/x_server.h"

namespace updatetest {
namespace {

using tovask::updates::Dialog;
using tovask::updates::Video;

// A second client of the program's X server, standing in for the user's pointer.
class XPointer {
public:
    XPointer() : m_connection(xcb_connect(nullptr, nullptr)) {
        if (!xcb_connection_has_error(m_connection))
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~XPointer() { xcb_disconnect(m_connection); }
    XPointer(const XPointer&) = delete;
    XPointer& operator=(const XPointer&) = delete;

    // Lets the server carry out everything the program asked of it so far.
    static void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        xcb_connection_t* own = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        std::free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
    }

    // The window that the server gives the pointer at this point of the screen.
    xcb_window_t windowAt(QPoint at) {
        xcb_warp_pointer(m_connection, XCB_NONE, m_root, 0, 0, 0, 0, static_cast<int16_t>(at.x()),
                         static_cast<int16_t>(at.y()));
        xcb_window_t window = m_root;
        for (;;) {
            xcb_query_pointer_reply_t* reply =
                xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, window), nullptr);
            if (!reply) return XCB_NONE;
            const xcb_window_t child = reply->child;
            std::free(reply);
            if (child == XCB_NONE) return window;
            window = child;
        }
    }

    bool isWithin(xcb_window_t window, xcb_window_t ancestor) {
        while (window != XCB_NONE && window != m_root) {
            if (window == ancestor) return true;
            xcb_query_tree_reply_t* tree =
                xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
            if (!tree) return false;
            window = tree->parent;
            std::free(tree);
        }
        return false;
    }

    // A left click handed to whichever window the server has under the point.
    void click(QPoint at) {
        const xcb_window_t target = windowAt(at);
        xcb_translate_coordinates_reply_t* local = xcb_translate_coordinates_reply(
            m_connection,
            xcb_translate_coordinates(m_connection, m_root, target, static_cast<int16_t>(at.x()),
                                      static_cast<int16_t>(at.y())),
            nullptr);
        ASSERT_NE(local, nullptr);
        for (const bool press : {true, false}) {
            xcb_button_press_event_t event{};
            event.response_type = press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE;
            event.detail = 1;
            event.time = XCB_CURRENT_TIME;
            event.root = m_root;
            event.event = target;
            event.child = XCB_NONE;
            event.root_x = static_cast<int16_t>(at.x());
            event.root_y = static_cast<int16_t>(at.y());
            event.event_x = local->dst_x;
            event.event_y = local->dst_y;
            event.state = press ? 0 : XCB_BUTTON_MASK_1;
            event.same_screen = 1;
            xcb_send_event(m_connection, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        }
        std::free(local);
        xcb_flush(m_connection);
    }

    // What the screen shows in this rectangle.
    QImage screen(const QRect& area) {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, static_cast<int16_t>(area.x()),
                          static_cast<int16_t>(area.y()), static_cast<uint16_t>(area.width()),
                          static_cast<uint16_t>(area.height()), ~0u),
            nullptr);
        if (!reply) return {};
        const QImage image =
            QImage(xcb_get_image_data(reply), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32)
                .copy();
        std::free(reply);
        return image;
    }

    // Moves the pointer out of the way, so that nothing shows a hover.
    void park() {
        xcb_warp_pointer(m_connection, XCB_NONE, m_root, 0, 0, 0, 0, 1279, 1023);
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_NONE;
};

QRect globalRect(const QWidget* widget) {
    return {widget->mapToGlobal(QPoint(0, 0)), widget->size()};
}

tovask::ui::Button* buttonWithText(QWidget* root, const QString& text) {
    for (auto* button : root->findChildren<tovask::ui::Button*>()) {
        if (button->text() == text && button->isVisible()) return button;
    }
    return nullptr;
}

class UpdateDialogXTest : public DialogTest {
protected:
    void SetUp() override { SKIP_WITHOUT_X_SERVER(); }

    // Opens a dialog whose notes hold the sample video between paragraphs and
    // starts it; false when it did not start.
    bool openPlaying(int before, int after) {
        dialog = openDialog();
        const QByteArray poster = webp({160, 90}, Qt::darkCyan);
        const SampleVideoBlock block =
            renderSampleVideo(server, dialog, picture("poster", poster, poster, {160, 90}), before, after);
        video = block.player;
        load = block.load;
        if (!video || !load) return false;
        QTest::mouseClick(load, Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return video->isPlaying(); }, 10000)) return false;
        XPointer::settle();  // the dialog scrolls the video into view
        return true;
    }

    // Pauses the video, so that it stays on screen as long as the test needs;
    // through the X server's pointer, or straight to the button.
    void pauseVideo(bool throughThePointer) {
        tovask::ui::Button* pause = buttonWithText(dialog, QStringLiteral("暂停"));
        ASSERT_NE(pause, nullptr);
        dialog->notesAreaForTesting()->ensureWidgetVisible(pause);
        XPointer::settle();
        if (throughThePointer) {
            pointer.click(globalRect(pause).center());
        } else {
            QTest::mouseClick(pause, Qt::LeftButton);
        }
        ASSERT_EVENTUALLY(pause->text() == QStringLiteral("继续播放"), 5000);
        ASSERT_TRUE(video->isPlaying());
    }

    // Points of the video's rectangle where the pointer reaches the video's
    // native window outside the notes' viewport, or misses it inside.
    QStringList pointerEscapes() {
        XPointer::settle();
        QWidget* viewport = dialog->notesAreaForTesting()->viewport();
        const QRect shown = globalRect(viewport);
        const QRect full = globalRect(video);
        QList<int> rows{full.top(), full.bottom(), shown.top() - 1, shown.top(), shown.bottom(), shown.bottom() + 1};
        for (int y = full.top(); y <= full.bottom(); y += 24) rows.append(y);
        QStringList escapes;
        for (const int y : rows) {
            if (y < full.top() || y > full.bottom()) continue;
            for (int x = full.left(); x <= full.right() + 39; x += 40) {
                const QPoint at(std::min(x, full.right()), y);
                const bool reached = pointer.isWithin(pointer.windowAt(at), video->internalWinId());
                if (reached != shown.contains(at)) {
                    escapes.append(
                        QStringLiteral("(%1,%2) %3").arg(at.x()).arg(at.y()).arg(reached ? "video" : "none"));
                }
            }
        }
        if (escapes.size() > 4) {
            const qsizetype more = escapes.size() - 4;
            escapes.resize(4);
            escapes.append(QStringLiteral("and %1 more, in the viewport %2,%3 %4x%5")
                               .arg(more)
                               .arg(shown.x())
                               .arg(shown.y())
                               .arg(shown.width())
                               .arg(shown.height()));
        }
        return escapes;
    }

    // Whether the screen shows the window's own picture wherever the video's
    // rectangle lies outside the viewport.
    bool screenOutsideIsTheWindows() {
        pointer.park();
        XPointer::settle();
        const QRect shown = globalRect(dialog->notesAreaForTesting()->viewport());
        const QRect area = globalRect(video) & globalRect(&host);
        const QImage screen = pointer.screen(area);
        const QImage own = host.grab(QRect(host.mapFromGlobal(area.topLeft()), area.size())).toImage();
        if (screen.size() != area.size() || own.size() != area.size()) return false;
        for (int y = 0; y < area.height(); y += 2) {
            for (int x = 0; x < area.width(); x += 2) {
                if (shown.contains(area.topLeft() + QPoint(x, y))) continue;
                if (screen.pixel(x, y) != own.pixel(x, y)) return false;
            }
        }
        return true;
    }

    XPointer pointer;
    QPointer<Dialog> dialog;
    Video* video = nullptr;
    tovask::ui::Button* load = nullptr;
};

TEST_F(UpdateDialogXTest, VideoSurfaceStaysInsideTheNotesViewport) {
    ASSERT_TRUE(openPlaying(30, 30));
    ASSERT_NO_FATAL_FAILURE(pauseVideo(false));

    QScrollBar* bar = dialog->notesAreaForTesting()->verticalScrollBar();
    QWidget* viewport = dialog->notesAreaForTesting()->viewport();
    const int top = video->mapTo(dialog->notesAreaForTesting()->widget(), QPoint(0, 0)).y();
    const int height = video->height();
    const int seen = viewport->height();
    ASSERT_LT(height + 16, seen);
    const struct {
        const char* name;
        int value;
    } positions[] = {
        {"in view", top - (seen - height) / 2},
        {"partly above the viewport", top + height / 3},
        {"partly below the viewport", top - seen + height / 3},
        {"above the viewport", top + height + 30},
        {"below the viewport", top - seen - 30},
        {"in view again", top - 8},
    };
    for (const auto& position : positions) {
        ASSERT_GE(position.value, bar->minimum()) << position.name;
        ASSERT_LE(position.value, bar->maximum()) << position.name;
        bar->setValue(position.value);
        // Moving its window leaves the widget where its layout put it.
        EXPECT_EQ(video->pos(), QPoint(0, 0)) << position.name;
        EXPECT_EQ(pointerEscapes(), QStringList()) << position.name;
        EXPECT_TRUE(QTest::qWaitFor([&] { return screenOutsideIsTheWindows(); }, 3000)) << position.name;
    }

    // The dialog itself moves when its window is resized.
    bar->setValue(top - (seen - height) / 2);
    const QPoint before = dialog->pos();
    host.resize(860, 730);
    ASSERT_EVENTUALLY(dialog->pos() != before, 5000);
    EXPECT_EQ(pointerEscapes(), QStringList()) << "after the dialog moved";
    EXPECT_TRUE(QTest::qWaitFor([&] { return screenOutsideIsTheWindows(); }, 3000)) << "after the dialog moved";
}

TEST_F(UpdateDialogXTest, ButtonsUnderTheVideoTakeClicksDuringAndAfterPlayback) {
    // The video block near the end of the notes, partly below the viewport:
    // its rectangle reaches over the dialog's buttons.
    ASSERT_TRUE(openPlaying(30, 1));
    tovask::ui::Button* later = dialog->secondaryButtonForTesting();
    // The pause button, just below the video, takes the pointer while it plays.
    ASSERT_NO_FATAL_FAILURE(pauseVideo(true));
    QScrollBar* bar = dialog->notesAreaForTesting()->verticalScrollBar();
    const int top = video->mapTo(dialog->notesAreaForTesting()->widget(), QPoint(0, 0)).y();
    bar->setValue(top - dialog->notesAreaForTesting()->viewport()->height() + video->height() / 3);
    XPointer::settle();
    ASSERT_TRUE(globalRect(video).contains(globalRect(later).center()));
    ASSERT_TRUE(video->isPlaying());
    pointer.click(globalRect(later).center());
    EXPECT_EVENTUALLY(dialog.isNull() || !dialog->isVisible(), 5000);

    // Played to its end: the next dialog's buttons still take the pointer, and so do a later one's.
    ASSERT_TRUE(openPlaying(0, 0));
    ASSERT_EVENTUALLY(!video->isPlaying() && load->isVisible(), 30000);
    pointer.click(globalRect(dialog->secondaryButtonForTesting()).center());
    EXPECT_EVENTUALLY(dialog.isNull() || !dialog->isVisible(), 5000);
    dialog = openDialog();
    pointer.click(globalRect(dialog->secondaryButtonForTesting()).center());
    EXPECT_EVENTUALLY(dialog.isNull() || !dialog->isVisible(), 5000);
}

}  // namespace
}  // namespace updatetest
