#pragma once

// The private state of fluent::collections::FileListView, and the row rules and
// operations its row painter and accessibles share with it.

#include <QElapsedTimer>
#include <QHash>
#include <QPersistentModelIndex>
#include <QSet>
#include <QTimer>

#include "kit/collections/file_list_view.h"

namespace fluent::collections {

class FileListItemDelegate;

namespace detail {

enum RowButton { NoRowButton = 0, RemoveRowButton = 1, RetryRowButton = 2 };

// Row rules: pure functions of the view and an index.
bool isUsableRow(const QAbstractItemView* view, const QModelIndex& index);
FileListView::Status rowStatus(const QModelIndex& index);
// NaN and infinities read 0; clamped to 0..1.
double rowProgress(const QModelIndex& index);
bool isRemovable(const QModelIndex& index);
bool isRetryable(const QModelIndex& index);

// An eased value on the view's clock.
struct ValueAnimation {
    double from = 0.0;
    double to = 0.0;
    qint64 start = 0;
    int duration = 0;
    double valueAt(qint64 now) const;
};

}  // namespace detail

class FileListViewPrivate {
public:
    static constexpr int kDefaultRowHeight = 64;
    static constexpr int kAnimationDuration = 160;

    explicit FileListViewPrivate(FileListView* view);

    static FileListViewPrivate* get(const FileListView* view) { return view ? view->d.get() : nullptr; }

    int hitTestRowButton(const QModelIndex& index, const QPoint& viewportPoint) const;
    double hoverProgress(const QModelIndex& index) const;
    double displayedProgress(const QModelIndex& index, double target);
    void recordRowHeight(const QModelIndex& index, int height);
    int measuredHeight(const QModelIndex& index) const;
    static void makeRowCurrent(FileListView* view, const QModelIndex& index);
    static void activateRowButton(FileListView* view, const QModelIndex& index, int button);

    int animationDuration() const;
    bool animationsAllowed() const;
    void updateHover(const QModelIndex& index, const QPoint& viewportPoint);
    void animateProgressChanges(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void tickAnimations();
    void stopAnimations();
    void resetRowState();
    void flushPendingHeights();
    void clearHeights();
    void dropInvalidHeights();
    void disconnectModel();
    // Valid, of the current model and at least partly in view.
    bool isVisibleRow(const QPersistentModelIndex& index) const;

    FileListView* view;
    FileListItemDelegate* delegate = nullptr;
    bool animationEnabled = true;
    bool relayoutScheduled = false;
    QElapsedTimer clock;
    QTimer tickTimer;
    QList<QMetaObject::Connection> modelConnections;
    QHash<QPersistentModelIndex, int> measuredHeights;
    QSet<QPersistentModelIndex> pendingHeights;
    QHash<QPersistentModelIndex, double> shownProgress;
    QHash<QPersistentModelIndex, detail::ValueAnimation> progressAnimations;
    QHash<QPersistentModelIndex, detail::ValueAnimation> hoverAnimations;
    QPersistentModelIndex hoveredIndex;
    QPersistentModelIndex pressedIndex;
    int hoveredButton = detail::NoRowButton;
    int pressedButton = detail::NoRowButton;
};

}  // namespace fluent::collections
