#pragma once

// A small HTTPS update server on 127.0.0.1 for tests and the demo. It serves
// exactly the replies it is given, byte for byte, including the faults a test
// asks for: repeated or wrong headers, redirects, slow, stalled or oversized
// bodies. Offers can be signed at request time with a key made by the caller.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>
#include <array>
#include <functional>

namespace updateserver {

using Header = QPair<QByteArray, QByteArray>;

struct Reply {
    int status = 200;
    QList<Header> headers;  // sent verbatim and in order; repeats allowed
    QByteArray body;
    std::function<QByteArray()> makeBody;  // when set, the body is made at request time instead
    bool contentLength = true;             // add "Content-Length: <size of the body>"
    qint64 stallAfter = -1;                // send this many body bytes, then nothing while the connection lives
    int chunkBytes = 0;                    // > 0: the body goes out in pieces of this size,
    int chunkIntervalMs = 0;               // one piece every this many milliseconds

    // A body with the one Content-Type the product accepts for it.
    static Reply json(QByteArray body);
    static Reply file(QByteArray body, const QByteArray& contentType = "application/octet-stream");
};

struct ReceivedRequest {
    QByteArray method;
    QByteArray target;  // path and query as sent
    QList<Header> headers;
    QByteArray header(const QByteArray& name) const;  // first value, name without regard to case
};

class UpdateServer : public QTcpServer {
public:
    UpdateServer(const QSslCertificate& certificate, const QSslKey& key, QObject* parent = nullptr);

    // Listens on a loopback address, by default 127.0.0.1 on a port the system picks.
    bool start(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    // "https://<address>:<port>"
    QString origin() const;

    // Replies to GET requests for exactly this path and query; anything else gets 404.
    void serve(const QByteArray& target, Reply reply);
    const QList<ReceivedRequest>& requests() const { return m_requests; }
    int requestCount(const QByteArray& target) const;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
    QMap<QByteArray, Reply> m_replies;
    QList<ReceivedRequest> m_requests;
};

// Ed25519 keys and the signed offer body {"signedManifest": "<token>"}.
struct SigningKey {
    std::array<unsigned char, 32> publicKey{};
    std::array<unsigned char, 64> secretKey{};
    static SigningKey generate();
    // SubjectPublicKeyInfo PEM of the public half.
    std::string publicKeyPem() const;
};

struct OfferSigner {
    SigningKey key;
    std::string keyId;
    std::string issuer;
    std::string audience;
    // The token's claims: iat, exp = iat + lifetime, iss, aud and the manifest.
    QByteArray offerBody(const QJsonObject& manifest, qint64 issuedAt, qint64 lifetime = 300) const;
    // A reply whose offer is signed at the moment it is requested.
    Reply liveOffer(const QJsonObject& manifest) const;
};

QByteArray sha256Hex(const QByteArray& bytes);

}  // namespace updateserver
