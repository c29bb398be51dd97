/*
 * Holds the service's lifetime, TLS trust, clock and check cycle. A six-hour timer or a manual
 * call runs check. check fetches the offer address through fetchOffer, has the verifier's
 * "manifest" operation judge the body, and hands the outcome to finishCheck, which updates offer,
 * state, message and promptPending. Generation counters shared with the download and content paths
 * let cancelContentRequests make pending callbacks drop their results. withdrawOffer and
 * removeInstaller change state without notifying, so callers follow them with notifyStateChanged.
 */
#include "app/updates/update_service.h"

#include <QDateTime>
#include <QFile>
#include <QJsonValue>
#include <QNetworkReply>
#include <QTimer>

#include "app/updates/release_identity.h"
#include "app/updates/release_verifier_client.h"
#include "app/updates/update_errors.h"
#include "app/updates/update_trust_values.h"
#include "app/updates/verifier/release_setup.h"

namespace tovask::updates {
namespace {

// 6 × 60 × 60 × 1000 = 21,600,000 ms, or six hours. The first automatic check fires one interval
// after construction.
constexpr int kCheckIntervalMs = 6 * 60 * 60 * 1000;
const char kOfferPath[] = "/v1/public/product-releases/companion?contentProfile=pelquin-release-content-v1";

}  // namespace

Service::Service(const QString& cacheRoot, QObject* parent)
    : QObject(parent),
      cacheRoot(cacheRoot),
      network(this),
      m_offerAddress(QString::fromStdString(verifier::activeReleaseSetup().updateApiOrigin) +
                     QLatin1String(kOfferPath)) {
    // With no compiled-in roots, m_tls stays unset. Otherwise only these PEM roots are trusted.
    if (const QByteArray roots(update_trust::kTrustedRootsPem); !roots.isEmpty()) {
        trustOnly(QSslCertificate::fromData(roots, QSsl::Pem));
    }
    auto* checkTimer = new QTimer(this);
    checkTimer->setInterval(kCheckIntervalMs);
    connect(checkTimer, &QTimer::timeout, this, [this] { check(false); });
    checkTimer->start();
}

Service::~Service() {
    // The hooks are cleared first so that the cancellations below cannot call back into users
    // while the service is being torn down.
    onStateChanged = nullptr;
    onOfferWithdrawn = nullptr;
    cancelDownload();
    cancelContentRequests();
    // Iterates over a copy because aborting a reply can run handlers that change transfers. This
    // catches what the two cancel calls leave running, such as offer fetches owned by the service.
    for (const std::shared_ptr<Transfer>& transfer : QList(transfers)) {
        if (transfer->reply) transfer->reply->abort();
    }
    // Destroying the temporary dir removes the session's media folder.
    mediaCache.reset();
}

void Service::setTrustedCertificatesForTesting(const QList<QSslCertificate>& roots) {
    trustOnly(roots);
}

void Service::trustOnly(const QList<QSslCertificate>& roots) {
    // Starts from the defaults so that only the CA list differs. The given roots replace the
    // system ones rather than adding to them.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(roots);
    m_tls = tls;
}

void Service::setTimeLimitsForTesting(int inactivityMs, int memoryMs, int fileMs) {
    m_inactivityMs = inactivityMs;
    m_memoryLimitMs = memoryMs;
    m_fileLimitMs = fileMs;
}

void Service::setClockForTesting(std::function<qint64()> unixSeconds) {
    m_clock = std::move(unixSeconds);
}

qint64 Service::nowSeconds() const {
    // A test clock, when set, replaces the system time, both for the manifest's now and for
    // document expiry.
    return m_clock ? m_clock() : QDateTime::currentSecsSinceEpoch();
}

void Service::notifyStateChanged() {
    if (onStateChanged) onStateChanged();
}

void Service::fetchOffer(QObject* context, OfferCallback done) {
    // Size -1, no digest and no cache path: the offer body is read into memory with no size or
    // digest expectation and judged by the verifier alone.
    startTransfer(m_offerAddress, QStringLiteral("application/json; charset=utf-8"), -1, {}, {}, context,
                  [this, done](const QByteArray& body, const QString& code) {
                      if (!code.isEmpty()) {
                          done({}, code);
                          return;
                      }
                      const QJsonObject response =
                          callReleaseVerifier({{QStringLiteral("op"), QStringLiteral("manifest")},
                                               {QStringLiteral("bytes"), QString::fromLatin1(body.toBase64())},
                                               {QStringLiteral("now"), nowSeconds()}});
                      const QString error = response.value(QLatin1String("ok")).toBool()
                                                ? QString()
                                                : response.value(QLatin1String("error")).toString();
                      done(response.value(QLatin1String("value")).toObject(), error);
                  },
                  {});
}

void Service::check(bool manual) {
    // Checks never overlap with one another, with a download or with an install. Both "idle" and
    // "ready" may check.
    if (state == QLatin1String("checking") || state == QLatin1String("downloading") ||
        state == QLatin1String("installing")) {
        return;
    }
    state = QStringLiteral("checking");
    message.clear();
    notifyStateChanged();
    fetchOffer(this,
               [this, manual](const QJsonObject& fresh, const QString& code) { finishCheck(manual, fresh, code); });
}

void Service::finishCheck(bool manual, const QJsonObject& fresh, QString code) {
    // A kept installer keeps the service "ready" across checks; the branches below may still drop
    // it.
    state = installerPath.isEmpty() ? QStringLiteral("idle") : QStringLiteral("ready");
    const QLatin1String kVersion("version");
    // Guards against going backward. With an offer held, a lower fresh version is refused: held
    // 1.0.3 against fresh 1.0.2 gives -1. An unparsable fresh version gives an empty list, which
    // orders below any parsable held one. An equal version and build with any other identity key
    // differing is refused too.
    if (code.isEmpty() && !offer.isEmpty()) {
        const int order = compareVersionParts(versionParts(fresh.value(kVersion).toString()),
                                              versionParts(offer.value(kVersion).toString()));
        if (order < 0) {
            code = QStringLiteral("UPDATE_RELEASE_CHANGED");
        } else if (order == 0 &&
                   fresh.value(QLatin1String("buildRevision")) == offer.value(QLatin1String("buildRevision"))) {
            // The same version and build can only ever be the same release.
            if (!sameRelease(offer, fresh)) code = QStringLiteral("UPDATE_RELEASE_CHANGED");
        }
    }
    if (code.isEmpty()) {
        // "same" means every identity key matches. In that case the offer counts as withdrawn only
        // when its descriptor changed, which tells content views their release notes are stale.
        const bool same = !offer.isEmpty() && sameRelease(offer, fresh);
        bool withdrawn = false;
        if (same) {
            withdrawn = offer.value(QLatin1String("descriptor")) != fresh.value(QLatin1String("descriptor"));
        } else {
            // A different release makes any installer downloaded for the old one useless.
            removeInstaller();
            state = QStringLiteral("idle");
            withdrawn = true;
        }
        if (withdrawn) {
            if (onOfferWithdrawn) onOfferWithdrawn();
            cancelContentRequests();
        }
        offer = fresh;
        // An automatic check that finds the same release again does not prompt. A manual check
        // does, and so does a new release, provided it is newer than the running one.
        promptPending = isNewerRelease(offer) && (manual || !same);
        message = isNewerRelease(offer) ? QStringLiteral("发现新版本") : QStringLiteral("暂无比当前版本更新的发布。");
    } else if (code == QLatin1String("UPDATE_NOT_PUBLISHED")) {
        withdrawOffer();
    } else {
        // Failures of automatic checks stay silent, and the previous offer is kept.
        message = manual ? errorText(code) : QString();
    }
    notifyStateChanged();
}

void Service::removeInstaller() {
    // The result of QFile::remove is not checked; the path is cleared either way.
    if (!installerPath.isEmpty()) QFile::remove(installerPath);
    installerPath.clear();
}

void Service::cancelContentRequests() {
    // Bumping the generation makes document and media callbacks already in flight drop their
    // results.
    ++contentGeneration;
    for (const std::shared_ptr<Transfer>& transfer : QList(transfers)) {
        // Skips transfers owned by the service itself, such as the installer download and its
        // offer fetches, and transfers whose reply is already gone.
        if (transfer->context == this || !transfer->reply) continue;
        transfer->error = QStringLiteral("CANCELLED");
        if (transfer->file) {
            // cancelWriting keeps the partial content from replacing the target file.
            transfer->file->cancelWriting();
            transfer->file.reset();
        }
        transfer->reply->abort();
    }
    // The session folder goes with it; the next media call creates a fresh one.
    mediaCache.reset();
}

void Service::withdrawOffer() {
    // Does not notify; callers follow it with notifyStateChanged.
    if (onOfferWithdrawn) onOfferWithdrawn();
    cancelContentRequests();
    removeInstaller();
    offer = {};
    promptPending = false;
    state = QStringLiteral("idle");
    message = errorText(QStringLiteral("UPDATE_NOT_PUBLISHED"));
}

}  // namespace tovask::updates
