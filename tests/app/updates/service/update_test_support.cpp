/*
 * Builds the fixture for update-service tests. It makes a private copy of the prebuilt test
 * certificates, a local HTTPS update server using the server certificate and key from that copy,
 * and an offer signer with a freshly generated key. A scoped release setup is given that signer's
 * public key and the server's origin. A Release value becomes a manifest record, an installer
 * target and, optionally, a release-notes document, and publish serves all of them on the server.
 * makeService creates a service that trusts the test CA, and checkNow and waitForState poll its
 * state string while the Qt event loop runs.
 */
#include "tests/app/updates/service/update_test_support.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSslKey>
#include <QTest>
#include <stdexcept>

namespace updatetest {
namespace {

// Throws rather than returning empty bytes when the file cannot be opened, so a missing
// certificate or key stops the fixture at construction instead of surfacing later as an empty key.
QByteArray readAll(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.string());
    return file.readAll();
}

// Parses server.key as an elliptic-curve key, using QSslKey's defaults of PEM encoding and a
// private key.
QSslKey serverKey(const TestPki& pki) {
    return QSslKey(readAll(pki.dir() / "server.key"), QSsl::Ec);
}

QSslCertificate serverCertificate(const TestPki& pki) {
    return QSslCertificate(readAll(pki.dir() / "server.pem"));
}

}  // namespace

// Runs while UpdateServiceTest's members are being built: pki is declared before server, so the
// server's initializer can already read the key files from this copy.
TestPki::TestPki() {
    // A copy, so a test may change or add files without touching the next one's.
    const QByteArray made = qgetenv("VANTREL_TEST_PKI_DIR");
    // An empty variable and a source without the "complete-with-programs" entry both throw with a
    // hint, so a test run before the build made the certificates fails with a clear message.
    if (made.isEmpty()) throw std::runtime_error("VANTREL_TEST_PKI_DIR is not set (the build makes the certificates)");
    const std::filesystem::path source(made.toStdString());
    if (!std::filesystem::exists(source / "complete-with-programs")) {
        throw std::runtime_error("no test certificates in " + source.string() + ": build the test target first");
    }
    // Copies the whole tree into this fixture's own temporary directory; std::filesystem::copy
    // throws filesystem_error on failure.
    std::filesystem::copy(source, m_dir.path(), std::filesystem::copy_options::recursive);
}

QSslCertificate TestPki::ca() const {
    return QSslCertificate(readAll(dir() / "ca.pem"));
}

// certificate is a file name inside the copied directory. The digest is taken over the parsed
// certificate, so the PEM file's line layout does not change the result.
QString TestPki::thumbprint(const char* certificate) const {
    return QString::fromLatin1(QSslCertificate(readAll(dir() / certificate)).digest(QCryptographicHash::Sha1).toHex());
}

QByteArray Release::installerTarget() const {
    return QStringLiteral("/releases/vantrel/%1/%2").arg(QLatin1String(kFileId), fileName()).toUtf8();
}

// The path carries the SHA-256 of the document bytes, so any change to the document moves it to a
// new URL. Revision 3 and locale zh-CN are fixed here and must match the descriptor in manifest
// and the document built by validDocument.
QByteArray Release::documentTarget() const {
    return QStringLiteral("/v1/public/release-content/%1/3/zh-CN/%2.json")
        .arg(QLatin1String(kContentId), QString::fromLatin1(updateserver::sha256Hex(document)))
        .toUtf8();
}

// The origin is known only after the server starts, so the signer and release setup are filled in
// the body. Both get the same key id, origin and audience, and the setup gets the signer's public
// key, which lets offers signed by this signer verify.
UpdateServiceTest::UpdateServiceTest() : server(serverCertificate(pki), serverKey(pki)), cacheRoot(env.localAppData()) {
    if (!server.start()) throw std::runtime_error("update server cannot listen");
    const std::string origin = server.origin().toStdString();
    signer = {updateserver::SigningKey::generate(), kKeyId, origin, kAudience};
    setup = std::make_unique<tovask::updates::verifier::ScopedReleaseSetup>(tovask::updates::verifier::ReleaseSetup{
        signer.key.publicKeyPem(), kKeyId, origin, kAudience, kAppId, origin, kHelpOrigin});
}

UpdateServiceTest::~UpdateServiceTest() = default;

// The installer's digest and size are computed once and reused in the record and in the
// unsigned-artifact exception, so both always describe the same bytes.
QJsonObject UpdateServiceTest::manifest(const Release& release) const {
    const QString sha = QString::fromLatin1(updateserver::sha256Hex(release.installer));
    const qint64 size = release.installer.size();
    QJsonObject record{{"status", release.status},
                       {"version", release.version},
                       {"fileName", release.fileName()},
                       {"fileId", kFileId},
                       {"sha256", sha},
                       {"sizeBytes", size},
                       {"url", server.origin() + QString::fromUtf8(release.installerTarget())},
                       {"platform", "windows"},
                       {"architecture", "x64"},
                       {"anonymousDownload", true},
                       {"installer", QJsonObject{{"type", "INNO_SETUP"},
                                                 {"appId", kAppId},
                                                 {"scope", "USER"},
                                                 {"requiresElevation", false},
                                                 {"executableRelativePath", "vantrel.exe"},
                                                 {"upgradeBehavior", "SAME_APP_ID_IN_PLACE"}}},
                       {"publishedAt", release.publishedAt}};
    // The optional build revision appears only when it is set; otherwise the member is absent, not
    // null.
    if (release.buildRevision) record["buildRevision"] = *release.buildRevision;
    // An empty thumbprint selects the unsigned branch. Its exception repeats this record's file
    // id, digest, size and version, so it applies to this artifact only. A non-empty thumbprint
    // gives "VALID" with that thumbprint.
    if (release.signerThumbprint.isEmpty()) {
        record["codeSignature"] = "NOT_SIGNED";
        record["signatureException"] = QJsonObject{{"kind", "HUMAN_APPROVED_UNSIGNED_ARTIFACT"},
                                                   {"fileId", kFileId},
                                                   {"sha256", sha},
                                                   {"sizeBytes", size},
                                                   {"version", release.version},
                                                   {"appliesToOtherArtifacts", false},
                                                   {"approvalEvidence", "ticket 7"}};
    } else {
        record["codeSignature"] = "VALID";
        record["signerThumbprint"] = release.signerThumbprint;
    }
    // Without a document there is no "releaseContent" member at all. With one, the descriptor's
    // URL, digest and size all come from release.document, the same bytes publish serves at
    // documentTarget.
    if (!release.document.isEmpty()) {
        const QJsonObject descriptor{{"profile", "pelquin-release-content-v1"},
                                     {"contentId", kContentId},
                                     {"revision", 3},
                                     {"locale", "zh-CN"},
                                     {"url", server.origin() + QString::fromUtf8(release.documentTarget())},
                                     {"sha256", QString::fromLatin1(updateserver::sha256Hex(release.document))},
                                     {"sizeBytes", release.document.size()}};
        record["releaseContent"] = QJsonObject{{"profile", "pelquin-release-content-v1"},
                                               {"defaultLocale", "zh-CN"},
                                               {"documents", QJsonObject{{"zh-CN", descriptor}}}};
    }
    // The record sits under "windows" in a schema-1 manifest; signer.liveOffer receives this
    // object in publish.
    return {{"schemaVersion", 1}, {"productId", "companion"}, {"windows", record}};
}

// The binding repeats the product, platform, architecture and version, and the installer's file
// id, digest and size, with the same values manifest writes. This ties the notes to this release's
// installer, and changing release.installer changes the binding.
QByteArray UpdateServiceTest::validDocument(const Release& release) {
    const QJsonObject binding{{"productId", "companion"},
                              {"platform", "windows"},
                              {"architecture", "x64"},
                              {"version", release.version},
                              {"fileId", kFileId},
                              {"sha256", QString::fromLatin1(updateserver::sha256Hex(release.installer))},
                              {"sizeBytes", release.installer.size()}};
    const QJsonArray blocks{
        QJsonObject{{"type", "heading"}, {"level", 2}, {"content", QJsonArray{QJsonObject{{"text", "新功能"}}}}},
        QJsonObject{{"type", "paragraph"}, {"content", QJsonArray{QJsonObject{{"text", "修复若干问题。"}}}}}};
    // Compact serialization. manifest and documentTarget hash these exact bytes, so they only
    // match if the same bytes are stored in release.document before publish.
    return QJsonDocument(QJsonObject{{"schemaVersion", 1},
                                     {"profile", "pelquin-release-content-v1"},
                                     {"contentId", kContentId},
                                     {"revision", 3},
                                     {"locale", "zh-CN"},
                                     {"binding", binding},
                                     {"resources", QJsonArray{}},
                                     {"blocks", blocks}})
        .toJson(QJsonDocument::Compact);
}

// Keeps every other member of the valid document, including its binding, and swaps only the
// blocks. The result must be assigned to release.document before publish for the descriptor to
// describe it.
QByteArray UpdateServiceTest::documentWith(const Release& release, const QJsonArray& blocks) {
    QJsonObject document = QJsonDocument::fromJson(validDocument(release)).object();
    document[QStringLiteral("blocks")] = blocks;
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

// The offer is built from the release when this is called, so a release changed afterwards needs
// another publish. The document target is served only when a document exists.
void UpdateServiceTest::publish(const Release& release) {
    server.serve(kOfferTarget, signer.liveOffer(manifest(release)));
    server.serve(release.installerTarget(), updateserver::Reply::file(release.installer));
    if (!release.document.isEmpty()) {
        server.serve(release.documentTarget(), updateserver::Reply::json(release.document));
    }
}

// The cache lives under the test environment's local application data folder, so each fixture gets
// its own cache.
std::unique_ptr<tovask::updates::Service> UpdateServiceTest::makeService() {
    auto service = std::make_unique<tovask::updates::Service>(QString::fromStdString(cacheRoot.string()), nullptr);
    service->setTrustedCertificatesForTesting({pki.ca()});
    return service;
}

// Takes the release by non-const reference because it stores the document in it; the caller can
// then use release.documentTarget() and release.document in its checks.
std::unique_ptr<tovask::updates::Service> UpdateServiceTest::holdingReleaseWithNotes(Release& release) {
    release.document = validDocument(release);
    publish(release);
    auto service = makeService();
    checkNow(*service);
    return service;
}

// Waits up to 10 seconds for the state to leave "checking". ASSERT_TRUE inside a helper returns
// only from checkNow, so a caller that goes on after a timeout still runs its own checks.
void UpdateServiceTest::checkNow(tovask::updates::Service& service, bool manual) {
    service.check(manual);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.state != QLatin1String("checking"); }, 10000));
}

// Polls only the state string and returns false on timeout instead of failing, so the caller
// decides whether a timeout is an error.
bool UpdateServiceTest::waitForState(tovask::updates::Service& service, const QString& state, int ms) {
    return QTest::qWaitFor([&] { return service.state == state; }, ms);
}

}  // namespace updatetest
