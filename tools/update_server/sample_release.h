#pragma once

// A complete sample release for the demo: version 1.0.3 with release notes
// that hold a heading, text, a picture and a video, all served by one
// UpdateServer and accepted by the release verifier of a build configured for
// that server.

#include <QByteArray>
#include <QSize>
#include <QString>
#include <filesystem>

#include "tools/update_server/update_server.h"

namespace updateserver {

struct SampleAssets {
    QByteArray installer;  // any bytes; the demo's installer is never run
    QByteArray picture;    // a WebP file
    QSize pictureSize;
    QByteArray video;  // an H.264 MP4 (high profile, level 1.2, 15 frames a second, no sound)
    QSize videoSize;
    int videoDurationMs = 0;
};

// Serves the offer (signed per request), installer, notes document, picture
// and video of the sample release under the server's own origin.
void publishSampleRelease(UpdateServer& server, const OfferSigner& signer, const QString& installerAppId,
                          const SampleAssets& assets);

// A WebP picture of a test pattern.
QByteArray samplePicture(QSize size);

// The demo's assets: a shell-script installer, a 1280 x 720 picture and the
// committed two-second sample video from the source tree.
SampleAssets demoAssets(const std::filesystem::path& sourceDir);

}  // namespace updateserver
