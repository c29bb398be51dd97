#pragma once

// A local HTTPS update server with its own test CA and signing key, the
// release setup that trusts them, and an update service pointed at it.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSslCertificate>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/updates/update_service.h"
#include "app/updates/verifier/release_setup.h"
#include "tests/app/updates/verifier/verifier_test_support.h"
#include "tests/support/test_env.h"
#include "tools/update_server/update_server.h"

namespace updatetest {

// The same test identities as the verifier's own tests.
using verifiertest::kAppId;
using verifiertest::kAudience;
using verifiertest::kContentId;
using verifiertest::kFileId;
using verifiertest::kHelpOrigin;
using verifiertest::kKeyId;
inline constexpr char kOfferTarget[] =
    "/v1/public/product-releases/companion?contentProfile=pelquin-release-content-v1";

// The test CA, the server's TLS certificate and two code signers, made by
// tools/update_server/make_test_pki.sh when the test is built, and a tiny
// Windows program unsigned and signed by each signer.
struct TestPki {
    TestPki();
    std::filesystem::path dir() const { return m_dir.path(); }
    QSslCertificate ca() const;
    // SHA-1 thumbprint, lower-case hexadecimal.
    QString thumbprint(const char* certificate) const;

private:
    testsupport::TempDir m_dir;
};

// One release as the server publishes it.
struct Release {
    QString version = QStringLiteral("1.0.3");
    std::optional<int> buildRevision;
    QByteArray installer = "installer bytes";
    QString status = QStringLiteral("PUBLISHED");
    QString signerThumbprint;  // empty: "NOT_SIGNED" with an approved exception
    QByteArray document;       // empty: no release-notes document
    QString publishedAt = QStringLiteral("2026-12-01T08:00:00Z");

    QString fileName() const { return QStringLiteral("vantrel-%1-setup-x64.exe").arg(version); }
    QByteArray installerTarget() const;
    QByteArray documentTarget() const;
};

class UpdateServiceTest : public ::testing::Test {
protected:
    UpdateServiceTest();
    ~UpdateServiceTest() override;

    // Serves the release's offer (signed per request), installer and document.
    void publish(const Release& release);
    QJsonObject manifest(const Release& release) const;
    // A new service trusting the test CA, with the default time limits.
    std::unique_ptr<tovask::updates::Service> makeService();
    // Publishes the release with a notes document and returns a service that has checked it.
    std::unique_ptr<tovask::updates::Service> holdingReleaseWithNotes(Release& release);
    // Runs a check and waits for its end.
    void checkNow(tovask::updates::Service& service, bool manual = true);
    // Waits until the service's state is `state` (and no check runs).
    bool waitForState(tovask::updates::Service& service, const QString& state, int ms = 10000);
    // A release-notes document for the release.
    static QByteArray validDocument(const Release& release);
    // The same document holding these blocks.
    static QByteArray documentWith(const Release& release, const QJsonArray& blocks);

    testsupport::TestEnvironment env;
    TestPki pki;
    updateserver::UpdateServer server;
    updateserver::OfferSigner signer;
    std::unique_ptr<tovask::updates::verifier::ScopedReleaseSetup> setup;
    std::filesystem::path cacheRoot;
};

}  // namespace updatetest
