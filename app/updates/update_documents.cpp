// The release-notes document, fetched only for the release the service holds.

#include "app/updates/release_identity.h"
#include "app/updates/release_verifier_client.h"
#include "app/updates/update_service.h"

namespace tovask::updates {

// Refetches the offer and, only when it still names the held release, downloads the release-notes
// document it describes and has the verifier process it.
void Service::document(QObject* context, DocumentCallback done) {
    // The snapshot, the generation and a guarded pointer to the asker let the callbacks detect a
    // changed release, cancelled content or a destroyed asker.
    const QJsonObject snapshot = offer;
    const quint32 generation = contentGeneration;
    const QPointer<QObject> asker(context);
    fetchOffer(context, [this, snapshot, generation, asker, done](const QJsonObject& fresh, QString code) {
        // If the asker was destroyed or cancelContentRequests ran since the call, the result is
        // dropped without calling done.
        if (!asker || contentGeneration != generation) return;
        if (code.isEmpty() && !sameRelease(snapshot, fresh)) code = QStringLiteral("UPDATE_RELEASE_CHANGED");
        const QJsonObject descriptor = fresh.value(QLatin1String("descriptor")).toObject();
        // An unpublished release is withdrawn rather than reported, and done is not called.
        if (code == QLatin1String("UPDATE_NOT_PUBLISHED")) {
            withdrawOffer();
            notifyStateChanged();
            return;
        }
        if (!code.isEmpty()) {
            done({}, code);
            return;
        }
        // The same release may bring a new descriptor, expiry or binding, so the fresh offer
        // replaces the held one.
        offer = fresh;
        if (descriptor.isEmpty()) {
            // With no descriptor, done gets an empty document and an empty code.
            done({}, {});
            return;
        }
        // An empty cache path means the body is read into memory, with the descriptor's size and
        // digest enforced.
        startTransfer(
            descriptor.value(QLatin1String("url")).toString(), QStringLiteral("application/json; charset=utf-8"),
            descriptor.value(QLatin1String("sizeBytes")).toInt(), descriptor.value(QLatin1String("sha256")).toString(),
            {}, asker,
            [this, fresh, descriptor, generation, asker, done](const QByteArray& body, QString code) {
                if (!asker || contentGeneration != generation) return;
                const qint64 expires = static_cast<qint64>(fresh.value(QLatin1String("expires")).toDouble());
                // Expiry is judged after the download, on the service clock. A missing expires
                // reads as 0 and so counts as past.
                if (code.isEmpty() && expires <= nowSeconds()) code = QStringLiteral("CONTENT_UNAVAILABLE");
                QJsonObject document;
                if (code.isEmpty()) {
                    // The verifier's "document" operation receives the bytes, the descriptor and
                    // the offer's binding. Its value becomes the document.
                    const QJsonObject response =
                        callReleaseVerifier({{QStringLiteral("op"), QStringLiteral("document")},
                                             {QStringLiteral("bytes"), QString::fromLatin1(body.toBase64())},
                                             {QStringLiteral("descriptor"), descriptor},
                                             {QStringLiteral("binding"), fresh.value(QLatin1String("binding"))}});
                    if (response.value(QLatin1String("ok")).toBool()) {
                        document = response.value(QLatin1String("value")).toObject();
                    } else {
                        code = response.value(QLatin1String("error")).toString();
                    }
                }
                done(document, code);
            },
            {});
    });
}

}  // namespace tovask::updates
