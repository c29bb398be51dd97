/*
 * Publishes one fixed sample release on an update server: a signed manifest, the installer, a
 * zh-CN release-content document, a picture and a video. Each asset path ends in the SHA-256 of
 * its bytes. The content document lists those hashes and the installer's binding, and the
 * manifest's descriptor carries the hash of the serialized document. So every hash is taken from
 * final bytes before the object that cites it is built. demoAssets supplies the bytes and uses
 * samplePicture to draw the picture.
 */
#include "tools/update_server/sample_release.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>

namespace updateserver {
namespace {

// These identifiers appear in several places, such as the file id in the installer path, the
// binding, the record and the signature exception. Each copy must stay equal.
const char kFileId[] = "6b0e3f7c-2d1a-4c5b-9e8f-7a6b5c4d3e2f";
const char kContentId[] = "0c9d8e7f-6a5b-4c3d-8e1f-2a3b4c5d6e7f";
const char kPictureId[] = "3a4b5c6d-7e8f-4a1b-9c2d-3e4f5a6b7c8d";
const char kVideoId[] = "9d8c7b6a-5f4e-4d3c-8b2a-1f0e9d8c7b6a";
const char kVersion[] = "1.0.3";
const char kProfile[] = "pelquin-release-content-v1";

// Wraps text as a single run with no marks, the form used in a block's "content" array.
QJsonArray runs(const QString& text) {
    return {QJsonObject{{"text", text}}};
}

// Turns sha256Hex's bytes into a QString for use in JSON values and path segments.
QString hex(const QByteArray& bytes) {
    return QString::fromLatin1(sha256Hex(bytes));
}

}  // namespace

// Fills a dark background and draws a borderless ellipse inset by a quarter of each side. For 1280
// x 720 the ellipse's bounding box runs from (320, 180) and is 640 x 360. The image is encoded as
// WebP.
QByteArray samplePicture(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x17, 0x17, 0x1B));
    QPainter painter(&image);
    painter.setBrush(QColor(0xFF, 0x2D, 0x55));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(
        QRect(QPoint(), size).adjusted(size.width() / 4, size.height() / 4, -size.width() / 4, -size.height() / 4));
    // Drawing is ended before the image is saved, so the encoded bytes hold the finished picture.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "webp");
    return bytes;
}

void publishSampleRelease(UpdateServer& server, const OfferSigner& signer, const QString& installerAppId,
                          const SampleAssets& assets) {
    const QString origin = server.origin();
    const QString fileName = QStringLiteral("vantrel-%1-setup-x64.exe").arg(QLatin1String(kVersion));
    const QString installerPath = QStringLiteral("/releases/vantrel/%1/%2").arg(QLatin1String(kFileId), fileName);
    // Computed once and reused, so the binding, the record and the signature exception all carry
    // the same hash and size.
    const QString installerSha = hex(assets.installer);
    const qint64 installerSize = assets.installer.size();

    // The picture's hash is part of the URL, so different bytes give a different path.
    const QString picturePath =
        QStringLiteral("/assets/vantrel/%1/%2.webp").arg(QLatin1String(kPictureId), hex(assets.picture));
    const QString videoPath =
        QStringLiteral("/assets/vantrel/%1/%2.mp4").arg(QLatin1String(kVideoId), hex(assets.video));
    const QJsonObject picture{{"id", kPictureId},
                              {"revision", 1},
                              {"kind", "image"},
                              {"productId", "vantrel"},
                              {"url", origin + picturePath},
                              {"sha256", hex(assets.picture)},
                              {"sizeBytes", assets.picture.size()},
                              {"mimeType", "image/webp"},
                              {"width", assets.pictureSize.width()},
                              {"height", assets.pictureSize.height()}};
    const QJsonObject video{{"id", kVideoId},
                            {"revision", 1},
                            {"kind", "video"},
                            {"productId", "vantrel"},
                            {"url", origin + videoPath},
                            {"sha256", hex(assets.video)},
                            {"sizeBytes", assets.video.size()},
                            {"mimeType", "video/mp4"},
                            {"width", assets.videoSize.width()},
                            {"height", assets.videoSize.height()},
                            {"video", QJsonObject{{"codec", "h264"},
                                                  {"profile", "high"},
                                                  {"level", 12},
                                                  {"pixelFormat", "yuv420p"},
                                                  {"colorSpace", "sdr"},
                                                  {"audioCodec", QJsonValue::Null},
                                                  {"durationMs", assets.videoDurationMs},
                                                  {"frameRateNumerator", 15},
                                                  {"frameRateDenominator", 1}}}};
    // Ties the content document to this exact installer by version, file id, hash and size. These
    // are the same values the record states.
    const QJsonObject binding{{"productId", "companion"},  {"platform", "windows"}, {"architecture", "x64"},
                              {"version", kVersion},       {"fileId", kFileId},     {"sha256", installerSha},
                              {"sizeBytes", installerSize}};
    // Blocks refer to media by resource id, not by URL. The video uses the picture as its poster.
    const QJsonArray blocks{
        QJsonObject{{"type", "heading"}, {"level", 2}, {"content", runs("新功能")}},
        QJsonObject{{"type", "paragraph"},
                    {"content", QJsonArray{QJsonObject{{"text", "画布输出"}},
                                           QJsonObject{{"text", "更稳定"}, {"marks", QJsonArray{"strong"}}},
                                           QJsonObject{{"text", "，录制命名更灵活。"}}}}},
        QJsonObject{{"type", "image"}, {"resourceId", kPictureId}, {"alt", "新的主窗口"}, {"caption", "主窗口"}},
        QJsonObject{{"type", "video"},
                    {"resourceId", kVideoId},
                    {"posterId", kPictureId},
                    {"title", "演示"},
                    {"summary", "两秒钟的演示。"}}};
    // Serialized compactly once. These exact bytes are served and hashed, so the hash in the path
    // and in the descriptor matches what a client downloads.
    const QByteArray document = QJsonDocument(QJsonObject{{"schemaVersion", 1},
                                                          {"profile", kProfile},
                                                          {"contentId", kContentId},
                                                          {"revision", 1},
                                                          {"locale", "zh-CN"},
                                                          {"binding", binding},
                                                          {"resources", QJsonArray{picture, video}},
                                                          {"blocks", blocks}})
                                    .toJson(QJsonDocument::Compact);
    // The path holds the content id, revision 1, the locale and the document's own hash.
    const QString documentPath =
        QStringLiteral("/v1/public/release-content/%1/1/zh-CN/%2.json").arg(QLatin1String(kContentId), hex(document));
    // Repeats the document's profile, id, revision and locale next to its URL, hash and size. A
    // client can then check the downloaded document against the manifest.
    const QJsonObject descriptor{
        {"profile", kProfile},         {"contentId", kContentId},      {"revision", 1},
        {"locale", "zh-CN"},           {"url", origin + documentPath}, {"sha256", hex(document)},
        {"sizeBytes", document.size()}};
    // Marks the installer as unsigned and adds an exception scoped to this one file id, hash, size
    // and version, with no other artifacts covered.
    const QJsonObject record{{"status", "PUBLISHED"},
                             {"version", kVersion},
                             {"fileName", fileName},
                             {"fileId", kFileId},
                             {"sha256", installerSha},
                             {"sizeBytes", installerSize},
                             {"url", origin + installerPath},
                             {"platform", "windows"},
                             {"architecture", "x64"},
                             {"anonymousDownload", true},
                             {"installer", QJsonObject{{"type", "INNO_SETUP"},
                                                       {"appId", installerAppId},
                                                       {"scope", "USER"},
                                                       {"requiresElevation", false},
                                                       {"executableRelativePath", "vantrel.exe"},
                                                       {"upgradeBehavior", "SAME_APP_ID_IN_PLACE"}}},
                             {"codeSignature", "NOT_SIGNED"},
                             {"signatureException", QJsonObject{{"kind", "HUMAN_APPROVED_UNSIGNED_ARTIFACT"},
                                                                {"fileId", kFileId},
                                                                {"sha256", installerSha},
                                                                {"sizeBytes", installerSize},
                                                                {"version", kVersion},
                                                                {"appliesToOtherArtifacts", false},
                                                                {"approvalEvidence", "demo release"}}},
                             {"releaseNotes", QJsonObject{{"zh-CN", "画布输出更稳定，录制命名更灵活。"}}},
                             {"releaseContent", QJsonObject{{"profile", kProfile},
                                                            {"defaultLocale", "zh-CN"},
                                                            {"documents", QJsonObject{{"zh-CN", descriptor}}}}},
                             {"publishedAt", "2026-12-01T08:00:00Z"}};
    // The record sits under the "windows" key of a manifest at schema version 1.
    const QJsonObject manifest{{"schemaVersion", 1}, {"productId", "companion"}, {"windows", record}};

    // Only the manifest is served through signer.liveOffer, at a query that names the content
    // profile. The other files are served as plain replies with their MIME types.
    server.serve(QByteArrayLiteral("/v1/public/product-releases/companion?contentProfile=") + kProfile,
                 signer.liveOffer(manifest));
    server.serve(installerPath.toUtf8(), Reply::file(assets.installer));
    server.serve(documentPath.toUtf8(), Reply::json(document));
    server.serve(picturePath.toUtf8(), Reply::file(assets.picture, "image/webp"));
    server.serve(videoPath.toUtf8(), Reply::file(assets.video, "video/mp4"));
}

SampleAssets demoAssets(const std::filesystem::path& sourceDir) {
    SampleAssets assets;
    // The installer is a short shell script, so its hash and size are those of these few bytes.
    assets.installer = "#!/bin/sh\necho 'demo installer' \"$@\"\n";
    assets.pictureSize = {1280, 720};
    assets.picture = samplePicture(assets.pictureSize);
    // The video is read from the source tree. If the file cannot be opened, the video bytes stay
    // empty, and its hash, size and path then describe empty content.
    QFile video(QString::fromStdString((sourceDir / "tests/app/updates/dialog/sample_video.mp4").string()));
    if (video.open(QIODevice::ReadOnly)) assets.video = video.readAll();
    // The video's size and duration are fixed values, not read from the file.
    assets.videoSize = {160, 90};
    assets.videoDurationMs = 2000;
    return assets;
}

}  // namespace updateserver
