#pragma once

// The window in which the user sees a newer release that the update service
// holds (version, date, release notes with pictures and a video), follows the
// download and decides. It owns no update logic: it reflects the service on
// every refresh and forwards the two button presses.

#include <QJsonArray>
#include <QJsonObject>

#include "kit/dialogs_flyouts/dialog.h"

class QBoxLayout;
class QLabel;
class QProgressBar;
class QScrollArea;

namespace tovask::ui {
class Button;
}

namespace tovask::updates {

class Service;

class Dialog : public fluent::dialogs_flyouts::Dialog {
public:
    // `service` is not owned and outlives the dialog.
    Dialog(Service* service, QWidget* parent);
    ~Dialog() override;

    void refresh();

    QScrollArea* notesAreaForTesting() const { return m_notesArea; }
    QLabel* statusLabelForTesting() const { return m_status; }
    QLabel* headerLabelForTesting() const { return m_header; }
    tovask::ui::Button* primaryButtonForTesting() const { return m_primary; }
    tovask::ui::Button* secondaryButtonForTesting() const { return m_secondary; }
    QProgressBar* progressBarForTesting() const { return m_progress; }
    void renderDocumentForTesting(const QJsonObject& document) { renderDocument(document); }

    QJsonObject resources;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void loadDocument();
    void fitToHost();
    void stopMedia();
    void renderDocument(const QJsonObject& document);
    void renderBlock(const QJsonObject& block, QBoxLayout* layout);
    QWidget* mediaBlock(const QJsonObject& resource, const QString& accessibleLabel, bool isVideo,
                        const QJsonObject& poster);
    void onPrimary();
    void onSecondary();

    Service* m_service;
    QScrollArea* m_notesArea = nullptr;
    QWidget* m_notesContent = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_header = nullptr;
    tovask::ui::Button* m_primary = nullptr;
    tovask::ui::Button* m_secondary = nullptr;
    QProgressBar* m_progress = nullptr;
    quint32 m_documentGeneration = 0;
};

// The plain release notes of an offer: "zh-CN", else "en", else a fixed text.
QString releaseNotesText(const QJsonObject& offer);
// HTML for a run list; links only where the help-link check allows them.
QString richText(const QJsonArray& spans);
// Opens the address in the browser only when the help-link check allows it.
void openCheckedLink(const QString& address);
// "加载并播放视频 · m:ss" for a video of this many milliseconds.
QString videoButtonText(double durationMs);
// Lets the main window build and refresh this dialog; the program calls it before creating the window.
void installMainWindowUpdateDialog();

}  // namespace tovask::updates
