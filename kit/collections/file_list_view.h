#pragma once

// The kit's list of files being handed over (uploads): per row a document icon,
// the name, a metadata line, a status glyph, a thin progress bar while
// uploading, and remove and retry buttons. The model owns the rows; the view
// only asks for removal or retry through its signals.

#include <QPersistentModelIndex>
#include <memory>

#include "kit/collections/list_view.h"

namespace fluent::collections {

class FileListViewPrivate;

class FileListView : public ListView {
    Q_OBJECT
    Q_PROPERTY(bool animationEnabled READ animationEnabled WRITE setAnimationEnabled NOTIFY animationEnabledChanged)
public:
    enum Status { Ready = 0, Uploading = 1, Rejected = 2 };
    Q_ENUM(Status)
    enum DataRole {
        MetadataRole = Qt::UserRole + 1,
        StatusRole,
        ProgressRole,
        RemovableRole,
        RetryableRole,
    };
    Q_ENUM(DataRole)

    explicit FileListView(QWidget* parent = nullptr);
    ~FileListView() override;

    bool animationEnabled() const;
    void setAnimationEnabled(bool enabled);

    void setModel(QAbstractItemModel* model) override;
    void onThemeChanged() override;

    // Measured row heights (64, the default, is never stored).
    int measuredRowCountForTesting() const;

signals:
    void animationEnabledChanged(bool enabled);
    void removeRequested(const QModelIndex& index);
    void retryRequested(const QModelIndex& index);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    friend class FileListViewPrivate;
    std::unique_ptr<FileListViewPrivate> const d;
};

}  // namespace fluent::collections
