// Release pictures and videos, fetched into a cache folder that lives for one
// showing of the update dialog.

#include <QDir>
#include <QTimer>

#include "app/updates/update_service.h"

namespace tovask::updates {
namespace {

// Limit on concurrent media transfers. The installer download is not counted.
constexpr int kMaxMediaTransfers = 2;
// Delay before a request over the limit tries again.
constexpr int kRetryMs = 100;

}  // namespace

void Service::media(const QJsonObject& resource, QObject* context, MediaCallback done, Progress progress) {
    // The session folder is created on first use and again after each cancelContentRequests, which
    // resets it.
    if (!mediaCache) {
        QDir().mkpath(cacheRoot + QLatin1String("/content"));
        mediaCache = std::make_unique<QTemporaryDir>(cacheRoot + QLatin1String("/content/session-XXXXXX"));
    }
    if (!mediaCache->isValid()) {
        done({}, QStringLiteral("CACHE"));
        return;
    }

    int running = 0;
    for (const std::shared_ptr<Transfer>& transfer : transfers) {
        // Counts transfers into files that the service does not own. Document fetches have no
        // cache path, and the installer download is owned by the service.
        if (!transfer->cachePath.isEmpty() && transfer->context != this) ++running;
    }
    if (running >= kMaxMediaTransfers) {
        const QPointer<QObject> asker(context);
        const quint32 generation = contentGeneration;
        // The retry timer is tied to the context. The asker and generation checks drop it once the
        // asker is gone or content was cancelled. For example, a third picture waits in 100 ms
        // steps until one of the two running transfers ends.
        QTimer::singleShot(kRetryMs, context, [this, resource, asker, done, progress, generation] {
            if (asker && contentGeneration == generation) media(resource, asker, done, progress);
        });
        return;
    }

    const bool video = resource.value(QLatin1String("kind")).toString() == QLatin1String("video");
    // The file is named by its digest, so the same resource within one session maps to one file.
    const QString path = mediaCache->path() + QLatin1Char('/') + resource.value(QLatin1String("sha256")).toString() +
                         (video ? QLatin1String(".mp4") : QLatin1String(".webp"));
    // A file already present with the right size and digest is returned without any network use.
    if (installerMatchesOffer(path, resource)) {
        done(path, {});
        return;
    }
    const quint32 generation = contentGeneration;
    startTransfer(
        resource.value(QLatin1String("url")).toString(), resource.value(QLatin1String("mimeType")).toString(),
        static_cast<qint64>(resource.value(QLatin1String("sizeBytes")).toDouble()),
        resource.value(QLatin1String("sha256")).toString(), path, context,
        [this, generation, path, done](const QByteArray&, const QString& code) {
            // A result that arrives after cancelContentRequests is dropped.
            if (contentGeneration == generation) done(path, code);
        },
        progress);
}

}  // namespace tovask::updates
