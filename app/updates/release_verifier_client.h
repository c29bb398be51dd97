#pragma once

#include <QJsonObject>

namespace tovask::updates {

// The application's only way into the release verifier: the request object as
// compact JSON in, the answer object out. A missing answer becomes
// {"ok": false, "error": "UPDATE_MANIFEST_INVALID"}; an unreadable one an empty object.
QJsonObject callReleaseVerifier(const QJsonObject& request);

}  // namespace tovask::updates
