#pragma once

// The update dialog over a host window, with an update service and server
// that serve its pictures and the sample video.

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QSize>
#include <QWidget>
#include <memory>

#include "app/updates/dialog/update_dialog.h"
#include "app/updates/update_service.h"
#include "tests/app/updates/service/update_test_support.h"

namespace tovask::updates {
class Video;
}
namespace tovask::ui {
class Button;
}

namespace updatetest {

QJsonArray runs(const QString& text);

class DialogTest : public UpdateServiceTest {
protected:
    DialogTest();

    // A picture resource served with `served`, declared as `declared` of `size`.
    QJsonObject picture(const QString& id, const QByteArray& served, const QByteArray& declared, QSize size);
    static QByteArray webp(QSize size, QColor colour);
    // A dialog over the host, opened and shown; it deletes itself on close.
    tovask::updates::Dialog* openDialog();

    std::unique_ptr<tovask::updates::Service> service = makeService();
    // Goes first: a dialog still open on it closes, and its close stops media through the service.
    QWidget host;
};

struct SampleVideoBlock {
    tovask::updates::Video* player = nullptr;
    tovask::ui::Button* load = nullptr;
};

// The sample video (a white ball on black, 2 s, 160 × 90) as the dialog's
// video block, with `before` and `after` one-line paragraphs round it.
SampleVideoBlock renderSampleVideo(updateserver::UpdateServer& server, tovask::updates::Dialog* dialog,
                                   const QJsonObject& posterRecord, int before = 0, int after = 0);

}  // namespace updatetest
