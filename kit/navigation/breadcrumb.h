/*
 * Declares a self-painted path widget whose items live in m_items, while everything geometric is a
 * cache. The cache is m_segments plus m_hiddenIndexes; the dirty flag and the recorded rect and
 * direction tell when it is stale, and ensureLayout brings it up to date. That is why the
 * accessors that read geometry are non-const. Hover, press and keyboard focus are held as indexes
 * into m_segments, so any edit that rebuilds the segments must reset them. Each setter has its own
 * change signal, and the Q_PROPERTY lines make the settings readable and writable by name through
 * the meta-object system.
 */
#pragma once

// The kit's path bar: items separated by chevrons, the last one the current
// location. Earlier items can be clicked; when the row does not fit, items
// collapse into an overflow button that reports them. Paints everything itself.

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"

namespace fluent::navigation {

// One path entry, passed whole (data included) with itemActivated, so callers can tell entries
// with equal text apart by data.
struct BreadcrumbItem {
    QString text;
    QVariant data;
    bool enabled = true;
    QString accessibleName;  // replaces text for assistive technology when set
};

class Breadcrumb : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(int itemCount READ itemCount NOTIFY itemsChanged)
    Q_PROPERTY(BreadcrumbSize breadcrumbSize READ breadcrumbSize WRITE setBreadcrumbSize NOTIFY breadcrumbSizeChanged)
    Q_PROPERTY(OverflowMode overflowMode READ overflowMode WRITE setOverflowMode NOTIFY overflowModeChanged)
    Q_PROPERTY(bool autoTruncateOnItemClick READ autoTruncateOnItemClick WRITE setAutoTruncateOnItemClick NOTIFY
                   autoTruncateOnItemClickChanged)
    Q_PROPERTY(Typography::FontRole standardFontRole READ standardFontRole WRITE setStandardFontRole NOTIFY
                   standardFontRoleChanged)
    Q_PROPERTY(Typography::FontRole largeFontRole READ largeFontRole WRITE setLargeFontRole NOTIFY largeFontRoleChanged)
public:
    // Explicit values keep the Q_ENUM keys and their numbers stable for property access by name.
    enum class BreadcrumbSize { Standard = 0, Large = 1 };
    Q_ENUM(BreadcrumbSize)
    enum class OverflowMode { None = 0, Beginning = 1, Middle = 2 };
    Q_ENUM(OverflowMode)
    enum class SegmentKind { Item = 0, Separator = 1, Overflow = 2 };

    // One laid-out piece of the row. itemIndex defaults to -1, meaning the piece stands for no
    // item, so code that maps a segment back to m_items must check it first.
    struct Segment {
        SegmentKind kind = SegmentKind::Item;
        int itemIndex = -1;
        QRect rect;
        QRect contentRect;
        int width = 0;
    };

    explicit Breadcrumb(QWidget* parent = nullptr);
    ~Breadcrumb() override;

    // Editing: each change re-lays out lazily, resets hover, press and focus,
    // refreshes the generated accessible name and reports itemsChanged.
    void setItems(const QList<BreadcrumbItem>& items);
    void appendItem(const BreadcrumbItem& item);
    // Goes through setItems, so clearing gets the same resets, accessible-name refresh and
    // itemsChanged as any other edit.
    void clearItems() { setItems({}); }
    QList<BreadcrumbItem> items() const { return m_items; }

    // QList sizes are qsizetype; the cast narrows them to the int the property and signals use.
    int itemCount() const { return static_cast<int>(m_items.size()); }
    BreadcrumbItem item(int index) const;
    // Widget coordinates; null when hidden by overflow or out of range.
    QRect itemRect(int index);
    // Public so geometry can be brought up to date from outside before reading itemRect, segments
    // or hiddenIndexes.
    void ensureLayout();
    void activateItem(int index);
    // The item under the keyboard cursor, -1 on the overflow button or nothing.
    int focusedItemIndex();
    // Non-const because it may lay out first; the list is returned by value, so a later relayout
    // does not change what the caller holds.
    QList<int> hiddenIndexes() {
        ensureLayout();
        return m_hiddenIndexes;
    }
    // Same rule as hiddenIndexes: lays out first, returns a snapshot.
    QList<Segment> segments() {
        ensureLayout();
        return m_segments;
    }

    BreadcrumbSize breadcrumbSize() const { return m_size; }
    void setBreadcrumbSize(BreadcrumbSize size);
    OverflowMode overflowMode() const { return m_overflowMode; }
    void setOverflowMode(OverflowMode mode);
    bool autoTruncateOnItemClick() const { return m_autoTruncate; }
    void setAutoTruncateOnItemClick(bool enabled);
    Typography::FontRole standardFontRole() const { return m_standardFontRole; }
    void setStandardFontRole(Typography::FontRole role);
    Typography::FontRole largeFontRole() const { return m_largeFontRole; }
    void setLargeFontRole(Typography::FontRole role);

    QFont currentFont() const;
    int itemWidth(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

signals:
    void itemsChanged();
    void itemClicked(int index);
    // Argument types are fully qualified so the meta-object system can match them from outside the
    // namespace; BreadcrumbItem also needs the metatype declaration at the end of the header.
    void itemActivated(int index, fluent::navigation::BreadcrumbItem item);
    // Carries the indexes hidden at the moment of the click, in the layout's current state.
    void overflowActivated(QList<int> hiddenIndexes);
    void breadcrumbSizeChanged(fluent::navigation::Breadcrumb::BreadcrumbSize size);
    void overflowModeChanged(fluent::navigation::Breadcrumb::OverflowMode mode);
    void autoTruncateOnItemClickChanged(bool enabled);
    void standardFontRoleChanged(Typography::FontRole role);
    void largeFontRoleChanged(Typography::FontRole role);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void relayout();
    QList<int> computeVisibleItems();
    void buildSegments(const QList<int>& shown);
    int requiredWidth(const QList<int>& indexes, bool withOverflow) const;
    bool isInteractive(int segment) const;
    int firstInteractiveSegment();
    int lastInteractiveSegment();
    int nextInteractiveSegment(int from, int step);
    int segmentAt(const QPoint& point) const;
    void activateSegment(int segment);
    void refreshAccessibleName();
    void itemsEdited();
    void markDirty();
    void notifyFocusedItem();

    QList<BreadcrumbItem> m_items;
    // Valid only after ensureLayout; the three segment indexes below point into this list.
    QList<Segment> m_segments;
    QList<int> m_hiddenIndexes;
    // Starts true so the first geometry read builds a layout.
    bool m_layoutDirty = true;
    // What the layout was made for: a hidden widget gets no resize event.
    QRect m_laidOutRect;
    Qt::LayoutDirection m_laidOutDirection = Qt::LeftToRight;
    BreadcrumbSize m_size = BreadcrumbSize::Standard;
    OverflowMode m_overflowMode = OverflowMode::None;
    bool m_autoTruncate = false;
    // Index into m_segments, -1 for none; these three are reset on every edit because old indexes
    // may name different segments afterwards.
    int m_hoveredSegment = -1;
    int m_pressedSegment = -1;
    int m_focusedSegment = -1;
    // The accessible name this widget set last, kept so a name set by the application is not
    // overwritten by a generated one.
    QString m_lastGeneratedAccessibleName;
    Typography::FontRole m_standardFontRole = Typography::FontRole::Body;
    Typography::FontRole m_largeFontRole = Typography::FontRole::Title;
};

}  // namespace fluent::navigation

// Lets BreadcrumbItem be held in a QVariant and used as a signal argument type by the meta-object
// system.
Q_DECLARE_METATYPE(fluent::navigation::BreadcrumbItem)
