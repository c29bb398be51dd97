#pragma once

// Panes side by side (or one above the other) with a handle of fixed width
// between neighbouring visible panes. Each pane has a minimum, a stored size
// and a maximum along the orientation; the fill pane takes what the others
// leave. Handles are dragged with the mouse or moved from the keyboard through
// focusable handle widgets.

#include <QWidget>
#include <memory>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/core/widget_ownership.h"

namespace fluent::collections {

class SplitView : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation NOTIFY orientationChanged)
    Q_PROPERTY(bool resizing READ isResizing NOTIFY resizingChanged)
    Q_PROPERTY(int handleWidth READ handleWidth WRITE setHandleWidth NOTIFY handleWidthChanged)
    Q_PROPERTY(int handleVisualThickness READ handleVisualThickness WRITE setHandleVisualThickness NOTIFY
                   handleVisualThicknessChanged)
    Q_PROPERTY(int fillPaneIndex READ fillPaneIndex WRITE setFillPaneIndex NOTIFY fillPaneIndexChanged)
    Q_PROPERTY(QSize defaultSizeHint READ defaultSizeHint WRITE setDefaultSizeHint NOTIFY defaultSizeHintChanged)
    Q_PROPERTY(QSize defaultMinimumSizeHint READ defaultMinimumSizeHint WRITE setDefaultMinimumSizeHint NOTIFY
                   defaultMinimumSizeHintChanged)
public:
    static constexpr int kUnlimited = QWIDGETSIZE_MAX;

    explicit SplitView(QWidget* parent = nullptr);
    ~SplitView() override;

    Qt::Orientation orientation() const;
    bool isResizing() const;
    int handleWidth() const;
    int handleVisualThickness() const;
    int fillPaneIndex() const;
    QSize defaultSizeHint() const;
    QSize defaultMinimumSizeHint() const;

    void setOrientation(Qt::Orientation orientation);
    void setHandleWidth(int width);
    void setHandleVisualThickness(int thickness);
    // A valid index marks that pane as the fill pane; anything else clears the marks.
    void setFillPaneIndex(int index);
    void setDefaultSizeHint(const QSize& size);
    void setDefaultMinimumSizeHint(const QSize& size);

    // Panes. The widget becomes a child of the view; its size starts from its
    // size hint along the orientation. Refused (-1) for null, the view, one of
    // its ancestors or a widget that already is a pane.
    int addPane(QWidget* widget, WidgetOwnership ownership = WidgetOwnership::Owned);
    int insertPane(int index, QWidget* widget, WidgetOwnership ownership = WidgetOwnership::Owned);
    // Lets the pane's widget go by its ownership (an Owned one is deleted later).
    bool removePane(int index);
    int paneCount() const;
    QWidget* paneWidget(int index) const;
    int indexOfPane(const QWidget* widget) const;
    // Constraints along the orientation; each call lays out again.
    bool setPaneConstraints(int index, int minimum, int size, int maximum);
    int paneMinimum(int index) const;
    int paneSize(int index) const;
    int paneMaximum(int index) const;
    QRect paneGeometry(int index) const;

    int handleCount() const;
    QRect handleRect(int handle) const;
    int handleLeadingPane(int handle) const;
    int handleTrailingPane(int handle) const;
    int handleLeadingPaneSize(int handle) const;
    int minimumLeadingPaneSize(int handle) const;
    int maximumLeadingPaneSize(int handle) const;
    // Moves the handle so that its leading pane gets `size` (clamped to the
    // bounds); false on a disabled view, a bad index or when nothing moves.
    bool resizePanesAtHandle(int handle, int size);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

    int hoveredHandleForTesting() const;
    int activeHandleForTesting() const;

signals:
    void orientationChanged(Qt::Orientation orientation);
    void resizingChanged(bool resizing);
    void handleWidthChanged(int width);
    void handleVisualThicknessChanged(int thickness);
    void fillPaneIndexChanged(int index);
    void defaultSizeHintChanged(QSize size);
    void defaultMinimumSizeHintChanged(QSize size);
    void paneCountChanged(int count);
    void paneAdded(int index, QWidget* pane);
    void paneRemoved(int index, QWidget* pane);
    void paneConfigurationChanged(int index);
    void paneSizeChanged(int index, int size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Private;

    QList<int> visiblePaneIndices() const;
    int paneExtent(int index) const;
    void layoutPanes();
    void cancelResize();
    int handleAt(const QPoint& point) const;
    void updateCursor();
    void syncHandleWidgets();
    void setHovered(int handle);
    // Emits paneSizeChanged for the panes whose stored size differs from before;
    // false when a handler destroyed the view.
    bool emitSizeChanges(int leading, int leadingBefore, int trailing, int trailingBefore);

    std::unique_ptr<Private> d;
};

}  // namespace fluent::collections
