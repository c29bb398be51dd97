#pragma once

// The caption strip of the kit's frameless window: one content widget, room
// kept free at both ends (the caption buttons sit in the trailing part), the
// caption background, and drag, double-click and context-menu gestures on its
// free area. It tells the window which of its rectangles belong to controls,
// so that only the free area counts as caption for the system.

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"

namespace fluent {
class AnchorLayout;
}

namespace fluent::windowing {

class TitleBar : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(QWidget* contentWidget READ contentWidget WRITE setContentWidget NOTIFY contentWidgetChanged)
    Q_PROPERTY(int systemReservedLeadingWidth READ systemReservedLeadingWidth WRITE setSystemReservedLeadingWidth NOTIFY
                   systemReservedLeadingWidthChanged)
    Q_PROPERTY(int systemReservedTrailingWidth READ systemReservedTrailingWidth WRITE setSystemReservedTrailingWidth
                   NOTIFY systemReservedTrailingWidthChanged)
    Q_PROPERTY(int titleBarHeight READ titleBarHeight WRITE setTitleBarHeight NOTIFY titleBarHeightChanged)
    Q_PROPERTY(bool windowActive READ windowActive NOTIFY windowActiveChanged)
public:
    explicit TitleBar(QWidget* parent = nullptr);
    ~TitleBar() override;

    QWidget* contentWidget() const { return m_contentWidget; }
    int systemReservedLeadingWidth() const { return m_leading; }
    int systemReservedTrailingWidth() const { return m_trailing; }
    int titleBarHeight() const { return m_height; }
    bool windowActive() const { return m_windowActive; }

    void setContentWidget(QWidget* widget);
    void setSystemReservedLeadingWidth(int width);
    void setSystemReservedTrailingWidth(int width);
    void setTitleBarHeight(int height);

    // The reserved ends and every control below the title bar, in title-bar coordinates.
    QList<QRect> interactiveRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

signals:
    void contentWidgetChanged(QWidget* widget);
    void systemReservedLeadingWidthChanged(int width);
    void systemReservedTrailingWidthChanged(int width);
    void titleBarHeightChanged(int height);
    void windowActiveChanged(bool active);
    void dragStarted(QPoint globalPos);
    void dragMoved(QPoint globalPos);
    void dragFinished();
    void doubleClicked(QPoint globalPos);
    void contextMenuRequested(QPoint globalPos);
    void chromeGeometryChanged();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool isFreePoint(const QPoint& pos) const;
    void placeContentWidget();

    AnchorLayout* m_anchorLayout = nullptr;
    QPointer<QWidget> m_contentWidget;
    int m_leading = 0;
    int m_trailing = 0;
    int m_height = 36;
    bool m_windowActive = false;
    bool m_dragging = false;
};

}  // namespace fluent::windowing
