/*
 * Exercises the service's startTransfer against the local server. The cases cover header, status
 * and size rules, the request's own headers, body limits, time limits, cache files, cancellation
 * through a context object, and certificate trust. TransferTest::run starts one transfer and runs
 * the event loop until its completion callback fires. It then checks that the service's transfers
 * list is empty again, so every case also shows that a finished transfer removes itself. An empty
 * code means success; any other outcome is a code string.
 */
#include <QFile>
#include <QTest>

#include "tests/app/updates/service/update_test_support.h"

namespace updatetest {
namespace {

using updateserver::Reply;

// The exact type string expected by default; the cases below show that its blank and charset
// parameter must be spelled exactly like this.
constexpr char kJson[] = "application/json; charset=utf-8";

// done is set only by the completion callback, so it tells a real answer apart from a timeout.
struct Outcome {
    bool done = false;
    QByteArray body;
    QString code;
};

class TransferTest : public UpdateServiceTest {
protected:
    // A size of -1 means no expected size. An empty sha and an empty cachePath ask for the body in
    // memory rather than in a file.
    Outcome run(const QByteArray& target, const QString& accept = QString::fromLatin1(kJson), qint64 size = -1,
                const QString& sha = {}, const QString& cachePath = {}) {
        Outcome outcome;
        QObject context;
        // The last argument is an empty progress callback; only completion is observed here.
        service->startTransfer(server.origin() + QString::fromUtf8(target), accept, size, sha, cachePath, &context,
                               [&](QByteArray body, QString code) {
                                   outcome = {true, body, code};
                               },
                               {});
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.done; }, 20000)) << target.constData();
        EXPECT_TRUE(service->transfers.isEmpty());
        return outcome;
    }

    // Created after the base fixture is built, so it already trusts the test CA;
    // UntrustedCertificateIsRefused replaces it.
    std::unique_ptr<tovask::updates::Service> service = makeService();
};

// Gives a reply with exactly these headers and body, with no Content-Type unless the list has one;
// other fields keep Reply's defaults.
Reply withHeaders(QList<updateserver::Header> headers, QByteArray body = "{}") {
    Reply reply;
    reply.headers = std::move(headers);
    reply.body = std::move(body);
    return reply;
}

// Like withHeaders, but with the given status code and an empty body by default.
Reply status(int code, QList<updateserver::Header> headers = {}, QByteArray body = {}) {
    Reply reply = withHeaders(std::move(headers), std::move(body));
    reply.status = code;
    return reply;
}

// 131072 bytes is the accepted size limit for a JSON body: the 131072-byte case passes and one
// more byte fails. For the expected-size cases, "{}" is 2 bytes, so an expected size of 2 passes
// and 3 fails.
TEST_F(TransferTest, HeaderStatusAndSizeRulesGiveTheirCodes) {
    const QByteArray json = kJson;
    const QByteArray limitBody(131072, 'x');
    struct Case {
        const char* name;
        Reply reply;
        QString code;
        qint64 size = -1;
    } cases[] = {
        {"exact type", Reply::json("{}"), ""},
        {"no blank after the semicolon", withHeaders({{"Content-Type", "application/json;charset=utf-8"}}),
         "CONTENT_INTEGRITY"},
        {"type without charset", withHeaders({{"Content-Type", "application/json"}}), "CONTENT_INTEGRITY"},
        {"two content types", withHeaders({{"Content-Type", json}, {"content-type", json}}), "CONTENT_INTEGRITY"},
        {"no content type", withHeaders({}), "CONTENT_INTEGRITY"},
        {"gzip", withHeaders({{"Content-Type", json}, {"Content-Encoding", "gzip"}}), "CONTENT_INTEGRITY"},
        {"identity", withHeaders({{"Content-Type", json}, {"Content-Encoding", "identity"}}), ""},
        {"131072 bytes", Reply::json(limitBody), ""},
        {"131073 bytes", Reply::json(limitBody + "x"), "CONTENT_INTEGRITY"},
        {"redirect to the right content", status(302, {{"Location", "/ok"}, {"Content-Type", json}}), "NETWORK"},
        {"moved permanently", status(301, {{"Location", "/ok"}}), "NETWORK"},
        {"gone with a body", status(410, {{"Content-Type", json}}, "{\"gone\":1}"), "CONTENT_UNAVAILABLE"},
        {"not found with a body", status(404, {{"Content-Type", "text/html"}}, "<p>none</p>"), "CONTENT_UNAVAILABLE"},
        {"server error", status(500, {}, "boom"), "NETWORK"},
        {"length differs from the expected size", Reply::json("{}"), "CONTENT_INTEGRITY", 3},
        {"right expected size", Reply::json("{}"), "", 2},
    };
    server.serve("/ok", Reply::json("{}"));
    int index = 0;
    for (const Case& c : cases) {
        // Each case gets its own target, /case0, /case1 and so on, so a reply set for one case can
        // never answer another.
        const QByteArray target = "/case" + QByteArray::number(index++);
        server.serve(target, c.reply);
        const Outcome outcome = run(target, QString::fromLatin1(kJson), c.size);
        EXPECT_EQ(outcome.code, c.code) << c.name;
        // The body is compared only on success, because failing cases need not hand back the
        // served bytes.
        if (c.code.isEmpty()) {
            EXPECT_EQ(outcome.body, c.reply.body) << c.name;
        }
    }
    // Only the redirects' own addresses were asked for: redirects are never followed.
    EXPECT_EQ(server.requestCount("/ok"), 0);
}

// Exactly one request reaches the server; it names the single JSON type, asks for identity
// encoding and carries no cookie.
TEST_F(TransferTest, RequestAsksForIdentityEncodingAndTheOneType) {
    server.serve("/doc", Reply::json("{}"));
    ASSERT_EQ(run("/doc").code, "");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].header("Accept"), kJson);
    EXPECT_EQ(server.requests()[0].header("Accept-Encoding"), "identity");
    EXPECT_EQ(server.requests()[0].header("Cookie"), "");
}

// Served without a length, so the service cannot refuse the body up front. It has to stop reading
// at 131072 bytes, and any body handed back with the failure stays within that limit.
TEST_F(TransferTest, OversizedBodyIsCutAtItsLimit) {
    Reply reply = Reply::json(QByteArray(4 * 131072, 'x'));
    reply.contentLength = false;  // the body ends when the connection closes
    server.serve("/big", reply);
    const Outcome outcome = run("/big");
    EXPECT_EQ(outcome.code, "CONTENT_INTEGRITY");
    EXPECT_LE(outcome.body.size(), 131072);
}

TEST_F(TransferTest, StalledAndEndlessBodiesEndWithNetwork) {
    // Shortens the service's time limits so the two cases below end within seconds.
    service->setTimeLimitsForTesting(300, 1500, 1500);
    Reply stalled = Reply::json(QByteArray(1000, 'x'));
    stalled.stallAfter = 10;
    server.serve("/stalled", stalled);
    EXPECT_EQ(run("/stalled").code, "NETWORK");

    // Data keeps moving, but the whole transfer takes longer than its limit.
    Reply slow = Reply::file(QByteArray(1000, 'x'));
    // 1000 bytes in 10-byte chunks every 50 ms take about 100 × 50 = 5000 ms. Data never pauses
    // long, but the whole transfer runs well past the shortened limit of 1500 ms.
    slow.chunkBytes = 10;
    slow.chunkIntervalMs = 50;
    server.serve("/slow", slow);
    const QString path = QString::fromStdString((env.temp() / "slow.bin").string());
    EXPECT_EQ(run("/slow", "application/octet-stream", 1000, {}, path).code, "NETWORK");
    // The partly written cache file must be gone after the failure.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(TransferTest, CacheFileAppearsOnlyWhenSizeAndDigestAreRight) {
    const QByteArray bytes(200000, 'i');
    const QString sha = QString::fromLatin1(updateserver::sha256Hex(bytes));
    const QString path = QString::fromStdString((env.temp() / "installer.exe").string());
    QByteArray tampered = bytes;
    // Same length as the expected bytes, with one byte changed, so the size check passes and only
    // the SHA-256 digest can catch the change.
    tampered[150000] = 'j';
    server.serve("/tampered", Reply::file(tampered));
    EXPECT_EQ(run("/tampered", "application/octet-stream", bytes.size(), sha, path).code, "CONTENT_INTEGRITY");
    EXPECT_FALSE(QFile::exists(path));

    // Without a Content-Length the right bytes are still accepted, because size and digest are
    // checked on what arrives. A transfer into a file answers with an empty body.
    Reply noLength = Reply::file(bytes);
    noLength.contentLength = false;
    server.serve("/right", noLength);
    const Outcome outcome = run("/right", "application/octet-stream", bytes.size(), sha, path);
    EXPECT_EQ(outcome.code, "");
    EXPECT_TRUE(outcome.body.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

TEST_F(TransferTest, UnwritableCacheFailsBeforeAnyRequest) {
    // The target's parent is a plain file, so the cache file cannot be created.
    testsupport::writeFile(env.temp() / "plain", "a file, not a folder");
    const QString path = QString::fromStdString((env.temp() / "plain" / "x.exe").string());
    QString code = QStringLiteral("unset");
    // The code is read right after startTransfer returns, so this failure must be reported by a
    // synchronous callback, with no request sent and no transfer left registered.
    service->startTransfer(server.origin() + "/any", "application/octet-stream", 1, {}, path, nullptr,
                           [&](QByteArray, QString c) { code = c; }, {});
    EXPECT_EQ(code, "CACHE");
    EXPECT_TRUE(service->transfers.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(TransferTest, DestroyedContextAbortsWithoutAnswer) {
    Reply stalled = Reply::file(QByteArray(1000, 'x'));
    stalled.stallAfter = 10;
    server.serve("/stalled", stalled);
    bool answered = false;
    auto context = std::make_unique<QObject>();
    QList<qint64> progress;
    service->startTransfer(
        server.origin() + "/stalled", "application/octet-stream", 1000, {}, {}, context.get(),
        [&](QByteArray, QString) { answered = true; }, [&](qint64 received, qint64) { progress.append(received); });
    // Waits for the first progress report, so the transfer is running when its context object is
    // destroyed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !progress.isEmpty(); }, 10000));
    // Destroying the context must abort the transfer and drop it from the list without calling the
    // completion callback.
    context.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->transfers.isEmpty(); }, 10000));
    EXPECT_FALSE(answered);
}

TEST_F(TransferTest, UntrustedCertificateIsRefused) {
    server.serve("/doc", Reply::json("{}"));
    // A new service without the test CA talks to the same server, so the TLS handshake fails and
    // the transfer ends with "NETWORK".
    service = std::make_unique<tovask::updates::Service>(QString::fromStdString(cacheRoot.string()), nullptr);
    EXPECT_EQ(run("/doc").code, "NETWORK");
}

}  // namespace
}  // namespace updatetest
