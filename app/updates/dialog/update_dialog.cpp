/*
 * Builds the modal update dialog: header, scrollable release notes, status text, download progress
 * and two buttons, driven by a Service whose offer, state and message refresh reads. The plain
 * notes text shows first. Once shown, loadDocument asks the service for a rich document, and
 * renderDocument replaces the notes with widgets built by renderBlock; images and videos from
 * mediaBlock load lazily when scrolled into view. stopMedia bumps m_documentGeneration, stops
 * every Video and cancels the service's content requests, so replies that arrive after a hide, a
 * finish or destruction are dropped. installMainWindowUpdateDialog hands creation and refresh to
 * the main window's hooks.
 */
#include "app/updates/dialog/update_dialog.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "app/updates/dialog/aspect_image.h"
#include "app/updates/dialog/release_video.h"
#include "app/updates/release_identity.h"
#include "app/updates/release_verifier_client.h"
#include "app/updates/update_errors.h"
#include "app/updates/update_service.h"
#include "app/window/application_theme.h"
#include "app/window/button.h"
#include "app/window/focus_place.h"
#include "app/window/link_label.h"
#include "app/window/main_window.h"
#include "app/window/scroll_follow.h"
#include "kit/core/keyboard_focus.h"
#include "kit/core/painting.h"
#include "kit/scrolling/scroll_bar.h"

namespace tovask::updates {
namespace {

// The dialog is kept kHostMargin smaller than its host, within these limits. For example, a
// 700×500 host gives 676×476, and a 1600×1000 host gives 740×660.
constexpr int kMaxWidth = 740;
constexpr int kMaxHeight = 660;
constexpr int kHostMargin = 24;
// How often a not-yet-loaded picture checks whether it has scrolled into view.
constexpr int kLazyLoadPollMs = 150;
// Appended after the application style sheet in the constructor, so these rules come last.
constexpr char kDialogStyle[] =
    "QWidget#softwareUpdateDialog {color:#F7F7F8;} "
    "QScrollArea,QScrollArea>QWidget>QWidget{background:#17171B;} "
    "QLabel{color:#F7F7F8;background:transparent;} "
    "QProgressBar{background:#222228;color:#F7F7F8;border:0;min-height:16px;} "
    "QProgressBar::chunk{background:#FF2D55;}";

bool linkAllowed(const QString& address) {
    // Each link is checked by the release verifier with op "link". A missing or non-boolean
    // "value" counts as not allowed.
    const QJsonObject answer =
        callReleaseVerifier({{QStringLiteral("op"), QStringLiteral("link")}, {QStringLiteral("url"), address}});
    return answer.value(QLatin1String("value")).toBool(false);
}

// Only a label that shows a link is a Tab stop; the rest are selectable text.
QLabel* makeLabel(const QString& text, QWidget* parent, Qt::TextFormat format) {
    QLabel* label = nullptr;
    // A LinkLabel is used only for rich text that shows a link, so plain text and link-free rich
    // text never become Tab stops.
    if (format == Qt::RichText && ui::LinkLabel::showsLink(text)) {
        label = new ui::LinkLabel(text, parent);
    } else {
        label = new QLabel(parent);
        label->setTextFormat(format);
        label->setText(text);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    label->setWordWrap(true);
    // Links never open directly: every activation goes through openCheckedLink and is checked
    // again.
    label->setOpenExternalLinks(false);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QObject::connect(label, &QLabel::linkActivated, label, [](const QString& link) { openCheckedLink(link); });
    return label;
}

QVBoxLayout* notesLayout(QWidget* content) {
    // Shared by the initial plain notes and the rendered document, so both have the same margins
    // and spacing.
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 8, 8, 8);
    layout->setSpacing(16);
    return layout;
}

QList<Video*> videosIn(QWidget* root) {
    // Finds every Video below root. Used to stop all playback and to stop the other videos before
    // one plays.
    return root->findChildren<Video*>();
}

}  // namespace

QString releaseNotesText(const QJsonObject& offer) {
    // The zh-CN text is preferred, then en; a missing or non-string value falls through to the
    // fixed text.
    const QJsonObject notes = offer.value(QLatin1String("releaseNotes")).toObject();
    if (notes.value(QLatin1String("zh-CN")).isString()) return notes.value(QLatin1String("zh-CN")).toString();
    if (notes.value(QLatin1String("en")).isString()) return notes.value(QLatin1String("en")).toString();
    return QStringLiteral("此版本尚未提供更新说明。");
}

void openCheckedLink(const QString& address) {
    // Opens nothing when the verifier refuses. TolerantMode lets QUrl accept slightly malformed
    // addresses.
    if (linkAllowed(address)) QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

QString richText(const QJsonArray& spans) {
    // Each span's text is escaped, its newlines become <br>, and each mark wraps it, innermost
    // first. An unknown mark becomes code. For example, "a<b" with marks [strong, em] gives
    // <i><b>a&lt;b</b></i>. A link is added only when the href is allowed; otherwise the formatted
    // text stands alone.
    QString result;
    for (const QJsonValue& value : spans) {
        const QJsonObject span = value.toObject();
        QString text = span.value(QLatin1String("text")).toString().toHtmlEscaped();
        text.replace(QLatin1Char('\n'), QLatin1String("<br>"));
        for (const QJsonValue& mark : span.value(QLatin1String("marks")).toArray()) {
            const QString name = mark.toString();
            const QString tag = name == QLatin1String("strong") ? QStringLiteral("b")
                                : name == QLatin1String("em")   ? QStringLiteral("i")
                                                                : QStringLiteral("code");
            text = QStringLiteral("<%1>%2</%1>").arg(tag, text);
        }
        const QString href = span.value(QLatin1String("href")).toString();
        if (!href.isEmpty() && linkAllowed(href)) {
            text = QStringLiteral("<a href=\"%1\">%2</a>").arg(href.toHtmlEscaped(), text);
        }
        result += text;
    }
    return result;
}

QString videoButtonText(double durationMs) {
    // Rounds up to whole seconds: 61500 ms gives 62 s, shown as 1:02; 0 gives 0:00.
    const int seconds = static_cast<int>(std::ceil(durationMs / 1000.0));
    return QStringLiteral("加载并播放视频 · %1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

Dialog::Dialog(Service* service, QWidget* parent) : fluent::dialogs_flyouts::Dialog(parent), m_service(service) {
    setObjectName(QStringLiteral("softwareUpdateDialog"));
    setModal(true);
    setDim(true);
    setDragEnabled(false);
    setAnimationEnabled(false);
    setClosePolicy(CloseOnEscape);
    setAttribute(Qt::WA_TranslucentBackground, false);
    setAttribute(Qt::WA_NoSystemBackground, false);
    if (graphicsEffect()) graphicsEffect()->setEnabled(false);
    // The host's events let eventFilter refit the dialog on resize and close it when the host
    // hides or is minimized.
    if (parent) parent->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    QLabel* title = makeLabel(QStringLiteral("发现新版本"), this, Qt::PlainText);
    title->setProperty("role", QStringLiteral("pageTitle"));
    layout->addWidget(title);
    m_header = makeLabel(QString(), this, Qt::PlainText);
    layout->addWidget(m_header);

    m_notesArea = new QScrollArea(this);
    m_notesArea->setWidgetResizable(true);
    m_notesArea->setFrameShape(QFrame::NoFrame);
    m_notesArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_notesArea->setVerticalScrollBar(new fluent::scrolling::ScrollBar(Qt::Vertical, m_notesArea));
    m_notesArea->setMinimumHeight(80);
    // Tab from the buttons into the notes brings the link it reaches into view.
    ui::keepFocusInView(m_notesArea);
    layout->addWidget(m_notesArea, 1);

    m_status = makeLabel(QString(), this, Qt::PlainText);
    layout->addWidget(m_status);
    m_progress = new QProgressBar(this);
    // The range is per mille, so refresh sets 0 to 1000 rather than bytes.
    m_progress->setRange(0, 1000);
    m_progress->setAccessibleName(QStringLiteral("更新下载进度"));
    layout->addWidget(m_progress);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_secondary = new tovask::ui::Button(QStringLiteral("稍后更新"), this);
    m_primary = new tovask::ui::Button(QStringLiteral("下载更新"), this);
    m_primary->setObjectName(QStringLiteral("primary"));
    buttons->addWidget(m_secondary);
    buttons->addWidget(m_primary);
    layout->addLayout(buttons);

    // Until a document arrives, the notes show just the offer's plain text.
    m_notesContent = new QWidget;
    QVBoxLayout* notes = notesLayout(m_notesContent);
    notes->addWidget(makeLabel(releaseNotesText(m_service->offer), m_notesContent, Qt::PlainText));
    notes->addStretch();
    m_notesArea->setWidget(m_notesContent);

    // The dialog opens with the focus on "稍后更新", the choice that changes nothing.
    setInitialFocusWidget(m_secondary);
    connect(m_secondary, &QAbstractButton::clicked, this, [this] { onSecondary(); });
    connect(m_primary, &QAbstractButton::clicked, this, [this] { onPrimary(); });
    // However the dialog finishes, playback and content requests stop.
    connect(this, &QDialog::finished, this, [this] { stopMedia(); });

    setStyleSheet(tovask::ui::applicationStyleSheet() + QLatin1String(kDialogStyle));
    // The labels, buttons and progress are filled from the service state before the first show.
    refresh();
}

Dialog::~Dialog() {
    // Stops media before the widgets go, so no player or request outlives the dialog.
    stopMedia();
}

void Dialog::refresh() {
    const QJsonObject& offer = m_service->offer;
    QString version = offer.value(QLatin1String("version")).toString();
    const QJsonValue revision = offer.value(QLatin1String("buildRevision"));
    // The revision is printed with no decimals: 1234 gives " · r1234". A non-numeric revision is
    // left out.
    if (revision.isDouble()) version += QStringLiteral(" · r%1").arg(revision.toDouble(), 0, 'f', 0);
    const QDateTime published =
        QDateTime::fromString(offer.value(QLatin1String("publishedAt")).toString(), Qt::ISODateWithMs);
    // A missing or unparsable publishedAt leaves the date empty.
    const QString date =
        published.isValid() ? published.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")) : QString();
    m_header->setText(
        QStringLiteral("新版本 %1　｜　当前 %2\n发布于 %3").arg(version, QString::fromLatin1(kRunningVersion), date));

    m_status->setText(m_service->message.isEmpty() ? QStringLiteral("更新由你决定，不会自动安装或结束直播。")
                                                   : m_service->message);
    const QString& state = m_service->state;
    m_progress->setVisible(state == QLatin1String("downloading"));
    // Received bytes per mille of the declared size. A missing sizeBytes divides by 1.
    m_progress->setValue(static_cast<int>(m_service->receivedBytes * 1000.0 /
                                          std::max(offer.value(QLatin1String("sizeBytes")).toDouble(), 1.0)));
    // mayProceed is false only in the "ready" state, when canInstall is absent or returns false.
    const bool mayProceed = state != QLatin1String("ready") || (m_service->canInstall && m_service->canInstall());

    QString primaryText = QStringLiteral("下载更新");
    bool primaryEnabled = true;
    QString secondaryText = QStringLiteral("稍后更新");
    bool secondaryEnabled = true;
    // Any state not listed here keeps the defaults: download enabled, "later" enabled.
    if (state == QLatin1String("downloading")) {
        primaryEnabled = false;
        secondaryText = QStringLiteral("取消下载");
    } else if (state == QLatin1String("ready")) {
        primaryText = QStringLiteral("安装更新并退出");
        primaryEnabled = mayProceed;
    } else if (state == QLatin1String("installing")) {
        primaryText = QStringLiteral("正在校验…");
        primaryEnabled = false;
        secondaryEnabled = false;
    }
    // The download and the check before the install take the buttons away
    // for a while: a keyboard user's place waits on them. An install that
    // the output or a recording forbids may stay forbidden: the focus moves on.
    const ui::FocusLoss why = ui::focusLossWhile(state != QLatin1String("ready"));
    // The focus-keeping setter is used so that disabling a focused button does not drop the
    // keyboard user's place.
    m_primary->setText(primaryText);
    ui::setEnabledKeepingFocusPlace(m_primary, primaryEnabled, why);
    m_secondary->setText(secondaryText);
    ui::setEnabledKeepingFocusPlace(m_secondary, secondaryEnabled, why);
    // Replaces the status text set above whenever the install is blocked.
    if (!mayProceed) m_status->setText(QStringLiteral("安装包已就绪。请先停止扩展的画布输出与录制，再安装更新。"));
}

void Dialog::onPrimary() {
    // Only "ready" installs. Any other state, including failures, downloads again.
    if (m_service->state == QLatin1String("ready")) {
        m_service->install();
    } else {
        m_service->download();
    }
    refresh();
}

void Dialog::onSecondary() {
    // During a download the secondary button cancels it and the dialog stays open; otherwise it
    // closes the dialog.
    if (m_service->state == QLatin1String("downloading")) {
        m_service->cancelDownload();
    } else {
        reject();
    }
}

void Dialog::loadDocument() {
    const QJsonObject descriptor = m_service->offer.value(QLatin1String("descriptor")).toObject();
    // An offer without a descriptor keeps the plain notes.
    if (descriptor.isEmpty()) return;
    // The captured generation lets the reply detect that stopMedia has run since the request.
    const quint32 generation = m_documentGeneration;
    m_service->document(this, [this, generation](const QJsonObject& document, const QString& code) {
        // The reply is dropped after a stop, hide, finish or destruction bumped the generation, or
        // while the dialog is hidden.
        if (m_documentGeneration != generation || !isVisible()) return;
        if (!document.isEmpty()) {
            renderDocument(document);
        } else if (!code.isEmpty()) {
            // A failure keeps the plain notes and explains it in the status line.
            m_status->setText(errorText(code) + QStringLiteral(" 仍可查看文字说明和更新。"));
        }
    });
}

void Dialog::fitToHost() {
    QWidget* host = hostWidget();
    if (!host) return;
    // A host smaller than the margin still gives at least 1×1.
    const int width = std::max(1, host->width() - kHostMargin);
    const int height = std::max(1, host->height() - kHostMargin);
    resize(std::min(width, kMaxWidth), std::min(height, kMaxHeight));
    // Centered in the host's coordinates, which work because the dialog is a child of the host.
    move((host->width() - this->width()) / 2, (host->height() - this->height()) / 2);
}

void Dialog::stopMedia() {
    // Invalidates any document reply still pending.
    ++m_documentGeneration;
    for (Video* video : videosIn(this)) video->stop();
    m_service->cancelContentRequests();
}

bool Dialog::eventFilter(QObject* watched, QEvent* event) {
    // Only the host's events matter here. A resize refits only while visible, and a host that
    // hides or is minimized closes the dialog.
    if (watched == hostWidget() && hostWidget()) {
        if (event->type() == QEvent::Resize && isVisible()) {
            fitToHost();
        } else if (event->type() == QEvent::Hide) {
            reject();
        } else if (event->type() == QEvent::WindowStateChange && hostWidget()->isMinimized()) {
            reject();
        }
    }
    // Every event still goes on to the base class filter.
    return fluent::dialogs_flyouts::Dialog::eventFilter(watched, event);
}

void Dialog::showEvent(QShowEvent* event) {
    // Sized before the base show runs, so it first appears at its final size.
    fitToHost();
    fluent::dialogs_flyouts::Dialog::showEvent(event);
    // The document load is queued until after the show has finished.
    QTimer::singleShot(0, this, [this] { loadDocument(); });
}

void Dialog::hideEvent(QHideEvent* event) {
    // Hiding stops media just as closing does.
    stopMedia();
    fluent::dialogs_flyouts::Dialog::hideEvent(event);
}

// The dialog is dark in either theme (its labels are light), so its card has
// fixed colours rather than the kit's theme colours. Only the rounded card is
// painted: the margin round it belongs to the shadow, as with the other dialogs.
void Dialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect surface = surfaceRect();
    paintShadow(&painter, surface);
    fluent::paintSurface(&painter, QRectF(surface),
                         {QColor(0x17, 0x17, 0x1B), QColor(0x36, 0x36, 0x3D), 1.0, double(radiusTokens().overlay)});
}

void Dialog::renderDocument(const QJsonObject& document) {
    // The resources are rebuilt by id for each document. If an id appears twice, the later record
    // wins.
    resources = {};
    for (const QJsonValue& value : document.value(QLatin1String("resources")).toArray()) {
        const QJsonObject record = value.toObject();
        resources.insert(record.value(QLatin1String("id")).toString(), record);
    }
    // The old notes are deleted on the event loop rather than at once.
    if (QWidget* old = m_notesArea->takeWidget()) old->deleteLater();
    m_notesContent = new QWidget;
    QVBoxLayout* layout = notesLayout(m_notesContent);
    // A document in English is marked as such in Chinese above its blocks.
    if (document.value(QLatin1String("locale")) == QJsonValue(QStringLiteral("en"))) {
        layout->addWidget(makeLabel(QStringLiteral("以下说明使用 English"), m_notesContent, Qt::PlainText));
    }
    for (const QJsonValue& block : document.value(QLatin1String("blocks")).toArray()) {
        renderBlock(block.toObject(), layout);
    }
    layout->addStretch();
    m_notesArea->setWidget(m_notesContent);
    // The keyboard scrolls the notes by moving through their controls; notes
    // with none scroll with the area itself as the stop. An area holding stops
    // is a container, which shows no focus ring, so it is no stop then.
    m_notesArea->setFocusPolicy(fluent::firstTabStop(m_notesContent) ? Qt::NoFocus : Qt::StrongFocus);
}

void Dialog::renderBlock(const QJsonObject& block, QBoxLayout* layout) {
    QWidget* parent = layout->parentWidget();
    const QString type = block.value(QLatin1String("type")).toString();
    // Image and video blocks look up their resource and poster by id; an unknown id gives an empty
    // record. A video's label is its title and an image's is its alt text.
    if (type == QLatin1String("image") || type == QLatin1String("video")) {
        const bool video = type == QLatin1String("video");
        const QJsonObject resource = resources.value(block.value(QLatin1String("resourceId")).toString()).toObject();
        const QJsonObject poster = resources.value(block.value(QLatin1String("posterId")).toString()).toObject();
        const QString label = block.value(video ? QLatin1String("title") : QLatin1String("alt")).toString();
        QWidget* media = mediaBlock(resource, label, video, video ? poster : QJsonObject());
        layout->addWidget(media);
        // A video is always followed by its summary, even an empty one; an image only by a caption
        // it has.
        if (video) {
            layout->addWidget(makeLabel(block.value(QLatin1String("summary")).toString(), parent, Qt::PlainText));
        } else if (block.contains(QLatin1String("caption"))) {
            layout->addWidget(makeLabel(block.value(QLatin1String("caption")).toString(), parent, Qt::PlainText));
        }
        return;
    }
    if (type == QLatin1String("list")) {
        // The counter is per list. Children are rendered into the same layout right after their
        // item, so a nested ordered list starts again at 1 at the same indent.
        int counter = 0;
        const bool ordered = block.value(QLatin1String("ordered")).toBool();
        for (const QJsonValue& value : block.value(QLatin1String("items")).toArray()) {
            const QJsonObject item = value.toObject();
            auto* row = new QWidget(parent);
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(8, 0, 0, 0);
            const QString marker = ordered ? QStringLiteral("%1.").arg(++counter) : QStringLiteral("•");
            rowLayout->addWidget(makeLabel(marker, row, Qt::PlainText), 0, Qt::AlignTop);
            rowLayout->addWidget(makeLabel(richText(item.value(QLatin1String("content")).toArray()), row, Qt::RichText),
                                 1);
            layout->addWidget(row);
            if (item.contains(QLatin1String("children"))) {
                renderBlock(item.value(QLatin1String("children")).toObject(), layout);
            }
        }
        return;
    }
    // Any other type is one rich-text label. A level-2 heading takes the page title role and other
    // levels the module title role; a quote gets indented margins.
    QLabel* label = makeLabel(richText(block.value(QLatin1String("content")).toArray()), parent, Qt::RichText);
    if (type == QLatin1String("heading")) {
        label->setProperty("role", block.value(QLatin1String("level")).toInt() == 2 ? QStringLiteral("pageTitle")
                                                                                    : QStringLiteral("moduleTitle"));
    } else if (type == QLatin1String("quote")) {
        label->setContentsMargins(16, 4, 8, 4);
    }
    layout->addWidget(label);
}

QWidget* Dialog::mediaBlock(const QJsonObject& resource, const QString& accessibleLabel, bool isVideo,
                            const QJsonObject& poster) {
    auto* container = new QWidget;
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    Video* video = nullptr;
    if (isVideo) {
        // Height over width of the resource. A width of 0 is treated as 1.
        const double aspect = resource.value(QLatin1String("height")).toInt() /
                              std::max(1.0, static_cast<double>(resource.value(QLatin1String("width")).toInt()));
        video = new Video(aspect, container);
        layout->addWidget(video);
    }
    // For a video the picture shows the poster, and for an image the resource itself.
    auto* picture = new AspectImage(isVideo ? poster : resource, container);
    picture->setAccessibleName(accessibleLabel);
    layout->addWidget(picture);
    layout->addWidget(makeLabel(accessibleLabel, container, Qt::PlainText));
    auto* load = new tovask::ui::Button(
        isVideo ? videoButtonText(
                      resource.value(QLatin1String("video")).toObject().value(QLatin1String("durationMs")).toDouble())
                : QStringLiteral("重新加载图片"),
        container);
    // An image's button stays hidden until a load fails and it becomes the retry. A video's is
    // visible from the start.
    load->setVisible(isVideo);
    layout->addWidget(load, 0, Qt::AlignLeft);
    QLabel* status = makeLabel(QString(), container, Qt::PlainText);
    layout->addWidget(status);
    auto* progress = new QProgressBar(container);
    progress->setRange(0, 1000);
    progress->hide();
    layout->addWidget(progress);

    // Every lambda checks this pointer, so nothing is done once the dialog is gone.
    const QPointer<Dialog> dialog(this);
    const QJsonObject pictureRecord = isVideo ? poster : resource;
    // The picture is passed as the request's context object. Success hands the file to
    // AspectImage's checks; a failure shows the error and the retry button.
    const auto loadImage = [dialog, picture, load, status, pictureRecord] {
        if (!dialog) return;
        dialog->m_service->media(pictureRecord, picture,
                                 [picture, load, status](const QString& path, const QString& code) {
                                     if (code.isEmpty()) {
                                         picture->loadFile(path);
                                         return;
                                     }
                                     picture->setText(QStringLiteral("图片暂不可用"));
                                     status->setText(errorText(code));
                                     load->show();
                                 },
                                 {});
    };

    // The timer polls only while the dialog is visible and stops after the first load, once the
    // picture overlaps the viewport. Later retries go through the button.
    auto* lazy = new QTimer(container);
    lazy->setInterval(kLazyLoadPollMs);
    connect(lazy, &QTimer::timeout, container, [dialog, lazy, picture, loadImage] {
        if (!dialog || !dialog->isVisible()) return;
        QWidget* viewport = dialog->m_notesArea->viewport();
        const QRect seen(picture->mapTo(viewport, QPoint(0, 0)), picture->size());
        if (!seen.intersects(viewport->rect())) return;
        lazy->stop();
        loadImage();
    });
    lazy->start();
    if (!isVideo) {
        connect(load, &QAbstractButton::clicked, container, loadImage);
        return container;
    }

    auto* cancel = new tovask::ui::Button(QStringLiteral("取消加载"), container);
    cancel->hide();
    layout->addWidget(cancel, 0, Qt::AlignLeft);
    auto* controls = new QWidget(container);
    auto* controlsLayout = new QHBoxLayout(controls);
    auto* pause = new tovask::ui::Button(QStringLiteral("暂停"), controls);
    auto* stop = new tovask::ui::Button(QStringLiteral("停止"), controls);
    controlsLayout->addWidget(pause);
    controlsLayout->addWidget(stop);
    controlsLayout->addStretch();
    controls->hide();
    layout->addWidget(controls);

    // Used for a player event, the stop button, and another video starting. It puts the poster and
    // load button back and resets the pause label.
    video->onStopped = [video, picture, controls, load, pause] {
        video->stop();
        video->hide();
        picture->show();
        load->show();
        // The player's controls go; a keyboard on them goes back to the load
        // button they took over from, without scrolling the notes.
        QWidget* focus = QApplication::focusWidget();
        if (focus && controls->isAncestorOf(focus)) load->setFocus(Qt::OtherFocusReason);
        controls->hide();
        pause->setText(QStringLiteral("暂停"));
    };
    video->onError = [status] { status->setText(QStringLiteral("此视频无法播放，请查看文字说明或重试。")); };
    // The button's own text holds the state: "暂停" pauses, and anything else resumes.
    connect(pause, &QAbstractButton::clicked, video, [video, pause] {
        if (pause->text() == QStringLiteral("暂停")) {
            video->pause();
            pause->setText(QStringLiteral("继续播放"));
        } else {
            video->resume();
            pause->setText(QStringLiteral("暂停"));
        }
    });
    connect(stop, &QAbstractButton::clicked, video, [video] {
        if (video->onStopped) video->onStopped();
    });

    // The shared slot holds the current load's context object. finishLoad deletes it later, and
    // cancel deletes it at once before resetting the buttons.
    auto token = std::make_shared<QPointer<QObject>>();
    const auto finishLoad = [token, cancel, load, progress] {
        // A QPointer already cleared by deletion is skipped.
        if (*token) (*token)->deleteLater();
        *token = nullptr;
        load->setEnabled(true);
        // "取消加载" pressed goes: the load button it stood in for takes the keyboard back.
        if (cancel->hasFocus()) load->setFocus(Qt::OtherFocusReason);
        cancel->hide();
        progress->hide();
    };
    connect(cancel, &QAbstractButton::clicked, container, [token, finishLoad, status] {
        delete token->data();
        finishLoad();
        status->clear();
    });
    connect(load, &QAbstractButton::clicked, container,
            [dialog, container, resource, token, finishLoad, video, picture, load, status, progress, controls, cancel,
             pause] {
                if (!dialog) return;
                // Disabling this way keeps the keyboard's place while the load runs.
                ui::disableKeepingFocusPlace(load);
                progress->show();
                cancel->show();
                status->setText(QStringLiteral("正在加载视频…"));
                // A fresh context object per load, owned by the container.
                auto* loadToken = new QObject(container);
                *token = loadToken;
                dialog->m_service->media(
                    resource, loadToken,
                    [dialog, resource, finishLoad, video, picture, load, status, controls, pause](const QString& path,
                                                                                                  QString code) {
                        // The load controls are reset first, whatever the outcome.
                        finishLoad();
                        if (!dialog) return;
                        if (code.isEmpty()) {
                            // Only one video plays at a time: every other video is stopped before
                            // this one starts.
                            for (Video* other : videosIn(dialog)) {
                                if (other != video && other->onStopped) other->onStopped();
                            }
                            // The height comes from the picture's width times height over width: a
                            // 1920×1080 video at width 640 gives 360, never less than 120.
                            const double height =
                                resource.value(QLatin1String("height")).toInt() * picture->width() /
                                std::max(1.0, static_cast<double>(resource.value(QLatin1String("width")).toInt()));
                            video->setFixedHeight(std::max(120, static_cast<int>(height)));
                            video->show();
                            // A file the player refuses becomes the "UNSUPPORTED" error path
                            // below.
                            if (!video->play(path)) code = QStringLiteral("UNSUPPORTED");
                        }
                        if (code.isEmpty()) {
                            picture->hide();
                            load->hide();
                            controls->show();
                            status->clear();
                            // The place the load kept goes to the player's controls, which take over from it.
                            if (fluent::parkedFocusPlace(dialog) == load) pause->setFocus(Qt::OtherFocusReason);
                            // The video is brought into view once it is shown and focus has moved.
                            ui::bringIntoView(video);
                        } else {
                            video->hide();
                            status->setText(errorText(code));
                        }
                    },
                    [progress](qint64 received, qint64 expected) {
                        // Per mille of the expected size. An unknown size of 0 divides by 1.
                        progress->setValue(static_cast<int>(received * 1000.0 / std::max<qint64>(expected, 1)));
                    });
            });
    return container;
}

void installMainWindowUpdateDialog() {
    // The main window gets a factory and a refresh hook. Refresh acts only on dialogs of this
    // type.
    ui::setUpdateDialogHooks({
        [](Service* service, QWidget* parent) -> fluent::dialogs_flyouts::Dialog* {
            return new Dialog(service, parent);
        },
        [](fluent::dialogs_flyouts::Dialog* dialog) {
            if (auto* updateDialog = dynamic_cast<Dialog*>(dialog)) updateDialog->refresh();
        },
    });
}

}  // namespace tovask::updates
