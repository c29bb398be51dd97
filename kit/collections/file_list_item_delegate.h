#pragma once

// Row painter of the file list: icon, wrapped name and metadata, status glyph,
// upload bar, remove and retry buttons. Owns the row geometry, which the view
// also uses to hit-test the buttons, and reports each row's height back.

#include <QPointer>
#include <QRectF>
#include <QStyledItemDelegate>

namespace fluent::collections {

class FileListView;

namespace detail {

// An absent button keeps an empty rectangle.
struct FileListRowLayout {
    QRectF icon;
    QRectF text;
    QRectF remove;
    QRectF retry;
};

FileListRowLayout fileListRowLayout(const QRectF& row, const QModelIndex& index, Qt::LayoutDirection direction);

}  // namespace detail

class FileListItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit FileListItemDelegate(FileListView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // "Ready", "Uploading, N percent" or "Rejected".
    static QString statusText(const QModelIndex& index);

private:
    QPointer<FileListView> m_view;
};

}  // namespace fluent::collections
