/*
 * Runs the update service's download and install path end to end against a local update server. A
 * release is published, and the service checks for it and downloads it into the cache's updates
 * folder. Then install() checks the file again, asks the canInstall hook and launches the
 * installer. The InstallTest fixture points code-signing verification at the test PKI's CA for its
 * whole lifetime and clears it afterwards. The published shell-script installer writes its own
 * path and arguments to a record file, so a test can tell whether it ran and with what.
 * signerMatches is also tested directly, across good, foreign, altered and untrusted signatures.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "app/updates/update_errors.h"
#include "platform/code_signing.h"
#include "platform/process.h"
#include "tests/app/updates/service/update_test_support.h"

namespace updatetest {
namespace {

using namespace tovask::updates;

// Expected text for every integrity failure here. The service tests show errorText giving this
// same literal for CONTENT_INTEGRITY.
const QString kMismatch = QStringLiteral("文件校验失败，请重新加载。");

class InstallTest : public UpdateServiceTest {
protected:
    // Trusts the test PKI's CA so the signed sample programs verify. The destructor passes an
    // empty path so later tests do not inherit these roots.
    InstallTest() { platform::setCodeSigningRootsForTesting(pki.dir() / "ca.pem"); }
    ~InstallTest() override { platform::setCodeSigningRootsForTesting({}); }

    // An installer stand-in that writes its own path and arguments, one a line.
    Release standInRelease() const {
        Release release;
        // The script prints "$0" and then each argument on its own line, overwriting the record
        // file. The path sits inside single quotes, so it must contain no single quote.
        release.installer = "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + recordPath().toUtf8() + "'\n";
        return release;
    }
    // The record lives in the environment's temp folder and exists only once some installer has
    // actually run. Tests use its absence as proof that nothing launched.
    QString recordPath() const { return QString::fromStdString((env.temp() / "installer-arguments.txt").string()); }

    QByteArray fileBytes(const char* name) const {
        QFile file(QString::fromStdString((pki.dir() / name).string()));
        // Uses EXPECT because ASSERT cannot be used in a function that returns a value. If the
        // file fails to open, readAll gives empty bytes.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll();
    }

    // Checks and downloads the published release; the service ends "ready".
    std::unique_ptr<Service> downloaded() {
        auto service = makeService();
        checkNow(*service);
        service->download();
        // On timeout the service message is logged so the failure reason shows. The service is
        // returned either way.
        EXPECT_TRUE(waitForState(*service, "ready")) << service->message.toStdString();
        return service;
    }

    QStringList cachedInstallers() const {
        return QDir(QString::fromStdString((cacheRoot / "updates").string())).entryList(QDir::Files);
    }
};

TEST_F(InstallTest, DownloadedInstallerStartsWithTheUpdateArguments) {
    const Release release = standInRelease();
    publish(release);
    auto service = makeService();
    checkNow(*service);
    QList<qint64> progress;
    // Each state notification samples receivedBytes, so the last sample must equal the full
    // installer size once the download is done.
    service->onStateChanged = [&] { progress.append(service->receivedBytes); };
    service->download();
    // download() sets this message synchronously, before any reply arrives.
    EXPECT_EQ(service->message, QStringLiteral("正在核对发布信息…"));
    ASSERT_TRUE(waitForState(*service, "ready"));
    EXPECT_EQ(service->message, QStringLiteral("安装包校验通过，等待你确认安装。"));
    EXPECT_EQ(progress.last(), release.installer.size());

    const QString updates = QString::fromStdString((cacheRoot / "updates").string());
    // The saved name must be a lowercase UUID ending in .exe, directly under cacheRoot/updates, on
    // every platform. The folder is escaped so any dots in the temp path are not read as regex
    // syntax.
    EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(updates) +
                                   "/[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.exe$")
                    .match(service->installerPath)
                    .hasMatch())
        << service->installerPath.toStdString();
    EXPECT_TRUE(installerMatchesOffer(service->installerPath, service->offer));

    bool launched = false;
    service->canInstall = [] { return true; };
    service->onInstallerLaunched = [&] { launched = true; };
    // install() accepts synchronously and is already "installing". The launch itself finishes
    // later, so the test waits for onInstallerLaunched, and the state stays "installing"
    // afterwards.
    ASSERT_TRUE(service->install());
    EXPECT_EQ(service->state, "installing");
    ASSERT_TRUE(QTest::qWaitFor([&] { return launched; }, 20000)) << service->message.toStdString();
    EXPECT_EQ(service->state, "installing");
    // The script writes its record only after the launch callback, so the test waits until the
    // file is non-empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile(recordPath()).size() > 0; }, 10000));
    QFile record(recordPath());
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    // SkipEmptyParts drops the empty entry left by the final newline. The first entry is $0, the
    // installer path itself, followed by the switches, with this process's id passed in
    // /EXTENSIONPID.
    EXPECT_EQ(QString::fromUtf8(record.readAll()).split('\n', Qt::SkipEmptyParts),
              (QStringList{service->installerPath, "/EXTENSIONUPDATE=1",
                           QStringLiteral("/EXTENSIONPID=%1").arg(platform::currentProcessId()), "/NOCLOSEAPPLICATIONS",
                           "/NORESTARTAPPLICATIONS", "/NORESTART"}));
}

TEST_F(InstallTest, TamperedDownloadIsNotKept) {
    const Release release = standInRelease();
    publish(release);
    QByteArray tampered = release.installer;
    // Changing byte 3 keeps the size but alters the hash. The installer target is then re-served
    // with these bytes while the offer still describes the original.
    tampered[3] = 'X';
    server.serve(release.installerTarget(), updateserver::Reply::file(tampered));
    auto service = makeService();
    checkNow(*service);
    service->download();
    // A failed check returns the service to idle, clears installerPath and leaves no file in the
    // cache.
    ASSERT_TRUE(waitForState(*service, "idle"));
    EXPECT_EQ(service->message, kMismatch);
    EXPECT_TRUE(service->installerPath.isEmpty());
    EXPECT_TRUE(cachedInstallers().isEmpty());
}

TEST_F(InstallTest, InstallerChangedAfterDownloadIsRefusedAndRemoved) {
    publish(standInRelease());
    auto service = downloaded();
    const QString path = service->installerPath;
    // Overwrites the file after the download check passed. This shows that install() checks the
    // bytes again before launching.
    testsupport::writeFile(path.toStdString(), "#!/bin/sh\necho not the release\n");
    bool launched = false;
    service->canInstall = [] { return true; };
    service->onInstallerLaunched = [&] { launched = true; };
    // install() still returns true, because the mismatch is found by the asynchronous check that
    // follows. That check deletes the file and goes idle without launching.
    ASSERT_TRUE(service->install());
    ASSERT_TRUE(waitForState(*service, "idle"));
    EXPECT_EQ(service->message, kMismatch);
    EXPECT_FALSE(launched);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(service->installerPath.isEmpty());
    EXPECT_FALSE(QFile::exists(recordPath()));
}

TEST_F(InstallTest, InstallNeedsPermissionBeforeAndAtLaunch) {
    publish(standInRelease());
    auto service = downloaded();
    // With canInstall unset, install() refuses at once and the service stays "ready".
    EXPECT_FALSE(service->install());  // no permission hook at all
    EXPECT_EQ(service->state, "ready");
    EXPECT_EQ(service->message, QStringLiteral("请先停止扩展的画布输出与录制，再安装更新。"));

    // Output started while the installer was being checked.
    int asked = 0;
    // Returns true only on the first call, so permission lapses between the check and the launch.
    // The service asks again before launching, returns to "ready" and keeps the verified file.
    service->canInstall = [&] { return ++asked == 1; };
    ASSERT_TRUE(service->install());
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->state == "ready"; }, 20000));
    EXPECT_EQ(service->message, QStringLiteral("输出或录制正在运行，请停止后重试。"));
    EXPECT_TRUE(QFile::exists(service->installerPath));
    EXPECT_FALSE(QFile::exists(recordPath()));
}

TEST_F(InstallTest, NewDownloadReplacesTheWaitingInstaller) {
    publish(standInRelease());
    auto service = downloaded();
    const QString first = service->installerPath;
    service->download();
    // A second download of the same release gets a new UUID path. Waiting for the path to change
    // keeps the old "ready" state from passing the wait early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->state == "ready" && service->installerPath != first; }, 20000));
    // Only one file remains, so the replaced installer was deleted.
    EXPECT_EQ(cachedInstallers().size(), 1);
}

TEST_F(InstallTest, CancelDuringTheOfferRefetchDropsItsAnswer) {
    publish(standInRelease());
    auto service = makeService();
    checkNow(*service);
    // The offer body is built for each request from a freshly signed offer and sent 16 bytes every
    // 20 ms. This keeps the refetch that download() starts still running when the cancel arrives.
    updateserver::Reply slow = updateserver::Reply::json({});
    slow.makeBody = [offer = signer.liveOffer(manifest(standInRelease()))] { return offer.makeBody(); };
    slow.chunkBytes = 16;
    slow.chunkIntervalMs = 20;
    server.serve(kOfferTarget, slow);
    service->download();
    // Cancelling changes state and message synchronously. The test then waits for the transfer
    // list to drain, to show that the late answer neither changed the state nor left a file.
    service->cancelDownload();
    EXPECT_EQ(service->state, "idle");
    EXPECT_EQ(service->message, QStringLiteral("已取消下载。"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->transfers.isEmpty(); }, 20000));
    EXPECT_EQ(service->state, "idle");
    EXPECT_TRUE(cachedInstallers().isEmpty());
}

TEST_F(InstallTest, SignerMustBeTheOfferedOne) {
    const QString signerThumbprint = pki.thumbprint("signer.pem");
    const auto path = [&](const char* name) { return QString::fromStdString((pki.dir() / name).string()); };
    EXPECT_TRUE(signerMatches(path("program-signed.exe"), signerThumbprint));
    // Thumbprints match regardless of letter case.
    EXPECT_TRUE(signerMatches(path("program-signed.exe"), signerThumbprint.toUpper()));
    EXPECT_FALSE(signerMatches(path("program-stranger.exe"), signerThumbprint));
    EXPECT_FALSE(signerMatches(path("program.exe"), signerThumbprint));

    QByteArray tampered = fileBytes("program-signed.exe");
    // Flipping the low bit of byte 200 changes content the signature covers, so the check must
    // fail. The file must be longer than 200 bytes.
    tampered[200] = static_cast<char>(tampered[200] ^ 1);
    testsupport::writeFile(env.temp() / "tampered.exe", tampered.toStdString());
    EXPECT_FALSE(signerMatches(QString::fromStdString((env.temp() / "tampered.exe").string()), signerThumbprint));

    // Roots the signature does not chain to, or no signing tool at all: nothing is trusted.
    platform::setCodeSigningRootsForTesting(pki.dir() / "server.pem");
    EXPECT_FALSE(signerMatches(path("program-signed.exe"), signerThumbprint));
    platform::setCodeSigningRootsForTesting(pki.dir() / "ca.pem");
    // With PATH pointing at a folder that has no signing tool, verification cannot run and the
    // answer is false.
    env.setEnv("PATH", (env.temp() / "no-tools").string());
    EXPECT_FALSE(signerMatches(path("program-signed.exe"), signerThumbprint));
}

TEST_F(InstallTest, SignedInstallerIsCheckedAgainstTheOfferedSigner) {
    Release signedRelease;
    // The offer describes these exact bytes, so the download checks pass. Only the signer
    // comparison at install time fails, because the offer names signer.pem.
    signedRelease.installer = fileBytes("program-stranger.exe");
    signedRelease.signerThumbprint = pki.thumbprint("signer.pem");
    publish(signedRelease);
    auto service = downloaded();
    const QString path = service->installerPath;
    service->canInstall = [] { return true; };
    ASSERT_TRUE(service->install());
    ASSERT_TRUE(waitForState(*service, "idle"));
    EXPECT_EQ(service->message, kMismatch);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(InstallTest, RightlySignedInstallerPassesToTheLaunch) {
    Release signedRelease;
    signedRelease.installer = fileBytes("program-signed.exe");
    // An uppercase thumbprint in the offer shows that the install path also compares without
    // regard to case.
    signedRelease.signerThumbprint = pki.thumbprint("signer.pem").toUpper();
    publish(signedRelease);
    auto service = downloaded();
    bool launched = false;
    service->canInstall = [] { return true; };
    service->onInstallerLaunched = [&] { launched = true; };
    ASSERT_TRUE(service->install());
    // Linux cannot run the Windows program itself unless a loader for it is
    // registered: either way the checks passed and the launch was tried.
    ASSERT_TRUE(QTest::qWaitFor([&] { return launched || service->state == "ready"; }, 20000));
    // A launch that fails returns the service to "ready" with this message.
    if (!launched) {
        EXPECT_EQ(service->message, QStringLiteral("安装未启动，当前版本仍可使用。"));
    }
    // The verified file is kept in both outcomes, so install can be tried again.
    EXPECT_TRUE(QFile::exists(service->installerPath));
}

}  // namespace
}  // namespace updatetest
