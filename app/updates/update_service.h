#pragma once

// The one object of the program that knows about releases: it holds the latest
// verified release offer, checks for newer ones, serves the release-notes
// document, and downloads and starts a new release's installer. GUI thread
// only, apart from the install worker; it declares no signals and talks to its
// users through std::function hooks.

#include <QByteArray>
#include <QCryptographicHash>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;

namespace platform {
class DenyWriteFile;
}

namespace tovask::updates {

class Service : public QObject {
public:
    // One HTTPS GET of the update feature, shared between the running list and its handlers.
    struct Transfer {
        QPointer<QNetworkReply> reply;
        QPointer<QObject> context;
        QString error;  // the first code set wins
        QString cachePath;
        QString accept;
        QString expectedSha256;
        qint64 expectedSize = -1;
        qint64 received = 0;
        QByteArray body;
        std::unique_ptr<QSaveFile> file;
        QCryptographicHash hash{QCryptographicHash::Sha256};
        bool finished = false;
    };
    using Completion = std::function<void(QByteArray body, QString code)>;
    using Progress = std::function<void(qint64 received, qint64 expected)>;
    using OfferCallback = std::function<void(QJsonObject offer, QString code)>;
    using DocumentCallback = std::function<void(QJsonObject document, QString code)>;
    using MediaCallback = std::function<void(QString path, QString code)>;

    Service(const QString& cacheRoot, QObject* parent);
    ~Service() override;
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    void check(bool manual);
    void fetchOffer(QObject* context, OfferCallback done);
    void cancelContentRequests();
    void withdrawOffer();
    void download();
    void cancelDownload();
    bool install();
    void document(QObject* context, DocumentCallback done);
    // A release picture or video in the media cache of this showing of the
    // update dialog, fetched at most two at a time; an empty code means the
    // file at the path is complete and verified.
    void media(const QJsonObject& resource, QObject* context, MediaCallback done, Progress progress);

    // Streams one GET into memory or into a cache file, enforcing the media
    // type, size and digest. The completion runs once while the context lives
    // (immediately with "CACHE" when the cache file cannot be opened).
    void startTransfer(const QString& address, const QString& accept, qint64 expectedSize,
                       const QString& expectedSha256, const QString& cachePath, QObject* context, Completion done,
                       Progress progress);

    // The address every offer is fetched from.
    QString offerAddress() const { return m_offerAddress; }

    // Test hooks: the only roots this service's TLS connections trust, the
    // time limits in milliseconds (inactivity, a transfer into memory, one into
    // a file) and the clock in Unix seconds.
    void setTrustedCertificatesForTesting(const QList<QSslCertificate>& roots);
    void setTimeLimitsForTesting(int inactivityMs, int memoryMs, int fileMs);
    void setClockForTesting(std::function<qint64()> unixSeconds);

    QJsonObject offer;
    QString state = QStringLiteral("idle");
    QString message;
    qint64 receivedBytes = 0;
    bool promptPending = false;
    std::function<void()> onStateChanged;
    std::function<bool()> canInstall;
    std::function<void()> onInstallerLaunched;
    std::function<void()> onOfferWithdrawn;
    QString cacheRoot;
    QString installerPath;
    QNetworkAccessManager network;
    QList<std::shared_ptr<Transfer>> transfers;
    std::unique_ptr<QTemporaryDir> mediaCache;
    quint32 contentGeneration = 0;
    quint32 downloadGeneration = 0;

    // What the install worker hands back to the service's thread.
    struct InstallResult {
        QPointer<Service> service;
        QString path;
        QJsonObject offer;
        QString code;
        std::shared_ptr<platform::DenyWriteFile> file;
    };

private:
    void notifyStateChanged();
    // Replaces the system's roots for this service's connections.
    void trustOnly(const QList<QSslCertificate>& roots);
    void finishCheck(bool manual, const QJsonObject& fresh, QString code);
    void readTransferData(const std::shared_ptr<Transfer>& transfer, const Progress& progress);
    void finishTransfer(const std::shared_ptr<Transfer>& transfer, const Completion& done, const Progress& progress);
    void removeInstaller();
    void startInstallWorker(const QJsonObject& fresh);
    static void launchInstaller(InstallResult result);
    qint64 nowSeconds() const;

    QString m_offerAddress;
    std::optional<QSslConfiguration> m_tls;
    int m_inactivityMs = 15000;
    int m_memoryLimitMs = 15000;
    int m_fileLimitMs = 90000;
    std::function<qint64()> m_clock;
};

// True when the file has the offer's exact size and SHA-256. Thread-safe.
bool installerMatchesOffer(const QString& path, const QJsonObject& offer);
// True when the file carries a valid Authenticode signature whose signing
// certificate has this SHA-1 thumbprint (letter case ignored). Thread-safe.
bool signerMatches(const QString& path, const QString& thumbprint);

}  // namespace tovask::updates
