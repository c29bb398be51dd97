/*
 * Checks that callReleaseVerifier takes a request as a QJsonObject and returns the verifier's
 * answer as a QJsonObject. It covers a link check, a link request with no url, a signed manifest
 * and a release-content document.
 */
#include "app/updates/release_verifier_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "tests/app/updates/verifier/verifier_test_support.h"

namespace verifiertest {
namespace {

using ReleaseVerifierClientTest = VerifierTest;

// Parses JSON text into an object. Text that is not a JSON object yields an empty object, so a
// wrong expectation fails the comparison instead of throwing.
QJsonObject object(const std::string& json) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
}

TEST_F(ReleaseVerifierClientTest, PassesRequestsAndAnswersAsObjects) {
    using tovask::updates::callReleaseVerifier;
    const QString help = QString::fromLatin1(kHelpOrigin) + QStringLiteral("help/a");
    EXPECT_EQ(callReleaseVerifier(QJsonObject{{"op", "link"}, {"url", help}}),
              (QJsonObject{{"ok", true}, {"value", true}}));
    EXPECT_EQ(callReleaseVerifier(QJsonObject{{"op", "link"}}),
              (QJsonObject{{"ok", false}, {"error", "UPDATE_MANIFEST_INVALID"}}));

    // The manifest request goes through JSON text and a QVariantMap round trip before the call, so
    // the client gets an ordinary Qt object built from a map.
    const QJsonObject offer = callReleaseVerifier(QJsonObject::fromVariantMap(
        QJsonDocument::fromJson(QByteArray::fromStdString(manifestRequest(Offer().body(key)).dump()))
            .object()
            .toVariantMap()));
    EXPECT_EQ(offer, object(acceptedOffer()));
    // The expiry must come back as an exact integer, equal to the signed exp of iat plus 300.
    EXPECT_EQ(offer["value"].toObject()["expires"].toInteger(), static_cast<qint64>(kIat + 300));

    const std::string document = validDocument().dump();
    const QJsonObject request = object(documentRequest(document).dump());
    EXPECT_EQ(callReleaseVerifier(request), object(success(Json::parse(document))));
}

}  // namespace
}  // namespace verifiertest
