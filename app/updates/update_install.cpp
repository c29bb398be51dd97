// Download of a newer release's installer into the update cache, and its
// start after one more check of the file and its signer.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QNetworkReply>
#include <QThread>
#include <QUuid>

#include "app/updates/release_identity.h"
#include "app/updates/update_errors.h"
#include "app/updates/update_service.h"
#include "platform/code_signing.h"
#include "platform/deny_write_file.h"
#include "platform/process.h"
#include "platform/shell_open.h"

namespace tovask::updates {
namespace {

// Shown when install() is refused: the service is not ready, the offer is not newer, or the
// canInstall hook is unset or returns false.
const char kInstallRefused[] = "请先停止扩展的画布输出与录制，再安装更新。";

// char16_t text converts as UTF-16 on every system, unlike wchar_t on Linux.
std::filesystem::path nativePath(const QString& path) {
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdU16String());
}

qint64 offerSize(const QJsonObject& offer) {
    // A missing or non-numeric sizeBytes gives 0. JSON numbers arrive as doubles, hence the
    // conversion.
    return static_cast<qint64>(offer.value(QLatin1String("sizeBytes")).toDouble());
}

}  // namespace

// Also used to check media files. A file that cannot be opened simply does not match, and the size
// test avoids hashing a file of the wrong length. toHex gives lowercase and the comparison is
// case-sensitive, so only a lowercase sha256 in the offer can match.
bool installerMatchesOffer(const QString& path, const QJsonObject& offer) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    if (file.size() != offerSize(offer)) return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return false;
    return QString::fromLatin1(hash.result().toHex()) == offer.value(QLatin1String("sha256")).toString();
}

bool signerMatches(const QString& path, const QString& thumbprint) {
    const std::optional<std::string> signer = platform::authenticodeSignerThumbprint(nativePath(path));
    // When no signer thumbprint is found, there is no match.
    return signer && QString::fromStdString(*signer).compare(thumbprint, Qt::CaseInsensitive) == 0;
}

void Service::download() {
    // Needs a newer offer and no download, check or install in progress. A "ready" service may
    // download again.
    if (!isNewerRelease(offer) || state == QLatin1String("downloading") || state == QLatin1String("checking") ||
        state == QLatin1String("installing")) {
        return;
    }
    const QJsonObject snapshot = offer;
    // Each download gets its own generation. Callbacks of an earlier or cancelled download see a
    // different number and return.
    const quint32 generation = ++downloadGeneration;
    state = QStringLiteral("downloading");
    message = QStringLiteral("正在核对发布信息…");
    receivedBytes = 0;
    notifyStateChanged();

    // The offer is fetched and verified again, so the file downloaded is the release the user was
    // shown.
    fetchOffer(this, [this, snapshot, generation](const QJsonObject& fresh, QString code) {
        if (downloadGeneration != generation) return;
        if (code.isEmpty() && !sameRelease(snapshot, fresh)) code = QStringLiteral("UPDATE_RELEASE_CHANGED");
        if (code == QLatin1String("UPDATE_NOT_PUBLISHED")) {
            withdrawOffer();
            notifyStateChanged();
            return;
        }
        if (!code.isEmpty()) {
            state = QStringLiteral("idle");
            message = errorText(code);
            notifyStateChanged();
            return;
        }
        const QString folder = cacheRoot + QLatin1String("/updates");
        QDir().mkpath(folder);
        // A file of an earlier download would otherwise stay in the cache for good.
        removeInstaller();
        // A fresh random name is used per download instead of reusing one fixed file name.
        installerPath =
            folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1String(".exe");
        message = QStringLiteral("正在下载更新…");
        notifyStateChanged();
        // Streams into installerPath with the release's size and digest. The state becomes "ready"
        // only when the transfer completes with an empty code.
        startTransfer(
            fresh.value(QLatin1String("url")).toString(), QStringLiteral("application/octet-stream"), offerSize(fresh),
            fresh.value(QLatin1String("sha256")).toString(), installerPath, this,
            [this, generation](const QByteArray&, const QString& code) {
                if (downloadGeneration != generation) return;
                if (code.isEmpty()) {
                    state = QStringLiteral("ready");
                    message = QStringLiteral("安装包校验通过，等待你确认安装。");
                } else {
                    installerPath.clear();
                    state = QStringLiteral("idle");
                    message = errorText(code);
                }
                notifyStateChanged();
            },
            [this, generation](qint64 received, qint64) {
                if (downloadGeneration != generation) return;
                receivedBytes = received;
                notifyStateChanged();
            });
    });
}

void Service::cancelDownload() {
    // The bump comes first, so the completion of the aborted transfer is ignored and cannot change
    // the state.
    ++downloadGeneration;
    for (const std::shared_ptr<Transfer>& transfer : QList(transfers)) {
        // Only installer transfers match this test: owned by the service and saving to a .exe
        // path.
        if (transfer->context == this && transfer->cachePath.endsWith(QLatin1String(".exe")) && transfer->reply) {
            transfer->reply->abort();
        }
    }
    // Outside a download, only the generation bump and the aborts take effect.
    if (state != QLatin1String("downloading")) return;
    state = QStringLiteral("idle");
    message = QStringLiteral("已取消下载。");
    installerPath.clear();
    notifyStateChanged();
}

bool Service::install() {
    // Returns true once verification has started, not when the installer runs. Results arrive
    // through state, message and the hooks.
    if (state != QLatin1String("ready") || !isNewerRelease(offer) || !canInstall || !canInstall()) {
        message = QString::fromUtf8(kInstallRefused);
        notifyStateChanged();
        return false;
    }
    const QJsonObject snapshot = offer;
    state = QStringLiteral("installing");
    message = QStringLiteral("正在校验安装信息…");
    notifyStateChanged();
    // The offer is refetched once more right before the install. On a changed release the state
    // returns to "ready" and the file is kept.
    fetchOffer(this, [this, snapshot](const QJsonObject& fresh, QString code) {
        if (code.isEmpty() && !sameRelease(snapshot, fresh)) code = QStringLiteral("UPDATE_RELEASE_CHANGED");
        if (code.isEmpty()) {
            startInstallWorker(fresh);
            return;
        }
        if (code == QLatin1String("UPDATE_NOT_PUBLISHED")) {
            withdrawOffer();
        } else {
            state = QStringLiteral("ready");
            message = errorText(code);
        }
        notifyStateChanged();
    });
    return true;
}

void Service::startInstallWorker(const QJsonObject& fresh) {
    // The work item starts with the service, the installer path and the refetched offer, an empty
    // code and no file.
    InstallResult work{this, installerPath, fresh, {}, {}};
    QThread* worker = QThread::create([work]() mutable {
        // The file is opened first and its handle travels with the result. It is therefore held
        // from before the checks until launchInstaller is done with it.
        work.file = platform::DenyWriteFile::open(nativePath(work.path));
        if (!work.file) work.code = QStringLiteral("CACHE");
        // The checks run in order, and the first failure stops the rest: CACHE when the file
        // cannot be opened, then size and digest, then the signer.
        if (work.code.isEmpty() && !installerMatchesOffer(work.path, work.offer)) {
            work.code = QStringLiteral("UPDATE_HASH_MISMATCH");
        }
        // "NOT_SIGNED" is only ever let through by the verifier with an approved exception.
        if (work.code.isEmpty() &&
            work.offer.value(QLatin1String("codeSignature")).toString() == QLatin1String("VALID") &&
            !signerMatches(work.path, work.offer.value(QLatin1String("signerThumbprint")).toString())) {
            // A wrong signer is reported as a digest mismatch, so the file is deleted just like
            // one.
            work.code = QStringLiteral("UPDATE_HASH_MISMATCH");
        }
        // Posted to the application object, which outlives the service: whether
        // the service still exists is only asked on its own thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [work]() mutable { launchInstaller(std::move(work)); }, Qt::QueuedConnection);
    });
    // The thread deletes itself once its function has returned.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start(QThread::InheritPriority);
}

void Service::launchInstaller(InstallResult result) {
    // Runs on the application's thread. If the service has been destroyed, the result is dropped,
    // and the file handle with it.
    Service* service = result.service.data();
    if (!service) return;
    QString code = result.code;
    // Rechecked here because output or recording may have started while the worker ran. This
    // failure gets its own message below.
    if (code.isEmpty() && (!service->canInstall || !service->canInstall())) code = QStringLiteral("BUSY");
    // A check that finished during the worker's run may have replaced the offer.
    if (code.isEmpty() && !sameRelease(service->offer, result.offer)) code = QStringLiteral("UPDATE_RELEASE_CHANGED");
    if (code.isEmpty()) {
        const std::vector<std::string> arguments{"/EXTENSIONUPDATE=1",
                                                 "/EXTENSIONPID=" + std::to_string(platform::currentProcessId()),
                                                 "/NOCLOSEAPPLICATIONS", "/NORESTARTAPPLICATIONS", "/NORESTART"};
        // A failed shell open is reported as CANCELLED, and the verified file is kept for another
        // try.
        if (!platform::shellOpen(nativePath(result.path), arguments)) {
            code = QStringLiteral("CANCELLED");
        }
    }
    if (code.isEmpty()) {
        // On success the state stays "installing"; what happens next is up to the
        // onInstallerLaunched hook.
        if (service->onInstallerLaunched) service->onInstallerLaunched();
        return;
    }
    if (code == QLatin1String("UPDATE_HASH_MISMATCH")) {
        // A file known to be bad is never offered for install again; our own
        // handle would keep it from being deleted.
        result.file.reset();
        service->removeInstaller();
        service->state = QStringLiteral("idle");
    } else {
        // Every failure other than a mismatch keeps the verified file and returns to "ready".
        service->state = QStringLiteral("ready");
    }
    if (code == QLatin1String("BUSY")) {
        service->message = QStringLiteral("输出或录制正在运行，请停止后重试。");
    } else if (code == QLatin1String("CANCELLED")) {
        service->message = QStringLiteral("安装未启动，当前版本仍可使用。");
    } else {
        service->message = errorText(code);
    }
    service->notifyStateChanged();
}

}  // namespace tovask::updates
