#pragma once

// Comparing release offers with each other and with the running release.
// Pure functions, callable from any thread.

#include <QJsonObject>
#include <QList>
#include <QString>

namespace tovask::updates {

// The release this program is.
inline constexpr char kRunningVersion[] = "1.0.2";
inline constexpr int kRunningBuildRevision = 1;

// "1.0.2" -> {1, 0, 2}; empty when any dot-separated piece is not an unsigned decimal number.
QList<quint64> versionParts(const QString& text);

// Orders version part lists element by element; a prefix is the smaller. <0, 0 or >0.
int compareVersionParts(const QList<quint64>& a, const QList<quint64>& b);

// True when the offer is a later release than the running one: a greater
// three-part version, or the same version with a numeric build revision above ours.
bool isNewerRelease(const QJsonObject& offer);

// True when both offers name the same release file: version, build revision,
// file id and name, size, digest and publication time all equal.
bool sameRelease(const QJsonObject& a, const QJsonObject& b);

}  // namespace tovask::updates
