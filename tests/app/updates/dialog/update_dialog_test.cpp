/*
 * Tests the update dialog against a service that the test sets by hand or one that holds a served
 * release: button labels, enabled states and status text for each service state, the header and
 * notes fallback, the notes document turned into a widget tree, pictures loaded lazily and only
 * when their bytes match, the video block in its native surface, and links filtered and reachable
 * by keyboard. DialogTest supplies the service, the server and the host window. Dialogs from
 * openDialog delete themselves on close, so tests that close one watch it through a QPointer.
 * Tests that call holdingReleaseWithNotes replace the service before opening the dialog.
 */
#include "app/updates/dialog/update_dialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <string>

#include "app/updates/dialog/aspect_image.h"
#include "app/updates/dialog/release_video.h"
#include "app/updates/update_service.h"
#include "app/window/button.h"
#include "tests/app/updates/dialog/dialog_test_support.h"
#include "tests/support/link_catcher.h"
#include "tests/support/qt_print.h"

namespace updatetest {
namespace {

using tovask::updates::AspectImage;
using tovask::updates::Dialog;

// findChildren searches the whole subtree in object-tree order, which the document test relies on
// for block order; AspectImage derives from QLabel, and its status text is left out here.
QStringList labelTexts(QWidget* root) {
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (!qobject_cast<AspectImage*>(label)) texts.append(label->text());
    }
    return texts;
}

class UpdateDialogTest : public DialogTest {};

TEST_F(UpdateDialogTest, ButtonsAndStatusFollowTheServiceState) {
    // Built directly rather than opened; each case calls refresh by hand.
    Dialog dialog(service.get(), &host);
    const QString chooseText = QStringLiteral("更新由你决定，不会自动安装或结束直播。");
    const QString blocked = QStringLiteral("安装包已就绪。请先停止扩展的画布输出与录制，再安装更新。");
    // Each row is a service state and what the dialog must show for it; "ready" appears twice,
    // with and without canInstall, and an unknown state looks like idle.
    const struct {
        const char* state;
        bool canInstall;
        QString primary;
        bool primaryEnabled;
        QString secondary;
        bool secondaryEnabled;
        bool progress;
        QString status;
    } cases[] = {
        {"idle", false, "下载更新", true, "稍后更新", true, false, chooseText},
        {"checking", false, "下载更新", true, "稍后更新", true, false, chooseText},
        {"downloading", false, "下载更新", false, "取消下载", true, true, chooseText},
        {"ready", true, "安装更新并退出", true, "稍后更新", true, false, chooseText},
        {"ready", false, "安装更新并退出", false, "稍后更新", true, false, blocked},
        {"installing", false, "正在校验…", false, "稍后更新", false, false, chooseText},
        {"unknown", false, "下载更新", true, "稍后更新", true, false, chooseText},
    };
    for (const auto& c : cases) {
        service->state = QString::fromLatin1(c.state);
        // A null canInstall counts as not allowed: "ready" then disables the primary button and
        // shows the blocked text instead of the default one.
        service->canInstall = c.canInstall ? std::function<bool()>([] { return true; }) : nullptr;
        dialog.refresh();
        const std::string name = std::string(c.state) + (c.canInstall ? " (may install)" : "");
        EXPECT_EQ(dialog.primaryButtonForTesting()->text(), c.primary) << name;
        EXPECT_EQ(dialog.primaryButtonForTesting()->isEnabled(), c.primaryEnabled) << name;
        EXPECT_EQ(dialog.secondaryButtonForTesting()->text(), c.secondary) << name;
        EXPECT_EQ(dialog.secondaryButtonForTesting()->isEnabled(), c.secondaryEnabled) << name;
        EXPECT_EQ(!dialog.progressBarForTesting()->isHidden(), c.progress) << name;
        EXPECT_EQ(dialog.statusLabelForTesting()->text(), c.status) << name;
    }

    // While downloading, the progress bar takes the received byte count as its value and the
    // service's message replaces the default status.
    service->state = "downloading";
    service->message = "正在下载更新…";
    service->receivedBytes = 1000;
    // An integer buildRevision adds " · r3" to the header; below, the string "3" drops it, and an
    // unparsable publishedAt leaves nothing after "发布于 ".
    service->offer["buildRevision"] = 3;
    dialog.refresh();
    EXPECT_EQ(dialog.progressBarForTesting()->value(), 1000);
    EXPECT_EQ(dialog.statusLabelForTesting()->text(), service->message);
    EXPECT_EQ(dialog.headerLabelForTesting()->text(),
              QStringLiteral("新版本 1.0.3 · r3　｜　当前 1.0.2\n发布于 2026-12-01"));
    service->offer["publishedAt"] = "not a date";
    service->offer["buildRevision"] = "3";
    dialog.refresh();
    EXPECT_EQ(dialog.headerLabelForTesting()->text(), QStringLiteral("新版本 1.0.3　｜　当前 1.0.2\n发布于 "));
}

TEST_F(UpdateDialogTest, NotesFallBackInLanguageOrder) {
    using tovask::updates::releaseNotesText;
    // A zh-CN entry that is present but empty is returned as it is; English is used only when the
    // zh-CN key is absent, and no releaseNotes at all gives the fixed placeholder.
    EXPECT_EQ(releaseNotesText({{"releaseNotes", QJsonObject{{"zh-CN", ""}, {"en", "Fixes."}}}}), "");
    EXPECT_EQ(releaseNotesText({{"releaseNotes", QJsonObject{{"en", "Fixes."}}}}), "Fixes.");
    EXPECT_EQ(releaseNotesText({}), QStringLiteral("此版本尚未提供更新说明。"));
    Dialog dialog(service.get(), &host);
    // A dialog built on the fixture's service shows that offer's notes as a label.
    EXPECT_TRUE(labelTexts(dialog.notesAreaForTesting()->widget()).contains(QStringLiteral("修复若干问题。")));
}

TEST_F(UpdateDialogTest, DocumentBecomesAWidgetTreeInBlockOrder) {
    using tovask::updates::richText;
    const QString allowed = QString::fromLatin1(kHelpOrigin) + "help/faq";
    // Worked case: "<b>\nx" with strong becomes "<b>&lt;b&gt;<br>x</b>" (escaped, newline to
    // <br>); em with strong nests as <b><i>; only the link under kHelpOrigin keeps its anchor, the
    // other one is left as plain text.
    const QJsonArray spans{QJsonObject{{"text", "<b>\nx"}, {"marks", QJsonArray{"strong"}}},
                           QJsonObject{{"text", "y"}, {"marks", QJsonArray{"em", "strong"}}},
                           QJsonObject{{"text", "help"}, {"href", allowed}},
                           QJsonObject{{"text", "elsewhere"}, {"href", "https://evil.example/"}}};
    EXPECT_EQ(richText(spans),
              QStringLiteral("<b>&lt;b&gt;<br>x</b><b><i>y</i></b><a href=\"%1\">help</a>elsewhere").arg(allowed));

    // The nested ordered list numbers from 1 again, so the labels run 1. a 2. b 1. b1 3. c.
    const QJsonArray items{
        QJsonObject{{"content", runs("a")}},
        QJsonObject{{"content", runs("b")},
                    {"children", QJsonObject{{"type", "list"},
                                             {"ordered", true},
                                             {"items", QJsonArray{QJsonObject{{"content", runs("b1")}}}}}}},
        QJsonObject{{"content", runs("c")}}};
    // Locale "en" makes the dialog open the notes with "以下说明使用 English"; the video's 61000 ms
    // shows on its button as 1:01.
    const QJsonObject document{
        {"locale", "en"},
        {"resources", QJsonArray{QJsonObject{{"id", "img"}, {"kind", "image"}, {"width", 100}, {"height", 50}},
                                 QJsonObject{{"id", "vid"},
                                             {"kind", "video"},
                                             {"width", 1920},
                                             {"height", 1080},
                                             {"video", QJsonObject{{"durationMs", 61000}}}}}},
        {"blocks",
         QJsonArray{
             QJsonObject{{"type", "heading"}, {"level", 2}, {"content", runs("H2")}},
             QJsonObject{{"type", "heading"}, {"level", 3}, {"content", runs("H3")}},
             QJsonObject{{"type", "paragraph"}, {"content", runs("P")}},
             QJsonObject{{"type", "quote"}, {"content", runs("Q")}},
             QJsonObject{{"type", "list"}, {"ordered", true}, {"items", items}},
             QJsonObject{{"type", "image"}, {"resourceId", "img"}, {"alt", "alt1"}},
             QJsonObject{{"type", "image"}, {"resourceId", "img"}, {"alt", "alt2"}, {"caption", "cap"}},
             QJsonObject{
                 {"type", "video"}, {"resourceId", "vid"}, {"posterId", "img"}, {"title", "T"}, {"summary", "S"}}}}};
    Dialog dialog(service.get(), &host);
    dialog.renderDocumentForTesting(document);
    QWidget* notes = dialog.notesAreaForTesting()->widget();
    QStringList texts = labelTexts(notes);
    // Without this the expected list would also hold one empty string per media block.
    texts.removeAll(QString());  // the media blocks' empty status lines
    EXPECT_EQ(texts, (QStringList{"以下说明使用 English", "H2", "H3", "P", "Q", "1.", "a", "2.", "b", "1.", "b1", "3.",
                                  "c", "alt1", "alt2", "cap", "T", "S"}));
    const QList<QLabel*> labels = notes->findChildren<QLabel*>();
    const auto labelWith = [&](const QString& text) {
        for (QLabel* label : labels) {
            if (label->text() == text) return label;
        }
        return static_cast<QLabel*>(nullptr);
    };
    // A level 2 heading gets role pageTitle and a level 3 one moduleTitle; the quote label is set
    // off by margins 16, 4, 8, 4.
    EXPECT_EQ(labelWith("H2")->property("role").toString(), "pageTitle");
    EXPECT_EQ(labelWith("H3")->property("role").toString(), "moduleTitle");
    EXPECT_EQ(labelWith("Q")->contentsMargins(), QMargins(16, 4, 8, 4));
    QStringList buttons;
    for (auto* button : notes->findChildren<tovask::ui::Button*>()) buttons.append(button->text());
    EXPECT_TRUE(buttons.contains(QStringLiteral("加载并播放视频 · 1:01")));
    // 90000 ms shows as 1:30; 1 ms shows as 0:01, so a part second counts as a whole one.
    EXPECT_EQ(tovask::updates::videoButtonText(90000), QStringLiteral("加载并播放视频 · 1:30"));
    EXPECT_EQ(tovask::updates::videoButtonText(1), QStringLiteral("加载并播放视频 · 0:01"));
}

TEST_F(UpdateDialogTest, PicturesLoadWhenSeenTwoAtATimeAndOnlyWhenVerified) {
    QJsonArray resources;
    QJsonArray blocks;
    QList<QByteArray> targets;
    for (int i = 0; i < 5; ++i) {
        // Each picture gets its own hue so that no two files are alike; the record declares
        // `bytes`, while picture 2 is served a white image instead.
        const QByteArray bytes = webp({400, 400}, QColor::fromHsv(i * 60, 200, 200));
        // The third picture arrives with other bytes than the document declares.
        const QByteArray served = i == 2 ? webp({400, 400}, Qt::white) : bytes;
        const QString id = QStringLiteral("pic%1").arg(i);
        resources.append(picture(id, served, bytes, {400, 400}));
        blocks.append(QJsonObject{{"type", "image"}, {"resourceId", id}, {"alt", id}});
        targets.append("/assets/vantrel/" + id.toUtf8() + ".webp");
    }
    Dialog* dialog = openDialog();
    dialog->renderDocumentForTesting({{"locale", "zh-CN"}, {"resources", resources}, {"blocks", blocks}});
    const QList<AspectImage*> pictures = dialog->notesAreaForTesting()->widget()->findChildren<AspectImage*>();
    ASSERT_EQ(pictures.size(), 5);
    // Once the first picture shows, only it has been fetched, and pictures 2 to 4, out of view,
    // have not been requested at all.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pictures[0]->hasPictureForTesting(); }, 10000));
    EXPECT_EQ(server.requestCount(targets[0]), 1);
    for (int i = 2; i < 5; ++i) EXPECT_EQ(server.requestCount(targets[i]), 0) << i;

    // Scrolled to the bottom, the remaining pictures load; each poll counts the transfers that
    // have a cache path as running, and the most seen at once must stay at two or fewer.
    int mostRunning = 0;
    QScrollBar* bar = dialog->notesAreaForTesting()->verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            int running = 0;
            for (const auto& transfer : service->transfers) running += transfer->cachePath.isEmpty() ? 0 : 1;
            mostRunning = std::max(mostRunning, running);
            return pictures[4]->hasPictureForTesting();
        },
        10000));
    EXPECT_LE(mostRunning, 2);

    // Scrolling to picture 2 fetches it; its bytes differ from the declared ones, so it shows
    // "图片暂不可用", holds no picture and is not kept in the cache.
    bar->setValue(pictures[2]->mapTo(dialog->notesAreaForTesting()->widget(), QPoint()).y());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pictures[2]->text() == QStringLiteral("图片暂不可用"); }, 10000));
    EXPECT_FALSE(pictures[2]->hasPictureForTesting());
    // Cached files sit one folder below content and are named by their sha256 with a .webp suffix.
    const QString cached = QString::fromStdString((cacheRoot / "content").string());
    QStringList files;
    for (const QFileInfo& folder : QDir(cached).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        files += QDir(folder.filePath()).entryList(QDir::Files);
    }
    EXPECT_FALSE(files.contains(resources[2].toObject()["sha256"].toString() + ".webp"));
    EXPECT_TRUE(
        labelTexts(dialog->notesAreaForTesting()->widget()).contains(QStringLiteral("文件校验失败，请重新加载。")));

    // After reject no folder is left under content.
    dialog->reject();
    EXPECT_TRUE(QDir(cached).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(UpdateDialogTest, PictureSizesFollowTheRecord) {
    // 4096 × 2048 decodes at 1600 × 800, the same 2:1 ratio.
    EXPECT_EQ(AspectImage::decodeSize({4096, 2048}), QSize(1600, 800));
    AspectImage wide({{"width", 1000}, {"height", 500}});
    // The height follows the width and the record's ratio: 400 × 500 / 1000 = 200.
    wide.resize(400, 10);
    wide.show();
    EXPECT_EQ(wide.height(), 200);
    AspectImage flat({{"width", 1000}, {"height", 50}});
    flat.resize(400, 10);
    flat.show();
    // 400 × 50 / 1000 would be 20, yet the height is 40: a flat picture does not shrink below
    // that.
    EXPECT_EQ(flat.height(), 40);

    const QString path = QString::fromStdString((env.temp() / "p.webp").string());
    testsupport::writeFile(path.toStdString(), webp({300, 200}, Qt::red).toStdString());
    // The file is 300 × 200 but the record says 300 × 201, so loadFile refuses it with "图片校验失败";
    // the matching record below loads it.
    AspectImage other({{"width", 300}, {"height", 201}});
    other.loadFile(path);
    EXPECT_EQ(other.text(), QStringLiteral("图片校验失败"));
    AspectImage right({{"width", 300}, {"height", 200}});
    right.loadFile(path);
    EXPECT_TRUE(right.hasPictureForTesting());
}

TEST_F(UpdateDialogTest, ShownDialogLoadsTheVerifiedNotesAndDownloads) {
    Release release;
    // Replaces the fixture's service before openDialog, so the dialog is built on this one.
    service = holdingReleaseWithNotes(release);
    Dialog* dialog = openDialog();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return labelTexts(dialog->notesAreaForTesting()->widget()).contains(QStringLiteral("新功能")); }, 10000));
    // As the main window does.
    service->onStateChanged = [dialog] { dialog->refresh(); };
    // The opened dialog fits within 740 × 660 and is centred on the host.
    EXPECT_TRUE(dialog->width() <= 740 && dialog->height() <= 660);
    EXPECT_EQ(dialog->geometry().center(), host.rect().center());

    // The primary button starts the download, and the state changes before the click returns.
    QTest::mouseClick(dialog->primaryButtonForTesting(), Qt::LeftButton);
    EXPECT_EQ(service->state, "downloading");
    EXPECT_EQ(dialog->secondaryButtonForTesting()->text(), QStringLiteral("取消下载"));
    // Cancelling a download keeps the dialog open.
    QTest::mouseClick(dialog->secondaryButtonForTesting(), Qt::LeftButton);
    EXPECT_EQ(service->state, "idle");
    EXPECT_TRUE(dialog->isVisible());

    // A second download runs to "ready"; the install button stays disabled, as in the table's
    // ready row without canInstall.
    QTest::mouseClick(dialog->primaryButtonForTesting(), Qt::LeftButton);
    ASSERT_TRUE(waitForState(*service, "ready"));
    EXPECT_EQ(dialog->primaryButtonForTesting()->text(), QStringLiteral("安装更新并退出"));
    EXPECT_FALSE(dialog->primaryButtonForTesting()->isEnabled());

    // "稍后更新" closes the dialog, which deletes itself, so it is watched through a QPointer rather
    // than the raw pointer.
    const QPointer<Dialog> guard(dialog);
    QTest::mouseClick(dialog->secondaryButtonForTesting(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 5000));
}

TEST_F(UpdateDialogTest, SurfaceIsTheDialogsOwnDarkColour) {
    Dialog* dialog = openDialog();
    const QImage image = dialog->grab().toImage();
    // Beside the notes, inside the layout's margin: the surface itself.
    const QRect notes = dialog->notesAreaForTesting()->geometry();
    // Ten pixels left of the notes area, at its middle row, lies the layout's margin; the point is
    // scaled by the device pixel ratio because the grabbed image is in device pixels.
    const QPoint margin(notes.left() - 10, notes.center().y());
    EXPECT_EQ(image.pixelColor(margin * image.devicePixelRatio()).name(), QStringLiteral("#17171b"));
}

TEST_F(UpdateDialogTest, FailedNotesKeepThePlainTextAndSayWhy) {
    Release release;
    service = holdingReleaseWithNotes(release);
    updateserver::Reply gone;
    gone.status = 410;
    gone.body = "gone";
    // The document target answers 410, so loading the notes fails with the "已下架" status.
    server.serve(release.documentTarget(), gone);
    Dialog* dialog = openDialog();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return dialog->statusLabelForTesting()->text() ==
                   QStringLiteral("此内容已下架或暂不可用。 仍可查看文字说明和更新。");
        },
        10000));
    EXPECT_TRUE(
        labelTexts(dialog->notesAreaForTesting()->widget()).contains(QStringLiteral("此版本尚未提供更新说明。")));
}

TEST_F(UpdateDialogTest, HidingOrMinimisingTheWindowClosesTheDialog) {
    // One pass hides the host, the other minimises it; each must close its own dialog.
    for (const bool minimise : {false, true}) {
        const QPointer<Dialog> dialog(openDialog());
        host.resize(300, 200);
        // With the host at 300 × 200 the dialog follows at 276 × 176, 24 px smaller each way.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->width() == 276; }, 5000));
        EXPECT_EQ(dialog->height(), 176);
        // Set back to full size before hiding, so the next pass opens on a large host; showNormal
        // below restores it.
        host.resize(900, 760);
        if (minimise) {
            host.showMinimized();
        } else {
            host.hide();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 5000)) << minimise;
        host.showNormal();
    }
}

// Widgets outside the video that have a native window of their own.
QStringList nativeOutsideTheVideo(QWidget* top, QWidget* video) {
    // Lists widgets that have a native window of their own, as class#objectName; top is prepended
    // because findChildren leaves it out, the video's subtree is skipped, and a null video means
    // every widget is checked.
    QStringList found;
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    for (QWidget* widget : widgets) {
        if (video && (widget == video || video->isAncestorOf(widget))) continue;
        if (widget->testAttribute(Qt::WA_NativeWindow) || (!widget->isWindow() && widget->internalWinId()))
            found.append(QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('#') +
                         widget->objectName());
    }
    return found;
}

TEST_F(UpdateDialogTest, VideoLoadsPlaysAndReturnsToItsPoster) {
    const QByteArray poster = webp({160, 90}, Qt::darkCyan);
    const QJsonObject posterRecord = picture("poster", poster, poster, {160, 90});
    Dialog* dialog = openDialog();
    // Returns the player and its load button, or nulls when the block did not render.
    const SampleVideoBlock block = renderSampleVideo(server, dialog, posterRecord);
    tovask::updates::Video* player = block.player;
    tovask::ui::Button* load = block.load;
    ASSERT_NE(player, nullptr);
    ASSERT_NE(load, nullptr);
    QTest::mouseClick(load, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->isPlaying(); }, 10000));
    EXPECT_TRUE(player->isVisible());
    EXPECT_FALSE(load->isVisible());
    // Pausing and going on again.
    tovask::ui::Button* pause = nullptr;
    // The last button labelled "暂停" is the video's pause control; its label flips to "继续播放" and
    // back.
    for (auto* button : dialog->findChildren<tovask::ui::Button*>()) {
        if (button->text() == QStringLiteral("暂停")) pause = button;
    }
    ASSERT_NE(pause, nullptr);
    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_EQ(pause->text(), QStringLiteral("继续播放"));
    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_EQ(pause->text(), QStringLiteral("暂停"));
    EXPECT_TRUE(player->isPlaying());

    // The player draws into the video's own native surface, which Qt never paints;
    // no ancestor or sibling becomes native with it.
    for (const auto attribute :
         {Qt::WA_NativeWindow, Qt::WA_PaintOnScreen, Qt::WA_OpaquePaintEvent, Qt::WA_NoSystemBackground})
        EXPECT_TRUE(player->testAttribute(attribute)) << attribute;
    EXPECT_EQ(player->paintEngine(), nullptr);
    EXPECT_NE(player->internalWinId(), 0u);
    // No ancestor or sibling of the player may pick up a native window along with it.
    EXPECT_EQ(nativeOutsideTheVideo(&host, player), QStringList());
#ifndef Q_OS_WIN
    // It shows the sample's picture: the white ball on its black ground.
    auto* surface = player->findChild<QWidget*>(QStringLiteral("releaseVideoSurface"));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->geometry(), player->rect());
    // Samples every second pixel of the surface's grab; any one brighter than 200 is taken as the
    // white ball.
    const auto showsBall = [&] {
        const QImage frame = surface->grab().toImage();
        for (int y = 0; y < frame.height(); y += 2)
            for (int x = 0; x < frame.width(); x += 2)
                if (frame.pixelColor(x, y).lightness() > 200) return true;
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(showsBall, 10000));
#endif

    // Played to its end: back to the poster and the load button.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player->isPlaying() && load->isVisible(); }, 30000));
    EXPECT_FALSE(player->isVisible());
    EXPECT_EQ(nativeOutsideTheVideo(&host, player), QStringList());

    // Played again from the cached file; closing the dialog stops it.
    const int requests = server.requestCount("/assets/vantrel/vid.mp4");
    QTest::mouseClick(load, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->isPlaying(); }, 10000));
    EXPECT_EQ(server.requestCount("/assets/vantrel/vid.mp4"), requests);
    // Hiding the dialog stops the player and raises its generation, so late events from that
    // playback are dropped.
    const quint64 generation = player->playbackGeneration();
    dialog->hide();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_GT(player->playbackGeneration(), generation);
}

// After the video has played, the dialog and later dialogs still take the pointer.
TEST_F(UpdateDialogTest, ButtonsTakeClicksAfterTheVideoEnded) {
    const QByteArray poster = webp({160, 90}, Qt::darkCyan);
    const QJsonObject posterRecord = picture("poster", poster, poster, {160, 90});
    const QPointer<Dialog> dialog(openDialog());
    const SampleVideoBlock block = renderSampleVideo(server, dialog, posterRecord);
    tovask::updates::Video* player = block.player;
    tovask::ui::Button* load = block.load;
    ASSERT_TRUE(player && load);
    QTest::mouseClick(load, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->isPlaying(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player->isPlaying() && load->isVisible(); }, 30000));

    // A click through the window system, as the pointer gives it, on "稍后更新".
    const auto clickThroughWindow = [this](QWidget* button) {
        // The button's centre in host coordinates, clicked on the host's window handle, so Qt
        // routes the click by position like a real pointer instead of sending it straight to the
        // button.
        const QPoint at = button->mapTo(&host, button->rect().center());
        QTest::mouseClick(host.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    };
    clickThroughWindow(dialog->secondaryButtonForTesting());
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull() || !dialog->isVisible(); }, 5000));

    const QPointer<Dialog> later(openDialog());
    // With no video to leave out, any widget left native from the first dialog's video would show
    // up here.
    EXPECT_EQ(nativeOutsideTheVideo(&host, nullptr), QStringList());
    clickThroughWindow(later->secondaryButtonForTesting());
    EXPECT_TRUE(QTest::qWaitFor([&] { return later.isNull() || !later->isVisible(); }, 5000));
}

TEST_F(UpdateDialogTest, OnlyAllowedLinksOpen) {
    testsupport::LinkCatcher catcher;
    // Every https URL opened while this handler is set goes to the catcher instead of a browser.
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    tovask::updates::openCheckedLink("https://evil.example/help");
    tovask::updates::openCheckedLink(QString::fromLatin1(kHelpOrigin) + "help/faq");
    QDesktopServices::unsetUrlHandler("https");
    EXPECT_EQ(catcher.opened, (QList<QUrl>{QUrl(QString::fromLatin1(kHelpOrigin) + "help/faq")}));
}

// A label that shows links is one Tab stop with a link marked, so Enter opens
// it at once; Tab and Shift+Tab step through its links and then leave it.
// Labels without a link are no stops at all.
TEST_F(UpdateDialogTest, LinksAreTabStopsThatEnterOpensAndTabLeaves) {
    testsupport::LinkCatcher catcher;
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    // The deleter unsets the handler on any way out of the test, including a failed ASSERT.
    const std::shared_ptr<void> unset(nullptr, [](void*) { QDesktopServices::unsetUrlHandler("https"); });
    const auto href = [](const char* page) { return QString::fromLatin1(kHelpOrigin) + "help/" + page; };
    const auto link = [](const QString& text, const QString& address) {
        return QJsonObject{{"text", text}, {"href", address}};
    };
    const auto paragraph = [](const QJsonArray& content) {
        return QJsonObject{{"type", "paragraph"}, {"content", content}};
    };
    // Four paragraphs: plain text, a link first, text before each link, and a link outside
    // kHelpOrigin that becomes plain text.
    const QJsonArray blocks{
        paragraph(runs("只有文字")),
        // Starting with a link: Qt's backward search from there finds the same link again.
        paragraph({link("a", href("a")), QJsonObject{{"text", " 之后的文字 "}}, link("d", href("d"))}),
        paragraph(
            {QJsonObject{{"text", "前 "}}, link("b", href("b")), QJsonObject{{"text", " 中 "}}, link("c", href("c"))}),
        paragraph({link("elsewhere", "https://evil.example/")}),
    };
    Dialog* dialog = openDialog();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    dialog->renderDocumentForTesting({{"locale", "zh-CN"}, {"resources", QJsonArray{}}, {"blocks", blocks}});
    QLabel* first = nullptr;
    QLabel* second = nullptr;
    // The link-first paragraph is the one whose text starts with an anchor; the outside link is
    // plain text and never matches.
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->text().startsWith("<a href")) first = label;
        if (label->text().startsWith("前 ")) second = label;
    }
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Only the two labels holding allowed links take Tab focus.
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        EXPECT_EQ(bool(label->focusPolicy() & Qt::TabFocus), label == first || label == second)
            << label->text().toStdString();
    }

    QWidget* before = nullptr;
    // Tabs at most ten times until the first link label has focus, remembering the widget just
    // before it for the last Shift+Tab step.
    for (int press = 0; press < 10 && QApplication::focusWidget() != first; ++press) {
        before = QApplication::focusWidget();
        ASSERT_NE(before, nullptr);
        QTest::keyClick(before, Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), first) << "Tab never reaches the first link";

    enum Where { First, Second, Elsewhere, Before };
    // Tab marks d, then moves to the second label's b and c, then leaves; Shift+Tab walks back
    // through c, b, d, a and returns to the widget before. Key_unknown checks the starting point
    // without a key.
    const struct {
        Qt::Key key;
        Where at;
        const char* opens;  // what Enter opens there; null: not a link
    } steps[] = {
        {Qt::Key_unknown, First, "a"},      {Qt::Key_Tab, First, "d"},         {Qt::Key_Tab, Second, "b"},
        {Qt::Key_Tab, Second, "c"},         {Qt::Key_Tab, Elsewhere, nullptr}, {Qt::Key_Backtab, Second, "c"},
        {Qt::Key_Backtab, Second, "b"},     {Qt::Key_Backtab, First, "d"},     {Qt::Key_Backtab, First, "a"},
        {Qt::Key_Backtab, Before, nullptr},
    };
    qsizetype opened = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.key == Qt::Key_Tab       ? "Tab"
                                 : step.key == Qt::Key_Backtab ? "Shift+Tab"
                                                               : "") +
                     " to " + (step.opens ? step.opens : "a control"));
        // Key_unknown sends nothing, so the first step checks the link marked on arrival.
        if (step.key != Qt::Key_unknown) QTest::keyClick(QApplication::focusWidget(), step.key);
        QWidget* focus = QApplication::focusWidget();
        switch (step.at) {
            case First:
                ASSERT_EQ(focus, first);
                break;
            case Second:
                ASSERT_EQ(focus, second);
                break;
            case Elsewhere:
                ASSERT_NE(focus, nullptr);
                ASSERT_NE(focus, first);
                ASSERT_NE(focus, second);
                break;
            case Before:
                ASSERT_EQ(focus, before);
                break;
        }
        if (!step.opens) continue;
        // Return opens exactly the marked link, one more URL in the catcher, and the focus stays
        // where it was.
        QTest::keyClick(focus, Qt::Key_Return);
        ASSERT_EQ(catcher.opened.size(), ++opened) << "Enter opened nothing";
        EXPECT_EQ(catcher.opened.last().toString(), href(step.opens));
        EXPECT_EQ(QApplication::focusWidget(), focus);
    }
}

}  // namespace
}  // namespace updatetest
