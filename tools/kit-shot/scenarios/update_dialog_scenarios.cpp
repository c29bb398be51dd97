// The update dialog over a stand-in main window, with a rendered release-notes
// document. Built only when the application's update dialog is.
#ifdef KIT_SHOT_WITH_UPDATE_DIALOG

#include <QDir>
#include <QFontDatabase>
#include <QJsonArray>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "app/updates/dialog/update_dialog.h"
#include "app/updates/update_service.h"
#include "tools/kit-shot/kit_shot.h"

namespace {

// Wraps a plain string as a content array holding one text run, the form the heading, list, quote
// and list-item blocks below take.
QJsonArray runs(const QString& text) {
    return {QJsonObject{{"text", text}}};
}

// Owns the service, which the dialog uses until its own destruction.
class UpdateHost : public QWidget {
public:
    // The service lives in a folder under the temp directory and has no parent; the unique_ptr
    // alone owns it.
    explicit UpdateHost(const QString& state)
        : m_service(std::make_unique<tovask::updates::Service>(QDir::tempPath() + "/kit-shot-updates", nullptr)) {
        setFixedSize(820, 720);
        // The application's typeface, which the dialog's Chinese texts need.
        static const int face = QFontDatabase::addApplicationFont(":/tovask/fonts/MiSans-Regular.otf");
        const QStringList families = QFontDatabase::applicationFontFamilies(face);
        if (!families.isEmpty()) setFont(QFont(families.first(), 10));
        setStyleSheet("background:#101014;");
        // The offer is set directly on the service's fields. receivedBytes of 420 against
        // sizeBytes of 1000 gives the downloading state a partial amount.
        m_service->offer = {{"version", "1.0.3"},
                            {"buildRevision", 2},
                            {"publishedAt", "2026-12-01T08:00:00.000Z"},
                            {"sizeBytes", 1000},
                            {"releaseNotes", QJsonObject{{"zh-CN", "修复若干问题。"}}}};
        m_service->state = state;
        m_service->receivedBytes = 420;
        // Only the downloading state gets a message.
        if (state == "downloading") m_service->message = "正在下载更新…";
        // The dialog is a child of the host and is given the raw service pointer; ownership stays
        // with m_service.
        m_dialog = new tovask::updates::Dialog(m_service.get(), this);
        // Blocks refer to resources by id. "img" serves both as the image block's picture and as
        // the video's poster.
        const QJsonObject image{{"id", "img"}, {"kind", "image"}, {"width", 1280}, {"height", 720}};
        const QJsonObject video{{"id", "vid"},
                                {"kind", "video"},
                                {"width", 1920},
                                {"height", 1080},
                                {"video", QJsonObject{{"durationMs", 61000}}}};
        const QJsonArray items{QJsonObject{{"content", runs("画布输出更稳定")}},
                               QJsonObject{{"content", runs("录制命名支持自定义标签")}}};
        // The document holds one block of each kind used here: a level-2 heading, a paragraph
        // whose second run is marked strong, an ordered two-item list, a quote, an image with a
        // caption, and a video with a title and summary.
        m_dialog->renderDocumentForTesting(
            {{"locale", "zh-CN"},
             {"resources", QJsonArray{image, video}},
             {"blocks",
              QJsonArray{
                  QJsonObject{{"type", "heading"}, {"level", 2}, {"content", runs("新功能")}},
                  QJsonObject{
                      {"type", "paragraph"},
                      {"content", QJsonArray{QJsonObject{{"text", "本次更新"}},
                                             QJsonObject{{"text", "改进了输出"}, {"marks", QJsonArray{"strong"}}}}}},
                  QJsonObject{{"type", "list"}, {"ordered", true}, {"items", items}},
                  QJsonObject{{"type", "quote"}, {"content", runs("升级前请先停止直播。")}},
                  QJsonObject{{"type", "image"}, {"resourceId", "img"}, {"alt", "主窗口"}, {"caption", "新的主窗口"}},
                  QJsonObject{{"type", "video"},
                              {"resourceId", "vid"},
                              {"posterId", "img"},
                              {"title", "演示"},
                              {"summary", "一分钟演示"}}}}});
        // refresh runs after the state and document are in place, so the dialog reflects both.
        m_dialog->refresh();
    }
    // The destructor body runs before members and base: m_service is destroyed next, and QWidget
    // deletes its children last. Deleting the dialog here is what keeps it from outliving the
    // service. delete on a null QPointer does nothing.
    ~UpdateHost() override { delete m_dialog.data(); }

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        // The dialog opens with the host, and only when not yet visible, so a repeated show does
        // not open it again.
        if (m_dialog && !m_dialog->isVisible()) m_dialog->open();
    }

private:
    std::unique_ptr<tovask::updates::Service> m_service;
    // QPointer goes null if the dialog is deleted elsewhere, which the checks in showEvent and the
    // destructor depend on.
    QPointer<tovask::updates::Dialog> m_dialog;
};

}  // namespace

KIT_SHOT_SCENARIO(updateDialogOffer, "update-dialog/offer", "Update dialog with release notes") {
    // "idle" is the state string for an offer that is not being downloaded.
    return new UpdateHost("idle");
}

KIT_SHOT_SCENARIO(updateDialogDownloading, "update-dialog/downloading", "Update dialog while downloading") {
    return new UpdateHost("downloading");
}

#endif
