// FileDropZone: synthetic drags and drops, the height-for-width table, the
// browse button, the error message, accessible texts and announcements.

#include "kit/basicinput/composite/file_drop_zone.h"

#include <QtGui/private/qdnd_p.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include "kit/accessibility/accessibility_compat.h"
#include "kit/basicinput/button.h"
#include "kit/core/font_icon.h"
#include "kit/textfields/label.h"
#include "tests/kit/accessibility/event_recorder.h"
#include "tests/support/qt_wait.h"

using fluent::basicinput::FileDropZone;

namespace {

// Shows a 480x320 zone in a 500x340 window, so the synthetic drag events go to a visible widget.
struct Shown {
    QWidget window;
    FileDropZone* zone = new FileDropZone(&window);
    Shown() {
        zone->setGeometry(0, 0, 480, 320);
        window.resize(500, 340);
        window.show();
    }
    // Qt's drag manager remembers the widget that accepted the last drag event by a
    // plain pointer and steers later drops to it; a real drag forgets it when it
    // leaves the window, a synthetic one must forget it before the zone goes.
    ~Shown() { QDragManager::self()->setCurrentTarget(nullptr); }
};

// The caller owns the returned data. The tests hold it in unique_ptr because the synthetic events
// leave it with the caller.
QMimeData* mimeWith(const QList<QUrl>& urls) {
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    return mime;
}

// Builds n local-file URLs. The files are never opened; the drop only needs URLs that point to
// local paths.
QList<QUrl> files(int n) {
    QList<QUrl> urls;
    for (int i = 0; i < n; ++i) urls << QUrl::fromLocalFile(QStringLiteral("/tmp/clip%1.mp4").arg(i));
    return urls;
}

// Sends the enter event straight to the zone. The return value tells whether the zone accepted the
// drag.
bool dragEnter(FileDropZone* zone, QMimeData* mime) {
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &enter);
    return enter.isAccepted();
}

bool drop(FileDropZone* zone, QMimeData* mime) {
    QDropEvent event(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &event);
    return event.isAccepted();
}

}  // namespace

// A drag of local files turns the title into a release prompt with the file count, announces it
// and disables browsing. The drop then emits the URLs and restores the idle state.
TEST(FileDropZone, ThreeFilesShowTheReleaseTextAndDrop) {
    Shown s;
    QSignalSpy active(s.zone, &FileDropZone::dragActiveChanged);
    QSignalSpy dropped(s.zone, &FileDropZone::filesDropped);
    fluent::testing::EventRecorder events;
    std::unique_ptr<QMimeData> mime(mimeWith(files(3)));
    ASSERT_TRUE(dragEnter(s.zone, mime.get()));
    EXPECT_TRUE(s.zone->dragActive());
    EXPECT_EQ(s.zone->titleLabel()->text(), QStringLiteral("Release to add 3 files"));
    EXPECT_FALSE(s.zone->browseButton()->isEnabled());
    ASSERT_EQ(active.count(), 1);
    EXPECT_TRUE(active.at(0).at(0).toBool());
    // Announced, and on a Qt without announcements also heard as the new accessible name.
    const auto announcements = events.ofType(fluent::accessibility::compat::AnnouncementEventType);
    ASSERT_EQ(announcements.size(), 1);
    EXPECT_EQ(announcements.first().message, QStringLiteral("Release to add 3 files"));
    EXPECT_EQ(s.zone->accessibleName(), QStringLiteral("Release to add 3 files"));
    if (!fluent::accessibility::compat::kQtSpeaksAnnouncements) {
        EXPECT_FALSE(events.ofType(QAccessible::NameChanged).isEmpty());
    }

    // The drop emits the URLs in their original order. It ends the drag, so dragActiveChanged
    // fires a second time, and the title goes back to the default.
    ASSERT_TRUE(drop(s.zone, mime.get()));
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(0).value<QList<QUrl>>(), files(3));
    EXPECT_FALSE(s.zone->dragActive());
    EXPECT_EQ(active.count(), 2);
    EXPECT_EQ(s.zone->titleLabel()->text(), QStringLiteral("Drop files here"));

    std::unique_ptr<QMimeData> one(mimeWith(files(1)));
    ASSERT_TRUE(dragEnter(s.zone, one.get()));
    // A count of one uses the singular "file".
    EXPECT_EQ(s.zone->titleLabel()->text(), QStringLiteral("Release to add 1 file"));
}

// A single URL that is not local makes the zone refuse the whole drag, and a drop without an
// accepted enter is refused.
TEST(FileDropZone, RefusesMixedUrlsAndDropsWithoutADrag) {
    Shown s;
    QSignalSpy active(s.zone, &FileDropZone::dragActiveChanged);
    QSignalSpy dropped(s.zone, &FileDropZone::filesDropped);
    std::unique_ptr<QMimeData> mixed(mimeWith(files(2) << QUrl(QStringLiteral("https://example.com/a.mp4"))));
    EXPECT_FALSE(dragEnter(s.zone, mixed.get()));
    EXPECT_FALSE(s.zone->dragActive());
    EXPECT_FALSE(drop(s.zone, mixed.get()));

    // A folder is a local path like a file; a drop without a drag is ignored.
    std::unique_ptr<QMimeData> folder(mimeWith({QUrl::fromLocalFile(QStringLiteral("/tmp"))}));
    EXPECT_FALSE(drop(s.zone, folder.get()));
    EXPECT_TRUE(dragEnter(s.zone, folder.get()));
    // Disabling the zone during an accepted drag ends the drag. Later drops are refused, which
    // gives exactly two activity changes: on, then off.
    s.zone->setEnabled(false);
    EXPECT_FALSE(s.zone->dragActive());
    EXPECT_FALSE(drop(s.zone, folder.get()));
    EXPECT_EQ(dropped.count(), 0);
    EXPECT_EQ(active.count(), 2);
}

TEST(FileDropZone, HeightForWidthTable) {
    FileDropZone zone;
    // Padding is 24 below a width of 400 and 32 from 400 up.
    EXPECT_EQ(FileDropZone::padding(399), 24);
    EXPECT_EQ(FileDropZone::padding(400), 32);
    // No width gives a height below 288, which also sets the minimum size hint's height.
    for (int w : {1, 240, 399, 400, 640, 2000}) EXPECT_GE(zone.heightForWidth(w), 288) << w;
    EXPECT_EQ(zone.minimumSizeHint(), QSize(240, 288));
    EXPECT_EQ(zone.sizeHint(), QSize(640, zone.heightForWidth(640)));
    // A long hint that wraps at a narrow width makes the zone taller there.
    zone.setHintText(QString(40, QLatin1Char('w')).replace(QLatin1Char('w'), QStringLiteral("word ")));
    EXPECT_GT(zone.heightForWidth(240), zone.heightForWidth(2000));
    EXPECT_TRUE(zone.hasHeightForWidth());
}

// The browse button emits browseRequested once per real press: an auto-repeated press adds
// nothing. During a drag the disabled button ignores presses.
TEST(FileDropZone, BrowseButtonReturnsOncePerPress) {
    Shown s;
    QSignalSpy browse(s.zone, &FileDropZone::browseRequested);
    fluent::basicinput::Button* button = s.zone->browseButton();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(button, &held);
    EXPECT_EQ(browse.count(), 1);
    std::unique_ptr<QMimeData> mime(mimeWith(files(1)));
    dragEnter(s.zone, mime.get());
    QApplication::sendEvent(button, &press);
    EXPECT_EQ(browse.count(), 1);
}

// An error message replaces the description text and the icon, joins the accessible description
// and is announced once. A drag shows the default hint until the drag leaves.
TEST(FileDropZone, ErrorMessageGivesWayDuringADrag) {
    Shown s;
    fluent::testing::EventRecorder events;
    s.zone->setErrorMessage(QStringLiteral("Only video files"));
    EXPECT_EQ(s.zone->descriptionLabel()->text(), QStringLiteral("Only video files"));
    EXPECT_EQ(s.zone->icon()->glyph(), QString(QChar(0xE783)));
    EXPECT_TRUE(s.zone->accessibleDescription().contains(QStringLiteral("Only video files")));
    ASSERT_EQ(events.ofType(fluent::accessibility::compat::AnnouncementEventType).size(), 1);

    std::unique_ptr<QMimeData> mime(mimeWith(files(2)));
    dragEnter(s.zone, mime.get());
    EXPECT_EQ(s.zone->descriptionLabel()->text(), QStringLiteral("or choose files from your computer"));
    QDragLeaveEvent leave;
    QApplication::sendEvent(s.zone, &leave);
    // When the drag leaves, the error message comes back.
    EXPECT_EQ(s.zone->descriptionLabel()->text(), QStringLiteral("Only video files"));
}

// The accessible name follows the title until an owner sets a name of its own. After that, title
// changes leave the name alone.
TEST(FileDropZone, OwnersAccessibleNameSurvivesTitleChanges) {
    FileDropZone zone;
    EXPECT_EQ(zone.accessibleName(), QStringLiteral("Drop files here"));
    zone.setTitle(QStringLiteral("Drop recordings"));
    EXPECT_EQ(zone.accessibleName(), QStringLiteral("Drop recordings"));
    zone.setAccessibleName(QStringLiteral("Recording import"));
    zone.setTitle(QStringLiteral("Drop clips"));
    EXPECT_EQ(zone.accessibleName(), QStringLiteral("Recording import"));
}
