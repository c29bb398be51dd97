/*
 * Tests the update service apart from installing. It covers errorText's code-to-message mapping,
 * version parsing and the newer and same-release rules. It also covers how checks prompt, when
 * they report failures, how refused or withdrawn offers are handled, and the guard against a
 * second check while one is running. Further tests cover the signed release document, the media
 * cache and a complete sample release. All tests share the UpdateServiceTest fixture's local
 * server and signer. Document tests first run a check so the service holds the offer that document
 * requests are tied to.
 */
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTest>

#include "app/updates/release_identity.h"
#include "app/updates/update_errors.h"
#include "tests/app/updates/service/update_test_support.h"
#include "tools/update_server/sample_release.h"

namespace updatetest {
namespace {

using namespace tovask::updates;

TEST(UpdateErrorTextTest, CodesBecomeTheirTexts) {
    const QString integrity = QStringLiteral("文件校验失败，请重新加载。");
    const QString format = QStringLiteral("更新信息校验失败，请稍后重试。");
    const QString network = QStringLiteral("无法连接更新服务器，请检查网络后重试。");
    const struct {
        const char* code;
        QString text;
    } cases[] = {
        {"CONTENT_INTEGRITY", integrity},
        {"UPDATE_HASH_MISMATCH", integrity},
        {"X_INTEGRITY_FORMAT", integrity},
        {"UPDATE_NOT_PUBLISHED", QStringLiteral("服务器暂未提供可用版本。")},
        {"update_not_published", network},
        {"UPDATE_RELEASE_CHANGED", QStringLiteral("发布信息已变化，请重新检查更新。")},
        {"CONTENT_UNAVAILABLE", QStringLiteral("此内容已下架或暂不可用。")},
        {"CACHE", QStringLiteral("无法保存文件，请检查磁盘空间后重试。")},
        {"UNSUPPORTED", QStringLiteral("此媒体无法播放，请查看文字说明。")},
        {"CONTENT_FORMAT", format},
        {"UPDATE_MANIFEST_INVALID", format},
        {"NETWORK", network},
        {"BUSY", network},
        {"CANCELLED", network},
        {"", network},
    };
    // Matching is case-sensitive. The lowercase update_not_published, like BUSY, CANCELLED and the
    // empty code, gets the network text.
    for (const auto& c : cases) EXPECT_EQ(errorText(QString::fromLatin1(c.code)), c.text) << c.code;
}

TEST(ReleaseIdentityTest, VersionsAndRevisionsDecideNewer) {
    EXPECT_EQ(versionParts("1.0.2"), (QList<quint64>{1, 0, 2}));
    // Each dot-separated part is a quint64, so the largest 64-bit value is accepted. The table
    // below shows that one more than it is refused.
    EXPECT_EQ(versionParts("18446744073709551615.0"), (QList<quint64>{18446744073709551615ULL, 0}));
    // Empty parts, a trailing dot, signs, spaces and overflow each give an empty list.
    for (const char* bad : {"", "1..2", "1.0.", "1.-1.0", "1.+1.0", "1. 1.0", "18446744073709551616.0.0"}) {
        EXPECT_TRUE(versionParts(bad).isEmpty()) << bad;
    }
    const struct {
        QJsonObject offer;
        bool newer;
    } cases[] = {
        {{{"version", "1.0.3"}}, true},
        {{{"version", "1.0.2"}, {"buildRevision", 1}}, false},
        {{{"version", "1.0.2"}, {"buildRevision", 2}}, true},
        {{{"version", "1.0.2"}, {"buildRevision", "2"}}, false},
        {{{"version", "1.0.2"}}, false},
        {{{"version", "1.0.1"}, {"buildRevision", 9}}, false},
        {{{"version", "1.0"}}, false},
        {{{"version", "1.0.2.1"}}, false},
        {{{"version", "2.0.0"}}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isNewerRelease(c.offer), c.newer) << c.offer["version"].toString().toStdString();

    const QJsonObject a{{"version", "1.0.3"}, {"fileId", "f"}, {"descriptor", QJsonObject{{"url", "u"}}}};
    QJsonObject b = a;
    b["descriptor"] = QJsonObject{{"url", "other"}};
    // The descriptor URL is ignored by sameRelease, but a differing publishedAt makes the two
    // releases different.
    EXPECT_TRUE(sameRelease(a, b));
    b["publishedAt"] = "2026-12-02T00:00:00Z";
    EXPECT_FALSE(sameRelease(a, b));
}

using UpdateCheckTest = UpdateServiceTest;

TEST_F(UpdateCheckTest, NewerReleaseIsFoundAndPrompted) {
    publish(Release{});
    auto service = makeService();
    int notifications = 0;
    service->onStateChanged = [&] { ++notifications; };
    checkNow(*service, false);
    EXPECT_EQ(service->state, "idle");
    EXPECT_EQ(service->message, QStringLiteral("发现新版本"));
    EXPECT_TRUE(service->promptPending);
    EXPECT_EQ(service->offer["version"].toString(), "1.0.3");
    // An automatic check that finds a release notifies exactly twice.
    EXPECT_EQ(notifications, 2);

    // The same release found again: an automatic check does not prompt again, a manual one does.
    checkNow(*service, false);
    EXPECT_FALSE(service->promptPending);
    checkNow(*service, true);
    EXPECT_TRUE(service->promptPending);
}

TEST_F(UpdateCheckTest, RunningReleaseIsNotNewer) {
    Release running;
    running.version = "1.0.2";
    running.buildRevision = 1;
    publish(running);
    auto service = makeService();
    checkNow(*service, true);
    EXPECT_EQ(service->message, QStringLiteral("暂无比当前版本更新的发布。"));
    EXPECT_FALSE(service->promptPending);
}

TEST_F(UpdateCheckTest, FailedChecksSpeakOnlyWhenManual) {
    updateserver::Reply broken;
    broken.status = 500;
    server.serve(kOfferTarget, broken);
    auto service = makeService();
    // An automatic check that fails stays silent. A manual one shows the network text, and both
    // leave the state idle.
    checkNow(*service, false);
    EXPECT_EQ(service->message, "");
    checkNow(*service, true);
    EXPECT_EQ(service->message, QStringLiteral("无法连接更新服务器，请检查网络后重试。"));
    EXPECT_EQ(service->state, "idle");
}

TEST_F(UpdateCheckTest, OlderOrConflictingOffersAreRefusedAndTheHeldOneStays) {
    Release held;
    held.version = "1.2.0";
    publish(held);
    auto service = makeService();
    checkNow(*service);
    ASSERT_EQ(service->offer["version"].toString(), "1.2.0");

    Release older;
    older.version = "1.1.9";
    publish(older);
    checkNow(*service);
    // An older version is refused and the held 1.2.0 offer remains.
    EXPECT_EQ(service->message, QStringLiteral("发布信息已变化，请重新检查更新。"));
    EXPECT_EQ(service->offer["version"].toString(), "1.2.0");

    Release conflicting = held;
    conflicting.publishedAt = "2026-12-05T08:00:00Z";
    publish(conflicting);
    // Same version with a different publishedAt counts as a conflict and is refused.
    checkNow(*service);
    EXPECT_EQ(service->message, QStringLiteral("发布信息已变化，请重新检查更新。"));

    Release rebuilt = held;
    rebuilt.buildRevision = 4;
    publish(rebuilt);
    int withdrawn = 0;
    service->onOfferWithdrawn = [&] { ++withdrawn; };
    // The same version with a higher buildRevision replaces the held offer. onOfferWithdrawn fires
    // once, for the old offer.
    checkNow(*service);
    EXPECT_EQ(service->offer["buildRevision"].toInt(), 4);
    EXPECT_EQ(withdrawn, 1);
}

TEST_F(UpdateCheckTest, WithdrawnReleaseIsForgottenEvenByAnAutomaticCheck) {
    publish(Release{});
    auto service = makeService();
    checkNow(*service);
    Release withdrawnRelease;
    withdrawnRelease.status = "NOT_PUBLISHED";
    publish(withdrawnRelease);
    int withdrawn = 0;
    service->onOfferWithdrawn = [&] { ++withdrawn; };
    // A NOT_PUBLISHED status clears the offer and the prompt, and sets a message, even on an
    // automatic check.
    checkNow(*service, false);
    EXPECT_TRUE(service->offer.isEmpty());
    EXPECT_FALSE(service->promptPending);
    EXPECT_EQ(service->message, QStringLiteral("服务器暂未提供可用版本。"));
    EXPECT_EQ(withdrawn, 1);
}

TEST_F(UpdateCheckTest, CheckWhileBusyDoesNothing) {
    updateserver::Reply stalled = updateserver::Reply::json("{}");
    stalled.stallAfter = 0;
    // The stalled reply keeps the first check running.
    server.serve(kOfferTarget, stalled);
    auto service = makeService();
    service->check(true);
    int notifications = 0;
    service->onStateChanged = [&] { ++notifications; };
    service->check(true);
    // The second check emits no notification, and at most the first check's request reached the
    // server.
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(server.requests().size() <= 1, true);
}

using ReleaseDocumentTest = UpdateServiceTest;

struct DocumentAnswer {
    bool done = false;
    QJsonObject document;
    QString code;
};

// The callback writes into the local answer, and the function waits up to 10 s before returning.
// If no answer comes, done stays false.
DocumentAnswer askDocument(Service& service, QObject* context) {
    DocumentAnswer answer;
    service.document(context, [&](QJsonObject document, QString code) { answer = {true, document, code}; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.done; }, 10000));
    return answer;
}

TEST_F(ReleaseDocumentTest, VerifiedDocumentOfTheHeldRelease) {
    Release release;
    auto service = holdingReleaseWithNotes(release);
    QObject dialog;
    const DocumentAnswer answer = askDocument(*service, &dialog);
    EXPECT_EQ(answer.code, "");
    EXPECT_EQ(answer.document["blocks"].toArray().size(), 2);
    // The verified document came from exactly one request to its target.
    EXPECT_EQ(server.requestCount(release.documentTarget()), 1);
}

TEST_F(ReleaseDocumentTest, ExpiryAndReleaseChangesAreRefused) {
    Release release;
    auto service = holdingReleaseWithNotes(release);
    QObject dialog;
    // The offer is verified at the first reading of the clock and the document at the second.
    int readings = 0;
    service->setClockForTesting([&] { return QDateTime::currentSecsSinceEpoch() + (readings++ == 0 ? 0 : 300); });
    EXPECT_EQ(askDocument(*service, &dialog).code, "CONTENT_UNAVAILABLE");
    // An empty function restores the real clock.
    service->setClockForTesting({});

    Release other = release;
    other.version = "1.0.4";
    other.document = validDocument(other);
    // Publishing another version makes the document request detect a changed release. The held
    // offer stays at 1.0.3.
    publish(other);
    EXPECT_EQ(askDocument(*service, &dialog).code, "UPDATE_RELEASE_CHANGED");
    EXPECT_EQ(service->offer["version"].toString(), "1.0.3");
}

TEST_F(ReleaseDocumentTest, ReleaseWithoutNotesAnswersEmpty) {
    publish(Release{});
    auto service = makeService();
    checkNow(*service);
    QObject dialog;
    const DocumentAnswer answer = askDocument(*service, &dialog);
    EXPECT_EQ(answer.code, "");
    EXPECT_TRUE(answer.document.isEmpty());
}

TEST_F(ReleaseDocumentTest, ClosedDialogAndWithdrawalGetNoAnswer) {
    Release release;
    release.document = validDocument(release);
    updateserver::Reply stalled = updateserver::Reply::json(release.document);
    // Stalls the document reply so it is still open when the dialog object is destroyed.
    stalled.stallAfter = 1;
    publish(release);
    server.serve(release.documentTarget(), stalled);
    auto service = makeService();
    checkNow(*service);

    bool answered = false;
    auto dialog = std::make_unique<QObject>();
    service->document(dialog.get(), [&](QJsonObject, QString) { answered = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount(release.documentTarget()) == 1; }, 10000));
    // Destroying the context object drops the pending answer. The transfers drain and the callback
    // never runs.
    dialog.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->transfers.isEmpty(); }, 10000));
    EXPECT_FALSE(answered);

    Release gone = release;
    gone.status = "NOT_PUBLISHED";
    // With the release withdrawn, the document request ends in withdrawal of the held offer, and
    // the callback gets no answer.
    publish(gone);
    int withdrawn = 0;
    service->onOfferWithdrawn = [&] { ++withdrawn; };
    QObject openDialog;
    service->document(&openDialog, [&](QJsonObject, QString) { answered = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return withdrawn == 1; }, 10000));
    EXPECT_FALSE(answered);
    EXPECT_TRUE(service->offer.isEmpty());
    EXPECT_EQ(service->message, QStringLiteral("服务器暂未提供可用版本。"));
}

}  // namespace
}  // namespace updatetest

namespace updatetest {
namespace {

using ReleaseMediaTest = UpdateServiceTest;

// Builds a media record for bytes served at target, with their SHA-256 hex, size and WebP type.
QJsonObject pictureRecord(const QString& origin, const QByteArray& target, const QByteArray& bytes) {
    return {{"kind", "image"},
            {"url", origin + QString::fromUtf8(target)},
            {"sha256", QString::fromLatin1(updateserver::sha256Hex(bytes))},
            {"sizeBytes", bytes.size()},
            {"mimeType", "image/webp"}};
}

TEST_F(ReleaseMediaTest, AtMostTwoFetchesAtOnceIntoACacheOfThisShowing) {
    auto service = makeService();
    QList<QJsonObject> records;
    // Three 4000-byte pictures arrive at 1000 bytes every 30 ms, so their fetches overlap.
    for (int i = 0; i < 3; ++i) {
        const QByteArray bytes(4000, char('a' + i));
        updateserver::Reply slow = updateserver::Reply::file(bytes, "image/webp");
        slow.chunkBytes = 1000;
        slow.chunkIntervalMs = 30;
        const QByteArray target = "/assets/p" + QByteArray::number(i) + ".webp";
        server.serve(target, slow);
        records.append(pictureRecord(server.origin(), target, bytes));
    }
    QObject picture;
    QStringList paths;
    int running = 0;
    int mostRunning = 0;
    for (const QJsonObject& record : records) {
        service->media(record, &picture,
                       [&](QString path, QString code) {
                           EXPECT_EQ(code, "");
                           paths.append(path);
                       },
                       {});
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            running = 0;
            // A transfer with a non-empty cachePath counts as running. The peak seen across polls
            // must be exactly 2, which proves the third fetch waited.
            for (const auto& transfer : service->transfers) running += transfer->cachePath.isEmpty() ? 0 : 1;
            mostRunning = std::max(mostRunning, running);
            return paths.size() == 3;
        },
        20000));
    EXPECT_EQ(mostRunning, 2);
    const QString folder = QFileInfo(paths[0]).absolutePath();
    // Files go into a "session-" folder inside a folder named "content".
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith("session-"));
    EXPECT_EQ(QFileInfo(folder).dir().dirName(), "content");

    // A verified file of this showing is reused without a transfer.
    const int requests = server.requests().size();
    QString again;
    // A verified file is returned synchronously, before media() returns, because `again` is
    // checked right after the call. Its name is the file's SHA-256, and no new request reaches the
    // server.
    service->media(records[0], &picture, [&](QString path, QString) { again = path; }, {});
    EXPECT_TRUE(paths.contains(again));
    EXPECT_TRUE(again.endsWith(records[0]["sha256"].toString() + ".webp")) << again.toStdString();
    EXPECT_EQ(server.requests().size(), requests);

    service->cancelContentRequests();
    // Cancelling content requests deletes this showing's session folder.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

}  // namespace
}  // namespace updatetest

namespace updatetest {
namespace {

using SampleReleaseTest = UpdateServiceTest;

TEST_F(SampleReleaseTest, DemoReleaseIsAcceptedWithNotesPictureAndVideo) {
    updateserver::SampleAssets assets;
    assets.installer = "demo installer";
    assets.pictureSize = {320, 180};
    assets.picture = updateserver::samplePicture(assets.pictureSize);
    assets.video = QByteArray::fromStdString(
        testsupport::readFile(testsupport::sourceDir() / "tests/app/updates/dialog/sample_video.mp4"));
    assets.videoSize = {160, 90};
    assets.videoDurationMs = 2000;
    // Publishes a complete signed release whose document lists the picture and the video as
    // resources.
    updateserver::publishSampleRelease(server, signer, QString::fromLatin1(kAppId), assets);

    auto service = makeService();
    checkNow(*service);
    ASSERT_EQ(service->message, QStringLiteral("发现新版本"));
    QObject dialog;
    const DocumentAnswer answer = askDocument(*service, &dialog);
    ASSERT_EQ(answer.code, "");
    const QJsonArray resources = answer.document["resources"].toArray();
    ASSERT_EQ(resources.size(), 2);
    for (const QJsonValue& resource : resources) {
        QString code = "pending";
        // Each resource is fetched in turn. "pending" marks that the callback has not yet run, and
        // an empty code means the file was accepted.
        service->media(resource.toObject(), &dialog, [&](QString, QString c) { code = c; }, {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return code != "pending"; }, 10000));
        EXPECT_EQ(code, "") << resource.toObject()["kind"].toString().toStdString();
    }
}

}  // namespace
}  // namespace updatetest
