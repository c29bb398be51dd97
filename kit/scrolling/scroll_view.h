#pragma once

// The kit's scroll and zoom container: a QScrollArea with kit scroll bars, a
// scroll mode and bar visibility per axis, animated programmatic and wheel
// scrolling, control over whether wheel input reaches the parent at the ends
// (scroll chaining), optional zoom, and a content widget whose ownership is explicit.

#include <QScrollArea>
#include <QSizeF>
#include <memory>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/core/widget_ownership.h"

class QGestureEvent;
class QNativeGestureEvent;
class QPropertyAnimation;
class QWheelEvent;

namespace fluent::scrolling {

class ScrollBar;
class ScrollViewPrivate;

// Optional interface of a content widget that lays itself out for a zoom factor.
class ScrollViewZoomAware {
public:
    virtual ~ScrollViewZoomAware() = default;
    // The content's size at zoom 1.0.
    virtual QSizeF naturalContentSize() const = 0;
    // Called just before the view resizes the content to natural size x factor.
    virtual void onZoomFactorChanged(double factor) = 0;
};

class ScrollView : public QScrollArea, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(ScrollMode horizontalScrollMode READ horizontalScrollMode WRITE setHorizontalScrollMode NOTIFY
                   horizontalScrollModeChanged)
    Q_PROPERTY(ScrollMode verticalScrollMode READ verticalScrollMode WRITE setVerticalScrollMode NOTIFY
                   verticalScrollModeChanged)
    Q_PROPERTY(ScrollBarVisibility horizontalScrollBarVisibility READ horizontalScrollBarVisibility WRITE
                   setHorizontalScrollBarVisibility NOTIFY horizontalScrollBarVisibilityChanged)
    Q_PROPERTY(ScrollBarVisibility verticalScrollBarVisibility READ verticalScrollBarVisibility WRITE
                   setVerticalScrollBarVisibility NOTIFY verticalScrollBarVisibilityChanged)
    Q_PROPERTY(ZoomMode zoomMode READ zoomMode WRITE setZoomMode NOTIFY zoomModeChanged)
    Q_PROPERTY(double zoomFactor READ zoomFactor WRITE setZoomFactor NOTIFY zoomFactorChanged)
    Q_PROPERTY(double minZoomFactor READ minZoomFactor WRITE setMinZoomFactor NOTIFY minZoomFactorChanged)
    Q_PROPERTY(double maxZoomFactor READ maxZoomFactor WRITE setMaxZoomFactor NOTIFY maxZoomFactorChanged)
    Q_PROPERTY(bool scrollChainingEnabled READ scrollChainingEnabled WRITE setScrollChainingEnabled NOTIFY
                   scrollChainingEnabledChanged)
    Q_PROPERTY(QWidget* contentWidget READ contentWidget WRITE setContentWidget NOTIFY contentWidgetChanged)
    Q_PROPERTY(fluent::WidgetOwnership contentOwnership READ contentOwnership NOTIFY contentOwnershipChanged)
public:
    enum class ScrollMode { Disabled = 0, Enabled = 1, Auto = 2 };
    Q_ENUM(ScrollMode)
    enum class ScrollBarVisibility { Disabled = 0, Auto = 1, Visible = 2, Hidden = 3 };
    Q_ENUM(ScrollBarVisibility)
    enum class ZoomMode { Disabled = 0, Enabled = 1 };
    Q_ENUM(ZoomMode)

    explicit ScrollView(QWidget* parent = nullptr);
    ~ScrollView() override;

    ScrollMode horizontalScrollMode() const;
    ScrollMode verticalScrollMode() const;
    ScrollBarVisibility horizontalScrollBarVisibility() const;
    ScrollBarVisibility verticalScrollBarVisibility() const;
    ZoomMode zoomMode() const;
    double zoomFactor() const;
    double minZoomFactor() const;
    double maxZoomFactor() const;
    bool scrollChainingEnabled() const;
    QWidget* contentWidget() const;
    WidgetOwnership contentOwnership() const;

    void setHorizontalScrollMode(ScrollMode mode);
    void setVerticalScrollMode(ScrollMode mode);
    void setHorizontalScrollBarVisibility(ScrollBarVisibility visibility);
    void setVerticalScrollBarVisibility(ScrollBarVisibility visibility);
    void setZoomMode(ZoomMode mode);
    // Clamped to [minZoomFactor, maxZoomFactor]; a factor that is not finite is ignored.
    void setZoomFactor(double factor);
    void setMinZoomFactor(double factor);
    void setMaxZoomFactor(double factor);
    void setScrollChainingEnabled(bool enabled);
    // Adopts the widget as Owned; the previous content leaves by its own ownership.
    void setContentWidget(QWidget* widget);
    void setContentWidget(QWidget* widget, WidgetOwnership ownership);

    Q_INVOKABLE void scrollTo(int x, int y, bool animated = false);
    Q_INVOKABLE void scrollBy(int dx, int dy, bool animated = false);
    Q_INVOKABLE void zoomTo(double factor, bool animated = false);
    Q_INVOKABLE void zoomBy(double factorMultiplier, bool animated = false);
    Q_INVOKABLE void resetZoom(bool animated = false);

    void onThemeChanged() override;

    QPropertyAnimation* horizontalScrollAnimationForTesting() const;
    QPropertyAnimation* verticalScrollAnimationForTesting() const;
    QPropertyAnimation* zoomAnimationForTesting() const;
    ScrollBar* floatingVerticalBarForTesting() const;
    QSizeF naturalContentSizeForTesting() const;

signals:
    void horizontalScrollModeChanged();
    void verticalScrollModeChanged();
    void horizontalScrollBarVisibilityChanged();
    void verticalScrollBarVisibilityChanged();
    void zoomModeChanged();
    void zoomFactorChanged();
    void minZoomFactorChanged();
    void maxZoomFactorChanged();
    void scrollChainingEnabledChanged();
    void contentWidgetChanged(QWidget* widget);
    void contentOwnershipChanged(fluent::WidgetOwnership ownership);
    void scrollPositionChanged(int horizontalOffset, int verticalOffset);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    friend class ScrollViewPrivate;
    std::unique_ptr<ScrollViewPrivate> const d;
};

}  // namespace fluent::scrolling
