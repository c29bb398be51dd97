/*
 * Runs a loopback HTTPS server that answers GET requests with replies registered beforehand, and
 * signs update offers with Ed25519. incomingConnection wraps each accepted socket in TLS and hands
 * it to a Connection. The Connection's route records every request in m_requests and looks up its
 * target in m_replies. Connection parses the request head, asks the route for a reply, then writes
 * the status line, the headers and the body, optionally in timed chunks or stopping early to
 * stall. OfferSigner builds a compact EdDSA JWT whose claims carry the manifest, and liveOffer
 * defers the signing to request time so that iat is current.
 */
#include "tools/update_server/update_server.h"

#include <sodium.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>
#include <memory>
#include <stdexcept>

namespace updateserver {
namespace {

// Unknown codes get the generic phrase "Status"; the number itself is still sent exactly as given.
QByteArray reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 410:
            return "Gone";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// One connection: reads one request, writes the scripted reply, closes.
class Connection : public QObject {
public:
    // The Connection is a child of the server and the socket a child of the Connection, so
    // deleting the Connection also frees the socket.
    Connection(QSslSocket* socket, UpdateServer* server,
               std::function<std::optional<Reply>(const ReceivedRequest&)> route)
        : QObject(server), m_socket(socket), m_route(std::move(route)) {
        socket->setParent(this);
        connect(socket, &QSslSocket::readyRead, this, [this] { onReadable(); });
        // Either a disconnect or any socket error ends the Connection through deleteLater.
        connect(socket, &QSslSocket::disconnected, this, [this] { deleteLater(); });
        connect(socket, &QSslSocket::errorOccurred, this, [this] { deleteLater(); });
    }

private:
    void onReadable() {
        // Only one request is answered per connection; later bytes are read and dropped.
        if (m_answered) {
            m_socket->readAll();
            return;
        }
        m_buffer += m_socket->readAll();
        // The head is complete only at the blank line; until then, bytes gather in m_buffer across
        // readyRead calls. Any request body is ignored.
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        m_answered = true;
        ReceivedRequest request;
        // Splitting on '\n' leaves a trailing '\r' on each line, which trimmed() then removes from
        // the request line and from header names and values.
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        // For example, "GET /offer?x=1 HTTP/1.1" gives method "GET" and target "/offer?x=1";
        // missing parts stay empty.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // Lines without a colon, or starting with one, are skipped.
            if (colon > 0) request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
        }
        // A route that returns nothing becomes a 404 with no headers and an empty body.
        std::optional<Reply> reply = m_route(request);
        if (!reply) {
            reply = Reply{};
            reply->status = 404;
        }
        send(*reply);
    }

    void send(const Reply& reply) {
        // makeBody takes precedence over body, so a live offer is produced once per request.
        m_body = reply.makeBody ? reply.makeBody() : reply.body;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
        for (const Header& header : reply.headers) head += header.first + ": " + header.second + "\r\n";
        // Content-Length counts the whole body even when stallAfter sends less, so the client
        // keeps waiting for the rest.
        if (reply.contentLength) head += "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        m_socket->write(head);
        // For example, a body of 1000 bytes with stallAfter 300 and chunkBytes 100 sends three
        // pieces, then stops with the connection open. A negative stallAfter means the whole body.
        m_limit = reply.stallAfter >= 0 ? std::min<qint64>(reply.stallAfter, m_body.size()) : m_body.size();
        // Without a chunk size, the whole body goes out in one write.
        m_chunk = reply.chunkBytes > 0 ? reply.chunkBytes : m_body.size();
        m_interval = reply.chunkIntervalMs;
        sendMore();
    }

    void sendMore() {
        // Each call sends at most one chunk, and the next call is scheduled m_interval ms later.
        const qint64 piece = std::min<qint64>(m_chunk, m_limit - m_sent);
        if (piece > 0) {
            m_socket->write(m_body.constData() + m_sent, piece);
            m_sent += piece;
        }
        if (m_sent < m_limit) {
            QTimer::singleShot(m_interval, this, [this] { sendMore(); });
        } else if (m_limit == m_body.size()) {
            m_socket->disconnectFromHost();
        }
        // A stalled reply keeps its connection open and silent until the client gives up.
    }

    QSslSocket* m_socket;
    std::function<std::optional<Reply>(const ReceivedRequest&)> m_route;
    QByteArray m_buffer;
    bool m_answered = false;
    QByteArray m_body;
    qint64 m_sent = 0;
    qint64 m_limit = 0;
    qint64 m_chunk = 0;
    int m_interval = 0;
};

std::string base64(const unsigned char* bytes, size_t size, int variant) {
    // The encoded length includes room for a terminating NUL, so after encoding the string is cut
    // at the first NUL.
    std::string out(sodium_base64_ENCODED_LEN(size, variant), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes, size, variant);
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

// JWT segments use URL-safe base64 without padding.
std::string base64url(const std::string& bytes) {
    return base64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                  sodium_base64_VARIANT_URLSAFE_NO_PADDING);
}

}  // namespace

Reply Reply::json(QByteArray body) {
    Reply reply;
    reply.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    reply.body = std::move(body);
    return reply;
}

Reply Reply::file(QByteArray body, const QByteArray& contentType) {
    Reply reply;
    reply.headers = {{"Content-Type", contentType}};
    reply.body = std::move(body);
    return reply;
}

QByteArray ReceivedRequest::header(const QByteArray& name) const {
    for (const Header& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    }
    return {};
}

UpdateServer::UpdateServer(const QSslCertificate& certificate, const QSslKey& key, QObject* parent)
    : QTcpServer(parent), m_certificate(certificate), m_key(key) {}

bool UpdateServer::start(const QHostAddress& address, quint16 port) {
    // Addresses that are not loopback are refused before listening.
    return address.isLoopback() && listen(address, port);
}

QString UpdateServer::origin() const {
    // Meaningful after start; with port 0, serverPort reports the port the system picked.
    return QStringLiteral("https://%1:%2").arg(serverAddress().toString()).arg(serverPort());
}

void UpdateServer::serve(const QByteArray& target, Reply reply) {
    // Registering the same target again replaces the earlier reply.
    m_replies.insert(target, std::move(reply));
}

int UpdateServer::requestCount(const QByteArray& target) const {
    int count = 0;
    // Counts only exact target matches, query included.
    for (const ReceivedRequest& request : m_requests) count += request.target == target ? 1 : 0;
    return count;
}

void UpdateServer::incomingConnection(qintptr descriptor) {
    auto* socket = new QSslSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    socket->setProtocol(QSsl::TlsV1_2OrLater);
    // Every request is recorded, including those answered with 404; methods other than GET get 404
    // even on a served target.
    new Connection(socket, this, [this](const ReceivedRequest& request) -> std::optional<Reply> {
        m_requests.append(request);
        const auto it = m_replies.constFind(request.target);
        if (request.method != "GET" || it == m_replies.constEnd()) return std::nullopt;
        return *it;
    });
    // Encryption starts only after the Connection has connected its signals, so no readyRead is
    // missed.
    socket->startServerEncryption();
}

SigningKey SigningKey::generate() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    SigningKey key;
    crypto_sign_keypair(key.publicKey.data(), key.secretKey.data());
    return key;
}

std::string SigningKey::publicKeyPem() const {
    // SubjectPublicKeyInfo: SEQUENCE { SEQUENCE { OID 1.3.101.112 } BIT STRING key }
    std::string der("\x30\x2a\x30\x05\x06\x03\x2b\x65\x70\x03\x21\x00", 12);
    der.append(reinterpret_cast<const char*>(publicKey.data()), publicKey.size());
    return "-----BEGIN PUBLIC KEY-----\n" +
           base64(reinterpret_cast<const unsigned char*>(der.data()), der.size(), sodium_base64_VARIANT_ORIGINAL) +
           "\n-----END PUBLIC KEY-----\n";
}

QByteArray OfferSigner::offerBody(const QJsonObject& manifest, qint64 issuedAt, qint64 lifetime) const {
    const QJsonObject header{{"alg", "EdDSA"}, {"kid", QString::fromStdString(keyId)}, {"typ", "JWT"}};
    const QJsonObject claims{{"iat", issuedAt},
                             {"exp", issuedAt + lifetime},
                             {"iss", QString::fromStdString(issuer)},
                             {"aud", QString::fromStdString(audience)},
                             {"manifest", manifest}};
    // Header and claims are serialised compactly and each base64url-encoded; the signature covers
    // exactly "header.claims" as sent.
    const std::string signingInput = base64url(QJsonDocument(header).toJson(QJsonDocument::Compact).toStdString()) +
                                     "." +
                                     base64url(QJsonDocument(claims).toJson(QJsonDocument::Compact).toStdString());
    unsigned char signature[crypto_sign_BYTES];
    // The detached signature is 64 bytes and becomes the token's third segment.
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(signingInput.data()),
                         signingInput.size(), key.secretKey.data());
    const std::string token =
        signingInput + "." + base64(signature, sizeof signature, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return QJsonDocument(QJsonObject{{"signedManifest", QString::fromStdString(token)}}).toJson(QJsonDocument::Compact);
}

Reply OfferSigner::liveOffer(const QJsonObject& manifest) const {
    Reply reply = Reply::json({});
    // The signer is copied into the closure, so the reply can outlive this OfferSigner.
    const OfferSigner signer = *this;
    // Each request signs again with the current time and the default 300-second lifetime, so a
    // fetched offer expires five minutes after it was served.
    reply.makeBody = [signer, manifest] { return signer.offerBody(manifest, QDateTime::currentSecsSinceEpoch()); };
    return reply;
}

QByteArray sha256Hex(const QByteArray& bytes) {
    // Gives 64 lowercase hex characters.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

}  // namespace updateserver
