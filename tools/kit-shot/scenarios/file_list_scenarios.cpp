// FileListView and Timeline scenarios: file rows in every status with a hovered
// remove button, a right-to-left list, and timelines in each node alignment.

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include "kit/collections/file_list_view.h"
#include "kit/collections/timeline.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::collections::FileListView;
using fluent::collections::Timeline;

namespace {

// Builds a one-column model with one item per file. The status is stored as an int and progress as
// a fraction; 0.62 pairs with the 62% shown in the metadata.
QStandardItemModel* fileModel(QObject* parent) {
    auto* model = new QStandardItemModel(parent);
    const auto add = [model](const QString& name, FileListView::Status status, double progress, const QString& metadata,
                             bool retryable = false, bool enabled = true) {
        auto* item = new QStandardItem(name);
        item->setData(int(status), FileListView::StatusRole);
        item->setData(progress, FileListView::ProgressRole);
        // Metadata is stored only when non-empty and the retry flag only when true. The long-named
        // row therefore has no metadata role at all, and only the rejected row is retryable.
        if (!metadata.isEmpty()) item->setData(metadata, FileListView::MetadataRole);
        if (retryable) item->setData(true, FileListView::RetryableRole);
        item->setEnabled(enabled);
        model->appendRow(item);
    };
    add(QStringLiteral("stage-background.png"), FileListView::Ready, 0, QStringLiteral("2.4 MB"));
    add(QStringLiteral("intro-clip.mov"), FileListView::Uploading, 0.62, QStringLiteral("148 MB · 62%"));
    add(QStringLiteral("overlay-pack.zip"), FileListView::Rejected, 0, QStringLiteral("File type not allowed"), true);
    add(QStringLiteral("a-rather-long-recording-name-from-the-evening-show-2026-12-12.mp4"), FileListView::Uploading,
        0.18, QString());
    // The last row is the only disabled item, through setEnabled(false) on the item rather than a
    // status.
    add(QStringLiteral("archived.txt"), FileListView::Ready, 0, QStringLiteral("Locked"), false, false);
    return model;
}

// Animations are off so progress and hover states are drawn at their final values. The model is
// parented to the view and the view is fixed at 380 × 380.
FileListView* makeFileList(QWidget* parent) {
    auto* view = new FileListView(parent);
    view->setAnimationEnabled(false);
    view->setModel(fileModel(view));
    view->setFixedSize(380, 380);
    return view;
}

// Moves the pointer over a row's remove button after the first paint measured the rows.
void hoverRemove(FileListView* view, int row) {
    QTimer::singleShot(0, view, [view, row] {
        // Forces the item layout so visualRect returns the measured row rectangle rather than an
        // empty one.
        view->doItemsLayout();
        const QRect r = view->visualRect(view->model()->index(row, 0));
        // Offsets count in from the row's right edge and down from its top. For a row whose right
        // edge is at x = 379 with its top at y = 0, the point is (351, 32). This fits the
        // left-to-right layout; the right-to-left scenario does not hover.
        const QPointF pos(r.right() - 12 - 16, r.top() + 12 + 4 + 16);
        QMouseEvent move(QEvent::MouseMove, pos, view->viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
    });
}

// Six entries in order: Success twice, then Active, Warning, Error and Neutral. Timestamps and
// descriptions are stored only when non-empty, so three rows have no description.
QStandardItemModel* timelineModel(QObject* parent) {
    auto* model = new QStandardItemModel(parent);
    const auto add = [model](const QString& title, Timeline::Status status, const QString& time,
                             const QString& description) {
        auto* item = new QStandardItem(title);
        item->setData(int(status), Timeline::StatusRole);
        if (!time.isEmpty()) item->setData(time, Timeline::TimestampRole);
        if (!description.isEmpty()) item->setData(description, Timeline::DescriptionRole);
        model->appendRow(item);
    };
    add(QStringLiteral("Stream created"), Timeline::Success, QStringLiteral("09:00"),
        QStringLiteral("Canvas 1920 × 1080, 30 fps"));
    add(QStringLiteral("Camera connected"), Timeline::Success, QStringLiteral("09:02"), QString());
    add(QStringLiteral("Live"), Timeline::Active, QStringLiteral("09:05"),
        QStringLiteral("Recording follows the live session"));
    add(QStringLiteral("Dropped frames"), Timeline::Warning, QStringLiteral("09:41"),
        QStringLiteral("Encoder overloaded for 3 seconds"));
    add(QStringLiteral("Upload failed"), Timeline::Error, QStringLiteral("10:12"), QString());
    add(QStringLiteral("Scheduled end"), Timeline::Neutral, QStringLiteral("11:00"), QString());
    return model;
}

Timeline* makeTimeline(QWidget* parent, Timeline::NodeAlignment alignment) {
    auto* view = new Timeline(parent);
    view->setAnimationEnabled(false);
    view->setNodeAlignment(alignment);
    view->setModel(timelineModel(view));
    // The alternate layout places nodes on both sides and gets 460 px of width. Leading and
    // trailing get 300 px, and all three are 460 px tall.
    view->setFixedSize(alignment == Timeline::Alternate ? 460 : 300, 460);
    return view;
}

}  // namespace

KIT_SHOT_SCENARIO(fileListStates, "file-list/states",
                  "FileListView: ready, uploading, rejected with retry, a wrapped name, a disabled row; "
                  "row 1's remove button hovered") {
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    FileListView* view = makeFileList(w);
    // The current index is the rejected row (index 2), while the hover goes to the uploading row
    // (index 1). The two states therefore show on different rows.
    view->setCurrentIndex(view->model()->index(2, 0));
    layout->addWidget(view);
    hoverRemove(view, 1);
    return w;
}

KIT_SHOT_SCENARIO(fileListRightToLeft, "file-list/right-to-left",
                  "FileListView right to left: icon right, buttons left, bars grow from the right") {
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    FileListView* view = makeFileList(w);
    // Only the direction changes from the states scenario, so the same five rows show mirrored,
    // with no current row and no hover.
    view->setLayoutDirection(Qt::RightToLeft);
    layout->addWidget(view);
    return w;
}

KIT_SHOT_SCENARIO(timelineLeadingTrailing, "timeline/leading-trailing",
                  "Timeline: leading and trailing node alignment, every status") {
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeTimeline(w, Timeline::Leading));
    layout->addWidget(makeTimeline(w, Timeline::Trailing));
    return w;
}

KIT_SHOT_SCENARIO(timelineAlternate, "timeline/alternate",
                  "Timeline: alternating sides, row 2 carries an icon in its node") {
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    Timeline* view = makeTimeline(w, Timeline::Alternate);
    // The cast relies on makeTimeline installing the QStandardItemModel built by timelineModel.
    auto* model = static_cast<QStandardItemModel*>(view->model());
    // Item 2 is the Active Live entry. Setting its decoration after the model is installed gives
    // that node the play icon.
    model->item(2)->setData(QApplication::style()->standardIcon(QStyle::SP_MediaPlay), Qt::DecorationRole);
    layout->addWidget(view);
    return w;
}
