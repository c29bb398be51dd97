// The one HTTPS GET of the update feature: every byte from the update server
// passes these checks before anything else sees it.

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "app/updates/update_service.h"

namespace tovask::updates {
namespace {

// Each readyRead drains the reply in reads of at most this many bytes, and the same value caps the
// reply's read buffer, so the data held per transfer stays bounded.
constexpr qint64 kChunkBytes = 65536;
// Body cap used when the caller passes a negative expected size: 131072 bytes pass, and reaching
// 131073 fails the transfer with CONTENT_INTEGRITY.
constexpr qint64 kUnknownSizeLimit = 131072;

// True only for a non-empty run of ASCII digits, so signs, spaces and other characters in
// Content-Length are refused and only plain digits reach toLongLong below.
bool isDecimal(const QByteArray& text) {
    if (text.isEmpty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Exactly one Content-Type equal to `accept`, at most one Content-Encoding and
// that "identity", at most one Content-Length and that digits equal to the
// expected size. Qt joins repeated headers into one value with ", ", which these
// exact comparisons refuse as well.
bool headersAcceptable(const QNetworkReply& reply, const QString& accept, qint64 expectedSize) {
    // The counters record how many times each header occurs, so a repeated header fails the final
    // check even when every copy holds an acceptable value.
    int types = 0;
    int encodings = 0;
    int lengths = 0;
    for (const auto& [name, value] : reply.rawHeaderPairs()) {
        if (name.compare("Content-Type", Qt::CaseInsensitive) == 0) {
            ++types;
            if (value != accept.toUtf8()) return false;
        } else if (name.compare("Content-Encoding", Qt::CaseInsensitive) == 0) {
            ++encodings;
            // An empty Content-Encoding is tolerated but still counted toward the limit of one.
            if (!value.isEmpty() && value != "identity") return false;
        } else if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            ++lengths;
            // An empty Content-Length counts toward the limit of one and is otherwise ignored.
            if (value.isEmpty()) continue;
            if (!isDecimal(value)) return false;
            bool ok = false;
            const qint64 length = value.toLongLong(&ok);
            // ok is false when the digits overflow qint64. With a negative expected size any
            // decimal length passes here, and the size cap in readTransferData bounds the body
            // instead.
            if (!ok || (expectedSize >= 0 && length != expectedSize)) return false;
        }
    }
    return types == 1 && encodings <= 1 && lengths <= 1;
}

// The first recorded code wins, so the NETWORK set after an abort cannot hide an earlier, more
// specific cause.
void setError(Service::Transfer& transfer, const QString& code) {
    if (transfer.error.isEmpty()) transfer.error = code;
}

}  // namespace

// The caller hears the result through done(body, error), with an empty error on success. The body
// is filled only when cachePath is empty; otherwise bytes go to a QSaveFile that is committed only
// after every check passes.
void Service::startTransfer(const QString& address, const QString& accept, qint64 expectedSize,
                            const QString& expectedSha256, const QString& cachePath, QObject* context, Completion done,
                            Progress progress) {
    auto transfer = std::make_shared<Transfer>();
    transfer->context = context;
    transfer->expectedSize = expectedSize;
    transfer->accept = accept;
    transfer->expectedSha256 = expectedSha256;
    transfer->cachePath = cachePath;
    // QSaveFile writes to a temporary file and replaces cachePath only on commit, so a failed
    // transfer leaves an existing cache file as it was.
    if (!cachePath.isEmpty()) {
        transfer->file = std::make_unique<QSaveFile>(cachePath);
        if (!transfer->file->open(QIODevice::WriteOnly)) {
            // This failure is reported synchronously from inside startTransfer, before any request
            // is made or any transfer is registered.
            if (done) done({}, QStringLiteral("CACHE"));
            return;
        }
    }

    QNetworkRequest request(QUrl(address, QUrl::TolerantMode));
    // Asking for identity encoding matches the header check, which refuses any other
    // Content-Encoding.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setRawHeader("Accept", accept.toUtf8());
    // Redirects are not followed; a 3xx response is refused by the status check in
    // readTransferData as NETWORK.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // No cookies are loaded or saved, and cached credentials are not reused for this request.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    // The inactivity timeout is separate from the overall deadline set further below.
    request.setTransferTimeout(m_inactivityMs);
    if (m_tls) request.setSslConfiguration(*m_tls);

    QNetworkReply* reply = network.get(request);
    transfer->reply = reply;
    reply->setReadBufferSize(kChunkBytes);
    // The list holds one owner of the Transfer, alongside the lambdas below; finishTransfer
    // removes this entry.
    transfers.append(transfer);

    if (context) {
        // The connection has reply as its receiver, so it ends when the reply is deleted. Clearing
        // context suppresses progress and done; the abort makes the reply emit finished, and
        // finishTransfer then cleans up.
        connect(context, &QObject::destroyed, reply, [transfer] {
            // A widget being destroyed may still answer to a guarded pointer.
            transfer->context = nullptr;
            if (transfer->reply) transfer->reply->abort();
        });
    }
    // Overall deadline: m_memoryLimitMs for in-memory bodies and m_fileLimitMs for cached files.
    // The timer is tied to reply, so it cannot fire after the reply is deleted, and the finished
    // check skips transfers that have already settled.
    QTimer::singleShot(cachePath.isEmpty() ? m_memoryLimitMs : m_fileLimitMs, reply, [transfer] {
        if (transfer->reply && !transfer->finished) {
            setError(*transfer, QStringLiteral("NETWORK"));
            transfer->reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this,
            [this, transfer, progress] { readTransferData(transfer, progress); });
    connect(reply, &QNetworkReply::finished, this,
            [this, transfer, done, progress] { finishTransfer(transfer, done, progress); });
}

// Runs on every readyRead and once more from finishTransfer, checking status and headers on each
// call. Once an error is set it returns at once, so bytes arriving after a failure are dropped.
void Service::readTransferData(const std::shared_ptr<Transfer>& transfer, const Progress& progress) {
    QNetworkReply* reply = transfer->reply;
    if (!reply || !transfer->error.isEmpty()) return;

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // 404 and 410 become CONTENT_UNAVAILABLE; every other status, including a 3xx or a missing
    // status read as 0, becomes NETWORK.
    if (status != 200) {
        setError(*transfer,
                 status == 404 || status == 410 ? QStringLiteral("CONTENT_UNAVAILABLE") : QStringLiteral("NETWORK"));
        reply->abort();
        return;
    }
    if (!headersAcceptable(*reply, transfer->accept, transfer->expectedSize)) {
        setError(*transfer, QStringLiteral("CONTENT_INTEGRITY"));
        reply->abort();
        return;
    }

    // For example, an expected size of 5000 gives a limit of 5000, and -1 gives 131072.
    const qint64 limit = transfer->expectedSize >= 0 ? transfer->expectedSize : kUnknownSizeLimit;
    while (transfer->reply && reply->bytesAvailable() > 0) {
        const QByteArray chunk = reply->read(kChunkBytes);
        if (chunk.isEmpty()) break;
        transfer->received += chunk.size();
        // The check runs before hashing or storing, so the chunk that crosses the limit is never
        // kept. For example, with a limit of 5000, chunks of 4096 and 1000 reach 5096 and are
        // refused.
        if (transfer->received > limit) {
            setError(*transfer, QStringLiteral("CONTENT_INTEGRITY"));
            reply->abort();
            return;
        }
        // The digest covers exactly the bytes that are stored, in the order they arrived.
        transfer->hash.addData(chunk);
        if (transfer->file) {
            if (transfer->file->write(chunk) != chunk.size()) {
                setError(*transfer, QStringLiteral("CACHE"));
                reply->abort();
                return;
            }
        } else {
            transfer->body.append(chunk);
        }
        // Progress stops once context is cleared; the total passed may be negative when the size
        // is unknown.
        if (progress && transfer->context) progress(transfer->received, transfer->expectedSize);
    }
}

void Service::finishTransfer(const std::shared_ptr<Transfer>& transfer, const Completion& done,
                             const Progress& progress) {
    QNetworkReply* reply = transfer->reply;
    // Aborting below ends here again; the first pass settles the result.
    if (transfer->finished) return;
    transfer->finished = true;
    // Drains data that arrived after the last readyRead. For a response that never emitted
    // readyRead, such as an empty body, this is also where status and headers get checked.
    if (transfer->error.isEmpty() && reply && reply->error() == QNetworkReply::NoError) {
        readTransferData(transfer, progress);
    }
    // Any reply error, such as an abort, a timeout or a connection or TLS failure, becomes NETWORK
    // unless a more specific cause was already recorded.
    if (transfer->error.isEmpty() && (!reply || reply->error() != QNetworkReply::NoError)) {
        setError(*transfer, QStringLiteral("NETWORK"));
    }
    if (transfer->error.isEmpty()) {
        // For example, an expected size of 5000 with 4999 bytes received gives CONTENT_INTEGRITY.
        // toHex yields lowercase hex, so the digest matches only a lowercase expectedSha256.
        const bool sizeWrong = transfer->expectedSize >= 0 && transfer->received != transfer->expectedSize;
        const bool digestWrong = !transfer->expectedSha256.isEmpty() &&
                                 QString::fromLatin1(transfer->hash.result().toHex()) != transfer->expectedSha256;
        if (sizeWrong || digestWrong) setError(*transfer, QStringLiteral("CONTENT_INTEGRITY"));
    }
    // Commit happens only after the size and digest checks pass; an uncommitted QSaveFile is
    // discarded when the Transfer is destroyed.
    if (transfer->error.isEmpty() && transfer->file && !transfer->file->commit()) {
        setError(*transfer, QStringLiteral("CACHE"));
    }
    transfers.removeAll(transfer);
    // deleteLater is used because this runs inside the reply's own finished signal.
    if (reply) reply->deleteLater();
    // done is called only while context is set, so it is skipped when the context was destroyed or
    // was null from the start.
    if (transfer->context && done) done(transfer->body, transfer->error);
}

}  // namespace tovask::updates
