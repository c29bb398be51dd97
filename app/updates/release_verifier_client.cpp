/*
 * Bridges to the release verifier's C interface by serializing the request as compact JSON and
 * parsing the returned text back into an object.
 */
#include "app/updates/release_verifier_client.h"

#include <QByteArray>
#include <QJsonDocument>

#include "app/updates/verifier/release_verifier.h"

namespace tovask::updates {

QJsonObject callReleaseVerifier(const QJsonObject& request) {
    const QByteArray bytes = QJsonDocument(request).toJson(QJsonDocument::Compact);
    char* response = release_verifier_call(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (response == nullptr) {
        return QJsonObject{{QStringLiteral("ok"), false},
                           {QStringLiteral("error"), QStringLiteral("UPDATE_MANIFEST_INVALID")}};
    }
    // The answer is parsed into its own buffer before the verifier's string is handed back to
    // release_verifier_free. Non-object or unparsable text yields an empty object.
    const QJsonObject answer = QJsonDocument::fromJson(QByteArray(response)).object();
    release_verifier_free(response);
    return answer;
}

}  // namespace tovask::updates
