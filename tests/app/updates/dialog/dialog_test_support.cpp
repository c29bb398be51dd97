/*
 * Fixtures for the update dialog tests: a visible host widget, a service offering a release, a
 * local update server that serves pictures and a sample video, and helpers that open the dialog
 * and render a release note document into it. picture and renderSampleVideo both register the file
 * on the server and return or embed the resource record the dialog will fetch, with hash and size
 * taken from the declared bytes. renderSampleVideo then looks up the rendered video player and its
 * load button in the notes area.
 */
#include "tests/app/updates/dialog/dialog_test_support.h"

#include <QBuffer>
#include <QImage>
#include <QScrollArea>
#include <QTest>

#include "app/updates/dialog/release_video.h"
#include "app/window/button.h"

namespace updatetest {

// A run list holding one plain text run, the content form the note blocks use.
QJsonArray runs(const QString& text) {
    return {QJsonObject{{"text", text}}};
}

// The host is shown before any dialog opens on it; the offered release carries notes in zh-CN and
// en.
DialogTest::DialogTest() {
    host.resize(900, 760);
    host.show();
    service->offer = {{"version", "1.0.3"},
                      {"publishedAt", "2026-12-01T08:00:00.000Z"},
                      {"sizeBytes", 1000},
                      {"releaseNotes", QJsonObject{{"zh-CN", "修复若干问题。"}, {"en", "Fixes."}}}};
}

// The record's sha256 and sizeBytes come from declared while the server sends served, so passing
// different bytes makes a picture that fails its check.
QJsonObject DialogTest::picture(const QString& id, const QByteArray& served, const QByteArray& declared, QSize size) {
    const QByteArray target = "/assets/vantrel/" + id.toUtf8() + ".webp";
    // The file is served at /assets/vantrel/<id>.webp under the server's origin.
    server.serve(target, updateserver::Reply::file(served, "image/webp"));
    return {{"id", id},
            {"kind", "image"},
            {"url", server.origin() + QString::fromUtf8(target)},
            {"sha256", QString::fromLatin1(updateserver::sha256Hex(declared))},
            {"sizeBytes", declared.size()},
            {"mimeType", "image/webp"},
            {"width", size.width()},
            {"height", size.height()}};
}

// Encodes a solid-colour image as WebP in memory; the expectation fails when the image cannot be
// saved in that format.
QByteArray DialogTest::webp(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "webp"));
    return bytes;
}

// The dialog is parented to the host and deletes itself on close, so the returned pointer is not
// valid after the dialog closes.
tovask::updates::Dialog* DialogTest::openDialog() {
    auto* dialog = new tovask::updates::Dialog(service.get(), &host);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Waits up to 5000 ms for the dialog to show.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, 5000));
    return dialog;
}

// Renders before paragraphs, one video block with its poster, then after paragraphs, and returns
// the player widget and its load button.
SampleVideoBlock renderSampleVideo(updateserver::UpdateServer& server, tovask::updates::Dialog* dialog,
                                   const QJsonObject& posterRecord, int before, int after) {
    // The video bytes come from the sample file in the source tree and are served as they are.
    const QByteArray video = QByteArray::fromStdString(
        testsupport::readFile(testsupport::sourceDir() / "tests/app/updates/dialog/sample_video.mp4"));
    server.serve("/assets/vantrel/vid.mp4", updateserver::Reply::file(video, "video/mp4"));
    // The hash and size are of the served bytes, so this video passes its check; its 2000 ms
    // duration is what the button label shows as 0:02.
    const QJsonObject videoRecord{{"id", "vid"},
                                  {"kind", "video"},
                                  {"url", server.origin() + "/assets/vantrel/vid.mp4"},
                                  {"sha256", QString::fromLatin1(updateserver::sha256Hex(video))},
                                  {"sizeBytes", video.size()},
                                  {"mimeType", "video/mp4"},
                                  {"width", 160},
                                  {"height", 90},
                                  {"video", QJsonObject{{"durationMs", 2000}}}};
    QJsonArray blocks;
    const auto paragraph = [](int number) {
        return QJsonObject{{"type", "paragraph"}, {"content", runs(QStringLiteral("第 %1 段").arg(number))}};
    };
    for (int i = 0; i < before; ++i) blocks.append(paragraph(i + 1));
    blocks.append(QJsonObject{
        {"type", "video"}, {"resourceId", "vid"}, {"posterId", "poster"}, {"title", "演示"}, {"summary", "两秒"}});
    // Paragraph numbers continue from the ones before the video, so with before 2 and after 1 they
    // read 1, 2, then 3.
    for (int i = 0; i < after; ++i) blocks.append(paragraph(before + i + 1));
    dialog->renderDocumentForTesting(
        {{"locale", "zh-CN"}, {"resources", QJsonArray{videoRecord, posterRecord}}, {"blocks", blocks}});
    SampleVideoBlock block;
    QWidget* notes = dialog->notesAreaForTesting()->widget();
    block.player = notes->findChild<tovask::updates::Video*>();
    for (auto* button : notes->findChildren<tovask::ui::Button*>()) {
        // The load button is the one whose label shows the 0:02 duration.
        if (button->text() == QStringLiteral("加载并播放视频 · 0:02")) block.load = button;
    }
    return block;
}

}  // namespace updatetest
