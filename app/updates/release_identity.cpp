/*
 * Parses dotted version strings into number lists, orders those lists, and decides two things
 * about offer objects: whether one is a later release than the running one, and whether two offers
 * name exactly the same release. isNewerRelease builds on versionParts and compareVersionParts.
 * sameRelease compares a fixed set of offer keys.
 */
#include "app/updates/release_identity.h"

#include <QStringList>

namespace tovask::updates {

QList<quint64> versionParts(const QString& text) {
    QList<quint64> parts;
    // Any bad piece voids the whole result. "1..2", "" (a single empty piece) and "1.x" all give
    // an empty list. So does a piece too large for quint64, because toULongLong then reports
    // failure.
    for (const QString& piece : text.split(QLatin1Char('.'))) {
        // toULongLong would take a sign or blanks; a version piece is digits only.
        if (piece.isEmpty()) return {};
        for (const QChar c : piece) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return {};
        }
        bool ok = false;
        const quint64 value = piece.toULongLong(&ok, 10);
        if (!ok) return {};
        parts.append(value);
    }
    return parts;
}

int compareVersionParts(const QList<quint64>& a, const QList<quint64>& b) {
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        // Example: {1,0,10} against {1,0,9} differs at index 2 and gives 1. {1,0} against {1,0,0}
        // ties on both shared parts and falls through to the size test, giving -1.
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool isNewerRelease(const QJsonObject& offer) {
    const QList<quint64> parts = versionParts(offer.value(QLatin1String("version")).toString());
    if (parts.size() != 3) return false;
    const int order = compareVersionParts(parts, versionParts(QString::fromLatin1(kRunningVersion)));
    if (order != 0) return order > 0;
    const QJsonValue revision = offer.value(QLatin1String("buildRevision"));
    return revision.isDouble() && revision.toDouble() > kRunningBuildRevision;
}

bool sameRelease(const QJsonObject& a, const QJsonObject& b) {
    static const char* const kKeys[] = {"version",   "buildRevision", "fileId",     "fileName",
                                        "sizeBytes", "sha256",        "publishedAt"};
    // A key missing from both objects compares equal, so it does not make the offers differ.
    for (const char* key : kKeys) {
        if (a.value(QLatin1String(key)) != b.value(QLatin1String(key))) return false;
    }
    return true;
}

}  // namespace tovask::updates
